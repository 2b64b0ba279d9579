#pragma once

#include <array>
#include <span>

namespace velmora {

/// The combination a game's reels must show, passed to the reel sequence as `roleFlg`.
namespace RoleCode {
enum : int {
  Lose = 0,
  NearMiss = 1,
  Seven = 10,
  Seven1 = 11,
  Bar = 20,
  Cherries = 30,
  Cherries1 = 31,
  WaterM = 40,
  WaterM1 = 41,
  Bell = 50,
  Replay = 60,
};
}  // namespace RoleCode

/// The kind of piece that passes the start hole.
namespace ObjectType {
enum : int { Coin = 1, GreenGem = 2, RedGem = 3 };
}  // namespace ObjectType

/// Lamp codes in the lottery's order of rising expectation: off, white, white flash, blue, yellow, green,
/// red, rainbow. One rung up from a code is the next entry.
inline constexpr std::array<int, 8> kLEDState{0, 1, 2, 60, 50, 40, 30, 100};

/// How the numbers 1..`denominator` of a draw are divided among the roles, what each pays and how likely the
/// chance zone and a pending bonus are. The scene may set other values; these are the game's defaults.
struct LotteryTable {
  int denominator = 20000;  ///< a lottery number is drawn 1..denominator

  // Band widths, laid end to end from 1 in this order; numbers above them lose.
  int replay = 2500;
  int bell = 2000;
  int waterM = 300;
  int cherries = 100;
  int waterM1 = 100;
  int cherries1 = 50;
  int bar = 30;
  int seven = 30;
  int seven1 = 30;

  // Payout units passed to the reel sequence for each role (two coins per unit).
  int replayPayout = 1;
  int bellPayout = 4;
  int waterMPayout = 4;
  int waterM1Payout = 4;
  int cherriesPayout = 2;
  int cherries1Payout = 1;
  int barPayout = 50;
  int sevenPayout = 100;
  int seven1Payout = 100;

  // Percentage of a fruit band, from its low end, whose numbers start the chance zone.
  int waterMChanceP = 20;
  int cherriesChanceP = 5;
  int waterM1ChanceP = 70;
  int cherries1ChanceP = 10;

  // Percent chance that a fruit game inside the chance zone sets a pending bonus.
  int waterMBonusP = 3;
  int cherriesBonusP = 10;
  int waterM1BonusP = 20;
  int cherries1BonusP = 60;

  int chanceGameMax = 50;  ///< a chance-zone count is drawn (chanceGameMin + 1)..chanceGameMax
  int chanceGameMin = 20;

  int barBonusGame = 10;     ///< bonus games a bar gives
  int sevenBonusGame = 20;   ///< bonus games a seven gives
  int seven1BonusGame = 40;  ///< bonus games a second seven gives
};

/// The bands of the table in their fixed order, then the numbers above them and the free slot (number 0).
enum class Band { Replay, Bell, WaterM, Cherries, WaterM1, Cherries1, Bar, Seven, Seven1, Above, Empty };

inline constexpr int kBandCount = 9;  ///< Replay .. Seven1

int BandWidth(const LotteryTable& inTable, Band inBand);
/// Sum of the widths before the band: its numbers are low + 1 .. low + width.
int BandLow(const LotteryTable& inTable, Band inBand);
/// The band a lottery number lies in; 0 and below is a free slot, numbers past the last band are Above.
Band BandOf(const LotteryTable& inTable, int inNumber);
bool IsFruitBand(Band inBand);

/// The role a band plays; Lose for Above and Empty.
int RoleOfBand(Band inBand);
/// What the table pays for a role; 0 for the losing roles.
int PayoutOf(const LotteryTable& inTable, int inRole);
/// End delay (seconds) of a role started from the queue and of one started at once.
float QueuedEndDeray(int inRole);
float ImmediateEndDeray(int inRole);

/// Pending-bonus percentage and chance-zone percentage of a fruit band (0 for other bands).
int BonusPercentOf(const LotteryTable& inTable, Band inBand);
int ChancePercentOf(const LotteryTable& inTable, Band inBand);
/// Whether a fruit-band number lies in the low part of its band that starts the chance zone.
bool ChanceTest(const LotteryTable& inTable, int inNumber);

/// The effect a lamp change fires at its lamp.
enum class LampEffect { None, Red, Star };

/// One rung of a now-lamp ladder: a 1-in-`odds` chance gives lamp `to` and fires `effect`.
struct LadderStep {
  int to;
  int odds;
  LampEffect effect;
};

/// One step-up of a lamp that holds `from`: a chance gives `to` and fires `effect`.
struct StepUp {
  int from;
  int to;
  LampEffect effect;
};

/// The now-lamp ladder of a game started at once, by band; the first step whose chance comes up wins.
std::span<const LadderStep> ImmediateLadder(Band inBand);
/// The ladder of a bonus started at once because the pending-bonus countdown reached 0.
std::span<const LadderStep> BonusLadder();
/// The ladder of a near miss started at once.
std::span<const LadderStep> NearMissLadder();

/// The now-lamp step-up of a start from the queue: the head's lamp is compared with each `from`, and the
/// matching step draws with 1-in-`odds`.
struct NowStepUp {
  std::span<const StepUp> steps;
  int odds = 0;
};
NowStepUp QueuedNowStepUp(Band inBand, int inHead);

/// The step-up of a reservation moving into slot `inSlot`: steps and the 1-in-k odds of that slot.
NowStepUp MovingStepUp(Band inBand, int inNumber, int inSlot);

/// The lamp a filed coin starts with, and what else its number brings.
struct Preview {
  int lamp = 1;
  bool red = false;           ///< fire the red effect at the slot
  bool star = false;          ///< fire the star effect at the slot (after the red one)
  bool pendingBonus = false;  ///< the number is the first of the bell band: a bonus becomes pending
};
Preview PreviewOf(const LotteryTable& inTable, int inNumber);

}  // namespace velmora
