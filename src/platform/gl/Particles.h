#pragma once

#include <cstdint>
#include <vector>

#include "platform/Math.h"
#include "platform/Render.h"

namespace velmora {

/// One camera-facing sprite of a particle effect.
struct ParticleSprite {
  Vec3 position{0.0f};
  float size = 0.0f;      ///< world units across
  Color color{1.0f};      ///< alpha fades it
  float rotation = 0.0f;  ///< radians in the view plane
  int cell = 0;           ///< 0 a soft glow, 1 a star
};

/// Adds the sprites an effect shows inAge seconds after it started at an emitter. The looks: "red" bursts
/// glowing red sparks that fall, "star" throws out spinning stars, both around a flash that stays on the
/// emitter; any other name gives soft glows. Every
/// particle has gone once inAge reaches the effect's duration. inSeed makes each emitter's particles its own.
void EmitParticles(const ParticleSystem& inEffect, Vec3 inEmitter, float inAge, uint32_t inSeed,
                   std::vector<ParticleSprite>& ioSprites);

}  // namespace velmora
