#pragma once

#include <vector>

#include "platform/Handle.h"
#include "platform/Math.h"

namespace velmora {

class Engine;
class Object;
class Scene;

/// The objects that carry UI in drawing order, the order they were made in (what is made later lies on top);
/// hidden objects and everything under them are left out.
std::vector<const Object*> UiDrawOrder(const Scene& inScene);
/// The element a touch at a canvas point lands on: the top-most shown one that takes clicks, where a text
/// that is not part of a control lets the touch through to what lies under it. Null when none takes it.
const Object* TouchedElement(const Scene& inScene, Vec2 inPoint);
/// The control a touch at a canvas point works: the one the touched element is, or is part of; or null.
Object* ControlAt(const Scene& inScene, Vec2 inPoint);

/// Turns finger presses, drags and releases on the canvas into the controls' actions, the way a phone's UI
/// does. The top-most element under the finger decides: a button (or a text or picture on a button) is
/// pressed and clicks when the finger is lifted over it; a slider follows the finger and reports every change
/// of its value. A text lets the finger through to what lies under it; a panel or picture that takes clicks
/// stops it.
class UiInput {
 public:
  void Press(Scene& ioScene, Engine& ioEngine, int inFingerId, Vec2 inCanvasPoint);
  void Move(Scene& ioScene, Engine& ioEngine, int inFingerId, Vec2 inCanvasPoint);
  void Release(Scene& ioScene, Engine& ioEngine, int inFingerId, Vec2 inCanvasPoint);
  /// Forgets every finger: the scene has changed.
  void Reset() { mGrabs.clear(); }

  /// Whether a finger holds this control down (it is drawn pressed).
  bool IsHeld(ObjectHandle inObject) const;

 private:
  struct Grab {
    int fingerId = 0;
    ObjectHandle object;
  };

  void Slide(Object& ioSlider, Engine& ioEngine, Vec2 inCanvasPoint);

  std::vector<Grab> mGrabs;
};

}  // namespace velmora
