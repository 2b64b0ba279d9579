#pragma once

// Read-ahead for the passes over Bullet's scattered pairs, manifolds and bodies: each pass asks for the lines
// it will wait on a few entries before their turn. Every helper that asks is inlined by force: GCC takes a
// function that only prefetches for one without effect and drops the call.

#include <cstdint>

#include <BulletCollision/CollisionDispatch/btCollisionObject.h>
#include <BulletCollision/NarrowPhaseCollision/btPersistentManifold.h>

namespace velmora::bullet {

constexpr std::intptr_t kCacheLine = 64;  ///< bytes

/// Asks for the cache line inOffset bytes from inObject. A prefetch never faults, and the address is worked
/// out as a number, so inObject may be null and the line may lie outside it.
[[gnu::always_inline]] inline void ReadAhead(const void* inObject, std::intptr_t inOffset = 0) {
  __builtin_prefetch(reinterpret_cast<const void*>(reinterpret_cast<std::intptr_t>(inObject) + inOffset));
}

/// Reads ahead the line of a manifold with its bodies, point count and processing threshold: they are
/// declared just before its companion ids.
[[gnu::always_inline]] inline void ReadAheadManifold(const btPersistentManifold& inManifold) {
  ReadAhead(&inManifold.m_companionIdA, -kCacheLine / 2);
  ReadAhead(&inManifold.m_companionIdA);
}

/// Names the collision object's protected fields that the passes read ahead, for their addresses alone: a
/// pointer to a member named through a class derived from its owner is the owner's member pointer.
struct ObjectFields : btCollisionObject {
  static constexpr auto kAnisotropic = &ObjectFields::m_hasAnisotropicFriction;
  static constexpr auto kIsland = &ObjectFields::m_islandTag1;
  static constexpr auto kCompanion = &ObjectFields::m_companionId;
  static constexpr auto kActivation = &ObjectFields::m_activationState1;
};

}  // namespace velmora::bullet
