#pragma once

#include <vector>

#include "platform/Math.h"

namespace velmora {

/// One finger on the screen, in screen pixels with the origin at the top left.
struct Touch {
  int fingerId = 0;
  Vec2 position{0.0f, 0.0f};
  bool beganOverUi = false;  ///< set by the engine before the frame's control actions run
  bool wentDown = false;     ///< the finger went down in this frame
  bool lifted = false;  ///< the finger went up in this frame, after going down in it; gone after the frame
};

/// The input of the current frame. The driver (window or headless script) fills it before the frame; the
/// engine clears the edge flags after it.
struct InputState {
  bool pointerDown = false;  ///< the primary pointer went down in this frame
  Vec2 pointerPosition{0.0f, 0.0f};
  std::vector<Touch> touches;
  int screenWidth = 540;
  int screenHeight = 960;
  bool backKeyDown = false;    ///< the back key went down in this frame
  bool leftArrowHeld = false;  ///< the left-arrow key is held
  bool releaseTouchesAfterFrame = false;

  /// A finger went down. The first finger on the screen is the primary pointer.
  void PressTouch(int inFingerId, Vec2 inPosition);
  void MoveTouch(int inFingerId, Vec2 inPosition);
  /// A finger went up. One that went down in this same frame stays until the frame has seen it, so a quick
  /// tap between two frames still counts.
  void LiftTouch(int inFingerId);

  /// A one-frame touch at a screen position: pointer down, one finger, lifted after the frame.
  void Tap(Vec2 inPosition, int inFingerId = 0) {
    pointerDown = true;
    pointerPosition = inPosition;
    touches.push_back({inFingerId, inPosition});
    releaseTouchesAfterFrame = true;
  }

  void EndFrame();
};

}  // namespace velmora
