#pragma once

#include <vector>

#include "platform/Handle.h"
#include "platform/Math.h"

namespace velmora {

class Object;

enum class BodyType { Static, Kinematic, Dynamic };
enum class ShapeType { Box, Cylinder, Compound };

/// A collision shape in the body's frame. Cylinders stand along y: halfExtents.x is the radius, .y half the
/// height.
struct ShapeDef {
  ShapeType type = ShapeType::Box;
  Vec3 halfExtents{0.5f, 0.5f, 0.5f};
  Vec3 offset{0.0f, 0.0f, 0.0f};  ///< placement inside a compound
  Quat rotation = kIdentityRotation;
  std::vector<ShapeDef> children;  ///< the parts of a compound
};

/// What a body is made of; an object carrying one gets its body when it is created.
struct BodyDef {
  BodyType type = BodyType::Static;
  ShapeDef shape;
  float mass = 1.0f;  ///< dynamic bodies only
  float friction = 0.5f;
  float restitution = 0.1f;
  float linearDamping = 0.0f;
  float angularDamping = 0.0f;
  bool isTrigger = false;         ///< senses overlaps, reports enter and leave, pushes nothing
  bool reportCollisions = false;  ///< report the start of each contact with another body (to both objects)
};

/// A contact seen during a physics step, dispatched to both objects after the step.
struct ContactEvent {
  enum class Kind { TriggerEnter, TriggerLeave, Collision };
  Kind kind = Kind::Collision;
  ObjectHandle first;   ///< for trigger events, the trigger
  ObjectHandle second;  ///< for trigger events, the object that entered or left
};

/// The physics of one scene. Bodies are added when their objects are created and removed when they are
/// destroyed; the engine steps the world once per frame and dispatches the collected events afterwards.
class PhysicsWorld {
 public:
  virtual ~PhysicsWorld() = default;
  virtual void AddBody(Object& ioObject, const BodyDef& inDef) = 0;
  virtual void RemoveBody(Object& ioObject) = 0;
  /// A force and a torque acting during the next physics step only (the plain force mode).
  virtual void AddForce(Object& ioObject, Vec3 inForce) = 0;
  virtual void AddTorque(Object& ioObject, Vec3 inTorque) = 0;
  /// Moves a kinematic body to a world position over the next step, pushing what is in its way.
  virtual void MoveKinematic(Object& ioObject, Vec3 inWorldPosition) = 0;
  /// Advances by one frame and writes the poses of dynamic bodies back to their objects.
  virtual void Step(float inFrameTime) = 0;
  /// The events of the last step; the engine takes them and leaves the list empty.
  virtual void TakeEvents(std::vector<ContactEvent>& outEvents) = 0;
};

}  // namespace velmora
