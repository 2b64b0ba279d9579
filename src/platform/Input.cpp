/*
 * Turns finger events into the touch list and primary pointer that a frame reads, then resets the
 * one-frame flags in EndFrame. The front entry of the list moves the pointer.
 */
#include "platform/Input.h"

#include <algorithm>

namespace velmora {

void InputState::PressTouch(int inFingerId, Vec2 inPosition) {
  const bool first = touches.empty();
  // Any earlier entry with this id goes first, so the press leaves one entry for the finger.
  std::erase_if(touches, [&](const Touch& inTouch) { return inTouch.fingerId == inFingerId; });
  Touch touch;
  touch.fingerId = inFingerId;
  touch.position = inPosition;
  touch.wentDown = true;
  touches.push_back(touch);
  if (first) {
    pointerDown = true;
    pointerPosition = inPosition;
  }
}

void InputState::MoveTouch(int inFingerId, Vec2 inPosition) {
  for (Touch& touch : touches) {
    if (touch.fingerId != inFingerId) continue;
    touch.position = inPosition;
    if (touches.front().fingerId == inFingerId) pointerPosition = inPosition;
  }
}

void InputState::LiftTouch(int inFingerId) {
  for (Touch& touch : touches) {
    // Only a touch that went down this frame is kept and flagged; older ones are erased just
    // below.
    if (touch.fingerId == inFingerId && touch.wentDown) touch.lifted = true;
  }
  std::erase_if(touches,
                [&](const Touch& inTouch) { return inTouch.fingerId == inFingerId && !inTouch.lifted; });
}

void InputState::EndFrame() {
  pointerDown = false;
  backKeyDown = false;
  if (releaseTouchesAfterFrame) touches.clear();
  releaseTouchesAfterFrame = false;
  std::erase_if(touches, [](const Touch& inTouch) { return inTouch.lifted; });
  for (Touch& touch : touches)
    touch.wentDown = false;
}

}  // namespace velmora
