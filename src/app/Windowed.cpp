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

#ifdef __EMSCRIPTEN__
#include <emscripten.h>

#include <set>
#include <utility>

#include "bank/CoinHolder.h"
#include "bank/StoredKeys.h"
#include "platform/Store.h"
#include "playfield/Pieces.h"
#endif

namespace velmora {

namespace {

int Refused(const std::string& inError) {
  if (!inError.empty()) std::fprintf(stderr, "velmora: %s\n", inError.c_str());
  return 1;
}

}  // namespace

#ifdef __EMSCRIPTEN__
namespace {

// In a browser the page's animation frames drive the game: main returns and the game lives on here.
struct PageGame {
  std::unique_ptr<WindowedGame> game;
  FrameClock clock;
};
PageGame* gPageGame = nullptr;

// The coins the page's test last saw on the field, by handle (a handle is never the same for a later object).
std::set<std::pair<uint32_t, uint32_t>> gMarkedCoins;

template <typename Visit>
void ForEachCoin(Visit inVisit) {
  if (gPageGame == nullptr) return;
  gPageGame->game->GetEngine().GetScene()->ForEachObject([&](const Object& inObject) {
    if (inObject.GetTag() == piece::Of(piece::Kind::Coin).tag && !inObject.IsDestroyed())
      inVisit(std::pair{inObject.GetHandle().index, inObject.GetHandle().generation});
  });
}

void PageFrame(void* ioPageGame) {
  PageGame& page = *static_cast<PageGame*>(ioPageGame);
  if (!page.game->HandleEvents() || !page.game->Frame(page.clock.Tick())) emscripten_cancel_main_loop();
}

}  // namespace

// Called by the page (web/velmora-pre.js) when it is hidden or closed, and on the browser's back gesture.
extern "C" EMSCRIPTEN_KEEPALIVE void velmora_leave() {
  if (gPageGame != nullptr) gPageGame->game->Leave();
}

extern "C" EMSCRIPTEN_KEEPALIVE void velmora_back() {
  if (gPageGame != nullptr) gPageGame->game->PressBack();
}

// The coins in the bank of the scene playing, -1 in a scene without one: what the page's test watches.
extern "C" EMSCRIPTEN_KEEPALIVE int velmora_bank_coins() {
  if (gPageGame == nullptr) return -1;
  const CoinHolder* bank = gPageGame->game->GetEngine().GetScene()->FindComponent<CoinHolder>();
  return bank != nullptr ? bank->GetCoinAmount() : -1;
}

// The coins the store holds for the next visit, -1 for none: what a reloaded page must find. The bank of a
// running game scene moves on as the pile pays into the pocket; the stored one only at a save.
extern "C" EMSCRIPTEN_KEEPALIVE int velmora_stored_coins() {
  if (gPageGame == nullptr) return -1;
  return gPageGame->game->GetEngine().GetStore().GetInt(key::kCoinHolder, -1);
}

// The field starts with its pile, whose coins keep falling into the pocket while the test taps, so the page's
// test counts a tap's coin as one that is new on the field since it marked them, not by the bank alone.
extern "C" EMSCRIPTEN_KEEPALIVE void velmora_mark_coins() {
  gMarkedCoins.clear();
  ForEachCoin([](std::pair<uint32_t, uint32_t> inCoin) { gMarkedCoins.insert(inCoin); });
}

extern "C" EMSCRIPTEN_KEEPALIVE int velmora_new_coins() {
  int count = 0;
  ForEachCoin([&](std::pair<uint32_t, uint32_t> inCoin) { count += gMarkedCoins.contains(inCoin) ? 0 : 1; });
  return count;
}
#endif

int RunWindowed(const Options& inOptions) {
  WindowedGameDef def;
  def.scene = inOptions.scene;
  def.dataDir = inOptions.dataDir;
  def.language = inOptions.language;
  std::string error;
  std::unique_ptr<WindowedGame> game = WindowedGame::Open(def, error);
  if (!game) return Refused(error);
#ifdef __EMSCRIPTEN__
  gPageGame = new PageGame{std::move(game), FrameClock()};
  emscripten_set_main_loop_arg(PageFrame, gPageGame, 0, false);
#else
  FrameClock clock;
  do {
    clock.WaitForFrame(kFrameTime);
  } while (game->HandleEvents() && game->Frame(clock.Tick()));
#endif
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
