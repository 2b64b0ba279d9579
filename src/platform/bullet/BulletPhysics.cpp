#include "platform/bullet/BulletPhysics.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>
#include <vector>

#include <btBulletDynamicsCommon.h>

#include "platform/Assert.h"
#include "platform/Object.h"
#include "platform/bullet/DiscAlgorithm.h"

namespace velmora {

namespace {

constexpr btScalar kGravity = -9.81f;
constexpr btScalar kSubstep = 1.0f / 120.0f;
/// A force added in the plain mode acts for one nominal 1/60 s frame, whatever the frame time.
constexpr int kForceSubsteps = 2;
/// A long frame (a hitch, a debugger stop) drops time beyond this rather than spiral.
constexpr int kMaxSubsteps = 8;
/// Bullet's tolerance: a thinner rounding makes flat cylinders sink into each other.
constexpr btScalar kMargin = 0.04f;
/// A piece slower than this (m/s, rad/s) for kFreezeDelay seconds, pushed by no kinematic body and lying on
/// nothing that moves, is frozen: it holds still as if static and costs nothing until something disturbs it.
/// Bullet's own sleeping cannot do this in a pile: its islands span the whole pile, and the moving pusher
/// keeps every island awake. A piece that rides a kinematic body (coins on the pusher's table) freezes the
/// same way when it holds still on it: it is carried along as part of that body.
constexpr btScalar kRestSpeed = 0.25f;
constexpr btScalar kRestSpin = 0.4f;
/// A coin turning about its own axis leaves its outline where it is: it may rest while it turns faster.
constexpr btScalar kRestAxialSpin = 2.0f;
constexpr float kFreezeDelay = 0.15f;
/// How far (units) a resting piece may drift over its rest, unless it lies level: contacts whose normals are
/// within about 45 degrees of up carry at least kBorne of its weight.
constexpr btScalar kRestDrift = 0.003f;
constexpr btScalar kFlatSupport = 0.7f;
constexpr btScalar kBorne = 0.8f;
/// A frozen piece wakes when a body that does not move with it reaches it (a kinematic body, a wall it is
/// carried into), when what it lies on moves under it, when a body comes at it faster than kWakeSpeed (m/s),
/// when a body presses into it deeper than kWakeDepth, or when the solver held it against a sideways push of
/// more than kWakePush times the load on it (its friction could not have).
constexpr btScalar kWakeSpeed = 0.3f;
constexpr btScalar kWakeDepth = 0.005f;
constexpr btScalar kWakePush = 0.5f;
/// A piece woken by a push that then held still (moved less than kStoodDrift) was held by more than its own
/// friction (wedged in the pile, against a wall): frozen again, it stands pushes up to kStoodMargin times as
/// hard without waking, until it moves. In a restless heap half the pushes were of this kind, each waking a
/// piece for kFreezeDelay for nothing. What comes at it fast or presses into it still wakes it.
constexpr btScalar kStoodDrift = 0.003f;
constexpr btScalar kStoodMargin = 1.5f;
/// A disc that rolls or wobbles on its rim loses nothing to Bullet's contacts and would wobble on for ever;
/// the pressure on it resists rolling as if acting kRollingResistance (units) off its contact point.
constexpr btScalar kRollingResistance = 0.01f;
/// The broadphase sweeps bounds along the axes: it pairs exactly the bodies whose bounds overlap, where
/// Bullet's tree keeps many pairs of fattened bounds a pile never needs. Bodies beyond kWorldReach are
/// clamped to it.
constexpr btScalar kWorldReach = 1000.0f;
constexpr unsigned kMaxProxies = 16384;
/// Solver iterations per substep: a calmer heap freezes more of itself, which saves more than the iterations
/// cost; at 6 a heap of 600 pieces stayed restless and cost twice as much (2 substeps of 1/120 s).
constexpr int kSolverIterations = 10;
/// Triggers sense moving bodies only; static and kinematic scenery never enters them.
constexpr int kTriggerGroup = btBroadphaseProxy::SensorTrigger;
constexpr int kTriggerMask =
    btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter ^ btBroadphaseProxy::SensorTrigger;

btVector3 ToBt(Vec3 inValue) {
  return {inValue.x, inValue.y, inValue.z};
}

btQuaternion ToBt(Quat inValue) {
  return {inValue.x, inValue.y, inValue.z, inValue.w};
}

Vec3 FromBt(const btVector3& inValue) {
  return {inValue.x(), inValue.y(), inValue.z()};
}

Quat FromBt(const btQuaternion& inValue) {
  return {inValue.w(), inValue.x(), inValue.y(), inValue.z()};
}

struct Body {
  uint32_t serial = 0;  ///< order of creation; orders events without depending on addresses
  Object* object = nullptr;
  BodyType type = BodyType::Static;
  bool trigger = false;
  bool reportCollisions = false;
  bool round = false;  ///< a cylinder: turning about its axis leaves its outline where it is
  std::vector<std::unique_ptr<btCollisionShape>> ownedShapes;  ///< compounds; their leaves are shared
  std::unique_ptr<btDefaultMotionState> motion;
  std::unique_ptr<btRigidBody> rigid;
  Vec3 force{0.0f, 0.0f, 0.0f};
  Vec3 torque{0.0f, 0.0f, 0.0f};
  int forceSubsteps = 0;  ///< substeps the pending force and torque still act for
  bool hasTarget = false;
  btVector3 target{0.0f, 0.0f, 0.0f};  ///< where a kinematic body is to be at the end of the next step
  btScalar mass = 0.0f;
  btVector3 inertia{0.0f, 0.0f, 0.0f};
  float restTime = 0.0f;                  ///< seconds at rest (dynamic bodies)
  btVector3 restPlace{0.0f, 0.0f, 0.0f};  ///< where the rest began
  btScalar borne = 0.0f;                  ///< impulse from contacts below it in this frame
  bool frozen = false;                    ///< held as static until disturbed
  const Body* carrier = nullptr;      ///< while frozen: the kinematic body it rides, null if held in place
  const Body* support = nullptr;      ///< this frame: the kinematic body it lies on, directly or on riders
  const Body* restSupport = nullptr;  ///< the support its rest is measured on
  bool unsettled = false;             ///< pushed by a kinematic body or lay on a moving piece this frame
  bool heldBack = false;              ///< touched a still body (static, frozen in place) this frame
  bool onFree = false;                ///< lay on free pieces this frame, whose velocities span:
  btVector3 freeSupportLow{0.0f, 0.0f, 0.0f};
  btVector3 freeSupportHigh{0.0f, 0.0f, 0.0f};
  btTransform substepMove = btTransform::getIdentity();  ///< kinematic: how it moves in the current substep
  /// Sideways pushes, as multiples of the load that held the piece; 0 for none.
  btScalar push = 0.0f;                   ///< frozen, this substep: the strongest it could not stand
  btScalar wokenBy = 0.0f;                ///< free: the push that woke it
  btScalar stood = 0.0f;                  ///< frozen: the push it stood when last woken by one
  btVector3 wakePlace{0.0f, 0.0f, 0.0f};  ///< where a push woke it
};

/// Static, kinematic and frozen bodies are held: the solver does not move them.
bool Held(const Body& inBody) {
  return inBody.type != BodyType::Dynamic || inBody.frozen;
}

/// The body a held body moves with: a kinematic body moves with itself, a rider with its carrier; static
/// bodies and pieces frozen in place stand still (null).
const Body* HeldFrame(const Body& inBody) {
  return inBody.type == BodyType::Kinematic ? &inBody : inBody.carrier;
}

/// Whether a free piece moved this frame no more than a resting one does, measured against the kinematic
/// support it lies on, if any. A piece that a still body holds back while its support carries it on (a coin
/// dragged along a wall) is not at rest.
bool Resting(const Body& inBody) {
  const btRigidBody& rigid = *inBody.rigid;
  const btVector3 frameVelocity =
      inBody.support != nullptr ? inBody.support->rigid->getLinearVelocity() : btVector3(0.0f, 0.0f, 0.0f);
  auto slow = [&](const btVector3& inVelocity) {
    return (inVelocity - frameVelocity).length2() < kRestSpeed * kRestSpeed;
  };
  btVector3 spin = rigid.getAngularVelocity();
  btScalar axialSpin = 0.0f;
  if (inBody.round) {
    const btVector3 axis = rigid.getWorldTransform().getBasis().getColumn(1);
    axialSpin = spin.dot(axis);
    spin -= axis * axialSpin;
  }
  return slow(rigid.getLinearVelocity()) &&
         (!inBody.onFree || (slow(inBody.freeSupportLow) && slow(inBody.freeSupportHigh))) &&
         spin.length2() < kRestSpin * kRestSpin && std::abs(axialSpin) < kRestAxialSpin &&
         !inBody.unsettled && !(inBody.support != nullptr && inBody.heldBack);
}

/// Two bodies in contact (or a body inside a trigger), keyed by their serials, smaller first.
struct Touch {
  uint64_t key = 0;
  Body* first = nullptr;  ///< the trigger, or the body that reports collisions
  Body* second = nullptr;
  bool trigger = false;
  friend bool operator<(const Touch& inA, const Touch& inB) { return inA.key < inB.key; }
};

/// Held bodies that move together (a kinematic body and its riders) keep their contacts as last measured.
class PileDispatcher final : public btCollisionDispatcher {
 public:
  using btCollisionDispatcher::btCollisionDispatcher;

  bool needsCollision(const btCollisionObject* inA, const btCollisionObject* inB) override {
    // Riders are flagged kinematic as their carriers are; only such pairs can move together.
    if (inA->isKinematicObject() && inB->isKinematicObject() &&
        HeldFrame(*static_cast<const Body*>(inA->getUserPointer())) ==
            HeldFrame(*static_cast<const Body*>(inB->getUserPointer())))
      return false;
    return btCollisionDispatcher::needsCollision(inA, inB);
  }
};

/// Bullet's world with a call between finding the contacts and solving them.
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

 protected:
  void calculateSimulationIslands() override {
    mListener.BeforeSolve();
    btDiscreteDynamicsWorld::calculateSimulationIslands();
  }

 private:
  Listener& mListener;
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

 private:
  using ShapeKey = std::tuple<int, float, float, float>;

  Body* Find(const Object& inObject) const;
  btCollisionShape* MakeShape(const ShapeDef& inDef, Body& ioBody);
  void Substep(int inIndex, int inCount, const std::vector<btTransform>& inKinematicFrom);
  void BeforeSolve() override;
  void ScanContacts();
  /// Slows a free disc rolling or wobbling on its rim by the pressure inPressed (an impulse) it bears.
  void ResistRolling(Body& ioBody, btScalar inPressed);
  /// Notes what a contact with inOther means for a free piece's rest.
  void Lean(Body& ioPiece, const Body& inOther, bool inLiesOnIt);
  void Freeze(Body& ioBody, const Body* inCarrier);
  void Wake(Body& ioBody);
  void FreezeResting(float inElapsed);
  void WriteBack();

 public:
  BulletStats GetStats() const;

 private:
  btDefaultCollisionConfiguration mConfiguration;
  PileDispatcher mDispatcher{&mConfiguration};
  bullet::DiscCollisions mDiscs{mDispatcher, mConfiguration};
  bt32BitAxisSweep3 mBroadphase{btVector3(-kWorldReach, -kWorldReach, -kWorldReach),
                                btVector3(kWorldReach, kWorldReach, kWorldReach), kMaxProxies};
  btSequentialImpulseConstraintSolver mSolver;
  SteppedWorld mWorld{&mDispatcher, &mBroadphase, &mSolver, &mConfiguration, *this};

  std::map<ShapeKey, std::unique_ptr<btCollisionShape>> mShapes;
  std::vector<std::unique_ptr<Body>> mBodies;  ///< by the object's handle index
  std::vector<Body*> mMoving;                  ///< dynamic and kinematic bodies, in creation order
  uint32_t mNextSerial = 1;
  double mPendingTime = 0.0;

  std::vector<Touch> mTouches;  ///< sorted by key
  std::vector<Touch> mNextTouches;
  std::vector<Body*> mToWake;
  std::vector<ContactEvent> mEvents;
};

BulletWorld::BulletWorld() {
  mWorld.setGravity({0.0f, kGravity, 0.0f});
  // Static bodies never move; refreshing their bounds each step only costs time.
  mWorld.setForceUpdateAllAabbs(false);
  mWorld.getSolverInfo().m_numIterations = kSolverIterations;
}

BulletWorld::~BulletWorld() {
  for (const auto& body : mBodies) {
    if (body) mWorld.removeRigidBody(body->rigid.get());
  }
}

Body* BulletWorld::Find(const Object& inObject) const {
  const uint32_t index = inObject.GetHandle().index;
  if (index >= mBodies.size() || !mBodies[index] || mBodies[index]->object != &inObject) return nullptr;
  return mBodies[index].get();
}

btCollisionShape* BulletWorld::MakeShape(const ShapeDef& inDef, Body& ioBody) {
  if (inDef.type == ShapeType::Compound) {
    auto compound = std::make_unique<btCompoundShape>(true, static_cast<int>(inDef.children.size()));
    for (const ShapeDef& child : inDef.children) {
      btCollisionShape* part = MakeShape(child, ioBody);
      compound->addChildShape(btTransform(ToBt(child.rotation), ToBt(child.offset)), part);
    }
    btCollisionShape* result = compound.get();
    ioBody.ownedShapes.push_back(std::move(compound));
    return result;
  }
  // Leaf shapes of the same size are shared: a thousand coins use one cylinder.
  const Vec3 half = inDef.halfExtents;
  VELMORA_ASSERT(half.x > 0.0f && half.y > 0.0f && half.z > 0.0f, "A body shape needs positive half extents");
  const ShapeKey key{static_cast<int>(inDef.type), half.x, half.y, half.z};
  auto found = mShapes.find(key);
  if (found != mShapes.end()) return found->second.get();
  std::unique_ptr<btCollisionShape> shape;
  if (inDef.type == ShapeType::Cylinder) {
    shape = std::make_unique<bullet::DiscShape>(btVector3(half.x, half.y, half.x));
    // Bullet shrinks a thin cylinder's margin to a tenth of its height, too little to keep flat discs apart;
    // set afterwards, the margin rounds the rim and keeps the outer size.
    shape->setMargin(std::min({kMargin, half.x, half.y}));
  } else {
    shape = std::make_unique<btBoxShape>(ToBt(half));
  }
  btCollisionShape* result = shape.get();
  mShapes.emplace(key, std::move(shape));
  return result;
}

void BulletWorld::AddBody(Object& ioObject, const BodyDef& inDef) {
  VELMORA_ASSERT(Find(ioObject) == nullptr, "AddBody called twice for one object");
  VELMORA_ASSERT(mWorld.getNumCollisionObjects() + 2 < static_cast<int>(kMaxProxies),
                 "More bodies than the broadphase holds: raise kMaxProxies");
  const uint32_t index = ioObject.GetHandle().index;
  if (index >= mBodies.size()) mBodies.resize(index + 1);
  auto body = std::make_unique<Body>();
  body->serial = mNextSerial++;
  body->object = &ioObject;
  body->type = inDef.type;
  body->trigger = inDef.isTrigger;
  body->reportCollisions = inDef.reportCollisions;
  body->round = inDef.shape.type == ShapeType::Cylinder;

  btCollisionShape* shape = MakeShape(inDef.shape, *body);
  const btTransform start(ToBt(ioObject.GetWorldRotation()), ToBt(ioObject.GetWorldPosition()));
  const bool dynamic = inDef.type == BodyType::Dynamic;
  const btScalar mass = dynamic ? inDef.mass : 0.0f;
  btVector3 inertia(0.0f, 0.0f, 0.0f);
  if (dynamic) shape->calculateLocalInertia(mass, inertia);
  // Only kinematic bodies need a motion state: Bullet reads their next pose from it.
  if (inDef.type == BodyType::Kinematic) body->motion = std::make_unique<btDefaultMotionState>(start);
  btRigidBody::btRigidBodyConstructionInfo info(mass, body->motion.get(), shape, inertia);
  info.m_startWorldTransform = start;
  info.m_friction = inDef.friction;
  info.m_restitution = inDef.restitution;
  info.m_linearDamping = inDef.linearDamping;
  info.m_angularDamping = inDef.angularDamping;
  body->rigid = std::make_unique<btRigidBody>(info);
  body->mass = mass;
  body->inertia = inertia;
  btRigidBody& rigid = *body->rigid;
  rigid.setUserPointer(body.get());
  if (inDef.type == BodyType::Kinematic) {
    rigid.setCollisionFlags(rigid.getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
    rigid.setActivationState(DISABLE_DEACTIVATION);
  }
  if (inDef.isTrigger) {
    rigid.setCollisionFlags(rigid.getCollisionFlags() | btCollisionObject::CF_NO_CONTACT_RESPONSE);
    mWorld.addRigidBody(&rigid, kTriggerGroup, kTriggerMask);
  } else {
    mWorld.addRigidBody(&rigid);
  }
  if (inDef.type != BodyType::Static) mMoving.push_back(body.get());
  mBodies[index] = std::move(body);
}

void BulletWorld::RemoveBody(Object& ioObject) {
  Body* body = Find(ioObject);
  if (body == nullptr) return;
  // A removed body's contacts end silently: its object is gone, nobody is left to tell.
  std::erase_if(mTouches, [body](const Touch& touch) { return touch.first == body || touch.second == body; });
  // What rested on it must not hang in the air.
  for (int m = 0; m < mDispatcher.getNumManifolds(); ++m) {
    const btPersistentManifold* manifold = mDispatcher.getManifoldByIndexInternal(m);
    if (manifold->getNumContacts() == 0) continue;
    auto* a = static_cast<Body*>(manifold->getBody0()->getUserPointer());
    auto* b = static_cast<Body*>(manifold->getBody1()->getUserPointer());
    if (a == body && b->frozen) mToWake.push_back(b);
    if (b == body && a->frozen) mToWake.push_back(a);
  }
  for (Body* rider : mMoving) {
    if (rider->carrier == body) mToWake.push_back(rider);
  }
  for (Body* neighbour : mToWake)
    Wake(*neighbour);
  mToWake.clear();
  std::erase(mMoving, body);
  mWorld.removeRigidBody(body->rigid.get());
  mBodies[ioObject.GetHandle().index].reset();
}

void BulletWorld::AddForce(Object& ioObject, Vec3 inForce) {
  Body* body = Find(ioObject);
  if (body == nullptr || body->type != BodyType::Dynamic) return;
  Wake(*body);
  body->force += inForce;
  body->forceSubsteps = kForceSubsteps;
}

void BulletWorld::AddTorque(Object& ioObject, Vec3 inTorque) {
  Body* body = Find(ioObject);
  if (body == nullptr || body->type != BodyType::Dynamic) return;
  Wake(*body);
  body->torque += inTorque;
  body->forceSubsteps = kForceSubsteps;
}

void BulletWorld::MoveKinematic(Object& ioObject, Vec3 inWorldPosition) {
  Body* body = Find(ioObject);
  if (body == nullptr || body->type != BodyType::Kinematic) return;
  body->hasTarget = true;
  body->target = ToBt(inWorldPosition);
}

void BulletWorld::Step(float inFrameTime) {
  mPendingTime += inFrameTime;
  // The small slack keeps a 1/60 s frame at exactly two substeps despite rounding.
  int count = static_cast<int>(std::floor(mPendingTime / kSubstep + 1e-3));
  if (count > kMaxSubsteps) {
    count = kMaxSubsteps;
    mPendingTime = count * static_cast<double>(kSubstep);
  }
  mPendingTime = std::max(0.0, mPendingTime - count * static_cast<double>(kSubstep));
  if (count == 0) return;

  // A kinematic body travels to its target in equal parts over the substeps; one without a target follows
  // its object, so scenery moved by its parent takes its body along.
  std::vector<btTransform> from;
  from.reserve(mMoving.size());
  for (Body* body : mMoving) {
    if (body->type != BodyType::Kinematic) {
      from.emplace_back();
      continue;
    }
    btTransform current;
    body->motion->getWorldTransform(current);
    from.push_back(current);
    if (!body->hasTarget) {
      body->target = ToBt(body->object->GetWorldPosition());
      from.back().setRotation(ToBt(body->object->GetWorldRotation()));
    }
  }
  for (Body* body : mMoving) {
    body->unsettled = false;
    body->heldBack = false;
    body->support = nullptr;
    body->onFree = false;
    body->borne = 0.0f;
  }
  for (int i = 0; i < count; ++i)
    Substep(i, count, from);
  FreezeResting(static_cast<float>(count) * kSubstep);
  WriteBack();
}

void BulletWorld::Substep(int inIndex, int inCount, const std::vector<btTransform>& inKinematicFrom) {
  const btScalar part = static_cast<btScalar>(inIndex + 1) / static_cast<btScalar>(inCount);
  for (size_t i = 0; i < mMoving.size(); ++i) {
    Body& body = *mMoving[i];
    if (body.type == BodyType::Kinematic) {
      btTransform pose = inKinematicFrom[i];
      pose.setOrigin(inKinematicFrom[i].getOrigin().lerp(body.target, part));
      btTransform before;
      body.motion->getWorldTransform(before);
      body.substepMove = pose * before.inverse();
      body.motion->setWorldTransform(pose);
      continue;
    }
    if (body.forceSubsteps > 0) {
      body.rigid->activate();
      body.rigid->applyCentralForce(ToBt(body.force));
      body.rigid->applyTorque(ToBt(body.torque));
      if (--body.forceSubsteps == 0) {
        body.force = Vec3(0.0f);
        body.torque = Vec3(0.0f);
      }
    }
  }
  // Riders move with their carriers; Bullet works out their velocity from the move, as for the carrier.
  for (Body* body : mMoving) {
    if (body->carrier != nullptr)
      body->rigid->setWorldTransform(body->carrier->substepMove * body->rigid->getWorldTransform());
  }
  mWorld.stepSimulation(kSubstep, 0, kSubstep);
  ScanContacts();
}

void BulletWorld::BeforeSolve() {
  // A frozen piece that is about to be hit, pushed or left without support wakes before the solver runs, so
  // it takes its share of the blow in this very substep.
  const int manifolds = mDispatcher.getNumManifolds();
  for (int m = 0; m < manifolds; ++m) {
    const btPersistentManifold* manifold = mDispatcher.getManifoldByIndexInternal(m);
    if (manifold->getNumContacts() == 0) continue;
    auto* a = static_cast<Body*>(manifold->getBody0()->getUserPointer());
    auto* b = static_cast<Body*>(manifold->getBody1()->getUserPointer());
    if (a->trigger || b->trigger) continue;
    if (Held(*a) && Held(*b)) {
      // Held bodies that do not move together have met: only the solver can sort them out.
      if (HeldFrame(*a) != HeldFrame(*b)) {
        Wake(*a);
        Wake(*b);
      }
      continue;
    }
    if (!a->frozen && !b->frozen) continue;
    Body& frozen = a->frozen ? *a : *b;
    const btRigidBody& mover = a->frozen ? *b->rigid : *a->rigid;
    if (!mover.isActive()) continue;
    btScalar deepest = BT_LARGE_FLOAT;
    btVector3 normal(0.0f, 0.0f, 0.0f);  // from B to A
    for (int p = 0; p < manifold->getNumContacts(); ++p) {
      deepest = std::min(deepest, manifold->getContactPoint(p).getDistance());
      normal += manifold->getContactPoint(p).m_normalWorldOnB;
    }
    const auto points = static_cast<btScalar>(manifold->getNumContacts());
    const btVector3 towardFrozen = a->frozen ? normal : -normal;
    // Measured against the frozen piece, which moves if it rides a carrier.
    const btVector3 closing = mover.getLinearVelocity() - frozen.rigid->getLinearVelocity();
    const bool onMover = towardFrozen.y() > 0.5f * points;
    const bool moverMoves = closing.length2() > kRestSpeed * kRestSpeed;
    if ((onMover && moverMoves) || deepest < -kWakeDepth || closing.dot(towardFrozen) / points > kWakeSpeed)
      Wake(frozen);
  }
}

void BulletWorld::Lean(Body& ioPiece, const Body& inOther, bool inLiesOnIt) {
  if (ioPiece.type != BodyType::Dynamic || ioPiece.frozen || inOther.trigger) return;
  if (!Held(inOther)) {
    // A piece may not freeze on a support that moves under it; whether it does depends on what the piece
    // comes to rest on, known when the frame is over.
    if (!inLiesOnIt) return;
    const btVector3 velocity =
        inOther.rigid->isActive() ? inOther.rigid->getLinearVelocity() : btVector3(0, 0, 0);
    if (!ioPiece.onFree) {
      ioPiece.freeSupportLow = velocity;
      ioPiece.freeSupportHigh = velocity;
    }
    ioPiece.freeSupportLow.setMin(velocity);
    ioPiece.freeSupportHigh.setMax(velocity);
    ioPiece.onFree = true;
    return;
  }
  const Body* frame = HeldFrame(inOther);
  if (frame == nullptr) {
    ioPiece.heldBack = true;
  } else if (!inLiesOnIt || (ioPiece.support != nullptr && ioPiece.support != frame)) {
    // Pushed by a kinematic body, or lying on two that move apart.
    ioPiece.unsettled = true;
  } else {
    ioPiece.support = frame;
  }
}

void BulletWorld::ScanContacts() {
  mNextTouches.clear();
  const int manifolds = mDispatcher.getNumManifolds();
  for (int m = 0; m < manifolds; ++m) {
    btPersistentManifold* manifold = mDispatcher.getManifoldByIndexInternal(m);
    if (manifold->getNumContacts() == 0) continue;
    auto* a = static_cast<Body*>(manifold->getBody0()->getUserPointer());
    auto* b = static_cast<Body*>(manifold->getBody1()->getUserPointer());
    btScalar pressed = 0.0f;
    btScalar sideways = 0.0f;
    btScalar downward = 0.0f;
    btScalar upward = 0.0f;  ///< how much A lies on B: the normal points from B to A
    for (int p = 0; p < manifold->getNumContacts(); ++p) {
      const btManifoldPoint& point = manifold->getContactPoint(p);
      const btVector3& normal = point.m_normalWorldOnB;
      pressed += point.m_appliedImpulse;
      sideways += point.m_appliedImpulse * std::sqrt(normal.x() * normal.x() + normal.z() * normal.z());
      downward += point.m_appliedImpulse * std::abs(normal.y());
      upward += normal.y();
    }
    ResistRolling(*a, pressed);
    ResistRolling(*b, pressed);
    upward /= static_cast<btScalar>(manifold->getNumContacts());
    const bool aOnB = upward > 0.5f;
    const bool bOnA = upward < -0.5f;
    Lean(*a, *b, aOnB);
    Lean(*b, *a, bOnA);
    // What carries a piece's weight from below.
    if (upward > kFlatSupport) a->borne += downward;
    if (upward < -kFlatSupport) b->borne += downward;
    // The solver held a frozen piece against a push it could not have stood: loads from above only press it
    // down, a push from the side beyond its friction would move it.
    if (Held(*a) != Held(*b) && (a->frozen || b->frozen)) {
      Body& frozen = a->frozen ? *a : *b;
      const Body& other = a->frozen ? *b : *a;
      const btScalar push = sideways / (downward + frozen.mass * -kGravity * kSubstep);
      if (other.rigid->isActive() && !other.trigger &&
          push > std::max(kWakePush, kStoodMargin * frozen.stood)) {
        if (frozen.push == 0.0f) mToWake.push_back(&frozen);
        frozen.push = std::max(frozen.push, push);
      }
    }
    const bool trigger = a->trigger || b->trigger;
    if (!trigger && !a->reportCollisions && !b->reportCollisions) continue;
    if (a->serial > b->serial) std::swap(a, b);
    Touch touch;
    touch.key = (static_cast<uint64_t>(a->serial) << 32) | b->serial;
    touch.trigger = trigger;
    const bool aFirst = trigger ? a->trigger : a->reportCollisions;
    touch.first = aFirst ? a : b;
    touch.second = aFirst ? b : a;
    const bool touched = std::binary_search(mTouches.begin(), mTouches.end(), touch);
    // Bullet skips pairs that both sleep; they are carried over below.
    if (trigger && !manifold->getBody0()->isActive() && !manifold->getBody1()->isActive()) continue;
    // A contact starts when the shapes meet and lasts while the manifold keeps any point (they drift apart by
    // Bullet's breaking distance): a resting piece does not flicker in and out.
    bool meeting = false;
    for (int p = 0; p < manifold->getNumContacts() && !meeting; ++p)
      meeting = manifold->getContactPoint(p).getDistance() <= 0.0f;
    // A manifold keeps the points of deeper overlaps measured along older normals, so a piece falling through
    // a volume would seem to stay in it until the bounds part; a trigger's points are measured afresh each
    // substep.
    if (trigger) manifold->clearManifold();
    if (meeting || touched) mNextTouches.push_back(touch);
  }
  // A piece asleep or frozen in a volume stays in it, whatever became of the pair's points.
  for (const Touch& touch : mTouches) {
    if (touch.trigger && !touch.first->rigid->isActive() && !touch.second->rigid->isActive())
      mNextTouches.push_back(touch);
  }
  std::sort(mNextTouches.begin(), mNextTouches.end());

  auto event = [this](ContactEvent::Kind inKind, const Touch& inTouch) {
    mEvents.push_back({inKind, inTouch.first->object->GetHandle(), inTouch.second->object->GetHandle()});
  };
  size_t before = 0;
  size_t now = 0;
  while (before < mTouches.size() || now < mNextTouches.size()) {
    if (now == mNextTouches.size() ||
        (before < mTouches.size() && mTouches[before].key < mNextTouches[now].key)) {
      if (mTouches[before].trigger) event(ContactEvent::Kind::TriggerLeave, mTouches[before]);
      ++before;
    } else if (before == mTouches.size() || mNextTouches[now].key < mTouches[before].key) {
      event(mNextTouches[now].trigger ? ContactEvent::Kind::TriggerEnter : ContactEvent::Kind::Collision,
            mNextTouches[now]);
      ++now;
    } else {
      ++before;
      ++now;
    }
  }
  mTouches.swap(mNextTouches);
  for (Body* body : mToWake) {
    const btScalar push = body->push;
    body->push = 0.0f;
    if (!body->frozen) continue;
    Wake(*body);
    body->wokenBy = push;
    body->wakePlace = body->rigid->getWorldTransform().getOrigin();
  }
  mToWake.clear();
}

void BulletWorld::ResistRolling(Body& ioBody, btScalar inPressed) {
  if (!ioBody.round || Held(ioBody) || inPressed <= 0.0f) return;
  btRigidBody& rigid = *ioBody.rigid;
  const btVector3 axis = rigid.getWorldTransform().getBasis().getColumn(1);
  const btVector3 spin = rigid.getAngularVelocity();
  const btScalar axial = spin.dot(axis);
  const btVector3 rolling = spin - axis * axial;
  const btScalar rate = rolling.length();
  if (rate < SIMD_EPSILON) return;
  // The torque's arm is kRollingResistance; the inertia is the one about a diameter.
  const btScalar slowed = kRollingResistance * inPressed / ioBody.inertia.x();
  rigid.setAngularVelocity(axis * axial + rolling * (std::max(0.0f, rate - slowed) / rate));
}

void BulletWorld::Freeze(Body& ioBody, const Body* inCarrier) {
  btRigidBody& rigid = *ioBody.rigid;
  // Without mass the solver holds it fixed, and it stops merging the islands around it.
  rigid.setMassProps(0.0f, btVector3(0.0f, 0.0f, 0.0f));
  rigid.setAngularVelocity({0.0f, 0.0f, 0.0f});
  if (inCarrier == nullptr) {
    rigid.setLinearVelocity({0.0f, 0.0f, 0.0f});
    rigid.setActivationState(ISLAND_SLEEPING);
  } else {
    // A rider is a kinematic body moved with its carrier: what touches it feels the carrier's speed.
    rigid.setCollisionFlags(rigid.getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
    rigid.setLinearVelocity(inCarrier->rigid->getLinearVelocity());
    rigid.setInterpolationWorldTransform(rigid.getWorldTransform());
    rigid.forceActivationState(DISABLE_DEACTIVATION);
  }
  ioBody.frozen = true;
  ioBody.carrier = inCarrier;
  const bool stoodStill =
      (rigid.getWorldTransform().getOrigin() - ioBody.wakePlace).length2() < kStoodDrift * kStoodDrift;
  ioBody.stood = stoodStill ? ioBody.wokenBy : 0.0f;
  ioBody.wokenBy = 0.0f;
}

void BulletWorld::Wake(Body& ioBody) {
  if (!ioBody.frozen) return;
  btRigidBody& rigid = *ioBody.rigid;
  rigid.setCollisionFlags(rigid.getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT);
  rigid.setMassProps(ioBody.mass, ioBody.inertia);
  rigid.updateInertiaTensor();
  rigid.forceActivationState(ACTIVE_TAG);
  rigid.setDeactivationTime(0.0f);
  ioBody.frozen = false;
  ioBody.carrier = nullptr;
  ioBody.restTime = 0.0f;
  ioBody.wokenBy = 0.0f;
}

void BulletWorld::FreezeResting(float inElapsed) {
  for (Body* body : mMoving) {
    if (body->type != BodyType::Dynamic || body->frozen || body->trigger || !body->rigid->isActive())
      continue;
    // On a kinematic support, rest is measured on the support.
    const Body* support = body->support;
    const btVector3 frameOrigin =
        support != nullptr ? support->rigid->getWorldTransform().getOrigin() : btVector3(0.0f, 0.0f, 0.0f);
    const bool resting = Resting(*body);
    // A piece that trembles in place rests; one that creeps on no level support (sliding into a hole, off an
    // edge) does not, or it would freeze on its way. One that lies level on others may creep with the pile.
    const btVector3 place = body->rigid->getWorldTransform().getOrigin() - frameOrigin;
    const bool level = body->borne > kBorne * body->mass * -kGravity * inElapsed;
    const bool creeping = !level && (place - body->restPlace).length2() > kRestDrift * kRestDrift;
    if (!resting || body->restTime == 0.0f || creeping || support != body->restSupport) {
      body->restTime = resting ? inElapsed : 0.0f;
      body->restPlace = place;
      body->restSupport = support;
      continue;
    }
    body->restTime += inElapsed;
    if (body->restTime >= kFreezeDelay) Freeze(*body, support);
  }
}

BulletStats BulletWorld::GetStats() const {
  BulletStats stats;
  for (const Body* body : mMoving) {
    if (body->type != BodyType::Dynamic) continue;
    ++stats.pieces;
    if (body->frozen) {
      ++stats.frozen;
      stats.riding += body->carrier != nullptr ? 1 : 0;
    } else if (body->rigid->isActive()) {
      ++stats.awake;
    }
  }
  stats.manifolds = mDispatcher.getNumManifolds();
  for (int m = 0; m < stats.manifolds; ++m)
    stats.touching += mDispatcher.getManifoldByIndexInternal(m)->getNumContacts() > 0 ? 1 : 0;
  return stats;
}

void BulletWorld::WriteBack() {
  for (Body* body : mMoving) {
    if (body->type == BodyType::Kinematic) {
      if (body->hasTarget) body->object->SetWorldPosition(FromBt(body->target));
      body->hasTarget = false;
      continue;
    }
    if (!body->rigid->isActive()) continue;
    const btTransform& pose = body->rigid->getWorldTransform();
    body->object->SetWorldPosition(FromBt(pose.getOrigin()));
    body->object->SetWorldRotation(FromBt(pose.getRotation()));
  }
}

void BulletWorld::TakeEvents(std::vector<ContactEvent>& outEvents) {
  outEvents.insert(outEvents.end(), mEvents.begin(), mEvents.end());
  mEvents.clear();
}

}  // namespace

std::unique_ptr<PhysicsWorld> MakeBulletPhysics() {
  return std::make_unique<BulletWorld>();
}

BulletStats GetBulletStats(const PhysicsWorld& inWorld) {
  const auto* world = dynamic_cast<const BulletWorld*>(&inWorld);
  return world != nullptr ? world->GetStats() : BulletStats{};
}

}  // namespace velmora
