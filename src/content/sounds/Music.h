#pragma once

#include "content/sounds/Synth.h"

// The longer pieces: the two bonus fanfares and the background loop.
namespace velmora::music {

/// The bar bonus: a short bright brass fanfare with harmony, about three seconds.
synth::Samples BarFanfare();
/// The seven bonus: a drum roll and a grander fanfare that ends on a ringing chord, about five seconds.
synth::Samples SevenFanfare();
/// Eight bars of a light arcade tune (about 18 s) whose end runs straight into its start.
synth::Samples BackgroundLoop();
/// Length of the background loop in seconds.
float BackgroundLoopSeconds();

}  // namespace velmora::music
