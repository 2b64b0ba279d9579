/*
 * Puts a kinematic object at its target immediately, since Step moves nothing.
 */
#include "platform/headless/NullPhysics.h"

#include "platform/Object.h"

namespace velmora {

void NullPhysics::MoveKinematic(Object& ioObject, Vec3 inWorldPosition) {
  ioObject.SetWorldPosition(inWorldPosition);
}

}  // namespace velmora
