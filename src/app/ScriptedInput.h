#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/CanvasFit.h"
#include "platform/Math.h"

namespace velmora {

class Scene;
struct ScriptedClick;

/// The buttons a scripted run can press by name in one scene.
struct SceneControls {
  std::string scene;
  std::vector<std::string> names;
};

/// The controls --press knows, from the game scenes' own set-up: every button a scene makes, named as its
/// object is without the closing "Button" ("PlayButton" is "Play"), in the order the scene makes them.
const std::vector<SceneControls>& PressableControls();
bool IsPressable(std::string_view inName);
/// One line a scene, for the help text.
std::string PressableControlsText();

/// The screen points the scripted clicks and presses of a frame tap, in the order given: a click where it
/// says, a press in the middle of the control of that name as the scene shows it, placed on the screen by
/// inScreen. False, with the reason, when a press names a control the scene does not show then.
bool ScriptedTaps(const std::vector<ScriptedClick>& inScript, long inFrame, const Scene& inScene,
                  const CanvasFit& inScreen, std::vector<Vec2>& outPoints, std::string& outError);

}  // namespace velmora
