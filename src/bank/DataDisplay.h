#pragma once

#include <array>
#include <vector>

#include "platform/Component.h"

namespace velmora {

class CoinHolder;

/// Fills the game scene's data panel with the visit's numbers: coins and debt, games, bonuses by kind, and
/// the current run and the last five runs as bar graphs of 20 games a segment. It keeps counting while the
/// panel is hidden; nothing is stored.
class DataDisplay : public Component {
 public:
  static constexpr int kMaxSegments = 25;
  static constexpr int kGamesPerSegment = 20;
  static constexpr int kRunSlots = 10;

  DataDisplay();

  void OnCreate() override;
  void OnFrame() override;

  void GameAdd();     ///< one settled game
  void GameAdd10();   ///< ten games at once
  void GameAdd100();  ///< a hundred games at once
  /// A bonus of kind 1 bar, 2 seven or 3 second seven ended the current run; any other kind still ends it.
  void BonusAdd(int type);
  /// Closes the current run: the history moves one row on and the rows are redrawn.
  void NextGame();
  /// Switches off every bar segment and hides every bonus picture; texts stay.
  void BarGraphReset();

  /// Segments a run of n games lights: one per 20 games begun, uncapped (above 25 the bar is full).
  static int BarLength(int inGames);

  Object* coinText = nullptr;
  Object* debtCoinText = nullptr;
  Object* totalGameText = nullptr;
  Object* barTotalText = nullptr;
  Object* sevenTotalText = nullptr;
  Object* seven2TotalText = nullptr;
  Object* repaymentButton = nullptr;  ///< bound to the bank's RepaymentCoin
  Object* dataNowText = nullptr;      ///< the current run
  std::vector<Object*> dataNowRod;    ///< its segments; the last one blinks when the bar is full
  // History rows 1 (newest) to 5: count text, pictures of bonus kinds 1, 2, 3, bar segments.
  Object* data1Text = nullptr;
  Object* data2Text = nullptr;
  Object* data3Text = nullptr;
  Object* data4Text = nullptr;
  Object* data5Text = nullptr;
  std::vector<Object*> data1BonusImage;
  std::vector<Object*> data2BonusImage;
  std::vector<Object*> data3BonusImage;
  std::vector<Object*> data4BonusImage;
  std::vector<Object*> data5BonusImage;
  std::vector<Object*> data1Rod;
  std::vector<Object*> data2Rod;
  std::vector<Object*> data3Rod;
  std::vector<Object*> data4Rod;
  std::vector<Object*> data5Rod;

 private:
  struct Row {
    Object* text;
    std::vector<Object*>& bonusImage;
    std::vector<Object*>& rod;
    int& length;
  };
  Row GetRow(int inRow);  ///< inRow = 1..5
  void AddGames(int inGames);
  void Blink(std::vector<Object*>& ioRod, int inLength);

  CoinHolder* coinHolder = nullptr;
  int totalGame = 0;
  std::array<int, kRunSlots> game{};       ///< slot 0 the current run, 1..5 the last five runs
  std::array<int, kRunSlots> bonusType{};  ///< the bonus kind that ended the run in the same slot
  int barTotal = 0;
  int sevenTotal = 0;
  int seven2Total = 0;
  int rod1 = 0;  ///< bar lengths of rows 1..5 as last computed
  int rod2 = 0;
  int rod3 = 0;
  int rod4 = 0;
  int rod5 = 0;
  float time2 = 0.0f;  ///< blink clock of full bars (s)
};

}  // namespace velmora
