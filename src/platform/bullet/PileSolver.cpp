#include "platform/bullet/PileSolver.h"

#include <algorithm>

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
float Dot(const btVector3& inA, const btVector3& inB) {
  const __m128 product = _mm_mul_ps(Load(inA), Load(inB));
  const __m128 xy = _mm_add_ss(product, _mm_shuffle_ps(product, product, _MM_SHUFFLE(1, 1, 1, 1)));
  return _mm_cvtss_f32(_mm_add_ss(xy, _mm_shuffle_ps(product, product, _MM_SHUFFLE(2, 2, 2, 2))));
}

/// btSolverBody::internalApplyImpulse: (linear * impulse) * linear factor, angular * (impulse * angular
/// factor); a fixed body (no original body) takes nothing.
void ApplyImpulse(btSolverBody& ioBody, const btVector3& inNormal, const btVector3& inAngular,
                  float inImpulse) {
  if (ioBody.m_originalBody == nullptr) return;
  const __m128 impulse = _mm_set1_ps(inImpulse);
  const __m128 linear = _mm_mul_ps(_mm_mul_ps(_mm_mul_ps(Load(inNormal), Load(ioBody.m_invMass)), impulse),
                                   Load(ioBody.m_linearFactor));
  Store(ioBody.m_deltaLinearVelocity, _mm_add_ps(Load(ioBody.m_deltaLinearVelocity), linear));
  const __m128 angular = _mm_mul_ps(Load(inAngular), _mm_mul_ps(impulse, Load(ioBody.m_angularFactor)));
  Store(ioBody.m_deltaAngularVelocity, _mm_add_ps(Load(ioBody.m_deltaAngularVelocity), angular));
}

/// The impulse the row asks for before it is clamped, as Bullet's scalar row computes it.
float Unclamped(const btSolverBody& inA, const btSolverBody& inB, const btSolverConstraint& inRow) {
  float delta = inRow.m_rhs - btScalar(inRow.m_appliedImpulse) * inRow.m_cfm;
  const float velocityA = Dot(inRow.m_contactNormal1, inA.m_deltaLinearVelocity) +
                          Dot(inRow.m_relpos1CrossNormal, inA.m_deltaAngularVelocity);
  const float velocityB = Dot(inRow.m_contactNormal2, inB.m_deltaLinearVelocity) +
                          Dot(inRow.m_relpos2CrossNormal, inB.m_deltaAngularVelocity);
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

/// One iteration over plain contacts: the contacts first, then the friction of each within the cone of its
/// contact's impulse, as Bullet orders them.
btScalar SolveContacts(int inIteration, const btContactSolverInfo& inInfo,
                       btAlignedObjectArray<btSolverBody>& ioBodies, btConstraintArray& ioContacts,
                       btConstraintArray& ioFrictions, const btAlignedObjectArray<int>& inContactOrder,
                       const btAlignedObjectArray<int>& inFrictionOrder) {
  btScalar residual = 0.0f;
  if (inIteration >= inInfo.m_numIterations) return residual;
  for (int i = 0; i < ioContacts.size(); ++i) {
    const btSolverConstraint& row = ioContacts[inContactOrder[i]];
    const btScalar change =
        SolveRow<false>(ioBodies[row.m_solverBodyIdA], ioBodies[row.m_solverBodyIdB], row);
    residual = std::max(residual, change * change);
  }
  for (int i = 0; i < ioFrictions.size(); ++i) {
    btSolverConstraint& row = ioFrictions[inFrictionOrder[i]];
    const btScalar pressed = ioContacts[row.m_frictionIndex].m_appliedImpulse;
    if (pressed <= 0.0f) continue;
    row.m_lowerLimit = -(row.m_friction * pressed);
    row.m_upperLimit = row.m_friction * pressed;
    const btScalar change = SolveRow<true>(ioBodies[row.m_solverBodyIdA], ioBodies[row.m_solverBodyIdB], row);
    residual = std::max(residual, change * change);
  }
  return residual;
}

}  // namespace

}  // namespace velmora::bullet
#endif

namespace velmora::bullet {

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
    return SolveContacts(inIteration, inInfo, m_tmpSolverBodyPool, m_tmpSolverContactConstraintPool,
                         m_tmpSolverContactFrictionConstraintPool, m_orderTmpConstraintPool,
                         m_orderFrictionConstraintPool);
#endif
  return btSequentialImpulseConstraintSolver::solveSingleIteration(
      inIteration, inBodies, inBodyCount, inManifolds, inManifoldCount, inConstraints, inConstraintCount,
      inInfo, inDebugDraw);
}

}  // namespace velmora::bullet
