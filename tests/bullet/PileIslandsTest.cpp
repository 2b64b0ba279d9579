#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <type_traits>
#include <vector>

#include "bullet/TestBodies.h"
#include "platform/bullet/BulletWorld.h"

namespace velmora::bullet {
namespace {

constexpr int kSide = 5;  ///< boxes along each side of the heap's one layer
constexpr int kSteps = 240;
constexpr btScalar kStep = 1.0f / 120.0f;
constexpr btScalar kHalf = 0.2f;
constexpr btScalar kMass = 1.0f;
/// When the heap's far half freezes, two neighbours in it wake, a piece leaves and one comes back.
constexpr int kFreezeStep = 40;
constexpr int kWakeStep = 90;
constexpr int kRemoveStep = 130;
constexpr int kReturnStep = 170;
/// Neighbours in the frozen half whose bounds overlap: the pair that merges them once they wake.
constexpr int kWokenA = 3 * kSide + 2;
constexpr int kWokenB = 3 * kSide + 3;
constexpr int kRider = 4 * kSide;
constexpr int kLeaving = 1;
constexpr int kGhost = 2;  ///< moves but answers no contact: it merges no island

/// Bullet's own world, with the pile's call made where the stepped world makes it: after the contacts are
/// found, before the islands.
struct HookedWorld final : btDiscreteDynamicsWorld {
  using btDiscreteDynamicsWorld::btDiscreteDynamicsWorld;
  void calculateSimulationIslands() override {
    beforeSolve();
    btDiscreteDynamicsWorld::calculateSimulationIslands();
  }
  std::function<void()> beforeSolve;
};

struct Hook final : SteppedWorld::Listener {
  void BeforeSolve() override { beforeSolve(); }
  std::function<void()> beforeSolve;
};

enum class Sweep { Tree, Axes };

/// One layer of boxes on a floor, shoved by a block, whose far half freezes as the pile freezes resting
/// pieces (static, one riding a kinematic carrier as the pile's riders do) and then partly wakes.
template <typename World>
struct FreezingHeap {
  explicit FreezingHeap(Sweep inSweep) {
    if (inSweep == Sweep::Tree)
      broadphase = std::make_unique<btDbvtBroadphase>();
    else
      broadphase = std::make_unique<bt32BitAxisSweep3>(btVector3(-100, -100, -100), btVector3(100, 100, 100));
    world = MakeWorld();
    bodies = std::make_unique<TestBodies>(*world);
    world->setGravity({0.0f, -9.81f, 0.0f});
    bodies->Add(floorShape, 0.0f, btVector3(0.0f, -0.5f, 0.0f));
    pusher = bodies->Add(pusherShape, 0.0f, btVector3(-1.0f, 0.4f, 0.8f));
    pusher->setCollisionFlags(pusher->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
    pusher->setActivationState(DISABLE_DEACTIVATION);
    for (int i = 0; i < kSide * kSide; ++i) {
      // Gaps narrower than Bullet's margins: every neighbour is a pair.
      const btVector3 place(0.41f * (i / kSide), kHalf, 0.41f * (i % kSide));
      pieces.push_back(bodies->Add(boxShape, kMass, place, btQuaternion(btVector3(0, 1, 0), 0.03f * i)));
    }
    pieces[kGhost]->setCollisionFlags(pieces[kGhost]->getCollisionFlags() |
                                      btCollisionObject::CF_NO_CONTACT_RESPONSE);
    if constexpr (std::is_same_v<World, SteppedWorld>)
      hook.beforeSolve = [this] { BeforeSolve(); };
    else
      world->beforeSolve = [this] { BeforeSolve(); };
  }

  void Step(int inStep) {
    step = inStep;
    if (step == kRemoveStep) world->removeRigidBody(pieces[kLeaving]);
    if (step == kReturnStep) world->addRigidBody(pieces[kLeaving]);
    btTransform pose = pusher->getWorldTransform();
    pose.setOrigin({-0.9f + 0.3f * std::sin(0.05f * step), 0.4f, 0.8f});
    pusher->setWorldTransform(pose);
    world->stepSimulation(kStep, 0, kStep);
  }

  /// Every piece's pose, velocities, activation state, island and solver companion, as bits.
  std::vector<btScalar> State() const {
    std::vector<btScalar> state = PosesAndVelocities(pieces);
    for (const btRigidBody* piece : pieces) {
      for (const int value : {piece->getActivationState(), piece->getIslandTag(), piece->getCompanionId()})
        state.push_back(static_cast<btScalar>(value));
    }
    return state;
  }

  std::unique_ptr<btBroadphaseInterface> broadphase;
  btBoxShape floorShape{btVector3(20.0f, 0.5f, 10.0f)};
  btBoxShape pusherShape{btVector3(0.3f, 0.4f, 1.0f)};
  btBoxShape boxShape{btVector3(kHalf, kHalf, kHalf)};
  TestWorldParts parts;
  Hook hook;
  std::unique_ptr<World> world;
  std::unique_ptr<TestBodies> bodies;
  btRigidBody* pusher = nullptr;
  std::vector<btRigidBody*> pieces;
  int step = 0;

 private:
  std::unique_ptr<World> MakeWorld() {
    if constexpr (std::is_same_v<World, SteppedWorld>)
      return std::make_unique<World>(&parts.dispatcher, broadphase.get(), &parts.solver, &parts.configuration,
                                     hook);
    else
      return std::make_unique<World>(&parts.dispatcher, broadphase.get(), &parts.solver,
                                     &parts.configuration);
  }

  void BeforeSolve() {
    if (step == kFreezeStep) {
      for (int i = kSide * kSide / 2; i < kSide * kSide; ++i)
        HoldAsTheGame(*pieces[i], i == kRider);
    }
    if (step == kWakeStep) {
      LetGoAsTheGame(*pieces[kWokenA], kMass);
      LetGoAsTheGame(*pieces[kWokenB], kMass);
    }
  }
};

// The stepped world finds its islands without reading the pairs' bodies, from a table of the bodies that
// merge islands built in the same substep: it must give every body the island Bullet gives it when pieces
// freeze, ride, wake between the contacts and the islands, leave the world and come back.
TEST(PileIslands, FindsBulletsIslandsBitForBit) {
  struct Case {
    const char* reason;
    Sweep sweep;
  };
  const Case cases[] = {
      {.reason = "Bullet's tree of bounds, a new proxy id for each body added", .sweep = Sweep::Tree},
      {.reason = "the game's axis sweep, which hands a freed proxy id to the next body",
       .sweep = Sweep::Axes},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.reason);
    FreezingHeap<SteppedWorld> ours(row.sweep);
    FreezingHeap<HookedWorld> bullets(row.sweep);
    for (int step = 0; step < kSteps; ++step) {
      ours.Step(step);
      bullets.Step(step);
      ASSERT_TRUE(SameBits(bullets.State(), ours.State())) << "first differs after step " << step;
      if (step == kWakeStep) {
        // The case was what it says: the pair of the two woken pieces, never dispatched, merged them.
        const int island = ours.pieces[kWokenA]->getIslandTag();
        EXPECT_GE(island, 0);
        EXPECT_EQ(island, ours.pieces[kWokenB]->getIslandTag());
      }
    }
  }
}

}  // namespace
}  // namespace velmora::bullet
