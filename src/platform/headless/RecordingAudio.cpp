/*
 * Logs each play and models which one-shots would still be sounding, timed by the mTime that
 * BeginFrame sets. A one-shot with samples first goes through MakeRoomForOneShot, which drops the
 * ended ones and, at the cap, records and removes the one QuietestVoice picks.
 */
#include "platform/headless/RecordingAudio.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace velmora {

namespace {

// The stretch of a clip whose loudest sample stands for its level at a moment.
constexpr int64_t kLevelFrames = 1024;

float Peak(const std::vector<float>& inSamples, int64_t inFrom, int64_t inTo) {
  float peak = 0.0f;
  // Clamped to the clip: from 1000 to 2024 in 1500 samples, only 1000 to 1499 are read.
  for (int64_t i = std::max<int64_t>(inFrom, 0); i < std::min<int64_t>(inTo, inSamples.size()); ++i)
    peak = std::max(peak, std::abs(inSamples[static_cast<size_t>(i)]));
  return peak;
}

}  // namespace

void RecordingAudio::Play(const SoundSource& inSource, const ClipRef& inClip, bool inOneShot) {
  mPlays.push_back({inClip->name, inSource.name, inOneShot, inSource.pitch, mTime});
  if (!inOneShot || inClip->samples.empty()) return;
  MakeRoomForOneShot();
  // The floor on pitch keeps the division by it in MakeRoomForOneShot away from zero.
  mOneShots.push_back({inClip, mTime, std::max(inSource.pitch, 1.0f / 64.0f), mPlays.size()});
}

void RecordingAudio::MakeRoomForOneShot() {
  std::erase_if(mOneShots, [&](const OneShot& inOneShot) {
    // A 2-second clip started at 10.0 with pitch 2 ends at 11.0.
    return mTime >= inOneShot.start + inOneShot.clip->LengthSeconds() / inOneShot.pitch;
  });
  if (mOneShots.size() < kMaxOneShots) return;
  std::vector<VoiceLevel> levels;
  for (const OneShot& oneShot : mOneShots)
    levels.push_back({LevelOf(oneShot), oneShot.started});
  const size_t quietest = QuietestVoice(levels);
  const OneShot& stolen = mOneShots[quietest];
  const float peak = Peak(stolen.clip->samples, 0, stolen.clip->Frames());
  // A level of 0.05 against a peak of 0.5 gives -20, stored as 20; the 1e-6 floor keeps a silent
  // moment out of log10(0).
  const float under = 20.0f * std::log10(std::max(levels[quietest].level, 1e-6f) / peak);
  // Must come before the erase, because stolen refers into mOneShots.
  mSteals.push_back({stolen.clip->name, mTime, -under});
  mOneShots.erase(mOneShots.begin() + static_cast<std::ptrdiff_t>(quietest));
}

float RecordingAudio::LevelOf(const OneShot& inOneShot) const {
  const int64_t at =
      static_cast<int64_t>((mTime - inOneShot.start) * inOneShot.pitch * inOneShot.clip->sampleRate);
  return Peak(inOneShot.clip->samples, at, at + kLevelFrames);
}

void RecordingAudio::SetMixerLevel(std::string_view inParameter, float inDecibels) {
  mLevels[std::string(inParameter)] = inDecibels;
}

float RecordingAudio::GetMixerLevel(std::string_view inParameter) const {
  auto it = mLevels.find(inParameter);
  return it == mLevels.end() ? 0.0f : it->second;
}

int RecordingAudio::CountPlays(std::string_view inClip) const {
  return static_cast<int>(
      std::count_if(mPlays.begin(), mPlays.end(), [&](const PlayRecord& r) { return r.clip == inClip; }));
}

}  // namespace velmora
