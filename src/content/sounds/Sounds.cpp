#include "content/sounds/Sounds.h"

#include <cmath>
#include <map>
#include <memory>
#include <string>

namespace velmora {

namespace {

constexpr int kRate = 44100;
constexpr float kTau = 6.28318530718f;

struct Tone {
  float frequency;
  float seconds;
  float decay;  ///< per second
};

std::shared_ptr<AudioClip> Synthesize(std::string_view inName, Tone inTone) {
  auto clip = std::make_shared<AudioClip>();
  clip->name = std::string(inName);
  clip->sampleRate = kRate;
  const int count = static_cast<int>(inTone.seconds * kRate);
  clip->samples.resize(count);
  for (int i = 0; i < count; ++i) {
    const float t = static_cast<float>(i) / kRate;
    clip->samples[i] = 0.5f * std::exp(-inTone.decay * t) * std::sin(kTau * inTone.frequency * t);
  }
  return clip;
}

Tone ToneOf(std::string_view inName) {
  static const std::map<std::string, Tone, std::less<>> kTones = {
      {"coin_drop", {1800.0f, 0.15f, 30.0f}},    {"pocket1", {1320.0f, 0.25f, 12.0f}},
      {"pocket2", {1480.0f, 0.25f, 12.0f}},      {"pocket3", {1760.0f, 0.25f, 12.0f}},
      {"coin_strike1", {2400.0f, 0.1f, 40.0f}},  {"coin_strike2", {2600.0f, 0.1f, 40.0f}},
      {"coin_strike3", {2900.0f, 0.1f, 40.0f}},  {"reel_stop", {220.0f, 0.12f, 35.0f}},
      {"lever", {440.0f, 0.2f, 15.0f}},          {"replay", {660.0f, 0.4f, 6.0f}},
      {"payout", {990.0f, 0.15f, 20.0f}},        {"bonus_regular", {523.0f, 2.5f, 1.0f}},
      {"bonus_big", {784.0f, 3.5f, 0.8f}},       {"red", {880.0f, 0.3f, 8.0f}},
      {"rainbow", {1175.0f, 0.5f, 5.0f}},        {"chance", {698.0f, 1.0f, 3.0f}},
      {"game_get", {1046.0f, 0.4f, 6.0f}},       {"bgm", {262.0f, 8.0f, 0.1f}}};
  auto it = kTones.find(inName);
  return it != kTones.end() ? it->second : Tone{440.0f, 0.1f, 20.0f};
}

}  // namespace

ClipRef GetSound(std::string_view inName) {
  static std::map<std::string, ClipRef, std::less<>> cache;
  auto it = cache.find(inName);
  if (it != cache.end()) return it->second;
  ClipRef clip = Synthesize(inName, ToneOf(inName));
  cache.emplace(std::string(inName), clip);
  return clip;
}

}  // namespace velmora
