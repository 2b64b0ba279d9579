#include "platform/bullet/PileSolver.h"

#include <BulletCollision/NarrowPhaseCollision/btPersistentManifold.h>
#include <BulletDynamics/Dynamics/btRigidBody.h>

#include <algorithm>
#include <cmath>
#include <span>

// Builds without SSE2 (the browser's) keep Bullet's scalar rows.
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

/// x*x' + y*y' + z*z', summed left to right as btVector3::dot does.
float Dot(__m128 inA, __m128 inB) {
  const __m128 product = _mm_mul_ps(inA, inB);
  const __m128 xy = _mm_add_ss(product, _mm_shuffle_ps(product, product, _MM_SHUFFLE(1, 1, 1, 1)));
  return _mm_cvtss_f32(_mm_add_ss(xy, _mm_shuffle_ps(product, product, _MM_SHUFFLE(2, 2, 2, 2))));
}

float Dot(const btVector3& inA, const btVector3& inB) {
  return Dot(Load(inA), Load(inB));
}

/// btSolverBody::internalApplyImpulse: (linear * impulse) * linear factor, angular * (impulse * angular
/// factor); a fixed body (no original body) takes nothing.
void ApplyImpulse(btSolverBody& ioBody, __m128 inNormal, __m128 inAngular, float inImpulse) {
  if (ioBody.m_originalBody == nullptr) return;
  const __m128 impulse = _mm_set1_ps(inImpulse);
  const __m128 linear = _mm_mul_ps(_mm_mul_ps(_mm_mul_ps(inNormal, Load(ioBody.m_invMass)), impulse),
                                   Load(ioBody.m_linearFactor));
  Store(ioBody.m_deltaLinearVelocity, _mm_add_ps(Load(ioBody.m_deltaLinearVelocity), linear));
  const __m128 angular = _mm_mul_ps(inAngular, _mm_mul_ps(impulse, Load(ioBody.m_angularFactor)));
  Store(ioBody.m_deltaAngularVelocity, _mm_add_ps(Load(ioBody.m_deltaAngularVelocity), angular));
}

void ApplyImpulse(btSolverBody& ioBody, const btVector3& inNormal, const btVector3& inAngular,
                  float inImpulse) {
  ApplyImpulse(ioBody, Load(inNormal), Load(inAngular), inImpulse);
}

/// How fast the row's side of a body moves along it. The fixed body (static scenery and frozen pieces) never
/// moves and its side of a row is all zeros, so its dot products come to +0 without being taken.
float SideSpeed(const btSolverBody& inBody, const btVector3& inNormal, const btVector3& inTorque) {
  if (inBody.m_originalBody == nullptr) return 0.0f;
  return Dot(inNormal, inBody.m_deltaLinearVelocity) + Dot(inTorque, inBody.m_deltaAngularVelocity);
}

/// The impulse the row asks for before it is clamped, as Bullet's scalar row computes it.
float Unclamped(const btSolverBody& inA, const btSolverBody& inB, const btSolverConstraint& inRow) {
  float delta = inRow.m_rhs - btScalar(inRow.m_appliedImpulse) * inRow.m_cfm;
  const float velocityA = SideSpeed(inA, inRow.m_contactNormal1, inRow.m_relpos1CrossNormal);
  const float velocityB = SideSpeed(inB, inRow.m_contactNormal2, inRow.m_relpos2CrossNormal);
  delta -= velocityA * inRow.m_jacDiagABInv;
  delta -= velocityB * inRow.m_jacDiagABInv;
  return delta;
}

btScalar Finish(btSolverBody& ioA, btSolverBody& ioB, const btSolverConstraint& inRow, float inDelta) {
  ApplyImpulse(ioA, inRow.m_contactNormal1, inRow.m_angularComponentA, inDelta);
  ApplyImpulse(ioB, inRow.m_contactNormal2, inRow.m_angularComponentB, inDelta);
  return static_cast<btScalar>(inDelta * (1. / inRow.m_jacDiagABInv));
}

/// A row clamped to its limits: contacts have only a lower one (they push, never pull), friction both.
template <bool kUpperLimit>
btScalar SolveRow(btSolverBody& ioA, btSolverBody& ioB, const btSolverConstraint& inRow) {
  float delta = Unclamped(ioA, ioB, inRow);
  const float sum = btScalar(inRow.m_appliedImpulse) + delta;
  if (sum < inRow.m_lowerLimit) {
    delta = inRow.m_lowerLimit - inRow.m_appliedImpulse;
    inRow.m_appliedImpulse = inRow.m_lowerLimit;
  } else if (kUpperLimit && sum > inRow.m_upperLimit) {
    delta = inRow.m_upperLimit - inRow.m_appliedImpulse;
    inRow.m_appliedImpulse = inRow.m_upperLimit;
  } else {
    inRow.m_appliedImpulse = sum;
  }
  return Finish(ioA, ioB, inRow, delta);
}

/// The array's elements as a span: read through it, the loops below need not reload the array's size and
/// data after every row they write.
template <typename Array>
auto Elements(Array& inArray) {
  using Span = decltype(std::span(&inArray[0], size_t{0}));
  return inArray.size() == 0 ? Span{} : Span(&inArray[0], static_cast<size_t>(inArray.size()));
}

/// One iteration over plain contacts: the contacts first, then the friction of each within the cone of its
/// contact's impulse, as Bullet orders them.
btScalar SolveContacts(int inIteration, const btContactSolverInfo& inInfo, std::span<btSolverBody> ioBodies,
                       std::span<btSolverConstraint> ioContacts, std::span<btSolverConstraint> ioFrictions,
                       std::span<const int> inContactOrder, std::span<const int> inFrictionOrder) {
  btScalar residual = 0.0f;
  if (inIteration >= inInfo.m_numIterations) return residual;
  for (const int index : inContactOrder.first(ioContacts.size())) {
    const btSolverConstraint& row = ioContacts[index];
    const btScalar change =
        SolveRow<false>(ioBodies[row.m_solverBodyIdA], ioBodies[row.m_solverBodyIdB], row);
    residual = std::max(residual, change * change);
  }
  for (const int index : inFrictionOrder.first(ioFrictions.size())) {
    btSolverConstraint& row = ioFrictions[index];
    const btScalar pressed = ioContacts[row.m_frictionIndex].m_appliedImpulse;
    if (pressed <= 0.0f) continue;
    row.m_lowerLimit = -(row.m_friction * pressed);
    row.m_upperLimit = row.m_friction * pressed;
    const btScalar change = SolveRow<true>(ioBodies[row.m_solverBodyIdA], ioBodies[row.m_solverBodyIdB], row);
    residual = std::max(residual, change * change);
  }
  return residual;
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

btScalar PileSolver::solveSingleIteration(int inIteration, btCollisionObject** inBodies, int inBodyCount,
                                          btPersistentManifold** inManifolds, int inManifoldCount,
                                          btTypedConstraint** inConstraints, int inConstraintCount,
                                          const btContactSolverInfo& inInfo, btIDebugDraw* inDebugDraw) {
#if defined(__SSE2__)
  const bool plain = inConstraintCount == 0 && m_tmpSolverNonContactConstraintPool.size() == 0 &&
                     m_tmpSolverContactRollingFrictionConstraintPool.size() == 0 &&
                     (inInfo.m_solverMode &
                      (SOLVER_RANDMIZE_ORDER | SOLVER_INTERLEAVE_CONTACT_AND_FRICTION_CONSTRAINTS)) == 0;
  if (plain)
    return SolveContacts(inIteration, inInfo, Elements(m_tmpSolverBodyPool),
                         Elements(m_tmpSolverContactConstraintPool),
                         Elements(m_tmpSolverContactFrictionConstraintPool),
                         Elements(m_orderTmpConstraintPool), Elements(m_orderFrictionConstraintPool));
#endif
  return btSequentialImpulseConstraintSolver::solveSingleIteration(
      inIteration, inBodies, inBodyCount, inManifolds, inManifoldCount, inConstraints, inConstraintCount,
      inInfo, inDebugDraw);
}

}  // namespace velmora::bullet
