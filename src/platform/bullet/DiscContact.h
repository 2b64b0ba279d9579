#pragma once

// Exact contacts for flat discs (coins), against each other and against boxes. Bullet finds these with its
// general convex algorithm one point per step; here the closest features are found directly and the whole
// contact patch (up to four points) is produced every step.

#include <LinearMath/btTransform.h>

namespace velmora::bullet {

/// A thin cylinder taken as a flat disc of radius `radius` rounded by `margin`.
struct Disc {
  btVector3 centre{0.0f, 0.0f, 0.0f};
  btVector3 normal{0.0f, 1.0f, 0.0f};  ///< unit axis of the disc
  btVector3 axisX{1.0f, 0.0f, 0.0f};   ///< a unit direction in its plane that turns with it
  btScalar radius = 0.31f;             ///< of the flat core
  btScalar margin = 0.04f;             ///< rounding all round the core
};

/// A box of core half extents `half` rounded by `margin`.
struct RoundBox {
  btTransform pose = btTransform::getIdentity();
  btVector3 half{0.5f, 0.5f, 0.5f};
  btScalar margin = 0.04f;
};

/// The contact of shape A with shape B: a shared normal pointing from B to A, and points on B's surface, each
/// with its separation along the normal (negative where the shapes overlap).
struct DiscContact {
  static constexpr int kMaxPoints = 4;
  btVector3 normalOnB{0.0f, 1.0f, 0.0f};
  btVector3 pointsOnB[kMaxPoints];
  btScalar distances[kMaxPoints] = {};
  int count = 0;
};

/// Outcome of a contact query.
enum class ContactResult {
  Found,     ///< the points of the patch closer than the limit (possibly none)
  TooDeep,   ///< the cores overlap: the caller must find the penetration another way
  Separate,  ///< farther apart than the limit
};

/// The contact of two discs: points whose separation is below inMaxDistance.
ContactResult CollideDiscs(const Disc& inA, const Disc& inB, btScalar inMaxDistance, DiscContact& outContact);

/// The contact of a disc (A) with a box (B).
ContactResult CollideDiscBox(const Disc& inA, const RoundBox& inB, btScalar inMaxDistance,
                             DiscContact& outContact);

/// The closest points of the cores, for checks: false when the cores overlap.
bool ClosestDiscDisc(const Disc& inA, const Disc& inB, btVector3& outOnA, btVector3& outOnB);
bool ClosestDiscBox(const Disc& inA, const RoundBox& inB, btVector3& outOnA, btVector3& outOnB);

}  // namespace velmora::bullet
