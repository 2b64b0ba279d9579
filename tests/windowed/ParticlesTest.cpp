/*
 * Runs EmitParticles for chosen effects, ages and emitter numbers and examines the sprites it
 * yields. One test walks a table of ages around a fixed duration, the other compares repeated
 * calls with equal and with different emitter numbers.
 */
#include <gtest/gtest.h>

#include "platform/gl/Particles.h"

namespace velmora {
namespace {

struct EffectCase {
  const char* effect;
  float age;
  bool shows;
  const char* reason;
};

// Ages are measured against the duration of 1.2 set in the test: 0.9 lies within it, 1.5 past it
// and -0.1 before the start.
const EffectCase kEffects[] = {
    {"red", 0.05f, true, "sparks burst at once"},
    {"red", 0.9f, true, "still falling late in the effect"},
    {"red", 1.5f, false, "gone once the duration has passed"},
    {"star", 0.3f, true, "stars keep coming early on"},
    {"star", 1.5f, false, "gone once the duration has passed"},
    {"star", -0.1f, false, "nothing before the start"},
    {"glow", 0.2f, true, "an unknown look still shows something"},
};

TEST(ParticlesTest, EffectsShowForTheirDurationOnly) {
  for (const EffectCase& c : kEffects) {
    SCOPED_TRACE(std::string(c.effect) + " at " + std::to_string(c.age) + ": " + c.reason);
    ParticleSystem effect;
    effect.effect = c.effect;
    effect.duration = 1.2f;
    effect.count = 30;
    std::vector<ParticleSprite> sprites;
    EmitParticles(effect, Vec3(0.0f, 7.5f, 3.85f), c.age, 7, sprites);
    EXPECT_EQ(!sprites.empty(), c.shows);
    // The effect's count of 30 is an upper limit; fewer sprites may be alive at a given age.
    EXPECT_LE(sprites.size(), 30u);
    for (const ParticleSprite& sprite : sprites) {
      EXPECT_GT(sprite.size, 0.0f);
      EXPECT_GE(sprite.color.a, 0.0f);
      EXPECT_LE(sprite.color.a, 1.0f);
    }
  }
}

TEST(ParticlesTest, EachEmitterHasItsOwnParticlesEveryFrame) {
  ParticleSystem effect;
  effect.effect = "red";
  std::vector<ParticleSprite> first;
  std::vector<ParticleSprite> again;
  std::vector<ParticleSprite> other;
  EmitParticles(effect, Vec3(0.0f), 0.4f, 11, first);
  EmitParticles(effect, Vec3(0.0f), 0.4f, 11, again);
  EmitParticles(effect, Vec3(0.0f), 0.4f, 12, other);
  ASSERT_FALSE(first.empty());
  // Equal sizes keep the index loop below within both lists.
  ASSERT_EQ(first.size(), again.size());
  for (size_t i = 0; i < first.size(); ++i)
    EXPECT_EQ(first[i].position, again[i].position);
  ASSERT_FALSE(other.empty());
  // Only the emitter number differs between these calls, 11 against 12, so it alone must move the
  // first particle.
  EXPECT_NE(first[0].position, other[0].position);
}

}  // namespace
}  // namespace velmora
