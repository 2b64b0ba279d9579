#include "platform/openal/OpenAlAudio.h"

#include <AL/al.h>
#include <AL/alc.h>
#ifdef __EMSCRIPTEN__
// The browser's OpenAL declares no calling convention for its entry points.
#define ALC_APIENTRY
#else
#include <AL/alext.h>
#endif

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <unordered_map>

namespace velmora {

namespace {

// The settings panel applies the stored levels only in the game scene; until then (the title scene on a first
// run) the groups sit at the level the panel would give them.
constexpr float cDefaultLevel = -25.0f;
// Holding the sound-test key starts a one-shot every frame; past this many the oldest is cut.
constexpr int cMaxOneShots = 32;
// OpenAL rejects a pitch of zero or below.
constexpr float cMinPitch = 1.0f / 64.0f;
// Lets a level above 0 dB (DecibelsToGain allows +20 dB) be heard louder instead of being clamped at 1.
constexpr float cMaxSourceGain = 10.0f;

/// The two mixer groups' levels, named as the game's mixer exposes them.
class MixerLevels {
 public:
  /// Stores the level; false for a parameter the mixer does not have.
  bool Set(std::string_view inParameter, float inDecibels, MixerGroup& outGroup) {
    if (inParameter == "SfxVolume") {
      outGroup = MixerGroup::Sfx;
    } else if (inParameter == "BgmVolume") {
      outGroup = MixerGroup::Bgm;
    } else {
      return false;
    }
    mLevels[static_cast<int>(outGroup)] = inDecibels;
    return true;
  }

  float Get(std::string_view inParameter) const {
    if (inParameter == "SfxVolume") return mLevels[static_cast<int>(MixerGroup::Sfx)];
    if (inParameter == "BgmVolume") return mLevels[static_cast<int>(MixerGroup::Bgm)];
    return 0.0f;
  }

  float GainOf(MixerGroup inGroup) const { return DecibelsToGain(mLevels[static_cast<int>(inGroup)]); }

 private:
  float mLevels[2] = {cDefaultLevel, cDefaultLevel};
};

/// What a machine without a sound card gets: the mixer still answers, nothing sounds.
class SilentAudio final : public AudioOutput {
 public:
  void Play(const SoundSource&, const ClipRef&, bool) override {}
  void Stop(const SoundSource&) override {}
  void Forget(const SoundSource&) override {}
  void SetMixerLevel(std::string_view inParameter, float inDecibels) override {
    MixerGroup group;
    mLevels.Set(inParameter, inDecibels, group);
  }
  float GetMixerLevel(std::string_view inParameter) const override { return mLevels.Get(inParameter); }

 private:
  MixerLevels mLevels;
};

using LoopbackOpenFn = ALCdevice*(ALC_APIENTRY*)(const ALCchar*);
using RenderSamplesFn = void(ALC_APIENTRY*)(ALCdevice*, ALCvoid*, ALCsizei);

class OpenAlOutput final : public LoopbackAudio {
 public:
  OpenAlOutput(ALCdevice* inDevice, ALCcontext* inContext, RenderSamplesFn inRender)
      : mDevice(inDevice), mContext(inContext), mRender(inRender) {
    Bind();
    // Every clip is heard as if at the listener: no distance fall-off, no panning.
    alDistanceModel(AL_NONE);
  }

  ~OpenAlOutput() override {
    Bind();
    for (auto& [source, voice] : mVoices)
      alDeleteSources(1, &voice.source);
    for (Voice& voice : mOneShots)
      alDeleteSources(1, &voice.source);
    for (auto& [clip, buffer] : mBuffers)
      alDeleteBuffers(1, &buffer.buffer);
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(mContext);
    alcCloseDevice(mDevice);
  }

  void Play(const SoundSource& inSource, const ClipRef& inClip, bool inOneShot) override {
    Bind();
    const ALuint buffer = BufferOf(inClip);
    if (buffer == 0) return;
    Voice* voice = inOneShot ? FreeOneShot() : VoiceOf(inSource);
    if (voice == nullptr) return;
    voice->group = inSource.group;
    voice->volume = inSource.volume > 0.0f ? inSource.volume : 0.0f;
    voice->started = ++mPlayCount;
    // The buffer of a source can only change while it is stopped.
    alSourceStop(voice->source);
    alSourcei(voice->source, AL_BUFFER, static_cast<ALint>(buffer));
    alSourcei(voice->source, AL_LOOPING, !inOneShot && inSource.loop ? AL_TRUE : AL_FALSE);
    alSourcef(voice->source, AL_PITCH, inSource.pitch > cMinPitch ? inSource.pitch : cMinPitch);
    ApplyGain(*voice);
    alSourcePlay(voice->source);
  }

  void Stop(const SoundSource& inSource) override {
    auto it = mVoices.find(&inSource);
    if (it == mVoices.end()) return;
    Bind();
    alSourceStop(it->second.source);
  }

  void Forget(const SoundSource& inSource) override {
    auto it = mVoices.find(&inSource);
    if (it == mVoices.end()) return;
    Bind();
    alDeleteSources(1, &it->second.source);
    mVoices.erase(it);
  }

  void SetMixerLevel(std::string_view inParameter, float inDecibels) override {
    MixerGroup group;
    if (!mLevels.Set(inParameter, inDecibels, group)) return;
    Bind();
    for (auto& [source, voice] : mVoices)
      if (voice.group == group) ApplyGain(voice);
    for (Voice& voice : mOneShots)
      if (voice.group == group) ApplyGain(voice);
  }

  float GetMixerLevel(std::string_view inParameter) const override { return mLevels.Get(inParameter); }

  std::vector<float> Render(int inFrames) override {
    std::vector<float> mono(static_cast<size_t>(std::max(inFrames, 0)));
    if (mRender == nullptr || mono.empty()) return mono;
    Bind();
    std::vector<float> stereo(mono.size() * 2);
    mRender(mDevice, stereo.data(), inFrames);
    for (size_t i = 0; i < mono.size(); ++i)
      mono[i] = 0.5f * (stereo[2 * i] + stereo[2 * i + 1]);
    return mono;
  }

 private:
  struct Voice {
    ALuint source = 0;
    MixerGroup group = MixerGroup::Sfx;
    float volume = 1.0f;
    uint64_t started = 0;  ///< order of the last play, to find the oldest one-shot
  };
  struct Buffer {
    ClipRef clip;  ///< held so that no other clip can ever take this address
    ALuint buffer = 0;
  };

  // Tests may keep a loopback output next to another one; each call speaks to its own context.
  void Bind() {
    if (alcGetCurrentContext() != mContext) alcMakeContextCurrent(mContext);
  }

  void ApplyGain(const Voice& inVoice) {
    alSourcef(inVoice.source, AL_GAIN, inVoice.volume * mLevels.GainOf(inVoice.group));
  }

  // 0 when the clip cannot be played (empty, or OpenAL refused it); the refusal is remembered so that a bad
  // clip is not uploaded again on every play.
  ALuint BufferOf(const ClipRef& inClip) {
    auto it = mBuffers.find(inClip.get());
    if (it != mBuffers.end()) return it->second.buffer;
    Buffer entry{inClip, 0};
    if (!inClip->samples.empty() && inClip->sampleRate > 0) {
      std::vector<int16_t> pcm(inClip->samples.size());
      for (size_t i = 0; i < pcm.size(); ++i) {
        const float s = inClip->samples[i];
        pcm[i] = static_cast<int16_t>(std::lround((s >= -1.0f ? std::min(s, 1.0f) : -1.0f) * 32767.0f));
      }
      alGetError();
      alGenBuffers(1, &entry.buffer);
      if (alGetError() == AL_NO_ERROR) {
        alBufferData(entry.buffer, AL_FORMAT_MONO16, pcm.data(),
                     static_cast<ALsizei>(pcm.size() * sizeof(int16_t)), inClip->sampleRate);
        if (alGetError() != AL_NO_ERROR) {
          alDeleteBuffers(1, &entry.buffer);
          entry.buffer = 0;
        }
      } else {
        entry.buffer = 0;
      }
    }
    mBuffers.emplace(inClip.get(), entry);
    return entry.buffer;
  }

  // False when OpenAL has no source left to give.
  bool MakeSource(Voice& outVoice) {
    alGetError();
    alGenSources(1, &outVoice.source);
    if (alGetError() != AL_NO_ERROR) return false;
    alSourcei(outVoice.source, AL_SOURCE_RELATIVE, AL_TRUE);
    alSourcef(outVoice.source, AL_MAX_GAIN, cMaxSourceGain);
    return true;
  }

  Voice* VoiceOf(const SoundSource& inSource) {
    auto it = mVoices.find(&inSource);
    if (it != mVoices.end()) return &it->second;
    Voice voice;
    if (!MakeSource(voice)) return nullptr;
    return &mVoices.emplace(&inSource, voice).first->second;
  }

  Voice* FreeOneShot() {
    for (Voice& voice : mOneShots) {
      ALint state = AL_STOPPED;
      alGetSourcei(voice.source, AL_SOURCE_STATE, &state);
      if (state != AL_PLAYING) return &voice;
    }
    if (mOneShots.size() < cMaxOneShots) {
      Voice voice;
      if (MakeSource(voice)) return &mOneShots.emplace_back(voice);
    }
    if (mOneShots.empty()) return nullptr;
    return &*std::min_element(mOneShots.begin(), mOneShots.end(),
                              [](const Voice& a, const Voice& b) { return a.started < b.started; });
  }

  ALCdevice* mDevice;
  ALCcontext* mContext;
  RenderSamplesFn mRender;  ///< set only on a loopback device
  MixerLevels mLevels;
  std::unordered_map<const SoundSource*, Voice> mVoices;  ///< each source's own voice, made on its first play
  std::vector<Voice> mOneShots;
  std::unordered_map<const AudioClip*, Buffer> mBuffers;
  uint64_t mPlayCount = 0;
};

std::unique_ptr<AudioOutput> OpenOutput(Log& ioLog, const char* inDeviceName) {
  const std::string which = inDeviceName != nullptr ? "the sound device \"" + std::string(inDeviceName) + "\""
                                                    : "the default sound device";
  ALCdevice* device = alcOpenDevice(inDeviceName);
  if (device == nullptr) {
    ioLog.Write("sound: cannot open " + which + "; the game plays without sound");
    return std::make_unique<SilentAudio>();
  }
  ALCcontext* context = alcCreateContext(device, nullptr);
  if (context == nullptr) {
    alcCloseDevice(device);
    ioLog.Write("sound: " + which + " refused a context; the game plays without sound");
    return std::make_unique<SilentAudio>();
  }
  return std::make_unique<OpenAlOutput>(device, context, nullptr);
}

}  // namespace

std::unique_ptr<AudioOutput> MakeOpenAlOutput(Log& ioLog) {
  return OpenOutput(ioLog, nullptr);
}

std::unique_ptr<AudioOutput> MakeOpenAlOutput(Log& ioLog, std::string_view inDeviceName) {
  return OpenOutput(ioLog, std::string(inDeviceName).c_str());
}

std::unique_ptr<LoopbackAudio> MakeOpenAlLoopback(Log& ioLog, int inSampleRate) {
#ifdef __EMSCRIPTEN__
  // The browser's OpenAL plays through Web Audio and has no loopback device.
  static_cast<void>(inSampleRate);
  ioLog.Write("sound: this OpenAL has no loopback device");
  return nullptr;
#else
  if (alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback") != ALC_TRUE) {
    ioLog.Write("sound: this OpenAL has no loopback device");
    return nullptr;
  }
  auto open = reinterpret_cast<LoopbackOpenFn>(alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
  auto render = reinterpret_cast<RenderSamplesFn>(alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
  ALCdevice* device = open != nullptr && render != nullptr ? open(nullptr) : nullptr;
  if (device == nullptr) {
    ioLog.Write("sound: the loopback device could not be opened");
    return nullptr;
  }
  const ALCint attributes[] = {ALC_FORMAT_CHANNELS_SOFT,
                               ALC_STEREO_SOFT,
                               ALC_FORMAT_TYPE_SOFT,
                               ALC_FLOAT_SOFT,
                               ALC_FREQUENCY,
                               inSampleRate,
                               ALC_HRTF_SOFT,
                               ALC_FALSE,
                               0};
  ALCcontext* context = alcCreateContext(device, attributes);
  if (context == nullptr) {
    alcCloseDevice(device);
    ioLog.Write("sound: the loopback device refused float stereo at " + std::to_string(inSampleRate) + " Hz");
    return nullptr;
  }
  return std::make_unique<OpenAlOutput>(device, context, render);
#endif
}

}  // namespace velmora
