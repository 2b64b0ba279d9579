#pragma once

#include <cstdint>
#include <limits>

namespace velmora {

/// Counts the store may hold anywhere in the 32-bit range, so sums are taken in 64 bits and clamped back
/// rather than left to overflow.
inline int32_t ClampToInt32(int64_t inValue) {
  if (inValue > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  if (inValue < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(inValue);
}

inline int32_t SaturatingAdd(int32_t inA, int32_t inB) {
  return ClampToInt32(static_cast<int64_t>(inA) + inB);
}

inline int32_t SaturatingSub(int32_t inA, int32_t inB) {
  return ClampToInt32(static_cast<int64_t>(inA) - inB);
}

}  // namespace velmora
