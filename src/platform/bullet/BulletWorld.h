#pragma once

// The Bullet world behind MakeBulletPhysics, shared by its two halves: BulletPhysics.cpp steps Bullet and
// reports contacts; PileRest.cpp holds the rules that freeze resting pieces and wake them again.

#include <map>
#include <memory>
#include <span>
#include <tuple>
#include <vector>

#include <btBulletDynamicsCommon.h>

#include "platform/Object.h"
#include "platform/bullet/BulletPhysics.h"
#include "platform/bullet/DiscAlgorithm.h"
#include "platform/bullet/PileIslands.h"
#include "platform/bullet/PileSolver.h"
#include "platform/bullet/ReadAhead.h"

namespace velmora::bullet {

constexpr btScalar kGravity = -9.81f;
constexpr btScalar kSubstep = 1.0f / 120.0f;
/// The broadphase sweeps bounds along the axes: it pairs exactly the bodies whose bounds overlap, where
/// Bullet's tree keeps many pairs of fattened bounds a pile never needs. Bodies beyond kWorldReach are
/// clamped to it. Nothing casts rays into the world, so the broadphase keeps no second tree of bounds for
/// them.
constexpr btScalar kWorldReach = 1000.0f;
constexpr unsigned kMaxProxies = 16384;
constexpr bool kNoRaycastTree = true;

/// The fields that the passes over the contacts of every substep read (the held, trigger and frozen tests,
/// the loads, the lean and the push) fill the first cache line, those of the frame's rest test the second:
/// a pass then waits on one or two lines of each body, not on five.
struct alignas(64) Body {
  BodyType type = BodyType::Static;
  bool trigger = false;
  bool reportCollisions = false;
  bool round = false;             ///< a cylinder: turning about its axis leaves its outline where it is
  bool frozen = false;            ///< held as static until disturbed
  const Body* carrier = nullptr;  ///< while frozen: the kinematic body it rides, null if held in place
  std::unique_ptr<btRigidBody> rigid;
  const Body* support = nullptr;  ///< this frame: the kinematic body it lies on, directly or on riders
  btScalar borne = 0.0f;          ///< impulse from contacts below it in this frame
  /// Sideways pushes, as multiples of the load that held the piece; 0 for none.
  btScalar push = 0.0f;   ///< frozen, this substep: the strongest it could not stand
  btScalar stood = 0.0f;  ///< frozen: the push it stood when last woken by one
  btScalar mass = 0.0f;
  bool unsettled = false;   ///< pushed by a kinematic body or lay on a moving piece this frame
  bool heldBack = false;    ///< touched a still body (static, frozen in place) this frame
  bool onFree = false;      ///< lay on free pieces this frame, whose velocities span:
  bool onPiece = false;     ///< lay on another piece, free or frozen, this frame
  bool onHeld = false;      ///< lay on scenery or a kinematic body this frame, at points spanning:
  btScalar pinLift = 0.0f;  ///< the hardest it lifted a frozen piece in a substep of this frame
  btVector3 inertia{0.0f, 0.0f, 0.0f};
  btVector3 freeSupportLow{0.0f, 0.0f, 0.0f};
  btVector3 freeSupportHigh{0.0f, 0.0f, 0.0f};
  btVector3 baseLow{0.0f, 0.0f, 0.0f};    ///< the lowest offset from its centre of those points
  btVector3 baseHigh{0.0f, 0.0f, 0.0f};   ///< and the highest
  Body* pinner = nullptr;                 ///< the frozen piece it lifted hardest this frame
  btVector3 restPlace{0.0f, 0.0f, 0.0f};  ///< where the rest began
  float restTime = 0.0f;                  ///< seconds at rest (dynamic bodies)
  const Body* restSupport = nullptr;      ///< the support its rest is measured on
  btScalar wokenBy = 0.0f;                ///< free: the push that woke it
  btVector3 wakePlace{0.0f, 0.0f, 0.0f};  ///< where a push woke it
  uint32_t serial = 0;                    ///< order of creation; orders events without depending on addresses
  Object* object = nullptr;
  std::vector<std::unique_ptr<btCollisionShape>> ownedShapes;  ///< compounds; their leaves are shared
  std::unique_ptr<btDefaultMotionState> motion;
  Vec3 force{0.0f, 0.0f, 0.0f};
  Vec3 torque{0.0f, 0.0f, 0.0f};
  int forceSubsteps = 0;  ///< substeps the pending force and torque still act for
  bool hasTarget = false;
  btVector3 target{0.0f, 0.0f, 0.0f};  ///< where a kinematic body is to be at the end of the next step
  btTransform substepMove = btTransform::getIdentity();  ///< kinematic: how it moves in the current substep
};

/// How far ahead the dispatch reads each pair's algorithm: far enough that the line has arrived when its turn
/// comes, not so far that it is gone again.
constexpr size_t kReadAhead = 8;

/// How far ahead the passes over the manifolds read each manifold's line: most manifolds are passed over
/// after a test or two, so the line must be asked for many manifolds before its turn.
constexpr size_t kManifoldsAhead = 32;

/// Static, kinematic and frozen bodies are held: the solver does not move them.
inline bool Held(const Body& inBody) {
  return inBody.type != BodyType::Dynamic || inBody.frozen;
}

/// Whether the body's contacts are reported: it is a trigger, or it reports collisions.
inline bool Watched(const Body& inBody) {
  return inBody.trigger || inBody.reportCollisions;
}

/// The body a held body moves with: a kinematic body moves with itself, a rider with its carrier; static
/// bodies and pieces frozen in place stand still (null).
inline const Body* HeldFrame(const Body& inBody) {
  return inBody.type == BodyType::Kinematic ? &inBody : inBody.carrier;
}

/// Two bodies in contact (or a body inside a trigger), keyed by their serials, smaller first.
struct Touch {
  uint64_t key = 0;
  Body* first = nullptr;  ///< the trigger, or the body that reports collisions
  Body* second = nullptr;
  bool trigger = false;
  friend bool operator<(const Touch& inA, const Touch& inB) { return inA.key < inB.key; }
};

/// Dispatches the broadphase's pairs to their collision algorithms in the broadphase's order, as Bullet's
/// dispatcher does, and leaves out the pairs that cannot collide: two bodies held still (static, frozen in
/// place), and held bodies that move together (a kinematic body and its riders), which keep their contacts as
/// last measured.
class PileDispatcher final : public btCollisionDispatcher {
 public:
  using btCollisionDispatcher::btCollisionDispatcher;

  bool needsCollision(const btCollisionObject* inA, const btCollisionObject* inB) override {
    return Collides(*inA, *inB);
  }
  void dispatchAllCollisionPairs(btOverlappingPairCache* ioPairs, const btDispatcherInfo& inInfo,
                                 btDispatcher* inDispatcher) override;

 private:
  /// One pair's turn: the test, then its algorithm. Inlined into both halves of the dispatch loop.
  [[gnu::always_inline]] inline void Dispatch(btBroadphasePair& ioPair, const btDispatcherInfo& inInfo);

  // Inlined into the dispatch loop: the call cost as much as the test that rejects most pairs.
  [[gnu::always_inline]] static bool Collides(const btCollisionObject& inA, const btCollisionObject& inB) {
    // Most pairs of a pile are of two frozen pieces: that test comes first.
    if (!inA.isActive() && !inB.isActive()) return false;
    // Riders are flagged kinematic as their carriers are; only such pairs can move together.
    if (inA.isKinematicObject() && inB.isKinematicObject() &&
        HeldFrame(*static_cast<const Body*>(inA.getUserPointer())) ==
            HeldFrame(*static_cast<const Body*>(inB.getUserPointer())))
      return false;
    return inA.checkCollideWith(&inB) && inB.checkCollideWith(&inA);
  }
};

/// Bullet's world with a call between finding the contacts and solving them, stepped as Bullet steps it
/// (every pose bit for bit the same) without the work a pile never uses.
class SteppedWorld final : public btDiscreteDynamicsWorld {
 public:
  struct Listener {
    virtual void BeforeSolve() = 0;

   protected:
    ~Listener() = default;
  };

  SteppedWorld(btDispatcher* inDispatcher, btBroadphaseInterface* inBroadphase, btConstraintSolver* inSolver,
               btCollisionConfiguration* inConfiguration, Listener& inListener)
      : btDiscreteDynamicsWorld(inDispatcher, inBroadphase, inSolver, inConfiguration),
        mListener(inListener) {}

  /// Bullet writes back the motion states of dynamic bodies; only kinematic bodies have one (BulletWorld
  /// reads the pieces' poses from their bodies), so there is nothing to write.
  void synchronizeMotionStates() override {}

 protected:
  /// Bullet's islands, found without walking the frozen pieces' pairs. Bullet would also merge islands
  /// across predictive contacts, which this world never makes.
  void calculateSimulationIslands() override {
    mListener.BeforeSolve();
    mIslands.Find(*this);
  }
  void solveConstraints(btContactSolverInfo& ioInfo) override { mIslands.Solve(*this, ioInfo); }
  /// Bullet's substep, in Bullet's order, except that the passes over the moving bodies which Bullet runs
  /// back to back are one pass each: every body is visited once before the collisions and once after the
  /// solve, not twice. The world runs no actions, which would come between two such passes.
  void internalSingleStepSimulation(btScalar inStep) override;

 private:
  /// What a velocity keeps of itself over a step under a damping, as Bullet's btRigidBody::applyDamping
  /// works it out.
  class Keep {
   public:
    btScalar Of(btScalar inDamping, btScalar inStep);

   private:
    btScalar mDamping = 0.0f;
    btScalar mStep = 0.0f;
    btScalar mKeep = 1.0f;
  };

  /// Bullet's damping and prediction of the bodies' poses (predictUnconstraintMotion), with the damping's
  /// power taken once per damping, not per body, and the hit fractions' reset of createPredictiveContacts.
  /// Bullet's createPredictiveContacts also predicts every awake pose a second time, for continuous
  /// collision, which no body of ours asks for (none has a motion threshold): no predictive contacts are
  /// made.
  void PredictMotion(btScalar inStep);
  /// Bullet's integration of the awake bodies (integrateTransforms, with no sweep: no body has a motion
  /// threshold, and no restitution of predictive contacts: there are none), then the update of each body's
  /// activation state (updateActivationState).
  void IntegrateMotion(btScalar inStep);

  Listener& mListener;
  PileIslands mIslands;
  Keep mLinearKeep;
  Keep mAngularKeep;
};

class BulletWorld final : public PhysicsWorld, private SteppedWorld::Listener {
 public:
  BulletWorld();
  ~BulletWorld() override;

  void AddBody(Object& ioObject, const BodyDef& inDef) override;
  void RemoveBody(Object& ioObject) override;
  void AddForce(Object& ioObject, Vec3 inForce) override;
  void AddTorque(Object& ioObject, Vec3 inTorque) override;
  void MoveKinematic(Object& ioObject, Vec3 inWorldPosition) override;
  void Step(float inFrameTime) override;
  void TakeEvents(std::vector<ContactEvent>& outEvents) override;
  BulletStats GetStats() const;

 private:
  using ShapeKey = std::tuple<int, float, float, float>;

  Body* Find(const Object& inObject) const;
  btCollisionShape* MakeShape(const ShapeDef& inDef, Body& ioBody);
  void Substep(int inIndex, int inCount, const std::vector<btTransform>& inKinematicFrom);
  std::span<btPersistentManifold* const> Manifolds();
  void ScanContacts();
  /// Adds the pair of a watched body to mNextTouches when it touches or a trigger holds it, for the events.
  void NoteTouch(btPersistentManifold& ioManifold, Body* inA, Body* inB);
  /// Reports the contacts and trigger overlaps that started or ended between mTouches and mNextTouches.
  void ReportTouchChanges();

  // The rest and wake rules (PileRest.cpp).
  void BeforeSolve() override;
  /// What a contact's impulses of this substep say about the rest of the two bodies.
  void NoteLoads(const btPersistentManifold& inManifold, Body& ioA, Body& ioB);
  /// Slows a free disc rolling or wobbling on its rim by the pressure inPressed (an impulse) it bears.
  void ResistRolling(Body& ioBody, btScalar inPressed);
  /// Notes what a contact with inOther means for a free piece's rest.
  void Lean(Body& ioPiece, const Body& inOther, bool inLiesOnIt);
  /// Notes where a free piece lies on a held body, or that it lies on another piece.
  void Bear(const btPersistentManifold& inManifold, Body& ioPiece, const Body& inOther, bool inPieceIsA);
  void Freeze(Body& ioBody, const Body* inCarrier);
  void Wake(Body& ioBody, WakeCause inCause);
  /// Wakes the frozen pieces that NoteLoads found pushed harder than they stand.
  void WakePushed();
  void FreezeResting(float inElapsed);
  void WriteBack();

  btDefaultCollisionConfiguration mConfiguration;
  PileDispatcher mDispatcher{&mConfiguration};
  DiscCollisions mDiscs{mDispatcher, mConfiguration};
  bt32BitAxisSweep3 mBroadphase{btVector3(-kWorldReach, -kWorldReach, -kWorldReach),
                                btVector3(kWorldReach, kWorldReach, kWorldReach), kMaxProxies, nullptr,
                                kNoRaycastTree};
  PileSolver mSolver;
  SteppedWorld mWorld{&mDispatcher, &mBroadphase, &mSolver, &mConfiguration, *this};

  std::map<ShapeKey, std::unique_ptr<btCollisionShape>> mShapes;
  std::vector<std::unique_ptr<Body>> mBodies;  ///< by the object's handle index
  std::vector<Body*> mMoving;                  ///< dynamic and kinematic bodies, in creation order
  uint32_t mNextSerial = 1;
  double mPendingTime = 0.0;

  /// A manifold of this substep whose loads or touches the contact scan notes.
  struct Scanned {
    btPersistentManifold* manifold = nullptr;
    Body* a = nullptr;
    Body* b = nullptr;
    int points = 0;
    bool loads = false;
    bool watched = false;
  };
  std::vector<Scanned> mScanned;
  std::vector<Touch> mTouches;  ///< sorted by key
  std::vector<Touch> mNextTouches;
  std::vector<Body*> mToWake;
  std::vector<ContactEvent> mEvents;
  std::array<int, static_cast<size_t>(WakeCause::Count)> mWakes{};
};

}  // namespace velmora::bullet
