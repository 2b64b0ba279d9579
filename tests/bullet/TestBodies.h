#pragma once

#include <btBulletDynamicsCommon.h>
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

namespace velmora::bullet {

/// The rigid bodies of a test's world: made by Add, taken out of the world again when they go.
class TestBodies {
 public:
  explicit TestBodies(btDiscreteDynamicsWorld& ioWorld) : mWorld(ioWorld) {}
  TestBodies(const TestBodies&) = delete;
  TestBodies& operator=(const TestBodies&) = delete;
  ~TestBodies() {
    for (const auto& body : mBodies)
      mWorld.removeRigidBody(body.get());
  }

  /// A body of mass inMass (0 for a static or kinematic one) at inPlace.
  btRigidBody* Add(btCollisionShape& inShape, btScalar inMass, const btVector3& inPlace,
                   const btQuaternion& inRotation = btQuaternion::getIdentity()) {
    btVector3 inertia(0.0f, 0.0f, 0.0f);
    if (inMass > 0.0f) inShape.calculateLocalInertia(inMass, inertia);
    btRigidBody::btRigidBodyConstructionInfo info(inMass, nullptr, &inShape, inertia);
    info.m_startWorldTransform = btTransform(inRotation, inPlace);
    mBodies.push_back(std::make_unique<btRigidBody>(info));
    mWorld.addRigidBody(mBodies.back().get());
    return mBodies.back().get();
  }

 private:
  btDiscreteDynamicsWorld& mWorld;
  std::vector<std::unique_ptr<btRigidBody>> mBodies;
};

/// Holds a piece as the game does: without mass and still, asleep in place, or kinematic and never asleep as
/// on a moving carrier. Either way it stays among Bullet's moving bodies.
inline void HoldAsTheGame(btRigidBody& ioPiece, bool inRides) {
  ioPiece.setMassProps(0.0f, btVector3(0.0f, 0.0f, 0.0f));
  ioPiece.setLinearVelocity({0.0f, 0.0f, 0.0f});
  ioPiece.setAngularVelocity({0.0f, 0.0f, 0.0f});
  if (inRides) {
    ioPiece.setCollisionFlags(ioPiece.getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
    ioPiece.setInterpolationWorldTransform(ioPiece.getWorldTransform());
    ioPiece.forceActivationState(DISABLE_DEACTIVATION);
  } else {
    ioPiece.setActivationState(ISLAND_SLEEPING);
  }
}

/// Lets a held piece go again, with inMass and its shape's inertia, awake.
inline void LetGoAsTheGame(btRigidBody& ioPiece, btScalar inMass) {
  btVector3 inertia;
  ioPiece.getCollisionShape()->calculateLocalInertia(inMass, inertia);
  ioPiece.setCollisionFlags(ioPiece.getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT);
  ioPiece.setMassProps(inMass, inertia);
  ioPiece.updateInertiaTensor();
  ioPiece.forceActivationState(ACTIVE_TAG);
  ioPiece.setDeactivationTime(0.0f);
}

/// What a test's Bullet world is made of besides its broadphase: Bullet's defaults.
struct TestWorldParts {
  btDefaultCollisionConfiguration configuration;
  btCollisionDispatcher dispatcher{&configuration};
  btSequentialImpulseConstraintSolver solver;
};

/// Every piece's pose and velocities, as bits, to compare two runs.
inline std::vector<btScalar> PosesAndVelocities(const std::vector<btRigidBody*>& inPieces) {
  std::vector<btScalar> state;
  for (const btRigidBody* piece : inPieces) {
    btScalar pose[16];
    piece->getWorldTransform().getOpenGLMatrix(pose);
    state.insert(state.end(), pose, pose + 16);
    for (const btVector3* velocity : {&piece->getLinearVelocity(), &piece->getAngularVelocity()})
      state.insert(state.end(), velocity->m_floats, velocity->m_floats + 3);
  }
  return state;
}

/// Whether two runs' states are the same to the bit.
inline ::testing::AssertionResult SameBits(const std::vector<btScalar>& inExpected,
                                           const std::vector<btScalar>& inActual) {
  const bool same =
      inExpected.size() == inActual.size() &&
      std::memcmp(inExpected.data(), inActual.data(), inExpected.size() * sizeof(btScalar)) == 0;
  return same ? ::testing::AssertionSuccess() : ::testing::AssertionFailure() << "the states differ";
}

}  // namespace velmora::bullet
