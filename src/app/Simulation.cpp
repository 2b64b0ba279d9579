#include "app/Simulation.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <set>

#include "app/CommandLine.h"
#include "app/Services.h"
#include "bank/CoinHolder.h"
#include "cabinet/DisplayController.h"
#include "content/Scenes.h"
#include "lottery/GameController.h"
#include "platform/Engine.h"
#include "playfield/CoinDestroyer.h"
#include "playfield/Destroyer.h"
#include "playfield/Shooter.h"
#include "reels/ReelController.h"

namespace velmora {

namespace {

bool IsPiece(const std::string& inTag) {
  return inTag == "Coin" || inTag == "GreenGem" || inTag == "RedGem" || inTag == "WaterMelon" ||
         inTag == "Cherries";
}

uint64_t KeyOf(ObjectHandle inHandle) {
  return (static_cast<uint64_t>(inHandle.generation) << 32) | inHandle.index;
}

// Sits beside a winning pocket or a side drop and sees the same entries it does.
class EntryProbe final : public Component {
 public:
  explicit EntryProbe(std::set<uint64_t>& ioEntered) : mEntered(ioEntered) {}
  void OnTriggerEnter(Object& inOther) override {
    if (IsPiece(inOther.GetTag())) mEntered.insert(KeyOf(inOther.GetHandle()));
  }

 private:
  std::set<uint64_t>& mEntered;
};

// Follows every piece from its creation to its removal, and tells who made it and what took it.
class Accounting final : public SceneObserver {
 public:
  Accounting(SimulationReport& ioReport, Vec3 inShooterPosition, int inReward)
      : mReport(ioReport), mShooterPosition(inShooterPosition), mReward(inReward) {}

  void OnObjectCreated(Object& inObject) override {
    const std::string& tag = inObject.GetTag();
    if (!IsPiece(tag)) return;
    const Vec3 at = inObject.GetWorldPosition();
    const bool fromShooter =
        std::abs(at.y - mShooterPosition.y) < 0.01f && std::abs(at.z - mShooterPosition.z) < 0.01f;
    if (tag == "Coin" && fromShooter) {
      ++mReport.coinsDropped;
      ++mWindowDropped;
    } else if (tag == "Coin") {
      ++mReport.paidCoins;
    } else if (tag == "GreenGem") {
      ++mReport.paidGreenGems;
    } else if (tag == "RedGem") {
      ++mReport.paidRedGems;
    }
  }

  void OnObjectRemoved(Object& inObject) override {
    const std::string& tag = inObject.GetTag();
    if (!IsPiece(tag)) return;
    const uint64_t key = KeyOf(inObject.GetHandle());
    if (credited.count(key) != 0) {
      int worth = mReward;
      if (tag == "Coin") {
        ++mReport.creditedCoins;
      } else if (tag == "GreenGem" || tag == "RedGem") {
        ++mReport.creditedGems;
        worth = 2 * mReward;
      } else {
        ++mReport.creditedFruit;
        worth = 10 * mReward;
      }
      mReport.creditedValue += worth;
      mWindowCredited += worth;
    } else if (sides.count(key) != 0) {
      ++mReport.lostToSides;
    } else {
      ++mReport.removedOtherwise;
    }
    credited.erase(key);
    sides.erase(key);
  }

  /// Closes a 10-minute window of the payout rate.
  void CloseWindow() {
    mReport.payoutRatePer10Minutes.push_back(
        mWindowDropped > 0 ? static_cast<double>(mWindowCredited) / mWindowDropped : 0.0);
    mWindowDropped = 0;
    mWindowCredited = 0;
  }
  bool HasOpenWindow() const { return mWindowDropped > 0 || mWindowCredited > 0; }

  std::set<uint64_t> credited;
  std::set<uint64_t> sides;

 private:
  SimulationReport& mReport;
  Vec3 mShooterPosition;
  int mReward;
  long mWindowDropped = 0;
  long mWindowCredited = 0;
};

// Frame costs in buckets of 10 µs up to 200 ms, so hours of play keep their median and 99th percentile in a
// fixed amount of memory.
class FrameCosts {
 public:
  void Add(double inMs) {
    const size_t bucket = static_cast<size_t>(std::clamp(inMs / kBucketMs, 0.0, kBuckets - 1.0));
    ++mCounts[bucket];
    ++mTotal;
  }
  double Quantile(double inShare) const {
    if (mTotal == 0) return 0.0;
    const uint64_t rank = static_cast<uint64_t>(inShare * static_cast<double>(mTotal - 1));
    uint64_t seen = 0;
    for (size_t i = 0; i < mCounts.size(); ++i) {
      seen += mCounts[i];
      if (seen > rank) return (static_cast<double>(i) + 0.5) * kBucketMs;
    }
    return kBuckets * kBucketMs;
  }

 private:
  static constexpr double kBucketMs = 0.01;
  static constexpr double kBuckets = 20000.0;
  std::vector<uint64_t> mCounts = std::vector<uint64_t>(static_cast<size_t>(kBuckets), 0);
  uint64_t mTotal = 0;
};

int CountPieces(const Scene& inScene) {
  int count = 0;
  inScene.ForEachObject(
      [&](const Object& object) { count += !object.IsDestroyed() && IsPiece(object.GetTag()); });
  return count;
}

// A height of the screen where a tap lies over no control, so it always reaches the shooter.
float FreeTapHeight(Scene& ioScene, InputState& ioInput) {
  for (float share = 0.55f; share < 0.95f; share += 0.05f) {
    const float y = share * ioInput.screenHeight;
    bool free = true;
    for (float x = 0.0f; x <= ioInput.screenWidth && free; x += ioInput.screenWidth / 8.0f) {
      ioInput.touches = {{0, {x, y}}};
      free = !IsPointerOverUi(ioScene, ioInput, 0);
    }
    ioInput.touches.clear();
    if (free) return y;
  }
  return 0.5f * ioInput.screenHeight;
}

void PredictRoles(GameController& lottery, SimulationReport& ioReport) {
  const double games = static_cast<double>(ioReport.games);
  const double denominator = lottery.GetDenominator();
  const std::pair<int, int> bands[] = {
      {60, lottery.GetReplayNumerator()},  {50, lottery.GetBellNumerator()},
      {40, lottery.GetWaterMNumerator()},  {30, lottery.GetCherriesNumerator()},
      {41, lottery.GetWaterM1Numerator()}, {31, lottery.GetCherries1Numerator()},
      {20, lottery.GetBarNumerator()},     {10, lottery.GetSevenNumerator()},
      {11, lottery.GetSeven1Numerator()}};
  double won = 0.0;
  for (const auto& [role, width] : bands) {
    ioReport.predictedRoles[role] = games * width / denominator;
    won += width;
  }
  ioReport.predictedRoles[0] = games * (denominator - won) / denominator;
}

}  // namespace

long SimulationReport::Unaccounted() const {
  const long created = scenePieces + coinsDropped + paidCoins + paidGreenGems + paidRedGems;
  const long gone = creditedCoins + creditedGems + creditedFruit + lostToSides + removedOtherwise;
  return created - gone - piecesAtEnd;
}

SimulationReport Simulate(const Options& inOptions, const SimulationProgress& inProgress) {
  SimulationReport report;
  report.minutes = inOptions.minutes;
  report.seed = inOptions.seed;
  report.tapsPerSecond = inOptions.tapsPerSecond;

  Options headless = inOptions;
  headless.dataDir.clear();
  HeadlessServices services(headless);
  services.log.SetSink([](std::string_view) {});
  Engine engine(services.Get());
  RegisterGameScenes(engine);
  engine.LoadScene("GameScene");
  Scene& scene = *engine.GetScene();

  Shooter* shooter = scene.FindComponent<Shooter>();
  CoinHolder* bank = scene.FindComponent<CoinHolder>();
  ReelController* reels = scene.FindComponent<ReelController>();
  GameController* lottery = scene.FindComponent<GameController>();
  DisplayController* display = scene.FindComponent<DisplayController>();

  std::vector<Object*> pockets, drops;
  scene.ForEachObject([&](Object& object) {
    if (object.GetComponent<CoinDestroyer>() != nullptr) pockets.push_back(&object);
    if (object.GetComponent<Destroyer>() != nullptr) drops.push_back(&object);
  });
  Accounting accounting(report, shooter->GetObject().GetWorldPosition(),
                        pockets.empty() ? 1 : pockets.front()->GetComponent<CoinDestroyer>()->reward);
  scene.SetObserver(&accounting);
  for (Object* pocket : pockets)
    pocket->AddComponent<EntryProbe>(accounting.credited);
  for (Object* drop : drops)
    drop->AddComponent<EntryProbe>(accounting.sides);
  report.scenePieces = CountPieces(scene);

  // The player's own draws are kept apart from the game's, so the taps never shift the lottery.
  SeededRandom hands(inOptions.seed ^ 0x7461707370656564ULL);
  InputState& input = engine.GetInput();
  const float tapHeight = FreeTapHeight(scene, input);
  const int debtAtStart = bank->GetNumberDebtCoin();
  report.coinsLent = debtAtStart;

  const long frames = static_cast<long>(std::llround(inOptions.minutes * 60.0 * kFramesPerSecond));
  FrameCosts frameCosts;
  double tapBudget = 0.0;
  bool wasRunning = false;
  bool hadChance = false;
  int bonusCountBefore = lottery->GetBonusGameCount();
  double piecesSum = 0.0;
  int lastDebt = debtAtStart;
  const auto start = std::chrono::steady_clock::now();

  for (long frame = 0; frame < frames; ++frame) {
    const bool refillOffered = bank->giveMeCoinPanel != nullptr && bank->giveMeCoinPanel->IsActive();
    if (refillOffered && bank->GetCoinAmount() <= 0) bank->GetCoin();
    tapBudget += inOptions.tapsPerSecond * kFrameTime;
    while (tapBudget >= 1.0) {
      tapBudget -= 1.0;
      if (refillOffered) continue;
      const float x = hands.Range(0, input.screenWidth * 100) / 100.0f;
      input.Tap({x, tapHeight}, static_cast<int>(input.touches.size()));
      ++report.taps;
    }

    const auto before = std::chrono::steady_clock::now();
    engine.StepFrame(kFrameTime);
    frameCosts.Add(
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - before).count());

    const bool running = reels->GetProductionFlg();
    if (running && !wasRunning) {
      ++report.games;
      const int role = reels->GetRoleFlg();
      ++report.roles[role];
      if (role == 20) ++report.barBonuses;
      if (role == 10) ++report.sevenBonuses;
      if (role == 11) ++report.seven1Bonuses;
      if (role == 20 || role == 10 || role == 11) report.bonusStartMinutes.push_back(frame / 3600.0);
      if (bonusCountBefore >= 0) ++report.bonusGames;
    }
    wasRunning = running;
    bonusCountBefore = lottery->GetBonusGameCount();
    const bool chance = display->GetChanceFlg();
    if (chance && !hadChance) ++report.chanceZones;
    hadChance = chance;
    const int debt = bank->GetNumberDebtCoin();
    if (debt > lastDebt) report.coinsLent += debt - lastDebt;
    lastDebt = debt;

    const int pieces = CountPieces(scene);
    piecesSum += pieces;
    report.piecesMax = std::max<long>(report.piecesMax, pieces);
    if ((frame + 1) % kFramesPerSecond == 0) {
      report.samples.push_back({(frame + 1) / 3600.0, bank->GetCoinAmount(), debt, pieces});
      if (inProgress) inProgress((frame + 1) / 3600.0, scene);
    }
    if ((frame + 1) % (10 * 3600) == 0) accounting.CloseWindow();
  }
  if (accounting.HasOpenWindow()) accounting.CloseWindow();
  scene.SetObserver(nullptr);

  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  report.piecesMean = frames > 0 ? piecesSum / frames : 0.0;
  report.piecesAtEnd = CountPieces(scene);
  report.bankAtEnd = bank->GetCoinAmount();
  report.debtAtEnd = bank->GetNumberDebtCoin();
  PredictRoles(*lottery, report);
  report.timing.frameMedianMs = frameCosts.Quantile(0.5);
  report.timing.frameP99Ms = frameCosts.Quantile(0.99);
  report.timing.speedVsRealTime = seconds > 0.0 ? inOptions.minutes * 60.0 / seconds : 0.0;
  return report;
}

}  // namespace velmora
