#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "content/sounds/Sounds.h"

namespace velmora {
namespace {

TEST(SoundsTest, EveryClipHoldsFiniteSamplesWithinFullScale) {
  const std::vector<std::string> names = SoundNames();
  ASSERT_EQ(names.size(), 18u);
  for (const std::string& name : names) {
    if (name == "bgm") continue;  // streamed: checked on its own below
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
    EXPECT_GT(loudest, 0.05f) << name << " is too quiet to hear under the mixer's -25 dB";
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
      {"bgm", 120.0f, 240.0f,
       "at least two minutes before it repeats, so that an hour's play does not tire the ear"},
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

// Amplitude of one frequency in a stretch of samples (Goertzel).
double AmplitudeAt(const std::vector<float>& inSamples, size_t inFrom, size_t inCount, double inHz) {
  const double coeff = 2.0 * std::cos(2.0 * 3.14159265358979 * inHz / 44100.0);
  double s1 = 0.0, s2 = 0.0;
  for (size_t i = inFrom; i < inFrom + inCount; ++i) {
    const double s0 = inSamples[i] + coeff * s1 - s2;
    s2 = s1;
    s1 = s0;
  }
  return 2.0 * std::sqrt(std::max(s1 * s1 + s2 * s2 - coeff * s1 * s2, 0.0)) / static_cast<double>(inCount);
}

TEST(SoundsTest, TheBarFanfareEndsInTheMusicsKeyAtItsPitch) {
  // The bar bonus plays its fanfare at pitch 1.2; its last chord must then sound as C major, the music's key,
  // not a minor third and 16 cents above it.
  constexpr double kPitch = 1.2;
  constexpr double kC5 = 523.251;
  const std::vector<float>& s = GetSound("bonus_regular")->samples;
  const size_t from = 44100 * 22 / 10, count = 44100 * 7 / 10;  // the held last chord
  const double asHeardC = AmplitudeAt(s, from, count, kC5 / kPitch);
  EXPECT_GT(asHeardC, 5.0 * AmplitudeAt(s, from, count, kC5)) << "C as heard, not E flat";
  EXPECT_GT(AmplitudeAt(s, from, count, 1.5 * kC5 / kPitch), 0.1 * asHeardC) << "and its fifth, G";
}

// The level of a stretch of samples, in dB of full scale.
double DecibelsOf(const std::vector<float>& inSamples, size_t inFrom, size_t inCount) {
  double sum = 0.0;
  for (size_t i = inFrom; i < inFrom + inCount; ++i)
    sum += static_cast<double>(inSamples[i]) * inSamples[i];
  return 10.0 * std::log10(std::max(sum / static_cast<double>(inCount), 1e-20));
}

TEST(SoundsTest, RingsDieAwayBeforeAClipEnds) {
  const size_t window = 44100 * 3 / 100;
  for (const std::string& name : SoundNames()) {
    if (name == "bgm") continue;
    const std::vector<float>& s = GetSound(name)->samples;
    ASSERT_GT(s.size(), 4 * window) << name;
    double loudest = -200.0;
    for (size_t at = 0; at + window <= s.size(); at += window / 2)
      loudest = std::max(loudest, DecibelsOf(s, at, window));
    // Just before the clip's own last fade: what still rings there would be heard cut off.
    const size_t end = s.size() - 44100 * 5 / 100;
    EXPECT_LE(DecibelsOf(s, end - window, window), loudest - 40.0) << name;
  }
}

TEST(SoundsTest, TheMusicPlaysOverTwoMinutesBeforeItRepeatsAndJoinsWithoutASeam) {
  const ClipRef clip = GetSound("bgm");
  ASSERT_NE(clip->stream, nullptr);
  const int64_t loop = clip->stream->LoopFrames();
  EXPECT_GE(loop, 120 * 44100);
  const size_t n = static_cast<size_t>(loop);
  std::vector<float> s(n + 44100);  // one pass and the start of the next
  clip->stream->Read(0, s);
  const auto bad =
      std::find_if(s.begin(), s.end(), [](float x) { return !std::isfinite(x) || std::abs(x) > 1.0f; });
  EXPECT_EQ(bad, s.end()) << "sample " << (bad - s.begin());

  // How sharply the wave bends at each sample; a cut shows as a bend far sharper than the music's usual ones.
  auto bend = [&](size_t i) { return std::abs(s[i + 1] - 2.0f * s[i] + s[i - 1]); };
  std::vector<float> bends;
  for (size_t i = 1; i + 1 < n; i += 7)
    bends.push_back(bend(i));
  std::nth_element(bends.begin(), bends.begin() + bends.size() * 9 / 10, bends.end());
  const float usual = bends[bends.size() * 9 / 10];
  EXPECT_LE(bend(n - 1), usual) << "at the last sample of a pass";
  EXPECT_LE(bend(n), usual) << "at the first sample of the next";
  const size_t window = 44100 / 50;
  EXPECT_GT(DecibelsOf(s, n - window, window), -40.0) << "the end is not silence";
  EXPECT_GT(DecibelsOf(s, n, window), -40.0) << "nor the start of the next pass";

  // Shifted by any whole number of beats short of the loop, the music is unlike itself: it does not repeat
  // sooner.
  const size_t beat = n / 224;
  const double level = DecibelsOf(s, 0, n);
  for (size_t shift = beat; shift < n; shift += beat) {
    double difference = 0.0;
    size_t count = 0;
    for (size_t i = 0; i < n; i += 13, ++count) {
      const double d = s[i] - s[(i + shift) % n];
      difference += d * d;
    }
    ASSERT_GT(10.0 * std::log10(difference / static_cast<double>(count)), level - 6.0)
        << "the music repeats after " << shift / beat << " beats";
  }
}

}  // namespace
}  // namespace velmora
