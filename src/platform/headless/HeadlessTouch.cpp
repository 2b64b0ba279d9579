#include "platform/headless/HeadlessTouch.h"

#include "platform/Engine.h"
#include "platform/UiInput.h"

namespace velmora {

void TapScreen(Engine& ioEngine, Vec2 inScreenPoint) {
  InputState& input = ioEngine.GetInput();
  const int finger = static_cast<int>(input.touches.size());
  input.Tap(inScreenPoint, finger);
  Scene* scene = ioEngine.GetScene();
  if (scene == nullptr) return;
  // The finger goes down and up at once, so no grab outlives the tap.
  UiInput controls;
  const Vec2 point = ScreenToCanvas(inScreenPoint, input.screenWidth, input.screenHeight);
  controls.Press(*scene, ioEngine, finger, point);
  controls.Release(*scene, ioEngine, finger, point);
}

}  // namespace velmora
