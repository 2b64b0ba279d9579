/*
 * Counts the visit's games and bonuses in memory and shows them beside the bank's numbers, which
 * are read from the CoinHolder on every frame. Games add to slot 0; BonusAdd marks that slot with
 * its kind and calls NextGame, which moves the slots on and redraws the five history rows. OnFrame
 * refreshes the texts and the current bar, and blinks overfull bars by one shared clock. OnCreate
 * must run before OnFrame, as it finds the CoinHolder.
 */
#include "bank/DataDisplay.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "bank/CoinHolder.h"
#include "bank/Saturate.h"
#include "platform/Assert.h"

namespace velmora {

namespace {

constexpr float kBlinkHalfPeriod = 0.5f;  // s
constexpr float kBlinkPeriod = 1.0f;      // s

// Segments are only switched on here; BarGraphReset switches them off.
void LightSegments(std::vector<Object*>& ioRod, int inLength) {
  // The rod's own size is a limit too, so a rod with fewer segments is not overrun: a length of 30
  // on a rod of 25 lights 25.
  const int lit = std::min({inLength, DataDisplay::kMaxSegments, static_cast<int>(ioRod.size())});
  for (int i = 0; i < lit; ++i)
    ioRod[i]->SetActive(true);
}

}  // namespace

DataDisplay::DataDisplay() {
  RegisterOperation("GameAdd", [this] { GameAdd(); });
  RegisterOperation("GameAdd10", [this] { GameAdd10(); });
  RegisterOperation("GameAdd100", [this] { GameAdd100(); });
  RegisterOperation("NextGame", [this] { NextGame(); });
  RegisterOperation("BarGraphReset", [this] { BarGraphReset(); });
}

int DataDisplay::BarLength(int inGames) {
  // Integer division: 0 to 19 games give 1, 20 give 2, 480 to 499 give 25. From 500 games the
  // length is 26, which is what makes the bar blink.
  return inGames / kGamesPerSegment + 1;
}

void DataDisplay::OnCreate() {
  coinHolder = GetComponent<CoinHolder>();
  VELMORA_ASSERT(coinHolder != nullptr,
                 "DataDisplay shows the bank of its own object: add a CoinHolder to it");
  if (repaymentButton != nullptr) repaymentButton->SetActive(false);
  totalGame = 0;
  game.fill(0);
  bonusType.fill(0);
  barTotal = 0;
  sevenTotal = 0;
  seven2Total = 0;
  time2 = 0.0f;
  BarGraphReset();
}

void DataDisplay::OnFrame() {
  const int coins = coinHolder->GetNumberCoin();
  const int debt = coinHolder->GetNumberDebtCoin();
  if (repaymentButton != nullptr) {
    // Hidden first and shown again in the same frame if the debt can be paid: with a debt of 200,
    // 201 coins keep the button hidden and 202 show it.
    if (debt >= 0) repaymentButton->SetActive(false);
    // Repaying must leave at least two coins; the difference is taken in 64 bits as both may be extreme.
    if (debt != 0 && static_cast<int64_t>(coins) - debt > 1) repaymentButton->SetActive(true);
  }
  time2 += GetFrameTime();
  SetText(coinText, std::to_string(coins));
  SetText(debtCoinText, std::to_string(debt));
  SetText(totalGameText, std::to_string(totalGame));
  SetText(dataNowText, std::to_string(game[0]));
  const int nowLength = BarLength(game[0]);
  // Lighting comes before blinking, since it switches the last segment of a full bar on again; the
  // other way round its dark half would not be seen.
  LightSegments(dataNowRod, nowLength);
  Blink(dataNowRod, nowLength);
  // NextGame has already lit these rows, so only their last segments need work here.
  for (int k = 1; k <= 5; ++k) {
    Row row = GetRow(k);
    Blink(row.rod, row.length);
  }
  // Wrapped after all bars have used the clock, so they blink in step.
  if (time2 > kBlinkPeriod) time2 = 0.0f;
}

void DataDisplay::GameAdd() {
  AddGames(1);
}

void DataDisplay::GameAdd10() {
  AddGames(10);
}

void DataDisplay::GameAdd100() {
  AddGames(100);
}

void DataDisplay::BonusAdd(int type) {
  // Stored before NextGame, which carries it to slot 1 together with the run's games.
  bonusType[0] = type;
  switch (type) {
    case 1:
      barTotal = SaturatingAdd(barTotal, 1);
      break;
    case 2:
      sevenTotal = SaturatingAdd(sevenTotal, 1);
      break;
    case 3:
      seven2Total = SaturatingAdd(seven2Total, 1);
      break;
    default:
      break;
  }
  SetText(barTotalText, std::to_string(barTotal));
  SetText(sevenTotalText, std::to_string(sevenTotal));
  SetText(seven2TotalText, std::to_string(seven2Total));
  NextGame();
}

void DataDisplay::NextGame() {
  // Copied from the oldest slot down, so no value is overwritten before it has moved. Slots
  // holding 35, 12 become 0, 35, 12, and what was in the last slot drops out.
  for (int j = kRunSlots - 1; j >= 1; --j) {
    game[j] = game[j - 1];
    bonusType[j] = bonusType[j - 1];
  }
  game[0] = 0;
  bonusType[0] = 0;
  // Lighting only switches segments on, so a longer bar from the row's previous run has to be
  // cleared first.
  BarGraphReset();
  for (int k = 1; k <= 5; ++k) {
    if (game[k] == 0) continue;
    Row row = GetRow(k);
    SetText(row.text, std::to_string(game[k]));
    const int type = bonusType[k];
    // Kinds 1 to 3 use pictures 0 to 2; another kind, or a row with too few pictures, shows none.
    if (type >= 1 && type <= 3 && type <= static_cast<int>(row.bonusImage.size()))
      row.bonusImage[type - 1]->SetActive(true);
    // Writes through the reference into rod1 to rod5, where OnFrame finds the length for blinking.
    row.length = BarLength(game[k]);
    LightSegments(row.rod, row.length);
  }
}

void DataDisplay::BarGraphReset() {
  for (Object* segment : dataNowRod)
    segment->SetActive(false);
  for (int k = 1; k <= 5; ++k) {
    Row row = GetRow(k);
    for (Object* segment : row.rod)
      segment->SetActive(false);
    for (Object* picture : row.bonusImage)
      picture->SetActive(false);
  }
}

// The row is a temporary, but its lists and length are references to the members, so changes made
// through it last.
DataDisplay::Row DataDisplay::GetRow(int inRow) {
  switch (inRow) {
    case 1:
      return {data1Text, data1BonusImage, data1Rod, rod1};
    case 2:
      return {data2Text, data2BonusImage, data2Rod, rod2};
    case 3:
      return {data3Text, data3BonusImage, data3Rod, rod3};
    case 4:
      return {data4Text, data4BonusImage, data4Rod, rod4};
    default:
      VELMORA_ASSERT(inRow == 5, "history rows are numbered 1 to 5");
      return {data5Text, data5BonusImage, data5Rod, rod5};
  }
}

void DataDisplay::AddGames(int inGames) {
  game[0] = SaturatingAdd(game[0], inGames);
  totalGame = SaturatingAdd(totalGame, inGames);
}

void DataDisplay::Blink(std::vector<Object*>& ioRod, int inLength) {
  // A length of exactly 25 is full but steady. The check for an empty rod protects the back()
  // calls below.
  if (inLength <= kMaxSegments || ioRod.empty()) return;
  if (time2 > 0.0f && time2 < kBlinkHalfPeriod) ioRod.back()->SetActive(true);
  if (time2 > kBlinkHalfPeriod) ioRod.back()->SetActive(false);
}

}  // namespace velmora
