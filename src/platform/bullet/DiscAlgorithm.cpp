#include "platform/bullet/DiscAlgorithm.h"

#include <BulletCollision/CollisionDispatch/btActivatingCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btCollisionObjectWrapper.h>
#include <BulletCollision/NarrowPhaseCollision/btGjkEpaPenetrationDepthSolver.h>
#include <BulletCollision/NarrowPhaseCollision/btGjkPairDetector.h>
#include <BulletCollision/NarrowPhaseCollision/btVoronoiSimplexSolver.h>
#include <BulletDynamics/Dynamics/btRigidBody.h>
#include <LinearMath/btPoolAllocator.h>
#include <btBulletCollisionCommon.h>

#include <cmath>

#include "platform/Assert.h"
#include "platform/bullet/DiscContact.h"
#include "platform/bullet/VectorLanes.h"

namespace velmora::bullet {

namespace {

/// Contacts are kept this far apart (speculatively) so a falling coin is caught before it sinks in.
constexpr btScalar kContactReach = 0.02f;
/// How far (units, and radians) a pair's relative pose may drift before its contact is measured again. Kept
/// points ride on both bodies and are dropped once they drift apart by the reach; at half of it they stay. In
/// a pushed heap most touching pairs creep by 0.002 to 0.005 a step, and only a fifth of them need measuring
/// again; at the whole reach, kept points were lost and coins sank into the floor.
constexpr btScalar kSamePose = 0.5f * kContactReach;
/// Bodies turning faster than this (rad/s) have their contacts measured every step.
constexpr btScalar kCalmSpin = 1.0f;
/// A new point takes over the solver's impulses of an old one this close, so the pile does not restart
/// from nothing every step.
constexpr btScalar kWarmStartReach = 0.03f;

bool IsDisc(const btCollisionShape* inShape) {
  if (inShape->getShapeType() != CYLINDER_SHAPE_PROXYTYPE) return false;
  const auto* cylinder = static_cast<const btCylinderShape*>(inShape);
  const btVector3 core = cylinder->getHalfExtentsWithoutMargin();
  return cylinder->getUpAxis() == 1 && core.y() < 1e-4f && std::abs(core.x() - core.z()) < 1e-5f;
}

Disc MakeDisc(const btCollisionObjectWrapper& inWrap) {
  const auto* cylinder = static_cast<const btCylinderShape*>(inWrap.getCollisionShape());
  const btTransform& pose = inWrap.getWorldTransform();
  Disc disc;
  disc.centre = pose.getOrigin();
  disc.normal = pose.getBasis().getColumn(1);
  disc.axisX = pose.getBasis().getColumn(0);
  disc.radius = cylinder->getHalfExtentsWithoutMargin().x();
  disc.margin = cylinder->getMargin();
  return disc;
}

RoundBox MakeBox(const btCollisionObjectWrapper& inWrap) {
  const auto* box = static_cast<const btBoxShape*>(inWrap.getCollisionShape());
  RoundBox result;
  result.pose = inWrap.getWorldTransform();
  result.half = box->getHalfExtentsWithoutMargin();
  result.margin = box->getMargin();
  return result;
}

/// The other body's pose in the disc's frame, as far as telling whether the pair has moved needs it: its
/// origin and two axes (the third follows from them).
struct RelativePose {
  __m128 origin;
  __m128 axisX;
  __m128 axisY;
};

/// A RelativePose as kept between steps: plain vectors, since the algorithm lives in Bullet's pool, whose
/// blocks promise no 16-byte alignment.
struct KeptPose {
  btVector3 origin{0.0f, 0.0f, 0.0f};
  btVector3 axisX{1.0f, 0.0f, 0.0f};
  btVector3 axisY{0.0f, 1.0f, 0.0f};

  KeptPose& operator=(const RelativePose& inPose) {
    _mm_storeu_ps(origin.m_floats, inPose.origin);
    _mm_storeu_ps(axisX.m_floats, inPose.axisX);
    _mm_storeu_ps(axisY.m_floats, inPose.axisY);
    return *this;
  }
};

/// The parts of inDisc.inverseTimes(inOther) that RelativePose keeps, computed the same way.
RelativePose RelativeOf(const btTransform& inDisc, const btTransform& inOther) {
  const BasisLanes basis(inDisc.getBasis());
  const btMatrix3x3& other = inOther.getBasis();
  return {basis.LeftTimes(_mm_sub_ps(LoadLanes(inOther.getOrigin()), LoadLanes(inDisc.getOrigin()))),
          basis.LeftTimes(other[0].x(), other[1].x(), other[2].x()),
          basis.LeftTimes(other[0].y(), other[1].y(), other[2].y())};
}

/// RefreshContactPoints with both poses in lanes already. Bullet first brings every point up to date, then
/// judges them, last first. Judging a point reads nothing but that point, and a dropped point's place goes to
/// the last one, which has been judged already: so bringing each point up to date and judging it at once,
/// last first, drops the same points and leaves the others the same, with one pass over the points instead
/// of two. A processed-point callback, which nothing here sets, sees the points before it not yet up to date.
void Refresh(btPersistentManifold& ioManifold, const PoseLanes& inA, const PoseLanes& inB) {
  // The threshold is read once: Bullet's getter is out of line.
  const btScalar reach = ioManifold.getContactBreakingThreshold();
  for (int i = ioManifold.getNumContacts() - 1; i >= 0; --i) {
    btManifoldPoint& point = ioManifold.getContactPoint(i);
    const __m128 onA = inA.Moved(LoadLanes(point.m_localPointA));
    const __m128 onB = inB.Moved(LoadLanes(point.m_localPointB));
    const __m128 normal = LoadLanes(point.m_normalWorldOnB);
    _mm_storeu_ps(point.m_positionWorldOnA.m_floats, onA);
    _mm_storeu_ps(point.m_positionWorldOnB.m_floats, onB);
    const btScalar distance = Dot(_mm_sub_ps(onA, onB), normal);
    point.m_distance1 = distance;
    ++point.m_lifeTime;
    const bool kept =
        distance <= reach && !(Distance2(onB, _mm_sub_ps(onA, Scaled(normal, distance))) > reach * reach);
    if (!kept)
      ioManifold.removeContactPoint(i);
    else if (gContactProcessedCallback != nullptr)
      gContactProcessedCallback(point, const_cast<btCollisionObject*>(ioManifold.getBody0()),
                                const_cast<btCollisionObject*>(ioManifold.getBody1()));
  }
}

/// What a new contact point takes over from an old one nearby.
struct CarriedPoint {
  btVector3 localPointA;
  btVector3 normalWorldOnB;
  btScalar appliedImpulse = 0.0f;
  btScalar appliedImpulseLateral1 = 0.0f;
  btScalar appliedImpulseLateral2 = 0.0f;
  btScalar prevRHS = 0.0f;
  int lifeTime = 0;

  static CarriedPoint Of(const btManifoldPoint& inPoint) {
    return {inPoint.m_localPointA,
            inPoint.m_normalWorldOnB,
            inPoint.m_appliedImpulse,
            inPoint.m_appliedImpulseLateral1,
            inPoint.m_appliedImpulseLateral2,
            inPoint.m_prevRHS,
            inPoint.m_lifeTime};
  }
};

class DiscAlgorithm final : public btActivatingCollisionAlgorithm {
 public:
  DiscAlgorithm(const btCollisionAlgorithmConstructionInfo& inInfo, const btCollisionObjectWrapper* inBody0,
                const btCollisionObjectWrapper* inBody1)
      : btActivatingCollisionAlgorithm(inInfo, inBody0, inBody1),
        mManifold(inInfo.m_manifold),
        mShared(inInfo.m_manifold != nullptr),
        mBoxFirst(!IsDisc(inBody0->getCollisionShape())),
        mDiscDisc(IsDisc(inBody0->getCollisionShape()) && IsDisc(inBody1->getCollisionShape())) {
    const btScalar reach =
        Outreach(*inBody0->getCollisionShape()) + Outreach(*inBody1->getCollisionShape()) + kContactReach;
    mApart2 = reach * reach;
  }

  ~DiscAlgorithm() override {
    if (!mShared && mManifold != nullptr) m_dispatcher->releaseManifold(mManifold);
  }

  void processCollision(const btCollisionObjectWrapper* inBody0, const btCollisionObjectWrapper* inBody1,
                        const btDispatcherInfo& inInfo, btManifoldResult* ioResult) override {
    // Most pairs of a pile only share bounds, and their bounding spheres are apart; they pay for no more than
    // this test.
    const btScalar apart2 = Distance2(LoadLanes(inBody0->getWorldTransform().getOrigin()),
                                      LoadLanes(inBody1->getWorldTransform().getOrigin()));
    if (!mShared && apart2 >= mApart2) {
      Release();
      return;
    }
    Collide(inBody0, inBody1, inInfo, ioResult);
  }

  btScalar calculateTimeOfImpact(btCollisionObject*, btCollisionObject*, const btDispatcherInfo&,
                                 btManifoldResult*) override {
    return 1.0f;
  }

  void getAllContactManifolds(btManifoldArray& ioManifolds) override {
    if (mManifold != nullptr && !mShared) ioManifolds.push_back(mManifold);
  }

 private:
  [[gnu::noinline]] void Collide(const btCollisionObjectWrapper* inBody0,
                                 const btCollisionObjectWrapper* inBody1, const btDispatcherInfo& inInfo,
                                 btManifoldResult* ioResult) {
    const btCollisionObjectWrapper& discWrap = DiscOf(*inBody0, *inBody1);
    const btCollisionObjectWrapper& otherWrap = OtherOf(*inBody0, *inBody1);
    // Pieces that move together (a pile shoved as one, coins riding the pusher) keep their contact: while the
    // pair's relative pose stays within a hair of the one last measured, the points are only brought up to
    // date. Triggers measure afresh every step: the world clears their points to see who left.
    const RelativePose relative = RelativeOf(discWrap.getWorldTransform(), otherWrap.getWorldTransform());
    const bool sensing = !inBody0->getCollisionObject()->hasContactResponse() ||
                         !inBody1->getCollisionObject()->hasContactResponse();
    if (!mShared && mMeasured && !sensing && Calm(*inBody0) && Calm(*inBody1) &&
        Near(relative, mLastRelative)) {
      KeepContact(discWrap);
      return;
    }
    mLastRelative = relative;
    Remeasure(*inBody0, *inBody1, inInfo, *ioResult);
  }

  /// Measures the pair's contact afresh. Out of line, so that kept pairs do not pay for its stack frame.
  [[gnu::noinline]] void Remeasure(const btCollisionObjectWrapper& inBody0,
                                   const btCollisionObjectWrapper& inBody1, const btDispatcherInfo& inInfo,
                                   btManifoldResult& ioResult) {
    const btCollisionObjectWrapper& discWrap = DiscOf(inBody0, inBody1);
    DiscContact contact;
    const ContactResult result = Measure(discWrap, OtherOf(inBody0, inBody1), contact);
    mMeasured = result != ContactResult::TooDeep;

    // Most pairs of a pile only share bounds. Their manifold goes, so that Bullet's islands and solver never
    // see them; it comes back with the first point.
    const bool touching = result == ContactResult::TooDeep || contact.count > 0;
    if (!touching && !mShared) {
      Release();
      return;
    }
    if (mManifold == nullptr) {
      mManifold = m_dispatcher->getNewManifold(inBody0.getCollisionObject(), inBody1.getCollisionObject());
      mManifold->setContactBreakingThreshold(kContactReach);
    }
    ioResult.setPersistentManifold(mManifold);

    // The patch is rebuilt every time; the solver's impulses move over from the old points nearby.
    const int oldCount = mShared ? 0 : mManifold->getNumContacts();
    CarriedPoint old[MANIFOLD_CACHE_SIZE];
    for (int i = 0; i < oldCount; ++i)
      old[i] = CarriedPoint::Of(mManifold->getContactPoint(i));
    if (!mShared) mManifold->clearManifold();
    if (result == ContactResult::TooDeep)
      FindPenetration(inBody0, inBody1, inInfo, ioResult);
    else
      AddPoints(contact, ioResult);
    CarryImpulses(old, oldCount);
    if (mManifold->getNumContacts() > 0)
      mLocalNormal = discWrap.getWorldTransform().getBasis().transpose() *
                     mManifold->getContactPoint(0).m_normalWorldOnB;
  }

  /// The pair's disc and the body it meets, in whichever order Bullet put them.
  const btCollisionObjectWrapper& DiscOf(const btCollisionObjectWrapper& inBody0,
                                         const btCollisionObjectWrapper& inBody1) const {
    return mBoxFirst ? inBody1 : inBody0;
  }
  const btCollisionObjectWrapper& OtherOf(const btCollisionObjectWrapper& inBody0,
                                          const btCollisionObjectWrapper& inBody1) const {
    return mBoxFirst ? inBody0 : inBody1;
  }

  /// Brings the kept points of a pair that has not moved against itself up to date.
  void KeepContact(const btCollisionObjectWrapper& inDiscWrap) {
    if (mManifold == nullptr) return;
    const PoseLanes poseA(mManifold->getBody0()->getWorldTransform());
    const PoseLanes poseB(mManifold->getBody1()->getWorldTransform());
    const PoseLanes& disc = mManifold->getBody0() == inDiscWrap.getCollisionObject() ? poseA : poseB;
    // The pair may have turned as one: its shared normal turns with the disc.
    const __m128 normal = XyzLanes(disc.Turned(ToLanes(mLocalNormal)));
    for (int i = 0; i < mManifold->getNumContacts(); ++i)
      _mm_storeu_ps(mManifold->getContactPoint(i).m_normalWorldOnB.m_floats, normal);
    Refresh(*mManifold, poseA, poseB);
  }

  ContactResult Measure(const btCollisionObjectWrapper& inDiscWrap,
                        const btCollisionObjectWrapper& inOtherWrap, DiscContact& outContact) const {
    const Disc disc = MakeDisc(inDiscWrap);
    return mDiscDisc ? CollideDiscs(disc, MakeDisc(inOtherWrap), kContactReach, outContact)
                     : CollideDiscBox(disc, MakeBox(inOtherWrap), kContactReach, outContact);
  }

  /// Cores overlap only after a hard hit; Bullet's general algorithm finds the way out.
  static void FindPenetration(const btCollisionObjectWrapper& inBody0,
                              const btCollisionObjectWrapper& inBody1, const btDispatcherInfo& inInfo,
                              btManifoldResult& ioResult) {
    btVoronoiSimplexSolver simplex;
    btGjkEpaPenetrationDepthSolver penetration;
    btGjkPairDetector detector(static_cast<const btConvexShape*>(inBody0.getCollisionShape()),
                               static_cast<const btConvexShape*>(inBody1.getCollisionShape()), &simplex,
                               &penetration);
    btGjkPairDetector::ClosestPointInput input;
    input.m_transformA = inBody0.getWorldTransform();
    input.m_transformB = inBody1.getWorldTransform();
    detector.getClosestPoints(input, ioResult, inInfo.m_debugDraw);
  }

  void AddPoints(const DiscContact& inContact, btManifoldResult& ioResult) const {
    for (int i = 0; i < inContact.count; ++i) {
      if (mBoxFirst) {
        // The contact was found with the disc as A; Bullet's pair has the box first.
        const btVector3 onDisc = inContact.pointsOnB[i] + inContact.normalOnB * inContact.distances[i];
        ioResult.addContactPoint(-inContact.normalOnB, onDisc, inContact.distances[i]);
      } else {
        ioResult.addContactPoint(inContact.normalOnB, inContact.pointsOnB[i], inContact.distances[i]);
      }
    }
  }

  /// Each new point takes over the solver's impulses of the nearest old point that faces the same way.
  void CarryImpulses(const CarriedPoint* inOld, int inOldCount) {
    for (int i = 0; i < mManifold->getNumContacts() && inOldCount > 0; ++i) {
      btManifoldPoint& point = mManifold->getContactPoint(i);
      int nearest = -1;
      btScalar nearestDistance2 = kWarmStartReach * kWarmStartReach;
      for (int k = 0; k < inOldCount; ++k) {
        const btScalar distance2 = (inOld[k].localPointA - point.m_localPointA).length2();
        if (distance2 < nearestDistance2 && inOld[k].normalWorldOnB.dot(point.m_normalWorldOnB) > 0.9f) {
          nearestDistance2 = distance2;
          nearest = k;
        }
      }
      if (nearest < 0) continue;
      point.m_appliedImpulse = inOld[nearest].appliedImpulse;
      point.m_appliedImpulseLateral1 = inOld[nearest].appliedImpulseLateral1;
      point.m_appliedImpulseLateral2 = inOld[nearest].appliedImpulseLateral2;
      point.m_prevRHS = inOld[nearest].prevRHS;
      point.m_lifeTime = inOld[nearest].lifeTime + 1;
    }
  }

  /// The radius of a sphere about the shape's origin that holds it.
  static btScalar Outreach(const btCollisionShape& inShape) {
    if (inShape.getShapeType() == BOX_SHAPE_PROXYTYPE)
      return static_cast<const btBoxShape&>(inShape).getHalfExtentsWithMargin().length();
    const btVector3 core = static_cast<const btCylinderShape&>(inShape).getHalfExtentsWithoutMargin();
    return btVector3(core.x(), core.y(), 0.0f).length() + inShape.getMargin();
  }

  void Release() {
    if (mManifold != nullptr) m_dispatcher->releaseManifold(mManifold);
    mManifold = nullptr;
    mMeasured = false;
  }

  /// Kept points stay on the same spots of both bodies; a spinning body's contact wanders over it.
  static bool Calm(const btCollisionObjectWrapper& inBody) {
    const btRigidBody* rigid = btRigidBody::upcast(inBody.getCollisionObject());
    return rigid == nullptr || rigid->getAngularVelocity().length2() < kCalmSpin * kCalmSpin;
  }

  static bool Near(const RelativePose& inA, const KeptPose& inB) {
    const btScalar reach2 = kSamePose * kSamePose;
    return Distance2(inA.origin, LoadLanes(inB.origin)) < reach2 &&
           Distance2(inA.axisX, LoadLanes(inB.axisX)) < reach2 &&
           Distance2(inA.axisY, LoadLanes(inB.axisY)) < reach2;
  }

  KeptPose mLastRelative;                     ///< the pair's relative pose when its contact was last measured
  btVector3 mLocalNormal{0.0f, 1.0f, 0.0f};   ///< the contact normal then, in the disc's frame
  btPersistentManifold* mManifold = nullptr;  ///< null while the pair does not touch
  btScalar mApart2 = 0.0f;  ///< squared distance of the origins beyond which they cannot touch
  bool mShared = false;     ///< the manifold belongs to a compound's algorithm
  bool mMeasured = false;
  bool mBoxFirst = false;
  bool mDiscDisc = false;
};

}  // namespace

void DiscShape::getAabb(const btTransform& inPose, btVector3& outMin, btVector3& outMax) const {
  // A circle of radius r about axis n reaches r * sqrt(1 - n_i^2) along world axis i; the core's height adds
  // h * |n_i| and the rounding its margin all round. The three axes at once, each summed in this order; a
  // square root in lanes rounds as a single one does.
  const btVector3 core = getHalfExtentsWithoutMargin();
  const btMatrix3x3& basis = inPose.getBasis();
  const __m128 axis = _mm_setr_ps(basis[0].y(), basis[1].y(), basis[2].y(), 0.0f);
  // Not below zero, as std::max(0, x) has it: an axis a hair longer than unit gives 1 - n_i^2 just under it.
  const __m128 across =
      _mm_sqrt_ps(_mm_max_ps(_mm_sub_ps(_mm_set1_ps(1.0f), _mm_mul_ps(axis, axis)), _mm_setzero_ps()));
  const __m128 along = _mm_andnot_ps(_mm_set1_ps(-0.0f), axis);
  const __m128 reach = XyzLanes(
      _mm_add_ps(_mm_add_ps(Scaled(across, core.x()), Scaled(along, core.y())), _mm_set1_ps(getMargin())));
  const __m128 origin = LoadLanes(inPose.getOrigin());
  outMin = Vector(_mm_sub_ps(origin, reach));
  outMax = Vector(_mm_add_ps(origin, reach));
}

void RefreshContactPoints(btPersistentManifold& ioManifold, const btTransform& inA, const btTransform& inB) {
  Refresh(ioManifold, PoseLanes(inA), PoseLanes(inB));
}

btCollisionAlgorithm* DiscCollisions::CreateFunc::CreateCollisionAlgorithm(
    btCollisionAlgorithmConstructionInfo& inInfo, const btCollisionObjectWrapper* inBody0,
    const btCollisionObjectWrapper* inBody1) {
  const btCollisionShape* first = inBody0->getCollisionShape();
  const btCollisionShape* second = inBody1->getCollisionShape();
  const bool discs = (IsDisc(first) || first->getShapeType() == BOX_SHAPE_PROXYTYPE) &&
                     (IsDisc(second) || second->getShapeType() == BOX_SHAPE_PROXYTYPE) &&
                     (IsDisc(first) || IsDisc(second));
  if (!discs) return fallback->CreateCollisionAlgorithm(inInfo, inBody0, inBody1);
  void* memory = inInfo.m_dispatcher1->allocateCollisionAlgorithm(sizeof(DiscAlgorithm));
  return new (memory) DiscAlgorithm(inInfo, inBody0, inBody1);
}

DiscCollisions::DiscCollisions(btCollisionDispatcher& ioDispatcher,
                               btCollisionConfiguration& inConfiguration) {
  // Bullet's pool hands out blocks of one size, too small ones silently in release builds.
  VELMORA_ASSERT(static_cast<int>(sizeof(DiscAlgorithm)) <=
                     inConfiguration.getCollisionAlgorithmPool()->getElementSize(),
                 "The disc algorithm must fit Bullet's collision algorithm pool");
  mDiscDisc.fallback =
      inConfiguration.getCollisionAlgorithmCreateFunc(CYLINDER_SHAPE_PROXYTYPE, CYLINDER_SHAPE_PROXYTYPE);
  mDiscBox.fallback =
      inConfiguration.getCollisionAlgorithmCreateFunc(CYLINDER_SHAPE_PROXYTYPE, BOX_SHAPE_PROXYTYPE);
  mBoxDisc.fallback =
      inConfiguration.getCollisionAlgorithmCreateFunc(BOX_SHAPE_PROXYTYPE, CYLINDER_SHAPE_PROXYTYPE);
  ioDispatcher.registerCollisionCreateFunc(CYLINDER_SHAPE_PROXYTYPE, CYLINDER_SHAPE_PROXYTYPE, &mDiscDisc);
  ioDispatcher.registerCollisionCreateFunc(CYLINDER_SHAPE_PROXYTYPE, BOX_SHAPE_PROXYTYPE, &mDiscBox);
  ioDispatcher.registerCollisionCreateFunc(BOX_SHAPE_PROXYTYPE, CYLINDER_SHAPE_PROXYTYPE, &mBoxDisc);
}

}  // namespace velmora::bullet
