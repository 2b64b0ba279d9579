#include "platform/bullet/PileSolver.h"

#include <BulletCollision/NarrowPhaseCollision/btPersistentManifold.h>
#include <BulletDynamics/Dynamics/btRigidBody.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <span>
#include <vector>

namespace velmora::bullet {

/// Four lanes on a 16-byte boundary, loaded and stored whole.
struct alignas(16) Lanes {
  float lane[4];
};

/// A contact or friction row as the solver's passes read it, 144 bytes against Bullet's 160.
struct PileRow {
  Lanes normalA;           ///< m_contactNormal1
  Lanes torqueA;           ///< m_relpos1CrossNormal
  Lanes angularA;          ///< m_angularComponentA
  Lanes normalB;           ///< m_contactNormal2
  Lanes torqueB;           ///< m_relpos2CrossNormal
  Lanes angularB;          ///< m_angularComponentB
  double impulsePerDelta;  ///< 1 / m_jacDiagABInv, in double as the residual takes it
  float rhs;
  float cfm;
  float jacDiagABInv;
  float appliedImpulse;
  float limit;        ///< a contact's lower limit; a friction row's coefficient, which scales its limits
  int frictionIndex;  ///< a friction row's contact
  int bodyA;
  int bodyB;
  int moving;  ///< which of the two move, as Moving's bits
};

/// What only the split impulse's pass and the write-back read of a contact row.
struct PilePoint {
  btManifoldPoint* point;  ///< where its impulses are kept for the next step's warm start
  float rhsPenetration;
  float appliedPushImpulse;
};

/// A solver body as the passes read it: what the iterations read first, the split impulse's velocities
/// last.
struct PileBody {
  Lanes linear;   ///< m_deltaLinearVelocity
  Lanes angular;  ///< m_deltaAngularVelocity
  Lanes invMass;
  Lanes linearFactor;
  Lanes angularFactor;
  Lanes push;  ///< m_pushVelocity
  Lanes turn;  ///< m_turnVelocity
};

/// Four rows side by side, one per lane, as the iterations solve them at once: each vector the speeds along
/// the rows are read with as its x, y and z across the four. A lane with no row has the still body on both
/// sides and all its numbers zero.
struct PileBatch {
  Lanes normalA[3];
  Lanes torqueA[3];
  Lanes normalB[3];
  Lanes torqueB[3];
  /// Lane by lane as whole vectors, as each body takes them: normalA times A's inverse mass (the change of
  /// A's velocity an impulse of one makes) and the row's angularA; the same for B.
  Lanes linearA[4];
  Lanes angularA[4];
  Lanes linearB[4];
  Lanes angularB[4];
  Lanes rhs;
  Lanes cfm;
  Lanes jacDiagABInv;
  Lanes appliedImpulse;
  Lanes limit;
  alignas(16) double impulsePerDelta[4];
  PileBody* bodyA[4];  ///< set up for one solve: the compact bodies do not move in memory while it runs
  PileBody* bodyB[4];
};

/// The order the iterations solve the rows in, four at a time. Each row goes into the first batch with a
/// free lane after every batch that holds a row of one of its moving bodies: every moving body then meets
/// its rows in the order of the rows, which is all Gauss-Seidel's result depends on, and the rows of a batch
/// share no body that moves. The friction rows have the contact rows' bodies in the same order, so one
/// schedule serves both.
struct PileBatches {
  std::vector<PileBatch> contacts;
  std::vector<PileBatch> frictions;
  std::vector<int> slots;  ///< a row's batch times 4 plus its lane
  std::vector<int> rows;   ///< a slot's row, or -1 for an empty lane
  size_t count = 0;
  /// Each batch's change of impulse per lane in the iteration under way, for a residual in row order.
  std::vector<Lanes> contactChanges;
  std::vector<Lanes> frictionChanges;
  std::vector<int> lastBatch;  ///< per body, the last batch holding one of its rows so far
  std::vector<int> filled;     ///< per batch, its lanes in use
  std::vector<int> nextOpen;   ///< per batch, a batch at or after it that may have a free lane
};

/// A solve's rows: a contact row, its point and its friction row for each contact point. The arrays only
/// grow, and keep what they held past the count, so that setting a row up writes each of its bytes once.
struct PileRows {
  std::vector<PileRow> contacts;
  std::vector<PilePoint> points;
  std::vector<PileRow> frictions;
  size_t count = 0;
  PileBatches batches;

  std::span<PileRow> Contacts() { return std::span(contacts).first(count); }
  std::span<PilePoint> Points() { return std::span(points).first(count); }
  std::span<PileRow> Frictions() { return std::span(frictions).first(count); }

  /// Room for one more contact point; returns its index.
  size_t Add() {
    if (count == contacts.size()) {
      const size_t size = std::max<size_t>(256, 2 * count);
      contacts.resize(size);
      points.resize(size);
      frictions.resize(size);
    }
    return count++;
  }
};

}  // namespace velmora::bullet

// Builds without SSE2 leave every solve to Bullet.
#if defined(__SSE2__)
#include "platform/bullet/VectorLanes.h"

namespace velmora::bullet {

namespace {

// Loads and stores unaligned: this build of Bullet does not promise its vectors 16-byte alignment.
__m128 Load(const btVector3& inVector) {
  return _mm_loadu_ps(inVector.m_floats);
}

void Store(btVector3& outVector, __m128 inValue) {
  _mm_storeu_ps(outVector.m_floats, inValue);
}

__m128 Load(const Lanes& inLanes) {
  return _mm_load_ps(inLanes.lane);
}

void Store(Lanes& outLanes, __m128 inValue) {
  _mm_store_ps(outLanes.lane, inValue);
}

/// btSolverBody::internalApplyImpulse: (linear * impulse) * linear factor, angular * (impulse * angular
/// factor). A product with a factor of exactly 1 is the other operand, bit for bit, so unit factors are
/// not multiplied by.
template <bool kUnitFactors>
[[gnu::always_inline]] inline void AddImpulse(__m128& ioLinear, __m128& ioAngular, __m128 inLinear,
                                              __m128 inAngular, __m128 inLinearFactor, __m128 inAngularFactor,
                                              float inImpulse) {
  const __m128 impulse = _mm_set1_ps(inImpulse);
  __m128 linear = _mm_mul_ps(inLinear, impulse);
  __m128 spin = impulse;
  if constexpr (!kUnitFactors) {
    linear = _mm_mul_ps(linear, inLinearFactor);
    spin = _mm_mul_ps(impulse, inAngularFactor);
  }
  ioLinear = _mm_add_ps(ioLinear, linear);
  ioAngular = _mm_add_ps(ioAngular, _mm_mul_ps(inAngular, spin));
}

/// The warm start's impulse on Bullet's own solver body; a fixed body (no original body) takes nothing.
void ApplyImpulse(btSolverBody& ioBody, __m128 inNormal, __m128 inAngular, float inImpulse) {
  if (ioBody.m_originalBody == nullptr) return;
  __m128 linear = Load(ioBody.m_deltaLinearVelocity);
  __m128 angular = Load(ioBody.m_deltaAngularVelocity);
  AddImpulse<false>(linear, angular, _mm_mul_ps(inNormal, Load(ioBody.m_invMass)), inAngular,
                    Load(ioBody.m_linearFactor), Load(ioBody.m_angularFactor), inImpulse);
  Store(ioBody.m_deltaLinearVelocity, linear);
  Store(ioBody.m_deltaAngularVelocity, angular);
}

/// The array's elements as a span: read through it, the loops below need not reload the array's size and
/// data after every row they write.
template <typename Array>
auto Elements(Array& inArray) {
  using Span = decltype(std::span(&inArray[0], size_t{0}));
  return inArray.size() == 0 ? Span{} : Span(&inArray[0], static_cast<size_t>(inArray.size()));
}

// The split impulse's pass and the iterations, on the compact rows and bodies.

/// Which sides of a row move. The body that never moves (static scenery and frozen pieces share it) keeps
/// zero velocities and its side of a row is all zeros, so that its speed along the row comes to +0 as in
/// Bullet's scalar row; like Bullet's, it takes no impulse.
enum Moving : int { kMovesA = 1, kMovesB = 2 };

/// The speeds of a row's two sides along it, A's in lane 0 and B's in lane 2. The four products side by
/// side: each dot product sums x + y, then z, as btVector3::dot does, and each side adds its angular part to
/// its linear one.
[[gnu::always_inline]] inline __m128 SideSpeeds(__m128 inLinearA, __m128 inAngularA, __m128 inLinearB,
                                                __m128 inAngularB, const PileRow& inRow) {
  const __m128 linearA = _mm_mul_ps(Load(inRow.normalA), inLinearA);
  const __m128 angularA = _mm_mul_ps(Load(inRow.torqueA), inAngularA);
  const __m128 linearB = _mm_mul_ps(Load(inRow.normalB), inLinearB);
  const __m128 angularB = _mm_mul_ps(Load(inRow.torqueB), inAngularB);
  const __m128 xyA = _mm_unpacklo_ps(linearA, angularA);
  const __m128 xyB = _mm_unpacklo_ps(linearB, angularB);
  const __m128 x = _mm_movelh_ps(xyA, xyB);
  const __m128 y = _mm_movehl_ps(xyB, xyA);
  const __m128 z = _mm_movelh_ps(_mm_unpackhi_ps(linearA, angularA), _mm_unpackhi_ps(linearB, angularB));
  const __m128 dots = _mm_add_ps(_mm_add_ps(x, y), z);
  return _mm_add_ps(dots, _mm_shuffle_ps(dots, dots, _MM_SHUFFLE(2, 3, 0, 1)));
}

/// The velocities a pass moves: the iterations the delta velocities, the split impulse push and turn.
struct Motion {
  Lanes PileBody::*linear;
  Lanes PileBody::*angular;
};

constexpr Motion kDelta{&PileBody::linear, &PileBody::angular};
constexpr Motion kPush{&PileBody::push, &PileBody::turn};

template <bool kUnitFactors, Motion kMotion>
[[gnu::always_inline]] inline void ApplyImpulse(PileBody& ioBody, const Lanes& inNormal,
                                                const Lanes& inAngular, float inImpulse) {
  __m128 linear = Load(ioBody.*kMotion.linear);
  __m128 angular = Load(ioBody.*kMotion.angular);
  AddImpulse<kUnitFactors>(linear, angular, _mm_mul_ps(Load(inNormal), Load(ioBody.invMass)), Load(inAngular),
                           Load(ioBody.linearFactor), Load(ioBody.angularFactor), inImpulse);
  Store(ioBody.*kMotion.linear, linear);
  Store(ioBody.*kMotion.angular, angular);
}

/// One row, clamped to its limits as Bullet's scalar rows do: contacts and their split impulse have only a
/// lower one (they push, never pull), friction both. Returns the change of impulse the residual is measured
/// on.
template <bool kUnitFactors, bool kUpperLimit, Motion kMotion>
[[gnu::always_inline]] inline btScalar Resolve(std::span<PileBody> ioBodies, const PileRow& inRow,
                                               float inRhs, float& ioApplied, float inLower, float inUpper) {
  PileBody& a = ioBodies[inRow.bodyA];
  PileBody& b = ioBodies[inRow.bodyB];
  const float jacobian = inRow.jacDiagABInv;
  const float applied = ioApplied;
  float delta = inRhs - applied * inRow.cfm;
  const __m128 speeds = SideSpeeds(Load(a.*kMotion.linear), Load(a.*kMotion.angular), Load(b.*kMotion.linear),
                                   Load(b.*kMotion.angular), inRow);
  delta -= _mm_cvtss_f32(speeds) * jacobian;
  delta -= _mm_cvtss_f32(_mm_movehl_ps(speeds, speeds)) * jacobian;
  const float sum = applied + delta;
  if (sum < inLower) {
    delta = inLower - applied;
    ioApplied = inLower;
  } else if (kUpperLimit && sum > inUpper) {
    delta = inUpper - applied;
    ioApplied = inUpper;
  } else {
    ioApplied = sum;
  }
  if ((inRow.moving & kMovesA) != 0)
    ApplyImpulse<kUnitFactors, kMotion>(a, inRow.normalA, inRow.angularA, delta);
  if ((inRow.moving & kMovesB) != 0)
    ApplyImpulse<kUnitFactors, kMotion>(b, inRow.normalB, inRow.angularB, delta);
  return static_cast<btScalar>(delta * inRow.impulsePerDelta);
}

/// btMax, which keeps a NaN that comes second, as the residual Bullet's loops end on does.
btScalar Larger(btScalar inA, btScalar inB) {
  return inA > inB ? inA : inB;
}

/// One iteration over plain contacts: the contacts first, then the friction of each within the cone of its
/// contact's impulse, as Bullet orders them.
template <bool kUnitFactors>
btScalar SolveIteration(std::span<PileBody> ioBodies, std::span<PileRow> ioContacts,
                        std::span<PileRow> ioFrictions) {
  btScalar residual = 0.0f;
  for (PileRow& row : ioContacts) {
    const btScalar change =
        Resolve<kUnitFactors, false, kDelta>(ioBodies, row, row.rhs, row.appliedImpulse, row.limit, 0.0f);
    residual = Larger(residual, change * change);
  }
  for (PileRow& row : ioFrictions) {
    const btScalar pressed = ioContacts[row.frictionIndex].appliedImpulse;
    if (pressed <= 0.0f) continue;
    const btScalar bound = row.limit * pressed;
    const btScalar change =
        Resolve<kUnitFactors, true, kDelta>(ioBodies, row, row.rhs, row.appliedImpulse, -bound, bound);
    residual = Larger(residual, change * change);
  }
  return residual;
}

// The iterations four rows at a time, one row per lane, each lane with the arithmetic of Resolve above in
// its order: the rows of a batch share no moving body, so solving them side by side gives the same bits.

/// The first batch at or after inBatch with a free lane, or the number of batches where none has one.
int OpenBatch(std::vector<int>& ioNextOpen, int inBatch) {
  const int count = static_cast<int>(ioNextOpen.size());
  int open = inBatch;
  while (open < count && ioNextOpen[open] != open)
    open = ioNextOpen[open];
  // Full batches stay full: the ones passed over can point straight at the open one.
  for (int batch = inBatch; batch < open;) {
    const int next = ioNextOpen[batch];
    ioNextOpen[batch] = open;
    batch = next;
  }
  return open;
}

void Schedule(std::span<const PileRow> inRows, size_t inBodyCount, PileBatches& ioBatches) {
  ioBatches.lastBatch.assign(inBodyCount, -1);
  ioBatches.filled.clear();
  ioBatches.nextOpen.clear();
  ioBatches.slots.resize(inRows.size());
  for (size_t r = 0; r < inRows.size(); ++r) {
    const PileRow& row = inRows[r];
    int after = -1;
    if ((row.moving & kMovesA) != 0) after = ioBatches.lastBatch[row.bodyA];
    if ((row.moving & kMovesB) != 0) after = std::max(after, ioBatches.lastBatch[row.bodyB]);
    const int batch = OpenBatch(ioBatches.nextOpen, after + 1);
    if (batch == static_cast<int>(ioBatches.filled.size())) {
      ioBatches.filled.push_back(0);
      ioBatches.nextOpen.push_back(batch);
    }
    ioBatches.slots[r] = 4 * batch + ioBatches.filled[batch]++;
    if (ioBatches.filled[batch] == 4) ioBatches.nextOpen[batch] = batch + 1;
    if ((row.moving & kMovesA) != 0) ioBatches.lastBatch[row.bodyA] = batch;
    if ((row.moving & kMovesB) != 0) ioBatches.lastBatch[row.bodyB] = batch;
  }
  ioBatches.count = ioBatches.filled.size();
  ioBatches.rows.assign(4 * ioBatches.count, -1);
  for (size_t r = 0; r < inRows.size(); ++r)
    ioBatches.rows[ioBatches.slots[r]] = static_cast<int>(r);
}

/// A vector of each of four, as its x, y, z and w across the four.
struct Across {
  __m128 x;
  __m128 y;
  __m128 z;
  __m128 w;
};

/// Four vectors turned into their x, y, z and w across the four.
[[gnu::always_inline]] inline Across Transpose(__m128 inFirst, __m128 inSecond, __m128 inThird,
                                               __m128 inFourth) {
  const __m128 xy01 = _mm_unpacklo_ps(inFirst, inSecond);
  const __m128 xy23 = _mm_unpacklo_ps(inThird, inFourth);
  const __m128 zw01 = _mm_unpackhi_ps(inFirst, inSecond);
  const __m128 zw23 = _mm_unpackhi_ps(inThird, inFourth);
  return {_mm_movelh_ps(xy01, xy23), _mm_movehl_ps(xy23, xy01), _mm_movelh_ps(zw01, zw23),
          _mm_movehl_ps(zw23, zw01)};
}

/// A side's change of velocity per unit of impulse, normal times inverse mass as ApplyImpulse takes it;
/// zero for a side that does not move.
__m128 LinearTerm(const PileRow& inRow, int inMoves, const Lanes& inNormal, const PileBody& inBody) {
  if ((inRow.moving & inMoves) == 0) return _mm_setzero_ps();
  return _mm_mul_ps(Load(inNormal), Load(inBody.invMass));
}

/// Puts the four rows side by side; the sides that do not move read the still body.
void SpreadBatch(const PileRow* const (&inRows)[4], std::span<PileBody> ioBodies, PileBatch& outBatch) {
  const auto across = [&](Lanes(&outAcross)[3], auto inVectorOf) {
    const Across value = Transpose(inVectorOf(*inRows[0]), inVectorOf(*inRows[1]), inVectorOf(*inRows[2]),
                                   inVectorOf(*inRows[3]));
    Store(outAcross[0], value.x);
    Store(outAcross[1], value.y);
    Store(outAcross[2], value.z);
  };
  const auto lanes = [&](Lanes& outLanes, float PileRow::*inField) {
    Store(outLanes,
          _mm_setr_ps(inRows[0]->*inField, inRows[1]->*inField, inRows[2]->*inField, inRows[3]->*inField));
  };
  across(outBatch.normalA, [](const PileRow& inRow) { return Load(inRow.normalA); });
  across(outBatch.torqueA, [](const PileRow& inRow) { return Load(inRow.torqueA); });
  across(outBatch.normalB, [](const PileRow& inRow) { return Load(inRow.normalB); });
  across(outBatch.torqueB, [](const PileRow& inRow) { return Load(inRow.torqueB); });
  lanes(outBatch.rhs, &PileRow::rhs);
  lanes(outBatch.cfm, &PileRow::cfm);
  lanes(outBatch.jacDiagABInv, &PileRow::jacDiagABInv);
  lanes(outBatch.appliedImpulse, &PileRow::appliedImpulse);
  lanes(outBatch.limit, &PileRow::limit);
  for (int lane = 0; lane < 4; ++lane) {
    const PileRow& row = *inRows[lane];
    outBatch.impulsePerDelta[lane] = row.impulsePerDelta;
    Store(outBatch.linearA[lane], LinearTerm(row, kMovesA, row.normalA, ioBodies[row.bodyA]));
    outBatch.angularA[lane] = row.angularA;
    Store(outBatch.linearB[lane], LinearTerm(row, kMovesB, row.normalB, ioBodies[row.bodyB]));
    outBatch.angularB[lane] = row.angularB;
    outBatch.bodyA[lane] = (row.moving & kMovesA) != 0 ? &ioBodies[row.bodyA] : &ioBodies.back();
    outBatch.bodyB[lane] = (row.moving & kMovesB) != 0 ? &ioBodies[row.bodyB] : &ioBodies.back();
  }
}

/// Written whole once per solve: the arrays keep what earlier solves left, so the empty lanes are filled too.
void Spread(std::span<const PileRow> inRows, std::span<PileBody> ioBodies, const PileBatches& inSchedule,
            std::vector<PileBatch>& outBatches) {
  static const PileRow kEmpty{};
  if (outBatches.size() < inSchedule.count) outBatches.resize(inSchedule.count);
  for (size_t batch = 0; batch < inSchedule.count; ++batch) {
    const PileRow* rows[4];
    for (int lane = 0; lane < 4; ++lane) {
      const int row = inSchedule.rows[4 * batch + lane];
      rows[lane] = row < 0 ? &kEmpty : &inRows[row];
    }
    SpreadBatch(rows, ioBodies, outBatches[batch]);
  }
}

[[gnu::always_inline]] inline Across Gather(PileBody* const (&inBodies)[4], Lanes PileBody::*inField) {
  return Transpose(Load(inBodies[0]->*inField), Load(inBodies[1]->*inField), Load(inBodies[2]->*inField),
                   Load(inBodies[3]->*inField));
}

/// Dot's products and sums, lane by lane: the row's vector first, x + y, then z.
[[gnu::always_inline]] inline __m128 DotAcross(const Lanes (&inRow)[3], const Across& inVelocity) {
  const __m128 xy =
      _mm_add_ps(_mm_mul_ps(Load(inRow[0]), inVelocity.x), _mm_mul_ps(Load(inRow[1]), inVelocity.y));
  return _mm_add_ps(xy, _mm_mul_ps(Load(inRow[2]), inVelocity.z));
}

/// ApplyImpulse with unit factors on each lane's body in turn, lane by lane as Resolve applies it; the
/// lanes not in inSolved are left alone.
[[gnu::always_inline]] inline void ApplyLanes(PileBody* const (&ioBodies)[4], const Lanes (&inLinear)[4],
                                              const Lanes (&inAngular)[4], const Lanes& inImpulses,
                                              int inSolved) {
  for (int lane = 0; lane < 4; ++lane) {
    if ((inSolved & (1 << lane)) == 0) continue;
    PileBody& body = *ioBodies[lane];
    const __m128 impulse = _mm_set1_ps(inImpulses.lane[lane]);
    Store(body.linear, _mm_add_ps(Load(body.linear), _mm_mul_ps(Load(inLinear[lane]), impulse)));
    Store(body.angular, _mm_add_ps(Load(body.angular), _mm_mul_ps(Load(inAngular[lane]), impulse)));
  }
}

/// inMask's lanes of inTrue, the others of inFalse.
[[gnu::always_inline]] inline __m128 Blend(__m128 inMask, __m128 inTrue, __m128 inFalse) {
  return _mm_or_ps(_mm_and_ps(inMask, inTrue), _mm_andnot_ps(inMask, inFalse));
}

/// The largest change squared of an iteration's rows so far, lane by lane, and which lanes met a NaN.
struct Largest {
  __m128 change = _mm_setzero_ps();
  __m128 nan = _mm_setzero_ps();
};

/// Resolve on a batch. A friction row whose contact pressed nothing is skipped as Resolve's caller skips
/// it: its lane keeps its impulse and velocities, and its change stays out of the residual.
template <bool kFriction>
[[gnu::always_inline]] inline void ResolveBatch(PileBody& ioStill, PileBatch& ioBatch, __m128 inPressed,
                                                Lanes& outChange, Largest& ioLargest) {
  // Copied, so that the compiler need not read them again after every store of a vector, which may alias
  // anything.
  PileBody* const a[4] = {ioBatch.bodyA[0], ioBatch.bodyA[1], ioBatch.bodyA[2], ioBatch.bodyA[3]};
  PileBody* const b[4] = {ioBatch.bodyB[0], ioBatch.bodyB[1], ioBatch.bodyB[2], ioBatch.bodyB[3]};
  const Across linearA = Gather(a, &PileBody::linear);
  const Across angularA = Gather(a, &PileBody::angular);
  const Across linearB = Gather(b, &PileBody::linear);
  const Across angularB = Gather(b, &PileBody::angular);
  const __m128 applied = Load(ioBatch.appliedImpulse);
  const __m128 jacobian = Load(ioBatch.jacDiagABInv);
  __m128 delta = _mm_sub_ps(Load(ioBatch.rhs), _mm_mul_ps(applied, Load(ioBatch.cfm)));
  const __m128 speedA = _mm_add_ps(DotAcross(ioBatch.normalA, linearA), DotAcross(ioBatch.torqueA, angularA));
  const __m128 speedB = _mm_add_ps(DotAcross(ioBatch.normalB, linearB), DotAcross(ioBatch.torqueB, angularB));
  delta = _mm_sub_ps(delta, _mm_mul_ps(speedA, jacobian));
  delta = _mm_sub_ps(delta, _mm_mul_ps(speedB, jacobian));
  const __m128 sum = _mm_add_ps(applied, delta);
  __m128 lower = Load(ioBatch.limit);
  __m128 upper = lower;
  if constexpr (kFriction) {
    upper = _mm_mul_ps(lower, inPressed);
    lower = _mm_xor_ps(upper, _mm_set1_ps(-0.0f));
  }
  // maxps(a, b) is a > b ? a : b and minps(a, b) a < b ? a : b: Resolve's clamps to the bit, NaN and
  // signed zeros included.
  const __m128 below = _mm_cmplt_ps(sum, lower);
  __m128 solved = _mm_max_ps(lower, sum);
  delta = Blend(below, _mm_sub_ps(lower, applied), delta);
  // Every lane of a friction batch is solved unless its contact pressed <= 0: a NaN pressure is solved.
  __m128 taken = _mm_castsi128_ps(_mm_set1_epi32(-1));
  if constexpr (kFriction) {
    const __m128 above = _mm_andnot_ps(below, _mm_cmpgt_ps(sum, upper));
    solved = Blend(below, lower, _mm_min_ps(upper, sum));
    delta = Blend(above, _mm_sub_ps(upper, applied), delta);
    taken = _mm_cmpnle_ps(inPressed, _mm_setzero_ps());
    solved = Blend(taken, solved, applied);
  }
  Store(ioBatch.appliedImpulse, solved);
  // Adding a zero is not always nothing (-0 + +0 is +0): a skipped lane's bodies are not touched.
  const int solvedLanes = _mm_movemask_ps(taken);
  Lanes impulses;
  Store(impulses, delta);
  ApplyLanes(a, ioBatch.linearA, ioBatch.angularA, impulses, solvedLanes);
  ApplyLanes(b, ioBatch.linearB, ioBatch.angularB, impulses, solvedLanes);
  // What the lanes on the still body added to it (zeros, or a broken row's NaN) is never read.
  Store(ioStill.linear, _mm_setzero_ps());
  Store(ioStill.angular, _mm_setzero_ps());

  const __m128d low = _mm_mul_pd(_mm_cvtps_pd(delta), _mm_load_pd(ioBatch.impulsePerDelta));
  const __m128d high =
      _mm_mul_pd(_mm_cvtps_pd(_mm_movehl_ps(delta, delta)), _mm_load_pd(ioBatch.impulsePerDelta + 2));
  const __m128 change = _mm_movelh_ps(_mm_cvtpd_ps(low), _mm_cvtpd_ps(high));
  Store(outChange, change);
  const __m128 squared = _mm_and_ps(taken, _mm_mul_ps(change, change));
  ioLargest.nan = _mm_or_ps(ioLargest.nan, _mm_cmpneq_ps(squared, squared));
  ioLargest.change = _mm_max_ps(ioLargest.change, squared);
}

/// SolveIteration's residual folded in row order from the changes kept: with a NaN among them, the order
/// decides what Larger keeps.
btScalar ResidualInRowOrder(const PileBatches& inBatches) {
  btScalar residual = 0.0f;
  for (const int slot : inBatches.slots) {
    const btScalar change = inBatches.contactChanges[slot / 4].lane[slot % 4];
    residual = Larger(residual, change * change);
  }
  for (const int slot : inBatches.slots) {
    if (inBatches.contacts[slot / 4].appliedImpulse.lane[slot % 4] <= 0.0f) continue;
    const btScalar change = inBatches.frictionChanges[slot / 4].lane[slot % 4];
    residual = Larger(residual, change * change);
  }
  return residual;
}

/// SolveIteration with unit factors on the batches.
btScalar SolveBatches(PileBody& ioStill, PileBatches& ioBatches) {
  Largest largest;
  const std::span<PileBatch> contacts = std::span(ioBatches.contacts).first(ioBatches.count);
  const std::span<PileBatch> frictions = std::span(ioBatches.frictions).first(ioBatches.count);
  for (size_t b = 0; b < contacts.size(); ++b)
    ResolveBatch<false>(ioStill, contacts[b], _mm_setzero_ps(), ioBatches.contactChanges[b], largest);
  for (size_t b = 0; b < frictions.size(); ++b)
    ResolveBatch<true>(ioStill, frictions[b], Load(contacts[b].appliedImpulse), ioBatches.frictionChanges[b],
                       largest);
  if (_mm_movemask_ps(largest.nan) != 0) return ResidualInRowOrder(ioBatches);
  Lanes lanes;
  Store(lanes, largest.change);
  return Larger(Larger(lanes.lane[0], lanes.lane[1]), Larger(lanes.lane[2], lanes.lane[3]));
}

/// Schedules the rows and spreads them into batches, once per solve.
void SetUpBatches(PileRows& ioRows, std::span<PileBody> ioBodies) {
  PileBatches& batches = ioRows.batches;
  Schedule(ioRows.Contacts(), ioBodies.size(), batches);
  Spread(ioRows.Contacts(), ioBodies, batches, batches.contacts);
  Spread(ioRows.Frictions(), ioBodies, batches, batches.frictions);
  if (batches.contactChanges.size() < batches.count) {
    batches.contactChanges.resize(batches.count);
    batches.frictionChanges.resize(batches.count);
  }
}

/// The batches' impulses back into the rows, where the write-back reads them.
void GatherImpulses(PileRows& ioRows) {
  const PileBatches& batches = ioRows.batches;
  for (size_t r = 0; r < ioRows.count; ++r) {
    const int slot = batches.slots[r];
    ioRows.contacts[r].appliedImpulse = batches.contacts[slot / 4].appliedImpulse.lane[slot % 4];
    ioRows.frictions[r].appliedImpulse = batches.frictions[slot / 4].appliedImpulse.lane[slot % 4];
  }
}

/// btSequentialImpulseConstraintSolver::solveGroupCacheFriendlySplitImpulseIterations on the contacts:
/// penetrations deeper than the split threshold are pushed out through the bodies' push and turn velocities,
/// which move them without speeding them up. It runs before the velocity iterations and touches nothing
/// they read.
template <bool kUnitFactors>
void PushApart(const btContactSolverInfo& inInfo, std::span<PileBody> ioBodies,
               std::span<const PileRow> inContacts, std::span<PilePoint> ioPoints) {
  if (inInfo.m_splitImpulse == 0) return;
  for (int iteration = 0; iteration < inInfo.m_numIterations; ++iteration) {
    btScalar residual = 0.0f;
    for (size_t i = 0; i < inContacts.size(); ++i) {
      const PileRow& row = inContacts[i];
      PilePoint& point = ioPoints[i];
      // Bullet's row with no penetration to push out still returns 0 times 1 / jacDiagABInv.
      btScalar change = static_cast<btScalar>(0.0f * row.impulsePerDelta);
      if (point.rhsPenetration != 0.0f)
        change = Resolve<kUnitFactors, false, kPush>(ioBodies, row, point.rhsPenetration,
                                                     point.appliedPushImpulse, row.limit, 0.0f);
      residual = Larger(residual, change * change);
    }
    if (residual <= inInfo.m_leastSquaresResidualThreshold || iteration >= inInfo.m_numIterations - 1) break;
  }
}

bool IsOne(const btVector3& inFactor) {
  return inFactor.x() == 1.0f && inFactor.y() == 1.0f && inFactor.z() == 1.0f;
}

// The set-up of a manifold's rows, as btSequentialImpulseConstraintSolver::convertContact,
// setupContactConstraint and setupFrictionConstraint do it for contacts with neither rolling nor anisotropic
// friction, one friction direction and no stiffness of their own. Bullet's scalar vectors keep their fourth
// lane at zero wherever they compute one; so do these.

__m128 Xyz(__m128 inValue) {
  return _mm_and_ps(inValue, _mm_castsi128_ps(_mm_set_epi32(0, -1, -1, -1)));
}

__m128 Negate(__m128 inValue) {
  return Xyz(_mm_xor_ps(inValue, _mm_set1_ps(-0.0f)));
}

/// btVector3::cross: y*z' - z*y', z*x' - x*z', x*y' - y*x'.
__m128 Cross(__m128 inA, __m128 inB) {
  const __m128 aYzx = _mm_shuffle_ps(inA, inA, _MM_SHUFFLE(3, 0, 2, 1));
  const __m128 aZxy = _mm_shuffle_ps(inA, inA, _MM_SHUFFLE(3, 1, 0, 2));
  const __m128 bYzx = _mm_shuffle_ps(inB, inB, _MM_SHUFFLE(3, 0, 2, 1));
  const __m128 bZxy = _mm_shuffle_ps(inB, inB, _MM_SHUFFLE(3, 1, 0, 2));
  return Xyz(_mm_sub_ps(_mm_mul_ps(aYzx, bZxy), _mm_mul_ps(aZxy, bYzx)));
}

/// A 3x3 matrix by its columns: times a vector, lane i sums row i's products x, y, z left to right, as
/// btMatrix3x3's row dot products do.
struct Columns {
  __m128 x;
  __m128 y;
  __m128 z;
};

Columns ByColumns(const btMatrix3x3& inMatrix) {
  __m128 x = Load(inMatrix[0]);
  __m128 y = Load(inMatrix[1]);
  __m128 z = Load(inMatrix[2]);
  __m128 w = _mm_setzero_ps();
  _MM_TRANSPOSE4_PS(x, y, z, w);
  return {x, y, z};
}

__m128 Times(const Columns& inMatrix, __m128 inVector) {
  const __m128 x = _mm_mul_ps(inMatrix.x, _mm_shuffle_ps(inVector, inVector, _MM_SHUFFLE(0, 0, 0, 0)));
  const __m128 y = _mm_mul_ps(inMatrix.y, _mm_shuffle_ps(inVector, inVector, _MM_SHUFFLE(1, 1, 1, 1)));
  const __m128 z = _mm_mul_ps(inMatrix.z, _mm_shuffle_ps(inVector, inVector, _MM_SHUFFLE(2, 2, 2, 2)));
  return Xyz(_mm_add_ps(_mm_add_ps(x, y), z));
}

/// What the rows take from the solver's settings, worked out once per solve as Bullet does per row.
struct Setting {
  btScalar relaxation = 0.0f;
  btScalar invTimeStep = 0.0f;
  btScalar cfm = 0.0f;  ///< the global one, over the time step
  btScalar erp = 0.0f;
  btScalar slop = 0.0f;
  btScalar restitutionThreshold = 0.0f;
  bool warmStart = false;
  btScalar warmStartFactor = 0.0f;
  bool splitImpulse = false;
  btScalar splitThreshold = 0.0f;
};

Setting SettingOf(const btContactSolverInfo& inInfo) {
  Setting setting;
  setting.relaxation = inInfo.m_sor;
  setting.invTimeStep = btScalar(1) / inInfo.m_timeStep;
  setting.cfm = inInfo.m_globalCfm * setting.invTimeStep;
  setting.erp = inInfo.m_erp2;
  setting.slop = inInfo.m_linearSlop;
  setting.restitutionThreshold = inInfo.m_restitutionVelocityThreshold;
  setting.warmStart = (inInfo.m_solverMode & SOLVER_USE_WARMSTARTING) != 0;
  setting.warmStartFactor = inInfo.m_warmstartingFactor;
  setting.splitImpulse = inInfo.m_splitImpulse != 0;
  setting.splitThreshold = inInfo.m_splitImpulsePenetrationThreshold;
  return setting;
}

/// One body of a manifold as its rows see it. The fixed body (static scenery and frozen pieces share it) has
/// no rigid body, and zero velocities.
struct Side {
  int id = 0;
  btSolverBody* body = nullptr;
  const btRigidBody* rigid = nullptr;
  __m128 origin;  ///< of the collision object, which the fixed body does not keep
  Columns inertia;
  __m128 angularFactor;
  btScalar invMass = 0.0f;
  __m128 pushed;   ///< velocity with the external force's impulse
  __m128 twisted;  ///< spin with the external torque's impulse
};

Side SideOf(int inId, btSolverBody& inBody, const btCollisionObject& inObject) {
  Side side;
  side.id = inId;
  side.body = &inBody;
  side.rigid = inBody.m_originalBody;
  side.origin = Load(inObject.getWorldTransform().getOrigin());
  if (side.rigid != nullptr) {
    side.inertia = ByColumns(side.rigid->getInvInertiaTensorWorld());
    side.invMass = side.rigid->getInvMass();
  }
  side.angularFactor = Load(inBody.m_angularFactor);
  side.pushed = Xyz(_mm_add_ps(Load(inBody.m_linearVelocity), Load(inBody.m_externalForceImpulse)));
  side.twisted = Xyz(_mm_add_ps(Load(inBody.m_angularVelocity), Load(inBody.m_externalTorqueImpulse)));
  return side;
}

/// btSolverBody::getVelocityInLocalPointNoDelta.
__m128 PointVelocity(const Side& inSide, __m128 inArm) {
  if (inSide.rigid == nullptr) return _mm_setzero_ps();
  return Xyz(_mm_add_ps(inSide.pushed, Cross(inSide.twisted, inArm)));
}

/// btRigidBody::getVelocityInLocalPoint, from the solver body's copy of the velocities.
__m128 RigidPointVelocity(const Side& inSide, __m128 inArm) {
  if (inSide.rigid == nullptr) return _mm_setzero_ps();
  return Xyz(
      _mm_add_ps(Load(inSide.body->m_linearVelocity), Cross(Load(inSide.body->m_angularVelocity), inArm)));
}

/// The row's terms for one side: its normal, the arm crossed with it and the spin an impulse along it gives.
struct Terms {
  __m128 normal;
  __m128 torque;
  __m128 angular;
  btScalar denominator = 0.0f;  ///< inverse mass plus the normal's share of the turn
};

/// inTorque is the arm crossed with the normal; inTurned the vector the inertia turns into the row's spin.
/// Inlined by force: out of line, GCC passes its vectors through memory, about a sixth of the set-up's
/// instructions.
[[gnu::always_inline]] inline Terms TermsOf(const Side& inSide, __m128 inNormal, __m128 inTorque,
                                            __m128 inTurned, __m128 inArm, __m128 inDenominatorNormal,
                                            bool inNegateSpin) {
  Terms terms;
  terms.normal = _mm_setzero_ps();
  terms.torque = _mm_setzero_ps();
  terms.angular = _mm_setzero_ps();
  if (inSide.rigid == nullptr) return terms;
  terms.normal = inNormal;
  terms.torque = inTorque;
  terms.angular = Xyz(_mm_mul_ps(Times(inSide.inertia, inTurned), inSide.angularFactor));
  const __m128 spin = inNegateSpin ? Negate(terms.angular) : terms.angular;
  terms.denominator = inSide.invMass + Dot(inDenominatorNormal, Cross(spin, inArm));
  return terms;
}

/// The row's bodies and its terms for them; the fixed body's side is all zeros.
void StoreTerms(PileRow& outRow, const Side& inA, const Side& inB, const Terms& inTermsA,
                const Terms& inTermsB) {
  outRow.bodyA = inA.id;
  outRow.bodyB = inB.id;
  outRow.moving = (inA.rigid != nullptr ? kMovesA : 0) | (inB.rigid != nullptr ? kMovesB : 0);
  Store(outRow.normalA, inTermsA.normal);
  Store(outRow.torqueA, inTermsA.torque);
  Store(outRow.angularA, inTermsA.angular);
  Store(outRow.normalB, inTermsB.normal);
  Store(outRow.torqueB, inTermsB.torque);
  Store(outRow.angularB, inTermsB.angular);
}

/// The speed along a row whose terms are stored: A's linear plus angular part, plus B's, each dot product
/// summed x + y, then z, as Bullet's set-up sums them; four dot products at once.
btScalar RowSpeed(const PileRow& inRow, __m128 inLinearA, __m128 inAngularA, __m128 inLinearB,
                  __m128 inAngularB) {
  const __m128 speeds = SideSpeeds(inLinearA, inAngularA, inLinearB, inAngularB, inRow);
  return _mm_cvtss_f32(speeds) + _mm_cvtss_f32(_mm_movehl_ps(speeds, speeds));
}

void SetJacobian(PileRow& outRow, btScalar inJacDiagABInv) {
  outRow.jacDiagABInv = inJacDiagABInv;
  outRow.impulsePerDelta = 1. / inJacDiagABInv;
}

/// btSequentialImpulseConstraintSolver::setupContactConstraint, warm start included.
void SetUpContact(PileRow& outRow, PilePoint& outPoint, const Side& inA, const Side& inB,
                  btManifoldPoint& inPoint, __m128 inArmA, __m128 inArmB, const Setting& inSetting) {
  const __m128 normal = Load(inPoint.m_normalWorldOnB);
  const __m128 torqueA = Cross(inArmA, normal);
  const __m128 torqueB = Cross(inArmB, normal);
  const Terms a = TermsOf(inA, normal, torqueA, torqueA, inArmA, normal, false);
  const Terms b = TermsOf(inB, Negate(normal), Negate(torqueB), Negate(torqueB), inArmB, normal, true);
  SetJacobian(outRow, inSetting.relaxation / (a.denominator + b.denominator + inSetting.cfm));
  StoreTerms(outRow, inA, inB, a, b);
  outPoint.point = &inPoint;

  const btScalar penetration = inPoint.getDistance() + inSetting.slop;
  const __m128 closing = _mm_sub_ps(RigidPointVelocity(inA, inArmA), RigidPointVelocity(inB, inArmB));
  const btScalar closingSpeed = Dot(normal, Xyz(closing));
  btScalar restitution = 0.0f;
  if (!(std::abs(closingSpeed) < inSetting.restitutionThreshold))
    restitution = inPoint.m_combinedRestitution * -closingSpeed;
  if (restitution <= btScalar(0.)) restitution = 0.0f;

  if (inSetting.warmStart) {
    outRow.appliedImpulse = inPoint.m_appliedImpulse * inSetting.warmStartFactor;
    if (inA.rigid != nullptr) ApplyImpulse(*inA.body, a.normal, a.angular, outRow.appliedImpulse);
    if (inB.rigid != nullptr)
      ApplyImpulse(*inB.body, Negate(b.normal), Negate(b.angular), -btScalar(outRow.appliedImpulse));
  } else {
    outRow.appliedImpulse = 0.0f;
  }
  outPoint.appliedPushImpulse = 0.0f;

  const btScalar speed = RowSpeed(outRow, inA.pushed, inA.twisted, inB.pushed, inB.twisted);
  btScalar positionalError = 0.0f;
  btScalar velocityError = restitution - speed;
  if (penetration > 0) {
    positionalError = 0;
    velocityError -= penetration * inSetting.invTimeStep;
  } else {
    positionalError = -penetration * inSetting.erp * inSetting.invTimeStep;
  }
  const btScalar penetrationImpulse = positionalError * outRow.jacDiagABInv;
  const btScalar velocityImpulse = velocityError * outRow.jacDiagABInv;
  if (!inSetting.splitImpulse || penetration > inSetting.splitThreshold) {
    outRow.rhs = penetrationImpulse + velocityImpulse;
    outPoint.rhsPenetration = 0.0f;
  } else {
    outRow.rhs = velocityImpulse;
    outPoint.rhsPenetration = penetrationImpulse;
  }
  outRow.cfm = inSetting.cfm * outRow.jacDiagABInv;
  outRow.limit = 0;
}

/// btSequentialImpulseConstraintSolver::setupFrictionConstraint without a target speed, slip or anchor.
void SetUpFriction(PileRow& outRow, const Side& inA, const Side& inB, const btManifoldPoint& inPoint,
                   __m128 inArmA, __m128 inArmB, const btVector3& inDirection, const Setting& inSetting) {
  outRow.limit = inPoint.m_combinedFriction;
  outRow.appliedImpulse = 0.0f;

  const __m128 direction = Load(inDirection);
  const __m128 opposite = Negate(direction);
  const __m128 torqueA = Cross(inArmA, direction);
  const __m128 torqueB = Cross(inArmB, opposite);
  const Terms a = TermsOf(inA, direction, torqueA, torqueA, inArmA, direction, false);
  const Terms b = TermsOf(inB, opposite, torqueB, torqueB, inArmB, direction, true);
  StoreTerms(outRow, inA, inB, a, b);
  SetJacobian(outRow, inSetting.relaxation / (a.denominator + b.denominator));

  const __m128 velocityA = inA.rigid != nullptr ? inA.pushed : _mm_setzero_ps();
  const __m128 spinA = inA.rigid != nullptr ? Load(inA.body->m_angularVelocity) : _mm_setzero_ps();
  const __m128 velocityB = inB.rigid != nullptr ? inB.pushed : _mm_setzero_ps();
  const __m128 spinB = inB.rigid != nullptr ? Load(inB.body->m_angularVelocity) : _mm_setzero_ps();
  const btScalar speed = RowSpeed(outRow, velocityA, spinA, velocityB, spinB);
  const btScalar velocityError = btScalar(0.) - speed;
  const btScalar velocityImpulse = velocityError * outRow.jacDiagABInv;
  const btScalar penetrationImpulse = btScalar(0);
  outRow.rhs = penetrationImpulse + velocityImpulse;
  outRow.cfm = 0.0f;
}

/// Whether Bullet's set-up of the manifold does nothing the plain rows leave out.
bool Plain(const btPersistentManifold& inManifold) {
  constexpr int kAnisotropic =
      btCollisionObject::CF_ANISOTROPIC_FRICTION | btCollisionObject::CF_ANISOTROPIC_ROLLING_FRICTION;
  constexpr int kOwnStiffness = BT_CONTACT_FLAG_HAS_CONTACT_CFM | BT_CONTACT_FLAG_HAS_CONTACT_ERP |
                                BT_CONTACT_FLAG_CONTACT_STIFFNESS_DAMPING | BT_CONTACT_FLAG_FRICTION_ANCHOR;
  if (inManifold.getBody0()->hasAnisotropicFriction(kAnisotropic) ||
      inManifold.getBody1()->hasAnisotropicFriction(kAnisotropic))
    return false;
  for (int p = 0; p < inManifold.getNumContacts(); ++p) {
    const btManifoldPoint& point = inManifold.getContactPoint(p);
    if (point.m_combinedRollingFriction > 0.0f || (point.m_contactPointFlags & kOwnStiffness) != 0)
      return false;
  }
  return true;
}

/// The rest of btSequentialImpulseConstraintSolver::convertContact, once the solver bodies exist: a contact
/// row per point close enough, and its friction along the sliding or else any direction across the normal.
void ConvertPlain(btPersistentManifold& ioManifold, int inIdA, int inIdB, const Setting& inSetting,
                  btAlignedObjectArray<btSolverBody>& ioBodies, PileRows& ioRows) {
  btSolverBody& bodyA = ioBodies[inIdA];
  btSolverBody& bodyB = ioBodies[inIdB];
  // Two bodies the solver holds fixed have nothing to solve.
  if (bodyA.m_invMass.fuzzyZero() && bodyB.m_invMass.fuzzyZero()) return;
  const Side a = SideOf(inIdA, bodyA, *ioManifold.getBody0());
  const Side b = SideOf(inIdB, bodyB, *ioManifold.getBody1());
  for (int p = 0; p < ioManifold.getNumContacts(); ++p) {
    btManifoldPoint& point = ioManifold.getContactPoint(p);
    if (!(point.getDistance() <= ioManifold.getContactProcessingThreshold())) continue;
    const size_t index = ioRows.Add();
    PileRow& contact = ioRows.contacts[index];
    const __m128 armA = Xyz(_mm_sub_ps(Load(point.m_positionWorldOnA), a.origin));
    const __m128 armB = Xyz(_mm_sub_ps(Load(point.m_positionWorldOnB), b.origin));
    const __m128 sliding = Xyz(_mm_sub_ps(PointVelocity(a, armA), PointVelocity(b, armB)));
    const __m128 normal = Load(point.m_normalWorldOnB);
    const btScalar closing = Dot(normal, sliding);
    SetUpContact(contact, ioRows.points[index], a, b, point, armA, armB, inSetting);

    __m128 direction = Xyz(_mm_sub_ps(sliding, _mm_mul_ps(normal, _mm_set1_ps(closing))));
    const btScalar slidingSquared = Dot(direction, direction);
    if (slidingSquared > SIMD_EPSILON) {
      Store(point.m_lateralFrictionDir1,
            Xyz(_mm_mul_ps(direction, _mm_set1_ps(1.f / btSqrt(slidingSquared)))));
    } else {
      Store(point.m_lateralFrictionDir1, direction);
      btPlaneSpace1(point.m_normalWorldOnB, point.m_lateralFrictionDir1, point.m_lateralFrictionDir2);
    }
    PileRow& friction = ioRows.frictions[index];
    friction.frictionIndex = static_cast<int>(index);
    SetUpFriction(friction, a, b, point, armA, armB, point.m_lateralFrictionDir1, inSetting);
  }
}

}  // namespace

bool PileSolver::Compact(btPersistentManifold** inManifolds, int inManifoldCount,
                         const btContactSolverInfo& inInfo) const {
  constexpr int kOtherModes = SOLVER_USE_2_FRICTION_DIRECTIONS | SOLVER_ENABLE_FRICTION_DIRECTION_CACHING |
                              SOLVER_DISABLE_VELOCITY_DEPENDENT_FRICTION_DIRECTION | SOLVER_RANDMIZE_ORDER |
                              SOLVER_INTERLEAVE_CONTACT_AND_FRICTION_CONSTRAINTS;
  if ((inInfo.m_solverMode & kOtherModes) != 0 || mJointCount != 0) return false;
  return std::all_of(inManifolds, inManifolds + inManifoldCount,
                     [](const btPersistentManifold* inManifold) { return Plain(*inManifold); });
}

void PileSolver::GatherBodies() {
  const std::span<const btSolverBody> bodies = Elements(m_tmpSolverBodyPool);
  // One more than Bullet's: the still body the batches' sides that do not move read.
  mBodies.resize(bodies.size() + 1);
  mBodies.back() = PileBody{};
  mUnitFactors = true;
  for (size_t i = 0; i < bodies.size(); ++i) {
    const btSolverBody& body = bodies[i];
    PileBody& compact = mBodies[i];
    Store(compact.linear, Load(body.m_deltaLinearVelocity));
    Store(compact.angular, Load(body.m_deltaAngularVelocity));
    Store(compact.invMass, Load(body.m_invMass));
    Store(compact.linearFactor, Load(body.m_linearFactor));
    Store(compact.angularFactor, Load(body.m_angularFactor));
    Store(compact.push, Load(body.m_pushVelocity));
    Store(compact.turn, Load(body.m_turnVelocity));
    if (body.m_originalBody != nullptr && !(IsOne(body.m_linearFactor) && IsOne(body.m_angularFactor)))
      mUnitFactors = false;
  }
}

void PileSolver::ScatterBodies() {
  const std::span<btSolverBody> bodies = Elements(m_tmpSolverBodyPool);
  for (size_t i = 0; i < bodies.size(); ++i) {
    if (bodies[i].m_originalBody == nullptr) continue;
    Store(bodies[i].m_deltaLinearVelocity, Load(mBodies[i].linear));
    Store(bodies[i].m_deltaAngularVelocity, Load(mBodies[i].angular));
    Store(bodies[i].m_pushVelocity, Load(mBodies[i].push));
    Store(bodies[i].m_turnVelocity, Load(mBodies[i].turn));
  }
}

void PileSolver::NoteEnd(int inIteration, btCollisionObject** inBodies, int inBodyCount,
                         int inManifoldCount) {
  m_analyticsData.m_numSolverCalls++;
  m_analyticsData.m_numIterationsUsed = inIteration + 1;
  m_analyticsData.m_islandId = inBodyCount > 0 ? inBodies[0]->getCompanionId() : -2;
  m_analyticsData.m_numBodies = inBodyCount;
  m_analyticsData.m_numContactManifolds = inManifoldCount;
  m_analyticsData.m_remainingLeastSquaresResidual = m_leastSquaresResidual;
}

}  // namespace velmora::bullet
#endif

namespace velmora::bullet {

PileSolver::PileSolver(size_t inBatchedFrom)
    : mRows(std::make_unique<PileRows>()), mBatchedFrom(inBatchedFrom) {}
PileSolver::~PileSolver() = default;

void PileSolver::convertJoints(btTypedConstraint** inConstraints, int inConstraintCount,
                               const btContactSolverInfo& inInfo) {
  mJointCount = inConstraintCount;
  btSequentialImpulseConstraintSolver::convertJoints(inConstraints, inConstraintCount, inInfo);
}

void PileSolver::convertContacts(btPersistentManifold** inManifolds, int inManifoldCount,
                                 const btContactSolverInfo& inInfo) {
#if defined(__SSE2__)
  mCompact = Compact(inManifolds, inManifoldCount, inInfo);
  if (mCompact) {
    mRows->count = 0;
    const Setting setting = SettingOf(inInfo);
    // Bullet's getOrInitSolverBody returns at its first test for a body whose solver body exists, as most
    // bodies' does; that test without the call.
    auto solverBody = [&](const btCollisionObject* inBody) {
      const int id = inBody->getCompanionId();
      return id >= 0 ? id : getOrInitSolverBody(*const_cast<btCollisionObject*>(inBody), inInfo.m_timeStep);
    };
    for (int m = 0; m < inManifoldCount; ++m) {
      btPersistentManifold& manifold = *inManifolds[m];
      // Bullet's order of making solver bodies, so that theirs and these rows agree.
      const int a = solverBody(manifold.getBody0());
      const int b = solverBody(manifold.getBody1());
      ConvertPlain(manifold, a, b, setting, m_tmpSolverBodyPool, *mRows);
    }
    return;
  }
#endif
  btSequentialImpulseConstraintSolver::convertContacts(inManifolds, inManifoldCount, inInfo);
}

btScalar PileSolver::solveGroupCacheFriendlyIterations(btCollisionObject** inBodies, int inBodyCount,
                                                       btPersistentManifold** inManifolds,
                                                       int inManifoldCount, btTypedConstraint** inConstraints,
                                                       int inConstraintCount,
                                                       const btContactSolverInfo& inInfo,
                                                       btIDebugDraw* inDebugDraw) {
#if defined(__SSE2__)
  if (mCompact) {
    GatherBodies();
    const std::span<PileBody> bodies(mBodies);
    const std::span<PileRow> contacts = mRows->Contacts();
    const std::span<PileRow> frictions = mRows->Frictions();
    if (mUnitFactors)
      PushApart<true>(inInfo, bodies, contacts, mRows->Points());
    else
      PushApart<false>(inInfo, bodies, contacts, mRows->Points());
    const bool batched = mUnitFactors && contacts.size() >= mBatchedFrom;
    if (batched) SetUpBatches(*mRows, bodies);
    const int iterations = std::max(m_maxOverrideNumSolverIterations, inInfo.m_numIterations);
    for (int iteration = 0; iteration < iterations; ++iteration) {
      m_leastSquaresResidual = 0.0f;
      if (iteration < inInfo.m_numIterations) {
        if (batched)
          m_leastSquaresResidual = SolveBatches(bodies.back(), mRows->batches);
        else
          m_leastSquaresResidual = mUnitFactors ? SolveIteration<true>(bodies, contacts, frictions)
                                                : SolveIteration<false>(bodies, contacts, frictions);
      }
      if (m_leastSquaresResidual <= inInfo.m_leastSquaresResidualThreshold || iteration >= iterations - 1) {
        NoteEnd(iteration, inBodies, inBodyCount, inManifoldCount);
        break;
      }
    }
    if (batched) GatherImpulses(*mRows);
    ScatterBodies();
    return 0.0f;
  }
#endif
  return btSequentialImpulseConstraintSolver::solveGroupCacheFriendlyIterations(
      inBodies, inBodyCount, inManifolds, inManifoldCount, inConstraints, inConstraintCount, inInfo,
      inDebugDraw);
}

btScalar PileSolver::solveGroupCacheFriendlyFinish(btCollisionObject** inBodies, int inBodyCount,
                                                   const btContactSolverInfo& inInfo) {
  // btSequentialImpulseConstraintSolver::writeBackContacts, from the compact rows: the impulses the next
  // step's warm start begins from. Bullet's own rows are empty, so its finish writes back only the bodies.
  if (mCompact && (inInfo.m_solverMode & SOLVER_USE_WARMSTARTING) != 0) {
    for (size_t i = 0; i < mRows->count; ++i) {
      mRows->points[i].point->m_appliedImpulse = mRows->contacts[i].appliedImpulse;
      mRows->points[i].point->m_appliedImpulseLateral1 = mRows->frictions[i].appliedImpulse;
    }
  }
  mCompact = false;
  return btSequentialImpulseConstraintSolver::solveGroupCacheFriendlyFinish(inBodies, inBodyCount, inInfo);
}

}  // namespace velmora::bullet
