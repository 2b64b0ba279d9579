#include "bank/CoinHolder.h"

#include <cstdint>
#include <string>

#include "bank/Saturate.h"
#include "bank/StoredKeys.h"
#include "platform/Log.h"
#include "platform/Store.h"

namespace velmora {

namespace {
constexpr int kLendBlock = 200;
constexpr float kGiveMeCoinDeray = 1.0f;
}  // namespace

CoinHolder::CoinHolder() {
  // A scheduled run clears the pending flag, so an empty bank keeps at most one offer waiting.
  RegisterOperation("OnGiveMeCoinPanel", [this] {
    giveMeCoinScheduledFlg = false;
    OnGiveMeCoinPanel();
  });
  RegisterOperation("GetCoin", [this] { GetCoin(); });
  RegisterOperation("RepaymentCoin", [this] { RepaymentCoin(); });
  RegisterOperation("SaveCoinHolder", [this] { SaveCoinHolder(); });
  RegisterOperation("EndGame", [this] { EndGame(); });
  RegisterOperation("OpenCoinData", [this] { OpenCoinData(); });
  RegisterOperation("DataDelete", [this] { DataDelete(); });
}

void CoinHolder::OnCreate() {
  if (giveMeCoinPanel != nullptr) giveMeCoinPanel->SetActive(false);
  OpenCoinData();
  // Until the first frame the debt reads as a plain number.
  SetText(coinAmountText, std::to_string(coin));
  SetText(debtCoinText, std::to_string(debtCoin));
}

void CoinHolder::OnFrame() {
  SetText(coinAmountText, std::to_string(coin));
  // The debt shows as the negative number itself: "-" + text made GCC 12 at -O3 warn falsely (-Wrestrict).
  SetText(debtCoinText, debtCoin <= 0 ? std::string() : std::to_string(-static_cast<int64_t>(debtCoin)));
  if (coin <= 0 && !giveMeCoinScheduledFlg) {
    giveMeCoinScheduledFlg = true;
    Schedule("OnGiveMeCoinPanel", kGiveMeCoinDeray);
  }
}

void CoinHolder::OnAppLeave() {
  EndGame();
}

void CoinHolder::AddCoin(int amount) {
  coin = SaturatingAdd(coin, amount);
}

void CoinHolder::ConsumeCoin() {
  if (coin > 0) --coin;
}

void CoinHolder::AddDebtCoin(int amount) {
  debtCoin = SaturatingAdd(debtCoin, amount);
}

void CoinHolder::OnGiveMeCoinPanel() {
  if (coin <= 0 && giveMeCoinPanel != nullptr) giveMeCoinPanel->SetActive(true);
}

void CoinHolder::GetCoin() {
  if (coin < kLendBlock) {
    coin += kLendBlock;  // below 200, so no overflow
    debtCoin = SaturatingAdd(debtCoin, kLendBlock);
    WriteBank();
  }
  if (giveMeCoinPanel != nullptr) giveMeCoinPanel->SetActive(false);
}

void CoinHolder::RepaymentCoin() {
  coin = SaturatingSub(coin, debtCoin);
  debtCoin = 0;
  KeyValueStore& store = GetStore();
  store.SetInt(key::kCoinHolder, coin);
  store.SetInt(key::kDebtCoin, debtCoin);
  store.Flush();
}

void CoinHolder::SaveCoinHolder() {
  GetStore().SetInt(key::kCoinHolder, coin);
  GetStore().Flush();
}

void CoinHolder::EndGame() {
  WriteBank();
}

void CoinHolder::OpenCoinData() {
  KeyValueStore& store = GetStore();
  coin = store.GetInt(key::kCoinHolder, key::kCoinHolderDefault);
  debtCoin = store.GetInt(key::kDebtCoin, key::kDebtCoinDefault);
  if (coin <= 0) {
    // Whole blocks until at least one coin is in the bank. In 64 bits: the lowest stored count has no
    // positive 32-bit counterpart, and the debt may already be near the top.
    const int64_t blocks = -static_cast<int64_t>(coin) / kLendBlock + 1;
    coin = static_cast<int>(coin + kLendBlock * blocks);
    debtCoin = ClampToInt32(debtCoin + kLendBlock * blocks);
  }
  WriteBank();
}

void CoinHolder::DataDelete() {
  GetStore().DeleteKey(key::kCoinHolder);
  GetStore().DeleteKey(key::kDebtCoin);
  GetLog().Write("データを消したよ");
  OpenCoinData();
}

void CoinHolder::WriteBank() {
  KeyValueStore& store = GetStore();
  store.SetInt(key::kDebtCoin, debtCoin);
  store.SetInt(key::kCoinHolder, coin);
  store.Flush();
}

}  // namespace velmora
