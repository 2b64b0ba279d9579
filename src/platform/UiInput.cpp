/*
 * Turns finger events into actions on the engine's queue through a list of grabs. Press records
 * the handle of the control under the finger; Move and Release then act on that control, wherever
 * the finger has gone since. The handle is resolved anew each time, so a control destroyed or
 * hidden meanwhile is skipped.
 */
#include "platform/UiInput.h"

#include <algorithm>

#include "platform/Engine.h"
#include "platform/Scene.h"

namespace velmora {

namespace {

bool IsControl(const Object& inObject) {
  const UiElement* ui = inObject.GetUi();
  return ui != nullptr && (ui->kind == UiKind::Button || ui->kind == UiKind::Slider);
}

/// The control an element belongs to: itself or the nearest control among its parents.
Object* ControlOf(const Object& inObject) {
  // Starting at the object itself lets a button's caption lead to the button.
  for (Object* o = const_cast<Object*>(&inObject); o != nullptr; o = o->GetParent()) {
    if (IsControl(*o)) return o;
  }
  return nullptr;
}

}  // namespace

const Object* TouchedElement(const Scene& inScene, Vec2 inPoint) {
  const std::vector<const Object*> order = UiDrawOrder(inScene);
  // Walking backwards meets the element drawn last, hence on top, first.
  for (auto it = order.rbegin(); it != order.rend(); ++it) {
    const Object& object = **it;
    const UiElement& ui = *object.GetUi();
    if (!ui.raycastTarget || !ui.rect.Contains(inPoint)) continue;
    // A free text is passed over and the search goes on below it. A panel is returned, so
    // ControlAt finds no control and nothing beneath is pressed.
    if (ui.kind != UiKind::Text || ControlOf(object) != nullptr) return &object;
  }
  return nullptr;
}

Object* ControlAt(const Scene& inScene, Vec2 inPoint) {
  const Object* touched = TouchedElement(inScene, inPoint);
  return touched != nullptr ? ControlOf(*touched) : nullptr;
}

std::vector<const Object*> UiDrawOrder(const Scene& inScene) {
  std::vector<const Object*> order;
  inScene.ForEachObject([&](const Object& object) {
    if (object.GetUi() != nullptr && !object.IsDestroyed() && object.IsActive()) order.push_back(&object);
  });
  return order;
}

void UiInput::Press(Scene& ioScene, Engine& ioEngine, int inFingerId, Vec2 inCanvasPoint) {
  // Keeps one grab per finger even if no release came before this press.
  std::erase_if(mGrabs, [&](const Grab& grab) { return grab.fingerId == inFingerId; });
  Object* control = ControlAt(ioScene, inCanvasPoint);
  if (control == nullptr) return;
  mGrabs.push_back({inFingerId, control->GetHandle()});
  if (control->GetUi()->kind == UiKind::Slider) Slide(*control, ioEngine, inCanvasPoint);
}

void UiInput::Move(Scene& ioScene, Engine& ioEngine, int inFingerId, Vec2 inCanvasPoint) {
  for (const Grab& grab : mGrabs) {
    Object* object = ioScene.Resolve(grab.object);
    if (grab.fingerId == inFingerId && object != nullptr && !object->IsDestroyed() && object->IsActive() &&
        object->GetUi()->kind == UiKind::Slider)
      Slide(*object, ioEngine, inCanvasPoint);
  }
}

void UiInput::Release(Scene& ioScene, Engine& ioEngine, int inFingerId, Vec2 inCanvasPoint) {
  for (const Grab& grab : mGrabs) {
    if (grab.fingerId != inFingerId) continue;
    Object* object = ioScene.Resolve(grab.object);
    if (object == nullptr || object->IsDestroyed() || !object->IsActive()) continue;
    const UiElement& ui = *object->GetUi();
    // Only the lifting point counts: a finger that slid off and came back still clicks.
    if (ui.kind == UiKind::Button && ui.rect.Contains(inCanvasPoint)) ioEngine.QueueAction(ui.onClick);
  }
  // Runs after the loop, and drops the grab even when its control was skipped.
  std::erase_if(mGrabs, [&](const Grab& grab) { return grab.fingerId == inFingerId; });
}

bool UiInput::IsHeld(ObjectHandle inObject) const {
  return std::any_of(mGrabs.begin(), mGrabs.end(), [&](const Grab& grab) { return grab.object == inObject; });
}

void UiInput::Slide(Object& ioSlider, Engine& ioEngine, Vec2 inCanvasPoint) {
  UiElement& ui = *ioSlider.GetUi();
  // With x 100, width 200 and range 0 to 10, a finger at 150 gives t = 0.25 and value 2.5. Zero
  // width gives minValue instead of dividing by zero.
  const float t = ui.rect.w > 0.0f ? std::clamp((inCanvasPoint.x - ui.rect.x) / ui.rect.w, 0.0f, 1.0f) : 0.0f;
  const float before = ui.value;
  ui.SetValue(ui.minValue + (ui.maxValue - ui.minValue) * t);
  // Dragging on past an end leaves the clamped value unchanged, so nothing more is queued.
  if (ui.value != before) ioEngine.QueueAction(ui.onValueChanged);
}

}  // namespace velmora
