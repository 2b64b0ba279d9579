#include "platform/openal/OpenAlAudio.h"

#include <AL/al.h>
#include <AL/alc.h>

// The loopback device and the output limiter are OpenAL Soft's extensions; an OpenAL without them (a
// browser's) builds without either.
#if __has_include(<AL/alext.h>)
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
constexpr float kDefaultLevel = -25.0f;
// OpenAL rejects a pitch of zero or below.
constexpr float kMinPitch = 1.0f / 64.0f;
// Lets a level above 0 dB (DecibelsToGain allows +20 dB) be heard louder instead of being clamped at 1.
constexpr float kMaxSourceGain = 10.0f;
// Every voice plays this far under full scale, so that the busiest mix with both sliders at their top stays
// within it.
constexpr float kHeadroomDecibels = -6.0f;
// A voice that stops is faded first: OpenAL eases a gain change in over its next mixing update (a few to a
// few tens of milliseconds). The voice is let go once that has surely passed.
constexpr double kFadeSeconds = 0.1;
// How fast the music makes room for a fanfare, and comes back after it.
constexpr float kDuckDecibelsPerSecond = 120.0f;
constexpr float kUnduckDecibelsPerSecond = 12.0f;
// A streamed clip is kept this far ahead of what is heard: four pieces of about 93 ms.
constexpr int kStreamPieces = 4;
constexpr int kStreamPieceFrames = 4096;
// The loudness of a clip is known per block of this many frames, to find the quietest voice.
constexpr int kEnvelopeFrames = 1024;
// A loopback render is mixed in slices of this many frames, with the voices looked after between them as the
// frame loop does between frames.
constexpr int kSliceFrames = 512;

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
  float mLevels[2] = {kDefaultLevel, kDefaultLevel};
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

std::vector<int16_t> ToPcm(std::span<const float> inSamples) {
  std::vector<int16_t> pcm(inSamples.size());
  for (size_t i = 0; i < pcm.size(); ++i)
    pcm[i] = static_cast<int16_t>(std::lround(std::clamp(inSamples[i], -1.0f, 1.0f) * 32767.0f));
  return pcm;
}

// The loudest sample of each block of the clip.
std::vector<float> EnvelopeOf(const std::vector<float>& inSamples) {
  std::vector<float> envelope((inSamples.size() + kEnvelopeFrames - 1) / kEnvelopeFrames, 0.0f);
  for (size_t i = 0; i < inSamples.size(); ++i)
    envelope[i / kEnvelopeFrames] = std::max(envelope[i / kEnvelopeFrames], std::abs(inSamples[i]));
  return envelope;
}

using RenderSamplesFn = void(ALC_APIENTRY*)(ALCdevice*, ALCvoid*, ALCsizei);

class OpenAlOutput final : public LoopbackAudio {
 public:
  OpenAlOutput(ALCdevice* inDevice, ALCcontext* inContext, RenderSamplesFn inRender, int inSampleRate)
      : mDevice(inDevice), mContext(inContext), mRender(inRender), mSampleRate(inSampleRate) {
    Bind();
    // Every clip is heard as if at the listener: no distance fall-off, no panning.
    alDistanceModel(AL_NONE);
  }

  ~OpenAlOutput() override {
    Bind();
    for (Voice& voice : mVoices)
      Release(voice);
    alDeleteSources(static_cast<ALsizei>(mIdleSources.size()), mIdleSources.data());
    for (auto& [clip, buffer] : mBuffers)
      alDeleteBuffers(1, &buffer.buffer);
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(mContext);
    alcCloseDevice(mDevice);
  }

  void Play(const SoundSource& inSource, const ClipRef& inClip, bool inOneShot) override {
    Bind();
    const Buffer* buffer = inClip->stream ? nullptr : BufferOf(inClip);
    if (!inClip->stream && buffer == nullptr) return;
    if (inOneShot) {
      MakeRoomForOneShot();
    } else if (Voice* current = VoiceOf(inSource)) {
      FadeOut(*current);
    }
    const ALuint source = TakeSource();
    if (source == 0) return;
    Voice& voice = mVoices.emplace_back();
    voice.source = source;
    voice.owner = inOneShot ? nullptr : &inSource;
    voice.clip = inClip;
    voice.envelope = buffer != nullptr ? &buffer->envelope : nullptr;
    voice.group = inSource.group;
    voice.volume = inSource.volume > 0.0f ? inSource.volume : 0.0f;
    voice.loop = !inOneShot && inSource.loop;
    voice.started = ++mPlayCount;
    alSourcef(source, AL_PITCH, inSource.pitch > kMinPitch ? inSource.pitch : kMinPitch);
    if (buffer != nullptr) {
      alSourcei(source, AL_BUFFER, static_cast<ALint>(buffer->buffer));
      alSourcei(source, AL_LOOPING, voice.loop ? AL_TRUE : AL_FALSE);
    } else {
      alSourcei(source, AL_LOOPING, AL_FALSE);  // the stream loops itself
      for (int i = 0; i < kStreamPieces; ++i)
        QueueNextPiece(voice);
    }
    ApplyGain(voice);
    alSourcePlay(source);
    Duck();
  }

  void Stop(const SoundSource& inSource) override {
    Bind();
    if (Voice* voice = VoiceOf(inSource)) FadeOut(*voice);
  }

  void Forget(const SoundSource& inSource) override { Stop(inSource); }

  void SetMixerLevel(std::string_view inParameter, float inDecibels) override {
    MixerGroup group;
    if (!mLevels.Set(inParameter, inDecibels, group)) return;
    Bind();
    for (Voice& voice : mVoices)
      if (voice.group == group) ApplyGain(voice);
  }

  float GetMixerLevel(std::string_view inParameter) const override { return mLevels.Get(inParameter); }

  void BeginFrame(double inRunningTime) override {
    if (mRender == nullptr) mNow = inRunningTime;
    LookAfterVoices();
  }

  std::vector<float> Render(int inFrames) override {
    std::vector<float> mono(static_cast<size_t>(std::max(inFrames, 0)));
    if (mRender == nullptr || mono.empty()) return mono;
    Bind();
    std::vector<float> stereo(2 * kSliceFrames);
    for (size_t done = 0; done < mono.size();) {
      LookAfterVoices();
      const int slice = static_cast<int>(std::min<size_t>(kSliceFrames, mono.size() - done));
      mRender(mDevice, stereo.data(), slice);
      for (int i = 0; i < slice; ++i)
        mono[done + i] = 0.5f * (stereo[2 * i] + stereo[2 * i + 1]);
      done += slice;
      mNow += static_cast<double>(slice) / mSampleRate;
    }
    return mono;
  }

 private:
  struct Buffer {
    ClipRef clip;  ///< held so that no other clip can ever take this address
    ALuint buffer = 0;
    std::vector<float> envelope;
  };
  struct Voice {
    ALuint source = 0;
    const SoundSource* owner = nullptr;  ///< null for a one-shot and for a voice fading out
    ClipRef clip;
    const std::vector<float>* envelope = nullptr;  ///< of a clip held whole
    MixerGroup group = MixerGroup::Sfx;
    float volume = 1.0f;
    bool loop = false;
    uint64_t started = 0;   ///< order of the play, to find the oldest voice
    double fadeEnd = -1.0;  ///< when a voice fading out is let go; below 0 while it plays on
    int64_t nextFrame = 0;  ///< of a streamed clip: the first frame not yet queued
    bool Fading() const { return fadeEnd >= 0.0; }
  };

  // Tests may keep a loopback output next to another one; each call speaks to its own context.
  void Bind() {
    if (alcGetCurrentContext() != mContext) alcMakeContextCurrent(mContext);
  }

  float GainOf(const Voice& inVoice) const {
    if (inVoice.Fading()) return 0.0f;
    const float duck = inVoice.group == MixerGroup::Bgm ? DecibelsToGain(mDuckDecibels) : 1.0f;
    return inVoice.volume * mLevels.GainOf(inVoice.group) * duck * DecibelsToGain(kHeadroomDecibels);
  }

  void ApplyGain(const Voice& inVoice) { alSourcef(inVoice.source, AL_GAIN, GainOf(inVoice)); }

  Voice* VoiceOf(const SoundSource& inSource) {
    for (Voice& voice : mVoices)
      if (voice.owner == &inSource) return &voice;
    return nullptr;
  }

  bool IsPlaying(const Voice& inVoice) const {
    ALint state = AL_STOPPED;
    alGetSourcei(inVoice.source, AL_SOURCE_STATE, &state);
    return state == AL_PLAYING;
  }

  // How loud the voice sounds now, from its clip's level where it plays and its gain.
  float LevelOf(const Voice& inVoice) const {
    if (inVoice.envelope == nullptr || inVoice.envelope->empty()) return GainOf(inVoice);
    ALint offset = 0;
    alGetSourcei(inVoice.source, AL_SAMPLE_OFFSET, &offset);
    const size_t block =
        std::min(static_cast<size_t>(std::max(offset, 0)) / kEnvelopeFrames, inVoice.envelope->size() - 1);
    return GainOf(inVoice) * (*inVoice.envelope)[block];
  }

  void MakeRoomForOneShot() {
    std::vector<Voice*> oneShots;
    std::vector<VoiceLevel> levels;
    for (Voice& voice : mVoices) {
      if (voice.owner != nullptr || voice.Fading() || !IsPlaying(voice)) continue;
      oneShots.push_back(&voice);
      levels.push_back({LevelOf(voice), voice.started});
    }
    if (oneShots.size() >= kMaxOneShots) FadeOut(*oneShots[QuietestVoice(levels)]);
  }

  void FadeOut(Voice& ioVoice) {
    ioVoice.owner = nullptr;
    ioVoice.fadeEnd = mNow + kFadeSeconds;
    ApplyGain(ioVoice);
  }

  // Lets go of voices that have ended or faded out, keeps streams fed and the music out of a fanfare's way.
  void LookAfterVoices() {
    Bind();
    for (size_t i = 0; i < mVoices.size();) {
      Voice& voice = mVoices[i];
      const bool faded = voice.Fading() && mNow >= voice.fadeEnd;
      const bool streaming = voice.clip->stream != nullptr;
      const bool ended = streaming ? !voice.Fading() && !Feed(voice) : !IsPlaying(voice);
      if (faded || ended) {
        Release(voice);
        mVoices.erase(mVoices.begin() + static_cast<std::ptrdiff_t>(i));
      } else {
        ++i;
      }
    }
    Duck();
  }

  void Duck() {
    float target = 0.0f;
    for (const Voice& voice : mVoices)
      if (!voice.Fading()) target = std::min(target, voice.clip->musicDuckDecibels);
    const double elapsed = std::max(mNow - mDuckTime, 0.0);
    mDuckTime = mNow;
    const float step = static_cast<float>(elapsed) *
                       (target < mDuckDecibels ? kDuckDecibelsPerSecond : kUnduckDecibelsPerSecond);
    const float ducked = target < mDuckDecibels ? std::max(target, mDuckDecibels - step)
                                                : std::min(target, mDuckDecibels + step);
    if (ducked == mDuckDecibels) return;
    mDuckDecibels = ducked;
    for (Voice& voice : mVoices)
      if (voice.group == MixerGroup::Bgm) ApplyGain(voice);
  }

  // Refills the pieces OpenAL has played; a stream that ran dry (a long frame) starts again where it stopped.
  // False once a stream that does not loop has played to its end.
  bool Feed(Voice& ioVoice) {
    ALint played = 0;
    alGetSourcei(ioVoice.source, AL_BUFFERS_PROCESSED, &played);
    for (; played > 0; --played) {
      ALuint piece = 0;
      alSourceUnqueueBuffers(ioVoice.source, 1, &piece);
      alDeleteBuffers(1, &piece);
      QueueNextPiece(ioVoice);
    }
    ALint queued = 0;
    alGetSourcei(ioVoice.source, AL_BUFFERS_QUEUED, &queued);
    if (queued > 0 && !IsPlaying(ioVoice)) alSourcePlay(ioVoice.source);
    return queued > 0;
  }

  void QueueNextPiece(Voice& ioVoice) {
    const ClipStream& stream = *ioVoice.clip->stream;
    int64_t frames = kStreamPieceFrames;
    if (!ioVoice.loop) frames = std::min(frames, stream.LoopFrames() - ioVoice.nextFrame);
    if (frames <= 0) return;
    std::vector<float> samples(static_cast<size_t>(frames));
    ioVoice.clip->stream->Read(ioVoice.nextFrame, samples);
    ioVoice.nextFrame += frames;
    const std::vector<int16_t> pcm = ToPcm(samples);
    ALuint piece = 0;
    alGenBuffers(1, &piece);
    alBufferData(piece, AL_FORMAT_MONO16, pcm.data(), static_cast<ALsizei>(pcm.size() * sizeof(int16_t)),
                 ioVoice.clip->sampleRate);
    alSourceQueueBuffers(ioVoice.source, 1, &piece);
  }

  void Release(Voice& ioVoice) {
    alSourceStop(ioVoice.source);
    if (ioVoice.clip->stream) {
      ALint queued = 0;
      alGetSourcei(ioVoice.source, AL_BUFFERS_QUEUED, &queued);
      std::vector<ALuint> pieces(static_cast<size_t>(std::max(queued, 0)));
      alSourceUnqueueBuffers(ioVoice.source, static_cast<ALsizei>(pieces.size()), pieces.data());
      alDeleteBuffers(static_cast<ALsizei>(pieces.size()), pieces.data());
    }
    alSourcei(ioVoice.source, AL_BUFFER, 0);
    mIdleSources.push_back(ioVoice.source);
  }

  // 0 when OpenAL has no source left to give.
  ALuint TakeSource() {
    if (!mIdleSources.empty()) {
      const ALuint source = mIdleSources.back();
      mIdleSources.pop_back();
      return source;
    }
    ALuint source = 0;
    alGetError();
    alGenSources(1, &source);
    if (alGetError() != AL_NO_ERROR) return 0;
    alSourcei(source, AL_SOURCE_RELATIVE, AL_TRUE);
    alSourcef(source, AL_MAX_GAIN, kMaxSourceGain);
    return source;
  }

  // Null when the clip cannot be played (empty, or OpenAL refused it); the refusal is remembered so that a
  // bad clip is not uploaded again on every play.
  const Buffer* BufferOf(const ClipRef& inClip) {
    auto it = mBuffers.find(inClip.get());
    if (it == mBuffers.end()) it = mBuffers.emplace(inClip.get(), Upload(inClip)).first;
    return it->second.buffer != 0 ? &it->second : nullptr;
  }

  Buffer Upload(const ClipRef& inClip) {
    Buffer entry{inClip, 0, EnvelopeOf(inClip->samples)};
    if (inClip->samples.empty() || inClip->sampleRate <= 0) return entry;
    const std::vector<int16_t> pcm = ToPcm(inClip->samples);
    alGetError();
    alGenBuffers(1, &entry.buffer);
    if (alGetError() != AL_NO_ERROR) {
      entry.buffer = 0;
      return entry;
    }
    alBufferData(entry.buffer, AL_FORMAT_MONO16, pcm.data(),
                 static_cast<ALsizei>(pcm.size() * sizeof(int16_t)), inClip->sampleRate);
    if (alGetError() != AL_NO_ERROR) {
      alDeleteBuffers(1, &entry.buffer);
      entry.buffer = 0;
    }
    return entry;
  }

  ALCdevice* mDevice;
  ALCcontext* mContext;
  RenderSamplesFn mRender;  ///< set only on a loopback device
  int mSampleRate;
  MixerLevels mLevels;
  std::vector<Voice> mVoices;  ///< everything playing or fading out
  std::vector<ALuint> mIdleSources;
  std::unordered_map<const AudioClip*, Buffer> mBuffers;
  uint64_t mPlayCount = 0;
  double mNow = 0.0;  ///< the frame loop's time, or on a loopback device the time mixed so far
  float mDuckDecibels = 0.0f;
  double mDuckTime = 0.0;
};

// Context attributes every device gets: OpenAL Soft's limiter keeps a mix that still goes over full scale
// from clipping.
std::vector<ALCint> ContextAttributes(std::vector<ALCint> inMore) {
#ifdef ALC_OUTPUT_LIMITER_SOFT
  inMore.insert(inMore.end(), {ALC_OUTPUT_LIMITER_SOFT, ALC_TRUE});
#endif
  inMore.push_back(0);
  return inMore;
}

std::unique_ptr<AudioOutput> OpenOutput(Log& ioLog, const char* inDeviceName) {
  const std::string which = inDeviceName != nullptr ? "the sound device \"" + std::string(inDeviceName) + "\""
                                                    : "the default sound device";
  ALCdevice* device = alcOpenDevice(inDeviceName);
  if (device == nullptr) {
    ioLog.Write("sound: cannot open " + which + "; the game plays without sound");
    return std::make_unique<SilentAudio>();
  }
  ALCcontext* context = alcCreateContext(device, ContextAttributes({}).data());
  if (context == nullptr) {
    alcCloseDevice(device);
    ioLog.Write("sound: " + which + " refused a context; the game plays without sound");
    return std::make_unique<SilentAudio>();
  }
  ALCint rate = 44100;
  alcGetIntegerv(device, ALC_FREQUENCY, 1, &rate);
  return std::make_unique<OpenAlOutput>(device, context, nullptr, rate);
}

}  // namespace

std::unique_ptr<AudioOutput> MakeOpenAlOutput(Log& ioLog) {
  return OpenOutput(ioLog, nullptr);
}

std::unique_ptr<AudioOutput> MakeOpenAlOutput(Log& ioLog, std::string_view inDeviceName) {
  return OpenOutput(ioLog, std::string(inDeviceName).c_str());
}

std::unique_ptr<LoopbackAudio> MakeOpenAlLoopback(Log& ioLog, int inSampleRate) {
#ifdef ALC_SOFT_loopback
  if (alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback") != ALC_TRUE) {
    ioLog.Write("sound: this OpenAL has no loopback device");
    return nullptr;
  }
  using LoopbackOpenFn = ALCdevice*(ALC_APIENTRY*)(const ALCchar*);
  auto open = reinterpret_cast<LoopbackOpenFn>(alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
  auto render = reinterpret_cast<RenderSamplesFn>(alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
  ALCdevice* device = open != nullptr && render != nullptr ? open(nullptr) : nullptr;
  if (device == nullptr) {
    ioLog.Write("sound: the loopback device could not be opened");
    return nullptr;
  }
  const std::vector<ALCint> attributes =
      ContextAttributes({ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT, ALC_FLOAT_SOFT,
                         ALC_FREQUENCY, inSampleRate, ALC_HRTF_SOFT, ALC_FALSE});
  ALCcontext* context = alcCreateContext(device, attributes.data());
  if (context == nullptr) {
    alcCloseDevice(device);
    ioLog.Write("sound: the loopback device refused float stereo at " + std::to_string(inSampleRate) + " Hz");
    return nullptr;
  }
  return std::make_unique<OpenAlOutput>(device, context, render, inSampleRate);
#else
  (void)inSampleRate;
  ioLog.Write("sound: this OpenAL has no loopback device");
  return nullptr;
#endif
}

}  // namespace velmora
