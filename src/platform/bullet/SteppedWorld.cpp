// The passes of Bullet's step that visit every body once: Bullet's arithmetic, compiled here with the world
// so that no body pays for an out-of-line or virtual call per pass.

#include <LinearMath/btTransformUtil.h>

#include "platform/bullet/BulletWorld.h"

namespace velmora::bullet {

void SteppedWorld::createPredictiveContacts(btScalar) {
  releasePredictiveContacts();
  for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i)
    m_nonStaticRigidBodies[i]->setHitFraction(1.0f);
}

void SteppedWorld::predictUnconstraintMotion(btScalar inStep) {
  for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) {
    btRigidBody& body = *m_nonStaticRigidBodies[i];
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

void SteppedWorld::integrateTransforms(btScalar inStep) {
  for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) {
    btRigidBody& body = *m_nonStaticRigidBodies[i];
    body.setHitFraction(1.0f);
    if (!body.isActive() || body.isStaticOrKinematicObject()) continue;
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
}

void SteppedWorld::updateActivationState(btScalar inStep) {
  // Most bodies of a pile keep their state: a state is only set when it changes, which is all that Bullet's
  // out-of-line setter would do.
  auto become = [](btRigidBody& ioBody, int inState) {
    if (ioBody.getActivationState() != inState) ioBody.setActivationState(inState);
  };
  for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) {
    btRigidBody& body = *m_nonStaticRigidBodies[i];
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
