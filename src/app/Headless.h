#pragma once

#include <string>
#include <vector>

namespace velmora {

class Engine;
struct Options;
struct ScriptedClick;

/// Steps a scene at 1/60 s per frame without a window and prints a summary line.
int RunHeadless(const Options& inOptions);

/// One frame of a run without a window: the script's clicks and presses of that frame tapped on the screen,
/// then the frame. False, with the reason, and no frame run, when a press names a control the scene does not
/// show.
bool StepScriptedFrame(Engine& ioEngine, const std::vector<ScriptedClick>& inScript, long inFrame,
                       std::string& outError);

}  // namespace velmora
