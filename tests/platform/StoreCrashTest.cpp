#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <random>
#include <string>
#include <thread>

#include "platform/Log.h"
#include "platform/sqlite/SqliteStore.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;

// The child plays the bank's part: it changes the coins, writes them with the debt, flushes, and only then
// reports the flushed value on the pipe. A kill can land anywhere in that cycle.
[[noreturn]] void PlayAndFlush(const fs::path& inDir, int inReportFd, int inStart) {
  Log quiet;
  quiet.SetSink([](std::string_view) {});
  auto store = OpenProgressStore(inDir, quiet);
  for (int coins = inStart + 1;; ++coins) {
    store->SetInt("DebtCoin", coins * 2);
    store->SetInt("CoinHolder", coins);
    store->SetInt("TotalGame", coins / 20 * 20);
    store->Flush();
    if (write(inReportFd, &coins, sizeof(coins)) != sizeof(coins)) _exit(1);
  }
}

bool QuickCheckPasses(const fs::path& inFile) {
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(inFile.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) return false;
  sqlite3_stmt* check = nullptr;
  bool ok = sqlite3_prepare_v2(db, "PRAGMA quick_check", -1, &check, nullptr) == SQLITE_OK &&
            sqlite3_step(check) == SQLITE_ROW &&
            std::string(reinterpret_cast<const char*>(sqlite3_column_text(check, 0))) == "ok";
  sqlite3_finalize(check);
  sqlite3_close(db);
  return ok;
}

TEST(StoreCrashTest, KilledAtRandomMomentsTheStoreHoldsTheLastFlushedBank) {
  const fs::path dir = fs::temp_directory_path() / ("velmora-crash-" + std::to_string(getpid()));
  fs::remove_all(dir);
  std::mt19937 moments(20261222);
  std::uniform_int_distribution<int> microseconds(200, 20000);
  int lastSeen = 0;
  for (int round = 0; round < 200; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    int pipeFds[2];
    ASSERT_EQ(pipe(pipeFds), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      close(pipeFds[0]);
      PlayAndFlush(dir, pipeFds[1], lastSeen);
    }
    close(pipeFds[1]);
    std::this_thread::sleep_for(std::chrono::microseconds(microseconds(moments)));
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    int reported = lastSeen;
    int value = 0;
    while (read(pipeFds[0], &value, sizeof(value)) == sizeof(value))
      reported = value;
    close(pipeFds[0]);

    // On a busy machine the kill can come before the child has opened the store: no file yet, as on a first
    // run, and nothing to check.
    if (fs::exists(dir / "progress.db")) {
      ASSERT_TRUE(QuickCheckPasses(dir / "progress.db"));
    }
    Log log;
    std::vector<std::string> lines;
    log.SetSink([&](std::string_view line) { lines.emplace_back(line); });
    auto store = OpenProgressStore(dir, log);
    EXPECT_TRUE(lines.empty()) << lines.front();
    const int coins = store->GetInt("CoinHolder", 0);
    // The flush after the last report may have committed before the kill; nothing older or half-written.
    EXPECT_TRUE(coins == reported || coins == reported + 1)
        << coins << " stored, " << reported << " reported";
    // A kill before the first flush leaves neither key, and both read as their default 0.
    EXPECT_EQ(store->GetInt("DebtCoin", 0), coins * 2) << "coins and debt are flushed together";
    lastSeen = coins;
  }
  fs::remove_all(dir);
}

}  // namespace
}  // namespace velmora
