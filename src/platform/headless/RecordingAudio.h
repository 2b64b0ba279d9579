#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Audio.h"

namespace velmora {

/// One play as the headless output saw it.
struct PlayRecord {
  std::string clip;
  std::string source;
  bool oneShot = false;
  float pitch = 1.0f;
  double time = 0.0;
};

/// Headless output: plays nothing, remembers everything so tests can assert what sounded.
class RecordingAudio final : public AudioOutput {
 public:
  void Play(const SoundSource& inSource, const ClipRef& inClip, bool inOneShot) override;
  void Stop(const SoundSource&) override {}
  void Forget(const SoundSource&) override {}
  void SetMixerLevel(std::string_view inParameter, float inDecibels) override;
  float GetMixerLevel(std::string_view inParameter) const override;
  void BeginFrame(double inRunningTime) override { mTime = inRunningTime; }

  const std::vector<PlayRecord>& GetPlays() const { return mPlays; }
  /// How many times a clip of this name was played.
  int CountPlays(std::string_view inClip) const;
  void Clear() { mPlays.clear(); }

 private:
  std::vector<PlayRecord> mPlays;
  std::map<std::string, float, std::less<>> mLevels;
  double mTime = 0.0;
};

}  // namespace velmora
