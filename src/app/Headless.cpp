/*
 * Runs a scene for a set number of frames without a window and reports on it. RunHeadless builds
 * the services, then the engine on top of them, loads the scene and hands each frame to
 * StepScriptedFrame, which taps that frame's script and steps the engine. The loop ends early when
 * the game asks to quit, on a signal, or on a press that cannot be carried out.
 */
#include "app/Headless.h"

#include <chrono>
#include <csignal>
#include <cstdio>

#include "app/CommandLine.h"
#include "app/ScriptedInput.h"
#include "app/Services.h"
#include "content/Scenes.h"
#include "platform/Engine.h"
#include "platform/headless/HeadlessTouch.h"

namespace velmora {

namespace {

volatile std::sig_atomic_t gLeaveRequested = 0;

// A signal handler may do very little, so it only raises the flag, which RunHeadless reads before
// each frame.
void RequestLeave(int) {
  gLeaveRequested = 1;
}

// Ctrl+C and SIGTERM end the run between frames, so the game can save as it does when a window is closed.
void CatchLeaveSignals() {
  // Cleared first, so a signal left from an earlier run in the same process does not end this one.
  gLeaveRequested = 0;
  std::signal(SIGINT, RequestLeave);
  std::signal(SIGTERM, RequestLeave);
}

}  // namespace

int RunHeadless(const Options& inOptions) {
  HeadlessServices services(inOptions);
  if (!services.store) return 1;  // the store has said why
  // The engine gets pointers into services, which therefore has to be declared first and outlive
  // it.
  Engine engine(services.Get());
  RegisterGameScenes(engine);
  if (!engine.HasScene(inOptions.scene)) {
    std::fprintf(stderr, "velmora: unknown scene '%s'\n", inOptions.scene.c_str());
    return 2;
  }
  CatchLeaveSignals();
  const auto start = std::chrono::steady_clock::now();
  engine.LoadScene(inOptions.scene);
  std::string error;
  for (long frame = 0; frame < inOptions.frames && !services.app.IsQuitRequested(); ++frame) {
    if (gLeaveRequested != 0) {
      engine.NotifyAppLeave();
      std::printf("left on a signal after %ld frames\n", frame);
      break;
    }
    if (!StepScriptedFrame(engine, inOptions.clicks, frame, error)) {
      std::fprintf(stderr, "velmora: %s\n", error.c_str());
      return 1;
    }
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("scene %s: %llu frames, %.2f s of game time in %.3f s, %zu objects\n",
              engine.GetScene()->GetName().c_str(), static_cast<unsigned long long>(engine.GetFrameCount()),
              engine.GetRunningTime(), seconds, engine.GetScene()->GetObjectCount());
  return 0;
}

bool StepScriptedFrame(Engine& ioEngine, const std::vector<ScriptedClick>& inScript, long inFrame,
                       std::string& outError) {
  const InputState& input = ioEngine.GetInput();
  std::vector<Vec2> taps;
  // The points are worked out before the first tap, so each press is looked up in the scene as it
  // was before this frame's input, and a failure leaves nothing tapped.
  if (!ScriptedTaps(inScript, inFrame, *ioEngine.GetScene(), FitCanvas(input.screenWidth, input.screenHeight),
                    taps, outError))
    return false;
  for (Vec2 tap : taps)
    TapScreen(ioEngine, tap);
  ioEngine.StepFrame(kFrameTime);
  return true;
}

}  // namespace velmora
