#pragma once

// The engine's vector types. Positions are in world units, y up, the player looks along +z.
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace velmora {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Quat = glm::quat;   ///< glm order: Quat(w, x, y, z)
using Color = glm::vec4;  ///< r, g, b, a in 0..1

inline constexpr Quat kIdentityRotation{1.0f, 0.0f, 0.0f, 0.0f};

/// Fractional part made non-negative: -0.25 becomes 0.75.
inline float Wrap01(float inValue) {
  float result = inValue - static_cast<float>(static_cast<long long>(inValue));
  if (result < 0.0f) result += 1.0f;
  if (result >= 1.0f) result -= 1.0f;
  return result;
}

}  // namespace velmora
