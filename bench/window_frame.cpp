/*
 * Times the game scene in a hidden window, once with the simulation running and once without. Each
 * benchmark opens a fresh game, lays coins on the field and lets them settle before it enters the
 * timed loop, so set-up stays out of the figures. The counters are filled in after the loop, with
 * the coin count found before it.
 */
#include <benchmark/benchmark.h>

#include <string>

#include "app/WindowedGame.h"
#include "platform/Engine.h"
#include "platform/gl/Renderer.h"
#include "platform/ui/UiRenderer.h"
#include "playfield/Shooter.h"

// The game scene in a hidden window (under Xvfb with Mesa's software rasterizer in CI) with a given number of
// coins on the field: the whole frame (game, physics, drawing) and the drawing alone.

namespace {

using namespace velmora;

std::unique_ptr<WindowedGame> OpenGameScene(benchmark::State& ioState) {
  WindowedGameDef def;
  def.scene = "GameScene";
  def.hidden = true;
  def.vsync = false;
  def.sound = false;
  def.persistent = false;
  def.seed = 1;
  def.logSink = [](std::string_view) {};
  std::string error;
  std::unique_ptr<WindowedGame> game = WindowedGame::Open(def, error);
  // The caller gets null here and must test for it before filling the field.
  if (!game) ioState.SkipWithError(error.c_str());
  return game;
}

/// Drops coins from the shooter's template in layers over the field and the pusher, and lets them settle.
int FillField(WindowedGame& ioGame, int inCount) {
  Scene& scene = *ioGame.GetEngine().GetScene();
  const Shooter* shooter = scene.FindComponent<Shooter>();
  if (shooter == nullptr || !shooter->coinTemplate) return 0;
  for (int i = 0; i < inCount; ++i) {
    // Eight columns by six rows make 48 coins a layer. Coin 100 gets column 4, row 0 and layer 2,
    // so it starts at x 0.38, y 0.34, z -2.8.
    const int column = i % 8;
    const int row = (i / 8) % 6;
    const int layer = i / 48;
    scene.Instantiate(*shooter->coinTemplate,
                      {-2.5f + 0.72f * static_cast<float>(column), 0.1f + 0.12f * static_cast<float>(layer),
                       -2.8f + 0.74f * static_cast<float>(row)},
                      kIdentityRotation);
  }
  for (int frame = 0; frame < 90; ++frame)
    ioGame.Frame(kFrameTime, false);
  // Counted after settling, so the result can differ from inCount: destroyed coins are left out,
  // and coins the scene already had are included.
  int coins = 0;
  scene.ForEachObject([&](const Object& object) {
    if (object.GetTag() == "Coin" && !object.IsDestroyed()) ++coins;
  });
  return coins;
}

void Report(benchmark::State& ioState, WindowedGame& ioGame, int inCoins) {
  const RenderStats stats = ioGame.GetRenderer().GetStats();
  // A rate divides by elapsed time, wall-clock under UseRealTime: 120 iterations in 2 s read as
  // 60.
  ioState.counters["fps"] =
      benchmark::Counter(static_cast<double>(ioState.iterations()), benchmark::Counter::kIsRate);
  ioState.counters["coins"] = inCoins;
  ioState.counters["drawCalls"] = stats.drawCalls;
  ioState.counters["uiDrawCalls"] = ioGame.GetUi().GetDrawCalls();
  ioState.counters["meshes"] = stats.instances;
}

void BM_WindowFrame(benchmark::State& ioState) {
  std::unique_ptr<WindowedGame> game = OpenGameScene(ioState);
  if (!game) return;
  const int coins = FillField(*game, static_cast<int>(ioState.range(0)));
  for (auto _ : ioState) {
    game->HandleEvents();
    game->Frame(kFrameTime, true);
  }
  Report(ioState, *game, coins);
}
BENCHMARK(BM_WindowFrame)->Arg(600)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_WindowDraw(benchmark::State& ioState) {
  std::unique_ptr<WindowedGame> game = OpenGameScene(ioState);
  if (!game) return;
  const int coins = FillField(*game, static_cast<int>(ioState.range(0)));
  // No frame is stepped here, so the coins stay where they settled.
  for (auto _ : ioState)
    game->Draw(true);
  Report(ioState, *game, coins);
}
// The 600 matches BM_WindowFrame, so the two times can be compared at the same load.
BENCHMARK(BM_WindowDraw)->Arg(100)->Arg(600)->Arg(1000)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
