#include "platform/bullet/PileSolver.h"

#include <BulletCollision/NarrowPhaseCollision/btPersistentManifold.h>
#include <BulletDynamics/Dynamics/btRigidBody.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <span>
#include <vector>

#include "platform/bullet/ReadAhead.h"

namespace velmora::bullet {

/// Four lanes on a 16-byte boundary, loaded and stored whole.
struct alignas(16) Lanes {
  float lane[4];
};

/// A solver body as the passes read it: the iterations' velocities first, the split impulse's last.
struct PileBody {
  Lanes linear;   ///< m_deltaLinearVelocity
  Lanes angular;  ///< m_deltaAngularVelocity
  Lanes push;     ///< m_pushVelocity
  Lanes turn;     ///< m_turnVelocity
};

/// Four contact or friction rows side by side, one per lane, as the set-up makes them and the passes solve
/// them at once: each vector the speeds along the rows are read with as its x, y and z across the four. A
/// lane with no row has the still body on both sides and all its numbers zero.
struct PileBatch {
  Lanes normalA[3];  ///< m_contactNormal1
  Lanes torqueA[3];  ///< m_relpos1CrossNormal
  Lanes normalB[3];  ///< m_contactNormal2
  Lanes torqueB[3];  ///< m_relpos2CrossNormal
  /// Lane by lane as whole vectors, as each body takes them: normalA times A's inverse mass (the change of
  /// A's velocity an impulse of one makes) and m_angularComponentA; the same for B.
  Lanes linearA[4];
  Lanes angularA[4];
  Lanes linearB[4];
  Lanes angularB[4];
  Lanes rhs;
  Lanes cfm;
  Lanes jacDiagABInv;
  Lanes appliedImpulse;
  Lanes limit;  ///< a contact's lower limit; a friction row's coefficient, which scales its limits
  alignas(16) double impulsePerDelta[4];  ///< 1 / jacDiagABInv, in double as the residual takes it
  PileBody* bodyA[4];  ///< set up for one solve: the compact bodies do not move in memory while it runs
  PileBody* bodyB[4];
};

/// A solver body as the set-up reads it, gathered once per solve into one array: a body's rows then read
/// two or three cache lines of it rather than scattered ones of Bullet's solver body and rigid body. The
/// body with no rigid body (the fixed one) is all zeros.
struct PileSide {
  int moves;  ///< all bits set for a rigid body, which the rows move
  float invMass;
  Lanes origin;
  Lanes inertia[3];  ///< the rows of the inverse inertia in world space
  Lanes velocity;    ///< m_linearVelocity
  Lanes spin;        ///< m_angularVelocity
  Lanes pushed;      ///< velocity with the external force's impulse
  Lanes twisted;     ///< spin with the external torque's impulse
};

/// What a batch of contact rows is set up from, and what only the split impulse's pass and the write-back
/// read of it.
struct PilePoints {
  Lanes rhsPenetration;
  Lanes appliedPushImpulse;
  btManifoldPoint* point[4];  ///< where each row's impulses are kept for the next step's warm start
  int bodyA[4];               ///< the rows' solver bodies
  int bodyB[4];
};

/// A solve's rows, four at a time, in the order the passes solve them. Each row goes into the first batch
/// with a free lane after every batch that holds a row of one of its moving bodies: every moving body then
/// meets its rows in the order of the rows, which is all Gauss-Seidel's result (and the order of the warm
/// start's impulses on it) depends on, and the rows of a batch share no body that moves. A point's friction
/// row has its contact row's bodies, so one schedule serves both. The arrays only grow, and keep what they
/// held past the count, so that setting a batch up writes each of its bytes once.
struct PileBatches {
  std::vector<PileBatch> contacts;
  std::vector<PileBatch> frictions;
  std::vector<PilePoints> points;
  std::vector<PileSide> sides;  ///< per solver body
  size_t sidesMade = 0;         ///< the sides written with the island's solver bodies
  bool unitFactors = true;      ///< whether those bodies' factors are all 1
  std::vector<int> turning;     ///< the solver bodies whose gyroscopic impulse is Bullet's implicit one
  std::vector<int> slots;       ///< each row's batch times 4 plus its lane, the rows in Bullet's order
  /// Each batch's change of impulse per lane in the pass under way, for a residual in row order.
  std::vector<Lanes> contactChanges;
  std::vector<Lanes> frictionChanges;
  std::vector<int> lastBatch;  ///< per body, the last batch holding one of its rows so far
  std::vector<int> filled;     ///< per batch, its lanes in use
  /// A bit per batch, set once its four lanes are in use, and a clear one for the next batch to open.
  std::vector<uint64_t> full;
  static constexpr int kBatchesPerWord = 64;  ///< of full

  size_t Count() const { return filled.size(); }
  void Start(size_t inBodyCount);
  /// Room for the rows of a solver body made after the start.
  void Reach(int inBody);
  /// Schedules the rows of a point between two solver bodies, which move as told.
  [[gnu::always_inline]] inline void Add(btManifoldPoint& ioPoint, int inBodyA, int inBodyB, bool inMovesA,
                                         bool inMovesB);
  /// Room for the rows scheduled.
  void Fit();
};

}  // namespace velmora::bullet

// Builds without SSE2 leave every solve to Bullet.
#if defined(__SSE2__)
#include <emmintrin.h>

namespace velmora::bullet {

namespace {

/// The first batch at or after inBatch with a free lane, or the number of batches where none has one. A
/// walk batch by batch ends after a count that varies with the pile, and its branch missed often: the bits
/// of a word's batches are tested at once.
int OpenBatch(const std::vector<uint64_t>& inFull, int inBatch) {
  constexpr int kPerWord = PileBatches::kBatchesPerWord;
  size_t word = static_cast<size_t>(inBatch / kPerWord);
  uint64_t open = ~inFull[word] & (~uint64_t{0} << (inBatch % kPerWord));
  while (open == 0)
    open = ~inFull[++word];
  return static_cast<int>(word) * kPerWord + std::countr_zero(open);
}

}  // namespace

void PileBatches::Start(size_t inBodyCount) {
  lastBatch.assign(inBodyCount, -1);
  filled.clear();
  full.assign(1, 0);
  slots.clear();
}

void PileBatches::Reach(int inBody) {
  const size_t bodies = static_cast<size_t>(inBody) + 1;
  if (lastBatch.size() < bodies) lastBatch.resize(bodies, -1);
}

void PileBatches::Add(btManifoldPoint& ioPoint, int inBodyA, int inBodyB, bool inMovesA, bool inMovesB) {
  int after = -1;
  if (inMovesA) after = lastBatch[inBodyA];
  if (inMovesB) after = std::max(after, lastBatch[inBodyB]);
  const int batch = OpenBatch(full, after + 1);
  if (batch == static_cast<int>(Count())) {
    filled.push_back(0);
    if (Count() % kBatchesPerWord == 0) full.push_back(0);
    if (points.size() < Count()) points.emplace_back();
  }
  // Lanes fill in turn: those past a batch's count hold no row, whatever an earlier solve left in them.
  const int lane = filled[batch]++;
  full[static_cast<size_t>(batch / kBatchesPerWord)] |= uint64_t{filled[batch] == 4}
                                                        << (batch % kBatchesPerWord);
  if (inMovesA) lastBatch[inBodyA] = batch;
  if (inMovesB) lastBatch[inBodyB] = batch;
  PilePoints& rows = points[batch];
  rows.point[lane] = &ioPoint;
  rows.bodyA[lane] = inBodyA;
  rows.bodyB[lane] = inBodyB;
  slots.push_back(4 * batch + lane);
}

void PileBatches::Fit() {
  if (contacts.size() >= Count()) return;
  contacts.resize(Count());
  frictions.resize(Count());
  contactChanges.resize(Count());
  frictionChanges.resize(Count());
}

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

__m128 AllLanes() {
  return _mm_castsi128_ps(_mm_set1_epi32(-1));
}

/// inMask's lanes of inTrue, the others of inFalse.
[[gnu::always_inline]] inline __m128 Blend(__m128 inMask, __m128 inTrue, __m128 inFalse) {
  return _mm_or_ps(_mm_and_ps(inMask, inTrue), _mm_andnot_ps(inMask, inFalse));
}

/// -inValue in every lane.
[[gnu::always_inline]] inline __m128 Negative(__m128 inValue) {
  return _mm_xor_ps(inValue, _mm_set1_ps(-0.0f));
}

/// btMax, which keeps a NaN that comes second, as the residual Bullet's loops end on does.
btScalar Larger(btScalar inA, btScalar inB) {
  return inA > inB ? inA : inB;
}

// Four rows side by side: a btVector3 of each as its x, y and z across them. Every operation below is
// btVector3's (or btMatrix3x3's) own, lane by lane and in its order, so each lane's result is bit for bit
// the scalar one.

struct Across {
  __m128 x;
  __m128 y;
  __m128 z;
};

/// The x, y and z of four vectors across them.
[[gnu::always_inline]] inline Across Transpose(__m128 inFirst, __m128 inSecond, __m128 inThird,
                                               __m128 inFourth) {
  const __m128 xy01 = _mm_unpacklo_ps(inFirst, inSecond);
  const __m128 xy23 = _mm_unpacklo_ps(inThird, inFourth);
  const __m128 zw01 = _mm_unpackhi_ps(inFirst, inSecond);
  const __m128 zw23 = _mm_unpackhi_ps(inThird, inFourth);
  return {_mm_movelh_ps(xy01, xy23), _mm_movehl_ps(xy23, xy01), _mm_movelh_ps(zw01, zw23)};
}

/// The same vector of each of four objects, across them.
template <typename Object, typename Class, typename Vector>
[[gnu::always_inline]] inline Across Gather(Object* const (&inObjects)[4], Vector Class::*inField) {
  return Transpose(Load(inObjects[0]->*inField), Load(inObjects[1]->*inField), Load(inObjects[2]->*inField),
                   Load(inObjects[3]->*inField));
}

/// The four vectors (x, y, z, 0) across inValue, one per lane.
template <typename Vector>
[[gnu::always_inline]] inline void Scatter(const Across& inValue, Vector* const (&outVectors)[4]) {
  const __m128 zero = _mm_setzero_ps();
  const __m128 xy01 = _mm_unpacklo_ps(inValue.x, inValue.y);
  const __m128 xy23 = _mm_unpackhi_ps(inValue.x, inValue.y);
  const __m128 z01 = _mm_unpacklo_ps(inValue.z, zero);
  const __m128 z23 = _mm_unpackhi_ps(inValue.z, zero);
  Store(*outVectors[0], _mm_movelh_ps(xy01, z01));
  Store(*outVectors[1], _mm_movehl_ps(z01, xy01));
  Store(*outVectors[2], _mm_movelh_ps(xy23, z23));
  Store(*outVectors[3], _mm_movehl_ps(z23, xy23));
}

void Scatter(const Across& inValue, Lanes (&outVectors)[4]) {
  Lanes* const vectors[4] = {&outVectors[0], &outVectors[1], &outVectors[2], &outVectors[3]};
  Scatter(inValue, vectors);
}

void Store(Lanes (&outAcross)[3], const Across& inValue) {
  Store(outAcross[0], inValue.x);
  Store(outAcross[1], inValue.y);
  Store(outAcross[2], inValue.z);
}

[[gnu::always_inline]] inline Across Plus(const Across& inA, const Across& inB) {
  return {_mm_add_ps(inA.x, inB.x), _mm_add_ps(inA.y, inB.y), _mm_add_ps(inA.z, inB.z)};
}

[[gnu::always_inline]] inline Across Minus(const Across& inA, const Across& inB) {
  return {_mm_sub_ps(inA.x, inB.x), _mm_sub_ps(inA.y, inB.y), _mm_sub_ps(inA.z, inB.z)};
}

/// Each lane's vector times its lane of inFactor.
[[gnu::always_inline]] inline Across Times(const Across& inVector, __m128 inFactor) {
  return {_mm_mul_ps(inVector.x, inFactor), _mm_mul_ps(inVector.y, inFactor),
          _mm_mul_ps(inVector.z, inFactor)};
}

[[gnu::always_inline]] inline Across Negative(const Across& inValue) {
  return {Negative(inValue.x), Negative(inValue.y), Negative(inValue.z)};
}

/// inMask's lanes of inValue, the others zero: Bullet's zero vector for a side with no rigid body.
[[gnu::always_inline]] inline Across Masked(__m128 inMask, const Across& inValue) {
  return {_mm_and_ps(inMask, inValue.x), _mm_and_ps(inMask, inValue.y), _mm_and_ps(inMask, inValue.z)};
}

[[gnu::always_inline]] inline Across Blend(__m128 inMask, const Across& inTrue, const Across& inFalse) {
  return {Blend(inMask, inTrue.x, inFalse.x), Blend(inMask, inTrue.y, inFalse.y),
          Blend(inMask, inTrue.z, inFalse.z)};
}

/// btVector3::dot: x*x' + y*y', then + z*z'.
[[gnu::always_inline]] inline __m128 Dot(const Across& inA, const Across& inB) {
  const __m128 xy = _mm_add_ps(_mm_mul_ps(inA.x, inB.x), _mm_mul_ps(inA.y, inB.y));
  return _mm_add_ps(xy, _mm_mul_ps(inA.z, inB.z));
}

/// btVector3::cross: y*z' - z*y', z*x' - x*z', x*y' - y*x'.
[[gnu::always_inline]] inline Across Cross(const Across& inA, const Across& inB) {
  return {_mm_sub_ps(_mm_mul_ps(inA.y, inB.z), _mm_mul_ps(inA.z, inB.y)),
          _mm_sub_ps(_mm_mul_ps(inA.z, inB.x), _mm_mul_ps(inA.x, inB.z)),
          _mm_sub_ps(_mm_mul_ps(inA.x, inB.y), _mm_mul_ps(inA.y, inB.x))};
}

/// A btMatrix3x3 of each lane by its rows; times a vector, each row's dot product with it.
struct Matrix {
  Across rows[3];
};

[[gnu::always_inline]] inline Across Times(const Matrix& inMatrix, const Across& inVector) {
  return {Dot(inMatrix.rows[0], inVector), Dot(inMatrix.rows[1], inVector), Dot(inMatrix.rows[2], inVector)};
}

// The split impulse's pass and the iterations, four rows at a time, one row per lane, each lane with the
// arithmetic of Bullet's scalar rows in its order: the rows of a batch share no moving body, so solving
// them side by side gives the same bits.

/// The velocities a pass moves: the iterations the delta velocities, the split impulse push and turn.
struct Motion {
  Lanes PileBody::*linear;
  Lanes PileBody::*angular;
};

constexpr Motion kDelta{&PileBody::linear, &PileBody::angular};
constexpr Motion kPush{&PileBody::push, &PileBody::turn};

/// The rows a pass solves, as Bullet's passes clamp them: contacts and their split impulse have only a
/// lower limit (they push, never pull), friction both.
enum class Pass { kContacts, kFrictions, kPushes };

/// Dot's products and sums, lane by lane: the row's vector first, x + y, then z.
[[gnu::always_inline]] inline __m128 DotAcross(const Lanes (&inRow)[3], const Across& inVelocity) {
  const __m128 xy =
      _mm_add_ps(_mm_mul_ps(Load(inRow[0]), inVelocity.x), _mm_mul_ps(Load(inRow[1]), inVelocity.y));
  return _mm_add_ps(xy, _mm_mul_ps(Load(inRow[2]), inVelocity.z));
}

/// btSolverBody::internalApplyImpulse with unit factors on a body: linear times impulse, angular times
/// impulse, added to its velocities.
template <Motion kMotion>
[[gnu::always_inline]] inline void AddImpulse(PileBody& ioBody, __m128 inLinear, __m128 inAngular,
                                              float inImpulse) {
  const __m128 impulse = _mm_set1_ps(inImpulse);
  Store(ioBody.*kMotion.linear, _mm_add_ps(Load(ioBody.*kMotion.linear), _mm_mul_ps(inLinear, impulse)));
  Store(ioBody.*kMotion.angular, _mm_add_ps(Load(ioBody.*kMotion.angular), _mm_mul_ps(inAngular, impulse)));
}

/// Each lane's impulse on its body, lane by lane as Bullet's rows apply them; the lanes not in inSolved are
/// left alone.
template <Motion kMotion>
[[gnu::always_inline]] inline void ApplyLanes(PileBody* const (&ioBodies)[4], const Lanes (&inLinear)[4],
                                              const Lanes (&inAngular)[4], const Lanes& inImpulses,
                                              int inSolved) {
  for (int lane = 0; lane < 4; ++lane) {
    if ((inSolved & (1 << lane)) == 0) continue;
    AddImpulse<kMotion>(*ioBodies[lane], Load(inLinear[lane]), Load(inAngular[lane]), inImpulses.lane[lane]);
  }
}

/// The largest change squared of a pass's rows so far, lane by lane, and which lanes met a NaN.
struct Largest {
  __m128 change = _mm_setzero_ps();
  __m128 nan = _mm_setzero_ps();
};

/// btSequentialImpulseConstraintSolver's row solves on a batch, and the change of impulse the residual is
/// measured on. A friction row whose contact pressed nothing is skipped as Bullet's loop skips it: its lane
/// keeps its impulse and velocities, and its change stays out of the residual. A split impulse row with no
/// penetration to push out changes nothing but still counts, with 0 times 1 / jacDiagABInv as Bullet's.
template <Pass kPass>
[[gnu::always_inline]] inline void ResolveBatch(PileBody& ioStill, const PileBatch& inBatch,
                                                const Lanes& inRhs, Lanes& ioApplied, __m128 inPressed,
                                                Lanes& outChange, Largest& ioLargest) {
  constexpr Motion kMotion = kPass == Pass::kPushes ? kPush : kDelta;
  const __m128 rhs = Load(inRhs);
  __m128 taken = AllLanes();
  if constexpr (kPass == Pass::kFrictions) taken = _mm_cmpnle_ps(inPressed, _mm_setzero_ps());
  if constexpr (kPass == Pass::kPushes) taken = _mm_cmpneq_ps(rhs, _mm_setzero_ps());
  const int solvedLanes = _mm_movemask_ps(taken);
  __m128 delta = _mm_setzero_ps();
  // Most contacts have no penetration for the split impulse: their batches skip the bodies.
  if (kPass != Pass::kPushes || solvedLanes != 0) {
    // Copied, so that the compiler need not read them again after every store of a vector, which may
    // alias anything.
    PileBody* const a[4] = {inBatch.bodyA[0], inBatch.bodyA[1], inBatch.bodyA[2], inBatch.bodyA[3]};
    PileBody* const b[4] = {inBatch.bodyB[0], inBatch.bodyB[1], inBatch.bodyB[2], inBatch.bodyB[3]};
    const Across linearA = Gather(a, kMotion.linear);
    const Across angularA = Gather(a, kMotion.angular);
    const Across linearB = Gather(b, kMotion.linear);
    const Across angularB = Gather(b, kMotion.angular);
    const __m128 applied = Load(ioApplied);
    const __m128 jacobian = Load(inBatch.jacDiagABInv);
    delta = _mm_sub_ps(rhs, _mm_mul_ps(applied, Load(inBatch.cfm)));
    const __m128 speedA =
        _mm_add_ps(DotAcross(inBatch.normalA, linearA), DotAcross(inBatch.torqueA, angularA));
    const __m128 speedB =
        _mm_add_ps(DotAcross(inBatch.normalB, linearB), DotAcross(inBatch.torqueB, angularB));
    delta = _mm_sub_ps(delta, _mm_mul_ps(speedA, jacobian));
    delta = _mm_sub_ps(delta, _mm_mul_ps(speedB, jacobian));
    const __m128 sum = _mm_add_ps(applied, delta);
    __m128 lower = Load(inBatch.limit);
    __m128 upper = lower;
    if constexpr (kPass == Pass::kFrictions) {
      upper = _mm_mul_ps(lower, inPressed);
      lower = Negative(upper);
    }
    // maxps(a, b) is a > b ? a : b and minps(a, b) a < b ? a : b: Bullet's clamps to the bit, NaN and
    // signed zeros included.
    const __m128 below = _mm_cmplt_ps(sum, lower);
    __m128 solved = _mm_max_ps(lower, sum);
    delta = Blend(below, _mm_sub_ps(lower, applied), delta);
    if constexpr (kPass == Pass::kFrictions) {
      const __m128 above = _mm_andnot_ps(below, _mm_cmpgt_ps(sum, upper));
      solved = Blend(below, lower, _mm_min_ps(upper, sum));
      delta = Blend(above, _mm_sub_ps(upper, applied), delta);
    }
    if constexpr (kPass != Pass::kContacts) {
      solved = Blend(taken, solved, applied);
      delta = _mm_and_ps(taken, delta);
    }
    Store(ioApplied, solved);
    // Adding a zero is not always nothing (-0 + +0 is +0): a skipped lane's bodies are not touched.
    Lanes impulses;
    Store(impulses, delta);
    ApplyLanes<kMotion>(a, inBatch.linearA, inBatch.angularA, impulses, solvedLanes);
    ApplyLanes<kMotion>(b, inBatch.linearB, inBatch.angularB, impulses, solvedLanes);
    // What the lanes on the still body added to it (zeros, or a broken row's NaN) is never read.
    Store(ioStill.*kMotion.linear, _mm_setzero_ps());
    Store(ioStill.*kMotion.angular, _mm_setzero_ps());
  }
  const __m128d low = _mm_mul_pd(_mm_cvtps_pd(delta), _mm_load_pd(inBatch.impulsePerDelta));
  const __m128d high =
      _mm_mul_pd(_mm_cvtps_pd(_mm_movehl_ps(delta, delta)), _mm_load_pd(inBatch.impulsePerDelta + 2));
  const __m128 change = _mm_movelh_ps(_mm_cvtpd_ps(low), _mm_cvtpd_ps(high));
  Store(outChange, change);
  __m128 squared = _mm_mul_ps(change, change);
  if constexpr (kPass == Pass::kFrictions) squared = _mm_and_ps(taken, squared);
  ioLargest.nan = _mm_or_ps(ioLargest.nan, _mm_cmpneq_ps(squared, squared));
  ioLargest.change = _mm_max_ps(ioLargest.change, squared);
}

/// Larger over the changes a pass kept, folded in row order: with a NaN among them, the order decides what
/// it keeps. Friction rows whose contact pressed nothing are left out, as their pass leaves them.
btScalar InRowOrder(btScalar inResidual, const PileBatches& inBatches, const std::vector<Lanes>& inChanges,
                    Pass inPass) {
  for (const int slot : inBatches.slots) {
    if (inPass == Pass::kFrictions && inBatches.contacts[slot / 4].appliedImpulse.lane[slot % 4] <= 0.0f)
      continue;
    const btScalar change = inChanges[slot / 4].lane[slot % 4];
    inResidual = Larger(inResidual, change * change);
  }
  return inResidual;
}

/// The largest of the lanes' largest changes, which is Larger's fold in any order while none is NaN.
btScalar Widest(const Largest& inLargest) {
  Lanes lanes;
  Store(lanes, inLargest.change);
  return Larger(Larger(lanes.lane[0], lanes.lane[1]), Larger(lanes.lane[2], lanes.lane[3]));
}

/// One of Bullet's iterations over plain contacts: the contacts first, then the friction of each within
/// the cone of its contact's impulse.
btScalar SolveIteration(PileBody& ioStill, PileBatches& ioBatches) {
  Largest largest;
  const std::span<PileBatch> contacts = std::span(ioBatches.contacts).first(ioBatches.Count());
  const std::span<PileBatch> frictions = std::span(ioBatches.frictions).first(ioBatches.Count());
  for (size_t b = 0; b < contacts.size(); ++b)
    ResolveBatch<Pass::kContacts>(ioStill, contacts[b], contacts[b].rhs, contacts[b].appliedImpulse,
                                  _mm_setzero_ps(), ioBatches.contactChanges[b], largest);
  for (size_t b = 0; b < frictions.size(); ++b)
    ResolveBatch<Pass::kFrictions>(ioStill, frictions[b], frictions[b].rhs, frictions[b].appliedImpulse,
                                   Load(contacts[b].appliedImpulse), ioBatches.frictionChanges[b], largest);
  if (_mm_movemask_ps(largest.nan) == 0) return Widest(largest);
  const btScalar residual = InRowOrder(0.0f, ioBatches, ioBatches.contactChanges, Pass::kContacts);
  return InRowOrder(residual, ioBatches, ioBatches.frictionChanges, Pass::kFrictions);
}

/// btSequentialImpulseConstraintSolver::solveGroupCacheFriendlySplitImpulseIterations: penetrations
/// deeper than the split threshold are pushed out through the bodies' push and turn velocities, which move
/// them without speeding them up. It runs before the velocity iterations and touches nothing they read.
void PushApart(const btContactSolverInfo& inInfo, PileBody& ioStill, PileBatches& ioBatches) {
  if (inInfo.m_splitImpulse == 0) return;
  const std::span<PileBatch> contacts = std::span(ioBatches.contacts).first(ioBatches.Count());
  for (int iteration = 0; iteration < inInfo.m_numIterations; ++iteration) {
    Largest largest;
    for (size_t b = 0; b < contacts.size(); ++b) {
      PilePoints& points = ioBatches.points[b];
      ResolveBatch<Pass::kPushes>(ioStill, contacts[b], points.rhsPenetration, points.appliedPushImpulse,
                                  _mm_setzero_ps(), ioBatches.contactChanges[b], largest);
    }
    const btScalar residual = _mm_movemask_ps(largest.nan) == 0
                                  ? Widest(largest)
                                  : InRowOrder(0.0f, ioBatches, ioBatches.contactChanges, Pass::kPushes);
    if (residual <= inInfo.m_leastSquaresResidualThreshold || iteration >= inInfo.m_numIterations - 1) break;
  }
}

// The set-up of the rows, as btSequentialImpulseConstraintSolver::convertContact, setupContactConstraint and
// setupFrictionConstraint do it for contacts with neither rolling nor anisotropic friction, one friction
// direction, no stiffness of their own and bodies with unit factors, four points at a time.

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

/// What an empty lane reads: zeros, and no rigid body.
const btManifoldPoint kNoPoint;
const PileSide kNoSide{};

/// One side of four rows, each lane read from its own body. A lane whose body has no rigid body is left
/// out of the terms.
struct SideAcross {
  __m128 moves;  ///< all bits set in the lanes of a rigid body, which the rows move
  __m128 invMass;
  Across origin;
  Matrix inertia;  ///< the inverse inertia in world space
  Across velocity;
  Across spin;
  Across pushed;   ///< velocity with the external force's impulse
  Across twisted;  ///< spin with the external torque's impulse
};

[[gnu::always_inline]] inline SideAcross SideOf(const PileSide* const (&inSides)[4]) {
  SideAcross side;
  side.moves = _mm_castsi128_ps(
      _mm_setr_epi32(inSides[0]->moves, inSides[1]->moves, inSides[2]->moves, inSides[3]->moves));
  side.invMass =
      _mm_setr_ps(inSides[0]->invMass, inSides[1]->invMass, inSides[2]->invMass, inSides[3]->invMass);
  side.origin = Gather(inSides, &PileSide::origin);
  for (int row = 0; row < 3; ++row)
    side.inertia.rows[row] = Transpose(Load(inSides[0]->inertia[row]), Load(inSides[1]->inertia[row]),
                                       Load(inSides[2]->inertia[row]), Load(inSides[3]->inertia[row]));
  side.velocity = Gather(inSides, &PileSide::velocity);
  side.spin = Gather(inSides, &PileSide::spin);
  side.pushed = Gather(inSides, &PileSide::pushed);
  side.twisted = Gather(inSides, &PileSide::twisted);
  return side;
}

/// What the set-up reads of a solver body.
PileSide SideOf(const btSolverBody& inBody) {
  const btRigidBody* rigid = inBody.m_originalBody;
  PileSide side;
  side.moves = rigid != nullptr ? -1 : 0;
  side.invMass = rigid != nullptr ? rigid->getInvMass() : 0.0f;
  const btMatrix3x3* inertia = rigid != nullptr ? &rigid->getInvInertiaTensorWorld() : nullptr;
  Store(side.origin, rigid != nullptr ? Load(rigid->getWorldTransform().getOrigin()) : _mm_setzero_ps());
  for (int row = 0; row < 3; ++row)
    Store(side.inertia[row], inertia != nullptr ? Load((*inertia)[row]) : _mm_setzero_ps());
  const __m128 velocity = Load(inBody.m_linearVelocity);
  const __m128 spin = Load(inBody.m_angularVelocity);
  Store(side.velocity, velocity);
  Store(side.spin, spin);
  Store(side.pushed, _mm_add_ps(velocity, Load(inBody.m_externalForceImpulse)));
  Store(side.twisted, _mm_add_ps(spin, Load(inBody.m_externalTorqueImpulse)));
  return side;
}

/// Whether the solver body's linear and angular factors are exactly 1 (the fixed body's are): a product
/// with such a factor is the other operand, bit for bit, so the batches leave them out.
bool UnitFactors(const btSolverBody& inBody) {
  const auto one = [](const btVector3& inFactor) {
    return inFactor.x() == 1.0f && inFactor.y() == 1.0f && inFactor.z() == 1.0f;
  };
  return one(inBody.m_linearFactor) && one(inBody.m_angularFactor);
}

/// What the rows read of four manifold points.
struct PointAcross {
  Across onA;  ///< m_positionWorldOnA
  Across onB;  ///< m_positionWorldOnB
  Across normal;
  __m128 distance;
  __m128 restitution;
  __m128 friction;
  __m128 impulse;  ///< the last step's, which the warm start begins from
};

[[gnu::always_inline]] inline PointAcross PointOf(const btManifoldPoint* const (&inPoints)[4]) {
  const auto lanes = [&](btScalar btManifoldPoint::*inField) {
    return _mm_setr_ps(inPoints[0]->*inField, inPoints[1]->*inField, inPoints[2]->*inField,
                       inPoints[3]->*inField);
  };
  return {Gather(inPoints, &btManifoldPoint::m_positionWorldOnA),
          Gather(inPoints, &btManifoldPoint::m_positionWorldOnB),
          Gather(inPoints, &btManifoldPoint::m_normalWorldOnB),
          lanes(&btManifoldPoint::m_distance1),
          lanes(&btManifoldPoint::m_combinedRestitution),
          lanes(&btManifoldPoint::m_combinedFriction),
          lanes(&btManifoldPoint::m_appliedImpulse)};
}

/// A row's terms for one side: its normal, the arm crossed with it and the spin an impulse along it gives,
/// all zero for a side that does not move.
struct Terms {
  Across normal;
  Across torque;
  Across angular;
  __m128
      denominator;  ///< inverse mass plus the normal's share of the turn; zero for a side that does not move
};

/// inTorque is the arm crossed with the side's normal, inAlong the row's direction the denominator is
/// measured along. Bullet crosses B's spin negated.
[[gnu::always_inline]] inline Terms TermsOf(const SideAcross& inSide, const Across& inNormal,
                                            const Across& inTorque, const Across& inArm,
                                            const Across& inAlong, bool inNegateSpin) {
  const Across angular = Times(inSide.inertia, inTorque);
  const Across spin = inNegateSpin ? Negative(angular) : angular;
  const __m128 denominator = _mm_add_ps(inSide.invMass, Dot(inAlong, Cross(spin, inArm)));
  return {Masked(inSide.moves, inNormal), Masked(inSide.moves, inTorque), Masked(inSide.moves, angular),
          _mm_and_ps(inSide.moves, denominator)};
}

/// The speed along the rows: A's linear plus angular part, plus B's.
[[gnu::always_inline]] inline __m128 Speed(const Terms& inA, const Terms& inB, const Across& inLinearA,
                                           const Across& inAngularA, const Across& inLinearB,
                                           const Across& inAngularB) {
  const __m128 a = _mm_add_ps(Dot(inA.normal, inLinearA), Dot(inA.torque, inAngularA));
  const __m128 b = _mm_add_ps(Dot(inB.normal, inLinearB), Dot(inB.torque, inAngularB));
  return _mm_add_ps(a, b);
}

/// The rows' terms as the passes read them.
[[gnu::always_inline]] inline void StoreTerms(PileBatch& outBatch, const SideAcross& inA,
                                              const SideAcross& inB, const Terms& inTermsA,
                                              const Terms& inTermsB) {
  Store(outBatch.normalA, inTermsA.normal);
  Store(outBatch.torqueA, inTermsA.torque);
  Store(outBatch.normalB, inTermsB.normal);
  Store(outBatch.torqueB, inTermsB.torque);
  Scatter(Times(inTermsA.normal, inA.invMass), outBatch.linearA);
  Scatter(inTermsA.angular, outBatch.angularA);
  Scatter(Times(inTermsB.normal, inB.invMass), outBatch.linearB);
  Scatter(inTermsB.angular, outBatch.angularB);
}

/// The rows' numbers; an empty lane's are zeros.
[[gnu::always_inline]] inline void StoreNumbers(PileBatch& outBatch, __m128 inFilled, __m128 inRhs,
                                                __m128 inCfm, __m128 inJacobian, __m128 inApplied,
                                                __m128 inLimit) {
  const __m128 jacobian = _mm_and_ps(inFilled, inJacobian);
  Store(outBatch.rhs, _mm_and_ps(inFilled, inRhs));
  Store(outBatch.cfm, _mm_and_ps(inFilled, inCfm));
  Store(outBatch.jacDiagABInv, jacobian);
  Store(outBatch.appliedImpulse, _mm_and_ps(inFilled, inApplied));
  Store(outBatch.limit, _mm_and_ps(inFilled, inLimit));
  const __m128d one = _mm_set1_pd(1.0);
  const __m128i filled = _mm_castps_si128(inFilled);
  const __m128d low = _mm_div_pd(one, _mm_cvtps_pd(jacobian));
  const __m128d high = _mm_div_pd(one, _mm_cvtps_pd(_mm_movehl_ps(jacobian, jacobian)));
  _mm_store_pd(outBatch.impulsePerDelta,
               _mm_and_pd(_mm_castsi128_pd(_mm_unpacklo_epi32(filled, filled)), low));
  _mm_store_pd(outBatch.impulsePerDelta + 2,
               _mm_and_pd(_mm_castsi128_pd(_mm_unpackhi_epi32(filled, filled)), high));
}

/// What a point's friction row takes from the set-up of its contact row.
struct Arms {
  Across a;  ///< from A's origin to the point on A
  Across b;
  Across sliding;  ///< A's velocity at the point less B's, without the deltas
  __m128 closing;  ///< sliding along the normal
};

/// convertContact's arms and sliding, and setupContactConstraint's contact rows.
Arms SetUpContacts(const Setting& inSetting, const SideAcross& inA, const SideAcross& inB,
                   const PointAcross& inPoint, __m128 inFilled, PileBatch& outBatch, PilePoints& outPoints) {
  const __m128 zero = _mm_setzero_ps();
  const Across& normal = inPoint.normal;
  Arms arms;
  arms.a = Minus(inPoint.onA, inA.origin);
  arms.b = Minus(inPoint.onB, inB.origin);
  // btSolverBody::getVelocityInLocalPointNoDelta.
  const Across velocityA = Masked(inA.moves, Plus(inA.pushed, Cross(inA.twisted, arms.a)));
  const Across velocityB = Masked(inB.moves, Plus(inB.pushed, Cross(inB.twisted, arms.b)));
  arms.sliding = Minus(velocityA, velocityB);
  arms.closing = Dot(normal, arms.sliding);

  const Across torqueB = Negative(Cross(arms.b, normal));
  const Terms a = TermsOf(inA, normal, Cross(arms.a, normal), arms.a, normal, false);
  const Terms b = TermsOf(inB, Negative(normal), torqueB, arms.b, normal, true);
  const __m128 jacobian =
      _mm_div_ps(_mm_set1_ps(inSetting.relaxation),
                 _mm_add_ps(_mm_add_ps(a.denominator, b.denominator), _mm_set1_ps(inSetting.cfm)));
  StoreTerms(outBatch, inA, inB, a, b);

  // btRigidBody::getVelocityInLocalPoint, from the solver body's copy of the velocities.
  const Across pointA = Masked(inA.moves, Plus(inA.velocity, Cross(inA.spin, arms.a)));
  const Across pointB = Masked(inB.moves, Plus(inB.velocity, Cross(inB.spin, arms.b)));
  const __m128 approach = Dot(normal, Minus(pointA, pointB));
  const __m128 magnitude = _mm_andnot_ps(_mm_set1_ps(-0.0f), approach);
  const __m128 bouncing = _mm_cmpnlt_ps(magnitude, _mm_set1_ps(inSetting.restitutionThreshold));
  __m128 restitution = _mm_and_ps(bouncing, _mm_mul_ps(inPoint.restitution, Negative(approach)));
  restitution = _mm_andnot_ps(_mm_cmple_ps(restitution, zero), restitution);

  const __m128 applied =
      inSetting.warmStart ? _mm_mul_ps(inPoint.impulse, _mm_set1_ps(inSetting.warmStartFactor)) : zero;
  const __m128 penetration = _mm_add_ps(inPoint.distance, _mm_set1_ps(inSetting.slop));
  const __m128 invTimeStep = _mm_set1_ps(inSetting.invTimeStep);
  const __m128 speed = Speed(a, b, inA.pushed, inA.twisted, inB.pushed, inB.twisted);
  const __m128 apart = _mm_cmpgt_ps(penetration, zero);
  __m128 velocityError = _mm_sub_ps(restitution, speed);
  velocityError =
      Blend(apart, _mm_sub_ps(velocityError, _mm_mul_ps(penetration, invTimeStep)), velocityError);
  const __m128 positionalError = _mm_andnot_ps(
      apart, _mm_mul_ps(_mm_mul_ps(Negative(penetration), _mm_set1_ps(inSetting.erp)), invTimeStep));
  const __m128 penetrationImpulse = _mm_mul_ps(positionalError, jacobian);
  const __m128 velocityImpulse = _mm_mul_ps(velocityError, jacobian);
  // Penetrations deeper than the split threshold are pushed out by the split impulse's pass instead.
  const __m128 combined =
      inSetting.splitImpulse ? _mm_cmpgt_ps(penetration, _mm_set1_ps(inSetting.splitThreshold)) : AllLanes();
  const __m128 rhs = Blend(combined, _mm_add_ps(penetrationImpulse, velocityImpulse), velocityImpulse);
  Store(outPoints.rhsPenetration, _mm_andnot_ps(combined, _mm_and_ps(inFilled, penetrationImpulse)));
  Store(outPoints.appliedPushImpulse, zero);
  StoreNumbers(outBatch, inFilled, rhs, _mm_mul_ps(_mm_set1_ps(inSetting.cfm), jacobian), jacobian, applied,
               zero);
  return arms;
}

/// The warm start's impulses on the bodies, lane by lane as Bullet's set-up applies them row by row.
void WarmStart(const PileBatch& inBatch, __m128 inMovesA, __m128 inMovesB) {
  const int movesA = _mm_movemask_ps(inMovesA);
  const int movesB = _mm_movemask_ps(inMovesB);
  for (int lane = 0; lane < 4; ++lane) {
    const float impulse = inBatch.appliedImpulse.lane[lane];
    if ((movesA & (1 << lane)) != 0)
      AddImpulse<kDelta>(*inBatch.bodyA[lane], Load(inBatch.linearA[lane]), Load(inBatch.angularA[lane]),
                         impulse);
    // B takes -normal2 times its inverse mass and -angularComponentB, by -impulse.
    if ((movesB & (1 << lane)) != 0)
      AddImpulse<kDelta>(*inBatch.bodyB[lane], Negative(Load(inBatch.linearB[lane])),
                         Negative(Load(inBatch.angularB[lane])), -impulse);
  }
}

/// convertContact's friction direction, along the sliding or else any across the normal, and
/// setupFrictionConstraint's rows along it without a target speed, slip or anchor. inPoints are the lanes'
/// points as read (an empty lane's is the zero point), ioPoints where the filled lanes keep the direction.
void SetUpFrictions(const Setting& inSetting, const SideAcross& inA, const SideAcross& inB,
                    const PointAcross& inPoint, const Arms& inArms, __m128 inFilled,
                    const btManifoldPoint* const (&inPoints)[4], btManifoldPoint* const (&ioPoints)[4],
                    PileBatch& outBatch) {
  Across direction = Minus(inArms.sliding, Times(inPoint.normal, inArms.closing));
  const __m128 squared = Dot(direction, direction);
  const __m128 slides = _mm_cmpgt_ps(squared, _mm_set1_ps(SIMD_EPSILON));
  direction = Blend(slides, Times(direction, _mm_div_ps(_mm_set1_ps(1.0f), _mm_sqrt_ps(squared))), direction);
  const int filled = _mm_movemask_ps(inFilled);
  btVector3* directions[4];
  btVector3 unused[4];
  for (int lane = 0; lane < 4; ++lane)
    directions[lane] = (filled & (1 << lane)) != 0 ? &ioPoints[lane]->m_lateralFrictionDir1 : &unused[lane];
  Scatter(direction, directions);
  const int resting = filled & ~_mm_movemask_ps(slides);
  if (resting != 0) {
    for (int lane = 0; lane < 4; ++lane) {
      if ((resting & (1 << lane)) == 0) continue;
      btManifoldPoint& point = *ioPoints[lane];
      btPlaneSpace1(point.m_normalWorldOnB, point.m_lateralFrictionDir1, point.m_lateralFrictionDir2);
    }
    direction = Gather(inPoints, &btManifoldPoint::m_lateralFrictionDir1);
  }

  const Across opposite = Negative(direction);
  const Terms a = TermsOf(inA, direction, Cross(inArms.a, direction), inArms.a, direction, false);
  const Terms b = TermsOf(inB, opposite, Cross(inArms.b, opposite), inArms.b, direction, true);
  const __m128 jacobian =
      _mm_div_ps(_mm_set1_ps(inSetting.relaxation), _mm_add_ps(a.denominator, b.denominator));
  StoreTerms(outBatch, inA, inB, a, b);
  const __m128 zero = _mm_setzero_ps();
  const __m128 speed = Speed(a, b, Masked(inA.moves, inA.pushed), Masked(inA.moves, inA.spin),
                             Masked(inB.moves, inB.pushed), Masked(inB.moves, inB.spin));
  const __m128 velocityImpulse = _mm_mul_ps(_mm_sub_ps(zero, speed), jacobian);
  // Bullet adds a friction row's zero penetration impulse too, and that sum turns a -0 into +0.
  StoreNumbers(outBatch, inFilled, _mm_add_ps(zero, velocityImpulse), zero, jacobian, zero, inPoint.friction);
}

/// The contact and friction rows of a batch's points, and the warm start's impulses on their bodies.
void SetUpBatch(const Setting& inSetting, std::span<const PileSide> inSides, std::span<PileBody> ioBodies,
                int inFilled, PilePoints& ioPoints, PileBatch& outContacts, PileBatch& outFrictions) {
  const PileSide* a[4];
  const PileSide* b[4];
  const btManifoldPoint* points[4];
  alignas(16) int filled[4];
  for (int lane = 0; lane < 4; ++lane) {
    const bool row = lane < inFilled;
    a[lane] = row ? &inSides[ioPoints.bodyA[lane]] : &kNoSide;
    b[lane] = row ? &inSides[ioPoints.bodyB[lane]] : &kNoSide;
    points[lane] = row ? ioPoints.point[lane] : &kNoPoint;
    filled[lane] = row ? -1 : 0;
    // The sides that do not move read the still body.
    PileBody* const bodyA = a[lane]->moves != 0 ? &ioBodies[ioPoints.bodyA[lane]] : &ioBodies.back();
    PileBody* const bodyB = b[lane]->moves != 0 ? &ioBodies[ioPoints.bodyB[lane]] : &ioBodies.back();
    outContacts.bodyA[lane] = outFrictions.bodyA[lane] = bodyA;
    outContacts.bodyB[lane] = outFrictions.bodyB[lane] = bodyB;
  }
  const __m128 rows = _mm_load_ps(reinterpret_cast<const float*>(filled));
  const SideAcross sideA = SideOf(a);
  const SideAcross sideB = SideOf(b);
  const PointAcross point = PointOf(points);
  const Arms arms = SetUpContacts(inSetting, sideA, sideB, point, rows, outContacts, ioPoints);
  if (inSetting.warmStart) WarmStart(outContacts, sideA.moves, sideB.moves);
  SetUpFrictions(inSetting, sideA, sideB, point, arms, rows, points, ioPoints.point, outFrictions);
}

// The island's solver bodies as btSequentialImpulseConstraintSolver::convertBodies makes them, with
// initSolverBody and btRigidBody's implicit gyroscopic impulse in body space inline: the same operations of
// Bullet's vectors, matrices and quaternions in the same order, so every bit is Bullet's.

/// initSolverBody for a rigid body: its pose, inverse mass, factors and velocities, the external force's
/// and torque's impulses over the step, and no deltas yet.
void InitSolverBody(btSolverBody& outBody, btRigidBody& inRigid, btScalar inTimeStep) {
  outBody.m_deltaLinearVelocity.setValue(0.0f, 0.0f, 0.0f);
  outBody.m_deltaAngularVelocity.setValue(0.0f, 0.0f, 0.0f);
  outBody.m_pushVelocity.setValue(0.0f, 0.0f, 0.0f);
  outBody.m_turnVelocity.setValue(0.0f, 0.0f, 0.0f);
  outBody.m_worldTransform = inRigid.getWorldTransform();
  const btScalar invMass = inRigid.getInvMass();
  outBody.internalSetInvMass(btVector3(invMass, invMass, invMass) * inRigid.getLinearFactor());
  outBody.m_originalBody = &inRigid;
  outBody.m_angularFactor = inRigid.getAngularFactor();
  outBody.m_linearFactor = inRigid.getLinearFactor();
  outBody.m_linearVelocity = inRigid.getLinearVelocity();
  outBody.m_angularVelocity = inRigid.getAngularVelocity();
  outBody.m_externalForceImpulse = inRigid.getTotalForce() * invMass * inTimeStep;
  outBody.m_externalTorqueImpulse =
      inRigid.getTotalTorque() * inRigid.getInvInertiaTensorWorld() * inTimeStep;
}

// btRigidBody::computeGyroscopicImpulseImplicit_Body for four bodies at once, one per lane: one Newton step
// on Euler's equation in body space, the spin's change back in world space. Each operation is that of
// Bullet's btVector3, btMatrix3x3 and btQuaternion, zero terms included, in their order.

/// Four quaternions, x, y, z and w across them.
struct TurnAcross {
  __m128 x;
  __m128 y;
  __m128 z;
  __m128 w;
};

/// btQuaternion times btVector3.
[[gnu::always_inline]] inline TurnAcross TimesVector(const TurnAcross& inTurn, const Across& inVector) {
  const TurnAcross& q = inTurn;
  const Across& v = inVector;
  return {_mm_sub_ps(_mm_add_ps(_mm_mul_ps(q.w, v.x), _mm_mul_ps(q.y, v.z)), _mm_mul_ps(q.z, v.y)),
          _mm_sub_ps(_mm_add_ps(_mm_mul_ps(q.w, v.y), _mm_mul_ps(q.z, v.x)), _mm_mul_ps(q.x, v.z)),
          _mm_sub_ps(_mm_add_ps(_mm_mul_ps(q.w, v.z), _mm_mul_ps(q.x, v.y)), _mm_mul_ps(q.y, v.x)),
          _mm_sub_ps(_mm_sub_ps(_mm_mul_ps(Negative(q.x), v.x), _mm_mul_ps(q.y, v.y)), _mm_mul_ps(q.z, v.z))};
}

/// btQuaternion's operator*=: inFirst times inSecond.
[[gnu::always_inline]] inline TurnAcross TimesTurn(const TurnAcross& inFirst, const TurnAcross& inSecond) {
  const TurnAcross& p = inFirst;
  const TurnAcross& q = inSecond;
  const auto part = [](__m128 inA, __m128 inB, __m128 inC, __m128 inD, __m128 inE, __m128 inF, __m128 inG,
                       __m128 inH) {
    return _mm_sub_ps(
        _mm_add_ps(_mm_add_ps(_mm_mul_ps(inA, inB), _mm_mul_ps(inC, inD)), _mm_mul_ps(inE, inF)),
        _mm_mul_ps(inG, inH));
  };
  return {part(p.w, q.x, p.x, q.w, p.y, q.z, p.z, q.y), part(p.w, q.y, p.y, q.w, p.z, q.x, p.x, q.z),
          part(p.w, q.z, p.z, q.w, p.x, q.y, p.y, q.x),
          _mm_sub_ps(_mm_sub_ps(_mm_sub_ps(_mm_mul_ps(p.w, q.w), _mm_mul_ps(p.x, q.x)), _mm_mul_ps(p.y, q.y)),
                     _mm_mul_ps(p.z, q.z))};
}

[[gnu::always_inline]] inline TurnAcross Inverse(const TurnAcross& inTurn) {
  return {Negative(inTurn.x), Negative(inTurn.y), Negative(inTurn.z), inTurn.w};
}

/// quatRotate.
[[gnu::always_inline]] inline Across Rotate(const TurnAcross& inTurn, const Across& inVector) {
  const TurnAcross turned = TimesTurn(TimesVector(inTurn, inVector), Inverse(inTurn));
  return {turned.x, turned.y, turned.z};
}

/// btMatrix3x3::getRotation where the trace is positive; the other lanes are Bullet's own.
TurnAcross RotationOf(const Matrix& inBasis, const btRigidBody* const (&inRigids)[4]) {
  const Across* m = inBasis.rows;
  const __m128 trace = _mm_add_ps(_mm_add_ps(m[0].x, m[1].y), m[2].z);
  const __m128 half = _mm_set1_ps(0.5f);
  __m128 s = _mm_sqrt_ps(_mm_add_ps(trace, _mm_set1_ps(1.0f)));
  const __m128 w = _mm_mul_ps(s, half);
  s = _mm_div_ps(half, s);
  TurnAcross turn{_mm_mul_ps(_mm_sub_ps(m[2].y, m[1].z), s), _mm_mul_ps(_mm_sub_ps(m[0].z, m[2].x), s),
                  _mm_mul_ps(_mm_sub_ps(m[1].x, m[0].y), s), w};
  const int other = _mm_movemask_ps(_mm_cmpngt_ps(trace, _mm_setzero_ps()));
  if (other == 0) return turn;
  Lanes parts[4];
  Store(parts[0], turn.x);
  Store(parts[1], turn.y);
  Store(parts[2], turn.z);
  Store(parts[3], turn.w);
  for (int lane = 0; lane < 4; ++lane) {
    if ((other & (1 << lane)) == 0) continue;
    const btQuaternion rotation = inRigids[lane]->getWorldTransform().getRotation();
    for (int part = 0; part < 4; ++part)
      parts[part].lane[lane] = rotation[part];
  }
  return {Load(parts[0]), Load(parts[1]), Load(parts[2]), Load(parts[3])};
}

/// btVector3::getSkewSymmetricMatrix: the matrix that crosses inVector with what it multiplies.
[[gnu::always_inline]] inline Matrix Skew(const Across& inVector) {
  const __m128 zero = _mm_setzero_ps();
  return {{{zero, Negative(inVector.z), inVector.y},
           {inVector.z, zero, Negative(inVector.x)},
           {Negative(inVector.y), inVector.x, zero}}};
}

/// btMatrix3x3's product: each element the second's column dotted with the first's row, as tdotx.
[[gnu::always_inline]] inline Matrix Times(const Matrix& inFirst, const Matrix& inSecond) {
  const Across* b = inSecond.rows;
  Matrix product;
  for (int row = 0; row < 3; ++row) {
    const Across& a = inFirst.rows[row];
    const auto element = [&](__m128 inB0, __m128 inB1, __m128 inB2) {
      return _mm_add_ps(_mm_add_ps(_mm_mul_ps(inB0, a.x), _mm_mul_ps(inB1, a.y)), _mm_mul_ps(inB2, a.z));
    };
    product.rows[row] = {element(b[0].x, b[1].x, b[2].x), element(b[0].y, b[1].y, b[2].y),
                         element(b[0].z, b[1].z, b[2].z)};
  }
  return product;
}

/// inBase + (inFirst - inSecond) * inStep, element by element: the Newton step's Jacobian.
[[gnu::always_inline]] inline Matrix Jacobian(const Matrix& inBase, const Matrix& inFirst,
                                              const Matrix& inSecond, __m128 inStep) {
  Matrix jacobian;
  for (int row = 0; row < 3; ++row)
    jacobian.rows[row] = Plus(inBase.rows[row], Times(Minus(inFirst.rows[row], inSecond.rows[row]), inStep));
  return jacobian;
}

/// btMatrix3x3::solve33: Cramer's rule by the columns, with the determinant left as it is where it is
/// too small to invert.
[[gnu::always_inline]] inline Across Solve(const Matrix& inMatrix, const Across& inRight) {
  const Across* m = inMatrix.rows;
  const Across first{m[0].x, m[1].x, m[2].x};
  const Across second{m[0].y, m[1].y, m[2].y};
  const Across third{m[0].z, m[1].z, m[2].z};
  __m128 det = Dot(first, Cross(second, third));
  const __m128 invertible = _mm_cmpgt_ps(_mm_andnot_ps(_mm_set1_ps(-0.0f), det), _mm_set1_ps(SIMD_EPSILON));
  det = Blend(invertible, _mm_div_ps(_mm_set1_ps(1.0f), det), det);
  return {_mm_mul_ps(det, Dot(inRight, Cross(second, third))),
          _mm_mul_ps(det, Dot(first, Cross(inRight, third))),
          _mm_mul_ps(det, Dot(first, Cross(second, inRight)))};
}

/// The gyroscopic impulses of four rigid bodies, added to their solver bodies' external torque impulses.
void AddFourGyroscopicImpulses(const btRigidBody* const (&inRigids)[4], btVector3* const (&ioTorques)[4],
                               btScalar inStep) {
  const auto across = [&](const btVector3& (btRigidBody::*inRead)() const) {
    return Transpose(Load((inRigids[0]->*inRead)()), Load((inRigids[1]->*inRead)()),
                     Load((inRigids[2]->*inRead)()), Load((inRigids[3]->*inRead)()));
  };
  const Across inverse = across(&btRigidBody::getInvInertiaDiagLocal);
  const auto axis = [](__m128 inInverse) {
    // btRigidBody::getLocalInertia: zero where the inverse is zero.
    return _mm_and_ps(_mm_cmpneq_ps(inInverse, _mm_setzero_ps()), _mm_div_ps(_mm_set1_ps(1.0f), inInverse));
  };
  const __m128 zero = _mm_setzero_ps();
  const Matrix tensor{
      {{axis(inverse.x), zero, zero}, {zero, axis(inverse.y), zero}, {zero, zero, axis(inverse.z)}}};
  const Across spin = across(&btRigidBody::getAngularVelocity);
  Matrix basis;
  for (int row = 0; row < 3; ++row)
    basis.rows[row] = Transpose(Load(inRigids[0]->getWorldTransform().getBasis()[row]),
                                Load(inRigids[1]->getWorldTransform().getBasis()[row]),
                                Load(inRigids[2]->getWorldTransform().getBasis()[row]),
                                Load(inRigids[3]->getWorldTransform().getBasis()[row]));
  const TurnAcross turn = RotationOf(basis, inRigids);
  const Across local = Rotate(Inverse(turn), spin);
  const Across momentum = Times(tensor, local);
  const __m128 step = _mm_set1_ps(inStep);
  const Across residual = Times(Cross(local, momentum), step);
  const Matrix jacobian = Jacobian(tensor, Times(Skew(local), tensor), Skew(momentum), step);
  const Across change = Minus(Rotate(turn, Minus(local, Solve(jacobian, residual))), spin);
  Lanes impulses[4];
  Scatter(change, impulses);
  for (int lane = 0; lane < 4; ++lane)
    *ioTorques[lane] += btVector3(impulses[lane].lane[0], impulses[lane].lane[1], impulses[lane].lane[2]);
}

/// Whether Bullet's set-up of a manifold between the two bodies does nothing the batched rows leave out.
bool PlainBodies(const btPersistentManifold& inManifold) {
  constexpr int kAnisotropic =
      btCollisionObject::CF_ANISOTROPIC_FRICTION | btCollisionObject::CF_ANISOTROPIC_ROLLING_FRICTION;
  return !inManifold.getBody0()->hasAnisotropicFriction(kAnisotropic) &&
         !inManifold.getBody1()->hasAnisotropicFriction(kAnisotropic);
}

/// Whether Bullet's set-up of the point does nothing the batched rows leave out.
bool PlainPoint(const btManifoldPoint& inPoint) {
  constexpr int kOwnStiffness = BT_CONTACT_FLAG_HAS_CONTACT_CFM | BT_CONTACT_FLAG_HAS_CONTACT_ERP |
                                BT_CONTACT_FLAG_CONTACT_STIFFNESS_DAMPING | BT_CONTACT_FLAG_FRICTION_ANCHOR;
  return !(inPoint.m_combinedRollingFriction > 0.0f) && (inPoint.m_contactPointFlags & kOwnStiffness) == 0;
}

/// How far ahead the schedule reads: each manifold's line with its bodies and point count first, then, once
/// that has arrived, the lines its bodies and points are first read on. Their first touch was most of the
/// schedule's time: the manifolds and bodies lie scattered.
constexpr int kScheduleManifoldsAhead = 8;
constexpr int kSchedulePartsAhead = 4;

/// The lines of the manifold's bodies and points that the schedule reads first.
[[gnu::always_inline]] inline void ReadPartsAhead(const btPersistentManifold& inManifold) {
  for (const btCollisionObject* body : {inManifold.getBody0(), inManifold.getBody1()}) {
    ReadAhead(&(body->*ObjectFields::kAnisotropic));
    ReadAhead(&(body->*ObjectFields::kCompanion));
  }
  for (int p = 0; p < inManifold.getNumContacts(); ++p) {
    const btManifoldPoint& point = inManifold.getContactPoint(p);
    ReadAhead(&point.m_distance1);
    ReadAhead(&point.m_contactPointFlags);
  }
}

/// The array's elements as a span: read through it, the loops need not reload the array's size and data
/// after every row they write.
template <typename Array>
auto Elements(Array& inArray) {
  using Span = decltype(std::span(&inArray[0], size_t{0}));
  return inArray.size() == 0 ? Span{} : Span(&inArray[0], static_cast<size_t>(inArray.size()));
}

}  // namespace

bool PileSolver::PlainSettings(const btContactSolverInfo& inInfo) const {
  constexpr int kOtherModes = SOLVER_USE_2_FRICTION_DIRECTIONS | SOLVER_ENABLE_FRICTION_DIRECTION_CACHING |
                              SOLVER_DISABLE_VELOCITY_DEPENDENT_FRICTION_DIRECTION | SOLVER_RANDMIZE_ORDER |
                              SOLVER_INTERLEAVE_CONTACT_AND_FRICTION_CONSTRAINTS;
  return (inInfo.m_solverMode & kOtherModes) == 0 && mJointCount == 0;
}

bool PileSolver::ScheduleRows(btPersistentManifold** inManifolds, int inManifoldCount,
                              const btContactSolverInfo& inInfo) {
  PileBatches& batches = *mBatches;
  batches.Start(static_cast<size_t>(m_tmpSolverBodyPool.size()));
  // Most bodies' solver body exists, made with the island: Bullet's first test, without the call. Only a
  // solver body made here can lie past the room the start made.
  auto solverBody = [&](const btCollisionObject* inBody) {
    const int id = inBody->getCompanionId();
    if (id >= 0) return id;
    const int made = SolverBodyOf(*const_cast<btCollisionObject*>(inBody), inInfo.m_timeStep);
    batches.Reach(made);
    return made;
  };
  for (int m = 0; m < inManifoldCount; ++m) {
    if (m + kScheduleManifoldsAhead < inManifoldCount)
      ReadAheadManifold(*inManifolds[m + kScheduleManifoldsAhead]);
    if (m + kSchedulePartsAhead < inManifoldCount) ReadPartsAhead(*inManifolds[m + kSchedulePartsAhead]);
    btPersistentManifold& manifold = *inManifolds[m];
    if (!PlainBodies(manifold)) return false;
    // Bullet's order of making solver bodies, so that theirs and these rows agree.
    const int a = solverBody(manifold.getBody0());
    const int b = solverBody(manifold.getBody1());
    const btSolverBody& bodyA = m_tmpSolverBodyPool[a];
    const btSolverBody& bodyB = m_tmpSolverBodyPool[b];
    // Two bodies the solver holds fixed have nothing to solve.
    if (bodyA.m_invMass.fuzzyZero() && bodyB.m_invMass.fuzzyZero()) continue;
    // Kinematic bodies count as moving: Bullet's rows write them (zeros).
    const bool movesA = bodyA.m_originalBody != nullptr;
    const bool movesB = bodyB.m_originalBody != nullptr;
    for (int p = 0; p < manifold.getNumContacts(); ++p) {
      btManifoldPoint& point = manifold.getContactPoint(p);
      if (!(point.getDistance() <= manifold.getContactProcessingThreshold())) continue;
      if (!PlainPoint(point)) return false;
      batches.Add(point, a, b, movesA, movesB);
    }
  }
  batches.Fit();
  return true;
}

bool PileSolver::GatherBodies() {
  const std::span<const btSolverBody> bodies = Elements(m_tmpSolverBodyPool);
  // One more than Bullet's: the still body the batches' sides that do not move read.
  mBodies.resize(bodies.size() + 1);
  mBodies.back() = PileBody{};
  std::vector<PileSide>& sides = mBatches->sides;
  if (sides.size() < bodies.size()) sides.resize(bodies.size());
  bool unitFactors = mBatches->unitFactors;
  for (size_t i = 0; i < bodies.size(); ++i) {
    const btSolverBody& body = bodies[i];
    PileBody& compact = mBodies[i];
    Store(compact.linear, Load(body.m_deltaLinearVelocity));
    Store(compact.angular, Load(body.m_deltaAngularVelocity));
    Store(compact.push, Load(body.m_pushVelocity));
    Store(compact.turn, Load(body.m_turnVelocity));
    if (i < mBatches->sidesMade) continue;
    sides[i] = SideOf(body);
    if (!UnitFactors(body)) unitFactors = false;
  }
  return unitFactors;
}

int PileSolver::SolverBodyOf(btCollisionObject& ioBody, btScalar inTimeStep) {
  if (ioBody.getCompanionId() >= 0) return ioBody.getCompanionId();
  btRigidBody* rigid = btRigidBody::upcast(&ioBody);
  // Kinematic bodies get a solver body of their own too, for their velocity.
  if (rigid == nullptr || !(rigid->getInvMass() != 0.0f || rigid->isKinematicObject())) {
    // Every field of a solver body is written on its set-up, so its slot need not be cleared first.
    if (m_fixedBodyId < 0) {
      m_fixedBodyId = m_tmpSolverBodyPool.size();
      initSolverBody(&m_tmpSolverBodyPool.expandNonInitializing(), nullptr, inTimeStep);
    }
    return m_fixedBodyId;
  }
  const int id = m_tmpSolverBodyPool.size();
  InitSolverBody(m_tmpSolverBodyPool.expandNonInitializing(), *rigid, inTimeStep);
  ioBody.setCompanionId(id);
  return id;
}

void PileSolver::AddGyroscopicImpulses(std::span<const int> inBodies, btScalar inStep) {
  // A group of fewer than four fills its lanes with its first body, and their impulses go to a spare.
  btVector3 spare(0.0f, 0.0f, 0.0f);
  for (size_t first = 0; first < inBodies.size(); first += 4) {
    const btRigidBody* rigids[4];
    btVector3* torques[4];
    for (size_t lane = 0; lane < 4; ++lane) {
      const bool used = first + lane < inBodies.size();
      btSolverBody& body = m_tmpSolverBodyPool[inBodies[used ? first + lane : first]];
      rigids[lane] = body.m_originalBody;
      torques[lane] = used ? &body.m_externalTorqueImpulse : &spare;
    }
    AddFourGyroscopicImpulses(rigids, torques, inStep);
  }
}

void PileSolver::SetUpRows(const btContactSolverInfo& inInfo) {
  const Setting setting = SettingOf(inInfo);
  PileBatches& batches = *mBatches;
  for (size_t batch = 0; batch < batches.Count(); ++batch)
    SetUpBatch(setting, batches.sides, mBodies, batches.filled[batch], batches.points[batch],
               batches.contacts[batch], batches.frictions[batch]);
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

PileSolver::PileSolver() : mBatches(std::make_unique<PileBatches>()) {}
PileSolver::~PileSolver() = default;

void PileSolver::convertJoints(btTypedConstraint** inConstraints, int inConstraintCount,
                               const btContactSolverInfo& inInfo) {
  mJointCount = inConstraintCount;
  btSequentialImpulseConstraintSolver::convertJoints(inConstraints, inConstraintCount, inInfo);
}

void PileSolver::convertBodies(btCollisionObject** inBodies, int inBodyCount,
                               const btContactSolverInfo& inInfo) {
#if defined(__SSE2__)
  for (int i = 0; i < inBodyCount; ++i)
    inBodies[i]->setCompanionId(-1);
  m_tmpSolverBodyPool.reserve(inBodyCount + 1);
  m_tmpSolverBodyPool.resizeNoInitialize(0);
  // A side for each of the island's bodies and for the fixed body, which its static bodies share.
  std::vector<PileSide>& sides = mBatches->sides;
  if (sides.size() < static_cast<size_t>(inBodyCount) + 1) sides.resize(static_cast<size_t>(inBodyCount) + 1);
  std::vector<int>& turning = mBatches->turning;
  turning.clear();
  for (int i = 0; i < inBodyCount; ++i) {
    const int id = SolverBodyOf(*inBodies[i], inInfo.m_timeStep);
    btSolverBody& body = m_tmpSolverBodyPool[id];
    const btRigidBody* rigid = btRigidBody::upcast(inBodies[i]);
    if (rigid == nullptr || rigid->getInvMass() == 0.0f) continue;
    const int flags = rigid->getFlags();
    if ((flags & BT_ENABLE_GYROSCOPIC_FORCE_EXPLICIT) != 0)
      body.m_externalTorqueImpulse -= rigid->computeGyroscopicForceExplicit(inInfo.m_maxGyroscopicForce) *
                                      rigid->getInvInertiaTensorWorld() * inInfo.m_timeStep;
    if ((flags & BT_ENABLE_GYROSCOPIC_FORCE_IMPLICIT_WORLD) != 0)
      body.m_externalTorqueImpulse += rigid->computeGyroscopicImpulseImplicit_World(inInfo.m_timeStep);
    // Each body's impulses still add up in Bullet's order: this one is the last.
    if ((flags & BT_ENABLE_GYROSCOPIC_FORCE_IMPLICIT_BODY) != 0) turning.push_back(id);
  }
  AddGyroscopicImpulses(turning, inInfo.m_timeStep);
  // While the bodies' lines are at hand: what the set-up reads of them.
  bool unitFactors = true;
  for (int i = 0; i < m_tmpSolverBodyPool.size(); ++i) {
    const btSolverBody& body = m_tmpSolverBodyPool[i];
    sides[static_cast<size_t>(i)] = SideOf(body);
    if (!UnitFactors(body)) unitFactors = false;
  }
  mBatches->sidesMade = static_cast<size_t>(m_tmpSolverBodyPool.size());
  mBatches->unitFactors = unitFactors;
#else
  btSequentialImpulseConstraintSolver::convertBodies(inBodies, inBodyCount, inInfo);
#endif
}

void PileSolver::convertContacts(btPersistentManifold** inManifolds, int inManifoldCount,
                                 const btContactSolverInfo& inInfo) {
#if defined(__SSE2__)
  // Each step leaves the solve to Bullet as soon as it meets what the batches leave out; Bullet's own
  // look-ups then find the solver bodies made so far, made in its order. Every solver body exists once the
  // rows are scheduled, so the compact copies can take the warm start.
  mCompact = PlainSettings(inInfo) && ScheduleRows(inManifolds, inManifoldCount, inInfo) && GatherBodies();
  if (mCompact) {
    SetUpRows(inInfo);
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
    PileBody& still = mBodies.back();
    PushApart(inInfo, still, *mBatches);
    const int iterations = std::max(m_maxOverrideNumSolverIterations, inInfo.m_numIterations);
    for (int iteration = 0; iteration < iterations; ++iteration) {
      m_leastSquaresResidual = 0.0f;
      if (iteration < inInfo.m_numIterations) m_leastSquaresResidual = SolveIteration(still, *mBatches);
      if (m_leastSquaresResidual <= inInfo.m_leastSquaresResidualThreshold || iteration >= iterations - 1) {
        NoteEnd(iteration, inBodies, inBodyCount, inManifoldCount);
        break;
      }
    }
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
  // btSequentialImpulseConstraintSolver::writeBackContacts, from the batches: the impulses the next step's
  // warm start begins from. Bullet's own rows are empty, so its finish writes back only the bodies.
  if (mCompact && (inInfo.m_solverMode & SOLVER_USE_WARMSTARTING) != 0) {
    const PileBatches& batches = *mBatches;
    for (size_t batch = 0; batch < batches.Count(); ++batch) {
      for (int lane = 0; lane < batches.filled[batch]; ++lane) {
        btManifoldPoint* point = batches.points[batch].point[lane];
        point->m_appliedImpulse = batches.contacts[batch].appliedImpulse.lane[lane];
        point->m_appliedImpulseLateral1 = batches.frictions[batch].appliedImpulse.lane[lane];
      }
    }
  }
  mCompact = false;
  return btSequentialImpulseConstraintSolver::solveGroupCacheFriendlyFinish(inBodies, inBodyCount, inInfo);
}

}  // namespace velmora::bullet
