#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <map>
#include <numbers>
#include <string>
#include <vector>

#include "bank/CoinHolder.h"
#include "content/PlayfieldLayout.h"
#include "content/SceneBuilders.h"
#include "lottery/GameController.h"
#include "platform/bullet/BulletPhysics.h"
#include "platform/headless/RecordingAudio.h"
#include "playfield/MovingWall.h"
#include "playfield/Payout.h"
#include "playfield/Pieces.h"
#include "playfield/Shooter.h"
#include "reels/ReelController.h"
#include "support/TestEngine.h"

namespace velmora {
namespace {

using namespace playfield;

constexpr float kFrame = kFrameTime;
constexpr int kStartCoins = 1000;
constexpr float kPi = std::numbers::pi_v<float>;
/// How far past an open edge a piece's centre may rest, on pieces that overhang it and held down by the pile;
/// short of the pocket's lip, so a piece lodged there counts as stuck.
constexpr float kOverhang = 2.0f * kCoinRadius;
/// How long a piece may stay past an open edge or below the floor's top, tipped over the front edge or into
/// the start hole and pinned there by the pile on it: two of the pusher's strokes. Within one stroke a pinned
/// piece may rest as it would on a real field; one still there after the next push has stuck.
constexpr int kStuckFrames = 600;

/// Where a removed piece went: the first pocket, drop or bin it fell into.
enum class Exit { Pocket, Side, StartHole, Elsewhere };

/// Within a coin's radius of the front edge, an open side or the start hole.
bool NearOpening(Vec3 inPosition) {
  const float r = kCoinRadius;
  const bool nearHole = inPosition.x > kStartHoleMinX - r && inPosition.x < kStartHoleMaxX + r &&
                        inPosition.z > kStartHoleFrontZ - r && inPosition.z < kStartHoleBackZ + r;
  const bool nearSide = std::abs(inPosition.x) > kFieldHalfWidth - r && inPosition.z < kSideDropZ + r;
  return nearHole || nearSide || inPosition.z < kFrontEdgeZ + r;
}

class PieceLedger;

/// Tells the ledger which volume a piece fell into; added next to the volume's own component.
class EntryLog : public Component {
 public:
  EntryLog(PieceLedger& ioLedger, Exit inExit) : mLedger(ioLedger), mExit(inExit) {}
  void OnTriggerEnter(Object& inOther) override;

 private:
  PieceLedger& mLedger;
  Exit mExit;
};

/// Tells the ledger when a piece has left the start-hole volume, next to the hole's own component.
class StartHoleLog : public Component {
 public:
  explicit StartHoleLog(PieceLedger& ioLedger) : mLedger(ioLedger) {}
  void OnTriggerLeave(Object& inOther) override;

 private:
  PieceLedger& mLedger;
};

/// Follows every piece of the scene from its creation to its removal.
class PieceLedger : public SceneObserver {
 public:
  void OnObjectCreated(Object& inObject) override {
    if (piece::IsPiece(inObject.GetTag())) live[inObject.GetHandle().index] = {&inObject};
  }
  void OnObjectRemoved(Object& inObject) override {
    const auto found = live.find(inObject.GetHandle().index);
    if (found == live.end()) return;
    const Exit exit = found->second.entered;
    if (exit == Exit::StartHole && found->second.startHoleLeaves != 1) ++startHoleFaults;
    live.erase(found);
    ++exits[exit];
    if (exit == Exit::Pocket) pocketCredit += inObject.GetTag() == "Coin" ? 1 : 2;
  }
  /// A piece fell into a volume; the first one it reached takes it.
  void OnEntered(const Object& inPiece, Exit inExit) {
    const auto found = live.find(inPiece.GetHandle().index);
    if (found != live.end() && found->second.entered == Exit::Elsewhere) found->second.entered = inExit;
  }

  void OnLeftStartHole(const Object& inPiece) {
    const auto found = live.find(inPiece.GetHandle().index);
    if (found == live.end()) return;
    ++found->second.startHoleLeaves;
    ++startHoleLeaves;
  }

  struct Tracked {
    Object* object;
    int framesOffField = 0;  ///< frames in a row spent falling toward a pocket, a drop or the start bin
    Exit entered = Exit::Elsewhere;
    int startHoleLeaves = 0;
  };
  std::map<uint32_t, Tracked> live;
  std::map<Exit, int> exits;
  int pocketCredit = 0;
  int startHoleLeaves = 0;  ///< by coins and gems; no fruit piece is made here
  int startHoleFaults = 0;  ///< pieces the start bin took that had not left the volume exactly once
};

void EntryLog::OnTriggerEnter(Object& inOther) {
  mLedger.OnEntered(inOther, mExit);
}

void StartHoleLog::OnTriggerLeave(Object& inOther) {
  mLedger.OnLeftStartHole(inOther);
}

// The game scene as the program builds it, on Bullet, with a bank of 1000 coins, on a bare field (a kept
// field with no pieces), so every piece a test sees is one it made.
struct GameField {
  explicit GameField(uint64_t inSeed = 0) : run(nullptr, [] { return MakeBulletPhysics(); }) {
    if (inSeed != 0) run.random.Reseed(inSeed);
    run.memoryStore.SetInt("CoinHolder", kStartCoins);
    run.memoryStore.SetField({});
    scene = &run.Load("GameScene", BuildGameScene);
    controller = scene->Find("GameController");
    bank = controller->GetComponent<CoinHolder>();
    lottery = controller->GetComponent<GameController>();
    reels = controller->GetComponent<ReelController>();
    pusher = scene->Find("Pusher");
    coinTemplate = scene->Find("Shooter")->GetComponent<Shooter>()->coinTemplate;
    scene->SetObserver(&ledger);
    const std::pair<const char*, Exit> volumes[] = {{"WinningPocket", Exit::Pocket},
                                                    {"SideDropLeft", Exit::Side},
                                                    {"SideDropRight", Exit::Side},
                                                    {"StartBin", Exit::StartHole}};
    for (const auto& [name, exit] : volumes)
      scene->Find(name)->AddComponent<EntryLog>(ledger, exit);
    scene->Find("StartHole")->AddComponent<StartHoleLog>(ledger);
  }
  ~GameField() { scene->SetObserver(nullptr); }
  GameField(const GameField&) = delete;
  GameField& operator=(const GameField&) = delete;

  /// The pusher's front face now.
  float PusherFront() const { return pusher->GetWorldPosition().z - kPusherDepth * 0.5f; }

  /// Steps to the first frame at which the pusher is drawn back far enough to open the whole start hole.
  void WaitForOpenStartHole() {
    for (int i = 0; i < 600 && PusherFront() < kStartHoleBackZ; ++i)
      run.Step(1, kFrame);
    ASSERT_GE(PusherFront(), kStartHoleBackZ);
  }

  Object& Drop(const TemplateRef& inTemplate, Vec3 inPosition) {
    return scene->Instantiate(*inTemplate, inPosition, kIdentityRotation);
  }

  /// Lottery numbers drawn so far: each reservation draws exactly one, and nothing else draws that range.
  int Reservations() const {
    int count = 0;
    for (const std::string& range : run.random.GetAsked())
      count += range == "1.." + std::to_string(lottery->GetDenominator());
    return count;
  }

  int PocketSounds() const {
    int count = 0;
    for (const PlayRecord& play : run.audio.GetPlays())
      count += play.source == "WinningPocket";
    return count;
  }

  /// Checks every live piece against the cabinet; returns a description of the first fault, empty if none.
  std::string CheckPieces(int inFrame) {
    const float front = PusherFront();
    const float tolerance = 0.02f;
    for (auto& [index, tracked] : ledger.live) {
      const Vec3 p = tracked.object->GetWorldPosition();
      const std::string where = tracked.object->GetTag() + " at (" + std::to_string(p.x) + ", " +
                                std::to_string(p.y) + ", " + std::to_string(p.z) + ") in frame " +
                                std::to_string(inFrame);
      const bool overOpenSide = std::abs(p.x) > kFieldHalfWidth && p.z < kSideDropZ;
      if (std::abs(p.x) > kFieldHalfWidth + tolerance && p.z >= kSideDropZ)
        return "through a side wall: " + where;
      if (p.z > kBackWallZ + tolerance && p.y > kBackWallBottom) return "through the back wall: " + where;
      if (p.y < kCatchTop + 0.2f) return "fell past every pocket onto the tray: " + where;
      if (p.y > kCabinetMax.y) return "flew out over the cabinet: " + where;
      // Within a coin's radius of the table's front a piece may tip over its edge, its centre a little below
      // the top; farther in, or deeper down, it has gone into the table.
      const bool underTop = p.y < kPusherTop - tolerance && p.y > kPusherBottom;
      if (std::abs(p.x) < kFieldHalfWidth && p.z > front + tolerance && underTop &&
          (p.z > front + kCoinRadius || p.y < kPusherTop - kCoinRadius)) {
        return "inside the pusher: " + where;
      }
      // Below the floor's top a piece may only be falling toward a pocket, a drop or the start bin, or
      // tipping over the edge of one, its centre within a coin's radius of it.
      const bool belowFloor = p.y < kFloorTop;
      if (belowFloor && !NearOpening(p) && !overOpenSide && p.z >= kFrontEdgeZ)
        return "sank into the floor: " + where;
      // Above it a piece may overhang an open edge, held by the pile; farther out it is on its way down.
      const bool nearField = std::abs(p.x) <= kFieldHalfWidth + kOverhang && p.z >= kFrontEdgeZ - kOverhang;
      const bool offField = belowFloor || !nearField;
      tracked.framesOffField = offField ? tracked.framesOffField + 1 : 0;
      if (tracked.framesOffField > kStuckFrames) return "stuck on its way to a pocket: " + where;
    }
    return {};
  }

  test::TestEngine run;
  Scene* scene = nullptr;
  Object* controller = nullptr;
  CoinHolder* bank = nullptr;
  GameController* lottery = nullptr;
  ReelController* reels = nullptr;
  Object* pusher = nullptr;
  TemplateRef coinTemplate;
  PieceLedger ledger;
};

class PlayfieldSceneTest : public ::testing::Test, protected GameField {};

TEST_F(PlayfieldSceneTest, CoinsDroppedAnywhereOnTheStripLandOnTheField) {
  run.Step(60, kFrame);  // the fade-in panel takes the touches until it has gone
  const float xs[] = {0.0f, 1.0f, 135.0f, 270.0f, 405.0f, 539.0f, 540.0f};
  for (float x : xs) {
    run.engine->GetInput().Tap({x, 480.0f});
    run.Step(20, kFrame);
  }
  EXPECT_EQ(bank->GetCoinAmount(), kStartCoins - 7);
  run.Step(180, kFrame);
  ASSERT_EQ(ledger.live.size(), 7u) << "no coin left the field";
  for (const auto& [index, tracked] : ledger.live) {
    const Vec3 p = tracked.object->GetWorldPosition();
    EXPECT_LT(std::abs(p.x), kFieldHalfWidth);
    EXPECT_GT(p.z, kFrontEdgeZ);
    EXPECT_LT(p.y, kPusherTop + 0.2f) << "came to rest on the pusher table or the floor, not on the board";
    EXPECT_GT(p.y, kFloorTop);
  }
}

TEST_F(PlayfieldSceneTest, PusherStrokeFollowsTheRunningTime) {
  const float start = pusher->GetWorldPosition().z;
  struct Case {
    float time;
    float offset;
  };
  const Case cases[] = {{kPi / (2 * kPusherSpeed), kPusherAmplitude},
                        {3 * kPi / (2 * kPusherSpeed), -kPusherAmplitude}};
  EXPECT_FLOAT_EQ(start, kPusherFrontZ + kPusherDepth * 0.5f);
  float now = 0.0f;
  for (const Case& c : cases) {
    // Whole frames up to the moment, then the frame that starts there moves the table to its place for it.
    const int frames = static_cast<int>((c.time - now) / kFrame);
    run.Step(frames, kFrame);
    now += static_cast<float>(frames) * kFrame;
    run.Step(1, c.time - now);
    now = c.time;
    run.Step(1, kFrame);
    now += kFrame;
    EXPECT_NEAR(pusher->GetWorldPosition().z - start, c.offset, 1e-3f) << "at " << c.time << " s";
  }
}

TEST_F(PlayfieldSceneTest, MovingWallsGoOutInFourOverSpeedFramesAndTurnAtOnce) {
  MovingWall* wall = controller->GetComponent<MovingWall>();
  ASSERT_EQ(wall->movingWall.size(), 2u);
  Object& body = *wall->movingWall[0];
  const float rest = body.GetWorldPosition().z;
  const int frames = static_cast<int>(4.0f / kMovingWallSpeed);
  wall->SetMoveWallFlg(true);
  run.Step(frames - 1, kFrame);
  EXPECT_GT(body.GetWorldPosition().z - rest, -4.0f);
  run.Step(1, kFrame);
  EXPECT_FLOAT_EQ(body.GetWorldPosition().z - rest, -4.0f);
  run.Step(10, kFrame);
  EXPECT_FLOAT_EQ(body.GetWorldPosition().z - rest, -4.0f) << "holds while the flag stays on";
  const float halfLength = (kMovingWallBackZ - kMovingWallFrontZ) * 0.5f;
  EXPECT_LT(body.GetWorldPosition().z - halfLength, kFrontEdgeZ)
      << "out, it closes the open side to the front";
  EXPECT_GT(body.GetWorldPosition().z + halfLength, kSideDropZ) << "and still reaches into the fixed wall";

  wall->SetMoveWallFlg(false);
  run.Step(frames / 2, kFrame);
  const float halfway = body.GetWorldPosition().z - rest;
  EXPECT_FLOAT_EQ(halfway, -2.0f);
  wall->SetMoveWallFlg(true);
  run.Step(1, kFrame);
  EXPECT_FLOAT_EQ(body.GetWorldPosition().z - rest, halfway - kMovingWallSpeed) << "turned in the next frame";
}

TEST_F(PlayfieldSceneTest, ACoinThroughTheStartHoleFilesOneReservationAsItLeavesTheVolume) {
  WaitForOpenStartHole();
  const int credit = bank->GetCoinAmount();
  Object& coin = Drop(coinTemplate, {0.0f, 0.2f, (kStartHoleFrontZ + kStartHoleBackZ) * 0.5f});
  const ObjectHandle handle = coin.GetHandle();
  bool wasInside = false;
  float yAtReservation = 0.0f;
  for (int i = 0; i < 120 && Reservations() == 0; ++i) {
    yAtReservation = coin.GetWorldPosition().y;
    wasInside = wasInside || yAtReservation < kStartZoneTop;
    run.Step(1, kFrame);
    ASSERT_NE(scene->Resolve(handle), nullptr) << "the bin took the coin before it had left the volume";
  }
  ASSERT_EQ(Reservations(), 1);
  EXPECT_TRUE(wasInside);
  EXPECT_LT(yAtReservation - kCoinHalfHeight, kStartZoneBottom + 0.05f)
      << "filed as it left, not as it entered";
  EXPECT_TRUE(reels->GetProductionFlg()) << "with an empty queue the lottery starts the game at once";
  run.Step(60, kFrame);
  EXPECT_EQ(scene->Resolve(handle), nullptr) << "the bin below the hole takes the coin";
  EXPECT_EQ(ledger.exits[Exit::StartHole], 1);
  EXPECT_EQ(Reservations(), 1) << "one piece, one reservation";
  EXPECT_EQ(bank->GetCoinAmount(), credit) << "the start hole credits nothing";
}

// A coin on edge in the slot, its top at the floor's edge as in a jam of coins across the slot, pushed back
// up and out as such a jam may push it: it never was in the start-hole volume, so it files nothing.
TEST_F(PlayfieldSceneTest, ACoinPushedBackUpOutOfTheSlotFilesNoReservation) {
  WaitForOpenStartHole();
  const Quat onEdge = glm::angleAxis(1.5708f, Vec3(1.0f, 0.0f, 0.0f));
  const float z = (kStartHoleFrontZ + kStartHoleBackZ) * 0.5f;
  Object& coin = scene->Instantiate(*coinTemplate, {0.0f, kFloorTop - kCoinRadius, z}, onEdge);
  for (int i = 0; i < 30 && coin.GetWorldPosition().y < kCoinRadius + 0.1f; ++i) {
    coin.AddForce({0.0f, 30.0f * kCoinMass, 0.0f});  // three times its weight
    run.Step(1, kFrame);
  }
  ASSERT_GT(coin.GetWorldPosition().y, kCoinRadius) << "lifted clear of the slot";
  EXPECT_EQ(Reservations(), 0);
}

// A coin on edge against the slot's front wall as the table comes to the end of its stroke: the face stops
// farther from that wall than a coin is thick, so the coin drops into the bin instead of being jammed.
TEST_F(PlayfieldSceneTest, TheTableNeverJamsACoinAgainstTheStartHolesFrontWall) {
  const float fullStroke = kPusherFrontZ - kPusherAmplitude;
  float before = PusherFront();
  for (int i = 0; i < 600; ++i) {
    run.Step(1, kFrame);
    const bool advancing = PusherFront() < before;
    before = PusherFront();
    if (advancing && PusherFront() < fullStroke + 0.04f) break;
  }
  ASSERT_LT(PusherFront(), fullStroke + 0.04f);
  const Quat onEdge = glm::angleAxis(1.5708f, Vec3(1.0f, 0.0f, 0.0f));
  const ObjectHandle handle =
      scene->Instantiate(*coinTemplate, {0.0f, 0.05f, kStartHoleFrontZ + kCoinHalfHeight + 0.005f}, onEdge)
          .GetHandle();
  for (int i = 0; i < 90; ++i) {
    run.Step(1, kFrame);
    const Object* falling = scene->Resolve(handle);
    if (falling == nullptr) break;
    // Rounding and the solver's slack allow a centimetre either side.
    const float z = falling->GetWorldPosition().z;
    ASSERT_GT(z - kCoinHalfHeight, kStartHoleFrontZ - 0.01f) << "pressed into the wall, frame " << i;
    ASSERT_LT(z + kCoinHalfHeight, PusherFront() + 0.01f) << "pressed into the table's face, frame " << i;
  }
  EXPECT_EQ(scene->Resolve(handle), nullptr) << "the bin below the hole takes the coin";
  EXPECT_EQ(ledger.exits[Exit::StartHole], 1);
}

TEST_F(PlayfieldSceneTest, StartHoleFilesEachPieceWithItsObjectType) {
  Object* hole = scene->Find("StartHole");
  ASSERT_NE(hole, nullptr);
  auto leave = [&](const TemplateRef& inTemplate) {
    // Placed in the bin under the hole, which takes it after the event.
    Object& piece = Drop(inTemplate, {0.0f, -1.5f, (kStartHoleFrontZ + kStartHoleBackZ) * 0.5f});
    scene->DispatchContact({ContactEvent::Kind::TriggerLeave, hole->GetHandle(), piece.GetHandle()});
  };
  const TemplateRef watermelon =
      MakeTemplate("WaterMelon", [](Object& ioPiece) { ioPiece.SetTag("WaterMelon"); });
  leave(coinTemplate);
  ASSERT_TRUE(reels->GetProductionFlg()) << "the first entry starts a game, so the next ones queue";
  leave(controller->GetComponent<Payout>()->greenGemTemplates.front());
  leave(controller->GetComponent<Payout>()->redGemTemplates.front());
  leave(watermelon);
  EXPECT_EQ(lottery->GetReservationLED(0), 40) << "a green gem's lamp";
  EXPECT_EQ(lottery->GetReservationLED(1), 30) << "a red gem's lamp";
  EXPECT_EQ(lottery->GetReservation(2), 0) << "a fruit piece files nothing";
  EXPECT_EQ(Reservations(), 3);
}

TEST_F(PlayfieldSceneTest, WinningPocketCreditsByTagAndPlaysOneSoundEach) {
  Payout& payout = *controller->GetComponent<Payout>();
  struct Case {
    TemplateRef piece;
    int credit;
  };
  const Case cases[] = {
      {coinTemplate, 1},
      {payout.greenGemTemplates.front(), 2},
      {payout.redGemTemplates.front(), 2},
      {MakeTemplate("WaterMelon",
                    [&](Object& ioPiece) {
                      coinTemplate->build(ioPiece);
                      ioPiece.SetTag("WaterMelon");
                    }),
       10},
      {MakeTemplate("Cherries",
                    [&](Object& ioPiece) {
                      coinTemplate->build(ioPiece);
                      ioPiece.SetTag("Cherries");
                    }),
       10},
  };
  for (const Case& c : cases) {
    const int before = bank->GetCoinAmount();
    const int sounds = PocketSounds();
    Object& piece = Drop(c.piece, {0.5f, -0.1f, kFrontEdgeZ - kPocketDepth * 0.5f});
    const ObjectHandle handle = piece.GetHandle();
    run.Step(60, kFrame);
    EXPECT_EQ(scene->Resolve(handle), nullptr) << c.piece->name;
    EXPECT_EQ(bank->GetCoinAmount() - before, c.credit) << c.piece->name;
    EXPECT_EQ(PocketSounds() - sounds, 1) << c.piece->name;
  }
}

TEST_F(PlayfieldSceneTest, SideDropsRemoveWithoutCredit) {
  Payout& payout = *controller->GetComponent<Payout>();
  const int before = bank->GetCoinAmount();
  const float sideZ = (kFrontEdgeZ + kSideDropZ) * 0.5f;
  const ObjectHandle left = Drop(coinTemplate, {-kFieldHalfWidth - 0.5f, -0.1f, sideZ}).GetHandle();
  const ObjectHandle right =
      Drop(payout.redGemTemplates.front(), {kFieldHalfWidth + 0.5f, -0.1f, sideZ}).GetHandle();
  run.Step(60, kFrame);
  EXPECT_EQ(scene->Resolve(left), nullptr);
  EXPECT_EQ(scene->Resolve(right), nullptr);
  EXPECT_EQ(ledger.exits[Exit::Side], 2);
  EXPECT_EQ(bank->GetCoinAmount(), before);
  EXPECT_EQ(PocketSounds(), 0);
}

TEST_F(PlayfieldSceneTest, CoinPayoutOfFourMakesEightCoinsOverFourFramesAndBothGemsInTheFirst) {
  Payout& payout = *controller->GetComponent<Payout>();
  payout.CoinPayout(4);
  payout.GreenGemPayout(1);
  payout.RedGemPayout(1);
  auto count = [&](const char* inTag) {
    int n = 0;
    for (const auto& [index, tracked] : ledger.live)
      n += tracked.object->GetTag() == inTag;
    return n;
  };
  const int perFrame[][3] = {{2, 1, 1}, {4, 1, 1}, {6, 1, 1}, {8, 1, 1}, {8, 1, 1}};
  for (const auto& expected : perFrame) {
    run.Step(1, kFrame);
    EXPECT_EQ(count("Coin"), expected[0]);
    EXPECT_EQ(count("GreenGem"), expected[1]);
    EXPECT_EQ(count("RedGem"), expected[2]);
  }
  run.Step(180, kFrame);
  EXPECT_EQ(ledger.live.size(), 10u) << "every prize came down onto the field";
  EXPECT_EQ(CheckPieces(0), "");
}

// Long runs of the whole playfield, every piece accounted for at every frame. A pile is chaotic: a change of
// a hair moves one run's counts by a fifth, so each run is repeated on several seeds (the lottery's draws and
// where the shots or the pile's coins go) and where the pieces went is judged over all of them.
constexpr std::array<uint64_t, 6> kSeeds = {1, 2, 3, 4, 5, 6};

/// Where a run's pieces went.
struct Outcome {
  int pocket = 0;
  int side = 0;
  int startHole = 0;
  size_t onField = 0;
};

Outcome OutcomeOf(const PieceLedger& inLedger) {
  auto count = [&](Exit inExit) {
    const auto found = inLedger.exits.find(inExit);
    return found == inLedger.exits.end() ? 0 : found->second;
  };
  return {count(Exit::Pocket), count(Exit::Side), count(Exit::StartHole), inLedger.live.size()};
}

void Print(const std::string& inRun, const Outcome& inOutcome) {
  std::printf("%s: pocket %d, side %d, start hole %d, on the field %zu\n", inRun.c_str(), inOutcome.pocket,
              inOutcome.side, inOutcome.startHole, inOutcome.onField);
}

/// 300 coins shot across the whole strip, both ends included, then a minute of play.
Outcome ShootAcrossTheStrip(uint64_t inSeed) {
  GameField field(inSeed);
  field.run.Step(60, kFrame);
  constexpr int kDrops = 300;
  constexpr int kFramesPerDrop = 10;
  constexpr int kRunAfter = 60 * 60;
  int shots = 0;
  for (int frame = 0; frame < kDrops * kFramesPerDrop + kRunAfter; ++frame) {
    if (frame % kFramesPerDrop == 0 && shots < kDrops) {
      // Scrambled across the strip; the seed shifts the pattern.
      const int x = (shots * 127 + static_cast<int>(inSeed) * 89) % 541;
      field.run.engine->GetInput().Tap({static_cast<float>(x), 480.0f});
      ++shots;
    }
    field.run.Step(1, kFrame);
    const std::string fault = field.CheckPieces(frame);
    EXPECT_EQ(fault, "") << "seed " << inSeed;
    if (!fault.empty()) return {};
  }
  const Outcome outcome = OutcomeOf(field.ledger);
  const int created = outcome.pocket + outcome.side + outcome.startHole + static_cast<int>(outcome.onField);
  PieceLedger& ledger = field.ledger;
  SCOPED_TRACE("seed " + std::to_string(inSeed));
  EXPECT_EQ(ledger.exits[Exit::Elsewhere], 0);
  EXPECT_GE(created, kDrops) << "the shots, and the prizes the start hole won";
  EXPECT_EQ(field.bank->GetCoinAmount(), kStartCoins - kDrops + ledger.pocketCredit)
      << "every credit came from the pocket";
  EXPECT_EQ(field.Reservations(), ledger.startHoleLeaves)
      << "one reservation each time a piece left the start hole";
  EXPECT_EQ(ledger.startHoleFaults, 0)
      << "every piece the start bin took had left the start hole exactly once";
  EXPECT_GT(outcome.side, 0);
  EXPECT_GT(outcome.startHole, 0);
  Print("shot 300, seed " + std::to_string(inSeed), outcome);
  return outcome;
}

/// 300 coins in loose layers over the floor and the pusher table, clear of one another and of the board, each
/// layer shifted a little by the seed; then a minute of play without a shot.
Outcome PushASeededPile(uint64_t inSeed) {
  GameField field(inSeed);
  int seeded = 0;
  for (int layer = 0; seeded < 300; ++layer) {
    const float shiftX = 0.01f * static_cast<float>(field.run.random.Range(-5, 5));
    const float shiftZ = 0.01f * static_cast<float>(field.run.random.Range(-5, 5));
    for (float z = kFrontEdgeZ + 0.4f; z < kBoardLowZ - 0.3f && seeded < 300; z += 0.75f) {
      for (float x = -kFieldHalfWidth + 0.4f; x < kFieldHalfWidth - 0.35f && seeded < 300; x += 0.75f) {
        field.Drop(field.coinTemplate, {x + shiftX, 0.6f + 0.2f * static_cast<float>(layer), z + shiftZ});
        ++seeded;
      }
    }
  }
  for (int frame = 0; frame < 60 * 60; ++frame) {
    field.run.Step(1, kFrame);
    const std::string fault = field.CheckPieces(frame);
    EXPECT_EQ(fault, "") << "seed " << inSeed;
    if (!fault.empty()) return {};
  }
  const Outcome outcome = OutcomeOf(field.ledger);
  EXPECT_EQ(field.bank->GetCoinAmount(), kStartCoins + field.ledger.pocketCredit)
      << "nothing was shot, seed " << inSeed;
  EXPECT_GT(outcome.pocket, outcome.side) << "seed " << inSeed;
  Print("seeded 300, seed " + std::to_string(inSeed), outcome);
  return outcome;
}

TEST(PlayfieldSlowTest, EveryDroppedCoinStaysOnTheFieldOrLeavesThroughAPocketADropOrTheStartHole) {
  Outcome total;
  for (const uint64_t seed : kSeeds) {
    const Outcome outcome = ShootAcrossTheStrip(seed);
    total.pocket += outcome.pocket;
    total.side += outcome.side;
    total.startHole += outcome.startHole;
  }
  EXPECT_GT(total.pocket, total.side + total.startHole)
      << "the pusher shoves most pieces over the front edge";
  Print("shot 300, all seeds", total);
}

TEST(PlayfieldSlowTest, ASeededPileIsPushedIntoTheWinningPocketWithoutShots) {
  int pocket = 0;
  for (const uint64_t seed : kSeeds)
    pocket += PushASeededPile(seed).pocket;
  EXPECT_GT(pocket, 50 * static_cast<int>(kSeeds.size()))
      << "the pusher shoves a sixth of the pile over the front edge, on average";
  std::printf("seeded 300, mean pocket %.1f\n", static_cast<double>(pocket) / kSeeds.size());
}

}  // namespace
}  // namespace velmora
