#pragma once

#include <string>

#include "platform/Handle.h"
#include "platform/Math.h"

namespace velmora {

class Component;
class Scene;
struct InputState;

/// The UI is laid out on a portrait canvas of this size; the window scales and letterboxes it.
inline constexpr float kCanvasWidth = 540.0f;
inline constexpr float kCanvasHeight = 960.0f;

/// A rectangle on the canvas, origin at the top left, y down.
struct UiRect {
  float x = 0.0f;
  float y = 0.0f;
  float w = 0.0f;
  float h = 0.0f;
  bool Contains(Vec2 inPoint) const {
    return inPoint.x >= x && inPoint.x <= x + w && inPoint.y >= y && inPoint.y <= y + h;
  }
};

enum class UiKind { Panel, Text, Image, Button, Slider };
enum class TextAlign { Left, Center, Right };

/// An operation of a component, by name, that a control runs when it is used.
struct OperationBinding {
  ObjectHandle object;
  Component* component = nullptr;
  std::string operation;
  bool IsSet() const { return component != nullptr; }
};

OperationBinding Bind(Component& inComponent, std::string inOperation);

/// One element of the scene's UI, carried by an object; hiding the object hides it and its children.
struct UiElement {
  UiKind kind = UiKind::Panel;
  UiRect rect;
  Color color{1.0f, 1.0f, 1.0f, 1.0f};  ///< fill of panels and images, colour of texts
  std::string text;                     ///< texts, and the caption of buttons
  int fontSize = 20;                    ///< canvas pixels
  bool textEnabled = true;              ///< a disabled text is not drawn
  TextAlign align = TextAlign::Center;
  std::string image;          ///< name of a generated picture; empty draws the flat colour
  bool raycastTarget = true;  ///< counts for the over-the-UI test and takes clicks
  OperationBinding onClick;   ///< buttons
  float minValue = 0.0f;      ///< sliders
  float maxValue = 1.0f;
  float value = 0.0f;
  OperationBinding onValueChanged;

  /// Sets a slider's value the way the slider holds it: clamped to its range. Runs no binding.
  void SetValue(float inValue);
};

/// Maps a screen pixel to the canvas, given the letterboxed fit of the canvas in the screen.
Vec2 ScreenToCanvas(Vec2 inScreen, int inScreenWidth, int inScreenHeight);

/// Whether the finger's touch lies over an active element that takes clicks, or did when the frame began: a
/// button that hides itself when pressed still owns the touch that pressed it.
bool IsPointerOverUi(Scene& inScene, const InputState& inInput, int inFingerId);

/// Notes, for every touch, whether it lies over the UI as the frame begins.
void MarkTouchesOverUi(Scene& inScene, InputState& ioInput);

/// Sets the text of the UI element an object carries; ignores objects without one.
void SetText(class Object* inObject, std::string inText);

}  // namespace velmora
