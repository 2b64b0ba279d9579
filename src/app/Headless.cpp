#include "app/Headless.h"

#include <chrono>
#include <cstdio>

#include "app/CommandLine.h"
#include "app/Services.h"
#include "content/Scenes.h"

namespace velmora {

int RunHeadless(const Options& inOptions) {
  HeadlessServices services(inOptions);
  Engine engine(services.Get());
  RegisterGameScenes(engine);
  if (!engine.HasScene(inOptions.scene)) {
    std::fprintf(stderr, "velmora: unknown scene '%s'\n", inOptions.scene.c_str());
    return 2;
  }
  const auto start = std::chrono::steady_clock::now();
  engine.LoadScene(inOptions.scene);
  for (long frame = 0; frame < inOptions.frames && !services.app.IsQuitRequested(); ++frame) {
    engine.StepFrame(1.0f / 60.0f);
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("scene %s: %llu frames, %.2f s of game time in %.3f s, %zu objects\n",
              engine.GetScene()->GetName().c_str(), static_cast<unsigned long long>(engine.GetFrameCount()),
              engine.GetRunningTime(), seconds, engine.GetScene()->GetObjectCount());
  return 0;
}

}  // namespace velmora
