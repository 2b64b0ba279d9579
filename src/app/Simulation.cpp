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
#include "playfield/FieldKeeper.h"
#include "playfield/Pieces.h"
#include "playfield/Shooter.h"
#include "reels/ReelController.h"

namespace velmora {

namespace {

uint64_t KeyOf(ObjectHandle inHandle) {
  return (static_cast<uint64_t>(inHandle.generation) << 32) | inHandle.index;
}

// Sits beside a winning pocket or a side drop and sees the same entries it does.
class EntryProbe final : public Component {
 public:
  explicit EntryProbe(std::set<uint64_t>& ioEntered) : mEntered(ioEntered) {}
  void OnTriggerEnter(Object& inOther) override {
    if (piece::IsPiece(inOther.GetTag())) mEntered.insert(KeyOf(inOther.GetHandle()));
  }

 private:
  std::set<uint64_t>& mEntered;
};

int CountPieces(const Scene& inScene) {
  int count = 0;
  inScene.ForEachObject(
      [&](const Object& object) { count += !object.IsDestroyed() && piece::IsPiece(object.GetTag()); });
  return count;
}

// Follows every piece from its creation to its removal, and tells who made it and what took it. It watches
// the scene from its construction to its destruction.
class Accounting final : public SceneObserver {
 public:
  Accounting(Scene& ioScene, SimulationReport& ioReport)
      : mScene(ioScene), mReport(ioReport), mPieces(CountPieces(ioScene)) {
    std::vector<Object*> pockets, drops;
    ioScene.ForEachObject([&](Object& object) {
      if (object.GetComponent<CoinDestroyer>() != nullptr) pockets.push_back(&object);
      if (object.GetComponent<Destroyer>() != nullptr) drops.push_back(&object);
    });
    mShooterPosition = ioScene.FindComponent<Shooter>()->GetObject().GetWorldPosition();
    mReward = pockets.empty() ? 1 : pockets.front()->GetComponent<CoinDestroyer>()->reward;
    ioScene.SetObserver(this);
    for (Object* pocket : pockets)
      pocket->AddComponent<EntryProbe>(credited);
    for (Object* drop : drops)
      drop->AddComponent<EntryProbe>(sides);
  }
  ~Accounting() override { mScene.SetObserver(nullptr); }
  Accounting(const Accounting&) = delete;
  Accounting& operator=(const Accounting&) = delete;

  void OnObjectCreated(Object& inObject) override {
    const piece::KindInfo* kind = piece::Find(inObject.GetTag());
    if (kind == nullptr) return;
    ++mPieces;
    const Vec3 at = inObject.GetWorldPosition();
    const bool fromShooter =
        std::abs(at.y - mShooterPosition.y) < 0.01f && std::abs(at.z - mShooterPosition.z) < 0.01f;
    switch (kind->kind) {
      case piece::Kind::Coin:
        if (fromShooter) {
          ++mReport.coinsDropped;
          ++mWindowDropped;
        } else {
          ++mReport.paidCoins;
        }
        break;
      case piece::Kind::GreenGem:
        ++mReport.paidGreenGems;
        break;
      case piece::Kind::RedGem:
        ++mReport.paidRedGems;
        break;
      case piece::Kind::WaterMelon:
      case piece::Kind::Cherries:
        break;
    }
  }

  void OnObjectRemoved(Object& inObject) override {
    const piece::KindInfo* kind = piece::Find(inObject.GetTag());
    if (kind == nullptr) return;
    --mPieces;
    const uint64_t key = KeyOf(inObject.GetHandle());
    if (credited.count(key) != 0) {
      ++CreditedCount(kind->kind);
      const int worth = kind->worth * mReward;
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
  /// Pieces on the field, kept up as they come and go: counting the scene's objects every frame cost more
  /// than some of the game's components.
  int GetPieces() const { return mPieces; }

  std::set<uint64_t> credited;
  std::set<uint64_t> sides;

 private:
  long& CreditedCount(piece::Kind inKind) {
    switch (inKind) {
      case piece::Kind::Coin:
        return mReport.creditedCoins;
      case piece::Kind::GreenGem:
      case piece::Kind::RedGem:
        return mReport.creditedGems;
      case piece::Kind::WaterMelon:
      case piece::Kind::Cherries:
        return mReport.creditedFruit;
    }
    return mReport.creditedFruit;
  }

  Scene& mScene;
  SimulationReport& mReport;
  Vec3 mShooterPosition;
  int mReward = 1;
  long mWindowDropped = 0;
  long mWindowCredited = 0;
  int mPieces = 0;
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

// The player's hands: taps at random places of the drop strip at a steady rate, skipping taps while a panel
// is open and taking the refill offer when the bank is empty.
class Hands {
 public:
  Hands(const Options& inOptions, Scene& ioScene, InputState& ioInput)
      // The player's own draws are kept apart from the game's, so the taps never shift the lottery.
      : mRandom(inOptions.seed ^ 0x7461707370656564ULL),
        mRate(inOptions.tapsPerSecond),
        mTapHeight(FreeTapHeight(ioScene, ioInput)),
        mBank(*ioScene.FindComponent<CoinHolder>()) {}

  /// The taps of the coming frame.
  void Play(InputState& ioInput, SimulationReport& ioReport) {
    const bool refillOffered = mBank.giveMeCoinPanel != nullptr && mBank.giveMeCoinPanel->IsActive();
    if (refillOffered && mBank.GetCoinAmount() <= 0) mBank.GetCoin();
    mBudget += mRate * kFrameTime;
    while (mBudget >= 1.0) {
      mBudget -= 1.0;
      if (refillOffered) continue;
      const float x = mRandom.Range(0, ioInput.screenWidth * 100) / 100.0f;
      ioInput.Tap({x, mTapHeight}, static_cast<int>(ioInput.touches.size()));
      ++ioReport.taps;
    }
  }

 private:
  SeededRandom mRandom;
  double mRate;  ///< taps per second
  float mTapHeight;
  CoinHolder& mBank;
  double mBudget = 0.0;  ///< taps owed, carried between frames
};

// Reads after each frame what the game did: games and their roles, bonuses, chance zones, coins lent, and the
// bank and the pieces second by second.
class GameWatch {
 public:
  GameWatch(Scene& ioScene, SimulationReport& ioReport)
      : mScene(ioScene),
        mReport(ioReport),
        mBank(*ioScene.FindComponent<CoinHolder>()),
        mReels(*ioScene.FindComponent<ReelController>()),
        mLottery(*ioScene.FindComponent<GameController>()),
        mDisplay(*ioScene.FindComponent<DisplayController>()),
        mBonusCountBefore(mLottery.GetBonusGameCount()),
        mLastDebt(mBank.GetNumberDebtCoin()) {
    mReport.coinsLent = mLastDebt;
  }

  void AfterFrame(long inFrame, int inPieces, const SimulationProgress& inProgress) {
    CountGames(inFrame);
    const int debt = mBank.GetNumberDebtCoin();
    if (debt > mLastDebt) mReport.coinsLent += debt - mLastDebt;
    mLastDebt = debt;

    mPiecesSum += inPieces;
    mReport.piecesMax = std::max<long>(mReport.piecesMax, inPieces);
    if ((inFrame + 1) % kFramesPerSecond == 0) {
      mReport.samples.push_back({(inFrame + 1) / 3600.0, mBank.GetCoinAmount(), debt, inPieces});
      if (inProgress) inProgress((inFrame + 1) / 3600.0, mScene);
    }
  }

  /// The figures of the whole session, after its last frame.
  void Finish(long inFrames, int inPieces) {
    mReport.piecesMean = inFrames > 0 ? mPiecesSum / inFrames : 0.0;
    mReport.piecesAtEnd = inPieces;
    mReport.bankAtEnd = mBank.GetCoinAmount();
    mReport.debtAtEnd = mBank.GetNumberDebtCoin();
    PredictRoles(mLottery, mReport);
  }

 private:
  void CountGames(long inFrame) {
    const bool running = mReels.GetProductionFlg();
    if (running && !mWasRunning) {
      ++mReport.games;
      const int role = mReels.GetRoleFlg();
      ++mReport.roles[role];
      if (role == 20) ++mReport.barBonuses;
      if (role == 10) ++mReport.sevenBonuses;
      if (role == 11) ++mReport.seven1Bonuses;
      if (role == 20 || role == 10 || role == 11) mReport.bonusStartMinutes.push_back(inFrame / 3600.0);
      if (mBonusCountBefore >= 0) ++mReport.bonusGames;
    }
    mWasRunning = running;
    mBonusCountBefore = mLottery.GetBonusGameCount();
    const bool chance = mDisplay.GetChanceFlg();
    if (chance && !mHadChance) ++mReport.chanceZones;
    mHadChance = chance;
  }

  Scene& mScene;
  SimulationReport& mReport;
  CoinHolder& mBank;
  ReelController& mReels;
  GameController& mLottery;
  DisplayController& mDisplay;
  bool mWasRunning = false;
  bool mHadChance = false;
  int mBonusCountBefore;
  int mLastDebt;
  double mPiecesSum = 0.0;
};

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
  // A kept field with no pieces: the first visit then starts bare instead of on the settled pile.
  if (inOptions.emptyField) services.store->SetField({});
  Engine engine(services.Get());
  RegisterGameScenes(engine);
  engine.LoadScene("GameScene");
  Scene& scene = *engine.GetScene();
  // The field is laid once the pusher has taken its place; those frames are before play starts.
  for (const FieldKeeper* keeper = scene.FindComponent<FieldKeeper>();
       keeper != nullptr && !keeper->IsLaid();)
    engine.StepFrame(kFrameTime);

  Accounting accounting(scene, report);
  report.scenePieces = accounting.GetPieces();
  Hands hands(inOptions, scene, engine.GetInput());
  GameWatch watch(scene, report);
  FrameCosts frameCosts;

  const long frames = static_cast<long>(std::llround(inOptions.minutes * 60.0 * kFramesPerSecond));
  const auto start = std::chrono::steady_clock::now();
  for (long frame = 0; frame < frames; ++frame) {
    hands.Play(engine.GetInput(), report);
    const auto before = std::chrono::steady_clock::now();
    engine.StepFrame(kFrameTime);
    frameCosts.Add(
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - before).count());
    watch.AfterFrame(frame, accounting.GetPieces(), inProgress);
    if ((frame + 1) % (10 * 3600) == 0) accounting.CloseWindow();
  }
  if (accounting.HasOpenWindow()) accounting.CloseWindow();
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

  watch.Finish(frames, accounting.GetPieces());
  report.timing.frameMedianMs = frameCosts.Quantile(0.5);
  report.timing.frameP99Ms = frameCosts.Quantile(0.99);
  report.timing.speedVsRealTime = seconds > 0.0 ? inOptions.minutes * 60.0 / seconds : 0.0;
  return report;
}

}  // namespace velmora
