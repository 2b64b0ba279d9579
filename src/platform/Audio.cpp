#include "platform/Audio.h"

#include <algorithm>
#include <cmath>

namespace velmora {

SoundSource::~SoundSource() {
  mOutput->Forget(*this);
}

void SoundSource::Play() {
  if (clip) mOutput->Play(*this, clip, false);
}

void SoundSource::PlayOneShot(const ClipRef& inClip) {
  if (inClip) mOutput->Play(*this, inClip, true);
}

void SoundSource::Stop() {
  mOutput->Stop(*this);
}

float DecibelsToGain(float inDecibels) {
  if (inDecibels <= -80.0f) return 0.0f;
  return std::pow(10.0f, std::min(inDecibels, 20.0f) / 20.0f);
}

void RecordingAudio::Play(const SoundSource& inSource, const ClipRef& inClip, bool inOneShot) {
  mPlays.push_back({inClip->name, inSource.name, inOneShot, inSource.pitch, mTime});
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
