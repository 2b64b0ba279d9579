/*
 * Measures what the engine spends stepping one frame of a scene with 1000 objects, each carrying a
 * single trivial component. Headless services stand in for the platform, and the scene is loaded
 * before the timed loop, which then holds nothing but StepFrame calls.
 */
#include <benchmark/benchmark.h>

#include "platform/Ads.h"
#include "platform/App.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/Random.h"
#include "platform/Store.h"
#include "platform/headless/HeadlessApp.h"
#include "platform/headless/MemoryStore.h"
#include "platform/headless/RecordingAudio.h"

namespace {

using namespace velmora;

// The smallest real per-frame work: a timer advanced by the frame time, as most game components have.
class Ticker final : public Component {
 public:
  void OnFrame() override { elapsed += GetFrameTime(); }
  float elapsed = 0.0f;
};

void BM_FrameLoop(benchmark::State& state) {
  MemoryStore store;
  SeededRandom random(1);
  Log log;
  HeadlessApp app;
  RecordingAudio audio;
  HouseBannerService banners;
  // The engine is handed the addresses of these services, so they are declared before it and
  // destroyed after it.
  Engine engine({&store, &random, &log, &app, &audio, &banners, nullptr});
  const int count = static_cast<int>(state.range(0));
  engine.RegisterScene("Bench", [count](Scene& scene) {
    for (int i = 0; i < count; ++i)
      scene.CreateObject("ticker").AddComponent<Ticker>();
  });
  engine.LoadScene("Bench");
  for (auto _ : state)
    engine.StepFrame(kFrameTime);
  state.counters["objects"] = static_cast<double>(count);
}
BENCHMARK(BM_FrameLoop)->Arg(1000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
