#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "content/sounds/Sounds.h"

namespace velmora {
namespace {

TEST(SoundsTest, EveryClipHoldsFiniteSamplesWithinFullScale) {
  const std::vector<std::string> names = SoundNames();
  ASSERT_EQ(names.size(), 18u);
  for (const std::string& name : names) {
    const ClipRef clip = GetSound(name);
    ASSERT_NE(clip, nullptr) << name;
    EXPECT_EQ(clip->name, name);
    EXPECT_EQ(clip->sampleRate, 44100) << name;
    ASSERT_FALSE(clip->samples.empty()) << name;
    const auto bad = std::find_if(clip->samples.begin(), clip->samples.end(),
                                  [](float s) { return !std::isfinite(s) || s < -1.0f || s > 1.0f; });
    EXPECT_EQ(bad, clip->samples.end()) << name << " sample " << (bad - clip->samples.begin());
    const float loudest =
        std::abs(*std::max_element(clip->samples.begin(), clip->samples.end(),
                                   [](float a, float b) { return std::abs(a) < std::abs(b); }));
    EXPECT_GT(loudest, 0.3f) << name << " is too quiet to hear under the mixer's -25 dB";
    EXPECT_EQ(GetSound(name), clip) << "a clip is made once and shared";
  }
}

TEST(SoundsTest, EffectsStartAndEndWithoutAClick) {
  for (const std::string& name : SoundNames()) {
    if (name == "bgm") continue;  // it loops: its seam is checked below
    const std::vector<float>& s = GetSound(name)->samples;
    EXPECT_LT(std::abs(s.front()), 0.01f) << name;
    EXPECT_LT(std::abs(s.back()), 0.01f) << name;
  }
}

TEST(SoundsTest, LengthsFitWhereTheGamePlaysThem) {
  struct Case {
    const char* name;
    float minSeconds;
    float maxSeconds;
    const char* reason;
  };
  const Case cases[] = {
      {"payout", 0.1f, 0.6f, "one plays every 0.2 s per prize unit"},
      {"reel_stop", 0.05f, 0.4f, "three stops follow each other closely"},
      {"lever", 0.1f, 0.5f, "the reels start as it sounds"},
      {"bonus_regular", 2.0f, 7.0f * 1.2f,
       "played at pitch 1.2, over before the payout 7.5 s after the stop"},
      {"bonus_big", 2.0f, 7.0f, "over before the payout 7.5 s after the stop"},
      {"bgm", 16.0f, 30.0f, "a loop long enough not to tire the ear"},
  };
  for (const Case& c : cases) {
    const float seconds = GetSound(c.name)->LengthSeconds();
    EXPECT_GE(seconds, c.minSeconds) << c.name << ": " << c.reason;
    EXPECT_LE(seconds, c.maxSeconds) << c.name << ": " << c.reason;
  }
}

// The rate of sign changes over the first 50 ms, as a rough measure of how bright the start of a sound is.
float CrossingsPerSecond(const std::vector<float>& inSamples, int inRate) {
  const size_t count = std::min(inSamples.size(), static_cast<size_t>(inRate / 20));
  int crossings = 0;
  for (size_t i = 1; i < count; ++i)
    if ((inSamples[i - 1] < 0.0f) != (inSamples[i] < 0.0f)) ++crossings;
  return 0.5f * crossings * inRate / static_cast<float>(count);
}

TEST(SoundsTest, MetalRingsHighAndTheReelStopThuds) {
  struct Case {
    const char* name;
    float minHz;
    float maxHz;
    const char* reason;
  };
  const Case cases[] = {
      {"coin_drop", 1500.0f, 12000.0f, "a coin's clink"},
      {"coin_strike1", 1500.0f, 12000.0f, "a coin striking the board"},
      {"payout", 1500.0f, 12000.0f, "a coin chime"},
      {"pocket2", 1000.0f, 12000.0f, "a bright chime"},
      {"reel_stop", 30.0f, 600.0f, "a low thunk"},
  };
  for (const Case& c : cases) {
    const ClipRef clip = GetSound(c.name);
    const float hz = CrossingsPerSecond(clip->samples, clip->sampleRate);
    EXPECT_GE(hz, c.minHz) << c.name << ": " << c.reason;
    EXPECT_LE(hz, c.maxHz) << c.name << ": " << c.reason;
  }
}

TEST(SoundsTest, TheMusicLoopJoinsWithoutASeam) {
  const std::vector<float>& s = GetSound("bgm")->samples;
  ASSERT_GT(s.size(), 3u);
  // How sharply the wave bends at each sample; a cut shows as a bend far sharper than the music's usual ones.
  auto bend = [&](size_t i) {
    const size_t n = s.size();
    return std::abs(s[(i + 1) % n] - 2.0f * s[i % n] + s[(i + n - 1) % n]);
  };
  std::vector<float> bends;
  for (size_t i = 1; i + 1 < s.size(); ++i)
    bends.push_back(bend(i));
  std::nth_element(bends.begin(), bends.begin() + bends.size() * 9 / 10, bends.end());
  const float usual = bends[bends.size() * 9 / 10];
  EXPECT_LE(bend(s.size() - 1), usual) << "at the last sample, played before the first";
  EXPECT_LE(bend(0), usual) << "at the first sample, played after the last";

  // The sound goes on across the seam: what rings at the end carries on at the start, neither end is silent.
  auto rms = [&](size_t from, size_t count) {
    double sum = 0.0;
    for (size_t i = from; i < from + count; ++i)
      sum += static_cast<double>(s[i]) * s[i];
    return std::sqrt(sum / count);
  };
  const size_t window = 44100 / 50;
  EXPECT_GT(rms(0, window), 0.01);
  EXPECT_GT(rms(s.size() - window, window), 0.01);
}

}  // namespace
}  // namespace velmora
