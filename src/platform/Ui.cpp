/*
 * Converts screen points to canvas points and tests them against the rectangles of shown elements.
 * MarkTouchesOverUi stores the result in each touch, and IsPointerOverUi accepts either that
 * stored result or a fresh test, so the marking has to run first.
 */
#include "platform/Ui.h"

#include <algorithm>

#include "platform/Input.h"
#include "platform/Scene.h"

namespace velmora {

OperationBinding Bind(Component& inComponent, std::string inOperation) {
  return {inComponent.GetObject().GetHandle(), &inComponent, std::move(inOperation)};
}

void UiElement::SetValue(float inValue) {
  // std::clamp requires minValue to be no greater than maxValue.
  value = std::clamp(inValue, minValue, maxValue);
}

Vec2 ScreenToCanvas(Vec2 inScreen, int inScreenWidth, int inScreenHeight) {
  // The smaller ratio keeps the whole canvas visible. A 1080 x 2400 screen gives min(2, 2.5) = 2,
  // left 0 and top 240, so pixel (540, 1200) maps to (270, 480).
  const float scale = std::min(inScreenWidth / kCanvasWidth, inScreenHeight / kCanvasHeight);
  const float left = (inScreenWidth - kCanvasWidth * scale) * 0.5f;
  const float top = (inScreenHeight - kCanvasHeight * scale) * 0.5f;
  return {(inScreen.x - left) / scale, (inScreen.y - top) / scale};
}

namespace {

bool IsOverUiNow(Scene& inScene, const InputState& inInput, Vec2 inPosition) {
  const Vec2 point = ScreenToCanvas(inPosition, inInput.screenWidth, inInput.screenHeight);
  bool over = false;
  inScene.ForEachObject([&](const Object& object) {
    const UiElement* ui = object.GetUi();
    // Unlike TouchedElement, this also counts a text outside any control.
    if (!over && ui != nullptr && ui->raycastTarget && !object.IsDestroyed() && object.IsActive() &&
        ui->rect.Contains(point)) {
      over = true;
    }
  });
  return over;
}

}  // namespace

bool IsPointerOverUi(Scene& inScene, const InputState& inInput, int inFingerId) {
  for (const Touch& touch : inInput.touches) {
    if (touch.fingerId == inFingerId)
      return touch.beganOverUi || IsOverUiNow(inScene, inInput, touch.position);
  }
  return false;
}

void MarkTouchesOverUi(Scene& inScene, InputState& ioInput) {
  for (Touch& touch : ioInput.touches)
    touch.beganOverUi = IsOverUiNow(inScene, ioInput, touch.position);
}

void SetText(Object* inObject, std::string inText) {
  if (inObject == nullptr || inObject->GetUi() == nullptr) return;
  inObject->GetUi()->text = std::move(inText);
}

}  // namespace velmora
