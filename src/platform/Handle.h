#pragma once

#include <cstdint>

namespace velmora {

/// Names an object of a scene. The generation changes when a slot is reused, so a stale handle resolves to
/// null.
struct ObjectHandle {
  uint32_t index = 0;
  uint32_t generation = 0;
  bool IsSet() const { return generation != 0; }
  friend bool operator==(const ObjectHandle&, const ObjectHandle&) = default;
};

}  // namespace velmora
