// Bullet's substep and its passes over the moving bodies: Bullet's arithmetic in Bullet's order, compiled
// here with the world, so that a body pays for neither a virtual pass nor Bullet's out-of-line integration.

#include <LinearMath/btTransformUtil.h>

#include "platform/Assert.h"
#include "platform/bullet/BulletWorld.h"

namespace velmora::bullet {

void SteppedWorld::internalSingleStepSimulation(btScalar inStep) {
  VELMORA_ASSERT(m_actions.size() == 0, "The stepped world runs no actions: step a btDiscreteDynamicsWorld");
  if (m_internalPreTickCallback != nullptr) m_internalPreTickCallback(this, inStep);
  PredictMotion(inStep);
  btDispatcherInfo& dispatch = getDispatchInfo();
  dispatch.m_timeStep = inStep;
  dispatch.m_stepCount = 0;
  dispatch.m_debugDraw = getDebugDrawer();
  releasePredictiveContacts();
  performDiscreteCollisionDetection();
  calculateSimulationIslands();
  getSolverInfo().m_timeStep = inStep;
  solveConstraints(getSolverInfo());
  IntegrateMotion(inStep);
  if (m_internalTickCallback != nullptr) m_internalTickCallback(this, inStep);
}

// Both passes are inlined whole: GCC kept Bullet's integration, which each calls, out of line, and the calls
// cost the two passes 4 % of their instructions.
[[gnu::flatten]] void SteppedWorld::PredictMotion(btScalar inStep) {
  for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) {
    btRigidBody& body = *m_nonStaticRigidBodies[i];
    body.setHitFraction(1.0f);
    if (body.isStaticOrKinematicObject()) continue;
    // Bodies are made without Bullet's additional damping, so its damping is this product alone.
    btVector3 linear = body.getLinearVelocity();
    linear *= mLinearKeep.Of(body.getLinearDamping(), inStep);
    body.setLinearVelocity(linear);
    btVector3 angular = body.getAngularVelocity();
    angular *= mAngularKeep.Of(body.getAngularDamping(), inStep);
    body.setAngularVelocity(angular);
    btTransformUtil::integrateTransform(body.getWorldTransform(), linear, angular, inStep,
                                        body.getInterpolationWorldTransform());
  }
}

[[gnu::flatten]] void SteppedWorld::IntegrateMotion(btScalar inStep) {
  // Most bodies of a pile keep their state: a state is only set when it changes, which is all that Bullet's
  // out-of-line setter would do.
  auto become = [](btRigidBody& ioBody, int inState) {
    if (ioBody.getActivationState() != inState) ioBody.setActivationState(inState);
  };
  for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) {
    btRigidBody& body = *m_nonStaticRigidBodies[i];
    body.setHitFraction(1.0f);
    if (body.isActive() && !body.isStaticOrKinematicObject()) {
      btTransform moved;
      btTransformUtil::integrateTransform(body.getWorldTransform(), body.getLinearVelocity(),
                                          body.getAngularVelocity(), inStep, moved);
      // btRigidBody::setCenterOfMassTransform for a body that is not kinematic.
      body.getInterpolationWorldTransform() = moved;
      body.setInterpolationLinearVelocity(body.getLinearVelocity());
      body.setInterpolationAngularVelocity(body.getAngularVelocity());
      body.getWorldTransform() = moved;
      body.updateInertiaTensor();
    }
    body.updateDeactivation(inStep);
    if (!body.wantsSleeping()) {
      if (body.getActivationState() != DISABLE_DEACTIVATION) become(body, ACTIVE_TAG);
    } else if (body.isStaticOrKinematicObject()) {
      become(body, ISLAND_SLEEPING);
    } else {
      if (body.getActivationState() == ACTIVE_TAG) become(body, WANTS_DEACTIVATION);
      if (body.getActivationState() == ISLAND_SLEEPING) {
        body.setAngularVelocity({0.0f, 0.0f, 0.0f});
        body.setLinearVelocity({0.0f, 0.0f, 0.0f});
      }
    }
  }
}

btScalar SteppedWorld::Keep::Of(btScalar inDamping, btScalar inStep) {
  if (inDamping != mDamping || inStep != mStep) {
    mDamping = inDamping;
    mStep = inStep;
    mKeep = btPow(1.0f - inDamping, inStep);
  }
  return mKeep;
}

}  // namespace velmora::bullet
