#pragma once

#include <array>
#include <memory>

#include "platform/Physics.h"

namespace velmora {

/// The scene physics on Bullet: rigid bodies, triggers and collision reports, stepped at a fixed rate of
/// substeps. Shape sizes are in world units; the object's scale does not change its body.
std::unique_ptr<PhysicsWorld> MakeBulletPhysics();

/// What woke a frozen piece.
enum class WakeCause {
  Met,       ///< a held body that does not move with it reached it (the pusher, a rider, a wall it rode into)
  Struck,    ///< a body came at it fast
  Pressed,   ///< a body pressed into it deep
  Undercut,  ///< what it lay on moved under it
  Pushed,    ///< the solver held it against a sideways push beyond its friction
  Forced,    ///< a force or torque was added to it
  Bared,     ///< a body it touched or rode was removed
  Lifted,    ///< a piece hanging over an edge under it lifted it harder than its weight
  Count
};

/// Counts of a Bullet world's dynamic bodies, for benchmarks and tuning.
struct BulletStats {
  int pieces = 0;
  int awake = 0;      ///< simulated this frame
  int frozen = 0;     ///< at rest, held still until disturbed
  int riding = 0;     ///< of those, the pieces carried along by a kinematic body they rest on
  int manifolds = 0;  ///< pairs Bullet tracks: bounds that overlap
  int touching = 0;   ///< of those, the pairs with contact points
  /// Frozen pieces woken since the world was made, by cause.
  std::array<int, static_cast<size_t>(WakeCause::Count)> wakes{};
};

/// The counts of a world made by MakeBulletPhysics; zeros for any other world.
BulletStats GetBulletStats(const PhysicsWorld& inWorld);

}  // namespace velmora
