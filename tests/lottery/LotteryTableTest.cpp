/*
 * Checks how a drawn number becomes a result: BandOf finds the band a number falls in, and that
 * band decides the role, payout, end delays, lamp preview, chance test and lamp steps. Most
 * expectations are literal numbers for a default LotteryTable, so a change to a default band size
 * shifts the rows of that band and of the bands above it. The tests work mainly from tables of
 * cases placed on both sides of a boundary, where an off-by-one error would show. Each test builds
 * its own table, so they share no state and can run in any order.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "lottery/LotteryTable.h"

namespace velmora {
namespace {

// Each prize band is listed with its first and last number, so a wrong size shows at the seam.
// Replay fills 1 to 2500, so bell starts at 2501 and its 2000 numbers end at 4500. The number 0
// lies below the first band and gets Band::Empty, while 5141 and up get Band::Above; both lose.
TEST(LotteryTableTest, BandsLieEndToEndWithTheirRolesPayoutsAndEndDelays) {
  const LotteryTable table;
  struct Case {
    int number;
    Band band;
    int role;
    int payout;
    float queuedEnd;
    float immediateEnd;
  } cases[] = {
      {1, Band::Replay, RoleCode::Replay, 1, 3, 3},
      {2500, Band::Replay, RoleCode::Replay, 1, 3, 3},
      {2501, Band::Bell, RoleCode::Bell, 4, 3, 3},
      {4500, Band::Bell, RoleCode::Bell, 4, 3, 3},
      {4501, Band::WaterM, RoleCode::WaterM, 4, 3, 3},
      {4800, Band::WaterM, RoleCode::WaterM, 4, 3, 3},
      {4801, Band::Cherries, RoleCode::Cherries, 2, 3, 3},
      {4900, Band::Cherries, RoleCode::Cherries, 2, 3, 3},
      {4901, Band::WaterM1, RoleCode::WaterM1, 4, 3, 3},
      {5000, Band::WaterM1, RoleCode::WaterM1, 4, 3, 3},
      {5001, Band::Cherries1, RoleCode::Cherries1, 1, 3, 3},
      {5050, Band::Cherries1, RoleCode::Cherries1, 1, 3, 3},
      {5051, Band::Bar, RoleCode::Bar, 50, 14, 15},
      {5080, Band::Bar, RoleCode::Bar, 50, 14, 15},
      {5081, Band::Seven, RoleCode::Seven, 100, 16, 16},
      {5110, Band::Seven, RoleCode::Seven, 100, 16, 16},
      {5111, Band::Seven1, RoleCode::Seven1, 100, 16, 16},
      {5140, Band::Seven1, RoleCode::Seven1, 100, 16, 16},
      {5141, Band::Above, RoleCode::Lose, 0, 3, 3},
      {20000, Band::Above, RoleCode::Lose, 0, 3, 3},
      {0, Band::Empty, RoleCode::Lose, 0, 3, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.number);
    const Band band = BandOf(table, c.number);
    EXPECT_EQ(band, c.band);
    EXPECT_EQ(RoleOfBand(band), c.role);
    // Payout and delays are looked up by the expected role, not by the one RoleOfBand returned, so
    // a wrong band does not cause failures here too.
    EXPECT_EQ(PayoutOf(table, c.role), c.payout);
    EXPECT_EQ(QueuedEndDeray(c.role), c.queuedEnd);
    EXPECT_EQ(ImmediateEndDeray(c.role), c.immediateEnd);
  }
  // No row above has the NearMiss role, so its two delays are checked apart from the loop.
  EXPECT_EQ(ImmediateEndDeray(RoleCode::NearMiss), 5.0f);
  EXPECT_EQ(QueuedEndDeray(RoleCode::NearMiss), 3.0f);
}

TEST(LotteryTableTest, AnotherTableMovesTheBandsAndAnEmptyBandTakesNoNumber) {
  LotteryTable table;
  table.replay = 10;
  table.bell = 0;
  table.seven = 0;
  EXPECT_EQ(BandOf(table, 10), Band::Replay);
  EXPECT_EQ(BandOf(table, 11), Band::WaterM) << "the empty bell band is skipped";
  // BandLow gives the last number before the band, not its first: 10 + 0 + 300 + 100 + 100 + 50 =
  // 560, so the 30 bar numbers run from 561 to 590.
  EXPECT_EQ(BandLow(table, Band::Bar), 10 + 300 + 100 + 100 + 50);
  EXPECT_EQ(BandOf(table, 590), Band::Bar);
  EXPECT_EQ(BandOf(table, 591), Band::Seven1) << "the empty seven band is skipped";
  // With seven empty, seven1 takes 591 to 620, which makes 621 the first number past all bands.
  EXPECT_EQ(BandOf(table, 621), Band::Above);
}

// The cut-offs count from the start of the band. Bar begins after 5050, so 5053 is offset 3, the
// last one with the star, and 5054 is offset 4. Seven and seven1 are expected to share bar's
// cut-offs, which is why fewer of their rows are listed.
TEST(LotteryTableTest, PreviewLampOfAFiledCoinAtEachCutOff) {
  const LotteryTable table;
  struct Case {
    int number;
    int lamp;
    bool red;
    bool star;
    // Expected for 2501 alone, the first bell number; 2502 already has another lamp and no bonus
    // pending.
    bool pendingBonus;
  } cases[] = {
      {1, 1, false, false, false},     {2, 60, false, false, false},    {249, 60, false, false, false},
      {250, 2, false, false, false},   {499, 2, false, false, false},   {500, 1, false, false, false},
      {2500, 1, false, false, false},  {2501, 30, true, false, true},   {2502, 50, false, false, false},
      {2700, 50, false, false, false}, {2701, 60, false, false, false}, {2900, 60, false, false, false},
      {2901, 2, false, false, false},  {3100, 2, false, false, false},  {3101, 1, false, false, false},
      {4500, 1, false, false, false},  {4501, 40, false, false, false}, {4650, 40, false, false, false},
      {4651, 50, false, false, false}, {4680, 50, false, false, false}, {4681, 60, false, false, false},
      {4710, 60, false, false, false}, {4711, 2, false, false, false},  {4740, 2, false, false, false},
      {4741, 1, false, false, false},  {4801, 30, true, false, false},  {4850, 30, true, false, false},
      {4851, 40, false, false, false}, {4860, 40, false, false, false}, {4861, 50, false, false, false},
      {4870, 50, false, false, false}, {4871, 60, false, false, false}, {4880, 60, false, false, false},
      {4881, 2, false, false, false},  {4890, 2, false, false, false},  {4891, 1, false, false, false},
      {4901, 40, false, false, false}, {4960, 40, false, false, false}, {4961, 50, false, false, false},
      {4970, 50, false, false, false}, {4971, 60, false, false, false}, {4980, 60, false, false, false},
      {4981, 2, false, false, false},  {4990, 2, false, false, false},  {4991, 1, false, false, false},
      {5001, 30, true, false, false},  {5025, 30, true, false, false},  {5026, 40, false, false, false},
      {5030, 40, false, false, false}, {5031, 50, false, false, false}, {5035, 50, false, false, false},
      {5036, 60, false, false, false}, {5040, 60, false, false, false}, {5041, 2, false, false, false},
      {5045, 2, false, false, false},  {5046, 1, false, false, false},  {5050, 1, false, false, false},
      {5051, 100, true, true, false},  {5053, 100, true, true, false},  {5054, 30, true, false, false},
      {5059, 30, true, false, false},  {5060, 40, false, false, false}, {5065, 40, false, false, false},
      {5066, 50, false, false, false}, {5071, 50, false, false, false}, {5072, 60, false, false, false},
      {5074, 60, false, false, false}, {5075, 2, false, false, false},  {5077, 2, false, false, false},
      {5078, 1, false, false, false},  {5083, 100, true, true, false},  {5084, 30, true, false, false},
      {5107, 2, false, false, false},  {5108, 1, false, false, false},  {5113, 100, true, true, false},
      {5119, 30, true, false, false},  {5125, 40, false, false, false}, {5131, 50, false, false, false},
      {5134, 60, false, false, false}, {5137, 2, false, false, false},  {5138, 1, false, false, false},
      {5141, 1, false, false, false},  {20000, 1, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.number);
    const Preview preview = PreviewOf(table, c.number);
    EXPECT_EQ(preview.lamp, c.lamp);
    EXPECT_EQ(preview.red, c.red);
    EXPECT_EQ(preview.star, c.star);
    EXPECT_EQ(preview.pendingBonus, c.pendingBonus);
  }
}

// The offset is the number minus the end of the band before it, and the limit itself is excluded:
// 4559 - 4500 = 59 passes, 60 does not. Limits belong to the band, not to the fruit, so watermelon
// has 60 in its first band and 70 in its second.
TEST(LotteryTableTest, ChanceZoneTestHoldsForTheLowPartOfEachFruitBand) {
  const LotteryTable table;
  struct Case {
    int number;
    bool holds;
    const char* reason;
  } cases[] = {
      {4501, true, "watermelon offset 1"},   {4559, true, "watermelon offset 59 < 60"},
      {4560, false, "watermelon offset 60"}, {4804, true, "cherries offset 4 < 5"},
      {4805, false, "cherries offset 5"},    {4969, true, "second watermelon offset 69 < 70"},
      {4970, false, "second watermelon 70"}, {5004, true, "second cherries offset 4 < 5"},
      {5005, false, "second cherries 5"},    {1, false, "replay is no fruit band"},
      {5051, false, "bar is no fruit band"}, {6000, false, "a losing number"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ChanceTest(table, c.number), c.holds) << c.reason;
}

// Position of a lamp code in kLEDState. A code that is not in the list gives the list's length, so
// a step that starts from an unlisted code can never pass the one-rung check.
int Rung(int inCode) {
  return static_cast<int>(std::find(kLEDState.begin(), kLEDState.end(), inCode) - kLEDState.begin());
}

// A lamp climbs one rung of the ladder at a time, and a step never hands a later step of its list the code
// that step takes, so one move never climbs two rungs.
TEST(LotteryTableTest, EveryStepUpClimbsExactlyOneRung) {
  const LotteryTable table;
  // One number from each of the nine prize bands, then 6000 for a losing number above them.
  const int numbers[] = {2, 2501, 4501, 4801, 4901, 5001, 5051, 5081, 5111, 6000};
  for (int number : numbers) {
    const Band band = BandOf(table, number);
    // Ten lists per number: the one for a queued game, then one for each slot from 0 to 8.
    std::vector<NowStepUp> lists{QueuedNowStepUp(band, number)};
    for (int slot = 0; slot <= 8; ++slot)
      lists.push_back(MovingStepUp(band, number, slot));
    for (const NowStepUp& list : lists) {
      for (size_t i = 0; i < list.steps.size(); ++i) {
        const StepUp& step = list.steps[i];
        EXPECT_EQ(Rung(step.to), Rung(step.from) + 1) << number << ": " << step.from << " -> " << step.to;
        // Only later steps matter. With A to B followed by B to C, a lamp on A would end on C in
        // one move; in the reverse order it stops at B.
        for (size_t j = i + 1; j < list.steps.size(); ++j)
          EXPECT_NE(list.steps[j].from, step.to) << number;
      }
    }
  }
}

}  // namespace
}  // namespace velmora
