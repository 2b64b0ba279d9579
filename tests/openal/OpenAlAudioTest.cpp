/*
 * Tests the OpenAL audio output by rendering it to memory and measuring the samples, so no sound
 * card or listening is needed. Test clips are tones or flat levels whose frequency, loudness or
 * smoothness can be read back from the mix by the helpers at the top. In the fixture, sound time
 * advances only when Seconds or Render is called, so a test starts something, renders a short
 * stretch to let fades settle, then measures the next stretch. Every render uses up clip time, so
 * clip lengths and the rendered stretches have to be kept in step. The last test instead opens a
 * device that does not exist and checks the silent fallback.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/openal/OpenAlAudio.h"

namespace velmora {
namespace {

constexpr int cRate = 44100;
constexpr float cTau = 6.28318530718f;

// The default amplitude of 0.25 lets four tones sound together without the sum passing 1.0, which
// the one-shot test needs. The length in samples is rounded down.
ClipRef Sine(float inFrequency, float inSeconds, float inAmplitude = 0.25f) {
  auto clip = std::make_shared<AudioClip>();
  clip->name = "sine" + std::to_string(static_cast<int>(inFrequency));
  clip->sampleRate = cRate;
  clip->samples.resize(static_cast<size_t>(inSeconds * cRate));
  for (size_t i = 0; i < clip->samples.size(); ++i)
    clip->samples[i] = inAmplitude * std::sin(cTau * inFrequency * static_cast<float>(i) / cRate);
  return clip;
}

float Rms(const std::vector<float>& inSamples) {
  double sum = 0.0;
  for (float s : inSamples)
    sum += static_cast<double>(s) * s;
  // An empty block counts as silence rather than dividing by zero. For a pure tone the result is
  // the amplitude divided by the square root of 2, so 0.25 gives about 0.177.
  return inSamples.empty() ? 0.0f : static_cast<float>(std::sqrt(sum / inSamples.size()));
}

// Amplitude of one frequency in the block (Goertzel), so a mix can be taken apart.
float AmplitudeAt(const std::vector<float>& inSamples, float inFrequency) {
  // The result is exact only if the block holds whole cycles; then other tones that also fit whole
  // cycles add nothing. A block of 0.1 s suits multiples of 10 Hz and one of 0.2 s multiples of 5
  // Hz, which is how the tests choose their tones. The block must not be empty.
  const double w = cTau * inFrequency / cRate;
  const double coeff = 2.0 * std::cos(w);
  double s1 = 0.0, s2 = 0.0;
  for (float x : inSamples) {
    const double s0 = x + coeff * s1 - s2;
    s2 = s1;
    s1 = s0;
  }
  // Rounding can push a power close to zero slightly below it, hence the max before the square
  // root.
  const double power = s1 * s1 + s2 * s2 - coeff * s1 * s2;
  return static_cast<float>(2.0 * std::sqrt(std::max(power, 0.0)) / inSamples.size());
}

// Frequency from the rising zero crossings of a block that holds one tone.
float MeasuredFrequency(const std::vector<float>& inSamples) {
  int first = -1, last = -1, crossings = 0;
  for (size_t i = 1; i < inSamples.size(); ++i) {
    if (inSamples[i - 1] < 0.0f && inSamples[i] >= 0.0f) {
      if (first < 0) first = static_cast<int>(i);
      last = static_cast<int>(i);
      ++crossings;
    }
  }
  // A number of crossings encloses one period fewer. Crossings at samples 100, 200 and 300 give 2
  // * 44100 / 200 = 441 Hz. With fewer than two there is no period to measure, and the result is
  // 0.
  return crossings < 2 ? 0.0f : static_cast<float>(crossings - 1) * cRate / static_cast<float>(last - first);
}

// A level that rises over 20 ms, holds, and falls over its last 20 ms: any step in the mix is the mixer's.
ClipRef Plateau(float inLevel, float inSeconds) {
  auto clip = std::make_shared<AudioClip>();
  clip->name = "plateau";
  clip->samples.assign(static_cast<size_t>(inSeconds * cRate), inLevel);
  // 882 samples at each end. The clip must be at least that long, or the index counted back from
  // the end would wrap below zero.
  const size_t ramp = cRate / 50;
  for (size_t i = 0; i < ramp; ++i) {
    clip->samples[i] *= static_cast<float>(i) / ramp;
    clip->samples[clip->samples.size() - 1 - i] *= static_cast<float>(i) / ramp;
  }
  return clip;
}

// inBefore is the last sample of the block rendered earlier, so a jump exactly at the seam between
// two blocks is caught as well.
float LargestStep(float inBefore, const std::vector<float>& inSamples) {
  float largest = 0.0f;
  for (float s : inSamples) {
    largest = std::max(largest, std::abs(s - inBefore));
    inBefore = s;
  }
  return largest;
}

// Measures flat levels in a mix, because a tone over whole cycles averages to zero and drops out.
float Mean(const std::vector<float>& inSamples) {
  double sum = 0.0;
  for (float s : inSamples)
    sum += s;
  return inSamples.empty() ? 0.0f : static_cast<float>(sum / inSamples.size());
}

// The loopback output with both groups at 0 dB; sources are declared after it so they go first.
class OpenAlTest : public ::testing::Test {
 protected:
  void SetUp() override {
    output = MakeOpenAlLoopback(log, cRate);
    // A fatal failure in SetUp makes GoogleTest skip the test body, so the tests may use output
    // without checking it.
    ASSERT_NE(output, nullptr);
    // Groups need not start at 0 dB: the last test reads -25 dB for SfxVolume on a fresh output.
    // Setting both here makes measured levels comparable with the clips' own.
    output->SetMixerLevel("SfxVolume", 0.0f);
    output->SetMixerLevel("BgmVolume", 0.0f);
  }
  std::vector<float> Seconds(float inSeconds) { return output->Render(static_cast<int>(inSeconds * cRate)); }

  // Declared before output, so it is destroyed after it.
  Log log;
  std::unique_ptr<LoopbackAudio> output;
};

TEST_F(OpenAlTest, APlayedClipIsHeardUntilItEndsOrIsStopped) {
  SoundSource source(*output);
  source.clip = Sine(440.0f, 0.3f);
  EXPECT_EQ(Rms(Seconds(0.05f)), 0.0f) << "nothing plays before Play";

  source.Play();
  const float playing = Rms(Seconds(0.1f));
  EXPECT_GT(playing, 0.05f);
  // Together with the 0.1 s above this passes the clip's 0.3 s, so the next block lies wholly
  // after its end.
  Seconds(0.3f);
  EXPECT_LT(Rms(Seconds(0.1f)), 1e-4f) << "a clip that is not looping ends";

  source.Play();
  Seconds(0.05f);
  source.Stop();
  Seconds(0.05f);  // a stopped voice fades out first
  EXPECT_LT(Rms(Seconds(0.1f)), 1e-4f) << "Stop ends the clip";

  source.loop = true;
  source.Play();
  // More than three times the clip's length. The clip holds 132 whole cycles, so its passes join
  // without a jump and the level stays comparable.
  Seconds(1.0f);
  EXPECT_NEAR(Rms(Seconds(0.1f)), playing, 0.1f * playing) << "a looping clip goes on past its length";
}

TEST_F(OpenAlTest, PitchScalesTheRenderedFrequency) {
  struct Case {
    float pitch;
    const char* reason;
  };
  const Case cases[] = {
      {1.0f, "the clip's own tone"},
      {1.5f, "the lever's raised pitch"},
      {1.2f, "the bar bonus fanfare's pitch"},
      {0.5f, "an octave down"},
  };
  for (const Case& c : cases) {
    SoundSource source(*output);
    source.clip = Sine(440.0f, 1.0f);
    source.pitch = c.pitch;
    source.Play();
    // Skips the start of the voice. Even at pitch 1.5 the clip lasts about 0.67 s, so the measured
    // block ends well before it does.
    Seconds(0.02f);
    EXPECT_NEAR(MeasuredFrequency(Seconds(0.2f)), 440.0f * c.pitch, 440.0f * c.pitch * 0.01f) << c.reason;
    source.Stop();
    Seconds(0.02f);
  }
}

TEST_F(OpenAlTest, OneShotsOverlapAndTakeTheSourcePitch) {
  SoundSource source(*output);
  source.clip = Sine(330.0f, 1.0f);
  source.Play();
  Seconds(0.02f);
  source.PlayOneShot(Sine(440.0f, 1.0f));
  // The gap also sets the phase between the two 440 Hz tones: 0.02 s is 8.8 cycles, so they add up
  // to about 1.6 times one tone, above the 1.2 asked for below. Half a cycle apart they would
  // cancel.
  Seconds(0.02f);
  source.PlayOneShot(Sine(440.0f, 1.0f));
  Seconds(0.02f);
  // Changed while three voices are running. They are still measured at 330 and 440 Hz below, so
  // the new pitch reaches only the one-shot started next: 600 * 1.5 = 900 Hz.
  source.pitch = 1.5f;
  source.PlayOneShot(Sine(600.0f, 1.0f));
  Seconds(0.02f);

  const std::vector<float> mix = Seconds(0.2f);
  const float own = AmplitudeAt(mix, 330.0f);
  EXPECT_GT(own, 0.05f) << "one-shots play over the source's clip without cutting it";
  EXPECT_GT(AmplitudeAt(mix, 440.0f), 1.2f * own) << "two one-shots of one clip overlap, so they add up";
  EXPECT_GT(AmplitudeAt(mix, 900.0f), 0.5f * own) << "a one-shot plays at the source's pitch at its start";
  EXPECT_LT(AmplitudeAt(mix, 600.0f), 0.1f * own);
}

TEST_F(OpenAlTest, PlayRestartsInsteadOfOverlapping) {
  SoundSource source(*output);
  source.clip = Sine(440.0f, 1.0f);
  source.Play();
  const float once = Rms(Seconds(0.1f));
  source.Play();
  // The first voice has run for 44 whole cycles, so all three would be in phase and give three
  // times the level if they overlapped.
  source.Play();
  Seconds(0.05f);  // the cut voices fade out first
  EXPECT_NEAR(Rms(Seconds(0.1f)), once, 0.1f * once);
}

TEST_F(OpenAlTest, MixerLevelsActOnTheirGroupAndOnSoundsAlreadyPlaying) {
  SoundSource effect(*output);
  effect.clip = Sine(440.0f, 2.0f);
  SoundSource music(*output);
  music.clip = Sine(660.0f, 2.0f);
  music.loop = true;
  music.group = MixerGroup::Bgm;
  effect.Play();
  effect.PlayOneShot(Sine(550.0f, 2.0f));
  music.Play();
  Seconds(0.02f);
  // Reference amplitudes at 0 dB. The tones of 440, 550 and 660 Hz each fit whole cycles into 0.1
  // s, so they can be measured apart.
  const std::vector<float> full = Seconds(0.1f);

  struct Case {
    const char* parameter;
    float decibels;
    float effectRatio;  ///< amplitude of the effects against 0 dB
    float musicRatio;
    const char* reason;
  };
  // The rows build on each other, since a level stays until it is set again: in the third row the
  // effects are silent because the second left them at -80 dB. Ratios are 10 to the power of dB /
  // 20, so -6 gives 0.501 and -20 gives 0.1; -80 gives 0.0001, which the tolerance treats as 0.
  const Case cases[] = {
      {.parameter = "SfxVolume",
       .decibels = -6.0f,
       .effectRatio = 0.501f,
       .musicRatio = 1.0f,
       .reason = "-6 dB halves the effects only"},
      {.parameter = "SfxVolume",
       .decibels = -80.0f,
       .effectRatio = 0.0f,
       .musicRatio = 1.0f,
       .reason = "-80 dB silences the effects while the music goes on"},
      {.parameter = "BgmVolume",
       .decibels = -20.0f,
       .effectRatio = 0.0f,
       .musicRatio = 0.1f,
       .reason = "the music group has its own level"},
      {.parameter = "SfxVolume",
       .decibels = 0.0f,
       .effectRatio = 1.0f,
       .musicRatio = 0.1f,
       .reason = "back to full"},
      {.parameter = "BgmVolume",
       .decibels = -80.0f,
       .effectRatio = 1.0f,
       .musicRatio = 0.0f,
       .reason = "music muted, effects heard"},
  };
  for (const Case& c : cases) {
    output->SetMixerLevel(c.parameter, c.decibels);
    EXPECT_EQ(output->GetMixerLevel(c.parameter), c.decibels);
    Seconds(0.05f);  // OpenAL eases gain changes in over a few milliseconds
    const std::vector<float> mix = Seconds(0.1f);
    for (float frequency : {440.0f, 550.0f})
      EXPECT_NEAR(AmplitudeAt(mix, frequency), c.effectRatio * AmplitudeAt(full, frequency), 0.02f)
          << c.reason << " (" << frequency << " Hz)";
    EXPECT_NEAR(AmplitudeAt(mix, 660.0f), c.musicRatio * AmplitudeAt(full, 660.0f), 0.02f) << c.reason;
  }
}

TEST_F(OpenAlTest, TheSourceVolumeScalesItsGroupLevel) {
  // With the group at about half gain, a source volume that replaced the group level instead of
  // scaling it would leave the sound nearly unchanged, and the check for half would fail.
  output->SetMixerLevel("SfxVolume", -6.0f);
  SoundSource source(*output);
  source.clip = Sine(440.0f, 1.0f);
  source.Play();
  const float level = Rms(Seconds(0.1f));
  source.volume = 0.5f;
  source.Play();
  Seconds(0.05f);
  EXPECT_NEAR(Rms(Seconds(0.1f)), 0.5f * level, 0.05f * level);
}

TEST_F(OpenAlTest, AForgottenSourceFallsSilentButItsOneShotsFinish) {
  auto source = std::make_unique<SoundSource>(*output);
  source->clip = Sine(440.0f, 1.0f);
  source->Play();
  source->PlayOneShot(Sine(660.0f, 0.5f));
  Seconds(0.02f);
  // Destroys the source while both sounds still have time to run: only 0.14 s is rendered in all,
  // and the one-shot lasts 0.5 s.
  source.reset();
  Seconds(0.02f);
  const std::vector<float> mix = Seconds(0.1f);
  EXPECT_LT(AmplitudeAt(mix, 440.0f), 0.005f);
  EXPECT_GT(AmplitudeAt(mix, 660.0f), 0.05f);
}

TEST_F(OpenAlTest, ManyOneShotsAtOnceCutTheOldestInsteadOfFailing) {
  // The sound-test key starts a one-shot every frame while it is held.
  SoundSource source(*output);
  const ClipRef clip = Sine(440.0f, 5.0f);
  for (int frame = 0; frame < 300; ++frame) {
    source.PlayOneShot(clip);
    // One frame is 735 samples, so the 300 frames last exactly the clip's 5 s and no one-shot ends
    // by itself within the loop.
    output->Render(cRate / 60);
  }
  EXPECT_GT(Rms(Seconds(0.1f)), 0.05f);
}

TEST_F(OpenAlTest, EveryStopAndStealFadesInsteadOfCutting) {
  struct Case {
    const char* event;
    int oneShots;  ///< playing besides the source's own clip
    void (*act)(std::unique_ptr<SoundSource>& ioSource, const ClipRef& inClip);
  };
  const Case cases[] = {
      {"Stop", 0, [](std::unique_ptr<SoundSource>& ioSource, const ClipRef&) { ioSource->Stop(); }},
      {"Play again", 0, [](std::unique_ptr<SoundSource>& ioSource, const ClipRef&) { ioSource->Play(); }},
      {"the source destroyed", 0,
       [](std::unique_ptr<SoundSource>& ioSource, const ClipRef&) { ioSource.reset(); }},
      {"a one-shot past the cap", 32,
       [](std::unique_ptr<SoundSource>& ioSource, const ClipRef& inClip) { ioSource->PlayOneShot(inClip); }},
  };
  for (const Case& c : cases) {
    // A flat level makes a cut visible: the only steps left in the clip are those of its slow
    // ramps, about 0.00006 per sample.
    const ClipRef clip = Plateau(0.05f, 2.0f);
    auto source = std::make_unique<SoundSource>(*output);
    source->clip = clip;
    if (c.oneShots == 0) source->Play();
    for (int i = 0; i < c.oneShots; ++i)
      source->PlayOneShot(clip);
    const std::vector<float> before = Seconds(0.1f);
    // The share of one voice in the mix. A hard cut would make a step of this size, and the limit
    // is a fiftieth of it. The max keeps the divisor at 1 when the source's own clip plays alone.
    const float voice = before.back() / static_cast<float>(std::max(c.oneShots, 1));
    c.act(source, clip);
    EXPECT_LT(LargestStep(before.back(), Seconds(0.2f)), voice / 50.0f) << c.event;
    source.reset();
    // One-shots outlive their source, so the 2 s clips are left to run out before the next case
    // starts.
    Seconds(2.0f);
  }
}

TEST_F(OpenAlTest, PastTheCapTheQuietestOneShotMakesRoom) {
  SoundSource source(*output);
  const ClipRef loud = Plateau(0.02f, 2.0f);
  // Together with the quiet tone this makes 32 voices, the cap that the test above also uses.
  for (int i = 0; i < 31; ++i)
    source.PlayOneShot(loud);
  source.PlayOneShot(Sine(1000.0f, 2.0f, 0.002f));  // the newest, yet the quietest
  Seconds(0.05f);
  const std::vector<float> full = Seconds(0.1f);
  source.PlayOneShot(Sine(500.0f, 2.0f, 0.002f));
  Seconds(0.05f);
  const std::vector<float> after = Seconds(0.1f);
  EXPECT_LT(AmplitudeAt(after, 1000.0f), 0.1f * AmplitudeAt(full, 1000.0f)) << "the quiet one made room";
  // Losing one of 31 equal levels would lower the mean by about 3 percent, well outside the 1
  // percent allowed; the tones do not affect the mean.
  EXPECT_NEAR(Mean(after), Mean(full), 0.01f * Mean(full)) << "every loud one plays on";
  EXPECT_GT(AmplitudeAt(after, 500.0f), 0.5f * AmplitudeAt(full, 1000.0f)) << "the new one is heard";
}

TEST_F(OpenAlTest, TheMusicMakesRoomForAFanfareAndComesBack) {
  SoundSource music(*output);
  music.clip = Sine(330.0f, 1.0f);
  music.loop = true;
  music.group = MixerGroup::Bgm;
  music.Play();
  const float alone = AmplitudeAt(Seconds(0.2f), 330.0f);
  // A copy of the clip, so that its duck level can be set on an object of its own.
  auto fanfare = std::make_shared<AudioClip>(*Sine(880.0f, 1.0f));
  fanfare->musicDuckDecibels = -12.0f;
  SoundSource effects(*output);
  effects.PlayOneShot(fanfare);
  // Lets the music settle at its lower level. This block and the measured one end 0.4 s into the 1
  // s fanfare.
  Seconds(0.2f);
  // -12 dB is a gain of about 0.25, so a quarter of the music's amplitude should remain.
  EXPECT_NEAR(AmplitudeAt(Seconds(0.2f), 330.0f), DecibelsToGain(-12.0f) * alone, 0.05f * alone);
  Seconds(2.5f);
  EXPECT_NEAR(AmplitudeAt(Seconds(0.2f), 330.0f), alone, 0.02f * alone) << "back once the fanfare is over";
}

// A stream that counts what it was asked for and gives a tone that runs on across its pieces and its loop.
class ToneStream final : public ClipStream {
 public:
  int64_t LoopFrames() const override { return cRate / 2; }
  void Read(int64_t inFrame, std::span<float> outSamples) override {
    // The first read must start at frame 0 and every later one where the last ended. Frames keep
    // counting up past the loop's end; Read folds them back itself with the remainder by
    // LoopFrames.
    contiguous = contiguous && inFrame == next;
    for (size_t i = 0; i < outSamples.size(); ++i)
      outSamples[i] =
          0.25f * std::sin(cTau * 441.0f * static_cast<float>((inFrame + i) % LoopFrames()) / cRate);
    next = inFrame + static_cast<int64_t>(outSamples.size());
  }
  int64_t next = 0;
  bool contiguous = true;
};

TEST_F(OpenAlTest, AStreamedClipPlaysOnWithoutAGapAndLoops) {
  auto stream = std::make_shared<ToneStream>();
  auto clip = std::make_shared<AudioClip>();
  clip->name = "stream";
  clip->stream = stream;
  SoundSource source(*output);
  source.clip = clip;
  source.loop = true;
  source.Play();
  const std::vector<float> mix = Seconds(3.0f);  // six passes in one long call, as after a long frame
  // Leaves out the first 0.1 s, so the start of the voice does not weigh on the reference level.
  const float steady = Rms(std::vector<float>(mix.begin() + cRate / 10, mix.end()));
  EXPECT_GT(steady, 0.05f);
  // Windows of 10 ms, 441 samples each, are short enough to expose a small gap: 100 silent samples
  // in one would lower its RMS by about 12 percent, against the 5 percent allowed.
  for (size_t at = cRate / 10; at + cRate / 100 <= mix.size(); at += cRate / 100)
    EXPECT_NEAR(Rms(std::vector<float>(mix.begin() + at, mix.begin() + at + cRate / 100)), steady,
                0.05f * steady)
        << "a gap at frame " << at;
  EXPECT_TRUE(stream->contiguous);
  // Three seconds are six passes of 22050 frames, so the count must reach at least 132300.
  EXPECT_GE(stream->next, 3 * cRate) << "read on past the loop's end";
}

TEST_F(OpenAlTest, AStreamedClipThatDoesNotLoopEndsAfterOnePass) {
  auto clip = std::make_shared<AudioClip>();
  clip->name = "stream";
  clip->stream = std::make_shared<ToneStream>();
  SoundSource source(*output);
  source.clip = clip;
  source.Play();
  EXPECT_GT(Rms(Seconds(0.4f)), 0.05f);
  // Carries the time to 0.6 s, past the single pass of 0.5 s, so the next block holds only what
  // follows the end.
  Seconds(0.2f);
  EXPECT_LT(Rms(Seconds(0.5f)), 1e-4f);
}

TEST_F(OpenAlTest, EmptyClipsPlayNothing) {
  SoundSource source(*output);
  source.clip = std::make_shared<AudioClip>();
  source.Play();
  source.PlayOneShot(source.clip);
  EXPECT_EQ(Rms(Seconds(0.1f)), 0.0f);
}

TEST(OpenAlDeviceTest, ADeviceThatCannotBeOpenedGivesSilenceAndOneLogLine) {
  Log log;
  std::vector<std::string> lines;
  // Set before the output is made, because the line is expected to be written while it is being
  // made.
  log.SetSink([&](std::string_view line) { lines.emplace_back(line); });
  std::unique_ptr<AudioOutput> output = MakeOpenAlOutput(log, "no such sound card");
  ASSERT_NE(output, nullptr);
  // Fatal on purpose: lines[0] is read next and must exist.
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("without sound"), std::string::npos) << lines[0];

  {
    SoundSource source(*output);
    source.clip = Sine(440.0f, 0.1f);
    source.Play();
    source.PlayOneShot(source.clip);
    source.Stop();
  }
  output->SetMixerLevel("BgmVolume", -40.0f);
  EXPECT_EQ(output->GetMixerLevel("BgmVolume"), -40.0f) << "the mixer still answers the settings panel";
  // Never set in this test, so this is the level the output starts with; setting BgmVolume must
  // not change it.
  EXPECT_EQ(output->GetMixerLevel("SfxVolume"), -25.0f);
  EXPECT_EQ(lines.size(), 1u) << "playing on the silent output says nothing more";
}

}  // namespace
}  // namespace velmora
