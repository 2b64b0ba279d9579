#pragma once

#include "platform/Component.h"

namespace velmora {

/// The player's coin bank in the game scene: coins to drop and coins borrowed (the debt). An empty bank is
/// refilled in blocks of 200 borrowed coins; both counts are kept in the store.
class CoinHolder : public Component {
 public:
  CoinHolder();

  void OnCreate() override;
  void OnFrame() override;
  /// Leaving the app without the fade keeps the bank as the fade would.
  void OnAppLeave() override;

  void AddCoin(int amount);  ///< saturates at the 32-bit limits
  /// Spends one coin; an empty bank spends nothing.
  void ConsumeCoin();
  int GetCoinAmount() const { return coin; }
  int GetNumberCoin() const { return coin; }
  int GetNumberDebtCoin() const { return debtCoin; }
  void AddDebtCoin(int amount);  ///< saturates at the 32-bit limits
  /// Shows the refill offer while the bank is empty.
  void OnGiveMeCoinPanel();
  /// The refill offer's button: lends 200 coins when the bank holds fewer than 200, and hides the offer.
  void GetCoin();
  /// Pays the whole debt back from the coins.
  void RepaymentCoin();
  void SaveCoinHolder();
  /// Writes coins and debt and flushes; the scene fade calls it before leaving the game scene.
  void EndGame();
  /// Loads the bank from the store, lends when it is empty, and writes both counts back.
  void OpenCoinData();
  /// Forgets the stored bank and opens a fresh one.
  void DataDelete();

  Object* coinAmountText = nullptr;   ///< shows the coins
  Object* debtCoinText = nullptr;     ///< shows the debt as "-N", empty without debt
  Object* giveMeCoinPanel = nullptr;  ///< the refill offer
  Object* field = nullptr;  ///< carries what is saved with the bank (SavedWithBank): the pieces on the field
  float autoSaveInterval =
      0.0f;  ///< seconds; while the bank or debt has changed it is saved this often (0: never)

 private:
  void WriteBank();
  /// The end of every save of the bank, all of which write the coins: what is saved with it, then the flush.
  void Commit();
  void AutoSave();

  int savedCoin = 0;       ///< the counts as last saved
  int savedDebtCoin = 0;   ///< set by the saves that write the debt
  float sinceSave = 0.0f;  ///< seconds since the last save

  int coin = 200;
  int debtCoin = 0;
  bool giveMeCoinScheduledFlg = false;  ///< a run of OnGiveMeCoinPanel is waiting
};

}  // namespace velmora
