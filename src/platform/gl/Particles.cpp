#include "platform/gl/Particles.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

namespace velmora {

namespace {

/// A value in 0..1 from a seed and a salt, the same every frame.
float Hash01(uint32_t inSeed, uint32_t inSalt) {
  uint32_t h = inSeed * 0x9E3779B1u ^ (inSalt + 0x7F4A7C15u) * 0x85EBCA77u;
  h ^= h >> 15;
  h *= 0x2C1B3C6Du;
  h ^= h >> 12;
  h *= 0x297A2D39u;
  h ^= h >> 15;
  return static_cast<float>(h & 0xFFFFFFu) / static_cast<float>(0x1000000u);
}

constexpr float kFlashSize = 1.6f;  ///< world units across at the start

bool IsWhite(Color inColor) {
  return inColor.r >= 0.999f && inColor.g >= 0.999f && inColor.b >= 0.999f;
}

}  // namespace

void EmitParticles(const ParticleSystem& inEffect, Vec3 inEmitter, float inAge, uint32_t inSeed,
                   std::vector<ParticleSprite>& ioSprites) {
  const float duration = std::max(inEffect.duration, 0.0f);
  if (inAge < 0.0f || inAge >= duration) return;
  const bool red = inEffect.effect == "red";
  const bool star = inEffect.effect == "star";
  constexpr float kTwoPi = 2.0f * std::numbers::pi_v<float>;
  for (int i = 0; i < inEffect.count; ++i) {
    const uint32_t seed = inSeed * 2654435761u + static_cast<uint32_t>(i) * 40503u;
    // The last particle is a flash that stays on the emitter: on a phone the burst must read at its lamp.
    if (i == inEffect.count - 1 && (red || star)) {
      const float k = inAge / duration;
      ParticleSprite flash;
      flash.position = inEmitter;
      flash.size = kFlashSize * (1.0f - 0.5f * k);
      flash.color = red ? Color(1.0f, 0.2f, 0.1f, 1.0f) : Color(1.0f, 0.85f, 0.25f, 1.0f);
      if (!IsWhite(inEffect.color)) flash.color = inEffect.color;
      flash.color.a = std::clamp((1.0f - k) * 2.0f, 0.0f, 1.0f);
      ioSprites.push_back(flash);
      continue;
    }
    // Sparks burst at once; stars keep coming over the first third of the effect.
    const float birth = star ? Hash01(seed, 1) * duration * 0.35f : Hash01(seed, 1) * duration * 0.08f;
    const float life = (duration - birth) * (0.55f + 0.45f * Hash01(seed, 2));
    const float t = inAge - birth;
    if (t < 0.0f || t >= life) continue;
    const float k = t / life;
    // A direction on the sphere, flattened toward the screen's plane so the burst reads from the front.
    const float azimuth = kTwoPi * Hash01(seed, 3);
    const float z = Hash01(seed, 4) * 2.0f - 1.0f;
    const float ring = std::sqrt(1.0f - z * z);
    const Vec3 direction(ring * std::cos(azimuth), ring * std::sin(azimuth), z * 0.35f);
    ParticleSprite sprite;
    if (red) {
      const float speed = 1.2f + 2.0f * Hash01(seed, 5);
      sprite.position = inEmitter + direction * speed * t + Vec3(0.0f, -3.0f, 0.0f) * (0.5f * t * t);
      sprite.size = (0.5f + 0.3f * Hash01(seed, 6)) * (1.0f - k * 0.6f);
      sprite.color =
          IsWhite(inEffect.color) ? Color(1.0f, 0.18f + 0.3f * Hash01(seed, 7), 0.08f, 1.0f) : inEffect.color;
      sprite.cell = 0;
    } else if (star) {
      const float speed = 1.0f + 1.8f * Hash01(seed, 5);
      sprite.position = inEmitter + direction * speed * t + Vec3(0.0f, -1.2f, 0.0f) * (0.5f * t * t);
      const float twinkle = 0.75f + 0.25f * std::sin(t * 18.0f + Hash01(seed, 8) * kTwoPi);
      sprite.size = (0.6f + 0.35f * Hash01(seed, 6)) * twinkle;
      sprite.color =
          IsWhite(inEffect.color) ? Color(1.0f, 0.85f + 0.15f * Hash01(seed, 7), 0.3f, 1.0f) : inEffect.color;
      sprite.rotation = (Hash01(seed, 9) - 0.5f) * 6.0f * t + Hash01(seed, 10) * kTwoPi;
      sprite.cell = 1;
    } else {
      const float speed = 1.0f + 1.5f * Hash01(seed, 5);
      sprite.position = inEmitter + direction * speed * t;
      sprite.size = 0.3f + 0.2f * Hash01(seed, 6);
      sprite.color = inEffect.color;
    }
    // Fade in quickly and out over the last third of the particle's life.
    const float fade = std::min(1.0f, k * 12.0f) * std::clamp((1.0f - k) * 3.0f, 0.0f, 1.0f);
    sprite.color.a *= fade;
    ioSprites.push_back(sprite);
  }
}

}  // namespace velmora
