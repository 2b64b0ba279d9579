#include "content/sounds/Sounds.h"

#include <algorithm>
#include <map>
#include <memory>
#include <string>

#include "content/sounds/Music.h"
#include "content/sounds/Synth.h"
#include "platform/Assert.h"

namespace velmora {

namespace {

using synth::Mode;
using synth::NoteHz;
using synth::Samples;
using synth::Track;

// A coin is a thin metal disc: its modes sit at inharmonic ratios and the high ones die first. The tick of
// the impact sits on top.
Samples Clink(float inBaseHz, float inSeconds, uint32_t inSeed) {
  const float decay = std::max(16.0f, synth::RingDecay(inSeconds));
  Samples out = synth::Struck({{inBaseHz, 1.0f, decay},
                               {inBaseHz * 1.51f, 0.7f, 1.4f * decay},
                               {inBaseHz * 2.13f, 0.55f, 1.9f * decay},
                               {inBaseHz * 2.64f, 0.4f, 2.4f * decay},
                               {inBaseHz * 3.21f, 0.3f, 3.1f * decay},
                               {inBaseHz * 3.87f, 0.2f, 3.9f * decay}},
                              inSeconds);
  Samples tick = synth::Noise(0.01f, 700.0f, inSeed);
  synth::BandPass(tick, 5000.0f, 1.2f);
  for (size_t i = 0; i < tick.size() && i < out.size(); ++i)
    out[i] += 2.0f * tick[i];
  synth::FadeEnds(out, 0.0005f, 0.03f);
  return out;
}

Samples Finish(Track& ioTrack) {
  synth::FadeEnds(ioTrack.Get(), 0.0005f, 0.02f);
  return ioTrack.Get();
}

Samples CoinDrop() {
  // The coin lands and bounces twice, each bounce lower and sooner than the last.
  Track track(0.6f);
  track.Add(0.0f, Clink(2350.0f, 0.5f, 1u), 1.0f);
  track.Add(0.085f, Clink(2350.0f, 0.4f, 2u), 0.45f);
  track.Add(0.14f, Clink(2350.0f, 0.3f, 3u), 0.2f);
  track.Add(0.175f, Clink(2350.0f, 0.25f, 4u), 0.08f);
  return Finish(track);
}

// A bright chime of the pocket: a few bells a moment apart, a coin's clink under the first.
Samples PocketChime(std::initializer_list<int> inNotes, uint32_t inSeed) {
  Track track(0.8f);
  track.Add(0.0f, Clink(2900.0f, 0.2f, inSeed), 0.3f);
  float at = 0.0f;
  for (int midi : inNotes) {
    track.Add(at, synth::Bell(NoteHz(static_cast<float>(midi)), 0.7f, 0.9f), 1.0f);
    at += 0.06f;
  }
  return Finish(track);
}

// A coin striking the upper board: the board's dull knock and the coin's ring.
Samples CoinStrike(float inBaseHz, float inKnockHz, uint32_t inSeed) {
  Track track(0.35f);
  track.Add(0.0f, Clink(inBaseHz, 0.3f, inSeed), 0.7f);
  Samples knock = synth::Noise(0.06f, 70.0f, inSeed + 100u);
  synth::BandPass(knock, inKnockHz, 2.0f);
  track.Add(0.0f, knock, 2.5f);
  track.Add(0.0f, synth::Struck({{inKnockHz * 0.6f, 0.5f, 55.0f}}, 0.1f), 1.0f);
  return Finish(track);
}

Samples ReelStop() {
  // The drum is caught by its brake: a low thump, the wood of the frame, a short latch tick.
  Track track(0.3f);
  track.Add(0.0f, synth::Glide(140.0f, 55.0f, 0.18f, 28.0f), 0.8f);
  track.Add(0.0f, synth::Struck({{95.0f, 1.0f, 30.0f}, {410.0f, 0.35f, 45.0f}}, 0.28f), 0.8f);
  Samples thud = synth::Noise(0.08f, 60.0f, 7u);
  synth::BandPass(thud, 500.0f, 1.0f);
  track.Add(0.0f, thud, 2.0f);
  Samples latch = synth::Noise(0.004f, 900.0f, 8u);
  synth::HighPass(latch, 2500.0f);
  track.Add(0.0f, latch, 0.6f);
  return Finish(track);
}

Samples Lever() {
  // The lever's catch clicks on the way down and the arm clacks against its stop.
  Track track(0.32f);
  Samples click = synth::Noise(0.02f, 500.0f, 21u);
  synth::BandPass(click, 3500.0f, 1.5f);
  track.Add(0.0f, click, 2.0f);
  track.Add(0.0f, synth::Struck({{1900.0f, 0.5f, 90.0f}, {2700.0f, 0.3f, 120.0f}}, 0.08f), 0.6f);
  Samples clack = synth::Noise(0.04f, 180.0f, 22u);
  synth::BandPass(clack, 1400.0f, 1.2f);
  track.Add(0.09f, clack, 2.5f);
  track.Add(0.09f,
            synth::Struck({{820.0f, 0.6f, 60.0f}, {1300.0f, 0.35f, 80.0f}, {150.0f, 0.5f, 40.0f}}, 0.2f),
            0.8f);
  return Finish(track);
}

Samples Replay() {
  // Up a major arpeggio and ring: a free game, nothing more.
  Track track(0.9f);
  float at = 0.0f;
  for (int midi : {79, 84, 88, 91}) {
    track.Add(at, synth::Bell(NoteHz(static_cast<float>(midi)), 0.55f, 0.8f), 1.0f);
    track.Add(at, synth::Lead(NoteHz(static_cast<float>(midi)), 0.07f), 0.35f);
    at += 0.075f;
  }
  track.Add(at, synth::Bell(NoteHz(96.0f), 0.5f, 0.9f), 0.6f);
  return Finish(track);
}

Samples Payout() {
  // "Ching": a high bell with a coin's ring under it; it repeats every 0.2 s, so it stays short.
  Track track(0.45f);
  track.Add(0.0f, synth::Bell(NoteHz(96.0f), 0.45f, 0.9f), 1.0f);
  track.Add(0.025f, synth::Bell(NoteHz(103.0f), 0.35f, 0.7f), 0.45f);
  track.Add(0.0f, Clink(3100.0f, 0.3f, 31u), 0.4f);
  return Finish(track);
}

// The effects on the slot machine's own source (red, chance, rainbow, replay, payout) are also heard at the
// lever's raised pitch, a fifth up: their notes are chosen among C D E F G A, which stay in C major either
// way. The bonus-games sound is also heard at the bar bonus's pitch, a minor third up: its notes are among A
// B D E.

Samples Red() {
  // A charge rising toward the lamp and a sharp bright hit when it lands.
  Track track(0.8f);
  Samples rise = synth::Glide(300.0f, 1500.0f, 0.3f, 2.0f);
  synth::LowPass(rise, 4000.0f);
  track.Add(0.0f, rise, 0.5f);
  Samples whoosh = synth::Noise(0.3f, 3.0f, 41u);
  synth::BandPass(whoosh, 2000.0f, 0.8f);
  synth::FadeEnds(whoosh, 0.0f, 0.05f);
  track.Add(0.0f, whoosh, 0.6f);
  track.Add(0.28f, synth::Bell(NoteHz(88.0f), 0.5f, 0.9f), 0.8f);
  track.Add(0.28f, synth::Bell(NoteHz(93.0f), 0.5f, 0.9f), 0.5f);
  return Finish(track);
}

Samples Rainbow() {
  // A glissando of bells up two octaves of the pentatonic scale, then the whole chord shimmering.
  Track track(1.6f);
  const int scale[] = {84, 86, 88, 91, 93, 96, 98, 100, 103, 105, 108};
  float at = 0.0f;
  for (int midi : scale) {
    track.Add(at, synth::Bell(NoteHz(static_cast<float>(midi)), 0.6f, 0.8f), 0.6f);
    at += 0.045f;
  }
  for (int midi : {84, 88, 91, 96})
    track.Add(at, synth::Bell(NoteHz(static_cast<float>(midi)), 1.1f, 0.6f), 0.5f);
  return Finish(track);
}

Samples Chance() {
  // A siren-like sweep and two brass hits: the chance zone begins.
  Track track(1.5f);
  Samples sweep = synth::Glide(220.0f, 880.0f, 0.45f, 0.5f);
  synth::LowPass(sweep, 3000.0f);
  track.Add(0.0f, sweep, 0.45f);
  for (float at : {0.45f, 0.7f}) {
    const float length = at < 0.5f ? 0.18f : 0.7f;
    for (int midi : {72, 76, 79, 84})
      track.Add(at, synth::Brass(NoteHz(static_cast<float>(midi)), length), 0.3f);
    track.Add(at, synth::Bass(NoteHz(48.0f), length), 0.6f);
    track.Add(at, synth::Kick(), 0.7f);
  }
  track.Add(0.7f, synth::Crash(51u, 0.8f), 0.25f);
  return Finish(track);
}

Samples GameGet() {
  // Bonus games won: a quick run up and an open chord that rings.
  Track track(1.0f);
  float at = 0.0f;
  for (int midi : {81, 83, 88, 93}) {
    track.Add(at, synth::Lead(NoteHz(static_cast<float>(midi)), 0.06f), 0.4f);
    track.Add(at, synth::Bell(NoteHz(static_cast<float>(midi)), 0.35f, 0.8f), 0.5f);
    at += 0.06f;
  }
  for (int midi : {81, 88, 93, 95}) {
    track.Add(at, synth::Lead(NoteHz(static_cast<float>(midi)), 0.45f), 0.25f);
    track.Add(at, synth::Bell(NoteHz(static_cast<float>(midi)), 0.7f, 0.9f), 0.35f);
  }
  return Finish(track);
}

using Maker = Samples (*)();

/// How a clip is made and where it sits in the mix.
struct Recipe {
  Maker make;
  /// The clip's loudest sample in dB of full scale; it sets the clip's loudness: the big bonus loudest, the
  /// rewards above everything that plays many times a minute.
  float peakDecibels;
  float musicDuckDecibels = 0.0f;
};

// A fanfare has the stage to itself: the music steps well back while it sounds.
constexpr float kFanfareDuckDecibels = -14.0f;

const std::map<std::string, Recipe, std::less<>>& Recipes() {
  static const std::map<std::string, Recipe, std::less<>> recipes = {
      {"coin_drop", {CoinDrop, -7.9f}},
      {"pocket1",
       {[] {
          return PocketChime({88, 95}, 11u);
        },
        -14.5f}},
      {"pocket2",
       {[] {
          return PocketChime({91, 98}, 12u);
        },
        -14.7f}},
      {"pocket3",
       {[] {
          return PocketChime({96, 100, 103}, 13u);
        },
        -17.3f}},
      {"coin_strike1", {[] { return CoinStrike(2600.0f, 1200.0f, 61u); }, -8.6f}},
      {"coin_strike2", {[] { return CoinStrike(3000.0f, 1000.0f, 62u); }, -6.9f}},
      {"coin_strike3", {[] { return CoinStrike(2200.0f, 1400.0f, 63u); }, -5.9f}},
      {"reel_stop", {ReelStop, -1.4f}},
      {"lever", {Lever, -0.8f}},
      {"replay", {Replay, -6.8f}},
      {"payout", {Payout, -3.2f}},
      {"bonus_regular", {music::BarFanfare, -1.5f, kFanfareDuckDecibels}},
      {"bonus_big", {music::SevenFanfare, -1.7f, kFanfareDuckDecibels}},
      {"red", {Red, -2.6f}},
      {"rainbow", {Rainbow, -4.0f}},
      {"chance", {Chance, -4.5f}},
      {"game_get", {GameGet, -2.4f, kFanfareDuckDecibels}},
  };
  return recipes;
}

constexpr std::string_view kMusic = "bgm";

ClipRef Make(std::string_view inName) {
  auto clip = std::make_shared<AudioClip>();
  clip->name = std::string(inName);
  clip->sampleRate = synth::cRate;
  if (inName == kMusic) {
    clip->stream = music::BackgroundMusic();
    return clip;
  }
  auto recipe = Recipes().find(inName);
  VELMORA_ASSERT(recipe != Recipes().end(), "no sound of this name: use one of the names listed in Sounds.h");
  Track track(0.0f);
  track.Add(0.0f, recipe->second.make());
  track.Normalize(DecibelsToGain(recipe->second.peakDecibels));
  clip->samples = std::move(track.Get());
  clip->musicDuckDecibels = recipe->second.musicDuckDecibels;
  return clip;
}

}  // namespace

ClipRef GetSound(std::string_view inName) {
  static std::map<std::string, ClipRef, std::less<>> cache;
  auto it = cache.find(inName);
  if (it != cache.end()) return it->second;
  ClipRef clip = Make(inName);
  cache.emplace(std::string(inName), clip);
  return clip;
}

std::vector<std::string> SoundNames() {
  std::vector<std::string> names = {std::string(kMusic)};
  for (const auto& [name, recipe] : Recipes())
    names.push_back(name);
  return names;
}

}  // namespace velmora
