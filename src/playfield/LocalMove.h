#pragma once

#include "platform/Object.h"

namespace velmora {

/// Moves a kinematic body to a position given relative to its parent: the position is converted through the
/// parent's transform, so a body under a moved parent still travels along its parent's axes.
inline void MoveKinematicLocal(Object& ioObject, Vec3 inLocalPosition) {
  const Object* parent = ioObject.GetParent();
  if (parent == nullptr) {
    ioObject.MoveKinematic(inLocalPosition);
    return;
  }
  ioObject.MoveKinematic(Vec3(parent->GetWorldMatrix() * glm::vec4(inLocalPosition, 1.0f)));
}

}  // namespace velmora
