/*
 * Builds the 2D elements of a scene. The builders that take a rectangle share one pattern: create
 * the object under the given parent, fill in a UiElement on the stack, then move it into the
 * object with SetUi. The element has to be complete before SetUi, because the local copy is given
 * up there. The returned reference lets the caller go on working with the new object.
 */
#include "content/PanelWidgets.h"

#include <utility>

#include "content/Meshes.h"
#include "scenes/AdMobBanner.h"

namespace velmora::widget {

Object& Panel(Scene& ioScene, Object* inParent, std::string inName, UiRect inRect, Color inColor,
              std::string inImage) {
  Object& object = ioScene.CreateObject(std::move(inName), inParent);
  UiElement ui;
  // The kind is chosen while inImage still holds its text; it is moved into the element further
  // down.
  ui.kind = inImage.empty() ? UiKind::Panel : UiKind::Image;
  ui.rect = inRect;
  ui.color = inColor;
  ui.image = std::move(inImage);
  object.SetUi(std::move(ui));
  return object;
}

Object& Image(Scene& ioScene, Object* inParent, std::string inName, UiRect inRect, std::string inImage,
              Color inColor) {
  Object& object = ioScene.CreateObject(std::move(inName), inParent);
  UiElement ui;
  ui.kind = UiKind::Image;
  ui.rect = inRect;
  ui.color = inColor;
  ui.image = std::move(inImage);
  // Pictures and texts switch this off, so one laid over a button does not take the button's
  // clicks.
  ui.raycastTarget = false;
  object.SetUi(std::move(ui));
  return object;
}

Object& Text(Scene& ioScene, Object* inParent, std::string inName, UiRect inRect, std::string inText,
             int inFontSize, Color inColor, TextAlign inAlign) {
  Object& object = ioScene.CreateObject(std::move(inName), inParent);
  UiElement ui;
  ui.kind = UiKind::Text;
  ui.rect = inRect;
  ui.color = inColor;
  ui.text = std::move(inText);
  ui.fontSize = inFontSize;
  ui.align = inAlign;
  ui.raycastTarget = false;
  object.SetUi(std::move(ui));
  return object;
}

Object& Button(Scene& ioScene, Object* inParent, std::string inName, UiRect inRect, std::string inCaption,
               int inFontSize, OperationBinding inOnClick, Color inColor) {
  Object& object = ioScene.CreateObject(std::move(inName), inParent);
  UiElement ui;
  ui.kind = UiKind::Button;
  ui.rect = inRect;
  ui.color = inColor;
  // The rounded shape is white, so the button's colour alone decides how it looks.
  ui.image = picture::kRounded;
  ui.text = std::move(inCaption);
  ui.fontSize = inFontSize;
  ui.onClick = std::move(inOnClick);
  object.SetUi(std::move(ui));
  return object;
}

Object& Slider(Scene& ioScene, Object* inParent, std::string inName, UiRect inRect, float inMin, float inMax,
               float inValue, OperationBinding inOnChange) {
  Object& object = ioScene.CreateObject(std::move(inName), inParent);
  UiElement ui;
  ui.kind = UiKind::Slider;
  ui.rect = inRect;
  ui.color = kButtonColor;
  ui.minValue = inMin;
  ui.maxValue = inMax;
  // The range is in place before the value is set, and the binding is attached afterwards, so the
  // starting value cannot run it.
  ui.SetValue(inValue);
  ui.onValueChanged = std::move(inOnChange);
  object.SetUi(std::move(ui));
  return object;
}

AdMobBanner& Banner(Scene& ioScene) {
  return ioScene.CreateObject("AdMob").AddComponent<AdMobBanner>();
}

}  // namespace velmora::widget
