#include "app/Headless.h"

#include <chrono>
#include <csignal>
#include <cstdio>

#include "app/CommandLine.h"
#include "app/Services.h"
#include "content/Scenes.h"
#include "platform/Engine.h"

namespace velmora {

namespace {

volatile std::sig_atomic_t gLeaveRequested = 0;

void RequestLeave(int) {
  gLeaveRequested = 1;
}

// Ctrl+C and SIGTERM end the run between frames, so the game can save as it does when a window is closed.
void CatchLeaveSignals() {
  gLeaveRequested = 0;
  std::signal(SIGINT, RequestLeave);
  std::signal(SIGTERM, RequestLeave);
}

void ApplyClicks(const Options& inOptions, long inFrame, InputState& ioInput) {
  for (const ScriptedClick& click : inOptions.clicks) {
    if (click.frame == inFrame) {
      ioInput.Tap({static_cast<float>(click.x), static_cast<float>(click.y)},
                  static_cast<int>(ioInput.touches.size()));
    }
  }
}

}  // namespace

int RunHeadless(const Options& inOptions) {
  HeadlessServices services(inOptions);
  Engine engine(services.Get());
  RegisterGameScenes(engine);
  if (!engine.HasScene(inOptions.scene)) {
    std::fprintf(stderr, "velmora: unknown scene '%s'\n", inOptions.scene.c_str());
    return 2;
  }
  CatchLeaveSignals();
  const auto start = std::chrono::steady_clock::now();
  engine.LoadScene(inOptions.scene);
  for (long frame = 0; frame < inOptions.frames && !services.app.IsQuitRequested(); ++frame) {
    if (gLeaveRequested != 0) {
      engine.NotifyAppLeave();
      std::printf("left on a signal after %ld frames\n", frame);
      break;
    }
    ApplyClicks(inOptions, frame, engine.GetInput());
    engine.StepFrame(kFrameTime);
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("scene %s: %llu frames, %.2f s of game time in %.3f s, %zu objects\n",
              engine.GetScene()->GetName().c_str(), static_cast<unsigned long long>(engine.GetFrameCount()),
              engine.GetRunningTime(), seconds, engine.GetScene()->GetObjectCount());
  return 0;
}

}  // namespace velmora
