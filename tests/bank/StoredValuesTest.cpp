#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <climits>
#include <filesystem>
#include <string>
#include <vector>

#include "bank/CoinHolder.h"
#include "bank/StoredKeys.h"
#include "platform/Log.h"
#include "platform/sqlite/SqliteStore.h"
#include "support/TestEngine.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;

struct OddValueCase {
  const char* key;
  const char* stored;  ///< the SQL literal an earlier build, another tool or damage left in the file
  int coin;            ///< the bank once the game scene opened it
  int debt;
  const char* lineSays;  ///< what the one line tells the player; null when the value is read as it is
};

// Odd values under the bank's keys, read by the real bank on the real store: none silently becomes a new
// bank, and every value changed on the way in is named.
TEST(StoredValuesTest, OddValuesUnderTheBankKeysAreReadAsNumbersAndNeverResetUnsaid) {
  const OddValueCase cases[] = {
      {key::kCoinHolder, "2147483648", INT_MAX, 0, "\"CoinHolder\" was 2147483648"},
      {key::kCoinHolder, "9223372036854775807", INT_MAX, 0, "reads as 2147483647"},
      {key::kCoinHolder, "-9223372036854775808", 152, INT_MAX, "reads as -2147483648"},
      {key::kCoinHolder, "1234.0", 1234, 0, nullptr},
      {key::kCoinHolder, "1234.5", 1234, 0, "was 1234.5"},
      {key::kCoinHolder, "1e308", INT_MAX, 0, "was 1e+308"},
      {key::kCoinHolder, "9e999", INT_MAX, 0, "was inf"},
      {key::kCoinHolder, "-9e999", 152, INT_MAX, "was -inf"},
      {key::kCoinHolder, "'lots'", 200, 0, "unreadable values under \"CoinHolder\""},
      {key::kCoinHolder, "x'00ff'", 200, 0, "unreadable values under \"CoinHolder\""},
      {key::kDebtCoin, "2147483648", 200, INT_MAX, "\"DebtCoin\" was 2147483648"},
      {key::kDebtCoin, "400.0", 200, 400, nullptr},
  };
  const fs::path dir = fs::temp_directory_path() / ("velmora-odd-values-" + std::to_string(getpid()));
  for (const OddValueCase& c : cases) {
    SCOPED_TRACE(std::string(c.key) + " stored as " + c.stored);
    fs::remove_all(dir);
    fs::create_directories(dir);
    Log log;
    std::vector<std::string> lines;
    log.SetSink([&](std::string_view inLine) { lines.emplace_back(inLine); });
    OpenProgressStore(dir, log);
    sqlite3* db = nullptr;
    sqlite3_open((dir / "progress.db").c_str(), &db);
    const std::string insert = "INSERT INTO kv VALUES ('" + std::string(c.key) + "', " + c.stored + ")";
    ASSERT_EQ(sqlite3_exec(db, insert.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);

    auto store = OpenProgressStore(dir, log);
    test::TestEngine engine(store.get());
    CoinHolder* bank = nullptr;
    engine.Load("GameScene", [&](Scene& scene) {
      bank = &scene.CreateObject("GameController").AddComponent<CoinHolder>();
    });
    EXPECT_EQ(bank->GetCoinAmount(), c.coin);
    EXPECT_EQ(bank->GetNumberDebtCoin(), c.debt);
    if (c.lineSays != nullptr) {
      ASSERT_EQ(lines.size(), 1u);
      EXPECT_NE(lines[0].find(c.lineSays), std::string::npos) << lines[0];
    } else {
      EXPECT_TRUE(lines.empty()) << lines.front();
    }
  }
  fs::remove_all(dir);
}

}  // namespace
}  // namespace velmora
