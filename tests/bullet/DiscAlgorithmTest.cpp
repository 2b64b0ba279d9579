#include <gtest/gtest.h>

#include <btBulletCollisionCommon.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <memory>

#include "platform/bullet/DiscAlgorithm.h"

namespace velmora::bullet {
namespace {

/// Two coins, one lying on the other, in a bare collision world with the disc contacts.
class StackedCoins {
 public:
  StackedCoins() {
    // Bullet shrinks a thin cylinder's margin to a tenth of its height; the world sets a coin's margin back.
    mShape.setMargin(0.04f);
    for (btCollisionObject& coin : mCoins) {
      coin.setCollisionShape(&mShape);
      mWorld.addCollisionObject(&coin);
    }
    mCoins[1].setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(0.0f, kHeight, 0.0f)));
  }
  ~StackedCoins() {
    for (btCollisionObject& coin : mCoins)
      mWorld.removeCollisionObject(&coin);
  }
  StackedCoins(const StackedCoins&) = delete;
  StackedCoins& operator=(const StackedCoins&) = delete;

  /// Turns the upper coin about its centre.
  void TurnUpper(const btVector3& inAxis, btScalar inAngle) {
    btTransform pose = mCoins[1].getWorldTransform();
    pose.setRotation(btQuaternion(inAxis, inAngle));
    mCoins[1].setWorldTransform(pose);
  }

  const btPersistentManifold& Detect() {
    mWorld.performDiscreteCollisionDetection();
    EXPECT_EQ(mDispatcher.getNumManifolds(), 1);
    return *mDispatcher.getManifoldByIndexInternal(0);
  }

  /// The gap between the coins' cores: their margins and a little more.
  static constexpr btScalar kHeight = 0.085f;

 private:
  btDefaultCollisionConfiguration mConfiguration;
  btCollisionDispatcher mDispatcher{&mConfiguration};
  DiscCollisions mDiscs{mDispatcher, mConfiguration};
  btDbvtBroadphase mBroadphase;
  btCollisionWorld mWorld{&mDispatcher, &mBroadphase, &mConfiguration};
  DiscShape mShape{btVector3(0.35f, 0.04f, 0.35f)};
  btCollisionObject mCoins[2];
};

// A pair whose contact was kept while it held still must be measured again once one coin turns further than
// the keep allows, about any axis: a turn changes where the coins touch even where their centres stay.
TEST(DiscAlgorithm, ATurnedPairIsMeasuredAgain) {
  struct Case {
    const char* reason;
    btVector3 axis;
  };
  const Case cases[] = {
      {.reason = "tipped about its x axis", .axis = btVector3(1.0f, 0.0f, 0.0f)},
      {.reason = "tipped about its z axis", .axis = btVector3(0.0f, 0.0f, 1.0f)},
      {.reason = "tipped about a slant", .axis = btVector3(1.0f, 0.0f, 1.0f).normalized()},
  };
  // Small enough that the centres stay within the keep's reach of each other in either coin's frame.
  constexpr btScalar angle = 0.08f;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reason);
    StackedCoins kept;
    kept.Detect();
    kept.TurnUpper(c.axis, angle);
    const btPersistentManifold& turned = kept.Detect();

    StackedCoins fresh;
    fresh.TurnUpper(c.axis, angle);
    const btPersistentManifold& measured = fresh.Detect();

    ASSERT_EQ(turned.getNumContacts(), measured.getNumContacts());
    for (int i = 0; i < turned.getNumContacts(); ++i) {
      EXPECT_EQ(turned.getContactPoint(i).getDistance(), measured.getContactPoint(i).getDistance());
      EXPECT_EQ(turned.getContactPoint(i).m_normalWorldOnB, measured.getContactPoint(i).m_normalWorldOnB);
    }
  }
}

/// Whether two values are the same bit for bit (a vector's fourth lane included).
template <typename T>
bool SameBits(const T& inA, const T& inB) {
  return std::memcmp(&inA, &inB, sizeof(T)) == 0;
}

// The kept points' refresh must be Bullet's own bit for bit: the solver starts from the positions and
// distances it leaves, and it must drop the same points and leave the rest in the same order.
TEST(DiscAlgorithm, RefreshesKeptPointsAsBulletDoes) {
  constexpr btScalar kThreshold = 0.02f;
  constexpr int kMaxPoints = 4;
  struct Case {
    const char* reason;
    int count;
    int kept;
    btScalar depths[kMaxPoints];  ///< along the normal; beyond kThreshold a point is dropped
    btScalar slides[kMaxPoints];  ///< sideways; beyond kThreshold a point is dropped
  };
  const Case cases[] = {
      {.reason = "resting points stay",
       .count = 4,
       .kept = 4,
       .depths = {-0.005f, -0.001f, 0.004f, -0.012f},
       .slides = {0.001f, 0.0f, 0.003f, 0.0005f}},
      {.reason = "a point lifted beyond the threshold goes",
       .count = 4,
       .kept = 3,
       .depths = {-0.005f, 0.03f, 0.004f, -0.012f},
       .slides = {0.001f, 0.0f, 0.003f, 0.0005f}},
      {.reason = "a point slid further than the threshold goes",
       .count = 4,
       .kept = 3,
       .depths = {-0.005f, -0.001f, 0.004f, -0.012f},
       .slides = {0.001f, 0.0f, 0.025f, 0.0005f}},
      {.reason = "the first and last points go, the others move up",
       .count = 4,
       .kept = 2,
       .depths = {0.05f, -0.001f, 0.004f, 0.04f},
       .slides = {0.001f, 0.0f, 0.003f, 0.0005f}},
      {.reason = "every point goes",
       .count = 3,
       .kept = 0,
       .depths = {0.05f, -0.001f, 0.004f},
       .slides = {0.001f, 0.04f, 0.03f}},
      {.reason = "a point just within the threshold stays",
       .count = 2,
       .kept = 2,
       .depths = {0.0198f, -0.001f},
       .slides = {0.001f, 0.0198f}},
      {.reason = "a single point stays", .count = 1, .kept = 1, .depths = {-0.007f}, .slides = {0.002f}},
  };
  // The points were found a step before the bodies reached the poses they are refreshed at; the poses turn
  // through many angles, so that any change in the order of the sums would show in some last bit.
  constexpr int kTurns = 24;
  auto turned = [](int inTurn, btScalar inFirst) {
    return btQuaternion(btVector3(1.0f, 2.0f, -0.5f).normalized(),
                        inFirst + 0.37f * static_cast<btScalar>(inTurn));
  };
  const btVector3 normal = btVector3(0.1f, 0.97f, -0.2f).normalized();
  const btVector3 across = normal.cross(btVector3(1.0f, 0.0f, 0.0f)).normalized();
  for (int turn = 0; turn < kTurns; ++turn)
    for (const Case& c : cases) {
      SCOPED_TRACE(c.reason);
      SCOPED_TRACE(turn);
      const btTransform foundA(turned(turn, 0.6999f), btVector3(0.3099f, 1.27f, -0.43f));
      const btTransform poseA(turned(turn, 0.7f), btVector3(0.31f, 1.27f, -0.43f));
      const btTransform poseB(turned(-turn, -2.1f), btVector3(0.52f, 1.11f, -0.17f));
      const btTransform& foundB = poseB;
      btCollisionObject a;
      btCollisionObject b;
      btPersistentManifold theirs(&a, &b, 0, kThreshold, kThreshold);
      for (int i = 0; i < c.count; ++i) {
        const btVector3 onA(0.3f - 0.11f * static_cast<btScalar>(i), 1.2f + 0.013f * static_cast<btScalar>(i),
                            -0.3f + 0.07f * static_cast<btScalar>(i * i));
        const btVector3 onB = onA - normal * c.depths[i] + across * c.slides[i];
        btManifoldPoint point(foundA.invXform(onA), foundB.invXform(onB), normal, c.depths[i]);
        point.m_appliedImpulse = 0.1f * static_cast<btScalar>(i + 1);
        point.m_lifeTime = i;
        theirs.addManifoldPoint(point);
      }
      btPersistentManifold ours = theirs;
      theirs.refreshContactPoints(poseA, poseB);
      RefreshContactPoints(ours, poseA, poseB);

      EXPECT_EQ(theirs.getNumContacts(), c.kept);
      ASSERT_EQ(ours.getNumContacts(), theirs.getNumContacts());
      for (int i = 0; i < ours.getNumContacts(); ++i) {
        SCOPED_TRACE(i);
        const btManifoldPoint& mine = ours.getContactPoint(i);
        const btManifoldPoint& bullet = theirs.getContactPoint(i);
        EXPECT_TRUE(SameBits(mine.m_localPointA, bullet.m_localPointA));
        EXPECT_TRUE(SameBits(mine.m_positionWorldOnA, bullet.m_positionWorldOnA));
        EXPECT_TRUE(SameBits(mine.m_positionWorldOnB, bullet.m_positionWorldOnB));
        EXPECT_TRUE(SameBits(mine.m_distance1, bullet.m_distance1));
        EXPECT_EQ(mine.m_lifeTime, bullet.m_lifeTime);
        EXPECT_EQ(mine.m_appliedImpulse, bullet.m_appliedImpulse);
      }
    }
}

// The broadphase pairs bodies by their bounds and orders the pairs by them: the bounds in lanes must be the
// per-axis sums bit for bit, down to poses whose axis lies along a world axis or a hair off unit length.
TEST(DiscShape, BoundsInLanesAreThePerAxisSums) {
  // A core with height (a coin's has none), so that every term of the sums counts.
  DiscShape shape(btVector3(0.35f, 0.13f, 0.35f));
  shape.setMargin(0.04f);
  // The bounds as worked out one axis at a time.
  auto perAxis = [&shape](const btTransform& inPose, btVector3& outMin, btVector3& outMax) {
    const btVector3 core = shape.getHalfExtentsWithoutMargin();
    const btVector3 axis = inPose.getBasis().getColumn(1);
    btVector3 reach(0.0f, 0.0f, 0.0f);
    for (int i = 0; i < 3; ++i)
      reach[i] = core.x() * std::sqrt(std::max(btScalar(0), 1.0f - axis[i] * axis[i])) +
                 core.y() * std::abs(axis[i]) + shape.getMargin();
    outMin = inPose.getOrigin() - reach;
    outMax = inPose.getOrigin() + reach;
  };
  struct Case {
    const char* reason;
    btMatrix3x3 basis;
    btVector3 origin;
  };
  const btScalar over = 1.0f + 4.0f * FLT_EPSILON;
  const Case cases[] = {
      {.reason = "lying flat", .basis = btMatrix3x3::getIdentity(), .origin = {1.0f, -2.0f, 0.5f}},
      {.reason = "on its rim, axis along x",
       .basis = btMatrix3x3(0, 1, 0, -1, 0, 0, 0, 0, 1),
       .origin = {-3.25f, 0.125f, 7.0f}},
      {.reason = "upside down, axis with negative zeros",
       .basis = btMatrix3x3(1, -0.0f, 0, 0, -1, 0, 0, -0.0f, -1),
       .origin = {0.0f, -0.0f, 1e-3f}},
      {.reason = "axis a hair longer than unit",
       .basis = btMatrix3x3(1, 0, 0, 0, over, 0, 0, 0, 1),
       .origin = {0.3f, 0.7f, -0.9f}},
      {.reason = "axis a hair off a world axis",
       .basis = btMatrix3x3(btQuaternion(btVector3(1.0f, 0.0f, 1.0f).normalized(), 1e-4f)),
       .origin = {12.5f, 3.0f, -40.0f}},
  };
  auto expectSame = [&](const btTransform& inPose) {
    btVector3 low;
    btVector3 high;
    shape.getAabb(inPose, low, high);
    btVector3 expectedLow;
    btVector3 expectedHigh;
    perAxis(inPose, expectedLow, expectedHigh);
    for (int i = 0; i < 3; ++i) {
      EXPECT_TRUE(SameBits(low[i], expectedLow[i]))
          << "axis " << i << ": " << low[i] << " " << expectedLow[i];
      EXPECT_TRUE(SameBits(high[i], expectedHigh[i]))
          << "axis " << i << ": " << high[i] << " " << expectedHigh[i];
    }
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reason);
    expectSame(btTransform(c.basis, c.origin));
  }
  // Turned through many angles, so that a change in the order of the sums would show in some last bit.
  for (int turn = 0; turn < 360; ++turn) {
    SCOPED_TRACE(turn);
    const btQuaternion rotation(btVector3(0.3f, 1.0f, -0.8f).normalized(),
                                0.0173f * static_cast<btScalar>(turn));
    expectSame(
        btTransform(rotation * btQuaternion(btVector3(1.0f, 0.0f, 0.0f), 0.01f * static_cast<btScalar>(turn)),
                    btVector3(0.37f * static_cast<btScalar>(turn), -1.3f, 0.05f)));
  }
}

}  // namespace
}  // namespace velmora::bullet
