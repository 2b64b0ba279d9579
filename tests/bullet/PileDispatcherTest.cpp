/*
 * Runs Bullet's collision detection over small worlds of overlapping boxes and records the pairs
 * that reach the box-box algorithm, so the tests can compare dispatch decisions and order.
 * BoxWorld registers RecordingCreate for box pairs, and each algorithm it makes appends one line
 * per processed pair to the world's journal. Detect clears that journal, runs one pass and returns
 * a copy. Because the dispatcher type is a template parameter, PileDispatcher and Bullet's own
 * dispatcher can be fed the same scene and their journals compared.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/bullet/BulletWorld.h"

namespace velmora::bullet {
namespace {

using Journal = std::vector<std::string>;

// Writes the pair of every collision it is asked to process, so a test sees which pairs were dispatched and
// in what order, and what the result it was handed holds: the two wrappers, no manifold yet, and the parts
// and distance threshold that a contact point found through it would carry.
class RecordingAlgorithm final : public btCollisionAlgorithm {
 public:
  RecordingAlgorithm(const btCollisionAlgorithmConstructionInfo& inInfo, Journal& ioJournal)
      : btCollisionAlgorithm(inInfo), mJournal(ioJournal) {}

  void processCollision(const btCollisionObjectWrapper* inBody0, const btCollisionObjectWrapper* inBody1,
                        const btDispatcherInfo&, btManifoldResult* ioResult) override {
    // This has to be read before the manifold is attached below, since attaching one makes the
    // last condition false.
    const bool fresh = ioResult->getBody0Wrap() == inBody0 && ioResult->getBody1Wrap() == inBody1 &&
                       ioResult->getPersistentManifold() == nullptr;
    // The fourth argument is the contact breaking threshold. Bullet drops points deeper than it in
    // the separating sense, and -0.01 is under 1.0, so the point added below is kept and index 0
    // is valid. The bodies go in the wrappers' order, so the part numbers aren't swapped.
    btPersistentManifold manifold(inBody0->getCollisionObject(), inBody1->getCollisionObject(), 0, 1.0f,
                                  1.0f);
    ioResult->setPersistentManifold(&manifold);
    ioResult->addContactPoint(btVector3(0.0f, 1.0f, 0.0f), inBody1->getWorldTransform().getOrigin(), -0.01f);
    const btManifoldPoint& point = manifold.getContactPoint(0);
    mJournal.push_back(Name(*inBody0) + "+" + Name(*inBody1) + (fresh ? " fresh" : " used") + " parts " +
                       std::to_string(point.m_partId0) + " " + std::to_string(point.m_index0) + " " +
                       std::to_string(point.m_partId1) + " " + std::to_string(point.m_index1) + " within " +
                       std::to_string(ioResult->m_closestPointDistanceThreshold));
  }
  btScalar calculateTimeOfImpact(btCollisionObject*, btCollisionObject*, const btDispatcherInfo&,
                                 btManifoldResult*) override {
    // A fraction of 1 is Bullet's way of saying that nothing is hit before the end of the step.
    return 1.0f;
  }
  // Reports none, as the only manifold is a local of processCollision and is gone when that
  // returns.
  void getAllContactManifolds(btManifoldArray&) override {}

 private:
  static std::string Name(const btCollisionObjectWrapper& inBody) {
    // The index is the order of insertion, set in BoxWorld::Add, so the same box has the same name
    // in two worlds filled alike. Addresses would differ between them.
    return std::to_string(inBody.getCollisionObject()->getUserIndex());
  }
  Journal& mJournal;
};

struct RecordingCreate final : btCollisionAlgorithmCreateFunc {
  explicit RecordingCreate(Journal& ioJournal) : journal(ioJournal) {}
  btCollisionAlgorithm* CreateCollisionAlgorithm(btCollisionAlgorithmConstructionInfo& inInfo,
                                                 const btCollisionObjectWrapper*,
                                                 const btCollisionObjectWrapper*) override {
    // The storage comes from the dispatcher because Bullet destroys the algorithm in place and
    // hands the memory back to the dispatcher. Plain new would not match that release.
    void* memory = inInfo.m_dispatcher1->allocateCollisionAlgorithm(sizeof(RecordingAlgorithm));
    return new (memory) RecordingAlgorithm(inInfo, journal);
  }
  Journal& journal;
};

/// What a body is to the dispatcher, as the pile's world sets it up.
enum class Role { Static, FrozenInPlace, Asleep, Awake, Carrier, OtherCarrier, Rider, OtherRider };

// A bare collision world of boxes on the given dispatcher; every box lies on the others.
template <typename Dispatcher>
class BoxWorld {
 public:
  BoxWorld() { mDispatcher.registerCollisionCreateFunc(BOX_SHAPE_PROXYTYPE, BOX_SHAPE_PROXYTYPE, &mCreate); }
  // Members are destroyed in reverse order, so mObjects goes before mWorld. Without this removal
  // the world's destructor would reach collision objects already freed.
  ~BoxWorld() {
    for (const auto& object : mObjects)
      mWorld.removeCollisionObject(object.get());
  }

  void Add(Role inRole, btVector3 inPlace = {0.0f, 0.0f, 0.0f}) {
    auto body = std::make_unique<Body>();
    auto object = std::make_unique<btCollisionObject>();
    object->setCollisionShape(&mShape);
    object->setWorldTransform(btTransform(btQuaternion::getIdentity(), inPlace));
    object->setUserPointer(body.get());
    object->setUserIndex(static_cast<int>(mObjects.size()));
    // Must follow setUserPointer, because Dress replaces that pointer for the two carrier roles.
    Dress(inRole, *body, *object);
    mWorld.addCollisionObject(object.get());
    // Moving the owners into the vectors leaves the bodies and objects at the same addresses, so
    // the raw pointers held by Bullet stay valid as the vectors grow.
    mBodies.push_back(std::move(body));
    mObjects.push_back(std::move(object));
  }

  /// The pairs dispatched by one pass of collision detection.
  Journal Detect() {
    mJournal.clear();
    mWorld.performDiscreteCollisionDetection();
    return mJournal;
  }

  // Asks the dispatcher directly, without the broadphase or a detection pass.
  bool Needs(int inA, int inB) {
    return mDispatcher.needsCollision(mObjects[inA].get(), mObjects[inB].get());
  }

  btCollisionObject& Object(int inIndex) { return *mObjects[inIndex]; }

 private:
  void Dress(Role inRole, Body& ioBody, btCollisionObject& ioObject) {
    const bool kinematic = inRole == Role::Carrier || inRole == Role::OtherCarrier;
    const bool rider = inRole == Role::Rider || inRole == Role::OtherRider;
    ioBody.type = kinematic                ? BodyType::Kinematic
                  : inRole == Role::Static ? BodyType::Static
                                           : BodyType::Dynamic;
    ioBody.frozen = inRole == Role::FrozenInPlace || rider;
    if (rider) ioBody.carrier = inRole == Role::Rider ? &mCarrier : &mOtherCarrier;
    // The carrier's object points to the shared member rather than the body made in Add, so it is
    // the very address a rider's carrier field holds. With separate bodies, a pusher and its own
    // rider could not be matched by pointer.
    if (kinematic) ioObject.setUserPointer(inRole == Role::Carrier ? &mCarrier : &mOtherCarrier);
    int flags = 0;
    if (Held(ioBody) && !kinematic) flags |= btCollisionObject::CF_STATIC_OBJECT;
    if (kinematic || rider) flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
    ioObject.setCollisionFlags(flags);
    // A rider is frozen yet not counted as still: it gets DISABLE_DEACTIVATION like its carrier,
    // while a piece frozen in place sleeps.
    const bool still = inRole == Role::Static || inRole == Role::FrozenInPlace || inRole == Role::Asleep;
    ioObject.forceActivationState(still                ? ISLAND_SLEEPING
                                  : kinematic || rider ? DISABLE_DEACTIVATION
                                                       : ACTIVE_TAG);
  }

  // Declaration order matters from here: the journal precedes the creator that refers to it, and
  // the configuration, dispatcher and broadphase precede the world built on them, so each outlives
  // its user.
  Journal mJournal;
  btDefaultCollisionConfiguration mConfiguration;
  Dispatcher mDispatcher{&mConfiguration};
  RecordingCreate mCreate{mJournal};
  btDbvtBroadphase mBroadphase;
  btCollisionWorld mWorld{&mDispatcher, &mBroadphase, &mConfiguration};
  // Half extents, so each box is one unit wide.
  btBoxShape mShape{btVector3(0.5f, 0.5f, 0.5f)};
  Body mCarrier{.type = BodyType::Kinematic};
  Body mOtherCarrier{.type = BodyType::Kinematic};
  std::vector<std::unique_ptr<Body>> mBodies;
  std::vector<std::unique_ptr<btCollisionObject>> mObjects;
};

TEST(PileDispatcher, DispatchesExactlyThePairsThatCanCollide) {
  struct Case {
    const char* reason;
    Role a;
    Role b;
    bool dispatched;
  };
  const Case cases[] = {
      {.reason = "scenery under a frozen piece",
       .a = Role::Static,
       .b = Role::FrozenInPlace,
       .dispatched = false},
      {.reason = "two frozen pieces",
       .a = Role::FrozenInPlace,
       .b = Role::FrozenInPlace,
       .dispatched = false},
      {.reason = "two pieces asleep", .a = Role::Asleep, .b = Role::Asleep, .dispatched = false},
      {.reason = "a moving piece on a frozen one",
       .a = Role::FrozenInPlace,
       .b = Role::Awake,
       .dispatched = true},
      {.reason = "a moving piece on one asleep", .a = Role::Awake, .b = Role::Asleep, .dispatched = true},
      {.reason = "a moving piece on the floor", .a = Role::Static, .b = Role::Awake, .dispatched = true},
      {.reason = "two moving pieces", .a = Role::Awake, .b = Role::Awake, .dispatched = true},
      {.reason = "the pusher and its rider", .a = Role::Carrier, .b = Role::Rider, .dispatched = false},
      {.reason = "two riders of one pusher", .a = Role::Rider, .b = Role::Rider, .dispatched = false},
      {.reason = "riders of two carriers", .a = Role::Rider, .b = Role::OtherRider, .dispatched = true},
      {.reason = "a pusher and another's rider",
       .a = Role::OtherCarrier,
       .b = Role::Rider,
       .dispatched = true},
      {.reason = "a rider and a moving piece", .a = Role::Rider, .b = Role::Awake, .dispatched = true},
      {.reason = "a rider and a frozen piece",
       .a = Role::FrozenInPlace,
       .b = Role::Rider,
       .dispatched = true},
      {.reason = "the pusher against the scenery", .a = Role::Carrier, .b = Role::Static, .dispatched = true},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.reason);
    // A new world for each row keeps cached pairs out and makes the two boxes 0 and 1. Both sit at
    // the origin, so the broadphase finds them overlapping and only the dispatcher can leave the
    // pair out.
    BoxWorld<PileDispatcher> world;
    world.Add(row.a);
    world.Add(row.b);
    EXPECT_EQ(world.Detect().size(), row.dispatched ? 1u : 0u);
    // The direct query has to agree with what the pass dispatched.
    EXPECT_EQ(world.Needs(0, 1), row.dispatched);
  }
}

TEST(PileDispatcher, LeavesOutPairsToldToIgnoreEachOther) {
  BoxWorld<PileDispatcher> world;
  world.Add(Role::Awake);
  world.Add(Role::Awake);
  // Two awake boxes are dispatched in the table above, so an empty journal here comes from the
  // ignore request, which is made on box 0 alone.
  world.Object(0).setIgnoreCollisionCheck(&world.Object(1), true);
  EXPECT_TRUE(world.Detect().empty());
}

TEST(PileDispatcher, DispatchesInBulletsOrder) {
  // A row of moving boxes, each overlapping the next two: the pair order decides the order of the manifolds,
  // and with it the solver's, so it must be Bullet's own.
  BoxWorld<PileDispatcher> pile;
  BoxWorld<btCollisionDispatcher> stock;
  for (int i = 0; i < 12; ++i) {
    const btVector3 place(0.45f * static_cast<btScalar>(i), 0.0f, 0.0f);
    pile.Add(Role::Awake, place);
    stock.Add(Role::Awake, place);
  }
  const Journal dispatched = pile.Detect();
  // Boxes one unit wide stand 0.45 apart, so neighbours at 0.45 and 0.9 overlap and those at 1.35
  // don't: 11 + 10 = 21 pairs.
  EXPECT_EQ(dispatched.size(), 21u);
  // Compares whole lines in sequence, so the state of each result, its part numbers and its
  // threshold must match as well as the pair order.
  EXPECT_EQ(dispatched, stock.Detect());
}

}  // namespace
}  // namespace velmora::bullet
