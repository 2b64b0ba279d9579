#pragma once

#include "platform/Physics.h"

namespace velmora {

/// No simulation: bodies are remembered, nothing moves, no events. For logic tests and scenes without
/// physics.
class NullPhysics final : public PhysicsWorld {
 public:
  void AddBody(Object&, const BodyDef&) override {}
  void RemoveBody(Object&) override {}
  void AddForce(Object&, Vec3) override {}
  void AddTorque(Object&, Vec3) override {}
  void MoveKinematic(Object& ioObject, Vec3 inWorldPosition) override;
  void Step(float) override {}
  void TakeEvents(std::vector<ContactEvent>&) override {}
};

}  // namespace velmora
