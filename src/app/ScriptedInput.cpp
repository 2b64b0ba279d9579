/*
 * Turns scripted clicks and named presses into points on the screen, and knows which names can be
 * pressed. The known names are gathered once by running each game scene for a frame; the command
 * line checks against them and the help text lists them. During a run ScriptedTaps looks a name up
 * again in the live scene, because a known control may be hidden or covered at that moment.
 */
#include "app/ScriptedInput.h"

#include <algorithm>

#include "app/CommandLine.h"
#include "app/Services.h"
#include "content/Scenes.h"
#include "platform/Scene.h"
#include "platform/UiInput.h"

namespace velmora {

namespace {

constexpr std::string_view kButtonWord = "Button";
constexpr size_t kHelpWidth = 100;

bool IsButton(const Object& inObject) {
  return inObject.GetUi() != nullptr && inObject.GetUi()->kind == UiKind::Button;
}

// "PlayButton" becomes "Play". An object called just "Button" keeps its name, so the ending's
// removal never leaves an empty one.
std::string ControlName(const Object& inButton) {
  std::string_view name = inButton.GetName();
  if (name.size() > kButtonWord.size() && name.ends_with(kButtonWord)) name.remove_suffix(kButtonWord.size());
  return std::string(name);
}

// The empty list asks VisitScenes for every registered scene. Buttons of the same name in a scene
// are listed once, and whether they are shown is not tested here but in FindControl.
std::vector<SceneControls> CollectControls() {
  std::vector<SceneControls> controls;
  VisitScenes([](Engine& ioEngine) { RegisterGameScenes(ioEngine); }, {}, 1,
              [&](const Scene& inScene) {
                SceneControls& scene = controls.emplace_back(SceneControls{inScene.GetName(), {}});
                inScene.ForEachObject([&](const Object& inObject) {
                  if (!IsButton(inObject)) return;
                  std::string name = ControlName(inObject);
                  if (std::find(scene.names.begin(), scene.names.end(), name) == scene.names.end())
                    scene.names.push_back(std::move(name));
                });
              });
  return controls;
}

/// Where a press of the named control lands on the canvas: the middle of the top-most shown button of that
/// name. False, with the reason, when no such button is shown or something else lies over its middle.
bool FindControl(const Scene& inScene, std::string_view inName, Vec2& outCanvasPoint, std::string& outError) {
  // The last element drawn lies on top, so the search runs backwards. Only that button is tried:
  // if its middle is covered, a lower one of the same name is not used instead.
  const std::vector<const Object*> shown = UiDrawOrder(inScene);
  const auto button = std::find_if(shown.rbegin(), shown.rend(), [&](const Object* inObject) {
    return IsButton(*inObject) && ControlName(*inObject) == inName;
  });
  if (button == shown.rend()) {
    outError = "no control '" + std::string(inName) + "' is shown in " + inScene.GetName();
    return false;
  }
  const UiRect& rect = (*button)->GetUi()->rect;
  outCanvasPoint = {rect.x + 0.5f * rect.w, rect.y + 0.5f * rect.h};
  if (ControlAt(inScene, outCanvasPoint) == *button) return true;
  const Object* over = TouchedElement(inScene, outCanvasPoint);
  const std::string control = "the control '" + std::string(inName) + "' in " + inScene.GetName();
  outError = over != nullptr ? over->GetName() + " lies over " + control : control + " takes no touch";
  return false;
}

}  // namespace

// Gathered on the first call, which loads and steps the scenes, and kept for the rest of the
// process.
const std::vector<SceneControls>& PressableControls() {
  static const std::vector<SceneControls> controls = CollectControls();
  return controls;
}

bool IsPressable(std::string_view inName) {
  return std::any_of(
      PressableControls().begin(), PressableControls().end(), [&](const SceneControls& inScene) {
        return std::find(inScene.names.begin(), inScene.names.end(), inName) != inScene.names.end();
      });
}

std::string PressableControlsText() {
  std::string text;
  for (const SceneControls& scene : PressableControls()) {
    std::string line = "  " + scene.scene + ":";
    for (const std::string& name : scene.names) {
      // The 1 is the blank before the name: a line of 95 characters still takes a name of 4,
      // reaching 100, while one of 5 starts a new line.
      if (line.size() + 1 + name.size() > kHelpWidth) {
        text += line + "\n";
        line = "   ";
      }
      line += " " + name;
    }
    text += line + "\n";
  }
  return text;
}

bool ScriptedTaps(const std::vector<ScriptedClick>& inScript, long inFrame, const Scene& inScene,
                  const CanvasFit& inScreen, std::vector<Vec2>& outPoints, std::string& outError) {
  outPoints.clear();
  for (const ScriptedClick& click : inScript) {
    // Frames count from 0, so in a run of 600 frames an entry for frame 600 is not reached.
    if (click.frame != inFrame) continue;
    if (click.control.empty()) {
      outPoints.push_back({static_cast<float>(click.x), static_cast<float>(click.y)});
      continue;
    }
    Vec2 middle;
    if (!FindControl(inScene, click.control, middle, outError)) {
      outError = "at frame " + std::to_string(inFrame) + ", " + outError;
      return false;
    }
    // FindControl answers in canvas units, while clicks are given in pixels, so only presses are
    // converted.
    outPoints.push_back(inScreen.ToPixels(middle));
  }
  return true;
}

}  // namespace velmora
