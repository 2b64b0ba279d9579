#pragma once

#include <memory>

#include "platform/Physics.h"

namespace velmora {

/// The scene physics on Bullet: rigid bodies, triggers and collision reports, stepped at a fixed rate of
/// substeps. Shape sizes are in world units; the object's scale does not change its body.
std::unique_ptr<PhysicsWorld> MakeBulletPhysics();

}  // namespace velmora
