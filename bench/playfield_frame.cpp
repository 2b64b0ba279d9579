// The game scene's whole frame (physics and every component) with a pile of N pieces on the playfield, side
// by side with the straightforward way to simulate the same pieces: a plain Bullet world with Bullet's stock
// cylinders, default settings and 2 substeps per 1/60 s frame, on the same moving pusher.
//
// Both worlds start from the same seeded pile, settle for 10 s and are then measured for 30 s. Pieces that
// leave the field (into the pocket, off the sides) are dropped back in along the shooter's strip, so the
// count stays N. A heap of 600 on a field that holds about 300 is restless, and how restless depends on how
// it fell, so the game scene runs from six seeds (the second argument), twelve at 600. Reported per run:
// median and 95th-percentile milliseconds per frame, pieces that went through the floor, a wall or the pusher
// ("bad"), pieces awake, frozen and riding the pusher frozen, resident memory.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "app/CommandLine.h"
#include "app/Services.h"
#include "content/PlayfieldLayout.h"
#include "content/Scenes.h"
#include "physics_stock_world.h"
#include "platform/Engine.h"
#include "platform/bullet/BulletPhysics.h"
#include "playfield/Pusher.h"
#include "playfield/Shooter.h"

namespace {

using namespace velmora;
using namespace velmora::playfield;

constexpr float kFrame = kFrameTime;
constexpr int kSettleFrames = 600;
constexpr int kMeasureFrames = 1800;

struct Pose {
  Vec3 position;
  Quat rotation;
};

// The pile: layers of coins on a grid over the field in front of the pusher and over the pusher's top
// (under the upper board), each layer shifted at random and every coin jittered and slightly tilted, so that
// it settles into a heap.
std::vector<Pose> PileSeeds(int inCount, SeededRandom& ioRandom) {
  auto uniform = [&](float inLow, float inHigh) {
    return inLow + (inHigh - inLow) * static_cast<float>(ioRandom.Range(0, 10000)) * 1e-4f;
  };
  constexpr float kLayerPitch = 0.12f;
  constexpr float kMaxTilt = 0.05f;  // radians: neighbouring layers never overlap
  constexpr float kCeiling = 3.2f;   // under the cabinet's glass
  const float pitch = 2.0f * kCoinRadius + 0.02f;
  const float halfWidth = kFieldHalfWidth - kCoinRadius - 0.05f;
  const float fieldFront = kFrontEdgeZ + kCoinRadius + 0.05f;
  const float fieldBack = kPusherFrontZ - kCoinRadius - 0.05f;
  const float tableFront = kPusherFrontZ + kCoinRadius + 0.05f;
  const float tableBack = kBackWallZ - kCoinRadius - 0.05f;
  std::vector<Pose> seeds;
  auto lay = [&](float inFront, float inBack, float inHeight, Vec2 inShift) {
    for (float z = inFront + inShift.y; z <= inBack; z += pitch) {
      for (float x = -halfWidth + inShift.x; x <= halfWidth && static_cast<int>(seeds.size()) < inCount;
           x += pitch) {
        const float heading = uniform(0.0f, 6.2832f);
        const Quat rotation =
            glm::angleAxis(uniform(0.0f, kMaxTilt), Vec3(std::cos(heading), 0.0f, std::sin(heading))) *
            glm::angleAxis(uniform(0.0f, 6.2832f), Vec3(0.0f, 1.0f, 0.0f));
        seeds.push_back({{x + uniform(-0.01f, 0.01f), inHeight, z + uniform(-0.01f, 0.01f)}, rotation});
      }
    }
  };
  for (int layer = 0; static_cast<int>(seeds.size()) < inCount; ++layer) {
    const float lift = kCoinHalfHeight + 0.03f + kLayerPitch * static_cast<float>(layer);
    const Vec2 shift{uniform(0.0f, pitch - 0.01f), uniform(0.0f, pitch - 0.01f)};
    const float height = std::min(kFloorTop + lift, kCeiling);
    lay(fieldFront, fieldBack, height, shift);
    if (kPusherTop + lift < kBoardLowY - kCoinRadius) lay(tableFront, tableBack, kPusherTop + lift, shift);
  }
  return seeds;
}

// Where a piece that left the field comes back: along the shooter's strip, as the player's coins do.
Vec3 DropPoint(SeededRandom& ioRandom) {
  const float across = static_cast<float>(ioRandom.Range(-1000, 1000)) * 0.0005f * kShooterBaseWidth;
  return kShooterPosition + Vec3(across, 0.0f, 0.0f);
}

double Median(std::vector<double> inValues) {
  std::sort(inValues.begin(), inValues.end());
  return inValues[inValues.size() / 2];
}

double Percentile95(std::vector<double> inValues) {
  std::sort(inValues.begin(), inValues.end());
  return inValues[inValues.size() * 95 / 100];
}

double StatusMegabytes(const char* inField) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind(inField, 0) == 0) return std::stod(line.substr(std::string(inField).size())) / 1024.0;
  }
  return 0.0;
}

// A piece outside the cabinet (flung over the pocket's lip) is out of the game: it is counted and put back.
bool Escaped(const Vec3& inPosition) {
  const Vec3 slack(0.1f, 0.1f, 0.1f);
  return glm::any(glm::lessThan(inPosition, kCabinetMin - slack)) ||
         glm::any(glm::greaterThan(inPosition, kCabinetMax + slack));
}

using bench::Box;
using bench::InsideAny;
using bench::SceneBoxes;

void Report(benchmark::State& ioState, const std::vector<double>& inTimes, size_t inBad, int inEscaped,
            double inAwake, double inFrozen) {
  ioState.counters["median_ms"] = Median(inTimes);
  ioState.counters["p95_ms"] = Percentile95(inTimes);
  ioState.counters["bad"] = static_cast<double>(inBad);
  ioState.counters["escaped"] = inEscaped;
  ioState.counters["awake"] = inAwake;
  ioState.counters["frozen"] = inFrozen;
  ioState.counters["rss_mb"] = StatusMegabytes("VmRSS:");
  ioState.counters["peak_rss_mb"] = StatusMegabytes("VmHWM:");
}

EngineServices WithPhysics(HeadlessServices& ioServices, bool inPhysics) {
  EngineServices result = ioServices.Get();
  if (!inPhysics) result.makePhysics = nullptr;
  return result;
}

/// The game as it runs headless, with its scene "GameScene" and a seeded pile; without physics it only lays
/// out the scene.
struct GameRun {
  GameRun(int inCount, bool inPhysics, uint64_t inSeed)
      : services(options), engine(WithPhysics(services, inPhysics)), drops(inSeed) {
    services.log.SetSink([](std::string_view) {});
    RegisterGameScenes(engine);
    engine.LoadScene("GameScene");
    scene = engine.GetScene();
    coin = scene->FindComponent<Shooter>()->coinTemplate;
    for (const Pose& seed : PileSeeds(inCount, drops))
      pieces.push_back(scene->Instantiate(*coin, seed.position, seed.rotation).GetHandle());
  }

  /// One timed frame, then pieces taken by the pockets are dropped back in.
  double Frame() {
    const auto start = std::chrono::steady_clock::now();
    engine.StepFrame(kFrame);
    const double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    const std::vector<Box> boxes = SceneBoxes(*scene);
    for (ObjectHandle& handle : pieces) {
      Object* piece = scene->Resolve(handle);
      if (piece != nullptr && Escaped(piece->GetWorldPosition())) {
        ++escaped;
        scene->Destroy(*piece);
        piece = nullptr;
      }
      if (piece == nullptr) {
        handle = scene->Instantiate(*coin, DropPoint(drops), kIdentityRotation).GetHandle();
        continue;
      }
      const Vec3 p = piece->GetWorldPosition();
      if (InsideAny(boxes, btVector3(p.x, p.y, p.z))) bad.insert(handle.index);
    }
    return ms;
  }

  Options options;
  HeadlessServices services;
  Engine engine;
  Scene* scene = nullptr;
  TemplateRef coin;
  SeededRandom drops;
  std::vector<ObjectHandle> pieces;
  std::set<uint32_t> bad;
  int escaped = 0;
};

void BM_GameScene(benchmark::State& ioState) {
  GameRun run(static_cast<int>(ioState.range(0)), true, static_cast<uint64_t>(ioState.range(1)));
  for (int i = 0; i < kSettleFrames; ++i)
    run.Frame();
  run.bad.clear();
  run.escaped = 0;
  std::vector<double> times;
  double awake = 0.0;
  double frozen = 0.0;
  double riding = 0.0;
  for (auto _ : ioState) {
    times.push_back(run.Frame());
    const BulletStats stats = GetBulletStats(run.scene->GetPhysics());
    awake += stats.awake;
    frozen += stats.frozen;
    riding += stats.riding;
  }
  const auto frames = static_cast<double>(times.size());
  Report(ioState, times, run.bad.size(), run.escaped, awake / frames, frozen / frames);
  ioState.counters["riding"] = riding / frames;
}

void BM_StockBullet(benchmark::State& ioState) {
  // The game scene only lends its bodies; it is never stepped.
  GameRun layout(static_cast<int>(ioState.range(0)), false, 1);
  Scene& scene = *layout.scene;
  Object& table = scene.FindComponent<Pusher>()->GetObject();
  const Pusher& pusher = *table.GetComponent<Pusher>();
  const Vec3 rest = table.GetWorldPosition();
  bench::StockWorld world(scene);
  SeededRandom drops(7);
  double time = 0.0;
  std::set<const btRigidBody*> bad;
  int escaped = 0;
  auto frame = [&] {
    const auto start = std::chrono::steady_clock::now();
    world.StepFrame([&](Object& inObject, btTransform& ioPose) {
      if (&inObject == &table)
        ioPose.setOrigin(
            {rest.x, rest.y, rest.z + pusher.amplitude * std::sin(static_cast<float>(time) * pusher.speed)});
    });
    const double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    time += kFrame;
    const std::vector<Box> boxes = world.Boxes();
    world.ForEachPiece([&](Object&, btRigidBody& ioBody) {
      const btVector3 p = ioBody.getWorldTransform().getOrigin();
      if (InsideAny(boxes, p)) bad.insert(&ioBody);
      // The game's pockets, side drops and start bin take what falls below the floor.
      const bool escapedNow = Escaped({p.x(), p.y(), p.z()});
      escaped += escapedNow ? 1 : 0;
      if (escapedNow || p.y() < kDropTop) {
        const Vec3 drop = DropPoint(drops);
        bench::StockWorld::PutBack(ioBody, {drop.x, drop.y, drop.z});
      }
    });
    return ms;
  };
  for (int i = 0; i < kSettleFrames; ++i)
    frame();
  bad.clear();
  escaped = 0;
  double awake = 0.0;
  std::vector<double> times;
  for (auto _ : ioState) {
    times.push_back(frame());
    awake += world.CountAwake();
  }
  Report(ioState, times, bad.size(), escaped, awake / static_cast<double>(times.size()), 0.0);
}

BENCHMARK(BM_GameScene)
    ->ArgsProduct({{300, 1000}, {1, 2, 3, 4, 5, 6}})
    ->ArgsProduct({{600}, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}})
    ->Iterations(kMeasureFrames)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StockBullet)
    ->Arg(300)
    ->Arg(600)
    ->Arg(1000)
    ->Iterations(kMeasureFrames)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
