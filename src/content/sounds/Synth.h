#pragma once

#include <cstdint>
#include <vector>

// Building blocks of the game's synthesized sounds: voices that render one note, a few filters, and a track
// that mixes notes at their start times. Everything is deterministic: noise comes from fixed seeds.
namespace velmora::synth {

constexpr int cRate = 44100;  ///< samples per second of every clip
constexpr float cTau = 6.28318530718f;

using Samples = std::vector<float>;

/// Frequency of a MIDI note number (69 = A4 = 440 Hz).
float NoteHz(float inMidiNote);

/// The decay (per second) that takes a ring 50 dB down over the given length, so that a sound of that length
/// has died away before it ends instead of being cut off while it still rings.
float RingDecay(float inSeconds);

/// One mode of a struck body: frequency (Hz), start amplitude, decay (per second).
struct Mode {
  float frequency;
  float amplitude;
  float decay;
};
/// A struck body ringing in its modes: coins, bells, chimes.
Samples Struck(const std::vector<Mode>& inModes, float inSeconds);
/// A tuned bell of the given pitch that rings out within its length, brightness 0..1 (how long the upper
/// partials ring).
Samples Bell(float inHz, float inSeconds, float inBrightness = 0.5f);
/// A brass-like voice: harmonics that open up after the attack, slight vibrato, release at the end.
Samples Brass(float inHz, float inSeconds);
/// An electric-piano voice (two-operator FM), for chords.
Samples EPiano(float inHz, float inSeconds);
/// A plucked bass note.
Samples Bass(float inHz, float inSeconds);
/// A soft square lead with vibrato, for melodies.
Samples Lead(float inHz, float inSeconds);
/// A soft sustained chord voice that swells in and fades out, to hold the harmony between the notes.
Samples Pad(float inHz, float inSeconds);
/// A tone gliding from one frequency to another (exponentially), sawtooth-rich, with the given decay.
Samples Glide(float inFromHz, float inToHz, float inSeconds, float inDecay);
/// A kick drum, a snare drum, a closed hi-hat, a crash cymbal that dies away within its length, a tom.
Samples Kick();
Samples Snare(uint32_t inSeed);
Samples HiHat(uint32_t inSeed);
Samples Crash(uint32_t inSeed, float inSeconds);
Samples Tom(float inHz);
/// White noise under an exponential decay (per second), from a fixed seed.
Samples Noise(float inSeconds, float inDecay, uint32_t inSeed);

/// Two-pole band-pass around a centre frequency (Q = centre / bandwidth).
void BandPass(Samples& ioSamples, float inCentreHz, float inQ);
void LowPass(Samples& ioSamples, float inCutoffHz);
void HighPass(Samples& ioSamples, float inCutoffHz);
/// Short fades at both ends so that a clip never starts or stops with a click.
void FadeEnds(Samples& ioSamples, float inInSeconds, float inOutSeconds);

/// Mixes sounds at their start times; it grows to hold whatever rings past its length.
class Track {
 public:
  explicit Track(float inSeconds);
  void Add(float inStartSeconds, const Samples& inSound, float inGain = 1.0f);
  /// Scales so that the loudest sample has the given magnitude.
  void Normalize(float inPeak);
  Samples& Get() { return mSamples; }

 private:
  Samples mSamples;
};

}  // namespace velmora::synth
