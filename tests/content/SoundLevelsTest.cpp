#include <ebur128.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "content/sounds/Sounds.h"

namespace velmora {
namespace {

// The loudest 400 ms of a clip (BS.1770 momentary loudness, LUFS), as a listener hears a short effect.
double MomentaryMax(const std::vector<float>& inSamples, int inRate) {
  std::unique_ptr<ebur128_state, void (*)(ebur128_state*)> state(
      ebur128_init(1, static_cast<unsigned long>(inRate), EBUR128_MODE_M),
      [](ebur128_state* inState) { ebur128_destroy(&inState); });
  std::vector<float> padded = inSamples;
  padded.resize(padded.size() + static_cast<size_t>(inRate) * 2 / 5,
                0.0f);  // the last window ends in silence
  const size_t step = static_cast<size_t>(inRate) / 100;
  double loudest = -std::numeric_limits<double>::infinity();
  for (size_t at = 0; at < padded.size(); at += step) {
    ebur128_add_frames_float(state.get(), padded.data() + at, std::min(step, padded.size() - at));
    double momentary = 0.0;
    if (ebur128_loudness_momentary(state.get(), &momentary) == EBUR128_SUCCESS)
      loudest = std::max(loudest, momentary);
  }
  return loudest;
}

enum class Kind {
  Frequent,  ///< plays many times a minute: taps, pockets, strikes, the reels' own noises
  Reward,    ///< tells the player something was won
};

struct Target {
  const char* name;
  double lufs;
  Kind kind;
};

// What the mix is built on: the big bonus loudest, every reward clearly above anything that plays all the
// time.
const Target kTargets[] = {
    {"bonus_big", -12.0, Kind::Reward},      {"bonus_regular", -13.0, Kind::Reward},
    {"chance", -14.5, Kind::Reward},         {"game_get", -15.0, Kind::Reward},
    {"rainbow", -15.5, Kind::Reward},        {"red", -16.0, Kind::Reward},
    {"replay", -17.5, Kind::Reward},         {"payout", -19.0, Kind::Reward},
    {"lever", -23.0, Kind::Frequent},        {"reel_stop", -24.0, Kind::Frequent},
    {"coin_drop", -25.0, Kind::Frequent},    {"coin_strike1", -27.0, Kind::Frequent},
    {"coin_strike2", -27.0, Kind::Frequent}, {"coin_strike3", -27.0, Kind::Frequent},
    {"pocket1", -27.0, Kind::Frequent},      {"pocket2", -27.0, Kind::Frequent},
    {"pocket3", -27.0, Kind::Frequent},
};
constexpr double kMusicLufs = -24.5;
constexpr double kTolerance = 1.0;     ///< LU either side of a target
constexpr double kRewardMargin = 4.0;  ///< LU every frequent clip stays under the quietest reward

TEST(SoundLevelsTest, EveryClipSitsAtItsLoudness) {
  double loudestReward = -std::numeric_limits<double>::infinity();
  double quietestReward = std::numeric_limits<double>::infinity();
  double loudestFrequent = -std::numeric_limits<double>::infinity();
  std::string table;
  for (const Target& target : kTargets) {
    const ClipRef clip = GetSound(target.name);
    const double lufs = MomentaryMax(clip->samples, clip->sampleRate);
    table += std::string(target.name) + " " + std::to_string(lufs) + "\n";
    EXPECT_NEAR(lufs, target.lufs, kTolerance) << target.name;
    if (target.kind == Kind::Reward) {
      loudestReward = std::max(loudestReward, lufs);
      quietestReward = std::min(quietestReward, lufs);
    } else {
      loudestFrequent = std::max(loudestFrequent, lufs);
    }
  }
  EXPECT_EQ(loudestReward, MomentaryMax(GetSound("bonus_big")->samples, 44100))
      << "the big bonus is loudest\n"
      << table;
  EXPECT_LE(loudestFrequent, quietestReward - kRewardMargin) << table;
}

// The music plays all the time: it sits under every reward at the same slider setting, and a fanfare still
// stands out when the sliders differ a little.
TEST(SoundLevelsTest, TheMusicSitsUnderTheRewards) {
  const ClipRef music = GetSound("bgm");
  ASSERT_NE(music->stream, nullptr);
  std::vector<float> pass(static_cast<size_t>(music->stream->LoopFrames()));
  music->stream->Read(0, pass);
  const double lufs = MomentaryMax(pass, music->sampleRate);
  EXPECT_NEAR(lufs, kMusicLufs, kTolerance);
  for (const Target& target : kTargets)
    if (target.kind == Kind::Reward) {
      EXPECT_LT(lufs, target.lufs - kRewardMargin) << target.name;
    }
}

}  // namespace
}  // namespace velmora
