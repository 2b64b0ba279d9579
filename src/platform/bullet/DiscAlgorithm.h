#pragma once

#include <BulletCollision/CollisionDispatch/btCollisionCreateFunc.h>
#include <BulletCollision/CollisionShapes/btCylinderShape.h>

class btCollisionConfiguration;
class btCollisionDispatcher;
class btPersistentManifold;
class btTransform;

namespace velmora::bullet {

/// A cylinder standing on its y axis whose bounds are the tight box of its true outline. Bullet bounds a
/// cylinder as a turned box, half as wide again for a coin turned 45 degrees about its axis, and every such
/// overlap in a pile costs the broadphase and the narrow phase a pair.
class DiscShape final : public btCylinderShape {
 public:
  explicit DiscShape(const btVector3& inHalfExtents) : btCylinderShape(inHalfExtents) {}

  void getAabb(const btTransform& inPose, btVector3& outMin, btVector3& outMax) const override;
};

/// btPersistentManifold::refreshContactPoints(inA, inB): brings every point's world positions and distance up
/// to date and drops the points that drifted beyond the manifold's breaking threshold. The same operations in
/// the same order as Bullet's, four lanes at a time, so every point comes out bit for bit as Bullet's would.
void RefreshContactPoints(btPersistentManifold& ioManifold, const btTransform& inA, const btTransform& inB);

/// Makes Bullet use the exact disc contacts of DiscContact.h for pairs of a flat cylinder (a coin: a core of
/// no height, rounded by its margin) with another such cylinder or a box. Other pairs keep Bullet's own
/// algorithms. Must outlive the dispatcher's use of it.
class DiscCollisions {
 public:
  DiscCollisions(btCollisionDispatcher& ioDispatcher, btCollisionConfiguration& inConfiguration);
  DiscCollisions(const DiscCollisions&) = delete;
  DiscCollisions& operator=(const DiscCollisions&) = delete;

  struct CreateFunc final : btCollisionAlgorithmCreateFunc {
    btCollisionAlgorithmCreateFunc* fallback = nullptr;  ///< Bullet's own for this pair of shape types
    btCollisionAlgorithm* CreateCollisionAlgorithm(btCollisionAlgorithmConstructionInfo& inInfo,
                                                   const btCollisionObjectWrapper* inBody0,
                                                   const btCollisionObjectWrapper* inBody1) override;
  };

 private:
  CreateFunc mDiscDisc;
  CreateFunc mDiscBox;
  CreateFunc mBoxDisc;
};

}  // namespace velmora::bullet
