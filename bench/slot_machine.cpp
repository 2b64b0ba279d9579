// Plays 100,000 slot games headless in the game scene, fed from the start hole at a steady rate, and prints
// what came out beside what the lottery table predicts.
//
//   bench_slot_machine [--games N] [--seed S]

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>

#include "content/SceneBuilders.h"
#include "lottery/GameController.h"
#include "lottery/LotteryTable.h"
#include "platform/Ads.h"
#include "platform/App.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/Random.h"
#include "platform/Store.h"
#include "platform/headless/HeadlessApp.h"
#include "platform/headless/MemoryStore.h"
#include "platform/headless/RecordingAudio.h"
#include "playfield/LeverOnZone.h"
#include "playfield/Pieces.h"
#include "reels/ReelController.h"

namespace {

using namespace velmora;

constexpr float kSlowestFrameTime = 1.0f / 30.0f;  // the slowest frame rate the game plays at
constexpr float kFeedInterval = 6.0f;              // seconds between pieces through the start hole

// Seeded draws that remember the last lottery number, so each game's number is known.
class NumberWatch final : public Random {
 public:
  // The engine takes this watch at construction, before the scene exists, so main passes the
  // denominator of a default LotteryTable.
  NumberWatch(uint64_t inSeed, int inDenominator) : mSeeded(inSeed), mDenominator(inDenominator) {}
  int Range(int inLow, int inHigh) override {
    const int value = mSeeded.Range(inLow, inHigh);
    // A lottery draw is told apart by its bounds alone, 1 to the denominator; draws over other
    // ranges pass through and leave lastNumber as it was.
    if (inLow == 1 && inHigh == mDenominator) lastNumber = value;
    return value;
  }
  int lastNumber = 0;

 private:
  SeededRandom mSeeded;
  int mDenominator;
};

// Counts the prizes the spawner drops and clears them away: without physics nothing would ever take them.
class PrizeCounter final : public SceneObserver {
 public:
  void OnObjectCreated(Object& ioObject) override {
    const std::string& tag = ioObject.GetTag();
    if (tag == piece::kCoin) ++coins;
    if (tag == piece::kGreenGem) ++greenGems;
    if (tag == piece::kRedGem) ++redGems;
    if (piece::IsPiece(tag)) ioObject.GetScene().Destroy(ioObject);
  }
  long coins = 0;
  long greenGems = 0;
  long redGems = 0;
};

struct Tally {
  std::map<int, long> played;    // role -> games
  std::map<int, long> byNumber;  // role the games' own numbers fall in
  long payoutUnits = 0;          // units handed to the spawner
  long games = 0;
  long immediateStarts = 0;
};

const char* RoleName(int inRole) {
  switch (inRole) {
    case RoleCode::Lose:
      return "Lose";
    case RoleCode::NearMiss:
      return "NearMiss";
    case RoleCode::Seven:
      return "Seven";
    case RoleCode::Seven1:
      return "Seven1";
    case RoleCode::Bar:
      return "Bar";
    case RoleCode::Cherries:
      return "Cherries";
    case RoleCode::Cherries1:
      return "Cherries1";
    case RoleCode::WaterM:
      return "WaterM";
    case RoleCode::WaterM1:
      return "WaterM1";
    case RoleCode::Bell:
      return "Bell";
    case RoleCode::Replay:
      return "Replay";
    default:
      return "?";
  }
}

long ParseOption(int inArgc, char** inArgv, const char* inName, long inDefault) {
  // Stops one short of the end, so a name in last place has no value to read and the default
  // holds. The first match wins, and text that strtol cannot read gives 0: with "--games x" the
  // feeding loop ends before its first frame.
  for (int i = 1; i + 1 < inArgc; ++i) {
    if (std::strcmp(inArgv[i], inName) == 0) return std::strtol(inArgv[i + 1], nullptr, 10);
  }
  return inDefault;
}

}  // namespace

int main(int argc, char** argv) {
  const long targetGames = ParseOption(argc, argv, "--games", 100000);
  const uint64_t seed = static_cast<uint64_t>(ParseOption(argc, argv, "--seed", 1));
  const LotteryTable defaults;

  MemoryStore store;
  NumberWatch random(seed, defaults.denominator);
  Log log;
  log.SetSink([](std::string_view) {});
  HeadlessApp app;
  RecordingAudio audio;
  HouseBannerService banners;
  Engine engine({&store, &random, &log, &app, &audio, &banners, nullptr});
  engine.RegisterScene("GameScene", BuildGameScene);
  engine.LoadScene("GameScene");
  Scene& scene = *engine.GetScene();
  PrizeCounter prizes;
  // Set after the load, so pieces the scene was built with are neither counted as prizes nor
  // destroyed.
  scene.SetObserver(&prizes);

  Object* controller = scene.Find("GameController");
  GameController* lottery = controller->GetComponent<GameController>();
  ReelController* reels = controller->GetComponent<ReelController>();
  LeverOnZone* startHole = scene.FindComponent<LeverOnZone>();
  if (lottery == nullptr || reels == nullptr || startHole == nullptr) {
    std::fprintf(stderr, "bench_slot_machine: the game scene lacks its lottery, reels or start hole\n");
    return 1;
  }
  // The prediction reads the table of the scene's own controller, so it follows the odds in play
  // rather than the defaults.
  const LotteryTable& table = *lottery;
  // One coin serves every feed. It gets its tag only after CreateObject returns, so a notice sent
  // to PrizeCounter during creation finds no piece tag and leaves the coin alone.
  Object& feed = scene.CreateObject("FeedCoin");
  feed.SetTag(std::string(piece::kCoin));

  Tally tally;
  int lastCount = 0;
  // Books a game as it starts: its role, the role its own number falls in, and the prize it will hand over.
  auto book = [&](int inNumber) {
    const int count = lottery->GetGameCount();
    // A changed game count is the sign of a new start, so calling this again for the same game
    // does nothing. That lets the loop call it after each frame as well as right after a feed.
    if (count == lastCount) return;
    lastCount = count;
    const int role = reels->GetRoleFlg();
    ++tally.games;
    ++tally.played[role];
    // The played role comes from the reels, this one from the number alone, so the two tallies
    // part wherever the reels play something other than the band drawn.
    ++tally.byNumber[RoleOfBand(BandOf(table, inNumber))];
    if (role != RoleCode::Lose && role != RoleCode::NearMiss) tally.payoutUnits += reels->GetPayout();
  };

  const auto start = std::chrono::steady_clock::now();
  double nextFeed = 0.0;
  long frames = 0;
  while (tally.games < targetGames) {
    if (engine.GetRunningTime() >= nextFeed) {
      // Counting from the due time, not from the current time, keeps a late frame from pushing
      // back later feeds: they fall due at 0 s, 6 s, 12 s, about 180 frames apart.
      nextFeed += kFeedInterval;
      // Read before the trigger, which may start a game and change both answers. A reservation of
      // 0 means an empty slot, as lottery numbers begin at 1.
      const bool idle = lottery->GetReservation(0) == 0 && !reels->GetProductionFlg();
      startHole->OnTriggerLeave(feed);
      if (idle && lottery->GetGameCount() != lastCount) {
        ++tally.immediateStarts;
        // No frame ran between the draw and the start, so this game's number is the last one
        // drawn. Booking it here keeps the call after the frame from pairing it with the head of
        // the queue.
        book(random.lastNumber);
      }
    }
    // Taken before the step, because a queued game that starts during it may leave the queue and
    // take its number along.
    const int head = lottery->GetReservation(0);
    engine.StepFrame(kSlowestFrameTime);
    ++frames;
    book(head);
  }
  // Let the last game settle so its prize reaches the spawner.
  while (reels->GetProductionFlg()) {
    engine.StepFrame(kSlowestFrameTime);
    ++frames;
  }
  // Thirty frames of 1/30 s give pieces one more second of game time to drop before they are
  // counted.
  for (int i = 0; i < 30; ++i)
    engine.StepFrame(kSlowestFrameTime);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

  std::printf(
      "%ld games (%ld started at once), a coin through the start hole every %.0f s, seed %llu: %.1f hours of "
      "play in %ld frames of 1/30 s, %.1f s\n\n",
      tally.games, tally.immediateStarts, static_cast<double>(kFeedInterval),
      static_cast<unsigned long long>(seed), engine.GetRunningTime() / 3600.0, frames, seconds);
  std::printf("%-10s %10s %14s %14s\n", "role", "played", "their numbers", "table odds");
  const int roles[] = {60, 50, 40, 30, 41, 31, 20, 10, 11, 1, 0};
  const Band bands[] = {Band::Replay,    Band::Bell, Band::WaterM, Band::Cherries, Band::WaterM1,
                        Band::Cherries1, Band::Bar,  Band::Seven,  Band::Seven1};
  for (int role : roles) {
    double odds = 0.0;
    for (Band band : bands) {
      if (RoleOfBand(band) == role) odds = static_cast<double>(BandWidth(table, band)) / table.denominator;
    }
    // Lose is what remains past the listed bands: if Above began at 40 with a denominator of 100,
    // 1 - 40/100 would give 0.6, or 60,000 of 100,000 games.
    if (role == RoleCode::Lose) {
      odds = 1.0 - static_cast<double>(BandLow(table, Band::Above)) / table.denominator;
    }
    std::printf("%-10s %10ld %14ld %14.1f\n", RoleName(role), tally.played[role], tally.byNumber[role],
                odds * static_cast<double>(tally.games));
  }
  std::printf("\nbonuses by kind (records): bar %d, seven %d, second seven %d\n", store.GetInt("BarTotal", 0),
              store.GetInt("SevenTotal", 0), store.GetInt("Seven1Total", 0));
  // Two coins are expected for each unit, so 5 units predict 10 coins, to be held against the coin
  // count printed next.
  std::printf("payout units handed to the spawner: %ld (%ld coins expected)\n", tally.payoutUnits,
              2 * tally.payoutUnits);
  std::printf("pieces the spawner dropped: %ld coins, %ld green gems, %ld red gems\n", prizes.coins,
              prizes.greenGems, prizes.redGems);
  return 0;
}
