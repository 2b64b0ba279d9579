/*
 * Keeps lifetime totals in memory and writes them to the store as they grow: bonuses at once,
 * games in batches. OnCreate loads the totals before anything is added to them, and also fills the
 * texts when the scene has them.
 */
#include "bank/DataManagement.h"

#include <string>

#include "bank/Saturate.h"
#include "bank/StoredKeys.h"
#include "platform/Store.h"

namespace velmora {

namespace {
// Games counted per write, which spares the store a flush on every game.
constexpr int kGamesPerWrite = 20;
}

DataManagement::DataManagement() {
  RegisterOperation("DeleteData", [this] { DeleteData(); });
}

void DataManagement::OnCreate() {
  KeyValueStore& store = GetStore();
  count = 0;
  totalGame = store.GetInt(key::kTotalGame, key::kRecordDefault);
  barTotal = store.GetInt(key::kBarTotal, key::kRecordDefault);
  sevenTotal = store.GetInt(key::kSevenTotal, key::kRecordDefault);
  seven1Total = store.GetInt(key::kSeven1Total, key::kRecordDefault);
  // This one text decides for all six: without it the work ends here, with the totals loaded and
  // ready for counting.
  if (coinText == nullptr) return;
  // The data screen shows what was saved, so a bank not yet written counts as 0.
  const auto show = [&store](Object* ioText, const char* inKey) {
    SetText(ioText, std::to_string(store.GetInt(inKey, 0)));
  };
  show(coinText, key::kCoinHolder);
  show(debtCoinText, key::kDebtCoin);
  show(totalGameText, key::kTotalGame);
  show(barTotalText, key::kBarTotal);
  show(sevenTotalText, key::kSevenTotal);
  show(seven1TotalText, key::kSeven1Total);
}

void DataManagement::AddTotalGame() {
  totalGame = SaturatingAdd(totalGame, 1);
  // The count starts at 0 in OnCreate, so games 1 to 19 change only memory and the 20th writes the
  // total. In between, the stored total is up to 19 behind.
  ++count;
  if (count >= kGamesPerWrite) {
    GetStore().SetInt(key::kTotalGame, totalGame);
    GetStore().Flush();
    count = 0;
  }
}

void DataManagement::AddBonusGame(int type) {
  KeyValueStore& store = GetStore();
  switch (type) {
    case 1:
      // Saturating, so a total at the 32-bit limit stays there instead of wrapping to a negative
      // number.
      barTotal = SaturatingAdd(barTotal, 1);
      store.SetInt(key::kBarTotal, barTotal);
      break;
    case 2:
      sevenTotal = SaturatingAdd(sevenTotal, 1);
      store.SetInt(key::kSevenTotal, sevenTotal);
      break;
    case 3:
      seven1Total = SaturatingAdd(seven1Total, 1);
      store.SetInt(key::kSeven1Total, seven1Total);
      break;
    default:
      break;
  }
  store.Flush();
}

void DataManagement::DeleteData() {
  KeyValueStore& store = GetStore();
  // The first two keys are the bank's; once they are gone, CoinHolder loads its own defaults for
  // them.
  for (const char* name : {key::kCoinHolder, key::kDebtCoin, key::kTotalGame, key::kBarTotal,
                           key::kSevenTotal, key::kSeven1Total}) {
    store.DeleteKey(name);
  }
}

}  // namespace velmora
