// The game scene's whole frame (physics and every component) with a pile of N pieces on the playfield, side
// by side with the straightforward way to simulate the same pieces: a plain Bullet world with Bullet's stock
// cylinders, default settings and 2 substeps per 1/60 s frame, on the same moving pusher.
//
// Each pile (a piece count and a seed) starts from the same seeded heap in both worlds, settles for 10 s and
// is then measured: 30 s in the game scene, 5 s in the stock world (which costs some 20 to 40 times as much
// a frame, and whose median per pile steadies well within that). Pieces that leave the field (into the
// pocket, off the sides) are dropped back in along the shooter's strip, so the count stays N. A heap of 600
// on a field that holds about 300 is restless, and how restless depends on how it fell, so every count runs
// on many seeds. Piles run as parallel processes (--jobs), each timed by its own thread's CPU clock beside
// the wall clock: on a loaded machine the CPU figures hold where wall time does not.
//
//   bench_playfield_frame [--pieces 300,600,1000] [--seeds 1-48] [--jobs 8] [--world both|game|stock]
//                         [--frames 1800] [--stock-frames 300] [--piles]
//
// Reported per count: the piles' medians (min / median / max), all frames' distribution (median, p90, p99,
// max) of CPU and of wall time, pieces awake, the ratio of each pile's median to the stock world's on the
// same pile, and the pieces that went through the floor, a wall or the pusher ("bad": a centre inside a
// floor, wall or pusher box, or below the floor under its solid part) and, in the game scene, the pieces that
// stuck below the floor's top instead of falling on into a pocket, a drop or the start bin ("stuck": a piece
// that hangs over an edge or lodges in a chute for kStuckFrames). With --piles, a row per pile with what woke
// its frozen pieces.
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <map>
#include <string>
#include <string_view>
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
/// 1.5 s: a piece falling from the floor's top into a pocket, a drop or the start bin is taken well before.
constexpr int kStuckFrames = 90;
constexpr size_t kWakeCauses = static_cast<size_t>(WakeCause::Count);
constexpr const char* kWakeNames[kWakeCauses] = {"met",    "struck", "pressed", "undercut",
                                                 "pushed", "forced", "bared",   "lifted"};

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

// A piece outside the cabinet (flung over the pocket's lip) is out of the game: it is counted and put back.
bool Escaped(const Vec3& inPosition) {
  const Vec3 slack(0.1f, 0.1f, 0.1f);
  return glm::any(glm::lessThan(inPosition, kCabinetMin - slack)) ||
         glm::any(glm::greaterThan(inPosition, kCabinetMax + slack));
}

// Below the floor under its solid part: a piece there fell through it (onto the catch tray or whatever lies
// below), where one that fell through the start hole, over the front edge or off the open sides did not.
bool UnderFloor(const Vec3& inPosition) {
  const float x = inPosition.x;
  const float z = inPosition.z;
  const bool overFloor = std::abs(x) < kFieldHalfWidth - kCoinRadius && z > kFrontEdgeZ + kCoinRadius &&
                         z < kBackZ && (z > kSideDropZ || std::abs(x) < kFieldHalfWidth - 2.0f * kCoinRadius);
  const bool overHole = x > kStartHoleMinX - kCoinRadius && x < kStartHoleMaxX + kCoinRadius &&
                        z > kStartHoleFrontZ - kCoinRadius && z < kStartHoleBackZ + kCoinRadius;
  return inPosition.y < kFloorBottom && overFloor && !overHole;
}

bool Bad(const std::vector<bench::Box>& inBoxes, const Vec3& inPosition) {
  return UnderFloor(inPosition) ||
         bench::InsideAny(inBoxes, btVector3(inPosition.x, inPosition.y, inPosition.z));
}

double ThreadCpuMs() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) * 1e-6;
}

double WallMs() {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

/// What one frame cost, by the thread's CPU clock and by the wall clock.
struct FrameCost {
  double cpu = 0.0;
  double wall = 0.0;
  int awake = 0;
};

/// One pile in one world, measured.
struct PileRun {
  std::vector<FrameCost> frames;
  int bad = 0;
  int escaped = 0;
  int stuck = 0;
  std::array<int, kWakeCauses> wakes{};  ///< frozen pieces woken while measured
};

template <class Step>
FrameCost Timed(Step&& inStep) {
  const double cpu = ThreadCpuMs();
  const double wall = WallMs();
  inStep();
  return {ThreadCpuMs() - cpu, WallMs() - wall, 0};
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
    // A kept field with no pieces: the pile is the seeded heap alone, not laid on the settled one.
    services.store->SetField({});
    RegisterGameScenes(engine);
    engine.LoadScene("GameScene");
    scene = engine.GetScene();
    coin = scene->FindComponent<Shooter>()->coinTemplate;
    for (const Pose& seed : PileSeeds(inCount, drops))
      pieces.push_back(scene->Instantiate(*coin, seed.position, seed.rotation).GetHandle());
    badNow.assign(pieces.size(), false);
    framesBelow.assign(pieces.size(), 0);
  }

  /// One timed frame, then pieces taken by the pockets, escaped or gone through the floor are dropped back
  /// in.
  FrameCost Frame() {
    FrameCost cost = Timed([&] { engine.StepFrame(kFrame); });
    const std::vector<bench::Box> boxes = bench::SceneBoxes(*scene);
    for (size_t i = 0; i < pieces.size(); ++i) {
      Object* piece = scene->Resolve(pieces[i]);
      if (piece != nullptr && !badNow[i] && Bad(boxes, piece->GetWorldPosition())) {
        badNow[i] = true;
        ++bad;
      }
      if (piece != nullptr) NoteBelowFloor(i, piece->GetWorldPosition());
      if (piece != nullptr && (Escaped(piece->GetWorldPosition()) || UnderFloor(piece->GetWorldPosition()))) {
        escaped += Escaped(piece->GetWorldPosition()) ? 1 : 0;
        scene->Destroy(*piece);
        piece = nullptr;
      }
      if (piece == nullptr) {
        pieces[i] = scene->Instantiate(*coin, DropPoint(drops), kIdentityRotation).GetHandle();
        badNow[i] = false;
        framesBelow[i] = 0;
      }
    }
    return cost;
  }

  /// A piece below the floor's top is falling into a pocket, a drop or the start bin, which take it well
  /// within kStuckFrames; one still there then has stuck on its way.
  void NoteBelowFloor(size_t inSlot, const Vec3& inPosition) {
    framesBelow[inSlot] = inPosition.y < kFloorTop ? framesBelow[inSlot] + 1 : 0;
    if (framesBelow[inSlot] == kStuckFrames) ++stuck;
  }

  Options options;
  HeadlessServices services;
  Engine engine;
  Scene* scene = nullptr;
  TemplateRef coin;
  SeededRandom drops;
  std::vector<ObjectHandle> pieces;
  std::vector<bool> badNow;      ///< by slot: its piece went bad and was counted
  std::vector<int> framesBelow;  ///< by slot: frames in a row its piece spent below the floor's top
  int bad = 0;
  int escaped = 0;
  int stuck = 0;
};

PileRun RunGame(int inPieces, int inSeed, int inFrames) {
  GameRun run(inPieces, true, static_cast<uint64_t>(inSeed));
  for (int i = 0; i < kSettleFrames; ++i)
    run.Frame();
  run.bad = 0;
  run.escaped = 0;
  run.stuck = 0;
  const BulletStats settled = GetBulletStats(run.scene->GetPhysics());
  PileRun result;
  for (int i = 0; i < inFrames; ++i) {
    result.frames.push_back(run.Frame());
    result.frames.back().awake = GetBulletStats(run.scene->GetPhysics()).awake;
  }
  const BulletStats measured = GetBulletStats(run.scene->GetPhysics());
  for (size_t c = 0; c < kWakeCauses; ++c)
    result.wakes[c] = measured.wakes[c] - settled.wakes[c];
  result.bad = run.bad;
  result.escaped = run.escaped;
  result.stuck = run.stuck;
  return result;
}

PileRun RunStock(int inPieces, int inSeed, int inFrames) {
  // The game scene only lends its bodies and its seeded pile; it is never stepped.
  GameRun layout(inPieces, false, static_cast<uint64_t>(inSeed));
  Scene& scene = *layout.scene;
  Object& table = scene.FindComponent<Pusher>()->GetObject();
  const Pusher& pusher = *table.GetComponent<Pusher>();
  const Vec3 rest = table.GetWorldPosition();
  bench::StockWorld world(scene);
  SeededRandom drops(static_cast<uint64_t>(inSeed) + 1000);
  double time = 0.0;
  PileRun result;
  std::map<const btRigidBody*, bool> badNow;
  auto frame = [&] {
    FrameCost cost = Timed([&] {
      world.StepFrame([&](Object& inObject, btTransform& ioPose) {
        if (&inObject == &table)
          ioPose.setOrigin({rest.x, rest.y,
                            rest.z + pusher.amplitude * std::sin(static_cast<float>(time) * pusher.speed)});
      });
    });
    time += kFrame;
    const std::vector<bench::Box> boxes = world.Boxes();
    world.ForEachPiece([&](Object&, btRigidBody& ioBody) {
      const btVector3 p = ioBody.getWorldTransform().getOrigin();
      const Vec3 at(p.x(), p.y(), p.z());
      if (!badNow[&ioBody] && Bad(boxes, at)) {
        badNow[&ioBody] = true;
        ++result.bad;
      }
      // The game's pockets, side drops and start bin take what falls below the floor.
      result.escaped += Escaped(at) ? 1 : 0;
      if (Escaped(at) || p.y() < kDropTop) {
        const Vec3 drop = DropPoint(drops);
        bench::StockWorld::PutBack(ioBody, {drop.x, drop.y, drop.z});
        badNow[&ioBody] = false;
      }
    });
    cost.awake = world.CountAwake();
    return cost;
  };
  for (int i = 0; i < kSettleFrames; ++i)
    frame();
  result.bad = 0;
  result.escaped = 0;
  for (int i = 0; i < inFrames; ++i)
    result.frames.push_back(frame());
  return result;
}

struct Job {
  int pieces = 0;
  int seed = 0;
  bool stock = false;
  int frames = 0;
  PileRun result;
};

// A child process runs one pile and writes its result to a scratch file the parent reads back.
void WriteRun(std::FILE* ioFile, const PileRun& inRun) {
  const size_t count = inRun.frames.size();
  std::fwrite(&count, sizeof count, 1, ioFile);
  std::fwrite(inRun.frames.data(), sizeof(FrameCost), count, ioFile);
  std::fwrite(&inRun.bad, sizeof inRun.bad, 1, ioFile);
  std::fwrite(&inRun.escaped, sizeof inRun.escaped, 1, ioFile);
  std::fwrite(&inRun.stuck, sizeof inRun.stuck, 1, ioFile);
  std::fwrite(inRun.wakes.data(), sizeof(int), kWakeCauses, ioFile);
  std::fflush(ioFile);
}

bool ReadRun(std::FILE* ioFile, PileRun& outRun) {
  std::rewind(ioFile);
  size_t count = 0;
  if (std::fread(&count, sizeof count, 1, ioFile) != 1) return false;
  outRun.frames.resize(count);
  return std::fread(outRun.frames.data(), sizeof(FrameCost), count, ioFile) == count &&
         std::fread(&outRun.bad, sizeof outRun.bad, 1, ioFile) == 1 &&
         std::fread(&outRun.escaped, sizeof outRun.escaped, 1, ioFile) == 1 &&
         std::fread(&outRun.stuck, sizeof outRun.stuck, 1, ioFile) == 1 &&
         std::fread(outRun.wakes.data(), sizeof(int), kWakeCauses, ioFile) == kWakeCauses;
}

/// Runs the jobs, at most inParallel at a time, each in a process of its own (a pile's cost must not depend
/// on what ran before it in the same process). False if a child failed.
bool RunAll(std::vector<Job>& ioJobs, int inParallel) {
  struct Running {
    size_t job = 0;
    std::FILE* file = nullptr;
  };
  std::map<pid_t, Running> running;
  size_t next = 0;
  bool ok = true;
  while (next < ioJobs.size() || !running.empty()) {
    if (next < ioJobs.size() && static_cast<int>(running.size()) < inParallel) {
      std::FILE* file = std::tmpfile();
      std::fflush(nullptr);
      const pid_t child = fork();
      if (child == 0) {
        const Job& job = ioJobs[next];
        WriteRun(file, job.stock ? RunStock(job.pieces, job.seed, job.frames)
                                 : RunGame(job.pieces, job.seed, job.frames));
        _exit(0);
      }
      running[child] = {next++, file};
      continue;
    }
    int status = 0;
    const pid_t done = wait(&status);
    auto found = running.find(done);
    if (found == running.end()) continue;
    Job& job = ioJobs[found->second.job];
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || !ReadRun(found->second.file, job.result)) {
      std::fprintf(stderr, "pile %d/%d (%s) failed\n", job.pieces, job.seed, job.stock ? "stock" : "game");
      ok = false;
    }
    std::fclose(found->second.file);
    running.erase(found);
    std::fprintf(stderr, ".");
  }
  std::fprintf(stderr, "\n");
  return ok;
}

double Quantile(std::vector<double> inValues, double inQuantile) {
  if (inValues.empty()) return 0.0;
  std::sort(inValues.begin(), inValues.end());
  const auto index = static_cast<size_t>(inQuantile * static_cast<double>(inValues.size() - 1) + 0.5);
  return inValues[index];
}

/// Median, p90, p99 and max of a set of values.
struct Spread {
  double median = 0.0;
  double p90 = 0.0;
  double p99 = 0.0;
  double max = 0.0;
};

Spread SpreadOf(const std::vector<double>& inValues) {
  return {Quantile(inValues, 0.5), Quantile(inValues, 0.9), Quantile(inValues, 0.99),
          Quantile(inValues, 1.0)};
}

template <class Field>
std::vector<double> Column(const PileRun& inRun, Field inField) {
  std::vector<double> values;
  for (const FrameCost& frame : inRun.frames)
    values.push_back(static_cast<double>(frame.*inField));
  return values;
}

double Mean(const std::vector<double>& inValues) {
  double sum = 0.0;
  for (double value : inValues)
    sum += value;
  return inValues.empty() ? 0.0 : sum / static_cast<double>(inValues.size());
}

std::string Range(const std::vector<double>& inValues, const char* inFormat) {
  char text[96];
  const std::string format = std::string(inFormat) + " / " + inFormat + " / " + inFormat;
  std::snprintf(text, sizeof text, format.c_str(), Quantile(inValues, 0.0), Quantile(inValues, 0.5),
                Quantile(inValues, 1.0));
  return text;
}

std::string SpreadText(const Spread& inSpread) {
  char text[96];
  std::snprintf(text, sizeof text, "%.2f / %.2f / %.2f / %.2f", inSpread.median, inSpread.p90, inSpread.p99,
                inSpread.max);
  return text;
}

void PrintPiles(const std::vector<const Job*>& inGame, const std::map<int, const Job*>& inStock) {
  std::printf(
      "\n| pieces | seed | CPU median / p90 / p99 / max ms | wall median | awake | ÷ stock | bad | stuck |");
  for (const char* name : kWakeNames)
    std::printf(" %s |", name);
  std::printf("\n|---|---|---|---|---|---|---|---|");
  for (size_t c = 0; c < kWakeCauses; ++c)
    std::printf("---|");
  std::printf("\n");
  for (const Job* job : inGame) {
    const double median = Quantile(Column(job->result, &FrameCost::cpu), 0.5);
    const auto stock = inStock.find(job->seed);
    const double ratio =
        stock != inStock.end() ? median / Quantile(Column(stock->second->result, &FrameCost::cpu), 0.5) : 0.0;
    std::printf("| %d | %d | %s | %.2f | %.0f | %.3f | %d | %d |", job->pieces, job->seed,
                SpreadText(SpreadOf(Column(job->result, &FrameCost::cpu))).c_str(),
                Quantile(Column(job->result, &FrameCost::wall), 0.5),
                Mean(Column(job->result, &FrameCost::awake)), ratio, job->result.bad, job->result.stuck);
    for (int wakes : job->result.wakes)
      std::printf(" %d |", wakes);
    std::printf("\n");
  }
}

/// The table of one piece count over its piles.
void PrintCount(int inPieces, const std::vector<Job>& inJobs, bool inPiles) {
  std::vector<const Job*> game;
  std::map<int, const Job*> stock;
  for (const Job& job : inJobs) {
    if (job.pieces != inPieces) continue;
    if (job.stock)
      stock[job.seed] = &job;
    else
      game.push_back(&job);
  }
  auto summary = [&](const char* inWorld, const std::vector<const Job*>& inRuns) {
    if (inRuns.empty()) return;
    std::vector<double> medians;
    std::vector<double> cpu;
    std::vector<double> wall;
    std::vector<double> awake;
    int bad = 0;
    int escaped = 0;
    int stuck = 0;
    int above3 = 0;
    for (const Job* job : inRuns) {
      const std::vector<double> pileCpu = Column(job->result, &FrameCost::cpu);
      medians.push_back(Quantile(pileCpu, 0.5));
      above3 += medians.back() > 3.0 ? 1 : 0;
      cpu.insert(cpu.end(), pileCpu.begin(), pileCpu.end());
      const std::vector<double> pileWall = Column(job->result, &FrameCost::wall);
      wall.insert(wall.end(), pileWall.begin(), pileWall.end());
      awake.push_back(Mean(Column(job->result, &FrameCost::awake)));
      bad += job->result.bad;
      escaped += job->result.escaped;
      stuck += job->result.stuck;
    }
    // The stock world takes back whatever falls below the pockets' tops; it keeps no stuck count.
    const std::string stuckText = inRuns.front()->stock ? "-" : std::to_string(stuck);
    std::printf("| %d | %s | %zu | %s | %d | %s | %s | %s | %d | %d | %s |\n", inPieces, inWorld,
                inRuns.size(), Range(medians, "%.2f").c_str(), above3, SpreadText(SpreadOf(cpu)).c_str(),
                SpreadText(SpreadOf(wall)).c_str(), Range(awake, "%.0f").c_str(), bad, escaped,
                stuckText.c_str());
  };
  summary("game", game);
  std::vector<const Job*> stockRuns;
  for (const auto& [seed, job] : stock)
    stockRuns.push_back(job);
  summary("stock", stockRuns);
  std::vector<double> ratios;
  for (const Job* job : game) {
    const auto found = stock.find(job->seed);
    if (found == stock.end()) continue;
    ratios.push_back(Quantile(Column(job->result, &FrameCost::cpu), 0.5) /
                     Quantile(Column(found->second->result, &FrameCost::cpu), 0.5));
  }
  if (!ratios.empty())
    std::printf("| %d | game ÷ stock, per pile's CPU median: %s |\n", inPieces,
                Range(ratios, "%.3f").c_str());
  if (inPiles) PrintPiles(game, stock);
}

std::vector<int> ParseList(const std::string& inText) {
  std::vector<int> values;
  size_t start = 0;
  while (start <= inText.size()) {
    const size_t end = std::min(inText.find(',', start), inText.size());
    const std::string part = inText.substr(start, end - start);
    const size_t dash = part.find('-');
    if (dash != std::string::npos) {
      for (int value = std::stoi(part.substr(0, dash)); value <= std::stoi(part.substr(dash + 1)); ++value)
        values.push_back(value);
    } else if (!part.empty()) {
      values.push_back(std::stoi(part));
    }
    start = end + 1;
  }
  return values;
}

}  // namespace

int main(int inArgc, char** inArgv) {
  std::vector<int> counts{300, 600, 1000};
  std::vector<int> seeds = ParseList("1-48");
  int parallel = 8;
  int frames = 1800;
  int stockFrames = 300;
  std::string world = "both";
  bool piles = false;
  for (int i = 1; i < inArgc; ++i) {
    const std::string option = inArgv[i];
    const bool hasValue = i + 1 < inArgc;
    if (option == "--piles") {
      piles = true;
    } else if (option == "--pieces" && hasValue) {
      counts = ParseList(inArgv[++i]);
    } else if (option == "--seeds" && hasValue) {
      seeds = ParseList(inArgv[++i]);
    } else if (option == "--jobs" && hasValue) {
      parallel = std::max(1, std::atoi(inArgv[++i]));
    } else if (option == "--frames" && hasValue) {
      frames = std::max(1, std::atoi(inArgv[++i]));
    } else if (option == "--stock-frames" && hasValue) {
      stockFrames = std::max(1, std::atoi(inArgv[++i]));
    } else if (option == "--world" && hasValue) {
      world = inArgv[++i];
    } else {
      std::fprintf(stderr,
                   "usage: bench_playfield_frame [--pieces 300,600,1000] [--seeds 1-48] [--jobs 8] "
                   "[--world both|game|stock] [--frames 1800] [--stock-frames 300] [--piles]\n");
      return 2;
    }
  }
  std::vector<Job> jobs;
  // The stock world's piles are the long ones: started first, they do not trail at the end.
  for (bool stock : {true, false}) {
    if ((stock && world == "game") || (!stock && world == "stock")) continue;
    for (int count : counts) {
      for (int seed : seeds)
        jobs.push_back({count, seed, stock, stock ? stockFrames : frames, {}});
    }
  }
  std::stable_sort(jobs.begin(), jobs.end(), [](const Job& inA, const Job& inB) {
    return inA.stock > inB.stock || (inA.stock == inB.stock && inA.pieces > inB.pieces);
  });
  const bool ok = RunAll(jobs, parallel);
  std::printf(
      "| pieces | world | piles | per-pile CPU median: min / median / max ms | piles above 3 ms | all "
      "frames' CPU: "
      "median / p90 / p99 / max ms | all frames' wall: median / p90 / p99 / max ms | awake, per-pile mean: "
      "min / "
      "median / max | bad | escaped | stuck |\n|---|---|---|---|---|---|---|---|---|---|---|\n");
  for (int count : counts)
    PrintCount(count, jobs, piles);
  return ok ? 0 : 1;
}
