#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <utility>

#include "platform/bullet/DiscAlgorithm.h"
#include "platform/bullet/DiscContact.h"

namespace velmora::bullet {
namespace {

constexpr btScalar kReach = 0.05f;
constexpr btScalar kPi = 3.14159265f;

// The coin of the game: radius 0.35 and half-height 0.04, a flat core of 0.31 rounded by 0.04.
Disc Coin(btVector3 inCentre, btQuaternion inRotation = btQuaternion::getIdentity()) {
  const btMatrix3x3 basis(inRotation);
  Disc disc;
  disc.centre = inCentre;
  disc.normal = basis.getColumn(1);
  disc.axisX = basis.getColumn(0);
  return disc;
}

RoundBox Box(btVector3 inCentre, btVector3 inOuterHalf,
             btQuaternion inRotation = btQuaternion::getIdentity()) {
  RoundBox box;
  box.pose = btTransform(inRotation, inCentre);
  box.half = inOuterHalf - btVector3(0.04f, 0.04f, 0.04f);
  return box;
}

btQuaternion Tilt(btScalar inDegrees, btVector3 inAxis = {1.0f, 0.0f, 0.0f}) {
  return btQuaternion(inAxis.normalized(), inDegrees * kPi / 180.0f);
}

btVector3 NearestOnDisc(const Disc& inDisc, const btVector3& inPoint) {
  btVector3 offset = inPoint - inDisc.centre;
  offset -= inDisc.normal * offset.dot(inDisc.normal);
  if (offset.length() > inDisc.radius) offset *= inDisc.radius / offset.length();
  return inDisc.centre + offset;
}

btVector3 NearestOnBox(const RoundBox& inBox, const btVector3& inPoint) {
  btVector3 local = inBox.pose.invXform(inPoint);
  for (int i = 0; i < 3; ++i)
    local[i] = std::clamp(local[i], -inBox.half[i], inBox.half[i]);
  return inBox.pose(local);
}

// The gap between two cores found the slow way: a dense grid of points of the disc, each measured exactly
// to the other core. The direction is from the disc to the other shape.
struct Sampled {
  btScalar distance = BT_LARGE_FLOAT;
  btVector3 direction{0.0f, 0.0f, 0.0f};
};

/// How finely the slow way samples: fine to check, coarse to place a pose.
struct Grid {
  int rings = 40;
  int spokes = 480;
};
constexpr Grid kFine{};
constexpr Grid kCoarse{8, 96};

template <class Nearest>
void SampleDisc(const Disc& inDisc, Nearest&& inNearest, bool inFlip, const Grid& inGrid, Sampled& ioBest) {
  const btVector3 axisY = inDisc.normal.cross(inDisc.axisX);
  const int rings = inGrid.rings;
  const int spokes = inGrid.spokes;
  for (int r = 0; r <= rings; ++r) {
    const btScalar radius = inDisc.radius * static_cast<btScalar>(r) / rings;
    for (int k = 0; k < (r == 0 ? 1 : spokes); ++k) {
      const btScalar angle = 2.0f * kPi * static_cast<btScalar>(k) / spokes;
      const btVector3 point =
          inDisc.centre + (inDisc.axisX * std::cos(angle) + axisY * std::sin(angle)) * radius;
      const btVector3 other = inNearest(point);
      const btScalar distance = (other - point).length();
      if (distance < ioBest.distance) {
        ioBest.distance = distance;
        ioBest.direction =
            distance > 1e-6f ? (other - point) / distance * (inFlip ? -1.0f : 1.0f) : btVector3();
      }
    }
  }
}

Sampled SampleDiscs(const Disc& inA, const Disc& inB, const Grid& inGrid) {
  Sampled best;
  auto toB = [&](const btVector3& inPoint) { return NearestOnDisc(inB, inPoint); };
  auto toA = [&](const btVector3& inPoint) { return NearestOnDisc(inA, inPoint); };
  SampleDisc(inA, toB, false, inGrid, best);
  SampleDisc(inB, toA, true, inGrid, best);
  return best;
}

Sampled SampleDiscBox(const Disc& inA, const RoundBox& inB, const Grid& inGrid) {
  Sampled best;
  auto toB = [&](const btVector3& inPoint) { return NearestOnBox(inB, inPoint); };
  SampleDisc(inA, toB, false, inGrid, best);
  // The box's corners and edges can come closest to the disc's face.
  const int steps = inGrid.spokes / 2;
  for (int axis = 0; axis < 3; ++axis) {
    for (int corner = 0; corner < 4; ++corner) {
      btVector3 local;
      local[(axis + 1) % 3] = (corner & 1) != 0 ? inB.half[(axis + 1) % 3] : -inB.half[(axis + 1) % 3];
      local[(axis + 2) % 3] = (corner & 2) != 0 ? inB.half[(axis + 2) % 3] : -inB.half[(axis + 2) % 3];
      for (int i = 0; i <= steps; ++i) {
        local[axis] = inB.half[axis] * (2.0f * static_cast<btScalar>(i) / steps - 1.0f);
        const btVector3 point = inB.pose(local);
        const btVector3 other = NearestOnDisc(inA, point);
        const btScalar distance = (point - other).length();
        if (distance < best.distance) {
          best.distance = distance;
          best.direction = distance > 1e-6f ? (point - other) / distance : btVector3();
        }
      }
    }
  }
  return best;
}

btScalar CoreDistance(const Disc& inDisc, const btVector3& inPoint) {
  return (NearestOnDisc(inDisc, inPoint) - inPoint).length();
}

btScalar CoreDistance(const RoundBox& inBox, const btVector3& inPoint) {
  return (NearestOnBox(inBox, inPoint) - inPoint).length();
}

/// How far the core reaches along a direction.
btScalar Support(const Disc& inDisc, const btVector3& inDirection) {
  const btScalar across = inDirection.dot(inDisc.normal);
  return inDisc.centre.dot(inDirection) + inDisc.radius * std::sqrt(std::max(0.0f, 1.0f - across * across));
}

btScalar Support(const RoundBox& inBox, const btVector3& inDirection) {
  btScalar reach = inBox.pose.getOrigin().dot(inDirection);
  for (int axis = 0; axis < 3; ++axis)
    reach += inBox.half[axis] * std::abs(inBox.pose.getBasis().getColumn(axis).dot(inDirection));
  return reach;
}

Sampled Sample(const Disc& inA, const Disc& inB, const Grid& inGrid = kFine) {
  return SampleDiscs(inA, inB, inGrid);
}

Sampled Sample(const Disc& inA, const RoundBox& inB, const Grid& inGrid = kFine) {
  return SampleDiscBox(inA, inB, inGrid);
}

ContactResult Collide(const Disc& inA, const Disc& inB, DiscContact& outContact) {
  return CollideDiscs(inA, inB, kReach, outContact);
}

ContactResult Collide(const Disc& inA, const RoundBox& inB, DiscContact& outContact) {
  return CollideDiscBox(inA, inB, kReach, outContact);
}

// Checks a contact against the sampled gap: the deepest point's separation; the normal, whose separating
// gap (the cores' extents along it) must equal the gap, as it does only along the true one; and that every
// point lies on both rounded surfaces (a point on B, pushed along the normal by its separation, lands on A).
template <class ShapeB>
void CheckContact(const DiscContact& inContact, const Disc& inA, const ShapeB& inB) {
  const Sampled sampled = Sample(inA, inB);
  const btScalar margins = inA.margin + inB.margin;
  ASSERT_GT(inContact.count, 0);
  btScalar deepest = BT_LARGE_FLOAT;
  for (int i = 0; i < inContact.count; ++i) {
    deepest = std::min(deepest, inContact.distances[i]);
    const btVector3 onB = inContact.pointsOnB[i];
    const btVector3 onA = onB + inContact.normalOnB * inContact.distances[i];
    EXPECT_NEAR(CoreDistance(inB, onB), inB.margin, 4e-3f) << "point " << i << " is on B's surface";
    EXPECT_NEAR(CoreDistance(inA, onA), inA.margin, 4e-3f) << "point " << i << " is on A's surface";
  }
  EXPECT_NEAR(deepest, sampled.distance - margins, 3e-3f);
  const btVector3 fromAToB = -inContact.normalOnB;
  const btScalar gapAlongNormal = -Support(inB, -fromAToB) - Support(inA, fromAToB);
  EXPECT_NEAR(gapAlongNormal, sampled.distance, 3e-3f) << "the normal separates the cores, from B to A";
}

/// B placed along a line until the rounded shapes are the given gap apart (negative: overlapping).
struct Placement {
  btVector3 from;
  btVector3 along;
  btScalar gap;
};

template <class Shape, class Make>
Shape Place(const Disc& inA, const Placement& inPlacement, Make&& inMake) {
  btScalar near = 0.0f;
  btScalar far = 3.0f;
  for (int step = 0; step < 24; ++step) {
    const btScalar middle = 0.5f * (near + far);
    const Shape shape = inMake(inPlacement.from + inPlacement.along.normalized() * middle);
    (Sample(inA, shape, kCoarse).distance - inA.margin - shape.margin < inPlacement.gap ? near : far) =
        middle;
  }
  return inMake(inPlacement.from + inPlacement.along.normalized() * (0.5f * (near + far)));
}

struct DiscPairCase {
  const char* reason;
  btQuaternion turnA;
  btQuaternion turnB;
  Placement placement;
  ContactResult result;
  int minPoints;  ///< at least this many points in the patch
};

const btQuaternion kFlat = btQuaternion::getIdentity();

// A coin's bounds hold its whole rounded outline and touch it on all six sides: sampled over the rim and
// the rounding, the outline reaches every face of the box to within a hair.
TEST(DiscShape, BoundsAreTheTightBoxOfTheOutline) {
  DiscShape shape(btVector3(0.35f, 0.04f, 0.35f));
  shape.setMargin(0.04f);
  const btQuaternion poses[] = {btQuaternion::getIdentity(), btQuaternion(btVector3(0, 1, 0), kPi / 4.0f),
                                Tilt(30.0f), Tilt(90.0f, {0.0f, 0.0f, 1.0f}),
                                Tilt(55.0f, {1.0f, 0.0f, 1.0f}) * btQuaternion(btVector3(0, 1, 0), 0.7f)};
  for (const btQuaternion& rotation : poses) {
    const btTransform pose(rotation, btVector3(1.0f, -2.0f, 0.5f));
    btVector3 low;
    btVector3 high;
    shape.getAabb(pose, low, high);
    const Disc disc = Coin(pose.getOrigin(), rotation);
    btVector3 reachedLow(BT_LARGE_FLOAT, BT_LARGE_FLOAT, BT_LARGE_FLOAT);
    btVector3 reachedHigh = -reachedLow;
    const btVector3 axisY = disc.normal.cross(disc.axisX);
    for (int i = 0; i < 720; ++i) {
      const btScalar angle = 2.0f * kPi * static_cast<btScalar>(i) / 720.0f;
      const btVector3 rim =
          disc.centre + (disc.axisX * std::cos(angle) + axisY * std::sin(angle)) * disc.radius;
      for (int axis = 0; axis < 3; ++axis) {
        // The rounding's farthest point from a rim point along an axis is the margin itself.
        reachedLow[axis] = std::min(reachedLow[axis], rim[axis] - disc.margin);
        reachedHigh[axis] = std::max(reachedHigh[axis], rim[axis] + disc.margin);
      }
    }
    for (int axis = 0; axis < 3; ++axis) {
      EXPECT_LE(low[axis], reachedLow[axis] + 1e-5f) << "axis " << axis;
      EXPECT_GE(high[axis], reachedHigh[axis] - 1e-5f) << "axis " << axis;
      EXPECT_NEAR(low[axis], reachedLow[axis], 1e-3f) << "axis " << axis;
      EXPECT_NEAR(high[axis], reachedHigh[axis], 1e-3f) << "axis " << axis;
    }
  }
}

TEST(DiscContact, PairsOfDiscsMatchTheSampledGap) {
  const btVector3 up(0, 1, 0);
  const DiscPairCase cases[] = {
      {"stacked, pressed together", kFlat, kFlat, {{0, 0, 0}, up, -0.01f}, ContactResult::Found, 4},
      {"stacked, turned", kFlat, Tilt(40, up), {{0, 0, 0}, up, -0.002f}, ContactResult::Found, 4},
      {"stacked, offset by a radius", kFlat, kFlat, {{0.35f, 0, 0.1f}, up, -0.005f}, ContactResult::Found, 4},
      {"stacked, rims barely over each other",
       kFlat,
       kFlat,
       {{0.6f, 0, 0}, up, -0.003f},
       ContactResult::Found,
       2},
      {"stacked with a slight tilt", kFlat, Tilt(3), {{0.1f, 0, 0}, up, -0.004f}, ContactResult::Found, 1},
      {"speculative, just apart", kFlat, kFlat, {{0.2f, 0, 0}, up, 0.01f}, ContactResult::Found, 4},
      {"tilted onto a face", kFlat, Tilt(30), {{0.1f, 0, 0}, up, -0.006f}, ContactResult::Found, 1},
      {"standing on a face", kFlat, Tilt(88), {{0.05f, 0, 0}, up, -0.004f}, ContactResult::Found, 1},
      {"side by side on one level",
       kFlat,
       kFlat,
       {{0, 0, 0}, {1, 0, 0.03f}, -0.01f},
       ContactResult::Found,
       1},
      {"side by side, one a little higher",
       kFlat,
       kFlat,
       {{0, 0.03f, 0}, {1, 0, 1}, -0.004f},
       ContactResult::Found,
       1},
      {"rim on rim, crossed and upright",
       Tilt(90),
       Tilt(90, {0, 0, 1}),
       {{0, 0, 0}, up, -0.01f},
       ContactResult::Found,
       1},
      {"rim on rim, skewed",
       kFlat,
       Tilt(60, {1, 0, 1}),
       {{0.55f, 0, 0.1f}, {0, 1, 0.2f}, -0.008f},
       ContactResult::Found,
       1},
      {"leaning on the other's rim",
       kFlat,
       Tilt(-25, {0, 0, 1}),
       {{0.5f, 0, 0}, up, -0.005f},
       ContactResult::Found,
       1},
      // Rim against rim with the nearest pair well round from the points facing each other's centre: the
      // search slides along a rim to it.
      {"side by side, both tipped a little",
       Tilt(5, {0, 0, 1}),
       Tilt(-8),
       {{0, 0, 0}, {1, 0.05f, 0.3f}, -0.003f},
       ContactResult::Found,
       1},
      {"rim by rim, skewed and apart",
       kFlat,
       Tilt(50, {1, 0, 1}),
       {{0, 0, 0}, {1, 0.4f, 0.2f}, 0.005f},
       ContactResult::Found,
       1},
      {"apart", kFlat, Tilt(10), {{0, 0, 0}, {1, 0.2f, 0}, 0.1f}, ContactResult::Separate, 0},
      {"stacked, apart", kFlat, kFlat, {{0, 0, 0}, up, 0.12f}, ContactResult::Separate, 0},
      {"cores cut through each other", kFlat, Tilt(45), {{0.1f, 0, 0}, up, -0.2f}, ContactResult::TooDeep, 0},
      {"coplanar cores overlapping", kFlat, kFlat, {{0, 0, 0}, {1, 0, 0}, -0.12f}, ContactResult::TooDeep, 0},
  };
  for (const DiscPairCase& c : cases) {
    SCOPED_TRACE(c.reason);
    const Disc a = Coin({0, 0, 0}, c.turnA);
    const Disc b = Place<Disc>(a, c.placement, [&](const btVector3& inAt) { return Coin(inAt, c.turnB); });
    DiscContact contact;
    const ContactResult result = Collide(a, b, contact);
    EXPECT_EQ(result, c.result);
    if (result != ContactResult::Found || c.result != ContactResult::Found) continue;
    EXPECT_GE(contact.count, c.minPoints);
    CheckContact(contact, a, b);
  }
}

/// The disc placed along a line until its gap to the box is the given one.
Disc PlaceDisc(const RoundBox& inBox, const Placement& inPlacement, const btQuaternion& inTurn) {
  auto at = [&](btScalar inDistance) {
    return Coin(inPlacement.from + inPlacement.along.normalized() * inDistance, inTurn);
  };
  btScalar near = 0.0f;
  btScalar far = 3.0f;
  for (int step = 0; step < 24; ++step) {
    const btScalar middle = 0.5f * (near + far);
    (Sample(at(middle), inBox, kCoarse).distance - 0.08f < inPlacement.gap ? near : far) = middle;
  }
  return at(0.5f * (near + far));
}

struct DiscBoxCase {
  const char* reason;
  btQuaternion turnDisc;
  RoundBox box;
  Placement placement;  ///< of the disc, against the box
  ContactResult result;
  int minPoints;
};

TEST(DiscContact, DiscsOnBoxesMatchTheSampledGap) {
  const btVector3 up(0, 1, 0);
  const RoundBox floor = Box({0, -0.5f, 0}, {5, 0.5f, 5});
  // The pusher: its top at y 0.5, its front face at z 1.
  const RoundBox pusher = Box({0, 0.15f, 3}, {4.95f, 0.35f, 2});
  const RoundBox corner = Box({0, 0, 0}, {0.5f, 0.5f, 0.5f}, Tilt(45, {1, 0, 0}) * Tilt(35.26f, {0, 0, 1}));
  const RoundBox turned = Box({0, 0, 0}, {1, 0.5f, 1}, Tilt(30, up));
  const RoundBox spike = Box({0, 0, 0}, {0.5f, 0.5f, 0.14f}, Tilt(45, {0, 0, 1}));
  const DiscBoxCase cases[] = {
      {"flat on the floor", Tilt(17, up), floor, {{0.3f, 0, 0.2f}, up, -0.005f}, ContactResult::Found, 4},
      {"tilted on the floor", Tilt(20), floor, {{0, 0, 0}, up, -0.006f}, ContactResult::Found, 1},
      {"flat over the front edge", kFlat, floor, {{0, 0, 4.9f}, up, -0.002f}, ContactResult::Found, 4},
      {"flat, far over the front edge", kFlat, floor, {{0, 0, 5.25f}, up, -0.002f}, ContactResult::Found, 2},
      {"tipping over the front edge", Tilt(15), floor, {{0, 0, 5.1f}, up, -0.004f}, ContactResult::Found, 2},
      {"lying against the pusher face",
       kFlat,
       pusher,
       {{0.2f, 0.04f, 1}, {0, 0, -1}, -0.006f},
       ContactResult::Found,
       1},
      {"upright against the pusher face",
       Tilt(90),
       pusher,
       {{0.2f, 0.36f, 1}, {0, 0, -1}, -0.004f},
       ContactResult::Found,
       4},
      {"over the pusher's top front edge",
       kFlat,
       pusher,
       {{0, 0, 1.1f}, up, -0.003f},
       ContactResult::Found,
       4},
      {"leaning on the pusher's top front edge",
       Tilt(-35),
       pusher,
       {{0, 0.414f, 0.877f}, {0, 0.82f, -0.57f}, -0.005f},
       ContactResult::Found,
       2},
      {"on a box corner", kFlat, corner, {{0.02f, 0, 0}, up, -0.004f}, ContactResult::Found, 1},
      {"rim on the pusher's top front edge, skewed",
       Tilt(60, {1, 0, 1}),
       pusher,
       {{0.3f, 0.5f, 1.0f}, {0.3f, 0.6f, -0.7f}, -0.003f},
       ContactResult::Found,
       1},
      {"upright, rim against a turned box's upright edge",
       Tilt(30, up) * Tilt(90),
       turned,
       {{0, 0, 0}, {1, 0, 0.2f}, -0.003f},
       ContactResult::Found,
       1},
      {"on a turned box", kFlat, turned, {{0.3f, 0, 0}, up, -0.004f}, ContactResult::Found, 4},
      {"standing on its rim on the floor",
       Tilt(90, {0, 0, 1}),
       floor,
       {{0, 0, 0}, up, -0.004f},
       ContactResult::Found,
       1},
      {"above the floor", kFlat, floor, {{0, 0, 0}, up, 0.2f}, ContactResult::Separate, 0},
      {"in front of the pusher",
       kFlat,
       pusher,
       {{0, 0.04f, 1}, {0, 0, -1}, 0.2f},
       ContactResult::Separate,
       0},
      {"sunk into the floor", kFlat, floor, {{0, -0.2f, 0}, up, -0.15f}, ContactResult::TooDeep, 0},
      {"impaled on a short box edge, the rim clear",
       kFlat,
       spike,
       {{0, 0.65f, 0}, up, -0.2f},
       ContactResult::TooDeep,
       0},
  };
  for (const DiscBoxCase& c : cases) {
    SCOPED_TRACE(c.reason);
    const RoundBox& box = c.box;
    const Disc a = PlaceDisc(box, c.placement, c.turnDisc);
    DiscContact contact;
    const ContactResult result = Collide(a, box, contact);
    EXPECT_EQ(result, c.result);
    if (result != ContactResult::Found || c.result != ContactResult::Found) continue;
    EXPECT_GE(contact.count, c.minPoints);
    CheckContact(contact, a, box);
  }
}

btQuaternion RandomRotation(std::mt19937& ioDraw) {
  std::normal_distribution<float> normal;
  btQuaternion q(normal(ioDraw), normal(ioDraw), normal(ioDraw), normal(ioDraw));
  return q.normalized();
}

/// The gap between two rounded discs as the full search finds it, without the contact's limit; TooDeep's
/// pairs count as touching.
btScalar SearchedGap(const Disc& inA, const Disc& inB) {
  btVector3 onA;
  btVector3 onB;
  if (!ClosestDiscDisc(inA, inB, onA, onB)) return -BT_LARGE_FLOAT;
  return (onB - onA).length() - inA.margin - inB.margin;
}

// Pairs whose cores are shown beyond the contact's reach end before the rim searches; those a hair inside it
// must still be searched. Each pose puts B along a random direction from A, where the full search gives the
// row's gap, and the contact must agree with that search on which side of the reach the pair lies.
TEST(DiscContact, PairsShownApartAreApartByTheFullSearch) {
  struct GapCase {
    const char* reason;
    btScalar beyondReach;  ///< the gap less the contact's reach
  };
  const GapCase cases[] = {
      {"inside the reach", -2e-3f}, {"a hair inside the reach", -2e-4f}, {"a hair beyond the reach", 2e-4f},
      {"beyond the reach", 2e-3f},  {"far beyond the reach", 0.03f},
  };
  std::mt19937 draw(5);
  std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
  for (const GapCase& c : cases) {
    SCOPED_TRACE(c.reason);
    for (int i = 0; i < 60; ++i) {
      SCOPED_TRACE(testing::Message() << "pose " << i);
      const Disc a = Coin({0, 0, 0}, RandomRotation(draw));
      const btQuaternion turn = RandomRotation(draw);
      const btVector3 along = btVector3(unit(draw), unit(draw), unit(draw)).normalized();
      btScalar near = 0.0f;
      btScalar far = 3.0f;
      for (int step = 0; step < 32; ++step) {
        const btScalar middle = 0.5f * (near + far);
        (SearchedGap(a, Coin(along * middle, turn)) < kReach + c.beyondReach ? near : far) = middle;
      }
      const Disc b = Coin(along * far, turn);
      DiscContact contact;
      const ContactResult result = Collide(a, b, contact);
      EXPECT_EQ(result, SearchedGap(a, b) >= kReach ? ContactResult::Separate : ContactResult::Found);
    }
  }
}

// Poses of a pile nobody thought of: the closest pair must never be missed nor its side mistaken. Each pose
// puts B along a random direction from A, at the distance that gives a drawn gap.
TEST(DiscContactSlowTest, RandomPosesMatchTheSampledGap) {
  std::mt19937 draw(11);
  std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
  std::uniform_real_distribution<float> wanted(-0.07f, 0.045f);
  for (int i = 0; i < 400; ++i) {
    SCOPED_TRACE(testing::Message() << "pose " << i);
    const Disc a = Coin({0, 0, 0}, RandomRotation(draw));
    const btQuaternion turn = RandomRotation(draw);
    const Placement placement{{0, 0, 0}, btVector3(unit(draw), unit(draw), unit(draw)), wanted(draw)};
    DiscContact contact;
    if (i % 2 == 0) {
      const Disc b = Place<Disc>(a, placement, [&](const btVector3& inAt) { return Coin(inAt, turn); });
      const ContactResult result = Collide(a, b, contact);
      if (Sample(a, b).distance < 2e-3f) {
        EXPECT_EQ(result, ContactResult::TooDeep);
        continue;
      }
      ASSERT_EQ(result, ContactResult::Found);
      CheckContact(contact, a, b);
    } else {
      const RoundBox b = Place<RoundBox>(a, placement, [&](const btVector3& inAt) {
        return Box(inAt, {0.5f, 0.3f, 0.4f}, turn);
      });
      const ContactResult result = Collide(a, b, contact);
      if (Sample(a, b).distance < 2e-3f) {
        EXPECT_EQ(result, ContactResult::TooDeep);
        continue;
      }
      ASSERT_EQ(result, ContactResult::Found);
      CheckContact(contact, a, b);
    }
  }
}

}  // namespace
}  // namespace velmora::bullet
