#include <gtest/gtest.h>

#include <btBulletCollisionCommon.h>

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

}  // namespace
}  // namespace velmora::bullet
