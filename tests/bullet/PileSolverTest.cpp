#include <gtest/gtest.h>

#include <btBulletDynamicsCommon.h>

#include <cctype>
#include <cmath>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "bullet/TestBodies.h"
#include "platform/bullet/PileSolver.h"

namespace velmora::bullet {
namespace {

constexpr int kPieces = 24;
constexpr int kSteps = 240;
constexpr btScalar kStep = 1.0f / 120.0f;

/// A heap of boxes, discs and balls dropped on a floor and shoved by a moving block, on Bullet's own
/// collision and the solver under test.
struct Heap {
  explicit Heap(std::unique_ptr<btConstraintSolver> inSolver) : solver(std::move(inSolver)) {
    world.setGravity({0.0f, -9.81f, 0.0f});
    bodies.Add(floorShape, 0.0f, btVector3(0.0f, -0.5f, 0.0f));
    pusher = bodies.Add(pusherShape, 0.0f, btVector3(-2.0f, 0.4f, 0.0f));
    pusher->setCollisionFlags(pusher->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
    pusher->setActivationState(DISABLE_DEACTIVATION);
    btCollisionShape* shapes[] = {&boxShape, &discShape, &ballShape};
    for (int i = 0; i < kPieces; ++i) {
      // Stacked in a tilted column so that they land on each other off centre.
      const btVector3 place(0.3f * std::sin(1.7f * i), 0.3f + 0.35f * i, 0.3f * std::cos(2.3f * i));
      btRigidBody* piece =
          bodies.Add(*shapes[i % 3], 1.0f, place, btQuaternion(btVector3(1, 0, 1).normalized(), 0.4f * i));
      piece->setRestitution(i % 2 == 0 ? 0.5f : 0.1f);
      piece->setFriction(0.5f);
      pieces.push_back(piece);
    }
  }

  void Step(int inStep) {
    // Back and forth through the heap, so that contacts keep starting, sliding and ending.
    btTransform pose = pusher->getWorldTransform();
    pose.setOrigin({-2.0f + 1.5f * std::sin(0.05f * inStep), 0.4f, 0.0f});
    pusher->setWorldTransform(pose);
    pieces[inStep % kPieces]->applyTorque({0.0f, 3.0f, 1.0f});
    world.stepSimulation(kStep, 0, kStep);
  }

  /// Every piece's pose and velocities and every contact's impulses, as bits.
  std::vector<btScalar> State() const {
    std::vector<btScalar> state = PosesAndVelocities(pieces);
    for (int m = 0; m < dispatcher.getNumManifolds(); ++m) {
      const btPersistentManifold& manifold = *dispatcher.getManifoldByIndexInternal(m);
      for (int p = 0; p < manifold.getNumContacts(); ++p) {
        const btManifoldPoint& point = manifold.getContactPoint(p);
        state.insert(state.end(), {point.m_appliedImpulse, point.m_appliedImpulseLateral1});
      }
    }
    return state;
  }

  /// How many iterations the step's last solve took before its residual ended it, or all of them.
  int IterationsUsed() const {
    return static_cast<const btSequentialImpulseConstraintSolver&>(*solver)
        .m_analyticsData.m_numIterationsUsed;
  }

  btBoxShape floorShape{btVector3(10.0f, 0.5f, 10.0f)};
  btBoxShape pusherShape{btVector3(0.4f, 0.4f, 2.0f)};
  btBoxShape boxShape{btVector3(0.2f, 0.1f, 0.15f)};
  btCylinderShape discShape{btVector3(0.3f, 0.05f, 0.3f)};
  btSphereShape ballShape{0.15f};
  btDefaultCollisionConfiguration configuration;
  btCollisionDispatcher dispatcher{&configuration};
  btDbvtBroadphase broadphase;
  std::unique_ptr<btConstraintSolver> solver;
  btDiscreteDynamicsWorld world{&dispatcher, &broadphase, solver.get(), &configuration};
  TestBodies bodies{world};
  btRigidBody* pusher = nullptr;
  std::vector<btRigidBody*> pieces;
};

/// Every piece on the floor, a row of six apart from the next.
void LayApart(Heap& ioHeap) {
  for (int i = 0; i < kPieces; ++i)
    ioHeap.pieces[i]->setWorldTransform(
        btTransform(btQuaternion(btVector3(1, 0, 1).normalized(), 0.4f * i),
                    btVector3(-3.0f + 0.9f * (i % 6), 0.35f, -1.5f + 0.9f * (i / 6))));
}

struct Case {
  const char* name;
  /// Changes the solver's settings or the pieces before the first step.
  std::function<void(Heap&)> prepare;
};

const Case kCases[] = {
    {.name = "plain contacts", .prepare = [](Heap&) {}},
    {.name = "without warm start",
     .prepare = [](Heap& ioHeap) { ioHeap.world.getSolverInfo().m_solverMode &= ~SOLVER_USE_WARMSTARTING; }},
    {.name = "without split impulse",
     .prepare = [](Heap& ioHeap) { ioHeap.world.getSolverInfo().m_splitImpulse = 0; }},
    {.name = "softened, relaxed, with slop",
     .prepare =
         [](Heap& ioHeap) {
           btContactSolverInfo& info = ioHeap.world.getSolverInfo();
           info.m_globalCfm = 0.001f;
           info.m_sor = 0.9f;
           info.m_linearSlop = 0.002f;
           info.m_erp2 = 0.4f;
           info.m_warmstartingFactor = 0.7f;
         }},
    {.name = "linear and angular factors on some pieces (Bullet's)",
     .prepare =
         [](Heap& ioHeap) {
           for (int i = 3; i < kPieces; i += 4) {
             ioHeap.pieces[i]->setLinearFactor({1.0f, 0.5f, 1.0f});
             ioHeap.pieces[i]->setAngularFactor({0.25f, 1.0f, 0.0f});
           }
         }},
    {.name = "pieces apart, each solved on its own",
     .prepare =
         [](Heap& ioHeap) {
           // A lone piece's rows all share its body: one row to a batch, the other lanes empty.
           ioHeap.world.getSolverInfo().m_minimumSolverBatchSize = 1;
           LayApart(ioHeap);
         }},
    {.name = "pieces spinning fast",
     .prepare =
         [](Heap& ioHeap) {
           // Far from the spin the heap gives them, where the gyroscopic impulse's Newton step matters.
           for (int i = 0; i < kPieces; ++i)
             ioHeap.pieces[i]->setAngularVelocity(
                 btVector3(40.0f, -25.0f, 60.0f).rotate({0, 1, 0}, 0.7f * i));
         }},
    {.name = "gyroscopic impulse off, explicit or in world space on some pieces",
     .prepare =
         [](Heap& ioHeap) {
           const int kFlags[] = {
               0, BT_ENABLE_GYROSCOPIC_FORCE_EXPLICIT, BT_ENABLE_GYROSCOPIC_FORCE_IMPLICIT_WORLD,
               BT_ENABLE_GYROSCOPIC_FORCE_IMPLICIT_BODY | BT_ENABLE_GYROSCOPIC_FORCE_EXPLICIT};
           for (int i = 0; i < kPieces; ++i) {
             if (i % 5 < 4) ioHeap.pieces[i]->setFlags(kFlags[i % 5]);
             ioHeap.pieces[i]->setAngularVelocity({8.0f, 3.0f, -5.0f});
           }
         }},
    {.name = "pieces that cannot turn about an axis, or at all",
     .prepare =
         [](Heap& ioHeap) {
           // A zero inverse inertia: the gyroscopic step's axis with no inertia, and a singular Jacobian.
           const btVector3 kInertias[] = {{0.0f, 0.02f, 0.03f}, {0.0f, 0.0f, 0.0f}, {0.01f, 0.0f, 0.0f}};
           for (int i = 0; i < kPieces; i += 2) {
             btRigidBody& piece = *ioHeap.pieces[i];
             piece.setMassProps(1.0f, kInertias[(i / 2) % 3]);
             piece.updateInertiaTensor();
             piece.setAngularVelocity({6.0f, -4.0f, 9.0f});
           }
         }},
    {.name = "boxes apart on a kinematic floor",
     .prepare =
         [](Heap& ioHeap) {
           // The rows a kinematic body takes part in go to batches of their own, one after the other: under
           // boxes, four points each, more batches than a word of the schedule's bits holds.
           btCollisionObject& floor = *ioHeap.world.getCollisionObjectArray()[0];
           floor.setCollisionFlags(floor.getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
           floor.setActivationState(DISABLE_DEACTIVATION);
           for (btRigidBody* piece : ioHeap.pieces)
             piece->setCollisionShape(&ioHeap.boxShape);
           LayApart(ioHeap);
         }},
    {.name = "iterations ended early by the residual",
     .prepare = [](Heap& ioHeap) { ioHeap.world.getSolverInfo().m_leastSquaresResidualThreshold = 1e-6f; }},
    {.name = "two friction directions (Bullet's)",
     .prepare =
         [](Heap& ioHeap) { ioHeap.world.getSolverInfo().m_solverMode |= SOLVER_USE_2_FRICTION_DIRECTIONS; }},
    {.name = "shuffled order (Bullet's)",
     .prepare = [](Heap& ioHeap) { ioHeap.world.getSolverInfo().m_solverMode |= SOLVER_RANDMIZE_ORDER; }},
    {.name = "rolling friction on some pieces (Bullet's)",
     .prepare =
         [](Heap& ioHeap) {
           for (int i = 0; i < kPieces; i += 4)
             ioHeap.pieces[i]->setRollingFriction(0.05f);
         }},
    {.name = "anisotropic friction on some pieces (Bullet's)",
     .prepare =
         [](Heap& ioHeap) {
           for (int i = 1; i < kPieces; i += 4)
             ioHeap.pieces[i]->setAnisotropicFriction({1.0f, 0.2f, 0.5f});
         }},
    {.name = "contact stiffness on some pieces (Bullet's)",
     .prepare =
         [](Heap& ioHeap) {
           for (int i = 2; i < kPieces; i += 4)
             ioHeap.pieces[i]->setContactStiffnessAndDamping(3000.0f, 10.0f);
         }},
};

void PrintTo(const Case& inCase, std::ostream* outStream) {
  *outStream << inCase.name;
}

class PileSolverTest : public ::testing::TestWithParam<Case> {};

// The solver's own rows must move every piece exactly as Bullet's, bit for bit: the game's trajectories,
// tests and kept piles depend on it.
TEST_P(PileSolverTest, MovesThePiecesAsBulletDoesBitForBit) {
  Heap ours(std::make_unique<PileSolver>());
  Heap bullets(std::make_unique<btSequentialImpulseConstraintSolver>());
  GetParam().prepare(ours);
  GetParam().prepare(bullets);
  for (int step = 0; step < kSteps; ++step) {
    ours.Step(step);
    bullets.Step(step);
    ASSERT_TRUE(SameBits(bullets.State(), ours.State())) << "first differs after step " << step;
    ASSERT_EQ(bullets.IterationsUsed(), ours.IterationsUsed()) << "the last solve of step " << step;
  }
  // Not a heap in free fall: the pieces ended up lying on the floor and on each other.
  int touching = 0;
  for (int m = 0; m < ours.dispatcher.getNumManifolds(); ++m)
    touching += ours.dispatcher.getManifoldByIndexInternal(m)->getNumContacts() > 0 ? 1 : 0;
  EXPECT_GT(touching, kPieces / 2);
}

INSTANTIATE_TEST_SUITE_P(Settings, PileSolverTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& inInfo) {
                           std::string name;
                           for (const char* c = inInfo.param.name; *c != '\0'; ++c)
                             if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
                           return name;
                         });

}  // namespace
}  // namespace velmora::bullet
