// A coin pile on a moving pusher without the rest of the game: the scene's physics through the engine against
// a plain Bullet world of the same bodies. For tuning the physics; the game's own frame is in
// playfield_frame.cpp.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "physics_stock_world.h"
#include "platform/Ads.h"
#include "platform/App.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/Random.h"
#include "platform/Store.h"
#include "platform/bullet/BulletPhysics.h"
#include "platform/headless/HeadlessApp.h"
#include "platform/headless/MemoryStore.h"
#include "platform/headless/RecordingAudio.h"

namespace {

using namespace velmora;

constexpr float kFrame = kFrameTime;
constexpr int kSettleFrames = 600;
constexpr int kMeasureFrames = 600;
constexpr float kPi = 3.14159265f;

// Floor top at y = 0 over x -5..5, the open front edge at z = -4; a pusher 0.5 high sliding about z = 4
// under a back wall that dips into it.
Vec3 PusherCentre(double inTime) {
  // The centre swings between z = 2.5 and 5.5 once every 4 s. With a half depth of 3, the front
  // face sweeps from -0.5 to 2.5. The half height of 0.35 puts the top at 0.5 and the bottom at
  // -0.2, sunk into the floor so that no gap opens under it.
  return {0.0f, 0.15f, 4.0f + 1.5f * std::sin(2.0f * kPi * static_cast<float>(inTime) / 4.0f)};
}

BodyDef BoxBody(BodyType inType, Vec3 inHalf) {
  BodyDef def;
  def.type = inType;
  def.shape.halfExtents = inHalf;
  return def;
}

BodyDef CoinBody() {
  BodyDef def;
  def.type = BodyType::Dynamic;
  def.shape.type = ShapeType::Cylinder;
  // For a cylinder x is the radius and y half the thickness: a coin 0.7 across and 0.08 thick. The
  // stock world builds its cylinder from x and y alone, so z must equal x.
  def.shape.halfExtents = {0.35f, 0.04f, 0.35f};
  def.mass = 1.0f;
  def.friction = 0.5f;
  def.restitution = 0.1f;
  return def;
}

class PusherDrive final : public Component {
 public:
  void OnFrame() override { GetObject().MoveKinematic(PusherCentre(GetRunningTime())); }
};

void AddStatic(Scene& ioScene, const char* inName, Vec3 inCentre, Vec3 inHalf) {
  Object& object = ioScene.CreateObject(inName);
  object.SetWorldPosition(inCentre);
  object.SetBody(BoxBody(BodyType::Static, inHalf));
}

void BuildField(Scene& ioScene) {
  AddStatic(ioScene, "floor", {0.0f, -0.5f, 2.5f}, {5.0f, 0.5f, 6.5f});
  AddStatic(ioScene, "left", {-5.1f, 1.0f, 2.5f}, {0.1f, 1.5f, 6.5f});
  AddStatic(ioScene, "right", {5.1f, 1.0f, 2.5f}, {0.1f, 1.5f, 6.5f});
  // Its lower edge is at 1.7 - 1.3 = 0.4, below the pusher's top at 0.5, so a coin riding back is
  // held by the wall while the pusher slides on beneath it.
  AddStatic(ioScene, "back", {0.0f, 1.7f, 4.1f}, {5.0f, 1.3f, 0.1f});
  Object& pusher = ioScene.CreateObject("pusher");
  pusher.SetWorldPosition(PusherCentre(0.0));
  pusher.SetBody(BoxBody(BodyType::Kinematic, {4.95f, 0.35f, 3.0f}));
  pusher.AddComponent<PusherDrive>();
}

// Seeded layer by layer in front of the pusher and on its top, slightly jittered.
std::vector<Vec3> PileSeeds(int inCount, SeededRandom& ioRandom) {
  std::vector<Vec3> seeds;
  // A full layer is 11 rows of 13, so 143 coins. For 300 the first two layers take 286 and the
  // third gets the last 14, which all lie in its front row.
  for (int layer = 0; static_cast<int>(seeds.size()) < inCount; ++layer) {
    for (int row = 0; row < 11 && static_cast<int>(seeds.size()) < inCount; ++row) {
      // Rows 0 to 6 lie on the floor, and rows 7 to 10 start 0.5 higher on the pusher. Layers are
      // 0.1 apart for coins 0.08 thick, which leaves 0.02 between them.
      const bool onPusher = row >= 7;
      const float z = -3.6f + 0.72f * static_cast<float>(row) + (onPusher ? 0.3f : 0.0f);
      const float y = (onPusher ? 0.55f : 0.05f) + 0.1f * static_cast<float>(layer);
      for (int column = 0; column < 13 && static_cast<int>(seeds.size()) < inCount; ++column) {
        // One draw shifts the coin by up to 0.02 in x and by the opposite amount in z. Both
        // benchmarks draw from a generator seeded with 7, so they start from the same layout.
        const float jitter = static_cast<float>(ioRandom.Range(-5, 5)) * 0.004f;
        seeds.push_back({-4.32f + 0.72f * static_cast<float>(column) + jitter, y, z - jitter});
      }
    }
  }
  return seeds;
}

Vec3 DropPoint(SeededRandom& ioRandom) {
  // The pusher's front face never goes beyond z = 2.5, so a coin dropped here comes down over the
  // pusher's top.
  return {static_cast<float>(ioRandom.Range(-450, 450)) * 0.01f, 2.0f, 2.5f};
}

double Median(std::vector<double> inValues) {
  std::sort(inValues.begin(), inValues.end());
  // Takes the upper middle value without averaging: index 300 of 600. The list must not be empty.
  return inValues[inValues.size() / 2];
}

double Percentile95(std::vector<double> inValues) {
  std::sort(inValues.begin(), inValues.end());
  return inValues[inValues.size() * 95 / 100];
}

double ResidentMegabytes() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    // The kernel gives this value in kB, hence the division. Where the file or the line is absent
    // the result is 0.
    if (line.rfind("VmRSS:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
  }
  return 0.0;
}

using bench::Box;
using bench::InsideAny;

void Report(benchmark::State& ioState, const std::vector<double>& inTimes, size_t inBad, double inAwake,
            double inFrozen) {
  ioState.counters["median_ms"] = Median(inTimes);
  ioState.counters["p95_ms"] = Percentile95(inTimes);
  ioState.counters["bad"] = static_cast<double>(inBad);
  ioState.counters["awake"] = inAwake;
  ioState.counters["frozen"] = inFrozen;
  ioState.counters["rss_mb"] = ResidentMegabytes();
}

/// The field loaded in an engine with headless services; without physics it only holds the scene.
struct PileEngine {
  explicit PileEngine(bool inPhysics) : engine(Services(inPhysics)) {
    engine.RegisterScene("Pile", BuildField);
    engine.LoadScene("Pile");
  }

  EngineServices Services(bool inPhysics) {
    EngineServices services{&store, &random, &log, &app, &audio, &banners, nullptr};
    if (inPhysics) services.makePhysics = [] { return MakeBulletPhysics(); };
    return services;
  }

  MemoryStore store;
  SeededRandom random{7};
  Log log;
  HeadlessApp app;
  RecordingAudio audio;
  HouseBannerService banners;
  // Declared last because its initialiser calls Services, which hands out the addresses of the
  // members above. They must exist before the engine and outlive it.
  Engine engine;
};

void BM_EnginePile(benchmark::State& ioState) {
  const int count = static_cast<int>(ioState.range(0));
  PileEngine pile(true);
  Engine& engine = pile.engine;
  SeededRandom& random = pile.random;
  Scene& scene = *engine.GetScene();
  const TemplateRef coin = MakeTemplate("Coin", [](Object& ioObject) {
    ioObject.SetTag("Coin");
    ioObject.SetBody(CoinBody());
  });
  std::vector<Object*> pieces;
  for (const Vec3& seed : PileSeeds(count, random))
    pieces.push_back(&scene.Instantiate(*coin, seed, kIdentityRotation));
  std::set<uint32_t> bad;
  auto frame = [&] {
    // The clock stops right after StepFrame, so the box checks and the replacing of coins below
    // stay out of the reported milliseconds.
    const auto start = std::chrono::steady_clock::now();
    engine.StepFrame(kFrame);
    const double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    const std::vector<Box> boxes = bench::SceneBoxes(scene);
    // A reference to the slot, so that a replaced coin's new pointer overwrites the old one and
    // the count stays constant.
    for (Object*& piece : pieces) {
      const Vec3 p = piece->GetWorldPosition();
      if (InsideAny(boxes, btVector3(p.x, p.y, p.z))) bad.insert(piece->GetHandle().index);
      // The floor's underside is at y = -1, so a coin below that has left the field, whether over
      // the front edge or through the floor.
      if (p.y < -1.0f) {
        scene.Destroy(*piece);
        piece = &scene.Instantiate(*coin, DropPoint(random), kIdentityRotation);
      }
    }
    return ms;
  };
  for (int i = 0; i < kSettleFrames; ++i)
    frame();
  // Only coins found inside a box during the measured frames count, not those from the settling.
  bad.clear();
  std::vector<double> times;
  double awake = 0.0;
  double frozen = 0.0;
  for (auto _ : ioState) {
    times.push_back(frame());
    const BulletStats stats = GetBulletStats(scene.GetPhysics());
    awake += stats.awake;
    frozen += stats.frozen;
  }
  const auto frames = static_cast<double>(times.size());
  Report(ioState, times, bad.size(), awake / frames, frozen / frames);
}

void BM_StockPile(benchmark::State& ioState) {
  const int count = static_cast<int>(ioState.range(0));
  // The engine only holds the scene the stock world copies; it is never stepped.
  PileEngine pile(false);
  SeededRandom& random = pile.random;
  Scene& scene = *pile.engine.GetScene();
  const TemplateRef coin = MakeTemplate("Coin", [](Object& ioObject) { ioObject.SetBody(CoinBody()); });
  for (const Vec3& seed : PileSeeds(count, random))
    scene.Instantiate(*coin, seed, kIdentityRotation);
  // Must come after the coins are instantiated, since the bodies are copied here once. The world
  // keeps pointers to the scene's objects, so the scene has to outlive it.
  bench::StockWorld world(scene);
  double time = 0.0;
  std::set<const btRigidBody*> bad;
  double awake = 0.0;
  auto frame = [&] {
    const auto start = std::chrono::steady_clock::now();
    // The pusher is the field's only kinematic body, so the callback need not check which object
    // it was given. PusherDrive never runs here, and the time is therefore counted by hand.
    world.StepFrame([&](Object&, btTransform& ioPose) {
      const Vec3 p = PusherCentre(time);
      ioPose.setOrigin({p.x, p.y, p.z});
    });
    const double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    time += kFrame;
    const std::vector<Box> boxes = world.Boxes();
    world.ForEachPiece([&](Object&, btRigidBody& ioBody) {
      const btVector3 p = ioBody.getWorldTransform().getOrigin();
      // PutBack reuses the body, so a coin is counted once however often it ends up inside a box.
      if (InsideAny(boxes, p)) bad.insert(&ioBody);
      if (p.y() < -1.0f) {
        const Vec3 drop = DropPoint(random);
        bench::StockWorld::PutBack(ioBody, {drop.x, drop.y, drop.z});
      }
    });
    awake += world.CountAwake();
    return ms;
  };
  for (int i = 0; i < kSettleFrames; ++i)
    frame();
  bad.clear();
  // The frame function also adds to this sum while settling, so it is cleared before the average
  // is taken over the measured frames.
  awake = 0.0;
  std::vector<double> times;
  for (auto _ : ioState)
    times.push_back(frame());
  Report(ioState, times, bad.size(), awake / static_cast<double>(times.size()), 0.0);
}

// The fixed iteration count makes each run measure exactly 600 frames, so the medians and
// percentiles of both worlds rest on equally long samples.
BENCHMARK(BM_EnginePile)
    ->Arg(300)
    ->Arg(600)
    ->Arg(1000)
    ->Iterations(kMeasureFrames)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StockPile)
    ->Arg(300)
    ->Arg(600)
    ->Arg(1000)
    ->Iterations(kMeasureFrames)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
