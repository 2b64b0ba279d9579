#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include "platform/Audio.h"
#include "platform/Log.h"

namespace velmora {

/// Sound through the system's default OpenAL device. Without a device it plays silently and says so in one
/// log line; it never fails.
std::unique_ptr<AudioOutput> MakeOpenAlOutput(Log& ioLog);
/// The same on a named device; an unknown name behaves as a machine without a sound card.
std::unique_ptr<AudioOutput> MakeOpenAlOutput(Log& ioLog, std::string_view inDeviceName);

/// An OpenAL output that mixes into memory instead of a sound card, so tests can listen to it.
class LoopbackAudio : public AudioOutput {
 public:
  /// Mixes the next `inFrames` frames of everything playing: mono samples at the sample rate given at
  /// creation.
  virtual std::vector<float> Render(int inFrames) = 0;
};

/// Null when OpenAL cannot open a loopback device (the extension is missing); the reason goes to the log.
std::unique_ptr<LoopbackAudio> MakeOpenAlLoopback(Log& ioLog, int inSampleRate = 44100);

}  // namespace velmora
