#pragma once

// The straightforward way to simulate a scene's pieces, for comparison: a plain Bullet world with Bullet's
// stock shapes and default settings, stepped in 2 substeps per 1/60 s frame. It copies the bodies of a loaded
// scene; the caller moves its kinematic bodies and puts back pieces that left the field.

#include <cmath>
#include <functional>
#include <memory>
#include <vector>

#include <btBulletDynamicsCommon.h>

#include "platform/Scene.h"

namespace velmora::bench {

struct Box {
  btTransform pose;
  btVector3 half;
};

// A piece whose centre lies inside a floor, wall or pusher box went through it.
inline bool InsideAny(const std::vector<Box>& inBoxes, const btVector3& inPoint) {
  for (const Box& box : inBoxes) {
    const btVector3 local = box.pose.invXform(inPoint);
    if (std::abs(local.x()) < box.half.x() - 0.03f && std::abs(local.y()) < box.half.y() - 0.03f &&
        std::abs(local.z()) < box.half.z() - 0.03f)
      return true;
  }
  return false;
}

// The static and kinematic boxes of a scene as they stand now.
inline std::vector<Box> SceneBoxes(const Scene& inScene) {
  std::vector<Box> boxes;
  inScene.ForEachObject([&](Object& inObject) {
    const BodyDef* def = inObject.GetBodyDef();
    if (def == nullptr || def->type == BodyType::Dynamic || def->isTrigger ||
        def->shape.type != ShapeType::Box)
      return;
    const Vec3 p = inObject.GetWorldPosition();
    const Quat q = inObject.GetWorldRotation();
    const Vec3 h = def->shape.halfExtents;
    boxes.push_back(
        {btTransform(btQuaternion(q.x, q.y, q.z, q.w), btVector3(p.x, p.y, p.z)), btVector3(h.x, h.y, h.z)});
  });
  return boxes;
}

class StockWorld {
 public:
  /// Copies every non-trigger body of the scene, in creation order.
  explicit StockWorld(const Scene& inScene) {
    mWorld.setGravity({0.0f, -9.81f, 0.0f});
    inScene.ForEachObject([this](Object& inObject) {
      const BodyDef* def = inObject.GetBodyDef();
      if (def == nullptr || def->isTrigger || inObject.IsDestroyed()) return;
      Add(inObject, *def);
    });
  }

  ~StockWorld() {
    for (Entry& entry : mEntries)
      mWorld.removeRigidBody(entry.body.get());
  }

  /// One frame: kinematic bodies are posed where the callback puts them, then 2 substeps of 1/120 s.
  void StepFrame(const std::function<void(Object&, btTransform&)>& inPoseKinematic) {
    for (Entry& entry : mEntries) {
      if (entry.type != BodyType::Kinematic) continue;
      btTransform pose;
      entry.motion->getWorldTransform(pose);
      inPoseKinematic(*entry.object, pose);
      entry.motion->setWorldTransform(pose);
    }
    mWorld.stepSimulation(1.0f / 60.0f, 2, 1.0f / 120.0f);
  }

  /// Visits every dynamic body with the object it was copied from.
  template <class F>
  void ForEachPiece(F&& inVisit) {
    for (Entry& entry : mEntries) {
      if (entry.type == BodyType::Dynamic) inVisit(*entry.object, *entry.body);
    }
  }

  /// Visits every static and kinematic box with its world pose and half extents (compounds part by part).
  template <class F>
  void ForEachBox(F&& inVisit) const {
    for (const Entry& entry : mEntries) {
      if (entry.type == BodyType::Dynamic) continue;
      VisitBoxes(entry.body->getCollisionShape(), entry.body->getWorldTransform(), inVisit);
    }
  }

  /// The static and kinematic boxes as they stand now, for the through-a-box check.
  std::vector<Box> Boxes() const {
    std::vector<Box> boxes;
    ForEachBox([&](const btTransform& inPose, const btVector3& inHalf) {
      boxes.push_back({inPose, inHalf});
    });
    return boxes;
  }

  /// Puts a piece back in at a point, at rest, as a pocket's piece is dropped back along the strip.
  static void PutBack(btRigidBody& ioBody, const btVector3& inAt) {
    btTransform pose = btTransform::getIdentity();
    pose.setOrigin(inAt);
    ioBody.setWorldTransform(pose);
    ioBody.getMotionState()->setWorldTransform(pose);
    ioBody.setLinearVelocity({0.0f, 0.0f, 0.0f});
    ioBody.setAngularVelocity({0.0f, 0.0f, 0.0f});
    ioBody.activate();
  }

  int CountAwake() const {
    int awake = 0;
    for (const Entry& entry : mEntries)
      awake += entry.type == BodyType::Dynamic && entry.body->isActive() ? 1 : 0;
    return awake;
  }

 private:
  struct Entry {
    Object* object = nullptr;
    BodyType type = BodyType::Static;
    std::unique_ptr<btDefaultMotionState> motion;
    std::unique_ptr<btRigidBody> body;
  };

  template <class F>
  static void VisitBoxes(const btCollisionShape* inShape, const btTransform& inPose, F& inVisit) {
    if (inShape->isCompound()) {
      const auto* compound = static_cast<const btCompoundShape*>(inShape);
      for (int i = 0; i < compound->getNumChildShapes(); ++i)
        VisitBoxes(compound->getChildShape(i), inPose * compound->getChildTransform(i), inVisit);
    } else if (inShape->getShapeType() == BOX_SHAPE_PROXYTYPE) {
      inVisit(inPose, static_cast<const btBoxShape*>(inShape)->getHalfExtentsWithMargin());
    }
  }

  btCollisionShape* MakeShape(const ShapeDef& inDef) {
    std::unique_ptr<btCollisionShape> shape;
    const btVector3 half(inDef.halfExtents.x, inDef.halfExtents.y, inDef.halfExtents.z);
    if (inDef.type == ShapeType::Compound) {
      auto compound = std::make_unique<btCompoundShape>();
      for (const ShapeDef& child : inDef.children) {
        const btQuaternion rotation(child.rotation.x, child.rotation.y, child.rotation.z, child.rotation.w);
        const btVector3 offset(child.offset.x, child.offset.y, child.offset.z);
        compound->addChildShape(btTransform(rotation, offset), MakeShape(child));
      }
      shape = std::move(compound);
    } else if (inDef.type == ShapeType::Cylinder) {
      shape = std::make_unique<btCylinderShape>(btVector3(half.x(), half.y(), half.x()));
    } else {
      shape = std::make_unique<btBoxShape>(half);
    }
    mShapes.push_back(std::move(shape));
    return mShapes.back().get();
  }

  void Add(Object& inObject, const BodyDef& inDef) {
    Entry entry;
    entry.object = &inObject;
    entry.type = inDef.type;
    btCollisionShape* shape = MakeShape(inDef.shape);
    const Vec3 position = inObject.GetWorldPosition();
    const Quat rotation = inObject.GetWorldRotation();
    const btTransform start(btQuaternion(rotation.x, rotation.y, rotation.z, rotation.w),
                            btVector3(position.x, position.y, position.z));
    const btScalar mass = inDef.type == BodyType::Dynamic ? inDef.mass : 0.0f;
    btVector3 inertia(0.0f, 0.0f, 0.0f);
    if (mass > 0.0f) shape->calculateLocalInertia(mass, inertia);
    entry.motion = std::make_unique<btDefaultMotionState>(start);
    btRigidBody::btRigidBodyConstructionInfo info(mass, entry.motion.get(), shape, inertia);
    info.m_friction = inDef.friction;
    info.m_restitution = inDef.restitution;
    info.m_linearDamping = inDef.linearDamping;
    info.m_angularDamping = inDef.angularDamping;
    entry.body = std::make_unique<btRigidBody>(info);
    if (inDef.type == BodyType::Kinematic) {
      entry.body->setCollisionFlags(entry.body->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
      entry.body->setActivationState(DISABLE_DEACTIVATION);
    }
    mWorld.addRigidBody(entry.body.get());
    mEntries.push_back(std::move(entry));
  }

  btDefaultCollisionConfiguration mConfiguration;
  btCollisionDispatcher mDispatcher{&mConfiguration};
  btDbvtBroadphase mBroadphase;
  btSequentialImpulseConstraintSolver mSolver;
  btDiscreteDynamicsWorld mWorld{&mDispatcher, &mBroadphase, &mSolver, &mConfiguration};
  std::vector<std::unique_ptr<btCollisionShape>> mShapes;
  std::vector<Entry> mEntries;
};

}  // namespace velmora::bench
