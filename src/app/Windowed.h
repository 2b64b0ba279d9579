#pragma once

namespace velmora {

struct Options;

/// Plays the game in a phone-shaped window.
int RunWindowed(const Options& inOptions);
/// Renders frames in a window, with scripted clicks, and writes the last one to a PNG.
int RunScreenshot(const Options& inOptions);

}  // namespace velmora
