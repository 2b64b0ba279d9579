#include "platform/bullet/BulletPhysics.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <span>

#include "platform/Assert.h"
#include "platform/bullet/BulletWorld.h"

namespace velmora {

namespace bullet {

namespace {

/// A force added in the plain mode acts for one nominal 1/60 s frame, whatever the frame time.
constexpr int kForceSubsteps = 2;
/// A long frame (a hitch, a debugger stop) drops time beyond this rather than spiral.
constexpr int kMaxSubsteps = 8;
/// Bullet's tolerance: a thinner rounding makes flat cylinders sink into each other.
constexpr btScalar kMargin = 0.04f;
/// Solver iterations per substep: a calmer heap freezes more of itself, which saves more than the iterations
/// cost; at 6 a heap of 600 pieces stayed restless and cost twice as much (2 substeps of 1/120 s).
constexpr int kSolverIterations = 10;
/// Triggers sense moving bodies only; static and kinematic scenery never enters them.
constexpr int kTriggerGroup = btBroadphaseProxy::SensorTrigger;
constexpr int kTriggerMask =
    btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter ^ btBroadphaseProxy::SensorTrigger;

/// How many picked manifolds ahead the contact scan reads the points whose loads it notes.
constexpr size_t kPointsAhead = 4;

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

}  // namespace

void PileDispatcher::Dispatch(btBroadphasePair& ioPair, const btDispatcherInfo& inInfo) {
  const auto* a = static_cast<const btCollisionObject*>(ioPair.m_pProxy0->m_clientObject);
  const auto* b = static_cast<const btCollisionObject*>(ioPair.m_pProxy1->m_clientObject);
  if (!Collides(*a, *b)) return;
  const btCollisionObjectWrapper wrapA(nullptr, a->getCollisionShape(), a, a->getWorldTransform(), -1, -1);
  const btCollisionObjectWrapper wrapB(nullptr, b->getCollisionShape(), b, b->getWorldTransform(), -1, -1);
  if (ioPair.m_algorithm == nullptr)
    ioPair.m_algorithm = findAlgorithm(&wrapA, &wrapB, nullptr, BT_CONTACT_POINT_ALGORITHMS);
  if (ioPair.m_algorithm == nullptr) return;
  // The result as Bullet's two-wrapper constructor leaves it, no parts and no manifold, set up inline: that
  // constructor is out of line.
  btManifoldResult result;
  result.setBody0Wrap(&wrapA);
  result.setBody1Wrap(&wrapB);
  result.setShapeIdentifiersA(-1, -1);
  result.setShapeIdentifiersB(-1, -1);
  result.setPersistentManifold(nullptr);
  ioPair.m_algorithm->processCollision(&wrapA, &wrapB, inInfo, &result);
}

void PileDispatcher::dispatchAllCollisionPairs(btOverlappingPairCache* ioPairs,
                                               const btDispatcherInfo& inInfo, btDispatcher*) {
  // Bullet reaches each pair through a callback object, a near callback and a virtual test; in a pile most
  // pairs fail the test, and the calls around it cost more than the test itself.
  VELMORA_ASSERT(
      inInfo.m_dispatchFunc == btDispatcherInfo::DISPATCH_DISCRETE &&
          !inInfo.m_deterministicOverlappingPairs && getNearCallback() == &defaultNearCallback,
      "The pile dispatcher only does Bullet's default discrete dispatch in the broadphase's order");
  btBroadphasePairArray& array = ioPairs->getOverlappingPairArray();
  // No algorithm adds or removes a pair while they are dispatched: the array stays where it is.
  const std::span<btBroadphasePair> pairs(array.size() > 0 ? &array[0] : nullptr, array.size());
  // Most of the loop's time was the wait for each algorithm's first line: the pool scatters them. A pair's
  // algorithm (the two lines that every call reads) is read ahead while the pairs before it are dispatched;
  // a null one costs nothing. The last pairs have none to read ahead: they are a loop of their own, so that
  // no pair pays for the test.
  const size_t readingAhead = pairs.size() > kReadAhead ? pairs.size() - kReadAhead : 0;
  size_t i = 0;
  for (; i < readingAhead; ++i) {
    const btCollisionAlgorithm* ahead = pairs[i + kReadAhead].m_algorithm;
    ReadAhead(ahead);
    ReadAhead(ahead, kCacheLine);
    Dispatch(pairs[i], inInfo);
  }
  for (; i < pairs.size(); ++i)
    Dispatch(pairs[i], inInfo);
}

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
    Wake(*neighbour, WakeCause::Bared);
  mToWake.clear();
  std::erase(mMoving, body);
  mWorld.removeRigidBody(body->rigid.get());
  mBodies[ioObject.GetHandle().index].reset();
}

void BulletWorld::AddForce(Object& ioObject, Vec3 inForce) {
  Body* body = Find(ioObject);
  if (body == nullptr || body->type != BodyType::Dynamic) return;
  Wake(*body, WakeCause::Forced);
  body->force += inForce;
  body->forceSubsteps = kForceSubsteps;
}

void BulletWorld::AddTorque(Object& ioObject, Vec3 inTorque) {
  Body* body = Find(ioObject);
  if (body == nullptr || body->type != BodyType::Dynamic) return;
  Wake(*body, WakeCause::Forced);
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
    body->onPiece = false;
    body->onHeld = false;
    body->pinner = nullptr;
    body->pinLift = 0.0f;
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

std::span<btPersistentManifold* const> BulletWorld::Manifolds() {
  return {mDispatcher.getInternalManifoldPointer(), static_cast<size_t>(mDispatcher.getNumManifolds())};
}

void BulletWorld::ScanContacts() {
  // The loads read a body's second line (the lean's fields; the first pass has read its first) and its rigid
  // body's velocities, which may straddle two lines.
  auto readAheadLoaded = [](const Body& inBody) {
    ReadAhead(&inBody, kCacheLine);
    const btRigidBody& rigid = *inBody.rigid;
    ReadAhead(&rigid.getLinearVelocity());
    ReadAhead(&rigid.getAngularVelocity() + 1, -1);
  };
  mNextTouches.clear();
  // First the manifolds whose loads or touches matter are picked out, then their points are read: most
  // manifolds lie between two held bodies, and a read-ahead of every manifold's points would crowd out the
  // lines that are needed.
  mScanned.clear();
  const std::span<btPersistentManifold* const> manifolds = Manifolds();
  for (size_t m = 0; m < manifolds.size(); ++m) {
    // As in the dispatch, the wait for each manifold's line with its bodies and point count is read ahead.
    if (m + kManifoldsAhead < manifolds.size()) ReadAheadManifold(*manifolds[m + kManifoldsAhead]);
    btPersistentManifold* manifold = manifolds[m];
    if (manifold->getNumContacts() == 0) continue;
    auto* a = static_cast<Body*>(manifold->getBody0()->getUserPointer());
    auto* b = static_cast<Body*>(manifold->getBody1()->getUserPointer());
    // Between two held bodies the solver moved nothing: no load on them says anything about a rest.
    const bool loads = !Held(*a) || !Held(*b);
    const bool watched = Watched(*a) || Watched(*b);
    if (loads || watched) mScanned.push_back({manifold, a, b, manifold->getNumContacts(), loads, watched});
  }
  for (size_t i = 0; i < mScanned.size(); ++i) {
    // The manifold's line with its point count is read ahead with its points: the first pass has left it.
    if (i + kPointsAhead < mScanned.size()) {
      const Scanned& ahead = mScanned[i + kPointsAhead];
      ReadAheadManifold(*ahead.manifold);
      readAheadLoaded(*ahead.a);
      readAheadLoaded(*ahead.b);
      for (int p = 0; p < ahead.points; ++p) {
        const btManifoldPoint& point = ahead.manifold->getContactPoint(p);
        ReadAhead(&point.m_normalWorldOnB);
        ReadAhead(&point.m_appliedImpulse);
      }
    }
    const Scanned& scanned = mScanned[i];
    if (scanned.loads) NoteLoads(*scanned.manifold, *scanned.a, *scanned.b);
    if (scanned.watched) NoteTouch(*scanned.manifold, scanned.a, scanned.b);
  }
  // A piece asleep or frozen in a volume stays in it, whatever became of the pair's points.
  for (const Touch& touch : mTouches) {
    if (touch.trigger && !touch.first->rigid->isActive() && !touch.second->rigid->isActive())
      mNextTouches.push_back(touch);
  }
  std::sort(mNextTouches.begin(), mNextTouches.end());

  ReportTouchChanges();
  mTouches.swap(mNextTouches);
  WakePushed();
}

void BulletWorld::NoteTouch(btPersistentManifold& ioManifold, Body* inA, Body* inB) {
  const bool trigger = inA->trigger || inB->trigger;
  if (inA->serial > inB->serial) std::swap(inA, inB);
  Touch touch;
  touch.key = (static_cast<uint64_t>(inA->serial) << 32) | inB->serial;
  touch.trigger = trigger;
  const bool aFirst = trigger ? inA->trigger : inA->reportCollisions;
  touch.first = aFirst ? inA : inB;
  touch.second = aFirst ? inB : inA;
  const bool touched = std::binary_search(mTouches.begin(), mTouches.end(), touch);
  // Bullet skips pairs that both sleep; they are carried over below.
  if (trigger && !ioManifold.getBody0()->isActive() && !ioManifold.getBody1()->isActive()) return;
  // A contact starts when the shapes meet and lasts while the manifold keeps any point (they drift apart by
  // Bullet's breaking distance): a resting piece does not flicker in and out.
  bool meeting = false;
  for (int p = 0; p < ioManifold.getNumContacts() && !meeting; ++p)
    meeting = ioManifold.getContactPoint(p).getDistance() <= 0.0f;
  // A manifold keeps the points of deeper overlaps measured along older normals, so a piece falling through
  // a volume would seem to stay in it until the bounds part; a trigger's points are measured afresh each
  // substep.
  if (trigger) ioManifold.clearManifold();
  if (meeting || touched) mNextTouches.push_back(touch);
}

void BulletWorld::ReportTouchChanges() {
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
  stats.wakes = mWakes;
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

}  // namespace bullet

std::unique_ptr<PhysicsWorld> MakeBulletPhysics() {
  return std::make_unique<bullet::BulletWorld>();
}

BulletStats GetBulletStats(const PhysicsWorld& inWorld) {
  const auto* world = dynamic_cast<const bullet::BulletWorld*>(&inWorld);
  return world != nullptr ? world->GetStats() : BulletStats{};
}

}  // namespace velmora
