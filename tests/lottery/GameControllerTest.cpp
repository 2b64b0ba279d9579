/*
 * Plays a slot machine's lottery with scripted random draws and checks the drawn role, lamps,
 * counters, effects and sounds. A piece that enters an idle machine with an empty queue starts a
 * game at once; while the reels are busy it is filed in one of ten slots, and a later frame of the
 * idle machine starts the head and moves the rest forward. Starts lower the counters, and so does
 * filing into a free slot 0. Scripts are used up in order, so a draw added, dropped or moved in
 * the lottery shifts the meaning of the later values.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lottery/SlotRig.h"
#include "platform/headless/RecordingAudio.h"

namespace velmora {
namespace {

using test::SlotRig;

// Makes the reels busy without a draw: a losing game started by hand. LeverOn lowers the bonus-game count,
// which the lottery would have put back to -1 after its own start.
void StartRunningGame(SlotRig& ioRig) {
  // While this game runs the next piece is filed instead of played. Callers use PlayOut to end it.
  ioRig.reels->LeverOn(RoleCode::Lose, 2, 2, 2, 3, 0, 1);
  ioRig.lottery->SetBonusGameCount(-1);
}

// One piece through the start hole, with exactly these draws.
void Enter(SlotRig& ioRig, int inObjType, const std::vector<int>& inDraws) {
  // The first value is the number drawn for the piece, and any others serve the draws that follow:
  // {2501, 5} files number 2501 and then sets the pending-bonus count to 5.
  ioRig.run.random.Script(inDraws);
  ioRig.lottery->AddReservation(inObjType);
  ioRig.run.random.Unscript();
}

// Plays the head of the queue (the next frame of an idle machine) with exactly these draws.
void StartFromQueue(SlotRig& ioRig, const std::vector<int>& inDraws) {
  // Needs idle reels and a filed head, so PlayOut comes first. One frame is enough to start the
  // game.
  ioRig.run.random.Script(inDraws);
  ioRig.Step();
  ioRig.run.random.Unscript();
}

// The lever sound's pitch of the last game.
float LeverPitch(const SlotRig& inRig) {
  // Later plays overwrite earlier ones, so the last lever sound counts. With no such sound the
  // result is 0, which differs from the expected 1.0 and 1.5.
  float pitch = 0.0f;
  for (const PlayRecord& play : inRig.run.audio.GetPlays()) {
    if (play.clip == "lever") pitch = play.pitch;
  }
  return pitch;
}

// A start takes one from a count before using it. The first two go on below -1, from -1 to -2,
// while bonusGameCount stops at -1, which means that no bonus games are running.
struct Counters {
  int bonusFlgCount;
  int chanceCount;
  int bonusGameCount;
};

// Gives the values before the decrement of the next start: {3, 0, -1} is seen as {2, -1, -1}
// afterwards.
void Preset(SlotRig& ioRig, const Counters& inCounters) {
  ioRig.lottery->SetBonusFlgCount(inCounters.bonusFlgCount);
  ioRig.lottery->SetChanceCount(inCounters.chanceCount);
  ioRig.lottery->SetBonusGameCount(inCounters.bonusGameCount);
}

// Three idle frames must not ask for a single random number. A stray draw here would also shift
// the scripts of the other tests.
TEST(GameControllerTest, AtCreationTheScreenStaysAwakeAndAnEmptyQueueStartsNothing) {
  SlotRig rig;
  EXPECT_TRUE(rig.run.app.IsScreenAwake());
  rig.Step(3);
  for (int i = 0; i < GameController::ReservationAmountMax; ++i) {
    EXPECT_EQ(rig.lottery->GetReservation(i), 0);
    EXPECT_EQ(rig.lottery->GetReservationLED(i), 0);
  }
  EXPECT_FALSE(rig.reels->GetProductionFlg());
  EXPECT_TRUE(rig.run.random.GetAsked().empty());
}

TEST(GameControllerTest, EntriesWhileAGameRunsAreFiledWithTheirHintLamps) {
  struct Case {
    int objType;
    // For a gem the first draw, 777, does not become the number. The second picks the band and the
    // third the place in it: with a green gem 300 and 12 give 4500 + 12 = 4512, while 301 and 7
    // give 4900 + 7 = 4907.
    std::vector<int> draws;
    int number;
    int lamp;
    int redEffects;
    int bonusFlgCount;
    const char* reason;
  } cases[] = {
      {ObjectType::Coin, {5137}, 5137, 2, 0, -1, "last number under the 0.9 cut of the second seven band"},
      {ObjectType::Coin, {5138}, 5138, 1, 0, -1, "just above it"},
      {ObjectType::Coin, {2501, 5}, 2501, 30, 1, 5, "the first bell number makes a bonus pending"},
      {ObjectType::Coin, {1}, 1, 1, 0, -1, "number 1 shows plain white"},
      {ObjectType::Coin, {5051}, 5051, 100, 1, -1, "low in the bar band: red and star effects"},
      {ObjectType::GreenGem, {777, 300, 12}, 4512, 40, 0, -1, "a green gem: a watermelon number"},
      {ObjectType::GreenGem, {777, 301, 7}, 4907, 40, 0, -1, "above the watermelon width: second watermelon"},
      {ObjectType::RedGem, {777, 100, 3}, 4803, 30, 1, -1, "a red gem: a cherries number, red effect"},
      {ObjectType::RedGem, {777, 101, 50}, 5050, 30, 1, -1, "above the cherries width: second cherries"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reason);
    SlotRig rig;
    StartRunningGame(rig);
    Enter(rig, c.objType, c.draws);
    EXPECT_EQ(rig.lottery->GetReservation(0), c.number);
    EXPECT_EQ(rig.lottery->GetReservationLED(0), c.lamp);
    EXPECT_EQ(rig.lottery->GetBonusFlgCount(), c.bonusFlgCount);
    EXPECT_EQ(rig.Count("RedEffect"), c.redEffects);
    EXPECT_EQ(rig.lottery->GetChanceCount(), -1) << "slot 0 was free: the game-start decrement ran";
    EXPECT_EQ(rig.lottery->GetChanceDisplayDelay(), -2);
    // Slot 0 is taken now, so this piece goes to slot 1 and the decrement does not run a second
    // time.
    Enter(rig, ObjectType::Coin, {9999});
    EXPECT_EQ(rig.lottery->GetReservation(1), 9999);
    EXPECT_EQ(rig.lottery->GetChanceCount(), -1) << "with slot 0 filled the counters stay";
  }
}

TEST(GameControllerTest, EffectsAppearAtTheirLampAndSoundNowAndHalfASecondLater) {
  struct Case {
    int lamp;  // -1: the form without a lamp, at the reel window
    bool star;
    const char* clip;
    int soundsAtOnce;
    const char* reason;
  } cases[] = {
      {3, false, "red", 0, "red effect at reservation lamp 3, its sound after 0.5 s"},
      {10, true, "rainbow", 1, "star effect at the now lamp: rainbow at once and again"},
      {-1, true, "game_get", 1, "bonus games won: star at the reel window, game-get twice"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reason);
    SlotRig rig;
    if (c.lamp < 0) {
      rig.lottery->OnStarSeParticle();
    } else if (c.star) {
      rig.lottery->OnStarSeParticle(c.lamp);
    } else {
      rig.lottery->OnRedSeParticle(c.lamp);
    }
    const std::vector<Vec3> at = rig.PositionsOf(c.star ? "StarEffect" : "RedEffect");
    ASSERT_EQ(at.size(), 1u);
    // Without a lamp the effect has a fixed place at the reel window. With one it sits at the
    // lamp's world position, moved by -0.05 along z.
    const Vec3 expected = c.lamp < 0 ? Vec3{0.0f, 7.5f, 3.85f}
                                     : rig.lamps[c.lamp]->GetWorldPosition() - Vec3{0.0f, 0.0f, 0.05f};
    EXPECT_NEAR(at[0].x, expected.x, 1e-5f);
    EXPECT_NEAR(at[0].y, expected.y, 1e-5f);
    EXPECT_NEAR(at[0].z, expected.z, 1e-5f);
    EXPECT_EQ(rig.run.audio.CountPlays(c.clip), c.soundsAtOnce);
    // Brackets the delayed sound: not yet there after 29 frames, there after 31. This leaves a
    // frame on either side of the 30th for the way the delay is summed up.
    rig.Step(29);
    EXPECT_EQ(rig.run.audio.CountPlays(c.clip), c.soundsAtOnce);
    rig.Step(2);
    EXPECT_EQ(rig.run.audio.CountPlays(c.clip), c.soundsAtOnce + 1);
  }
}

// Each row gives a new rig its counters and one piece, then checks the game that starts at once.
// In the row {1, 10, -1} the piece draws 9999, a loss, but the pending count falls from 1 to 0, so
// a bonus number is drawn as well and 5100 plays role 10. Where a chance count is drawn twice the
// later one stays: the green gem draws 40, then 22, and ends with 22.
TEST(GameControllerTest, ImmediateStartByBandGivesRoleDelaysPayoutNowLampAndCounters) {
  struct Case {
    Counters before;
    int objType;
    std::vector<int> draws;
    int role;
    float endDeray;
    int payout;
    int ledNow;
    int redEffects;
    int starEffects;
    Counters after;
    int chanceDisplayDelay;
    const char* reason;
  } cases[] = {
      {{0, 0, -1}, 1, {1, 2}, 60, 3, 1, 1, 0, 0, {-1, -1, -1}, -2, "number 1 plays replay"},
      {{0, 0, -1}, 1, {100, 1}, 60, 3, 1, 60, 0, 0, {-1, -1, -1}, -2, "replay ladder comes up"},
      {{0, 0, -1},
       1,
       {2501, 2, 2, 4},
       50,
       3,
       4,
       1,
       0,
       0,
       {4, -1, -1},
       -2,
       "first bell number: pending bonus"},
      {{0, 0, -1}, 1, {3000, 2, 1}, 50, 3, 4, 60, 0, 0, {-1, -1, -1}, -2, "bell's second rung"},
      {{0, 0, -1},
       1,
       {4501, 2, 2, 2, 2, 3, 30},
       40,
       3,
       4,
       1,
       0,
       0,
       {-1, 30, -1},
       3,
       "watermelon starts the zone"},
      {{0, 0, -1}, 1, {4801, 1, 2, 25}, 30, 3, 2, 30, 1, 0, {-1, 25, -1}, 2, "cherries: red now lamp, zone"},
      {{0, 0, -1}, 1, {4990, 2, 2, 1}, 41, 3, 4, 60, 0, 0, {-1, -1, -1}, -2, "second watermelon, no zone"},
      {{0, 0, -1},
       1,
       {5046, 2, 2, 2, 2, 1},
       31,
       3,
       1,
       2,
       0,
       0,
       {-1, -1, -1},
       -2,
       "second cherries, last rung"},
      {{0, 0, -1}, 1, {5051, 1, 20}, 20, 15, 50, 100, 0, 1, {-1, -1, -1}, -2, "bar: 15 s, star now lamp"},
      {{0, 0, -1}, 1, {5090, 2, 2, 2, 2, 2, 2, 1}, 10, 16, 100, 1, 0, 0, {-1, -1, -1}, -2, "seven, no rung"},
      {{0, 0, -1},
       1,
       {5120, 2, 2, 2, 2, 2, 1, 5},
       11,
       16,
       100,
       2,
       0,
       0,
       {-1, -1, -1},
       -2,
       "second seven 1-in-100"},
      {{0, 0, -1}, 1, {9999}, 0, 3, 0, 1, 0, 0, {-1, -1, -1}, -2, "a losing number"},
      {{3, 0, -1},
       1,
       {9999, 1, 2, 2, 2, 2, 1, 7},
       1,
       5,
       0,
       60,
       0,
       0,
       {2, -1, -1},
       -2,
       "near miss while pending"},
      {{3, 0, -1}, 1, {9999, 2}, 0, 3, 0, 1, 0, 0, {2, -1, -1}, -2, "pending, but the 1-in-2 fails"},
      {{0, 0, 5}, 1, {9999}, 0, 3, 0, 1, 0, 0, {-1, -1, 4}, -2, "inside bonus games a loss stays a loss"},
      {{1, 10, -1},
       1,
       {9999, 5100, 2, 2, 2, 2, 2, 3},
       10,
       16,
       100,
       0,
       0,
       0,
       {0, 9, -1},
       -2,
       "countdown at 0: a bonus, the now lamp keeps its value, the zone stays"},
      {{0, 5, -1},
       2,
       {777, 300, 10, 3, 6, 40, 2, 2, 2, 2, 50, 22},
       40,
       3,
       4,
       1,
       0,
       0,
       {6, 22, -1},
       -2,
       "green gem: two bonus rolls and two chance counts"},
      {{0, 0, -1},
       3,
       {777, 101, 2, 30, 2, 2, 2, 2, 2, 60, 3, 45},
       31,
       3,
       1,
       1,
       0,
       0,
       {3, 45, -1},
       -2,
       "red gem: second cherries, zone started directly then again"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reason);
    SlotRig rig;
    Preset(rig, c.before);
    Enter(rig, c.objType, c.draws);
    EXPECT_TRUE(rig.reels->GetProductionFlg());
    EXPECT_EQ(rig.lottery->GetReservation(0), 0) << "an immediate start files nothing";
    EXPECT_EQ(rig.reels->GetRoleFlg(), c.role);
    EXPECT_EQ(rig.reels->GetEndDeray(), c.endDeray);
    EXPECT_EQ(rig.reels->GetPayout(), c.payout);
    EXPECT_EQ(rig.lottery->GetLEDNow(), c.ledNow);
    EXPECT_EQ(rig.Count("RedEffect"), c.redEffects);
    EXPECT_EQ(rig.Count("StarEffect"), c.starEffects);
    EXPECT_EQ(rig.lottery->GetBonusFlgCount(), c.after.bonusFlgCount);
    EXPECT_EQ(rig.lottery->GetChanceCount(), c.after.chanceCount);
    EXPECT_EQ(rig.lottery->GetBonusGameCount(), c.after.bonusGameCount);
    EXPECT_EQ(rig.lottery->GetChanceDisplayDelay(), c.chanceDisplayDelay);
    EXPECT_EQ(rig.lottery->GetGameCount(), 1);
    // Gives the wall time to reach its place. It is out at -4 while the count after the start is 0
    // or more, so a count of 0 still belongs to the bonus games.
    rig.Step(8);
    EXPECT_EQ(rig.WallOffset(), c.after.bonusGameCount >= 0 ? -4.0f : 0.0f) << "the wall is out in a bonus";
  }
}

// A queued start differs from an immediate one. A loss inside bonus games turns into a bell or a
// replay here but stays a loss there, and a countdown that reaches 0 ends the chance zone here
// while the immediate start keeps it. A filed 4855 shows lamp 40; a draw of 1 lifts the now lamp
// to 30 with a red effect, a draw of 3 leaves it at 40.
TEST(GameControllerTest, StartFromTheQueueByHeadNumber) {
  struct Case {
    std::vector<int> fileDraws;  // the head's number (and its preview draw)
    Counters before;             // set once the running game is over
    std::vector<int> draws;
    int role;
    float endDeray;
    int payout;
    int ledNow;
    int redEffects;
    Counters after;
    const char* reason;
  } cases[] = {
      {{1}, {-1, -1, -1}, {}, 60, 3, 1, 1, 0, {-2, -2, -1}, "head number 1: replay, no step-up"},
      {{4855}, {-1, -1, -1}, {1}, 30, 3, 2, 30, 1, {-2, -2, -1}, "lamp 40 cherries: 1-in-5 to red"},
      {{4855}, {-1, -1, -1}, {3}, 30, 3, 2, 40, 0, {-2, -2, -1}, "lamp 40 cherries: no step"},
      {{3000}, {-1, -1, -1}, {1}, 50, 3, 4, 60, 0, {-2, -2, -1}, "bell lamp 2 steps to 60"},
      {{5060}, {-1, -1, -1}, {2, 9}, 20, 14, 50, 40, 0, {-2, -2, -1}, "bar from the queue: 14 s"},
      {{9999}, {-1, -1, -1}, {}, 0, 3, 0, 1, 0, {-2, -2, -1}, "a loss, no bonus pending"},
      {{9999}, {3, -1, -1}, {1, 4}, 1, 3, 0, 1, 0, {2, -2, -1}, "near miss from the queue: 3 s"},
      {{9999}, {-1, -1, 5}, {2}, 50, 3, 4, 1, 0, {-2, -2, 4}, "a loss inside bonus games: bell"},
      {{9999}, {-1, -1, 5}, {1}, 60, 3, 1, 1, 0, {-2, -2, 4}, "a loss inside bonus games: replay"},
      {{1}, {1, 5, -1}, {5115, 6}, 11, 16, 100, 1, 0, {0, -1, -1}, "countdown at 0: bonus ends the zone"},
      {{4501}, {-1, 10, -1}, {2, 5, 33}, 40, 3, 4, 40, 0, {5, 33, -1}, "fruit in the zone: roll and zone"},
      {{9999}, {-1, -1, 0}, {1}, 60, 3, 1, 1, 0, {-2, -2, -1}, "the last bonus game still turns a loss"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reason);
    SlotRig rig;
    StartRunningGame(rig);
    Enter(rig, ObjectType::Coin, c.fileDraws);
    // Ends the running game but leaves the head waiting, so the counters can still be set before
    // it starts.
    ASSERT_TRUE(rig.PlayOut());
    // Has to come after the filing, which lowers the counters itself and may set a pending bonus
    // of its own.
    Preset(rig, c.before);
    StartFromQueue(rig, c.draws);
    EXPECT_EQ(rig.reels->GetRoleFlg(), c.role);
    EXPECT_EQ(rig.reels->GetEndDeray(), c.endDeray);
    EXPECT_EQ(rig.reels->GetPayout(), c.payout);
    EXPECT_EQ(rig.lottery->GetLEDNow(), c.ledNow);
    EXPECT_EQ(rig.Count("RedEffect"), c.redEffects);
    EXPECT_EQ(rig.lottery->GetBonusFlgCount(), c.after.bonusFlgCount);
    EXPECT_EQ(rig.lottery->GetChanceCount(), c.after.chanceCount);
    EXPECT_EQ(rig.lottery->GetBonusGameCount(), c.after.bonusGameCount);
    EXPECT_EQ(rig.lottery->GetReservation(0), 0) << "the queue moved on";
  }
}

TEST(GameControllerTest, EveryQueuedStartLogsTheCountersAfterItsDecrement) {
  SlotRig rig;
  StartRunningGame(rig);
  Enter(rig, ObjectType::Coin, {9999});
  ASSERT_TRUE(rig.PlayOut());
  Preset(rig, {0, 0, -1});
  // Drops the lines logged up to here, so the comparison sees just those of the queued start.
  rig.run.logLines.clear();
  StartFromQueue(rig, {});
  EXPECT_EQ(rig.run.logLines,
            (std::vector<std::string>{"bonusFlgCount = -1", "chanceCount = -1", "bonusGameCount = -1"}));
}

TEST(GameControllerTest, QueueMovesForwardAndEntriesClimbWithFrontAndBackOdds) {
  SlotRig rig;
  StartRunningGame(rig);
  for (int i = 0; i < GameController::ReservationAmountMax; ++i)
    Enter(rig, ObjectType::Coin, {3000});
  const int flgBefore = rig.lottery->GetBonusFlgCount();
  // The eleventh piece finds ten filled slots: it is not filed and lowers no counter.
  Enter(rig, ObjectType::Coin, {9999});
  EXPECT_EQ(rig.lottery->GetReservation(9), 3000) << "a full queue files nothing";
  EXPECT_EQ(rig.lottery->GetBonusFlgCount(), flgBefore);
  ASSERT_TRUE(rig.PlayOut());

  // The list of asked ranges keeps growing, so this marks where the draws of the next start begin.
  const size_t asked = rig.run.random.GetAsked().size();
  // Now lamp 1-in-10 fails; slots 0..4 draw 1..3, slots 5..8 draw 1..10; successes at 0, 4 and 5.
  StartFromQueue(rig, {5, 1, 3, 3, 3, 1, 1, 10, 10, 10});
  const std::vector<std::string> ranges(rig.run.random.GetAsked().begin() + static_cast<long>(asked),
                                        rig.run.random.GetAsked().end());
  EXPECT_EQ(ranges, (std::vector<std::string>{"1..10", "1..3", "1..3", "1..3", "1..3", "1..3", "1..10",
                                              "1..10", "1..10", "1..10"}));
  // The head left and the others moved up one slot, so slot 9 is empty, shows 0 and draws nothing.
  // That makes ten draws: one for the now lamp and nine for slots 0 to 8, where a 1 lifts lamp 2
  // to 60.
  const int lamps[] = {60, 2, 2, 2, 60, 60, 2, 2, 2, 0};
  for (int i = 0; i < GameController::ReservationAmountMax; ++i) {
    EXPECT_EQ(rig.lottery->GetReservationLED(i), lamps[i]) << "slot " << i;
    EXPECT_EQ(rig.lottery->GetReservation(i), i < 9 ? 3000 : 0) << "slot " << i;
  }
}

// Filing into slot 0 takes the pending count from 1 to 0 without drawing a bonus. The later start
// lowers it to -1, past the 0 that would have given one, so the head plays its own number 3000 as
// a bell. The scripted 5 is a lamp draw that fails.
TEST(GameControllerTest, EntryFiledWhileTheCountdownPassesZeroPlaysItsOwnBand) {
  SlotRig rig;
  StartRunningGame(rig);
  rig.lottery->SetBonusFlgCount(1);
  Enter(rig, ObjectType::Coin, {3000});
  EXPECT_EQ(rig.lottery->GetBonusFlgCount(), 0) << "the filing decrement passed 0 without a bonus";
  ASSERT_TRUE(rig.PlayOut());
  StartFromQueue(rig, {5});
  EXPECT_EQ(rig.reels->GetRoleFlg(), RoleCode::Bell);
  EXPECT_EQ(rig.lottery->GetBonusFlgCount(), -1);
}

// Covers the moment between the end of a game and the next frame. The reels are idle, so the piece
// is not filed, but slot 0 is taken, so it does not start either, and the counters stay as they
// were.
TEST(GameControllerTest, EntryWhileTheHeadWaitsAndTheReelsAreIdleIsLost) {
  SlotRig rig;
  StartRunningGame(rig);
  Enter(rig, ObjectType::Coin, {9999});
  ASSERT_TRUE(rig.PlayOut());
  const int chanceBefore = rig.lottery->GetChanceCount();
  Enter(rig, ObjectType::Coin, {4000});
  EXPECT_EQ(rig.lottery->GetReservation(1), 0);
  EXPECT_FALSE(rig.reels->GetProductionFlg());
  EXPECT_EQ(rig.lottery->GetChanceCount(), chanceBefore);
}

TEST(GameControllerTest, ChanceZoneIsAnnouncedWhenItsDelayReachesZeroAndSwitchedOffWhenItEnds) {
  SlotRig rig;
  // The last two draws are the announcement delay, 2, and the length of the zone, 25.
  Enter(rig, ObjectType::Coin, {4501, 2, 2, 2, 2, 2, 25});
  EXPECT_EQ(rig.lottery->GetChanceDisplayDelay(), 2);
  // Filing this one into the free slot 0 lowers the delay from 2 to 1. The next goes to slot 1 and
  // leaves it alone, and the start from the queue then brings it to 0.
  Enter(rig, ObjectType::Coin, {9999});
  Enter(rig, ObjectType::Coin, {9998});
  EXPECT_EQ(rig.lottery->GetChanceDisplayDelay(), 1);
  ASSERT_TRUE(rig.PlayOut());

  StartFromQueue(rig, {});
  EXPECT_EQ(rig.lottery->GetChanceDisplayDelay(), 0);
  EXPECT_TRUE(rig.display->GetChanceFlg());
  EXPECT_EQ(rig.leds->GetMachineLEDState(), LampWhiteFlash);
  EXPECT_EQ(rig.run.audio.CountPlays("chance"), 1);

  // The next start lowers this to -1, which ends the zone without playing out its games. The
  // chance sound must not play again.
  rig.lottery->SetChanceCount(0);
  ASSERT_TRUE(rig.PlayOut());
  StartFromQueue(rig, {});
  EXPECT_FALSE(rig.display->GetChanceFlg()) << "the zone ended at this start";
  EXPECT_EQ(rig.leds->GetMachineLEDState(), LampOff);
  EXPECT_EQ(rig.run.audio.CountPlays("chance"), 1);
}

// The pitch is kept from game to game and goes back when a cherry or bonus settles, not when its
// lever is pulled. The cherry game itself therefore still sounds at 1.5 and the bell after it at
// 1.0.
TEST(GameControllerTest, RaisedLeverPitchStaysUntilACherryOrBonusSettles) {
  SlotRig rig;
  // A near miss needs a pending bonus. Starting at 10, four games bring the count down to 6, so no
  // countdown bonus breaks into the scripts.
  Preset(rig, {10, 0, -1});
  Enter(rig, ObjectType::Coin, {9999, 1, 2, 2, 2, 2, 2, 1});
  EXPECT_EQ(rig.reels->GetRoleFlg(), RoleCode::NearMiss);
  EXPECT_FLOAT_EQ(LeverPitch(rig), 1.5f) << "one game in twenty raises it";
  ASSERT_TRUE(rig.PlayOut());
  Enter(rig, ObjectType::Coin, {3000, 2, 2});
  EXPECT_FLOAT_EQ(LeverPitch(rig), 1.5f) << "a bell does not lower it";
  ASSERT_TRUE(rig.PlayOut());
  Enter(rig, ObjectType::Coin, {4870, 2, 2, 2, 2, 2});
  EXPECT_FLOAT_EQ(LeverPitch(rig), 1.5f) << "cherries always raise it";
  ASSERT_TRUE(rig.PlayOut());
  Enter(rig, ObjectType::Coin, {3000, 2, 2});
  EXPECT_FLOAT_EQ(LeverPitch(rig), 1.0f) << "the cherry settlement set it back";
}

}  // namespace
}  // namespace velmora
