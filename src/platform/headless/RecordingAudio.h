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

/// A one-shot let go to make room for a new one, as the real output would have faded it.
struct StealRecord {
  std::string clip;
  double time = 0.0;
  float decibelsUnderPeak = 0.0f;  ///< how far it had died away from its clip's loudest sample
};

/// Headless output: plays nothing, remembers everything so tests can assert what sounded. One-shots are
/// counted as the real output plays them (each as long as its clip at its pitch), so that the one-shots it
/// would let go past the cap are known too.
class RecordingAudio final : public AudioOutput {
 public:
  void Play(const SoundSource& inSource, const ClipRef& inClip, bool inOneShot) override;
  void Stop(const SoundSource&) override {}
  void Forget(const SoundSource&) override {}
  void SetMixerLevel(std::string_view inParameter, float inDecibels) override;
  float GetMixerLevel(std::string_view inParameter) const override;
  void BeginFrame(double inRunningTime) override { mTime = inRunningTime; }

  const std::vector<PlayRecord>& GetPlays() const { return mPlays; }
  const std::vector<StealRecord>& GetSteals() const { return mSteals; }
  /// How many times a clip of this name was played.
  int CountPlays(std::string_view inClip) const;
  void Clear() {
    mPlays.clear();
    mSteals.clear();
  }

 private:
  struct OneShot {
    ClipRef clip;
    double start;
    float pitch;
    uint64_t started;
  };
  void MakeRoomForOneShot();
  float LevelOf(const OneShot& inOneShot) const;

  std::vector<PlayRecord> mPlays;
  std::vector<StealRecord> mSteals;
  std::vector<OneShot> mOneShots;
  std::map<std::string, float, std::less<>> mLevels;
  double mTime = 0.0;
};

}  // namespace velmora
