#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/headless/RecordingAudio.h"

namespace velmora {
namespace {

// A clip at one level throughout, or falling from full to silence over its length.
ClipRef Clip(const std::string& inName, float inSeconds, bool inFalling) {
  auto clip = std::make_shared<AudioClip>();
  clip->name = inName;
  const size_t count = static_cast<size_t>(inSeconds * clip->sampleRate);
  for (size_t i = 0; i < count; ++i)
    clip->samples.push_back(inFalling ? 1.0f - static_cast<float>(i) / count : 0.5f);
  return clip;
}

TEST(RecordingAudioTest, PastTheCapTheQuietestOneShotIsLetGoAndRecorded) {
  RecordingAudio audio;
  SoundSource source(audio);
  source.PlayOneShot(Clip("ring", 1.0f, true));  // the oldest
  for (size_t i = 1; i < kMaxOneShots; ++i)
    source.PlayOneShot(Clip("held", 2.0f, false));
  audio.BeginFrame(0.9);  // the ring has fallen to a tenth of its start
  source.PlayOneShot(Clip("new", 1.0f, false));
  ASSERT_EQ(audio.GetSteals().size(), 1u);
  EXPECT_EQ(audio.GetSteals()[0].clip, "ring");
  EXPECT_NEAR(audio.GetSteals()[0].decibelsUnderPeak, 20.0f, 1.5f);
  EXPECT_EQ(audio.GetSteals()[0].time, 0.9);

  source.PlayOneShot(Clip("newer", 1.0f, false));
  ASSERT_EQ(audio.GetSteals().size(), 2u);
  EXPECT_EQ(audio.GetSteals()[1].clip, "held") << "of equally loud ones the oldest goes";
}

TEST(RecordingAudioTest, OneShotsThatHaveEndedLeaveRoom) {
  RecordingAudio audio;
  SoundSource source(audio);
  source.pitch = 2.0f;  // a one-shot at double pitch is over in half its length
  for (size_t i = 0; i < kMaxOneShots; ++i)
    source.PlayOneShot(Clip("short", 1.0f, false));
  audio.BeginFrame(0.6);
  source.PlayOneShot(Clip("next", 1.0f, false));
  EXPECT_TRUE(audio.GetSteals().empty());
  EXPECT_EQ(audio.CountPlays("short"), static_cast<int>(kMaxOneShots));
}

}  // namespace
}  // namespace velmora
