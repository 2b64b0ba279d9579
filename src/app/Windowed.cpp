#include "app/Windowed.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "app/CommandLine.h"
#include "app/ScriptedInput.h"
#include "app/WindowedGame.h"
#include "platform/Engine.h"
#include "platform/gl/PngFile.h"
#include "platform/gl/Renderer.h"
#include "platform/sdl/FrameClock.h"
#include "platform/sdl/Window.h"
#include "platform/ui/UiRenderer.h"

namespace velmora {

namespace {

int Refused(const std::string& inError) {
  if (!inError.empty()) std::fprintf(stderr, "velmora: %s\n", inError.c_str());
  return 1;
}

}  // namespace

int RunWindowed(const Options& inOptions) {
  WindowedGameDef def;
  def.scene = inOptions.scene;
  def.dataDir = inOptions.dataDir;
  def.language = inOptions.language;
  std::string error;
  std::unique_ptr<WindowedGame> game = WindowedGame::Open(def, error);
  if (!game) return Refused(error);
  FrameClock clock;
  do {
    clock.WaitForFrame(kFrameTime);
  } while (game->HandleEvents() && game->Frame(clock.Tick()));
  return 0;
}

int RunScreenshot(const Options& inOptions) {
  // A screenshot never touches the player's progress unless it is given a folder.
  WindowedGameDef def;
  def.scene = inOptions.scene;
  def.hidden = true;
  def.vsync = false;
  def.sound = false;
  def.seed = inOptions.seed;
  def.persistent = !inOptions.dataDir.empty();
  def.dataDir = inOptions.dataDir;
  def.language = inOptions.language;
  std::string error;
  std::unique_ptr<WindowedGame> game = WindowedGame::Open(def, error);
  if (!game) return Refused(error);
  std::vector<Vec2> taps;
  for (long frame = 0; frame < inOptions.frames; ++frame) {
    const Window& window = game->GetWindow();
    if (!ScriptedTaps(inOptions.clicks, frame, *game->GetEngine().GetScene(),
                      FitCanvas(window.GetWidth(), window.GetHeight()), taps, error)) {
      std::fprintf(stderr, "velmora: %s\n", error.c_str());
      return 1;
    }
    for (Vec2 tap : taps)
      game->Tap(tap);
    if (!game->HandleEvents() || !game->Frame(kFrameTime, false)) break;
  }
  int width = 0;
  int height = 0;
  const std::vector<uint8_t> pixels = game->ReadPixels(width, height);
  if (!WritePng(inOptions.screenshotFile, width, height, pixels)) {
    std::fprintf(stderr, "velmora: cannot write the screenshot to '%s': %s\n",
                 inOptions.screenshotFile.c_str(), std::strerror(errno));
    return 1;
  }
  const RenderStats stats = game->GetRenderer().GetStats();
  std::printf(
      "screenshot %s: %dx%d, scene %s after %llu frames, %d draw calls (%d meshes, %d particles), %d UI draw "
      "calls, %zu characters without a font\n",
      inOptions.screenshotFile.c_str(), width, height, game->GetEngine().GetScene()->GetName().c_str(),
      static_cast<unsigned long long>(game->GetEngine().GetFrameCount()), stats.drawCalls, stats.instances,
      stats.particles, game->GetUi().GetDrawCalls(), game->GetUi().GetMissing().size());
  return 0;
}

}  // namespace velmora
