#include "content/sounds/Music.h"

#include <initializer_list>
#include <vector>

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

void Play(Track& ioTrack, float inBeatSeconds, const std::vector<Note>& inNotes, Voice inVoice,
          float inGain) {
  for (const Note& note : inNotes)
    ioTrack.Add(note.beat * inBeatSeconds,
                inVoice(synth::NoteHz(static_cast<float>(note.midi)), note.beats * inBeatSeconds),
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

constexpr float cLoopBeatSeconds = 60.0f / 105.0f;
constexpr int cLoopBars = 8;

}  // namespace

Samples BarFanfare() {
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
       synth::Brass, 0.5f);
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
       synth::Brass, 0.35f);
  std::vector<Note> chords = Chord(1.0f, 1.4f, {60, 64, 67}, 0.8f);
  Append(chords, Chord(3.0f, 1.0f, {62, 65, 69}, 0.7f));
  Append(chords, Chord(4.0f, 1.5f, {62, 67, 71}, 0.7f));
  Append(chords, Chord(5.5f, 2.5f, {60, 64, 67, 72}, 0.8f));
  Play(track, beat, chords, synth::Brass, 0.18f);
  Play(track, beat, {{1.0f, 1.0f, 48}, {3.0f, 1.0f, 50}, {4.0f, 1.5f, 43}, {5.5f, 2.5f, 36}}, synth::Bass,
       0.6f);
  for (float hit : {1.0f, 5.5f}) {
    track.Add(hit * beat, synth::Kick(), 0.8f);
    track.Add(hit * beat, synth::Crash(static_cast<uint32_t>(hit * 100.0f) + 7u, 2.0f), 0.25f);
  }
  Roll(track, beat, 4.0f, 5.5f, 0.3f, 11u);
  synth::FadeEnds(track.Get(), 0.0f, 0.3f);
  track.Normalize(0.9f);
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
  track.Normalize(0.9f);
  return track.Get();
}

float BackgroundLoopSeconds() {
  return cLoopBeatSeconds * 4.0f * cLoopBars;
}

Samples BackgroundLoop() {
  constexpr float beat = cLoopBeatSeconds;
  Track track(BackgroundLoopSeconds(), true);

  // One chord a bar, the seventh bar split; the last bar leads back into the first.
  struct Bar {
    int bass[2];      ///< root for each half bar
    int chord[2][4];  ///< voicing for each half bar, 0 = none
  };
  const Bar bars[cLoopBars] = {
      {{36, 36}, {{60, 64, 67, 0}, {60, 64, 67, 0}}}, {{45, 45}, {{60, 64, 69, 0}, {60, 64, 69, 0}}},
      {{41, 41}, {{60, 65, 69, 0}, {60, 65, 69, 0}}}, {{43, 43}, {{59, 62, 67, 0}, {59, 62, 67, 0}}},
      {{36, 36}, {{60, 64, 67, 0}, {60, 64, 67, 0}}}, {{45, 45}, {{60, 64, 69, 0}, {60, 64, 69, 0}}},
      {{38, 43}, {{62, 65, 69, 0}, {59, 62, 67, 0}}}, {{43, 43}, {{59, 62, 65, 67}, {59, 62, 65, 67}}},
  };
  std::vector<Note> bass;
  std::vector<Note> chords;
  std::vector<Note> pad;
  for (int b = 0; b < cLoopBars; ++b) {
    const float start = 4.0f * b;
    for (int half = 0; half < 2; ++half) {
      const int root = bars[b].bass[half];
      const float h = start + 2.0f * half;
      // Root, fifth, octave, fifth: a walking two-beat figure.
      bass.push_back({h, 0.45f, root, 1.0f});
      bass.push_back({h + 0.5f, 0.4f, root + 7, 0.7f});
      bass.push_back({h + 1.0f, 0.45f, root + 12, 0.85f});
      bass.push_back({h + 1.5f, 0.4f, root + 7, 0.7f});
      // The pad holds each chord a little past the next one's start, so the harmony never drops out, not even
      // where the loop wraps round.
      for (int midi : bars[b].chord[half])
        if (midi != 0) pad.push_back({h, 2.4f, midi - 12, 1.0f});
      // The piano answers on the off-beats.
      for (float off : {0.5f, 1.5f})
        for (int midi : bars[b].chord[half])
          if (midi != 0) chords.push_back({h + off, 0.4f, midi, off == 0.5f ? 1.0f : 0.8f});
    }
  }
  Play(track, beat, bass, synth::Bass, 0.45f);
  Play(track, beat, chords, synth::EPiano, 0.13f);
  Play(track, beat, pad, synth::Pad, 0.05f);

  const std::vector<Note> melody = {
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
  Play(track, beat, melody, synth::Lead, 0.32f);

  for (int b = 0; b < cLoopBars; ++b) {
    const float start = 4.0f * b;
    for (float k : {0.0f, 2.0f, 2.5f})
      track.Add((start + k) * beat, synth::Kick(), k == 2.5f ? 0.35f : 0.55f);
    for (float s : {1.0f, 3.0f})
      track.Add((start + s) * beat, synth::Snare(static_cast<uint32_t>(b * 8 + s) + 101u), 0.3f);
    for (int e = 0; e < 8; ++e)
      track.Add((start + 0.5f * e) * beat, synth::HiHat(static_cast<uint32_t>(b * 8 + e) + 501u),
                e % 2 == 0 ? 0.12f : 0.07f);
  }
  track.Normalize(0.7f);
  return track.Get();
}

}  // namespace velmora::music
