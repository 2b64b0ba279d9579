#include "platform/headless/RecordingAudio.h"

#include <algorithm>

namespace velmora {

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
