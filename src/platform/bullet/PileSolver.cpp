#include "platform/bullet/PileSolver.h"

#include <BulletCollision/NarrowPhaseCollision/btPersistentManifold.h>
#include <BulletDynamics/Dynamics/btRigidBody.h>

#include <algorithm>
#include <cmath>
#include <span>

namespace velmora::bullet {

/// Four lanes on a 16-byte boundary, loaded and stored whole.
struct alignas(16) Lanes {
  float lane[4];
};

/// A contact or friction row as the iterations read it: Bullet's btSolverConstraint without what only the
/// set-up, the split impulse and the finish read. Consecutive rows sit in 144 bytes instead of 160, and the
/// bodies they touch in 80 instead of three cache lines of Bullet's solver body.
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
  int bodyA;          ///< kFixedBody for the body that never moves
  int bodyB;
};

/// A solver body as the iterations read it.
struct PileBody {
  Lanes linear;   ///< m_deltaLinearVelocity
  Lanes angular;  ///< m_deltaAngularVelocity
  Lanes invMass;
  Lanes linearFactor;
  Lanes angularFactor;
};

}  // namespace velmora::bullet

// Builds without SSE2 keep Bullet's scalar rows.
#if defined(__SSE2__)
#include <emmintrin.h>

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

/// x*x' + y*y' + z*z', summed left to right as btVector3::dot does.
float Dot(__m128 inA, __m128 inB) {
  const __m128 product = _mm_mul_ps(inA, inB);
  const __m128 xy = _mm_add_ss(product, _mm_shuffle_ps(product, product, _MM_SHUFFLE(1, 1, 1, 1)));
  return _mm_cvtss_f32(_mm_add_ss(xy, _mm_shuffle_ps(product, product, _MM_SHUFFLE(2, 2, 2, 2))));
}

/// btSolverBody::internalApplyImpulse: (linear * impulse) * linear factor, angular * (impulse * angular
/// factor). A product with a factor of exactly 1 is the other operand, bit for bit, so unit factors are
/// not multiplied by.
template <bool kUnitFactors>
void AddImpulse(__m128& ioLinear, __m128& ioAngular, __m128 inLinear, __m128 inAngular, __m128 inLinearFactor,
                __m128 inAngularFactor, float inImpulse) {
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

// The iterations, on the compact rows and bodies. Every row reads and writes the bodies it joins, the next
// row of the same manifold waits for them: close together, those loads and stores stay in the nearest cache.

/// Stands for the body that never moves (static scenery and frozen pieces share it): its side of a row is
/// all zeros, so its speed comes to +0 and it takes no impulse, without either being worked out.
constexpr int kFixedBody = -1;

/// How fast the row's side of a body moves along it.
float SideSpeed(std::span<const PileBody> inBodies, int inBody, const Lanes& inNormal,
                const Lanes& inTorque) {
  if (inBody == kFixedBody) return 0.0f;
  const PileBody& body = inBodies[inBody];
  return Dot(Load(inNormal), Load(body.linear)) + Dot(Load(inTorque), Load(body.angular));
}

template <bool kUnitFactors>
void ApplyImpulse(std::span<PileBody> ioBodies, int inBody, const Lanes& inNormal, const Lanes& inAngular,
                  float inImpulse) {
  if (inBody == kFixedBody) return;
  PileBody& body = ioBodies[inBody];
  __m128 linear = Load(body.linear);
  __m128 angular = Load(body.angular);
  AddImpulse<kUnitFactors>(linear, angular, _mm_mul_ps(Load(inNormal), Load(body.invMass)), Load(inAngular),
                           Load(body.linearFactor), Load(body.angularFactor), inImpulse);
  Store(body.linear, linear);
  Store(body.angular, angular);
}

/// One row, clamped to its limits as Bullet's scalar row does: contacts have only a lower one (they push,
/// never pull), friction both. Returns the change of impulse the residual is measured on.
template <bool kUnitFactors, bool kUpperLimit>
btScalar SolveRow(std::span<PileBody> ioBodies, PileRow& ioRow, float inLower, float inUpper) {
  float delta = ioRow.rhs - ioRow.appliedImpulse * ioRow.cfm;
  const float velocityA = SideSpeed(ioBodies, ioRow.bodyA, ioRow.normalA, ioRow.torqueA);
  const float velocityB = SideSpeed(ioBodies, ioRow.bodyB, ioRow.normalB, ioRow.torqueB);
  delta -= velocityA * ioRow.jacDiagABInv;
  delta -= velocityB * ioRow.jacDiagABInv;
  const float sum = ioRow.appliedImpulse + delta;
  if (sum < inLower) {
    delta = inLower - ioRow.appliedImpulse;
    ioRow.appliedImpulse = inLower;
  } else if (kUpperLimit && sum > inUpper) {
    delta = inUpper - ioRow.appliedImpulse;
    ioRow.appliedImpulse = inUpper;
  } else {
    ioRow.appliedImpulse = sum;
  }
  ApplyImpulse<kUnitFactors>(ioBodies, ioRow.bodyA, ioRow.normalA, ioRow.angularA, delta);
  ApplyImpulse<kUnitFactors>(ioBodies, ioRow.bodyB, ioRow.normalB, ioRow.angularB, delta);
  return static_cast<btScalar>(delta * ioRow.impulsePerDelta);
}

/// One iteration over plain contacts: the contacts first, then the friction of each within the cone of its
/// contact's impulse, as Bullet orders them.
template <bool kUnitFactors>
btScalar SolveIteration(std::span<PileBody> ioBodies, std::span<PileRow> ioContacts,
                        std::span<PileRow> ioFrictions, std::span<const int> inContactOrder,
                        std::span<const int> inFrictionOrder) {
  btScalar residual = 0.0f;
  for (const int index : inContactOrder.first(ioContacts.size())) {
    PileRow& row = ioContacts[index];
    const btScalar change = SolveRow<kUnitFactors, false>(ioBodies, row, row.limit, 0.0f);
    residual = std::max(residual, change * change);
  }
  for (const int index : inFrictionOrder.first(ioFrictions.size())) {
    PileRow& row = ioFrictions[index];
    const btScalar pressed = ioContacts[row.frictionIndex].appliedImpulse;
    if (pressed <= 0.0f) continue;
    const btScalar bound = row.limit * pressed;
    const btScalar change = SolveRow<kUnitFactors, true>(ioBodies, row, -bound, bound);
    residual = std::max(residual, change * change);
  }
  return residual;
}

void CopyRow(const btSolverConstraint& inRow, std::span<const btSolverBody> inBodies, btScalar inLimit,
             PileRow& outRow) {
  Store(outRow.normalA, Load(inRow.m_contactNormal1));
  Store(outRow.torqueA, Load(inRow.m_relpos1CrossNormal));
  Store(outRow.angularA, Load(inRow.m_angularComponentA));
  Store(outRow.normalB, Load(inRow.m_contactNormal2));
  Store(outRow.torqueB, Load(inRow.m_relpos2CrossNormal));
  Store(outRow.angularB, Load(inRow.m_angularComponentB));
  outRow.impulsePerDelta = 1. / inRow.m_jacDiagABInv;
  outRow.rhs = inRow.m_rhs;
  outRow.cfm = inRow.m_cfm;
  outRow.jacDiagABInv = inRow.m_jacDiagABInv;
  outRow.appliedImpulse = inRow.m_appliedImpulse;
  outRow.limit = inLimit;
  outRow.frictionIndex = inRow.m_frictionIndex;
  const auto side = [&](int inId) { return inBodies[inId].m_originalBody == nullptr ? kFixedBody : inId; };
  outRow.bodyA = side(inRow.m_solverBodyIdA);
  outRow.bodyB = side(inRow.m_solverBodyIdB);
}

bool IsOne(const btVector3& inFactor) {
  return inFactor.x() == 1.0f && inFactor.y() == 1.0f && inFactor.z() == 1.0f;
}

/// Grows the array to hold at least inCount elements and returns its first inCount.
template <typename Element>
std::span<Element> First(std::vector<Element>& ioArray, size_t inCount) {
  if (ioArray.size() < inCount) ioArray.resize(inCount);
  return std::span(ioArray).first(inCount);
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

void StoreTerms(btSolverConstraint& outRow, const Terms& inA, const Terms& inB) {
  Store(outRow.m_contactNormal1, inA.normal);
  Store(outRow.m_relpos1CrossNormal, inA.torque);
  Store(outRow.m_angularComponentA, inA.angular);
  Store(outRow.m_contactNormal2, inB.normal);
  Store(outRow.m_relpos2CrossNormal, inB.torque);
  Store(outRow.m_angularComponentB, inB.angular);
}

/// btSequentialImpulseConstraintSolver::setupContactConstraint, warm start included.
void SetUpContact(btSolverConstraint& outRow, const Side& inA, const Side& inB,
                  const btManifoldPoint& inPoint, __m128 inArmA, __m128 inArmB, const Setting& inSetting) {
  const __m128 normal = Load(inPoint.m_normalWorldOnB);
  const __m128 torqueA = Cross(inArmA, normal);
  const __m128 torqueB = Cross(inArmB, normal);
  const Terms a = TermsOf(inA, normal, torqueA, torqueA, inArmA, normal, false);
  const Terms b = TermsOf(inB, Negate(normal), Negate(torqueB), Negate(torqueB), inArmB, normal, true);
  outRow.m_jacDiagABInv = inSetting.relaxation / (a.denominator + b.denominator + inSetting.cfm);
  StoreTerms(outRow, a, b);

  const btScalar penetration = inPoint.getDistance() + inSetting.slop;
  const __m128 closing = _mm_sub_ps(RigidPointVelocity(inA, inArmA), RigidPointVelocity(inB, inArmB));
  const btScalar closingSpeed = Dot(normal, Xyz(closing));
  outRow.m_friction = inPoint.m_combinedFriction;
  btScalar restitution = 0.0f;
  if (!(std::abs(closingSpeed) < inSetting.restitutionThreshold))
    restitution = inPoint.m_combinedRestitution * -closingSpeed;
  if (restitution <= btScalar(0.)) restitution = 0.0f;

  if (inSetting.warmStart) {
    outRow.m_appliedImpulse = inPoint.m_appliedImpulse * inSetting.warmStartFactor;
    if (inA.rigid != nullptr) ApplyImpulse(*inA.body, a.normal, a.angular, outRow.m_appliedImpulse);
    if (inB.rigid != nullptr)
      ApplyImpulse(*inB.body, Negate(b.normal), Negate(b.angular), -btScalar(outRow.m_appliedImpulse));
  } else {
    outRow.m_appliedImpulse = 0.0f;
  }
  outRow.m_appliedPushImpulse = 0.0f;

  const btScalar speedA = Dot(a.normal, inA.pushed) + Dot(a.torque, inA.twisted);
  const btScalar speedB = Dot(b.normal, inB.pushed) + Dot(b.torque, inB.twisted);
  const btScalar speed = speedA + speedB;
  btScalar positionalError = 0.0f;
  btScalar velocityError = restitution - speed;
  if (penetration > 0) {
    positionalError = 0;
    velocityError -= penetration * inSetting.invTimeStep;
  } else {
    positionalError = -penetration * inSetting.erp * inSetting.invTimeStep;
  }
  const btScalar penetrationImpulse = positionalError * outRow.m_jacDiagABInv;
  const btScalar velocityImpulse = velocityError * outRow.m_jacDiagABInv;
  if (!inSetting.splitImpulse || penetration > inSetting.splitThreshold) {
    outRow.m_rhs = penetrationImpulse + velocityImpulse;
    outRow.m_rhsPenetration = 0.0f;
  } else {
    outRow.m_rhs = velocityImpulse;
    outRow.m_rhsPenetration = penetrationImpulse;
  }
  outRow.m_cfm = inSetting.cfm * outRow.m_jacDiagABInv;
  outRow.m_lowerLimit = 0;
  outRow.m_upperLimit = 1e10f;
}

/// btSequentialImpulseConstraintSolver::setupFrictionConstraint without a target speed, slip or anchor.
void SetUpFriction(btSolverConstraint& outRow, const Side& inA, const Side& inB,
                   const btManifoldPoint& inPoint, __m128 inArmA, __m128 inArmB, const btVector3& inDirection,
                   const Setting& inSetting) {
  outRow.m_solverBodyIdA = inA.id;
  outRow.m_solverBodyIdB = inB.id;
  outRow.m_friction = inPoint.m_combinedFriction;
  outRow.m_originalContactPoint = nullptr;
  outRow.m_appliedImpulse = 0.0f;
  outRow.m_appliedPushImpulse = 0.0f;

  const __m128 direction = Load(inDirection);
  const __m128 opposite = Negate(direction);
  const __m128 torqueA = Cross(inArmA, direction);
  const __m128 torqueB = Cross(inArmB, opposite);
  const Terms a = TermsOf(inA, direction, torqueA, torqueA, inArmA, direction, false);
  const Terms b = TermsOf(inB, opposite, torqueB, torqueB, inArmB, direction, true);
  StoreTerms(outRow, a, b);
  outRow.m_jacDiagABInv = inSetting.relaxation / (a.denominator + b.denominator);

  const __m128 velocityA = inA.rigid != nullptr ? inA.pushed : _mm_setzero_ps();
  const __m128 spinA = inA.rigid != nullptr ? Load(inA.body->m_angularVelocity) : _mm_setzero_ps();
  const __m128 velocityB = inB.rigid != nullptr ? inB.pushed : _mm_setzero_ps();
  const __m128 spinB = inB.rigid != nullptr ? Load(inB.body->m_angularVelocity) : _mm_setzero_ps();
  const btScalar speed =
      (Dot(a.normal, velocityA) + Dot(a.torque, spinA)) + (Dot(b.normal, velocityB) + Dot(b.torque, spinB));
  const btScalar velocityError = btScalar(0.) - speed;
  const btScalar velocityImpulse = velocityError * outRow.m_jacDiagABInv;
  const btScalar penetrationImpulse = btScalar(0);
  outRow.m_rhs = penetrationImpulse + velocityImpulse;
  outRow.m_rhsPenetration = 0.0f;
  outRow.m_cfm = 0.0f;
  outRow.m_lowerLimit = -outRow.m_friction;
  outRow.m_upperLimit = outRow.m_friction;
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
                  btAlignedObjectArray<btSolverBody>& ioBodies, btConstraintArray& ioContacts,
                  btConstraintArray& ioFrictions) {
  btSolverBody& bodyA = ioBodies[inIdA];
  btSolverBody& bodyB = ioBodies[inIdB];
  // Two bodies the solver holds fixed have nothing to solve.
  if (bodyA.m_invMass.fuzzyZero() && bodyB.m_invMass.fuzzyZero()) return;
  const Side a = SideOf(inIdA, bodyA, *ioManifold.getBody0());
  const Side b = SideOf(inIdB, bodyB, *ioManifold.getBody1());
  for (int p = 0; p < ioManifold.getNumContacts(); ++p) {
    btManifoldPoint& point = ioManifold.getContactPoint(p);
    if (!(point.getDistance() <= ioManifold.getContactProcessingThreshold())) continue;
    const int contactIndex = ioContacts.size();
    btSolverConstraint& contact = ioContacts.expandNonInitializing();
    contact.m_solverBodyIdA = inIdA;
    contact.m_solverBodyIdB = inIdB;
    contact.m_originalContactPoint = &point;
    const __m128 armA = Xyz(_mm_sub_ps(Load(point.m_positionWorldOnA), a.origin));
    const __m128 armB = Xyz(_mm_sub_ps(Load(point.m_positionWorldOnB), b.origin));
    const __m128 sliding = Xyz(_mm_sub_ps(PointVelocity(a, armA), PointVelocity(b, armB)));
    const __m128 normal = Load(point.m_normalWorldOnB);
    const btScalar closing = Dot(normal, sliding);
    SetUpContact(contact, a, b, point, armA, armB, inSetting);
    contact.m_frictionIndex = ioFrictions.size();

    __m128 direction = Xyz(_mm_sub_ps(sliding, _mm_mul_ps(normal, _mm_set1_ps(closing))));
    const btScalar slidingSquared = Dot(direction, direction);
    if (slidingSquared > SIMD_EPSILON) {
      Store(point.m_lateralFrictionDir1,
            Xyz(_mm_mul_ps(direction, _mm_set1_ps(1.f / btSqrt(slidingSquared)))));
    } else {
      Store(point.m_lateralFrictionDir1, direction);
      btPlaneSpace1(point.m_normalWorldOnB, point.m_lateralFrictionDir1, point.m_lateralFrictionDir2);
    }
    btSolverConstraint& friction = ioFrictions.expandNonInitializing();
    friction.m_frictionIndex = contactIndex;
    SetUpFriction(friction, a, b, point, armA, armB, point.m_lateralFrictionDir1, inSetting);
  }
}

}  // namespace

PileSolver::PileSolver() = default;
PileSolver::~PileSolver() = default;

bool PileSolver::PlainIterations(int inConstraintCount, const btContactSolverInfo& inInfo) const {
  return inConstraintCount == 0 && m_tmpSolverNonContactConstraintPool.size() == 0 &&
         m_tmpSolverContactRollingFrictionConstraintPool.size() == 0 &&
         (inInfo.m_solverMode &
          (SOLVER_RANDMIZE_ORDER | SOLVER_INTERLEAVE_CONTACT_AND_FRICTION_CONSTRAINTS)) == 0;
}

void PileSolver::Gather() {
  const std::span<const btSolverBody> bodies = Elements(m_tmpSolverBodyPool);
  const std::span<PileBody> compactBodies = First(mBodies, bodies.size());
  mUnitFactors = true;
  for (size_t i = 0; i < bodies.size(); ++i) {
    const btSolverBody& body = bodies[i];
    PileBody& compact = compactBodies[i];
    Store(compact.linear, Load(body.m_deltaLinearVelocity));
    Store(compact.angular, Load(body.m_deltaAngularVelocity));
    Store(compact.invMass, Load(body.m_invMass));
    Store(compact.linearFactor, Load(body.m_linearFactor));
    Store(compact.angularFactor, Load(body.m_angularFactor));
    if (body.m_originalBody != nullptr && !(IsOne(body.m_linearFactor) && IsOne(body.m_angularFactor)))
      mUnitFactors = false;
  }
  const std::span<const btSolverConstraint> contacts = Elements(m_tmpSolverContactConstraintPool);
  mContactCount = contacts.size();
  const std::span<PileRow> compactContacts = First(mContacts, mContactCount);
  for (size_t i = 0; i < contacts.size(); ++i)
    CopyRow(contacts[i], bodies, contacts[i].m_lowerLimit, compactContacts[i]);
  const std::span<const btSolverConstraint> frictions = Elements(m_tmpSolverContactFrictionConstraintPool);
  mFrictionCount = frictions.size();
  const std::span<PileRow> compactFrictions = First(mFrictions, mFrictionCount);
  for (size_t i = 0; i < frictions.size(); ++i)
    CopyRow(frictions[i], bodies, frictions[i].m_friction, compactFrictions[i]);
}

void PileSolver::Scatter() {
  const std::span<btSolverBody> bodies = Elements(m_tmpSolverBodyPool);
  for (size_t i = 0; i < bodies.size(); ++i) {
    if (bodies[i].m_originalBody == nullptr) continue;
    Store(bodies[i].m_deltaLinearVelocity, Load(mBodies[i].linear));
    Store(bodies[i].m_deltaAngularVelocity, Load(mBodies[i].angular));
  }
  // The finish reads nothing else of the rows the iterations changed: a friction row's limits are set again
  // from its contact in every iteration and are not read after the last.
  const std::span<btSolverConstraint> contacts = Elements(m_tmpSolverContactConstraintPool);
  for (size_t i = 0; i < contacts.size(); ++i)
    contacts[i].m_appliedImpulse = mContacts[i].appliedImpulse;
  const std::span<btSolverConstraint> frictions = Elements(m_tmpSolverContactFrictionConstraintPool);
  for (size_t i = 0; i < frictions.size(); ++i)
    frictions[i].m_appliedImpulse = mFrictions[i].appliedImpulse;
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

void PileSolver::convertContacts(btPersistentManifold** inManifolds, int inManifoldCount,
                                 const btContactSolverInfo& inInfo) {
#if defined(__SSE2__)
  constexpr int kOtherFriction = SOLVER_USE_2_FRICTION_DIRECTIONS | SOLVER_ENABLE_FRICTION_DIRECTION_CACHING |
                                 SOLVER_DISABLE_VELOCITY_DEPENDENT_FRICTION_DIRECTION;
  if ((inInfo.m_solverMode & kOtherFriction) == 0) {
    const Setting setting = SettingOf(inInfo);
    for (int m = 0; m < inManifoldCount; ++m) {
      btPersistentManifold& manifold = *inManifolds[m];
      if (!Plain(manifold)) {
        convertContact(&manifold, inInfo);
        continue;
      }
      // Bullet's order of making solver bodies, so that theirs and these rows agree.
      const int a =
          getOrInitSolverBody(*const_cast<btCollisionObject*>(manifold.getBody0()), inInfo.m_timeStep);
      const int b =
          getOrInitSolverBody(*const_cast<btCollisionObject*>(manifold.getBody1()), inInfo.m_timeStep);
      ConvertPlain(manifold, a, b, setting, m_tmpSolverBodyPool, m_tmpSolverContactConstraintPool,
                   m_tmpSolverContactFrictionConstraintPool);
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
  if (PlainIterations(inConstraintCount, inInfo)) {
    // Bullet's order: the split impulse's pass first (it reads and writes none of what the iterations do),
    // then the iterations until the residual is small enough or they run out.
    solveGroupCacheFriendlySplitImpulseIterations(inBodies, inBodyCount, inManifolds, inManifoldCount,
                                                  inConstraints, inConstraintCount, inInfo, inDebugDraw);
    Gather();
    const std::span<PileBody> bodies = std::span(mBodies).first(m_tmpSolverBodyPool.size());
    const std::span<PileRow> contacts = std::span(mContacts).first(mContactCount);
    const std::span<PileRow> frictions = std::span(mFrictions).first(mFrictionCount);
    const std::span<const int> contactOrder = Elements(m_orderTmpConstraintPool);
    const std::span<const int> frictionOrder = Elements(m_orderFrictionConstraintPool);
    const int iterations = std::max(m_maxOverrideNumSolverIterations, inInfo.m_numIterations);
    for (int iteration = 0; iteration < iterations; ++iteration) {
      m_leastSquaresResidual = 0.0f;
      if (iteration < inInfo.m_numIterations)
        m_leastSquaresResidual =
            mUnitFactors ? SolveIteration<true>(bodies, contacts, frictions, contactOrder, frictionOrder)
                         : SolveIteration<false>(bodies, contacts, frictions, contactOrder, frictionOrder);
      if (m_leastSquaresResidual <= inInfo.m_leastSquaresResidualThreshold || iteration >= iterations - 1) {
        NoteEnd(iteration, inBodies, inBodyCount, inManifoldCount);
        break;
      }
    }
    Scatter();
    return 0.0f;
  }
#endif
  return btSequentialImpulseConstraintSolver::solveGroupCacheFriendlyIterations(
      inBodies, inBodyCount, inManifolds, inManifoldCount, inConstraints, inConstraintCount, inInfo,
      inDebugDraw);
}

}  // namespace velmora::bullet
