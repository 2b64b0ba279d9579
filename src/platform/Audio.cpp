/*
 * Passes a source's requests on to its output, skipping empty clips, and holds the arithmetic for
 * picking a voice and converting decibels.
 */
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

size_t QuietestVoice(std::span<const VoiceLevel> inVoices) {
  const auto quietest =
      std::min_element(inVoices.begin(), inVoices.end(), [](const VoiceLevel& a, const VoiceLevel& b) {
        // Between equal levels the voice with the smaller start value is chosen. An empty span
        // yields 0, which is then no valid index.
        return a.level < b.level || (a.level == b.level && a.started < b.started);
      });
  return static_cast<size_t>(quietest - inVoices.begin());
}

// -20 dB gives 0.1 and 0 dB gives 1; anything above 20 dB is held at a gain of 10, and -80 dB or
// less is full silence instead of 0.0001.
float DecibelsToGain(float inDecibels) {
  if (inDecibels <= -80.0f) return 0.0f;
  return std::pow(10.0f, std::min(inDecibels, 20.0f) / 20.0f);
}

}  // namespace velmora
