#include "content/sounds/Music.h"

#include <algorithm>
#include <array>
#include <functional>
#include <map>
#include <memory>
#include <tuple>

#include <initializer_list>
#include <vector>

#include "reels/ReelController.h"

namespace velmora::music {

namespace {

using synth::Samples;
using synth::Track;

/// A note of a score: when (beats), how long (beats), which (MIDI number), how loud.
struct Note {
  float beat;
  float beats;
  int midi;
  float gain = 1.0f;
};

using Voice = Samples (*)(float inHz, float inSeconds);

float Hz(int inMidi, float inTuning = 1.0f) {
  return synth::NoteHz(static_cast<float>(inMidi)) * inTuning;
}

// `inTuning` scales every frequency: a piece played at a raised pitch is written lower by as much.
void Play(Track& ioTrack, float inBeatSeconds, const std::vector<Note>& inNotes, Voice inVoice, float inGain,
          float inTuning = 1.0f) {
  for (const Note& note : inNotes)
    ioTrack.Add(note.beat * inBeatSeconds, inVoice(Hz(note.midi, inTuning), note.beats * inBeatSeconds),
                inGain * note.gain);
}

/// The notes of one chord struck together.
std::vector<Note> Chord(float inBeat, float inBeats, std::initializer_list<int> inMidi, float inGain = 1.0f) {
  std::vector<Note> notes;
  for (int midi : inMidi)
    notes.push_back({inBeat, inBeats, midi, inGain});
  return notes;
}

void Append(std::vector<Note>& ioNotes, const std::vector<Note>& inMore) {
  ioNotes.insert(ioNotes.end(), inMore.begin(), inMore.end());
}

Samples Bell(float inHz, float inSeconds) {
  return synth::Bell(inHz, inSeconds + 0.6f, 0.8f);
}

// A drum roll of sixteenth notes that swells toward its end.
void Roll(Track& ioTrack, float inBeatSeconds, float inFromBeat, float inToBeat, float inGain,
          uint32_t inSeed) {
  const int strokes = static_cast<int>((inToBeat - inFromBeat) * 4.0f);
  for (int i = 0; i < strokes; ++i) {
    const float swell = 0.4f + 0.6f * static_cast<float>(i + 1) / strokes;
    ioTrack.Add((inFromBeat + 0.25f * i) * inBeatSeconds, synth::Snare(inSeed + i), inGain * swell);
  }
}

}  // namespace

Samples BarFanfare() {
  constexpr float kBarTuning = 1.0f / kBarBonusPitch;
  constexpr float beat = 60.0f / 160.0f;
  Track track(8.0f * beat + 1.0f);
  const float third = 1.0f / 3.0f;
  // Melody over a line a third or sixth below it, the way two trumpets would play it.
  Play(track, beat,
       {{0.0f, third, 67},
        {third, third, 72},
        {2 * third, third, 76},
        {1.0f, 1.4f, 79},
        {2.5f, 0.45f, 76},
        {3.0f, third, 77},
        {3 + third, third, 76},
        {3 + 2 * third, third, 74},
        {4.0f, 0.45f, 79},
        {4.5f, 0.45f, 81},
        {5.0f, 0.45f, 83},
        {5.5f, 2.5f, 84}},
       synth::Brass, 0.5f, kBarTuning);
  Play(track, beat,
       {{0.0f, third, 64},
        {third, third, 67},
        {2 * third, third, 72},
        {1.0f, 1.4f, 76},
        {2.5f, 0.45f, 72},
        {3.0f, third, 74},
        {3 + third, third, 72},
        {3 + 2 * third, third, 71},
        {4.0f, 0.45f, 74},
        {4.5f, 0.45f, 77},
        {5.0f, 0.45f, 79},
        {5.5f, 2.5f, 79}},
       synth::Brass, 0.35f, kBarTuning);
  std::vector<Note> chords = Chord(1.0f, 1.4f, {60, 64, 67}, 0.8f);
  Append(chords, Chord(3.0f, 1.0f, {62, 65, 69}, 0.7f));
  Append(chords, Chord(4.0f, 1.5f, {62, 67, 71}, 0.7f));
  Append(chords, Chord(5.5f, 2.5f, {60, 64, 67, 72}, 0.8f));
  Play(track, beat, chords, synth::Brass, 0.18f, kBarTuning);
  Play(track, beat, {{1.0f, 1.0f, 48}, {3.0f, 1.0f, 50}, {4.0f, 1.5f, 43}, {5.5f, 2.5f, 36}}, synth::Bass,
       0.6f, kBarTuning);
  for (float hit : {1.0f, 5.5f}) {
    track.Add(hit * beat, synth::Kick(), 0.8f);
    track.Add(hit * beat, synth::Crash(static_cast<uint32_t>(hit * 100.0f) + 7u, 2.0f), 0.25f);
  }
  Roll(track, beat, 4.0f, 5.5f, 0.3f, 11u);
  synth::FadeEnds(track.Get(), 0.0f, 0.3f);
  return track.Get();
}

Samples SevenFanfare() {
  constexpr float beat = 60.0f / 140.0f;
  Track track(11.0f * beat + 1.2f);
  Roll(track, beat, 0.0f, 1.0f, 0.35f, 23u);
  Play(track, beat,
       {{1.0f, 0.45f, 72},
        {1.5f, 0.22f, 72},
        {1.75f, 0.22f, 72},
        {2.0f, 0.95f, 79},
        {3.0f, 0.45f, 77},
        {3.5f, 0.45f, 76},
        {4.0f, 0.45f, 74},
        {4.5f, 0.45f, 76},
        {5.0f, 0.45f, 77},
        {5.5f, 0.45f, 79},
        {6.0f, 0.95f, 81},
        {7.0f, 0.95f, 83},
        {8.0f, 3.0f, 84}},
       synth::Brass, 0.5f);
  Play(track, beat,
       {{1.0f, 0.45f, 64},
        {1.5f, 0.22f, 64},
        {1.75f, 0.22f, 64},
        {2.0f, 0.95f, 76},
        {3.0f, 0.45f, 72},
        {3.5f, 0.45f, 72},
        {4.0f, 0.45f, 71},
        {4.5f, 0.45f, 72},
        {5.0f, 0.45f, 74},
        {5.5f, 0.45f, 76},
        {6.0f, 0.95f, 77},
        {7.0f, 0.95f, 79},
        {8.0f, 3.0f, 79}},
       synth::Brass, 0.35f);
  std::vector<Note> chords = Chord(2.0f, 1.0f, {60, 64, 67}, 0.8f);
  Append(chords, Chord(3.0f, 1.0f, {60, 65, 69}, 0.7f));
  Append(chords, Chord(4.0f, 2.0f, {59, 62, 67}, 0.7f));
  Append(chords, Chord(6.0f, 1.0f, {60, 65, 69}, 0.8f));
  Append(chords, Chord(7.0f, 1.0f, {62, 65, 71}, 0.8f));
  Append(chords, Chord(8.0f, 3.0f, {60, 64, 67, 72}, 0.9f));
  Play(track, beat, chords, synth::Brass, 0.16f);
  Play(track, beat,
       {{2.0f, 1.0f, 36},
        {3.0f, 1.0f, 41},
        {4.0f, 1.0f, 43},
        {5.0f, 1.0f, 47},
        {6.0f, 1.0f, 41},
        {7.0f, 1.0f, 43},
        {8.0f, 3.0f, 36}},
       synth::Bass, 0.6f);
  // Bells ripple up over the last chord.
  Play(track, beat, {{8.0f, 2.0f, 84}, {8.25f, 2.0f, 88}, {8.5f, 2.0f, 91}, {8.75f, 2.0f, 96}}, Bell, 0.18f);
  for (float hit : {2.0f, 4.0f, 6.0f, 7.0f, 8.0f})
    track.Add(hit * beat, synth::Kick(), 0.8f);
  track.Add(2.0f * beat, synth::Crash(31u, 2.0f), 0.22f);
  track.Add(8.0f * beat, synth::Crash(37u, 2.5f), 0.3f);
  Roll(track, beat, 7.0f, 8.0f, 0.3f, 41u);
  synth::FadeEnds(track.Get(), 0.0f, 0.4f);
  return track.Get();
}

namespace {

constexpr float kBeat = 60.0f / 105.0f;  ///< seconds
constexpr int kBeatsPerBar = 4;
// The score's own gains add up to about full scale; the music as a whole sits this far under it.
constexpr float kMusicLevel = 0.175f;
constexpr int kCuesAhead = 4;
constexpr int64_t kTailFrames = 5 * synth::cRate;  ///< what rings on past the loop's end, at most

/// A chord of the background music: the bass's root and the voicing above it (0 = no note).
struct Harmony {
  int root;
  std::array<int, 4> voicing;
};
constexpr Harmony kC{36, {60, 64, 67, 0}};
constexpr Harmony kAm{45, {60, 64, 69, 0}};
constexpr Harmony kF{41, {60, 65, 69, 0}};
constexpr Harmony kG{43, {59, 62, 67, 0}};
constexpr Harmony kG7{43, {59, 62, 65, 67}};
constexpr Harmony kDm{38, {62, 65, 69, 0}};
constexpr Harmony kEm{40, {59, 64, 67, 0}};

/// One bar of the music: a chord for each half.
using Measure = std::array<Harmony, 2>;

enum class Drums { Light, HalfTime, Full };
enum class BassLine { Held, Walking };

/// A section of the background music and how it is played.
struct Section {
  std::vector<Measure> bars;
  Drums drums = Drums::Full;
  BassLine bass = BassLine::Walking;
  bool piano = true;   ///< the electric piano answers on the off-beats
  bool bells = false;  ///< bells run up and down the chord in eighths
  const std::vector<Note>* melody = nullptr;
  bool bellsDoubleMelody = false;  ///< bells play the melody an octave up
  bool crash = false;              ///< a cymbal marks the section's first beat
  bool fill = false;               ///< the last bar's second half is a drum fill into the next section
};

const std::vector<Note> kTheme = {
    // C
    {0.0f, 0.95f, 76},
    {1.0f, 0.45f, 79},
    {1.5f, 0.45f, 76},
    {2.0f, 0.95f, 72},
    {3.0f, 0.45f, 74},
    {3.5f, 0.45f, 76},
    // Am
    {4.0f, 1.45f, 81},
    {5.5f, 0.45f, 79},
    {6.0f, 0.95f, 76},
    {7.0f, 0.95f, 72},
    // F
    {8.0f, 0.95f, 77},
    {9.0f, 0.45f, 81},
    {9.5f, 0.95f, 84},
    {10.5f, 0.45f, 81},
    {11.0f, 0.45f, 79},
    {11.5f, 0.45f, 77},
    // G
    {12.0f, 1.45f, 79},
    {13.5f, 0.45f, 74},
    {14.0f, 0.95f, 71},
    {15.5f, 0.45f, 74},
    // C
    {16.0f, 0.45f, 76},
    {16.5f, 0.45f, 79},
    {17.0f, 0.95f, 84},
    {18.0f, 0.45f, 83},
    {18.5f, 0.45f, 81},
    {19.0f, 0.95f, 79},
    // Am
    {20.0f, 0.95f, 76},
    {21.0f, 0.95f, 81},
    {22.0f, 0.45f, 79},
    {22.5f, 0.45f, 76},
    {23.0f, 0.95f, 72},
    // Dm, G
    {24.0f, 0.95f, 77},
    {25.0f, 0.95f, 81},
    {26.0f, 0.95f, 79},
    {27.0f, 0.95f, 83},
    // G7, running down into the first bar
    {28.0f, 0.45f, 84},
    {28.5f, 0.45f, 83},
    {29.0f, 0.45f, 81},
    {29.5f, 0.45f, 79},
    {30.0f, 0.45f, 77},
    {30.5f, 0.45f, 74},
    {31.0f, 0.45f, 71},
    {31.5f, 0.45f, 74},
};

// The answer to the theme, over F G Em Am Dm G C G7; it climbs where the theme falls.
const std::vector<Note> kAnswer = {
    {0.0f, 0.95f, 81},  {1.0f, 0.45f, 84},  {1.5f, 0.45f, 81},  {2.0f, 0.95f, 79},  {3.0f, 0.95f, 77},
    {4.0f, 1.45f, 79},  {5.5f, 0.45f, 81},  {6.0f, 0.95f, 83},  {7.0f, 0.95f, 86},  {8.0f, 1.45f, 83},
    {9.5f, 0.45f, 79},  {10.0f, 0.95f, 76}, {11.0f, 0.95f, 79}, {12.0f, 2.45f, 81}, {14.5f, 0.45f, 79},
    {15.0f, 0.95f, 76}, {16.0f, 0.95f, 77}, {17.0f, 0.95f, 81}, {18.0f, 0.95f, 84}, {19.0f, 0.95f, 86},
    {20.0f, 1.45f, 83}, {21.5f, 0.45f, 81}, {22.0f, 0.95f, 79}, {23.0f, 0.95f, 74}, {24.0f, 0.45f, 76},
    {24.5f, 0.45f, 79}, {25.0f, 1.95f, 84}, {27.0f, 0.95f, 79}, {28.0f, 0.95f, 77}, {29.0f, 0.95f, 79},
    {30.0f, 0.95f, 74}, {31.0f, 0.95f, 71},
};

// The answer once more, its last two bars reaching up instead of settling.
const std::vector<Note> kAnswerHigh = [] {
  std::vector<Note> notes(kAnswer.begin(), kAnswer.end() - 8);
  notes.insert(notes.end(), {{24.0f, 0.95f, 84},
                             {25.0f, 0.45f, 83},
                             {25.5f, 0.45f, 81},
                             {26.0f, 1.95f, 79},
                             {28.0f, 0.45f, 74},
                             {28.5f, 0.45f, 77},
                             {29.0f, 0.45f, 79},
                             {29.5f, 0.45f, 83},
                             {30.0f, 1.95f, 86}});
  return notes;
}();

// Four bars that lead from the answer back to the intro.
const std::vector<Note> kTurnaround = {
    {0.0f, 1.95f, 84},  {2.0f, 1.95f, 79},  {4.0f, 1.95f, 81},  {6.0f, 1.95f, 76},
    {8.0f, 1.45f, 77},  {9.5f, 0.45f, 76},  {10.0f, 1.95f, 74}, {12.0f, 0.95f, 71},
    {13.0f, 0.95f, 74}, {14.0f, 0.95f, 77}, {15.0f, 0.95f, 79},
};

const std::vector<Measure> kThemeBars = {{kC, kC}, {kAm, kAm}, {kF, kF},  {kG, kG},
                                         {kC, kC}, {kAm, kAm}, {kDm, kG}, {kG7, kG7}};
const std::vector<Measure> kAnswerBars = {{kF, kF},   {kG, kG}, {kEm, kEm}, {kAm, kAm},
                                          {kDm, kDm}, {kG, kG}, {kC, kC},   {kG7, kG7}};

const std::vector<Measure> kIntroBars = {{kC, kC}, {kAm, kAm}, {kF, kF}, {kG, kG}};
const std::vector<Measure> kBreakBars = {{kAm, kAm}, {kF, kF}, {kC, kC},   {kG, kG},
                                         {kAm, kAm}, {kF, kF}, {kDm, kDm}, {kG, kG}};
const std::vector<Measure> kTurnaroundBars = {{kC, kC}, {kAm, kAm}, {kDm, kDm}, {kG7, kG7}};

// The whole piece, in the order it plays; the turnaround leads back into the intro.
const std::vector<Section>& Sections() {
  static const std::vector<Section> sections = {
      {.bars = kIntroBars,
       .drums = Drums::Light,
       .bass = BassLine::Held,
       .piano = false,
       .bells = true,
       .fill = true},
      {.bars = kThemeBars, .melody = &kTheme, .crash = true},
      {.bars = kThemeBars, .bells = true, .melody = &kTheme, .fill = true},
      {.bars = kAnswerBars, .melody = &kAnswer, .crash = true, .fill = true},
      {.bars = kBreakBars,
       .drums = Drums::HalfTime,
       .bass = BassLine::Held,
       .piano = false,
       .bells = true,
       .crash = true,
       .fill = true},
      {.bars = kThemeBars, .melody = &kTheme, .bellsDoubleMelody = true, .crash = true},
      {.bars = kAnswerBars, .bells = true, .melody = &kAnswerHigh, .fill = true},
      {.bars = kTurnaroundBars, .drums = Drums::Light, .melody = &kTurnaround, .fill = true},
  };
  return sections;
}

int CountBeats() {
  int beats = 0;
  for (const Section& section : Sections())
    beats += kBeatsPerBar * static_cast<int>(section.bars.size());
  return beats;
}

int64_t FrameOf(double inBeat) {
  return std::llround(inBeat * kBeat * synth::cRate);
}

/// A sound of the score, made the first time a cue needs it; the same note played again is not made again.
class Sound {
 public:
  explicit Sound(std::function<Samples()> inMake) : mMake(std::move(inMake)) {}
  const Samples& Get() {
    if (mMake) {
      mSamples = mMake();
      mMake = nullptr;
    }
    return mSamples;
  }

 private:
  std::function<Samples()> mMake;
  Samples mSamples;
};

/// One sound of the score and the frame it starts on.
struct Cue {
  int64_t frame;
  std::shared_ptr<Sound> sound;
  float gain;
};

/// The background music written out as cues, beat by beat.
class Score {
 public:
  void Add(float inBeat, std::function<Samples()> inMake, float inGain) {
    Add(inBeat, std::make_shared<Sound>(std::move(inMake)), inGain);
  }

  void Notes(float inFromBeat, const std::vector<Note>& inNotes, Voice inVoice, float inGain,
             int inShift = 0) {
    for (const Note& note : inNotes) {
      std::shared_ptr<Sound>& sound = mNotes[{inVoice, note.midi + inShift, note.beats}];
      if (!sound) {
        const float hz = Hz(note.midi + inShift);
        const float seconds = note.beats * kBeat;
        sound = std::make_shared<Sound>([=] { return inVoice(hz, seconds); });
      }
      Add(inFromBeat + note.beat, sound, inGain * note.gain);
    }
  }

  void Kick(float inBeat, float inGain) { Add(inBeat, mKick, inGain); }

  void Drum(float inBeat, Samples (*inMake)(uint32_t), float inGain) {
    const uint32_t seed = ++mSeed;
    Add(
        inBeat, [=] { return inMake(seed); }, inGain);
  }

  uint32_t NextSeed() { return ++mSeed; }

  std::vector<Cue> Sorted() && {
    std::stable_sort(mCues.begin(), mCues.end(),
                     [](const Cue& a, const Cue& b) { return a.frame < b.frame; });
    return std::move(mCues);
  }

 private:
  void Add(float inBeat, std::shared_ptr<Sound> inSound, float inGain) {
    mCues.push_back({FrameOf(inBeat), std::move(inSound), inGain});
  }

  std::vector<Cue> mCues;
  std::map<std::tuple<Voice, int, float>, std::shared_ptr<Sound>> mNotes;
  std::shared_ptr<Sound> mKick = std::make_shared<Sound>(synth::Kick);
  uint32_t mSeed = 100u;
};

void Accompany(Score& ioScore, float inBeat, const Harmony& inChord, const Section& inSection) {
  const std::vector<Note> root = {{0.0f, 0.45f, inChord.root, 1.0f},
                                  {0.5f, 0.4f, inChord.root + 7, 0.7f},
                                  {1.0f, 0.45f, inChord.root + 12, 0.85f},
                                  {1.5f, 0.4f, inChord.root + 7, 0.7f}};
  if (inSection.bass == BassLine::Walking) {
    ioScore.Notes(inBeat, root, synth::Bass, 0.45f);
  } else {
    ioScore.Notes(inBeat, {{0.0f, 1.9f, inChord.root, 1.0f}}, synth::Bass, 0.4f);
  }
  std::vector<Note> pad, piano, bells;
  int tone = 0;
  for (int midi : inChord.voicing) {
    if (midi == 0) continue;
    // The pad holds each chord a little past the next one's start, so the harmony never drops out.
    pad.push_back({0.0f, 2.4f, midi - 12, 1.0f});
    piano.push_back({0.5f, 0.4f, midi, 1.0f});
    piano.push_back({1.5f, 0.4f, midi, 0.8f});
    if (tone < 3) bells.push_back({0.5f * static_cast<float>(tone), 0.3f, midi + 12, 1.0f});
    ++tone;
  }
  bells.push_back({1.5f, 0.3f, inChord.voicing[1] + 12, 0.8f});
  ioScore.Notes(inBeat, pad, synth::Pad, 0.05f);
  if (inSection.piano) ioScore.Notes(inBeat, piano, synth::EPiano, 0.13f);
  if (inSection.bells) ioScore.Notes(inBeat, bells, Bell, 0.07f);
}

void Groove(Score& ioScore, float inBar, Drums inDrums, bool inFill) {
  const float end = inFill ? 2.0f : 4.0f;  // a fill takes the bar's second half
  for (int e = 0; 0.5f * e < end; ++e) {
    const float at = 0.5f * static_cast<float>(e);
    if (inDrums == Drums::HalfTime && e % 2 == 1) continue;
    ioScore.Drum(inBar + at, synth::HiHat,
                 (e % 2 == 0 ? 0.12f : 0.07f) * (inDrums == Drums::Full ? 1.0f : 0.7f));
  }
  const std::vector<std::pair<float, float>> kicks =
      inDrums == Drums::Full
          ? std::vector<std::pair<float, float>>{{0.0f, 0.55f}, {2.0f, 0.55f}, {2.5f, 0.35f}}
          : std::vector<std::pair<float, float>>{{0.0f, 0.45f}};
  for (const auto& [at, gain] : kicks)
    if (at < end) ioScore.Kick(inBar + at, gain);
  const std::vector<float> snares = inDrums == Drums::Full       ? std::vector<float>{1.0f, 3.0f}
                                    : inDrums == Drums::HalfTime ? std::vector<float>{2.0f}
                                                                 : std::vector<float>{};
  for (float at : snares)
    if (at < end) ioScore.Drum(inBar + at, synth::Snare, 0.3f);
  if (!inFill) return;
  // Snare sixteenths swelling into the next section, and three toms falling under them.
  for (int i = 0; i < 8; ++i)
    ioScore.Drum(inBar + 2.0f + 0.25f * static_cast<float>(i), synth::Snare,
                 0.12f + 0.03f * static_cast<float>(i));
  const float toms[] = {196.0f, 147.0f, 110.0f};
  for (int i = 0; i < 3; ++i)
    ioScore.Add(
        inBar + 3.0f + 0.25f * static_cast<float>(i), [hz = toms[i]] { return synth::Tom(hz); }, 0.45f);
}

void Write(Score& ioScore, float inBeat, const Section& inSection) {
  if (inSection.crash) {
    const uint32_t seed = ioScore.NextSeed();
    ioScore.Add(
        inBeat, [seed] { return synth::Crash(seed, 2.0f); }, 0.18f);
  }
  for (size_t b = 0; b < inSection.bars.size(); ++b) {
    const float bar = inBeat + static_cast<float>(kBeatsPerBar * b);
    for (int half = 0; half < 2; ++half)
      Accompany(ioScore, bar + 2.0f * static_cast<float>(half), inSection.bars[b][half], inSection);
    Groove(ioScore, bar, inSection.drums, inSection.fill && b + 1 == inSection.bars.size());
  }
  if (inSection.melody == nullptr) return;
  ioScore.Notes(inBeat, *inSection.melody, synth::Lead, 0.32f);
  if (inSection.bellsDoubleMelody) ioScore.Notes(inBeat, *inSection.melody, Bell, 0.1f, 12);
}

/// The music as it plays: each cue is made once, just before the first frame that needs it.
class MusicStream final : public ClipStream {
 public:
  MusicStream(std::vector<Cue> inCues, int64_t inLoopFrames)
      : mCues(std::move(inCues)), mLoopFrames(inLoopFrames) {
    mMade.reserve(static_cast<size_t>(inLoopFrames + kTailFrames));
  }

  int64_t LoopFrames() const override { return mLoopFrames; }

  void Read(int64_t inFrame, std::span<float> outSamples) override {
    for (size_t i = 0; i < outSamples.size();) {
      const int64_t frame = inFrame + static_cast<int64_t>(i);
      const int64_t at = frame % mLoopFrames;
      const bool laterPass = frame >= mLoopFrames;
      const size_t run = std::min(outSamples.size() - i, static_cast<size_t>(mLoopFrames - at));
      // What rang on past the loop's end is only known once every cue is made.
      MakeUntil(laterPass ? mLoopFrames : at + static_cast<int64_t>(run));
      MakeAhead();
      for (size_t k = 0; k < run; ++k) {
        const int64_t j = at + static_cast<int64_t>(k);
        outSamples[i + k] = MadeAt(j) + (laterPass ? MadeAt(mLoopFrames + j) : 0.0f);
      }
      i += run;
    }
  }

 private:
  // Makes every cue that starts before the frame; frames before it are then final.
  void MakeUntil(int64_t inFrame) {
    for (; mNext < mCues.size() && mCues[mNext].frame < inFrame; ++mNext)
      Make(mCues[mNext]);
  }

  // A few cues more than needed on every read, so that making keeps ahead of playing and the bars where
  // many notes start at once cost no more than the others.
  void MakeAhead() {
    for (int i = 0; i < kCuesAhead && mNext < mCues.size(); ++i, ++mNext)
      Make(mCues[mNext]);
  }

  void Make(const Cue& inCue) {
    const Samples& sound = inCue.sound->Get();
    const size_t start = static_cast<size_t>(inCue.frame);
    if (mMade.size() < start + sound.size()) mMade.resize(start + sound.size(), 0.0f);
    for (size_t i = 0; i < sound.size(); ++i)
      mMade[start + i] += kMusicLevel * inCue.gain * sound[i];
  }

  float MadeAt(int64_t inFrame) const {
    return static_cast<size_t>(inFrame) < mMade.size() ? mMade[static_cast<size_t>(inFrame)] : 0.0f;
  }

  std::vector<Cue> mCues;
  size_t mNext = 0;
  int64_t mLoopFrames;
  std::vector<float> mMade;
};

}  // namespace

float BackgroundMusicSeconds() {
  return kBeat * static_cast<float>(CountBeats());
}

std::shared_ptr<ClipStream> BackgroundMusic() {
  Score score;
  float beat = 0.0f;
  for (const Section& section : Sections()) {
    Write(score, beat, section);
    beat += static_cast<float>(kBeatsPerBar * section.bars.size());
  }
  return std::make_shared<MusicStream>(std::move(score).Sorted(), FrameOf(CountBeats()));
}

}  // namespace velmora::music
