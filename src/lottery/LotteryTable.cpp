/*
 * Turns a drawn lottery number into what a game needs from the table: its band, role, payout, reel
 * end delay, percentages and lamp hints. A number is resolved to a band by laying the widths end
 * to end, the band then selects the constant ladders, steps and cut-offs, and the role selects
 * payout and delay. Nothing here draws a random number or keeps state; ladders and step-ups go
 * back as data with their odds. Widths are read from the passed table on each call, so changing
 * one shifts all bands after it. The returned spans point at constants with static storage and
 * stay valid after the call.
 */
#include "lottery/LotteryTable.h"

namespace velmora {

namespace {

// The order fixes where each band lies, since BandLow and BandOf add up widths along this array.
// Too short a list still compiles: the missing entries become Band::Replay, whose width would then
// be counted twice.
constexpr std::array<Band, kBandCount> kBands{Band::Replay,   Band::Bell,    Band::WaterM,
                                              Band::Cherries, Band::WaterM1, Band::Cherries1,
                                              Band::Bar,      Band::Seven,   Band::Seven1};

// Now-lamp ladders of a game started at once.
constexpr LadderStep kReplayLadder[] = {{60, 10, LampEffect::None}};
constexpr LadderStep kBellLadder[] = {{50, 10, LampEffect::None}, {60, 10, LampEffect::None}};
constexpr LadderStep kWaterMLadder[] = {{40, 4, LampEffect::None},
                                        {50, 4, LampEffect::None},
                                        {60, 8, LampEffect::None},
                                        {2, 20, LampEffect::None}};
// Each step is reached only when those before it failed, so the odds compound: red comes up in 1/4
// of starts, green in 3/4 * 1/4 = 3/16, and about 35 percent of starts take no step at all.
constexpr LadderStep kCherriesLadder[] = {{30, 4, LampEffect::Red},
                                          {40, 4, LampEffect::None},
                                          {50, 4, LampEffect::None},
                                          {60, 8, LampEffect::None},
                                          {2, 20, LampEffect::None}};
constexpr LadderStep kBarSevenLadder[] = {{100, 4, LampEffect::Star}, {30, 4, LampEffect::Red},
                                          {40, 4, LampEffect::None},  {50, 8, LampEffect::None},
                                          {60, 20, LampEffect::None}, {2, 50, LampEffect::None}};
// Differs from the bar and seven ladder only in the last step, where white flash comes up 1 in 100
// instead of 1 in 50.
constexpr LadderStep kSeven1Ladder[] = {{100, 4, LampEffect::Star}, {30, 4, LampEffect::Red},
                                        {40, 4, LampEffect::None},  {50, 8, LampEffect::None},
                                        {60, 20, LampEffect::None}, {2, 100, LampEffect::None}};
constexpr LadderStep kBonusLadder[] = {{100, 4, LampEffect::Star},
                                       {30, 4, LampEffect::Red},
                                       {40, 4, LampEffect::None},
                                       {50, 8, LampEffect::None},
                                       {60, 20, LampEffect::None}};
// Same lamps as the bonus ladder, but with 1 in 4 on each step. Some step comes up in about 76
// percent of near misses, against about 65 percent of bonus starts.
constexpr LadderStep kNearMissLadder[] = {{100, 4, LampEffect::Star},
                                          {30, 4, LampEffect::Red},
                                          {40, 4, LampEffect::None},
                                          {50, 4, LampEffect::None},
                                          {60, 4, LampEffect::None}};

// Step-ups of a held lamp, shared by the head at a start and by entries moving forward. No step produces a
// code that a later step of the same list takes, so a lamp gains at most one rung at a time.
constexpr StepUp kReplaySteps[] = {{2, 60, LampEffect::None}};
// Steps are listed from the highest rung down to keep the one-rung rule: with {2, 60} first, a
// lamp at 2 could go to 60 and then match {60, 50} in the same pass. No list takes code 1, so a
// plain white lamp is never stepped up.
constexpr StepUp kBellSteps[] = {{60, 50, LampEffect::None}, {2, 60, LampEffect::None}};
constexpr StepUp kWaterMSteps[] = {
    {50, 40, LampEffect::None}, {60, 50, LampEffect::None}, {2, 60, LampEffect::None}};
constexpr StepUp kCherriesSteps[] = {{40, 30, LampEffect::Red},
                                     {50, 40, LampEffect::None},
                                     {60, 50, LampEffect::None},
                                     {2, 60, LampEffect::None}};
constexpr StepUp kAboveSteps[] = {{30, 100, LampEffect::Star},
                                  {40, 30, LampEffect::Red},
                                  {50, 40, LampEffect::None},
                                  {60, 50, LampEffect::None},
                                  {2, 60, LampEffect::None}};

// Preview cut-offs of a filed coin: a number at or below low + width * fraction takes the lamp; later
// cut-offs override earlier ones.
struct Cut {
  // Fractions must fall from entry to entry, because a low number passes all the cut-offs and the
  // last one passed decides the lamp.
  float fraction;
  int lamp;
  LampEffect effect;
};
constexpr Cut kBellCuts[] = {
    {0.3f, 2, LampEffect::None}, {0.2f, 60, LampEffect::None}, {0.1f, 50, LampEffect::None}};
// With the default band 4501..4800, numbers up to 4740 flash white, up to 4710 are blue, up to
// 4680 yellow and up to 4650 green; 4741..4800 keep lamp 1.
constexpr Cut kWaterMCuts[] = {{0.8f, 2, LampEffect::None},
                               {0.7f, 60, LampEffect::None},
                               {0.6f, 50, LampEffect::None},
                               {0.5f, 40, LampEffect::None}};
constexpr Cut kCherriesCuts[] = {{0.9f, 2, LampEffect::None},
                                 {0.8f, 60, LampEffect::None},
                                 {0.7f, 50, LampEffect::None},
                                 {0.6f, 40, LampEffect::None},
                                 {0.5f, 30, LampEffect::Red}};
constexpr Cut kWaterM1Cuts[] = {{0.9f, 2, LampEffect::None},
                                {0.8f, 60, LampEffect::None},
                                {0.7f, 50, LampEffect::None},
                                {0.6f, 40, LampEffect::None}};
// For the default bar band 5051..5080, 5051..5053 preview as rainbow and 5054..5059 as red, while
// 5078..5080 pass no cut-off and look like a losing number.
constexpr Cut kBonusCuts[] = {{0.9f, 2, LampEffect::None},  {0.8f, 60, LampEffect::None},
                              {0.7f, 50, LampEffect::None}, {0.5f, 40, LampEffect::None},
                              {0.3f, 30, LampEffect::Red},  {0.1f, 100, LampEffect::Star}};

// Replay has no cut-offs because PreviewOf handles it separately; Above and Empty get none, so
// their preview stays at lamp 1.
std::span<const Cut> CutsOf(Band inBand) {
  switch (inBand) {
    case Band::Bell:
      return kBellCuts;
    case Band::WaterM:
      return kWaterMCuts;
    case Band::Cherries:
    case Band::Cherries1:
      return kCherriesCuts;
    case Band::WaterM1:
      return kWaterM1Cuts;
    case Band::Bar:
    case Band::Seven:
    case Band::Seven1:
      return kBonusCuts;
    default:
      return {};
  }
}

}  // namespace

int BandWidth(const LotteryTable& inTable, Band inBand) {
  switch (inBand) {
    case Band::Replay:
      return inTable.replay;
    case Band::Bell:
      return inTable.bell;
    case Band::WaterM:
      return inTable.waterM;
    case Band::Cherries:
      return inTable.cherries;
    case Band::WaterM1:
      return inTable.waterM1;
    case Band::Cherries1:
      return inTable.cherries1;
    case Band::Bar:
      return inTable.bar;
    case Band::Seven:
      return inTable.seven;
    case Band::Seven1:
      return inTable.seven1;
    default:
      return 0;
  }
}

// Above and Empty match no entry, so for them the result is the sum of all widths, 5140 by
// default.
int BandLow(const LotteryTable& inTable, Band inBand) {
  int low = 0;
  for (Band band : kBands) {
    if (band == inBand) return low;
    low += BandWidth(inTable, band);
  }
  return low;
}

// Upper ends are inclusive: by default 2500 is still Replay and 2501 is the first Bell. A band of
// width 0 leaves the running sum unchanged and so takes no number.
Band BandOf(const LotteryTable& inTable, int inNumber) {
  if (inNumber <= 0) return Band::Empty;
  int low = 0;
  for (Band band : kBands) {
    low += BandWidth(inTable, band);
    if (inNumber <= low) return band;
  }
  return Band::Above;
}

bool IsFruitBand(Band inBand) {
  return inBand == Band::WaterM || inBand == Band::Cherries || inBand == Band::WaterM1 ||
         inBand == Band::Cherries1;
}

// NearMiss is never returned, since no band stands for it; a caller that wants one has to choose
// that role itself.
int RoleOfBand(Band inBand) {
  switch (inBand) {
    case Band::Replay:
      return RoleCode::Replay;
    case Band::Bell:
      return RoleCode::Bell;
    case Band::WaterM:
      return RoleCode::WaterM;
    case Band::Cherries:
      return RoleCode::Cherries;
    case Band::WaterM1:
      return RoleCode::WaterM1;
    case Band::Cherries1:
      return RoleCode::Cherries1;
    case Band::Bar:
      return RoleCode::Bar;
    case Band::Seven:
      return RoleCode::Seven;
    case Band::Seven1:
      return RoleCode::Seven1;
    default:
      return RoleCode::Lose;
  }
}

int PayoutOf(const LotteryTable& inTable, int inRole) {
  switch (inRole) {
    case RoleCode::Replay:
      return inTable.replayPayout;
    case RoleCode::Bell:
      return inTable.bellPayout;
    case RoleCode::WaterM:
      return inTable.waterMPayout;
    case RoleCode::WaterM1:
      return inTable.waterM1Payout;
    case RoleCode::Cherries:
      return inTable.cherriesPayout;
    case RoleCode::Cherries1:
      return inTable.cherries1Payout;
    case RoleCode::Bar:
      return inTable.barPayout;
    case RoleCode::Seven:
      return inTable.sevenPayout;
    case RoleCode::Seven1:
      return inTable.seven1Payout;
    default:
      return 0;
  }
}

// NearMiss has no case here and gets the default 3 seconds, whereas a start at once gives it 5; a
// bar also differs, 14 against 15.
float QueuedEndDeray(int inRole) {
  switch (inRole) {
    case RoleCode::Seven:
    case RoleCode::Seven1:
      return 16.0f;
    case RoleCode::Bar:
      return 14.0f;
    default:
      return 3.0f;
  }
}

float ImmediateEndDeray(int inRole) {
  switch (inRole) {
    case RoleCode::Seven:
    case RoleCode::Seven1:
      return 16.0f;
    case RoleCode::Bar:
      return 15.0f;
    case RoleCode::NearMiss:
      return 5.0f;
    default:
      return 3.0f;
  }
}

int BonusPercentOf(const LotteryTable& inTable, Band inBand) {
  switch (inBand) {
    case Band::WaterM:
      return inTable.waterMBonusP;
    case Band::Cherries:
      return inTable.cherriesBonusP;
    case Band::WaterM1:
      return inTable.waterM1BonusP;
    case Band::Cherries1:
      return inTable.cherries1BonusP;
    default:
      return 0;
  }
}

int ChancePercentOf(const LotteryTable& inTable, Band inBand) {
  switch (inBand) {
    case Band::WaterM:
      return inTable.waterMChanceP;
    case Band::Cherries:
      return inTable.cherriesChanceP;
    case Band::WaterM1:
      return inTable.waterM1ChanceP;
    case Band::Cherries1:
      return inTable.cherries1ChanceP;
    default:
      return 0;
  }
}

bool ChanceTest(const LotteryTable& inTable, int inNumber) {
  const Band band = BandOf(inTable, inNumber);
  if (!IsFruitBand(band)) return false;
  const int offset = inNumber - BandLow(inTable, band);
  // Offsets start at 1 and the comparison is strict, after an integer division that drops the
  // remainder. For default WaterM the limit is 300 * 20 / 100 = 60, so offsets 1..59, numbers
  // 4501..4559, pass.
  return offset < BandWidth(inTable, band) * ChancePercentOf(inTable, band) / 100;
}

std::span<const LadderStep> ImmediateLadder(Band inBand) {
  switch (inBand) {
    case Band::Replay:
      return kReplayLadder;
    case Band::Bell:
      return kBellLadder;
    case Band::WaterM:
    case Band::WaterM1:
      return kWaterMLadder;
    case Band::Cherries:
    case Band::Cherries1:
      return kCherriesLadder;
    case Band::Bar:
    case Band::Seven:
      return kBarSevenLadder;
    case Band::Seven1:
      return kSeven1Ladder;
    default:
      return {};
  }
}

std::span<const LadderStep> BonusLadder() {
  return kBonusLadder;
}

std::span<const LadderStep> NearMissLadder() {
  return kNearMissLadder;
}

// inHead is the lottery number of the head, not a slot index. An empty result carries odds 0, so
// the odds may be used only after a step has matched.
NowStepUp QueuedNowStepUp(Band inBand, int inHead) {
  switch (inBand) {
    case Band::Replay:
      // Inside the replay band this excludes just number 1, which PreviewOf and MovingStepUp leave
      // out as well.
      if (inHead < 2) return {};
      return {kReplaySteps, 10};
    case Band::Bell:
      return {kBellSteps, 10};
    case Band::WaterM:
      return {kWaterMSteps, 5};
    case Band::Cherries:
      return {kCherriesSteps, 5};
    case Band::WaterM1:
      return {kWaterMSteps, 4};
    case Band::Cherries1:
      return {kCherriesSteps, 4};
    case Band::Bar:
    case Band::Seven:
    case Band::Seven1:
    // A losing number shares the steps of the bonus bands, so its lamp can climb as far as rainbow
    // if it already holds 2 or more.
    case Band::Above:
      return {kAboveSteps, 4};
    case Band::Empty:
      return {};
  }
  return {};
}

NowStepUp MovingStepUp(Band inBand, int inNumber, int inSlot) {
  // Slots 0..4 step up more readily. A WaterM entry at lamp 2 has 1 in 5 to turn blue on moving
  // into slot 5, then 1 in 3 on moving into slot 4.
  const bool front = inSlot <= 4;
  switch (inBand) {
    case Band::Replay:
      if (inNumber < 2) return {};
      return {kReplaySteps, front ? 3 : 10};
    case Band::Bell:
      return {kBellSteps, front ? 3 : 10};
    case Band::WaterM:
      return {kWaterMSteps, front ? 3 : 5};
    case Band::Cherries:
      return {kCherriesSteps, front ? 3 : 5};
    case Band::WaterM1:
      return {kWaterMSteps, front ? 2 : 4};
    case Band::Cherries1:
      return {kCherriesSteps, front ? 2 : 4};
    case Band::Above:
      return {kAboveSteps, front ? 2 : 4};
    default:
      // Bonus-band entries keep the lamp their preview gave them; a free slot has no band.
      return {};
  }
}

Preview PreviewOf(const LotteryTable& inTable, int inNumber) {
  Preview preview;
  const Band band = BandOf(inTable, inNumber);
  if (band == Band::Replay) {
    if (inNumber < 2) return preview;
    // Both limits are exclusive and the narrower test comes second so that it wins: with replay at
    // 2500, numbers 2..249 get 60, 250..499 get 2 and the rest keep 1.
    if (inNumber < inTable.replay / 5) preview.lamp = 2;
    if (inNumber < inTable.replay / 10) preview.lamp = 60;
    return preview;
  }
  // Single precision places the cut-offs: 5137 is the last number under the 0.9 cut of the default second
  // seven band.
  const float low = static_cast<float>(BandLow(inTable, band));
  const float width = static_cast<float>(BandWidth(inTable, band));
  for (const Cut& cut : CutsOf(band)) {
    if (static_cast<float>(inNumber) > low + width * cut.fraction) continue;
    preview.lamp = cut.lamp;
    // The flags add up while the lamp is overwritten, so a number under the 0.1 bonus cut, such as
    // 5112, ends with lamp 100 and both red and star set.
    if (cut.effect == LampEffect::Red) preview.red = true;
    if (cut.effect == LampEffect::Star) preview.star = true;
  }
  // Must follow the loop, which has already given this number lamp 50 through the 0.1 bell cut.
  // The test relies on Bell lying directly after Replay: 2501 by default.
  if (band == Band::Bell && inNumber == inTable.replay + 1) {
    preview.pendingBonus = true;
    preview.lamp = 30;
    preview.red = true;
  }
  return preview;
}

}  // namespace velmora
