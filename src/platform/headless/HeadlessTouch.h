#pragma once

#include "platform/Math.h"

namespace velmora {

class Engine;

/// A tap on the screen of a run without a window, at a screen point (window pixels of the input's screen
/// size), read by the next frame: it reaches the touch input and presses the control under it, as a click in
/// a window does.
void TapScreen(Engine& ioEngine, Vec2 inScreenPoint);

}  // namespace velmora
