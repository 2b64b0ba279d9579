#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <type_traits>
#include <vector>

#include "bullet/TestBodies.h"
#include "platform/bullet/BulletWorld.h"

namespace velmora::bullet {
namespace {

constexpr int kHeaps = 4;
constexpr int kSide = 3;  ///< boxes along each side of a heap's layer
constexpr int kLayers = 3;
constexpr int kSteps = 480;
constexpr btScalar kStep = 1.0f / 120.0f;
constexpr btScalar kHalf = 0.2f;
/// Bullet gathers islands into one call of its solver until they hold more manifolds than this.
constexpr int kBulletBatch = 128;
/// When the held pieces are held, and when they are let go again.
constexpr int kHoldStep = 60;
constexpr int kLetGoStep = 300;

struct NoListener final : SteppedWorld::Listener {
  void BeforeSolve() override {}
};

/// Heaps of boxes far enough apart to be islands of their own: a block shoves the first, the last falls
/// asleep until a box dropped from high above lands on it. The pieces are damped by two different amounts.
/// With inHeld, a few pieces are held as the game holds them, frozen in place or riding, then let go.
template <typename World>
struct Heaps {
  Heaps(int inBatchSize, bool inHeld) : held(inHeld) {
    world.setGravity({0.0f, -9.81f, 0.0f});
    world.getSolverInfo().m_minimumSolverBatchSize = inBatchSize;
    bodies.Add(floorShape, 0.0f, btVector3(0.0f, -0.5f, 0.0f));
    pusher = bodies.Add(pusherShape, 0.0f, btVector3(-2.0f, 0.4f, 0.0f));
    pusher->setCollisionFlags(pusher->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
    pusher->setActivationState(DISABLE_DEACTIVATION);
    for (int heap = 0; heap < kHeaps; ++heap) {
      for (int layer = 0; layer < kLayers; ++layer) {
        for (int i = 0; i < kSide * kSide; ++i) {
          // A small gap between neighbours, and each layer turned a little: contacts on every side.
          const btVector3 place(3.0f * heap + 0.42f * (i % kSide), kHalf + 0.41f * layer,
                                0.42f * (i / kSide));
          btRigidBody* piece =
              bodies.Add(boxShape, 1.0f, place, btQuaternion(btVector3(0, 1, 0), 0.05f * (layer + i)));
          piece->setDamping(i % 2 == 0 ? 0.1f : 0.3f, i % 2 == 0 ? 0.2f : 0.05f);
          pieces.push_back(piece);
        }
      }
    }
    pieces.push_back(bodies.Add(boxShape, 1.0f, btVector3(3.0f * (kHeaps - 1) + 0.4f, 50.0f, 0.4f)));
  }

  void Step(int inStep) {
    btTransform pose = pusher->getWorldTransform();
    pose.setOrigin({-1.2f + 0.8f * std::sin(0.04f * inStep), 0.4f, 0.4f});
    pusher->setWorldTransform(pose);
    if (held && inStep == kHoldStep) Hold();
    if (held && inStep == kLetGoStep) LetGo();
    world.stepSimulation(kStep, 0, kStep);
  }

  /// Every piece's pose, velocities and activation state, as bits.
  std::vector<btScalar> State() const {
    std::vector<btScalar> state = PosesAndVelocities(pieces);
    for (const btRigidBody* piece : pieces)
      state.push_back(static_cast<btScalar>(piece->getActivationState()));
    return state;
  }

  int Asleep() const {
    int asleep = 0;
    for (const btRigidBody* piece : pieces)
      asleep += piece->getActivationState() == ISLAND_SLEEPING ? 1 : 0;
    return asleep;
  }

  bool held;
  btBoxShape floorShape{btVector3(20.0f, 0.5f, 10.0f)};
  btBoxShape pusherShape{btVector3(0.3f, 0.4f, 1.0f)};
  btBoxShape boxShape{btVector3(kHalf, kHalf, kHalf)};
  btDefaultCollisionConfiguration configuration;
  btCollisionDispatcher dispatcher{&configuration};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  NoListener listener;
  World world = MakeWorld();
  TestBodies bodies{world};
  btRigidBody* pusher = nullptr;
  std::vector<btRigidBody*> pieces;

 private:
  void Hold() {
    for (int i = 0; i < kHeld; ++i)
      HoldAsTheGame(*Held(i), i % 2 != 0);
  }

  void LetGo() {
    for (int i = 0; i < kHeld; ++i)
      LetGoAsTheGame(*Held(i), 1.0f);
  }

  /// The held pieces: the top layer of the first heap, which the block shoves.
  static constexpr int kHeld = 4;
  btRigidBody* Held(int inIndex) const { return pieces[(kLayers - 1) * kSide * kSide + inIndex]; }

  World MakeWorld() {
    if constexpr (std::is_same_v<World, SteppedWorld>)
      return World(&dispatcher, &broadphase, &solver, &configuration, listener);
    else
      return World(&dispatcher, &broadphase, &solver, &configuration);
  }
};

// The game's trajectories, tests and kept piles depend on the stepped world moving every piece exactly as
// Bullet's own world does: the same islands, asleep or awake, the same manifolds in the same order, the same
// damping and integration.
TEST(SteppedWorld, StepsAsBulletDoesBitForBit) {
  struct Case {
    const char* reason;
    int batchSize;
    bool held;
  };
  const Case cases[] = {
      {.reason = "islands gathered into batches (Bullet's default)", .batchSize = kBulletBatch},
      {.reason = "each island solved alone", .batchSize = 1},
      {.reason = "every island in one batch", .batchSize = 100000},
      {.reason = "pieces held and let go", .batchSize = kBulletBatch, .held = true},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.reason);
    Heaps<SteppedWorld> ours(row.batchSize, row.held);
    Heaps<btDiscreteDynamicsWorld> bullets(row.batchSize, row.held);
    int mostManifolds = 0;
    int mostAsleep = 0;
    for (int step = 0; step < kSteps; ++step) {
      ours.Step(step);
      bullets.Step(step);
      ASSERT_TRUE(SameBits(bullets.State(), ours.State())) << "first differs after step " << step;
      mostManifolds = std::max(mostManifolds, ours.dispatcher.getNumManifolds());
      mostAsleep = std::max(mostAsleep, ours.Asleep());
    }
    // The case was what it says: several batches' worth of manifolds, a heap asleep, woken again at the end.
    EXPECT_GT(mostManifolds, 2 * kBulletBatch);
    EXPECT_GE(mostAsleep, kSide * kSide * kLayers);
    EXPECT_LT(ours.Asleep(), mostAsleep);
  }
}

}  // namespace
}  // namespace velmora::bullet
