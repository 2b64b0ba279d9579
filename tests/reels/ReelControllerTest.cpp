/*
 * Plays slot games on a full rig and checks the window they stop on, the lamps, sounds, coins,
 * records and the timing of each step. A game starts either from LeverOn with a chosen role and
 * delays, or from a reservation whose lottery number is scripted. The reels stop in the order 1,
 * 3, 2, so the settlement's times are measured from the rest of reel 2. The production flag is up
 * while a game runs, and the loops step frames until it drops or a frame limit is reached.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "lottery/SlotRig.h"
#include "platform/Math.h"
#include "platform/Store.h"
#include "platform/headless/RecordingAudio.h"

namespace velmora {
namespace {

using test::SlotRig;

constexpr float kFrame = kFrameTime;
// A winning code added here also needs a case in SymbolOf, or its games are checked as losing
// ones.
constexpr int kRoles[] = {0, 1, 10, 11, 20, 30, 31, 40, 41, 50, 60};

// The symbol whose line a role's settlement lights; 0 for the losing roles.
int SymbolOf(int inRole) {
  // 0 stands for no line, so no symbol may use that value. Replay pays no units in these tests but
  // still has a line to light.
  switch (inRole) {
    case RoleCode::Seven:
    case RoleCode::Seven1:
      return ReelSymbol::Seven;
    case RoleCode::Bar:
      return ReelSymbol::Bar;
    case RoleCode::Cherries:
    case RoleCode::Cherries1:
      return ReelSymbol::Cherry;
    case RoleCode::WaterM:
    case RoleCode::WaterM1:
      return ReelSymbol::WaterMelon;
    case RoleCode::Bell:
      return ReelSymbol::Bell;
    case RoleCode::Replay:
      return ReelSymbol::Replay;
    default:
      return 0;
  }
}

// Gives the scroll offset, in turns, at which a reel of 21 symbols rests on a position from 1 to
// 21. The half symbol puts the rest in the middle of a symbol. Position 5 gives 0.5 / 21, about
// 0.024; position 2 gives -3 / 21, which wraps to 18 / 21, plus the half: about 0.881.
float RestOffset(int inPosition) {
  return Wrap01((inPosition - 5) / 21.0f) + 0.5f / 21.0f;
}

// The draws of a game other than the stop positions and the spawner's chute, in order.
std::vector<std::string> GameDraws(const SlotRig& inRig, size_t inFrom) {
  std::vector<std::string> draws;
  const std::vector<std::string>& asked = inRig.run.random.GetAsked();
  // Starting at inFrom leaves out draws made before the game, such as those of the setup.
  for (size_t i = inFrom; i < asked.size(); ++i) {
    // Draws are told apart only by the text of their range, so a new game draw over 1..21 or 1..2
    // would be dropped here as well.
    if (asked[i] != "1..21" && asked[i] != "1..2") draws.push_back(asked[i]);
  }
  return draws;
}

// Seeded games of every role: each must end on a window its role's rules accept, with the reel offsets
// showing that window, the lamps of its winning line, and no line at all for a losing role.
void PlaySeededGames(uint64_t inSeed, int inGamesPerRole) {
  // One rig serves all games, so each starts from what the last one left behind: reel places,
  // lamps, coins and bonus games.
  SlotRig rig;
  rig.run.random.Reseed(inSeed);
  for (int role : kRoles) {
    SCOPED_TRACE("role " + std::to_string(role));
    for (int game = 0; game < inGamesPerRole; ++game) {
      // Puts the count back to -1, outside a bonus, because a bonus won by the game before would
      // otherwise still be running.
      rig.lottery->SetBonusGameCount(-1);
      rig.reels->LeverOn(role, 0.1f, 0.1f, 0.1f, 1.0f, PayoutOf(LotteryTable{}, role), 1);
      std::array<int, 9> lampsBeforeEnd{};
      for (int frame = 0; frame < 600 && rig.reels->GetProductionFlg(); ++frame) {
        // Copied before each step, so after the loop it holds the lamps as they were ahead of the
        // frame that ended the game. That frame lights them all and would hide the winning line.
        lampsBeforeEnd = rig.leds->reelLEDFlg;
        rig.Step(1, 1.0f / 30.0f);
      }
      ASSERT_FALSE(rig.reels->GetProductionFlg()) << "game " << game << " never ended";
      const Window window = rig.reels->GetWindow();
      ASSERT_TRUE(AcceptReel1(role, window) && AcceptReel3(role, window) && AcceptReel2(role, window))
          << "game " << game << " stopped at " << window.pos1 << ", " << window.pos2 << ", " << window.pos3;
      // Ordered by reel number, not by stopping order, to match the scrolls.
      const int positions[] = {window.pos1, window.pos2, window.pos3};
      for (int reel = 0; reel < 3; ++reel)
        ASSERT_FLOAT_EQ(rig.scrolls[reel]->GetReelPosition(), RestOffset(positions[reel]))
            << "reel " << reel + 1;
      const int symbol = SymbolOf(role);
      if (symbol == 0) {
        // Relies on Seven and Replay being the first and last symbol values.
        for (int s = ReelSymbol::Seven; s <= ReelSymbol::Replay; ++s)
          ASSERT_FALSE(HasLineOf(window, s)) << "a losing game shows a line of " << s;
        ASSERT_EQ(lampsBeforeEnd, (std::array<int, 9>{1, 1, 1, 1, 1, 1, 1, 1, 1}));
      } else {
        const auto expected = ReelLampsFor(window, symbol);
        // Has to pass before the lamps are dereferenced below, as a window without a line of the
        // symbol gives no value.
        ASSERT_TRUE(expected.has_value()) << "a win without its line";
        ASSERT_EQ(lampsBeforeEnd, *expected);
      }
      ASSERT_EQ(rig.leds->reelLEDFlg, (std::array<int, 9>{1, 1, 1, 1, 1, 1, 1, 1, 1}))
          << "the end lights all";
    }
  }
}

TEST(ReelControllerTest, SeededGamesOfEveryRoleShowTheirCombinationAndItsLamps) {
  // Eleven roles make 1320 games; the slow test below plays 22000 with another seed.
  PlaySeededGames(2024, 120);
}

// Two thousand games of each role; a few seconds in the optimised build.
TEST(ReelGamesSlowTest, ThousandsOfSeededGamesOfEveryRole) {
  PlaySeededGames(77, 2000);
}

TEST(ReelControllerTest, SecondSevenAlwaysStopsOnTwoTwoAndASevenInTheCentre) {
  SlotRig rig;
  for (int game = 0; game < 30; ++game) {
    rig.lottery->SetBonusGameCount(-1);
    rig.reels->LeverOn(RoleCode::Seven1, 0.1f, 0.1f, 0.1f, 1.0f, 100, 1);
    ASSERT_TRUE(rig.PlayOut(600, 1.0f / 30.0f));
    const Window window = rig.reels->GetWindow();
    EXPECT_EQ(window.pos1, 2);
    EXPECT_EQ(window.pos3, 2);
    // Reel 2 has two accepted stops with a seven in its centre row, so either may be drawn, while
    // reels 1 and 3 have just one.
    EXPECT_TRUE(window.pos2 == 2 || window.pos2 == 19) << window.pos2;
  }
}

// One bell game as the lottery starts it, frame by frame at 60 fps.
TEST(ReelControllerTest, TimingOfOneGameInFrames) {
  SlotRig rig;
  // The three 2s are the waits in seconds before each stop, 3 is the delay to the end of the game
  // and 4 the prize in units.
  rig.reels->LeverOn(RoleCode::Bell, 2, 2, 2, 3, 4, 1);
  int frame = 0;
  int command[3] = {0, 0, 0};  // frames in which reels 1, 3, 2 drew their stop
  int rest[3] = {0, 0, 0};
  int end = 0;
  int stage = 0;
  // Turns a stage into a scroll index: stages 0, 1, 2 are reels 1, 3, 2.
  const int reelOf[3] = {0, 2, 1};
  while (frame < 2000 && end == 0) {
    // The stop command itself cannot be read, but it draws a position. The first frame in which
    // the log grows during a stage is taken as the command, which holds only while nothing else
    // draws as the reels turn.
    const size_t asked = rig.run.random.GetAsked().size();
    rig.Step();
    ++frame;
    if (stage < 3 && command[stage] == 0 && rig.run.random.GetAsked().size() > asked) command[stage] = frame;
    // A rest counts only after this stage's command was seen, and it opens the next stage, so the
    // three stops are matched strictly in order.
    if (stage < 3 && command[stage] != 0 && rig.scrolls[reelOf[stage]]->GetReelStopFlg() == 1) {
      rest[stage] = frame;
      ++stage;
    }
    if (!rig.reels->GetProductionFlg()) end = frame;
  }
  // A reel's rest is seen by the controller in the next frame; its clock runs from there.
  EXPECT_NEAR(command[0], 121, 1) << "reel 1 is commanded 2 s after the lever";
  // Two seconds are 120 frames, and one more passes before the controller sees the rest.
  EXPECT_NEAR(command[1] - rest[0], 121, 1) << "reel 3 two seconds after reel 1 rests";
  EXPECT_NEAR(command[2] - rest[1], 121, 1) << "reel 2 two seconds after reel 3 rests";
  // A full turn takes up to 60 frames, with one frame of slack.
  for (int i = 0; i < 3; ++i)
    EXPECT_LE(rest[i] - command[i], 61) << "a reel rests within one turn of its command";
  EXPECT_NEAR(end - rest[2], 181, 1) << "the game ends 3 s after reel 2 rests";

  std::vector<double> payoutTimes;
  for (const PlayRecord& play : rig.run.audio.GetPlays()) {
    if (play.clip == "payout") payoutTimes.push_back(play.time);
  }
  ASSERT_EQ(payoutTimes.size(), 4u) << "one payout sound per prize unit";
  // Turns the rest frame into seconds on the recorder's clock. The four sounds are due 0.5, 0.7,
  // 0.9 and 1.1 s later, within two and a half frames.
  const double rested = rest[2] * static_cast<double>(kFrame);
  for (size_t i = 0; i < payoutTimes.size(); ++i)
    EXPECT_NEAR(payoutTimes[i] - rested, 0.5 + 0.2 * static_cast<double>(i), 2.5 * kFrame) << "sound " << i;
  EXPECT_EQ(rig.Count("Coin"), 8) << "CoinPayout(4) once: two coins per unit";
}

// A bar won from the queue's immediate start, outside any bonus: the settlement's steps at their times.
TEST(ReelControllerTest, BarBonusEntryStepsFireAtTheirTimes) {
  SlotRig rig;
  // The first value is the lottery number that wins the bar, the others feed the ladder and the
  // lever pitch. Scripting ends before the first frame, so the reel stops are drawn freely.
  rig.run.random.Script({5060, 2, 2, 2, 2, 2, 2, 2});
  rig.lottery->AddReservation(ObjectType::Coin);
  rig.run.random.Unscript();
  ASSERT_EQ(rig.reels->GetRoleFlg(), RoleCode::Bar);
  int frame = 0;
  int rested = 0;
  // Each holds the first frame in which its event was seen. Frames count from 1, so 0 means not
  // seen yet.
  int rainbow = 0, counted = 0, firstPayoutSe = 0, firstCoin = 0, recorded = 0, panelBooked = 0, end = 0;
  while (frame < 3000 && end == 0) {
    rig.Step();
    ++frame;
    const Window window = rig.reels->GetWindow();
    // Reel 2 is the last to stop. A nonzero pos2 says its stop has been chosen, and the flag says
    // the scroll has arrived there.
    if (rested == 0 && window.pos2 != 0 && rig.scrolls[1]->GetReelStopFlg() == 1) rested = frame;
    if (rainbow == 0 && rig.leds->GetMachineLEDState() == LampRainbow) rainbow = frame;
    if (counted == 0 && rig.lottery->GetBonusGameCount() == 10) counted = frame;
    if (firstPayoutSe == 0 && rig.run.audio.CountPlays("payout") > 0) firstPayoutSe = frame;
    if (firstCoin == 0 && rig.Count("Coin") > 0) firstCoin = frame;
    if (recorded == 0 && rig.run.store->GetInt("BarTotal", 0) == 1) recorded = frame;
    if (panelBooked == 0 && rig.PanelText(rig.panel->barTotalText) == "1") panelBooked = frame;
    if (!rig.reels->GetProductionFlg()) end = frame;
  }
  // Without a rest frame every time below would be measured from the start of the game.
  ASSERT_GT(rested, 0);
  struct Event {
    int frame;
    float seconds;
    const char* what;
  } events[] = {
      {rainbow, 0.5f, "rainbow machine lamps and the bonus sound"},
      {counted, 2.0f, "the bonus games: exactly barBonusGame"},
      {firstPayoutSe, 7.5f, "the payout sounds"},
      {recorded, 8.5f, "the prize and the records"},
      {firstCoin, 8.5f + kFrame, "the spawner's first coins, a frame later"},
      {panelBooked, 8.7f, "the data panel's bonus, 0.2 s later"},
      {end, 15.0f, "the game ends at its 15 s"},
  };
  // An event that never happened is still 0, which gives a negative time and fails.
  for (const Event& event : events)
    EXPECT_NEAR((event.frame - rested) * kFrame, event.seconds, 2.5f * kFrame) << event.what;
  // 50 units divided by 4 are 12.5, and only the 12 whole groups sound.
  EXPECT_EQ(rig.run.audio.CountPlays("payout"), 12) << "one sound per four units of 50";
  // Two coins for each of the 50 units.
  EXPECT_EQ(rig.Count("Coin"), 100);
  EXPECT_EQ(rig.lottery->GetBonusGameCount(), 10);
  for (const PlayRecord& play : rig.run.audio.GetPlays()) {
    if (play.clip == "bonus_regular") {
      EXPECT_FLOAT_EQ(play.pitch, 1.2f);
    }
  }
  EXPECT_EQ(rig.run.audio.CountPlays("bonus_regular"), 1);
  EXPECT_EQ(rig.WallOffset(), -4.0f) << "the wall goes out for the bonus";
  EXPECT_EQ(rig.leds->GetMachineLEDState(), LampWhiteFlash)
      << "bonus games ahead keep the machine lamps flashing";
}

TEST(ReelControllerTest, BonusEntryByKindInsideAndOutsideABonus) {
  // One row per bonus start. The count of -1 means outside a bonus, where the won games replace
  // it. Inside a bonus the started game uses one up and the won games are added: 5 - 1 + 10 = 14.
  struct Case {
    int number;
    std::vector<int> draws;  // ladder and lever pitch
    int bonusGamesBefore;
    int bonusGamesAfter;
    bool added;  // animated as an addition rather than set
    int payoutSounds;
    const char* clip;
    const char* storeKey;
    const char* reason;
  } cases[] = {
      {5060, {2, 2, 2, 2, 2, 2, 2}, -1, 10, false, 12, "bonus_regular", "BarTotal", "bar outside a bonus"},
      {5060, {2, 2, 2, 2, 2, 2, 2}, 5, 14, true, 12, "bonus_regular", "BarTotal", "bar inside a bonus"},
      {5090, {2, 2, 2, 2, 2, 2, 2}, -1, 20, false, 25, "bonus_big", "SevenTotal", "seven"},
      {5120, {2, 2, 2, 2, 2, 2, 2}, -1, 40, false, 25, "bonus_big", "Seven1Total", "second seven"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reason);
    SlotRig rig;
    rig.lottery->SetBonusGameCount(c.bonusGamesBefore);
    // The two scripts follow each other: the lottery number is drawn first, then the ladder and
    // pitch values.
    rig.run.random.Script({c.number});
    rig.run.random.Script(c.draws);
    rig.lottery->AddReservation(ObjectType::Coin);
    rig.run.random.Unscript();
    bool sawAddition = false;
    for (int frame = 0; frame < 60 * 30 && rig.reels->GetProductionFlg(); ++frame) {
      rig.Step();
      // The flag is up only while the counter is adding, so it is sampled every frame and
      // remembered.
      sawAddition = sawAddition || rig.display->GetAddDisplayCountFlg();
    }
    EXPECT_FALSE(rig.reels->GetProductionFlg());
    EXPECT_EQ(rig.lottery->GetBonusGameCount(), c.bonusGamesAfter);
    EXPECT_EQ(sawAddition, c.added);
    EXPECT_EQ(rig.run.audio.CountPlays("payout"), c.payoutSounds);
    EXPECT_EQ(rig.run.audio.CountPlays(c.clip), 1);
    EXPECT_EQ(rig.run.store->GetInt(c.storeKey, 0), 1);
  }
}

// The cabinet screen shows the won role's picture as the bonus sound starts.
TEST(ReelControllerTest, BonusStartShowsTheRolePictureOnTheScreen) {
  struct Case {
    int role;
    const char* picture;
  } cases[] = {
      {RoleCode::Bar, "BarPicture"}, {RoleCode::Seven, "SevenPicture"}, {RoleCode::Seven1, "Seven1Picture"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.picture);
    SlotRig rig;
    rig.lottery->SetBonusGameCount(-1);
    // The end delay of 16 s outlasts the six seconds watched below, so the game cannot end during
    // the check.
    rig.reels->LeverOn(c.role, 0.1f, 0.1f, 0.1f, 16, 100, 1);
    int rested = 0;
    // Stops at the first frame with a picture, so its delay is measured once. If no picture comes,
    // the count after the loop fails.
    for (int frame = 1; frame < 60 * 6 && rig.Count(c.picture) == 0; ++frame) {
      rig.Step();
      if (rested == 0 && rig.reels->GetWindow().pos2 != 0 && rig.scrolls[1]->GetReelStopFlg() == 1)
        rested = frame;
      if (rig.Count(c.picture) > 0) {
        EXPECT_NEAR((frame - rested) * kFrame, 0.5f, 2.5f * kFrame);
      }
    }
    EXPECT_EQ(rig.Count(c.picture), 10);
  }
}

TEST(ReelControllerTest, SecondSevenLightsDiagonalAndCentreRow) {
  SlotRig rig;
  rig.lottery->SetBonusGameCount(-1);
  rig.reels->LeverOn(RoleCode::Seven1, 0.1f, 0.1f, 0.1f, 16, 100, 1);
  // Six seconds cover the short stops and the lighting of the line, but not the end after 16 s,
  // which would light all lamps alike.
  for (int frame = 0; frame < 60 * 6; ++frame)
    rig.Step();
  // The lamps run row by row, three to a row, with 2 for a lamp on a winning line. Indices 0, 4
  // and 8 form the diagonal and 3, 4 and 5 the centre row; they share the middle lamp.
  EXPECT_EQ(rig.leds->reelLEDFlg, (std::array<int, 9>{2, 0, 0, 2, 2, 2, 0, 0, 2}));
}

TEST(ReelControllerTest, SettlementDrawsByRoleInAndOutsideBonusGames) {
  // draws lists what GameDraws keeps, in order. addedGames is the lowest number the last range can
  // give, 1 for 1..5 and 4 for 4..10, since the draw itself is not scripted.
  struct Case {
    int role;
    bool insideBonus;
    std::vector<std::string> draws;
    int payoutSounds;
    int addedGames;  // -1: none
    const char* reason;
  } cases[] = {
      {RoleCode::Lose, false, {}, 0, -1, "a loss draws nothing"},
      {RoleCode::NearMiss, false, {"1..20"}, 0, -1, "a near miss draws the lever pitch only"},
      {RoleCode::Replay, false, {}, 0, -1, "a replay draws no gem"},
      {RoleCode::Bell, false, {"1..10"}, 4, -1, "a bell draws its gem 1..10"},
      {RoleCode::WaterM, false, {"1..3"}, 4, -1, "a watermelon outside a bonus adds no games"},
      {RoleCode::Cherries, false, {"1..3"}, 2, -1, "cherries"},
      {RoleCode::Bell, true, {"1..10"}, 4, -1, "a bell inside a bonus adds no games"},
      {RoleCode::WaterM, true, {"1..3", "1..5"}, 4, 1, "a watermelon inside a bonus adds 1..5"},
      {RoleCode::WaterM1, true, {"1..3", "4..10"}, 4, 4, "a second watermelon adds 4..10"},
      {RoleCode::Cherries, true, {"1..3", "1..5"}, 2, 1, "cherries add 1..5"},
      {RoleCode::Cherries1, true, {"1..3", "4..10"}, 1, 4, "second cherries add 4..10"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reason);
    SlotRig rig;
    int countBefore = -1;
    if (c.insideBonus) {
      // A bonus is running and its count is on show, as the lottery's starts leave it.
      rig.lottery->SetBonusGameCount(5);
      rig.display->SetDisplayCount(5);
      // Gives the display time to settle on 5 before the game starts, so that a later change comes
      // from the settlement.
      rig.Step(40);
      // The lever pull uses up one of the five games.
      countBefore = 4;
    }
    // Read after the setup frames, so that their draws do not count as the game's.
    const size_t asked = rig.run.random.GetAsked().size();
    rig.reels->LeverOn(c.role, 2, 2, 2, 3, PayoutOf(LotteryTable{}, c.role), 1);
    // Written after the pull, so the settlement finds -1 whatever the pull did to the count.
    if (!c.insideBonus) rig.lottery->SetBonusGameCount(-1);
    ASSERT_TRUE(rig.PlayOut());
    EXPECT_EQ(GameDraws(rig, asked), c.draws);
    EXPECT_EQ(rig.run.audio.CountPlays("payout"), c.payoutSounds);
    EXPECT_EQ(rig.run.audio.CountPlays("replay"), c.role == RoleCode::Replay ? 1 : 0);
    if (c.addedGames < 0) {
      EXPECT_EQ(rig.lottery->GetBonusGameCount(), countBefore);
    } else {
      // Compares from below because the number of games is drawn freely: at least 5 after 1..5, at
      // least 8 after 4..10.
      EXPECT_GE(rig.lottery->GetBonusGameCount(), countBefore + c.addedGames);
      EXPECT_EQ(rig.run.audio.CountPlays("game_get"), 2) << "the star effect's sound, now and 0.5 s later";
    }
    EXPECT_EQ(rig.PanelText(rig.panel->totalGameText), "1") << "the data panel booked the game";
  }
}

TEST(ReelControllerTest, InsideABonusTheNextGameWaitsForTheCounterToFinishAdding) {
  SlotRig rig;
  rig.lottery->SetBonusGameCount(5);
  rig.run.random.Script({4700, 2, 2, 2, 2});
  rig.lottery->AddReservation(ObjectType::Coin);
  rig.run.random.Unscript();
  ASSERT_EQ(rig.reels->GetRoleFlg(), RoleCode::WaterM);
  int rested = 0, frame = 0;
  bool heldAfterEnd = false;
  while (frame < 60 * 30 && rig.reels->GetProductionFlg()) {
    rig.Step();
    ++frame;
    if (rested == 0 && rig.reels->GetWindow().pos2 != 0 && rig.scrolls[1]->GetReelStopFlg() == 1)
      rested = frame;
    // The end delay is 3 s and the other 0.2 s is slack, so a game still running here is being
    // held back and not just a few frames late.
    if (rested != 0 && (frame - rested) * kFrame > 3.2f && rig.reels->GetProductionFlg()) {
      heldAfterEnd = true;
      EXPECT_TRUE(rig.display->GetAddDisplayCountFlg()) << "held only while the counter adds";
    }
  }
  EXPECT_TRUE(heldAfterEnd) << "the game outlasted its 3 s end delay";
  EXPECT_FALSE(rig.reels->GetProductionFlg());
  EXPECT_FALSE(rig.display->GetAddDisplayCountFlg());
  // One game used and at least one added leave 5 or more.
  EXPECT_GE(rig.lottery->GetBonusGameCount(), 5);
}

TEST(ReelControllerTest, BareSpinStopsAsALossAndCountsNothing) {
  SlotRig rig;
  rig.reels->LeverOn();
  EXPECT_FALSE(rig.reels->GetProductionFlg());
  // A bare spin never raises the production flag, so there is no end to wait for. Ten seconds are
  // run instead, and the stop flags below show that this was enough.
  rig.Step(60 * 10);
  for (UVScroll* scroll : rig.scrolls)
    ASSERT_EQ(scroll->GetReelStopFlg(), 1);
  const Window window = rig.reels->GetWindow();
  EXPECT_TRUE(AcceptReel1(0, window) && AcceptReel3(0, window) && AcceptReel2(0, window));
  EXPECT_EQ(rig.lottery->GetGameCount(), 0);
  EXPECT_EQ(rig.run.audio.CountPlays("lever"), 0);
  EXPECT_EQ(rig.PanelText(rig.panel->totalGameText), "0");
}

// The free stop hands the boundary below the offset to SetReelPos, which counts five symbols back from it.
TEST(ReelControllerTest, FreeStopOfReelOneLogsItsSymbolCountAndTargetsThroughSetReelPos) {
  SlotRig rig;
  rig.reels->LeverOn();
  rig.Step(30);
  const float x = rig.scrolls[0]->GetReelPosition();
  // Rounds the offset up to a whole symbol. The boundary below is n - 1, and five symbols back
  // from it is n - 6: an offset of 0.5 gives 10.5, n = 11 and a rest at 5.5 / 21, about 0.262.
  const int n = static_cast<int>(std::ceil(x * 21.0f));
  // No frame may run between reading the offset and this call, or the reel would have turned on
  // and n would no longer match.
  rig.reels->Reel1Stop();
  EXPECT_EQ(rig.run.LinesStartingWith("第1リール絵柄 "),
            (std::vector<std::string>{"第1リール絵柄 " + std::to_string(n)}));
  // Seventy frames are more than one full turn, so the reel has reached its target.
  rig.Step(70);
  EXPECT_NEAR(rig.scrolls[0]->GetReelPosition(), Wrap01((n - 6) / 21.0f) + 0.5f / 21.0f, 1e-5f);
}

TEST(ReelControllerTest, AtCreationEveryReelShowsSevensAcrossTheCentreRow) {
  SlotRig rig;
  for (UVScroll* scroll : rig.scrolls)
    EXPECT_FLOAT_EQ(scroll->GetReelPosition(), RestOffset(2));
  for (int reel = 0; reel < 3; ++reel) {
    const Strip& strip = reel == 0 ? kReel1 : reel == 1 ? kReel2 : kReel3;
    // Index 1 is the centre row. The offsets above only prove position 2, so the strips are asked
    // which symbol that position shows.
    EXPECT_EQ(RowsAt(strip, 2)[1], ReelSymbol::Seven);
  }
  // Starting to turn must continue from the placed offset; a reel that kept an older one would
  // jump here.
  rig.scrolls[0]->RotationFlgOn();
  EXPECT_FLOAT_EQ(rig.scrolls[0]->GetReelPosition(), RestOffset(2)) << "the reels captured the placed offset";
}

}  // namespace
}  // namespace velmora
