/*
 * Exercises the progress store, first in memory and then through OpenProgressStore on real SQLite
 * files. The file tests share a fixture that makes a fresh folder and collects the log lines, so a
 * test can check both what was read and what the player was told. The usual path is to write
 * progress, close the store, harm the file, lock it or make the disk fail, then open again and
 * compare values, lines and moved-aside files. Closing matters: while one store is open on a
 * folder, a second open there returns null.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cfloat>
#include <chrono>
#include <climits>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/FaultyDisk.h"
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
    // The process id and the test name keep two test runs, or two tests of one run, out of each
    // other's folder.
    dir = fs::temp_directory_path() / ("velmora-store-" + std::to_string(getpid()) + "-" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // A process id can come round again, so whatever an earlier run left under the same name is
    // cleared first.
    fs::remove_all(dir);
    fs::create_directories(dir);
    // The view is copied into a string because the tests look at the lines long after the call
    // that logged them has returned.
    log.SetSink([this](std::string_view line) { lines.emplace_back(line); });
  }
  void TearDown() override {
    // One test takes the write permission off this folder. Entries in such a folder cannot be
    // removed by an ordinary user, so the permission comes back before the clean-up.
    chmod(dir.c_str(), 0755);
    fs::remove_all(dir);
  }
  fs::path File() const { return dir / "progress.db"; }
  // Finds the files by the ".damaged-" part of their name. Directory order is unspecified, so
  // callers should check only whether there are any, as the tests here do, and not rely on which
  // comes first.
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
  // The lowest int checks that no value in the range is reserved as a mark for "absent". The
  // floats used here, such as 0.25, are exact in binary, so plain equality holds.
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
  // A real second process is needed: only one that dies without closing its store shows what Flush
  // alone has put on disk.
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
    // _exit runs no destructors and no exit handlers, so the store is never closed and 99 has no
    // way to the file. It also keeps the child from running on into the rest of the test.
    _exit(0);
  }
  int status = 0;
  // The parent must wait before it opens the folder, or it could read before the flush or be
  // turned away as a second copy.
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
    // The key holds a quote and a whole SQL statement. It survives only if keys reach SQLite as
    // data and are not pasted into the statement text.
    store->SetInt("it's; DROP TABLE kv; --", 5);
    store->SetInt("TotalGame", 40);
    store->DeleteKey("TotalGame");
    store->Flush();
  }
  auto store = OpenProgressStore(dir, log);
  EXPECT_EQ(store->GetInt("it's; DROP TABLE kv; --", 0), 5);
  EXPECT_FALSE(store->HasKey("TotalGame"));
}

// One way to harm a closed progress file, with what the next open must make of it. The damage
// function gets the path of the database file itself.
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
  // Removing a file that is not there is no error, so this works whether or not closing the store
  // left a -wal file behind.
  auto missingWal = [](const fs::path& file) { fs::remove(file.string() + "-wal"); };
  // Edits one row through a plain connection. The file stays a well-formed database, so just this
  // value is lost and nothing is moved aside.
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
    // A new folder for each case, so that a file moved aside in one case is not counted in the
    // next.
    fs::remove_all(dir);
    fs::create_directories(dir);
    lines.clear();
    {
      // The inner block closes this store before the damage is done. Otherwise the file would
      // change under an open connection and the second open would return null.
      auto store = OpenProgressStore(dir, log);
      store->SetInt("CoinHolder", 777);
      store->SetInt("DebtCoin", 200);
      // The padding keys alone take 2890 bytes (10 of 8 characters, 90 of 9 and 200 of 10), so
      // cutting the file to 1000 bytes is bound to lose rows.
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
      // The streamed message is evaluated only when the check fails, so front() is not reached on
      // an empty list.
      EXPECT_TRUE(lines.empty()) << lines.front();
    }
    if (c.movedAside) {
      // DebtCoin was saved as 200, so reading 0 proves that the whole file was given up and not
      // just one key.
      EXPECT_EQ(store->GetInt("DebtCoin", 0), 0);
      EXPECT_FALSE(MovedAside().empty());
      store->SetInt("CoinHolder", 5);
      store->Flush();
      EXPECT_EQ(store->GetInt("CoinHolder", 0), 5) << "the fresh file must be usable";
    } else {
      EXPECT_EQ(store->GetInt("DebtCoin", 0), 200);
      EXPECT_TRUE(MovedAside().empty());
    }
    // Closed first, because the open below would otherwise be refused as a second copy. That
    // open's store is a temporary and closes at the end of its statement.
    store.reset();
    lines.clear();
    OpenProgressStore(dir, log);
    EXPECT_TRUE(lines.empty()) << "the damage is told once: " << lines.front();
  }
}

// Runs SQL on the file through a connection of its own, as another program would.
void RunSql(const fs::path& inFile, const char* inSql) {
  sqlite3* db = nullptr;
  // ASSERT_EQ returns from this helper only; the calling test carries on after a failure here.
  ASSERT_EQ(sqlite3_open(inFile.c_str(), &db), SQLITE_OK);
  EXPECT_EQ(sqlite3_exec(db, inSql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
  sqlite3_close(db);
}

// The root page of a table or index, and the file's page size.
int RootPage(const fs::path& inFile, const char* inName, int& outPageSize) {
  // Looks the name up in SQLite's own schema table and reads the page size in the same query.
  // SQLite numbers pages from 1, so a result of 0 means the name was not found, and outPageSize is
  // then left as it was.
  sqlite3* db = nullptr;
  sqlite3_open(inFile.c_str(), &db);
  sqlite3_stmt* query = nullptr;
  sqlite3_prepare_v2(
      db, "SELECT rootpage, (SELECT page_size FROM pragma_page_size) FROM sqlite_schema WHERE name = ?1", -1,
      &query, nullptr);
  sqlite3_bind_text(query, 1, inName, -1, SQLITE_TRANSIENT);
  int page = 0;
  if (sqlite3_step(query) == SQLITE_ROW) {
    page = sqlite3_column_int(query, 0);
    outPageSize = sqlite3_column_int(query, 1);
  }
  // The statement goes before the connection, since sqlite3_close refuses to close while a
  // statement is still open.
  sqlite3_finalize(query);
  sqlite3_close(db);
  return page;
}

// A second connection that holds the write lock until released, as another program using the file does.
struct HeldLock {
  // BEGIN IMMEDIATE takes the write lock at once. A plain BEGIN would wait for the first write and
  // hold nothing yet.
  explicit HeldLock(const fs::path& inFile) {
    sqlite3_open(inFile.c_str(), &db);
    EXPECT_EQ(sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
  }
  ~HeldLock() { Release(); }
  // Can run twice, once from a thread and again from the destructor. The first call sets db to
  // null, and sqlite3_close does nothing with a null pointer.
  void Release() {
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    db = nullptr;
  }
  sqlite3* db = nullptr;
};

// One kind of passing trouble. The test saves 777 in good times, then runs begin, opens and reads,
// saves 778, runs end, saves 779 and reopens. With savesLater the file must end at 779, without it
// at the untouched 777.
struct TroubleCase {
  const char* reason;
  std::function<void(const fs::path& inFile)> begin;  ///< the trouble starts before the game opens the file
  std::function<void()> end;                          ///< and ends after it played a while
  int coinsRead;                                      ///< what "CoinHolder" reads during the trouble
  const char* lineSays;  ///< what the one line tells the player; null when nothing is said
  bool savesLater;       ///< the next save after the trouble keeps the bank
};

TEST_F(StoreFileTest, ALockOrADiskErrorKeepsTheFileAndTheGameSavesOnceItCan) {
  using test::FaultyDisk;
  // The lock and the thread live outside the table because the begin and end functions of a case
  // share them by reference.
  std::unique_ptr<HeldLock> lock;
  std::thread releaser;
  // Makes a begin function for one fault; the file's path is not needed. The fault is state shared
  // by the whole process, so the case's end has to clear it before the next case starts.
  const auto fault = [](FaultyDisk::Fault inFault) {
    return [inFault](const fs::path&) { FaultyDisk::Set(inFault); };
  };
  const auto clear = [] { FaultyDisk::Set(FaultyDisk::Fault::None); };
  const TroubleCase cases[] = {
      {"a write lock another program holds past the wait",
       [&](const fs::path& inFile) { lock = std::make_unique<HeldLock>(inFile); }, [&] { lock.reset(); }, 777,
       "another program is holding the progress file", true},
      {"a lock released within the wait is only waited for",
       [&](const fs::path& inFile) {
         // The lock is taken on this thread before the other one starts, so the open that follows
         // is sure to meet it. It is let go 300 ms later, while that open is waiting.
         lock = std::make_unique<HeldLock>(inFile);
         releaser = std::thread([&] {
           std::this_thread::sleep_for(std::chrono::milliseconds(300));
           lock->Release();
         });
       },
       [&] {
         // Joined before the lock is destroyed, so that the two threads never use the same
         // HeldLock at once.
         releaser.join();
         lock.reset();
       },
       777, nullptr, true},
      {"a full disk", fault(FaultyDisk::Fault::Full), clear, 777, "the disk is full", true},
      {"an I/O error on every write", fault(FaultyDisk::Fault::WriteIo), clear, 777,
       "the disk reported an error", true},
      {"no room for the shared-memory file: the file is read without it", fault(FaultyDisk::Fault::NoShm),
       clear, 777, "shared-memory", true},
      {"a file that cannot be opened is left as it is, the run plays in memory",
       fault(FaultyDisk::Fault::CantOpen), clear, 200, "cannot be read", false},
      {"an empty file the game made when the disk was full is a new store",
       [](const fs::path& inFile) {
         // Leaves a file of zero bytes. It must count as a new store and not as damage, so the
         // bank reads the default 200 and later saves are kept.
         fs::remove(inFile);
         std::ofstream(inFile, std::ios::binary).flush();
       },
       [] {}, 200, nullptr, true},
  };
  for (const TroubleCase& c : cases) {
    SCOPED_TRACE(c.reason);
    fs::remove_all(dir);
    fs::create_directories(dir);
    {
      Log quiet;
      auto store = OpenProgressStore(dir, quiet);
      store->SetInt("CoinHolder", 777);
      store->Flush();
    }
    lines.clear();
    c.begin(File());
    auto store = OpenProgressStore(dir, log);
    ASSERT_NE(store, nullptr);
    EXPECT_EQ(store->GetInt("CoinHolder", 200), c.coinsRead);
    store->SetInt("CoinHolder", 778);  // the game saves while the trouble lasts
    store->Flush();
    if (c.lineSays != nullptr) {
      // The open, the read and the failed save together give one line: the same trouble is not
      // told again at each flush.
      ASSERT_EQ(lines.size(), 1u);
      EXPECT_NE(lines[0].find(c.lineSays), std::string::npos) << lines[0];
    } else {
      EXPECT_TRUE(lines.empty()) << lines.front();
    }
    c.end();
    // The same store object is used on. Saving has to resume without opening the folder again.
    store->SetInt("CoinHolder", 779);
    store->Flush();
    if (c.lineSays != nullptr && c.savesLater) {
      ASSERT_EQ(lines.size(), 2u);
      EXPECT_EQ(lines[1], "Progress is saved again.");
    }
    store.reset();
    EXPECT_TRUE(MovedAside().empty()) << "trouble of the disk is never damage";
    Log quiet;
    // Reads the file afresh with no fault left. A run that played in memory must have left the old
    // 777 there.
    EXPECT_EQ(OpenProgressStore(dir, quiet)->GetInt("CoinHolder", 200), c.savesLater ? 779 : 777);
  }
}

TEST_F(StoreFileTest, ASecondCopyOfTheGameIsTurnedAwayWithOneLine) {
  auto first = OpenProgressStore(dir, log);
  first->SetInt("CoinHolder", 640);
  // Null here differs from the in-memory fallback: the second copy gets no store at all, so it
  // cannot play on and later overwrite the first one's progress.
  EXPECT_EQ(OpenProgressStore(dir, log), nullptr);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("Another copy of the game"), std::string::npos) << lines[0];
  first->Flush();
  first.reset();
  EXPECT_EQ(OpenProgressStore(dir, log)->GetInt("CoinHolder", 200), 640)
      << "the folder is free once it closes";
  EXPECT_TRUE(MovedAside().empty());
}

// A progress file as the game leaves it: the bank, the records and the settings, each a row.
void WriteProgress(const fs::path& inDir) {
  Log quiet;
  auto store = OpenProgressStore(inDir, quiet);
  store->SetInt("CoinHolder", 777);
  store->SetInt("DebtCoin", 400);
  // The rows add up to 11: two for the bank, four records, the language and four settings. The
  // index test relies on this number twice, so a new key here means changing it there. Nothing
  // calls Flush; closing the store at the end writes the rows.
  for (const char* record : {"TotalGame", "BarTotal", "SevenTotal", "Seven1Total"})
    store->SetInt(record, 20);
  store->SetInt("languageNum", 3);
  for (const char* setting : {"DistanceToMachine", "FlashingMax", "SfxVolume", "BgmVolume"})
    store->SetFloat(setting, -12.5f);
}

TEST_F(StoreFileTest, EveryByteOfTheKeyIndexFlippedNeverChangesWhatTheGameReads) {
  WriteProgress(dir);
  int pageSize = 0;
  // This is the index SQLite makes by itself to keep the keys of kv unique.
  const int page = RootPage(File(), "sqlite_autoindex_kv_1", pageSize);
  ASSERT_GT(page, 0);
  std::string pristine;
  {
    std::ifstream in(File(), std::ios::binary);
    pristine.assign(std::istreambuf_iterator<char>(in), {});
  }
  // Pages count from 1, so page 3 of a file with 4096-byte pages starts at 8192. Bytes 5 and 6 of
  // the page header hold, high byte first, where the cells begin; the casts to unsigned keep bytes
  // above 127 from turning negative.
  const size_t pageStart = static_cast<size_t>(page - 1) * pageSize;
  // The page header, its cell pointers and the cells at the page's end; the gap between is unused.
  const auto content = static_cast<size_t>(static_cast<unsigned char>(pristine[pageStart + 5]) << 8 |
                                           static_cast<unsigned char>(pristine[pageStart + 6]));
  std::vector<size_t> offsets;
  // These 30 bytes are the 8-byte header of a leaf page and 11 cell pointers of 2 bytes, one per
  // saved key.
  for (size_t at = 0; at < 8 + 2 * 11; ++at)
    offsets.push_back(at);
  // Every third byte of the cells: each cell's header, key and row number is hit.
  for (size_t at = content; at < static_cast<size_t>(pageSize); at += 3)
    offsets.push_back(at);
  int found = 0;
  for (size_t at : offsets) {
    SCOPED_TRACE("byte " + std::to_string(at) + " of the index page");
    fs::remove_all(dir);
    fs::create_directories(dir);
    std::string damaged = pristine;
    // XOR with a value other than zero changes the byte whatever it was: 0x0a becomes 0x50, for
    // example.
    damaged[pageStart + at] = static_cast<char>(damaged[pageStart + at] ^ 0x5a);
    std::ofstream(File(), std::ios::binary) << damaged;
    lines.clear();
    auto store = OpenProgressStore(dir, log);
    ASSERT_NE(store, nullptr);
    // The index only repeats keys that the table holds too, so with the table whole each value can
    // still be read back.
    EXPECT_EQ(store->GetInt("CoinHolder", 200), 777);
    EXPECT_EQ(store->GetInt("DebtCoin", 0), 400);
    EXPECT_EQ(store->GetInt("languageNum", 1), 3);
    ASSERT_LE(lines.size(), 1u);
    if (!lines.empty()) {
      ++found;
      EXPECT_NE(lines[0].find("recovered 11 saved values"), std::string::npos) << lines[0];
      EXPECT_NE(lines[0].find("nothing was lost"), std::string::npos) << lines[0];
      EXPECT_FALSE(MovedAside().empty());
    }
  }
  EXPECT_EQ(found, static_cast<int>(offsets.size())) << "every flip of the index is damage the open finds";
}

TEST_F(StoreFileTest, ALostTablePageIsToldKeyByKey) {
  WriteProgress(dir);
  int pageSize = 0;
  const int page = RootPage(File(), "kv", pageSize);
  {
    // Opening for both reading and writing keeps the other pages; an output stream alone would
    // empty the file.
    std::fstream file(File(), std::ios::binary | std::ios::in | std::ios::out);
    file.seekp(static_cast<std::streamoff>(page - 1) * pageSize);
    file << std::string(pageSize, '\0');
  }
  auto store = OpenProgressStore(dir, log);
  EXPECT_EQ(store->GetInt("CoinHolder", 200), 200);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("part of the file was overwritten"), std::string::npos) << lines[0];
  // The table's rows are gone, but the key index lies on another page that was not touched, so the
  // names of the lost keys can still be told.
  EXPECT_NE(lines[0].find("nothing could be recovered, lost \"BarTotal\", \"BgmVolume\", \"CoinHolder\""),
            std::string::npos)
      << lines[0];
  EXPECT_FALSE(MovedAside().empty());
}

struct OddValueCase {
  const char* stored;  ///< the SQL literal in the file
  double reads;        ///< what GetFloat reads
  const char* lineSays;
};

TEST_F(StoreFileTest, AFloatKeyReadsAnyNumberAndSaysWhatItClamped) {
  // A stored integer reads as a float. 1e308 fits a double but not a float, so it is held at
  // FLT_MAX, while -9e999 overflows even a double and arrives as minus infinity. Text is no number
  // at all and gives the default 0.7.
  const OddValueCase cases[] = {
      {"1", 1.0, nullptr},
      {"0.25", 0.25, nullptr},
      {"1e308", FLT_MAX, "was 1e+308"},
      {"-9e999", -FLT_MAX, "was -inf"},
      {"'bright'", 0.7, "unreadable values under \"FlashingMax\""},
  };
  for (const OddValueCase& c : cases) {
    SCOPED_TRACE(c.stored);
    fs::remove_all(dir);
    fs::create_directories(dir);
    // Opened and closed at once, just to create the file with its empty kv table for the INSERT
    // below.
    OpenProgressStore(dir, log);
    RunSql(File(), (std::string("INSERT INTO kv VALUES ('FlashingMax', ") + c.stored + ")").c_str());
    lines.clear();
    auto store = OpenProgressStore(dir, log);
    EXPECT_EQ(store->GetFloat("FlashingMax", 0.7f), static_cast<float>(c.reads));
    if (c.lineSays != nullptr) {
      ASSERT_EQ(lines.size(), 1u);
      EXPECT_NE(lines[0].find(c.lineSays), std::string::npos) << lines[0];
    } else {
      EXPECT_TRUE(lines.empty()) << lines.front();
    }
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
    // Without write permission on the parent, the "velmora" folder cannot be created. This would
    // not stop root, hence the other branch.
    chmod(dir.c_str(), 0555);
    auto store = OpenProgressStore(dir / "velmora", log);
    store->SetInt("CoinHolder", 3);
    EXPECT_EQ(store->GetInt("CoinHolder", 0), 3);
  }
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("in memory"), std::string::npos) << lines[0];
}

// Goes down the order of precedence by removing the stronger source before each weaker one is
// checked. The option and VELMORA_DATA_DIR are used as they are, while the other two get a
// "velmora" folder added.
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
