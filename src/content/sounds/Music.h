#pragma once

#include <memory>

#include "content/sounds/Synth.h"
#include "platform/Audio.h"

// The longer pieces: the two bonus fanfares and the background music.
namespace velmora::music {

/// The bar bonus: a short bright brass fanfare with harmony, about three seconds. It is played at the bar
/// bonus's raised pitch and is written a little lower, so that as heard it is in the music's key (C major).
synth::Samples BarFanfare();
/// The seven bonus: a drum roll and a grander fanfare that ends on a ringing chord, about five seconds.
synth::Samples SevenFanfare();
/// The background music, about two minutes in C major before it repeats: an intro, the theme, its answer, a
/// quieter break and a turnaround back to the start, with fills between. It is made while it plays.
std::shared_ptr<ClipStream> BackgroundMusic();
/// Length of the background music in seconds, before it repeats.
float BackgroundMusicSeconds();

}  // namespace velmora::music
