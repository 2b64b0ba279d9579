/*
 * Turns pitches, lengths and seeds into sample buffers at cRate, which a Track mixes into longer
 * sounds. Tonal voices either read a one-period wave table (Cycle, then Oscillate) or sum decaying
 * sines (Struck); percussion shapes seeded noise. Filters and envelopes then work on the buffer in
 * place. Equal arguments give equal samples: noise starts from its seed, and only constant wave
 * tables, built on first use, are kept between calls. Nothing limits levels on the way, so sums
 * may pass 1 until Track::Normalize scales the mix.
 */
#include "content/sounds/Synth.h"

#include <algorithm>
#include <cmath>
#include <complex>

namespace velmora::synth {

namespace {

// Harmonics above this would alias on the way to a 44.1 kHz output, and nobody hears them anyway.
constexpr float cCeilingHz = 16000.0f;
// Even the highest harmonic Cycle can write, the 64th, still gets 32 points per period.
constexpr int cCycleSize = 2048;

// Rounds to the nearest sample. A negative time gives 0, so it means an empty sound or a start at
// the very beginning.
int CountOf(float inSeconds) {
  return std::max(0, static_cast<int>(std::lround(inSeconds * cRate)));
}

// A xorshift step: a state of 0 would stay 0 for good, so the caller must start from another
// value.
uint32_t NextRandom(uint32_t& ioState) {
  ioState ^= ioState << 13;
  ioState ^= ioState >> 17;
  ioState ^= ioState << 5;
  return ioState;
}

// One period of a wave of harmonics 1, 2, 3... with amplitudes from the function; harmonics of `inTopHz` that
// would pass the ceiling are left out, so the wave can be played up to that pitch without aliasing.
template <class Amplitude>
Samples Cycle(float inTopHz, Amplitude inAmplitude) {
  Samples cycle(cCycleSize, 0.0f);
  // For a top pitch of 2500 Hz, harmonics 1 to 6 fit (15000 Hz) and the 7th (17500 Hz) is dropped.
  // Playing the table above its top pitch pushes harmonics past the ceiling again.
  for (int n = 1; n <= 64 && n * inTopHz < cCeilingHz; ++n) {
    const float a = inAmplitude(n);
    if (a == 0.0f) continue;
    for (int i = 0; i < cCycleSize; ++i)
      cycle[i] += a * std::sin(cTau * n * static_cast<float>(i) / cCycleSize);
  }
  return cycle;
}

// Reads a cycle at a frequency that may change with time (seconds -> Hz).
template <class Frequency>
Samples Oscillate(const Samples& inCycle, int inCount, Frequency inFrequencyAt) {
  Samples out(inCount);
  // Phase counts periods, from 0 up to 1. Adding up small steps, rather than multiplying time by
  // frequency, lets the pitch change without a jump in the wave.
  double phase = 0.0;
  for (int i = 0; i < inCount; ++i) {
    const double position = phase * cCycleSize;
    const int index = static_cast<int>(position);
    const float fraction = static_cast<float>(position - index);
    const float a = inCycle[index % cCycleSize];
    // The wrap joins the last table entry to the first: from index 2047 the blend goes towards
    // entry 0.
    const float b = inCycle[(index + 1) % cCycleSize];
    out[i] = a + (b - a) * fraction;
    phase += inFrequencyAt(static_cast<float>(i) / cRate) / cRate;
    phase -= std::floor(phase);
  }
  return out;
}

// Attack, then hold, then release over the last `inRelease` seconds of the note.
float Envelope(float inT, float inLength, float inAttack, float inRelease) {
  // A zero attack starts at full gain and avoids a division by zero. Attack and release multiply,
  // so a short note never reaches full gain: 0.06 s with a 0.025 s attack and 0.08 s release peaks
  // at 0.035 / 0.08, about 0.44.
  float gain = inAttack > 0.0f ? std::min(inT / inAttack, 1.0f) : 1.0f;
  const float untilEnd = inLength - inT;
  if (untilEnd < inRelease) gain *= std::max(untilEnd / inRelease, 0.0f);
  return gain;
}

// A slow pitch wobble that sets in after the attack, as a player's would.
float Vibrato(float inT, float inDepth) {
  // No wobble before 0.15 s, full depth from 0.35 s. The result is a factor on the pitch: a depth
  // of 0.006 moves 440 Hz by at most 2.64 Hz either way.
  const float onset = std::clamp((inT - 0.15f) / 0.2f, 0.0f, 1.0f);
  return 1.0f + inDepth * onset * std::sin(cTau * 5.5f * inT);
}

// A frequency with vibrato for Oscillate, worked out every few samples: the wobble is far slower than that.
auto WithVibrato(float inHz, float inDepth) {
  // The counter and the last pitch live inside the lambda, so it has to be called once per sample
  // in order, and each note needs a fresh one.
  return [inHz, inDepth, count = 0, hz = inHz](float inT) mutable {
    if (count++ % 16 == 0) hz = inHz * Vibrato(inT, inDepth);
    return hz;
  };
}

// A second-order filter whose coefficients are already divided by a0. Its history starts at zero
// on each Run, so a sound must be filtered whole: splitting it would restart the filter at the
// seam.
struct Biquad {
  float b0, b1, b2, a1, a2;
  void Run(Samples& ioSamples) const {
    float x1 = 0.0f, x2 = 0.0f, y1 = 0.0f, y2 = 0.0f;
    for (float& s : ioSamples) {
      const float y = b0 * s + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
      // The input has to be saved here before the output overwrites it in the same buffer.
      x2 = x1;
      x1 = s;
      y2 = y1;
      y1 = y;
      s = y;
    }
  }
};

// Coefficients after the audio-EQ cookbook; `inKind` 0 low-pass, 1 high-pass, 2 band-pass.
Biquad Design(int inKind, float inHz, float inQ) {
  // The cap keeps w0 below half a turn; past that the sine, and with it alpha, would turn negative
  // and the filter would blow up. inQ must be above zero.
  const float w0 = cTau * std::min(inHz, 0.45f * cRate) / cRate;
  const float alpha = std::sin(w0) / (2.0f * inQ);
  const float cosW = std::cos(w0);
  const float a0 = 1.0f + alpha;
  float b0 = 0.0f, b1 = 0.0f, b2 = 0.0f;
  // The low-pass passes a steady level at gain 1, the high-pass coefficients sum to zero and
  // remove it, and the band-pass has gain 1 at its centre whatever the Q.
  if (inKind == 0) {
    b0 = b2 = (1.0f - cosW) / 2.0f;
    b1 = 1.0f - cosW;
  } else if (inKind == 1) {
    b0 = b2 = (1.0f + cosW) / 2.0f;
    b1 = -(1.0f + cosW);
  } else {
    b0 = alpha;
    b2 = -alpha;
  }
  return {b0 / a0, b1 / a0, b2 / a0, -2.0f * cosW / a0, (1.0f - alpha) / a0};
}

}  // namespace

// Note 69 is 440 Hz and 12 notes double it, so 81 gives 880 Hz. Fractions of a note work too.
float NoteHz(float inMidiNote) {
  return 440.0f * std::pow(2.0f, (inMidiNote - 69.0f) / 12.0f);
}

// The rate at which exp(-rate * t) has dropped 50 dB by the end of the sound: 0.5 s gives about
// 11.5 per second. A length of zero gives 0, which means no decay, so callers here apply their own
// minimum.
float RingDecay(float inSeconds) {
  constexpr float kFiftyDecibels = 5.7565f;  // ln(10^(50/20))
  return inSeconds > 0.0f ? kFiftyDecibels / inSeconds : 0.0f;
}

Samples Struck(const std::vector<Mode>& inModes, float inSeconds) {
  Samples out(CountOf(inSeconds), 0.0f);
  for (const Mode& mode : inModes) {
    // A mode this high is left out, as it could fold back as a false lower tone.
    if (mode.frequency >= cCeilingHz) continue;
    // Each mode is a decaying phasor: one complex multiply per sample instead of a sine and an exponential.
    const std::complex<double> step = std::polar(std::exp(-static_cast<double>(mode.decay) / cRate),
                                                 static_cast<double>(cTau) * mode.frequency / cRate);
    std::complex<double> z(mode.amplitude, 0.0);  // from a zero crossing: no click
    for (float& s : out) {
      s += static_cast<float>(z.imag());
      z *= step;
    }
  }
  return out;
}

Samples Bell(float inHz, float inSeconds, float inBrightness) {
  const float b = std::clamp(inBrightness, 0.0f, 1.0f);
  const float ring = 1.5f - b;  // a brighter bell rings its upper partials longer
  // The minimum takes over for bells longer than about 2.3 s, which then die away before their
  // end.
  const float decay = std::max(2.5f, RingDecay(inSeconds));
  // The max keeps upper partials from outlasting the fundamental. At brightness 1, ring is 0.5 and
  // the second partial's 0.8 * decay is raised to decay.
  Samples out = Struck({{inHz, 1.0f, decay},
                        {inHz * 2.0f, 0.5f, std::max(decay, 1.6f * decay * ring)},
                        {inHz * 3.0f, 0.3f * b, std::max(decay, 2.4f * decay * ring)},
                        {inHz * 4.2f, 0.35f * b, std::max(decay, 3.6f * decay * ring)},
                        {inHz * 5.4f, 0.25f * b, std::max(decay, 5.2f * decay * ring)},
                        {inHz * 6.8f, 0.15f * b, std::max(decay, 7.2f * decay * ring)}},
                       inSeconds);
  FadeEnds(out, 0.002f, 0.03f);
  return out;
}

Samples Brass(float inHz, float inSeconds) {
  // The table is good up to note 88, about 1319 Hz, where 12 harmonics fit.
  static const Samples saw = Cycle(NoteHz(88.0f), [](int n) { return 1.0f / n; });
  const int count = CountOf(inSeconds);
  Samples out = Oscillate(saw, count, WithVibrato(inHz, 0.004f));
  // The tone opens up just after the attack and settles a little darker, as a horn's does. The filter follows
  // the bloom every few samples: it moves far too slowly for the difference to be heard.
  constexpr int kControlStep = 16;
  float low1 = 0.0f, low2 = 0.0f, a = 0.0f;
  for (int i = 0; i < count; ++i) {
    const float t = static_cast<float>(i) / cRate;
    if (i % kControlStep == 0) {
      // Bloom climbs from 0 to about 0.87 at 0.05 s, then sinks towards 0.6, so the cutoff goes
      // from 1 to about 7 and back to 5.2 times the pitch.
      const float bloom = std::min(t / 0.05f, 1.0f) * (0.6f + 0.4f * std::exp(-8.0f * t));
      const float cutoff = inHz * (1.0f + 7.0f * bloom);
      a = 1.0f - std::exp(-cTau * std::min(cutoff, 15000.0f) / cRate);
    }
    // Two one-pole filters in a row give a steeper slope than one; both carry their state across
    // the control steps.
    low1 += a * (out[i] - low1);
    low2 += a * (low1 - low2);
    out[i] = low2 * Envelope(t, inSeconds, 0.025f, 0.08f);
  }
  return out;
}

Samples EPiano(float inHz, float inSeconds) {
  const int count = CountOf(inSeconds);
  Samples out(count);
  for (int i = 0; i < count; ++i) {
    const float t = static_cast<float>(i) / cRate;
    // The modulation depth falls from 1.85 at the strike towards 0.25, so the note starts bright
    // and mellows to nearly a plain sine.
    const float index = 0.25f + 1.6f * std::exp(-4.0f * t);
    const float modulator = std::sin(cTau * inHz * t);
    const float tine = 0.08f * std::exp(-20.0f * t) * std::sin(cTau * inHz * 7.0f * t);
    out[i] = (std::sin(cTau * inHz * t + index * modulator) + tine) * std::exp(-1.8f * t) *
             Envelope(t, inSeconds, 0.004f, 0.05f);
  }
  return out;
}

Samples Bass(float inHz, float inSeconds) {
  static const Samples round = Cycle(NoteHz(60.0f), [](int n) { return n <= 4 ? 1.0f / (n * n) : 0.0f; });
  const int count = CountOf(inSeconds);
  Samples out = Oscillate(round, count, [&](float) { return inHz; });
  for (int i = 0; i < count; ++i) {
    const float t = static_cast<float>(i) / cRate;
    out[i] *= (0.35f + 0.65f * std::exp(-6.0f * t)) * Envelope(t, inSeconds, 0.005f, 0.04f);
  }
  return out;
}

Samples Lead(float inHz, float inSeconds) {
  // Odd harmonics only, as in a square wave; up to note 96 that leaves 1, 3, 5 and 7.
  static const Samples square = Cycle(NoteHz(96.0f), [](int n) { return n % 2 == 1 ? 1.0f / n : 0.0f; });
  const int count = CountOf(inSeconds);
  Samples out = Oscillate(square, count, WithVibrato(inHz, 0.006f));
  // Filtering comes before the envelope, so the filter can't smear the faded ends.
  LowPass(out, 3500.0f);
  for (int i = 0; i < count; ++i) {
    const float t = static_cast<float>(i) / cRate;
    out[i] *= (0.75f + 0.25f * std::exp(-10.0f * t)) * Envelope(t, inSeconds, 0.01f, 0.05f);
  }
  return out;
}

Samples Pad(float inHz, float inSeconds) {
  static const Samples saw = Cycle(NoteHz(84.0f), [](int n) { return 1.0f / n; });
  const int count = CountOf(inSeconds);
  // Two saws a few cents apart beat slowly against each other, which is what makes a pad sound wide.
  Samples out = Oscillate(saw, count, [&](float) { return inHz * 1.003f; });
  const Samples other = Oscillate(saw, count, [&](float) { return inHz * 0.997f; });
  for (int i = 0; i < count; ++i)
    out[i] += other[i];
  LowPass(out, 1200.0f);
  for (int i = 0; i < count; ++i)
    out[i] *= Envelope(static_cast<float>(i) / cRate, inSeconds, 0.15f, 0.3f);
  return out;
}

Samples Glide(float inFromHz, float inToHz, float inSeconds, float inDecay) {
  static const Samples saw = Cycle(2500.0f, [](int n) { return 1.0f / n; });
  const int count = CountOf(inSeconds);
  const float ratio = inToHz / inFromHz;
  // Equal times cover equal intervals: 300 to 1500 Hz passes about 671 Hz halfway, not 900. Both
  // frequencies must be above zero, and the table is good up to 2500 Hz.
  Samples out = Oscillate(saw, count, [&](float t) { return inFromHz * std::pow(ratio, t / inSeconds); });
  for (int i = 0; i < count; ++i) {
    const float t = static_cast<float>(i) / cRate;
    out[i] *= std::exp(-inDecay * t) * Envelope(t, inSeconds, 0.005f, 0.03f);
  }
  return out;
}

Samples Kick() {
  constexpr float length = 0.35f;
  const int count = CountOf(length);
  Samples out(count);
  double phase = 0.0;
  for (int i = 0; i < count; ++i) {
    const float t = static_cast<float>(i) / cRate;
    out[i] =
        static_cast<float>(std::sin(cTau * phase)) * std::exp(-9.0f * t) * Envelope(t, length, 0.001f, 0.02f);
    // The pitch drops from 155 Hz towards 45 Hz, and is near 64 Hz after 0.05 s; that fall makes
    // the thump.
    phase += (45.0f + 110.0f * std::exp(-35.0f * t)) / cRate;
  }
  return out;
}

Samples Snare(uint32_t inSeed) {
  constexpr float length = 0.25f;
  Samples out = Noise(length, 18.0f, inSeed);
  BandPass(out, 2200.0f, 0.6f);
  // Made with the same length as the noise, so one index serves both buffers.
  const Samples body = Struck({{185.0f, 0.6f, 28.0f}, {330.0f, 0.3f, 35.0f}}, length);
  for (size_t i = 0; i < out.size(); ++i)
    out[i] = 1.6f * out[i] + body[i];
  FadeEnds(out, 0.001f, 0.02f);
  return out;
}

Samples HiHat(uint32_t inSeed) {
  Samples out = Noise(0.08f, 55.0f, inSeed);
  HighPass(out, 7000.0f);
  FadeEnds(out, 0.0005f, 0.01f);
  return out;
}

Samples Crash(uint32_t inSeed, float inSeconds) {
  Samples out = Noise(inSeconds, std::max(2.2f, RingDecay(inSeconds)), inSeed);
  HighPass(out, 3500.0f);
  FadeEnds(out, 0.002f, 0.2f);
  return out;
}

Samples Tom(float inHz) {
  constexpr float length = 0.4f;
  Samples out = Struck({{inHz, 1.0f, 14.0f}, {inHz * 1.6f, 0.35f, 24.0f}}, length);
  // The seed comes from the pitch, so a tom of a given pitch sounds the same on each hit. The skin
  // is shorter than the body, which keeps the mixing loop in range.
  Samples skin = Noise(0.05f, 80.0f, static_cast<uint32_t>(inHz));
  BandPass(skin, 3.0f * inHz, 1.0f);
  for (size_t i = 0; i < skin.size(); ++i)
    out[i] += 0.5f * skin[i];
  FadeEnds(out, 0.001f, 0.03f);
  return out;
}

Samples Noise(float inSeconds, float inDecay, uint32_t inSeed) {
  // Seed 0 would make the generator return 0 forever, a decaying offset instead of noise, so
  // another constant stands in.
  uint32_t state = inSeed != 0 ? inSeed : 0x9E3779B9u;
  Samples out(CountOf(inSeconds));
  for (size_t i = 0; i < out.size(); ++i) {
    // Maps the 32-bit range to about -1 to 1.
    const float white = static_cast<float>(NextRandom(state)) / 2147483648.0f - 1.0f;
    out[i] = white * std::exp(-inDecay * static_cast<float>(i) / cRate);
  }
  return out;
}

void BandPass(Samples& ioSamples, float inCentreHz, float inQ) {
  Design(2, inCentreHz, inQ).Run(ioSamples);
}

void LowPass(Samples& ioSamples, float inCutoffHz) {
  // This Q gives the flattest response, without a bump at the cutoff.
  Design(0, inCutoffHz, 0.7071f).Run(ioSamples);
}

void HighPass(Samples& ioSamples, float inCutoffHz) {
  Design(1, inCutoffHz, 0.7071f).Run(ioSamples);
}

void FadeEnds(Samples& ioSamples, float inInSeconds, float inOutSeconds) {
  const int n = static_cast<int>(ioSamples.size());
  // Fades are cut to the sound's length and multiply where they overlap. The outermost samples
  // become exactly 0, so there is no click; a zero-length fade skips its loop and its division.
  const int in = std::min(CountOf(inInSeconds), n);
  const int out = std::min(CountOf(inOutSeconds), n);
  for (int i = 0; i < in; ++i)
    ioSamples[i] *= static_cast<float>(i) / in;
  for (int i = 0; i < out; ++i)
    ioSamples[n - 1 - i] *= static_cast<float>(i) / out;
}

Track::Track(float inSeconds) : mSamples(CountOf(inSeconds), 0.0f) {}

void Track::Add(float inStartSeconds, const Samples& inSound, float inGain) {
  const size_t start = static_cast<size_t>(CountOf(inStartSeconds));
  // The constructor's length is only a starting size: a 0.3 s sound added at 0.5 s stretches a 0.6
  // s track to 0.8 s.
  if (mSamples.size() < start + inSound.size()) mSamples.resize(start + inSound.size(), 0.0f);
  for (size_t i = 0; i < inSound.size(); ++i)
    mSamples[start + i] += inGain * inSound[i];
}

void Track::Normalize(float inPeak) {
  float loudest = 0.0f;
  for (float s : mSamples)
    loudest = std::max(loudest, std::abs(s));
  // A silent or empty track stays as it is, which avoids dividing by zero. Otherwise quiet mixes
  // are raised as well as loud ones lowered; sounds added later aren't covered, so this comes
  // last.
  if (loudest <= 0.0f) return;
  const float scale = inPeak / loudest;
  for (float& s : mSamples)
    s *= scale;
}

}  // namespace velmora::synth
