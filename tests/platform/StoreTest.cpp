#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/Log.h"
#include "platform/Store.h"
#include "platform/headless/MemoryStore.h"
#include "platform/sqlite/SqliteStore.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;

class StoreFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("velmora-store-" + std::to_string(getpid()) + "-" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
    log.SetSink([this](std::string_view line) { lines.emplace_back(line); });
  }
  void TearDown() override {
    chmod(dir.c_str(), 0755);
    fs::remove_all(dir);
  }
  fs::path File() const { return dir / "progress.db"; }
  std::vector<fs::path> MovedAside() const {
    std::vector<fs::path> found;
    for (const auto& entry : fs::directory_iterator(dir)) {
      if (entry.path().filename().string().find(".damaged-") != std::string::npos)
        found.push_back(entry.path());
    }
    return found;
  }
  void WriteRaw(const std::string& inBytes) const { std::ofstream(File(), std::ios::binary) << inBytes; }

  fs::path dir;
  Log log;
  std::vector<std::string> lines;
};

TEST(MemoryStoreTest, TypedReadsWithDefaultsAndDelete) {
  MemoryStore store;
  EXPECT_EQ(store.GetInt("CoinHolder", 200), 200);
  store.SetInt("CoinHolder", INT_MIN);
  store.SetFloat("FlashingMax", 0.25f);
  EXPECT_EQ(store.GetInt("CoinHolder", 200), INT_MIN);
  EXPECT_EQ(store.GetFloat("FlashingMax", 0.7f), 0.25f);
  EXPECT_EQ(store.GetFloat("CoinHolder", 1.5f), 1.5f) << "a key of the other type reads as absent";
  EXPECT_EQ(store.GetInt("FlashingMax", 3), 3);
  store.DeleteKey("CoinHolder");
  EXPECT_FALSE(store.HasKey("CoinHolder"));
}

TEST_F(StoreFileTest, FlushedValuesReachAnotherProcessUnflushedOnesDoNot) {
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The child writes like a game session and dies without any clean-up.
    Log quiet;
    auto store = OpenProgressStore(dir, quiet);
    store->SetInt("CoinHolder", 1234);
    store->SetFloat("BgmVolume", -12.5f);
    store->SetInt("DebtCoin", 400);
    store->Flush();
    store->SetInt("CoinHolder", 99);  // never flushed
    _exit(0);
  }
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  auto store = OpenProgressStore(dir, log);
  EXPECT_EQ(store->GetInt("CoinHolder", 200), 1234);
  EXPECT_EQ(store->GetInt("DebtCoin", 0), 400);
  EXPECT_EQ(store->GetFloat("BgmVolume", -25.0f), -12.5f);
  EXPECT_TRUE(lines.empty());
}

TEST_F(StoreFileTest, KeysWithQuotesAndDeletesSurviveARestart) {
  {
    auto store = OpenProgressStore(dir, log);
    store->SetInt("it's; DROP TABLE kv; --", 5);
    store->SetInt("TotalGame", 40);
    store->DeleteKey("TotalGame");
    store->Flush();
  }
  auto store = OpenProgressStore(dir, log);
  EXPECT_EQ(store->GetInt("it's; DROP TABLE kv; --", 0), 5);
  EXPECT_FALSE(store->HasKey("TotalGame"));
}

struct DamagedCase {
  const char* reason;
  std::function<void(const fs::path&)> damage;
  bool movedAside;       ///< the file is kept beside, and the game starts from defaults
  int coinsAfter;        ///< what "CoinHolder" reads after the damage
  const char* lineSays;  ///< what the one line tells the player; null when nothing was lost
};

TEST_F(StoreFileTest, DamagedFilesAreMovedAsideAndTheGameStartsFromDefaults) {
  auto garbage = [](const fs::path& file) {
    std::ofstream(file, std::ios::binary) << std::string(8192, '\x5a');
  };
  auto truncated = [](const fs::path& file) {
    fs::resize_file(file, 1000);  // cuts the table's pages off the header
  };
  auto missingWal = [](const fs::path& file) { fs::remove(file.string() + "-wal"); };
  auto textValue = [](const fs::path& file) {
    sqlite3* db = nullptr;
    sqlite3_open(file.c_str(), &db);
    sqlite3_exec(db, "UPDATE kv SET value = 'lots' WHERE key = 'CoinHolder'", nullptr, nullptr, nullptr);
    sqlite3_close(db);
  };
  const DamagedCase cases[] = {
      {"garbage bytes instead of a database", garbage, true, 200, "moved to"},
      {"a truncated file", truncated, true, 200, "moved to"},
      {"a missing -wal file: the flushed bank was checkpointed at close", missingWal, false, 777, nullptr},
      {"a text value is dropped and named, other keys stay", textValue, false, 200,
       "unreadable values under \"CoinHolder\";"},
  };
  for (const DamagedCase& c : cases) {
    SCOPED_TRACE(c.reason);
    fs::remove_all(dir);
    fs::create_directories(dir);
    lines.clear();
    {
      auto store = OpenProgressStore(dir, log);
      store->SetInt("CoinHolder", 777);
      store->SetInt("DebtCoin", 200);
      for (int i = 0; i < 300; ++i)
        store->SetInt("padding" + std::to_string(i), i);
      store->Flush();
    }
    c.damage(File());
    auto store = OpenProgressStore(dir, log);
    ASSERT_NE(store, nullptr);
    EXPECT_EQ(store->GetInt("CoinHolder", 200), c.coinsAfter)
        << "the bank must read as a default, never as garbage";
    if (c.lineSays != nullptr) {
      ASSERT_EQ(lines.size(), 1u);
      EXPECT_NE(lines[0].find(c.lineSays), std::string::npos) << lines[0];
    } else {
      EXPECT_TRUE(lines.empty()) << lines.front();
    }
    if (c.movedAside) {
      EXPECT_EQ(store->GetInt("DebtCoin", 0), 0);
      EXPECT_FALSE(MovedAside().empty());
      store->SetInt("CoinHolder", 5);
      store->Flush();
      EXPECT_EQ(store->GetInt("CoinHolder", 0), 5) << "the fresh file must be usable";
    } else {
      EXPECT_EQ(store->GetInt("DebtCoin", 0), 200);
      EXPECT_TRUE(MovedAside().empty());
    }
    store.reset();
    lines.clear();
    OpenProgressStore(dir, log);
    EXPECT_TRUE(lines.empty()) << "the damage is told once: " << lines.front();
  }
}

TEST_F(StoreFileTest, AFolderThatCannotBeWrittenGivesAStoreInMemoryAndOneLine) {
  if (geteuid() == 0) {
    // Root writes anywhere; a path under a regular file can never be created, whoever runs the test.
    std::ofstream(dir / "plain-file") << "x";
    auto store = OpenProgressStore(dir / "plain-file" / "velmora", log);
    store->SetInt("CoinHolder", 3);
    EXPECT_EQ(store->GetInt("CoinHolder", 0), 3);
  } else {
    chmod(dir.c_str(), 0555);
    auto store = OpenProgressStore(dir / "velmora", log);
    store->SetInt("CoinHolder", 3);
    EXPECT_EQ(store->GetInt("CoinHolder", 0), 3);
  }
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("in memory"), std::string::npos) << lines[0];
}

StoredField TwoPieces() {
  StoredField field;
  field.pusherAngle = 4.25f;
  field.pieces = {{"Coin", {0.1f, 0.04f, -1.3f}, Quat(0.9f, 0.1f, 0.3f, 0.2f)},
                  {"RedGem", {-2.0f, 0.5f, 1.0f}, kIdentityRotation}};
  return field;
}

void ExpectSameField(const StoredField& inRead, const StoredField& inWritten) {
  EXPECT_EQ(inRead.pusherAngle, inWritten.pusherAngle);
  ASSERT_EQ(inRead.pieces.size(), inWritten.pieces.size());
  for (size_t i = 0; i < inRead.pieces.size(); ++i) {
    EXPECT_EQ(inRead.pieces[i].kind, inWritten.pieces[i].kind);
    EXPECT_EQ(inRead.pieces[i].position, inWritten.pieces[i].position);
    EXPECT_EQ(inRead.pieces[i].rotation, inWritten.pieces[i].rotation);
  }
}

/// Pieces of the field another connection sees: only what was committed.
int CommittedPieces(const fs::path& inFile) {
  sqlite3* db = nullptr;
  int count = -1;
  sqlite3_stmt* select = nullptr;
  if (sqlite3_open_v2(inFile.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK &&
      sqlite3_prepare_v2(db, "SELECT count(*) FROM field", -1, &select, nullptr) == SQLITE_OK &&
      sqlite3_step(select) == SQLITE_ROW) {
    count = sqlite3_column_int(select, 0);
  }
  sqlite3_finalize(select);
  sqlite3_close(db);
  return count;
}

TEST_F(StoreFileTest, TheFieldIsKeptWithTheKeysByTheSameFlush) {
  auto store = OpenProgressStore(dir, log);
  StoredField field;
  std::string reason;
  EXPECT_EQ(store->GetField(field, reason), FieldRead::None) << "a new file keeps no field";
  store->SetField(TwoPieces());
  store->SetInt("CoinHolder", 77);
  EXPECT_EQ(CommittedPieces(File()), 0) << "not flushed yet";
  store->Flush();
  EXPECT_EQ(CommittedPieces(File()), 2);
  store->SetField({});
  EXPECT_EQ(CommittedPieces(File()), 2) << "a kill now finds the field flushed with the bank of 77";
  store->Flush();
  EXPECT_EQ(CommittedPieces(File()), 0);
  store->SetField(TwoPieces());
  store.reset();
  auto reopened = OpenProgressStore(dir, log);
  ASSERT_EQ(reopened->GetField(field, reason), FieldRead::Read) << reason;
  ExpectSameField(field, TwoPieces());
  EXPECT_TRUE(lines.empty()) << lines.front();
}

TEST_F(StoreFileTest, AFieldThatCannotBeReadIsSetAsideAndKept) {
  struct Case {
    const char* damage;  ///< SQL run on a file that keeps TwoPieces()
    const char* reason;
  };
  const Case cases[] = {
      {.damage = "UPDATE field_meta SET version = 2", .reason = "a field kept in a later format"},
      {.damage = "UPDATE field SET x = 'left' WHERE kind = 'Coin'", .reason = "a position that is text"},
      {.damage = "UPDATE field SET qw = x'00ff' WHERE kind = 'RedGem'", .reason = "a rotation that is bytes"},
      {.damage = "INSERT INTO field_meta VALUES (1, 0.0)", .reason = "two descriptions of one field"},
      {.damage = "DROP TABLE field; CREATE TABLE field (blob BLOB)", .reason = "a table of another shape"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reason);
    fs::remove_all(dir);
    fs::create_directories(dir);
    {
      auto store = OpenProgressStore(dir, log);
      store->SetField(TwoPieces());
      store->Flush();
    }
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(File().c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, c.damage, nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);

    auto store = OpenProgressStore(dir, log);
    StoredField field;
    std::string reason;
    ASSERT_EQ(store->GetField(field, reason), FieldRead::Unreadable);
    EXPECT_FALSE(reason.empty());
    store->SetFieldAside();
    EXPECT_EQ(store->GetField(field, reason), FieldRead::None) << "set aside, it is no longer read";
    store->SetField(TwoPieces());
    store->Flush();
    ASSERT_EQ(store->GetField(field, reason), FieldRead::Read) << reason;
    ExpectSameField(field, TwoPieces());
    store.reset();
    ASSERT_EQ(sqlite3_open(File().c_str(), &db), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db, "SELECT * FROM field_set_aside", nullptr, nullptr, nullptr), SQLITE_OK)
        << "the unreadable field is kept for a look";
    sqlite3_close(db);
  }
  EXPECT_TRUE(lines.empty()) << lines.front();
}

TEST(MemoryStoreTest, KeepsAFieldUntilItIsSetAside) {
  MemoryStore store;
  StoredField field;
  std::string reason;
  EXPECT_EQ(store.GetField(field, reason), FieldRead::None);
  store.SetField({});
  EXPECT_EQ(store.GetField(field, reason), FieldRead::Read) << "an empty field is a kept field";
  store.SetField(TwoPieces());
  ASSERT_EQ(store.GetField(field, reason), FieldRead::Read);
  ExpectSameField(field, TwoPieces());
  store.SetFieldAside();
  EXPECT_EQ(store.GetField(field, reason), FieldRead::None);
}

TEST(DataDirTest, OptionThenEnvironmentThenXdgThenHome) {
  setenv("VELMORA_DATA_DIR", "/tmp/from-env", 1);
  EXPECT_EQ(ResolveDataDir("/tmp/from-option"), fs::path("/tmp/from-option"));
  EXPECT_EQ(ResolveDataDir(""), fs::path("/tmp/from-env"));
  unsetenv("VELMORA_DATA_DIR");
  setenv("XDG_DATA_HOME", "/tmp/xdg", 1);
  EXPECT_EQ(ResolveDataDir(""), fs::path("/tmp/xdg/velmora"));
  unsetenv("XDG_DATA_HOME");
  setenv("HOME", "/home/player", 1);
  EXPECT_EQ(ResolveDataDir(""), fs::path("/home/player/.local/share/velmora"));
}

}  // namespace
}  // namespace velmora
