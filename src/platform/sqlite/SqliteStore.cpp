#include "platform/sqlite/SqliteStore.h"

#include <sqlite3.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <system_error>

#include "platform/Log.h"
#include "platform/headless/MemoryStore.h"

namespace velmora {

namespace {

constexpr const char* kProgressFile = "progress.db";

std::string Describe(sqlite3* inDb) {
  return inDb != nullptr ? sqlite3_errmsg(inDb) : "out of memory";
}

std::string TimeStamp() {
  const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  std::tm local{};
  localtime_r(&now, &local);
  char text[32];
  std::strftime(text, sizeof(text), "%Y%m%d-%H%M%S", &local);
  return text;
}

// A value of the wrong kind would read as absent, and the bank would quietly start again from its default;
// the player is told which saved values were lost.
void ReportUnreadableValues(SqliteStore& ioStore, Log& inLog) {
  const std::vector<std::string> keys = ioStore.RemoveUnreadableValues();
  if (keys.empty()) return;
  std::string names;
  for (const std::string& key : keys)
    names += (names.empty() ? "\"" : ", \"") + key + "\"";
  inLog.Write("Saved progress held unreadable values under " + names +
              "; they start again from their defaults.");
  ioStore.Flush();
}

}  // namespace

std::unique_ptr<SqliteStore> SqliteStore::Open(const std::filesystem::path& inFile, std::string& outError) {
  sqlite3* db = nullptr;
  const int opened =
      sqlite3_open_v2(inFile.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  std::unique_ptr<SqliteStore> store(new SqliteStore(db));
  if (opened != SQLITE_OK) {
    outError = Describe(db);
    return nullptr;
  }
  sqlite3_busy_timeout(db, 2000);
  // quick_check reads every page, so damage anywhere shows here instead of later as a lost bank.
  sqlite3_stmt* check = nullptr;
  bool healthy = sqlite3_prepare_v2(db, "PRAGMA quick_check", -1, &check, nullptr) == SQLITE_OK &&
                 sqlite3_step(check) == SQLITE_ROW &&
                 std::string(reinterpret_cast<const char*>(sqlite3_column_text(check, 0))) == "ok";
  if (!healthy) outError = Describe(db);
  sqlite3_finalize(check);
  if (!healthy) {
    if (outError == "not an error") outError = "integrity check failed";
    return nullptr;
  }
  if (!store->Exec("PRAGMA journal_mode=WAL", &outError) ||
      !store->Exec("PRAGMA synchronous=FULL", &outError) ||
      !store->Exec("CREATE TABLE IF NOT EXISTS kv (key TEXT PRIMARY KEY NOT NULL, value NOT NULL)",
                   &outError) ||
      !store->Exec("SELECT count(*) FROM kv", &outError) || !store->Prepare(outError) ||
      !store->Exec("BEGIN IMMEDIATE", &outError)) {
    return nullptr;
  }
  return store;
}

SqliteStore::~SqliteStore() {
  // A clean exit keeps what was written since the last flush, as a phone's preferences do.
  if (mDb != nullptr && !sqlite3_get_autocommit(mDb)) Exec("COMMIT");
  sqlite3_finalize(mSelect);
  sqlite3_finalize(mUpsert);
  sqlite3_finalize(mDelete);
  sqlite3_close(mDb);
}

bool SqliteStore::Prepare(std::string& outError) {
  const bool ok =
      sqlite3_prepare_v2(mDb, "SELECT value FROM kv WHERE key = ?1", -1, &mSelect, nullptr) == SQLITE_OK &&
      sqlite3_prepare_v2(
          mDb, "INSERT INTO kv (key, value) VALUES (?1, ?2) ON CONFLICT(key) DO UPDATE SET value = ?2", -1,
          &mUpsert, nullptr) == SQLITE_OK &&
      sqlite3_prepare_v2(mDb, "DELETE FROM kv WHERE key = ?1", -1, &mDelete, nullptr) == SQLITE_OK;
  if (!ok) outError = Describe(mDb);
  return ok;
}

bool SqliteStore::Exec(const char* inSql, std::string* outError) {
  char* message = nullptr;
  const int result = sqlite3_exec(mDb, inSql, nullptr, nullptr, &message);
  if (result != SQLITE_OK && outError != nullptr) *outError = message != nullptr ? message : Describe(mDb);
  sqlite3_free(message);
  return result == SQLITE_OK;
}

sqlite3_stmt* SqliteStore::FindValue(std::string_view inKey) {
  sqlite3_reset(mSelect);
  sqlite3_bind_text(mSelect, 1, inKey.data(), static_cast<int>(inKey.size()), SQLITE_TRANSIENT);
  return sqlite3_step(mSelect) == SQLITE_ROW ? mSelect : nullptr;
}

int32_t SqliteStore::GetInt(std::string_view inKey, int32_t inDefault) {
  sqlite3_stmt* row = FindValue(inKey);
  if (row == nullptr || sqlite3_column_type(row, 0) != SQLITE_INTEGER) return inDefault;
  const sqlite3_int64 value = sqlite3_column_int64(row, 0);
  if (value < INT32_MIN || value > INT32_MAX) return inDefault;
  return static_cast<int32_t>(value);
}

float SqliteStore::GetFloat(std::string_view inKey, float inDefault) {
  sqlite3_stmt* row = FindValue(inKey);
  if (row == nullptr || sqlite3_column_type(row, 0) != SQLITE_FLOAT) return inDefault;
  return static_cast<float>(sqlite3_column_double(row, 0));
}

bool SqliteStore::HasKey(std::string_view inKey) {
  return FindValue(inKey) != nullptr;
}

void SqliteStore::SetInt(std::string_view inKey, int32_t inValue) {
  sqlite3_reset(mUpsert);
  sqlite3_bind_text(mUpsert, 1, inKey.data(), static_cast<int>(inKey.size()), SQLITE_TRANSIENT);
  sqlite3_bind_int64(mUpsert, 2, inValue);
  if (sqlite3_step(mUpsert) != SQLITE_DONE && !mReportedWriteError) {
    mReportedWriteError = true;
    std::fprintf(stderr, "velmora: cannot write progress: %s\n", Describe(mDb).c_str());
  }
}

void SqliteStore::SetFloat(std::string_view inKey, float inValue) {
  sqlite3_reset(mUpsert);
  sqlite3_bind_text(mUpsert, 1, inKey.data(), static_cast<int>(inKey.size()), SQLITE_TRANSIENT);
  sqlite3_bind_double(mUpsert, 2, inValue);
  if (sqlite3_step(mUpsert) != SQLITE_DONE && !mReportedWriteError) {
    mReportedWriteError = true;
    std::fprintf(stderr, "velmora: cannot write progress: %s\n", Describe(mDb).c_str());
  }
}

void SqliteStore::DeleteKey(std::string_view inKey) {
  sqlite3_reset(mDelete);
  sqlite3_bind_text(mDelete, 1, inKey.data(), static_cast<int>(inKey.size()), SQLITE_TRANSIENT);
  sqlite3_step(mDelete);
}

void SqliteStore::Flush() {
  sqlite3_reset(mSelect);
  sqlite3_reset(mUpsert);
  sqlite3_reset(mDelete);
  std::string error;
  if ((!Exec("COMMIT", &error) || !Exec("BEGIN IMMEDIATE", &error)) && !mReportedWriteError) {
    mReportedWriteError = true;
    std::fprintf(stderr, "velmora: cannot save progress: %s\n", error.c_str());
  }
}

std::vector<std::string> SqliteStore::RemoveUnreadableValues() {
  std::vector<std::string> keys;
  sqlite3_stmt* find = nullptr;
  if (sqlite3_prepare_v2(mDb,
                         "SELECT key FROM kv WHERE typeof(value) NOT IN ('integer', 'real') ORDER BY key", -1,
                         &find, nullptr) == SQLITE_OK) {
    while (sqlite3_step(find) == SQLITE_ROW)
      keys.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(find, 0)));
  }
  sqlite3_finalize(find);
  for (const std::string& key : keys)
    DeleteKey(key);
  return keys;
}

std::filesystem::path ResolveDataDir(const std::string& inOption) {
  if (!inOption.empty()) return inOption;
  if (const char* dir = std::getenv("VELMORA_DATA_DIR"); dir != nullptr && *dir != '\0') return dir;
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg != nullptr && *xdg != '\0') {
    return std::filesystem::path(xdg) / "velmora";
  }
  const char* home = std::getenv("HOME");
  return std::filesystem::path(home != nullptr ? home : ".") / ".local" / "share" / "velmora";
}

std::unique_ptr<KeyValueStore> OpenProgressStore(const std::filesystem::path& inDataDir, Log& inLog) {
  std::error_code ec;
  std::filesystem::create_directories(inDataDir, ec);
  const std::filesystem::path file = inDataDir / kProgressFile;
  std::string error;
  if (!ec) {
    if (auto store = SqliteStore::Open(file, error)) {
      ReportUnreadableValues(*store, inLog);
      return store;
    }
  } else {
    error = ec.message();
  }
  const bool fileExists = std::filesystem::exists(file, ec) && !ec;
  if (fileExists && error.find("readonly") == std::string::npos &&
      error.find("read-only") == std::string::npos && error.find("unable to open") == std::string::npos) {
    // The file is there but unusable: keep it for the player, start afresh beside it.
    const std::string aside = file.string() + ".damaged-" + TimeStamp();
    bool moved = true;
    for (const char* suffix : {"", "-wal", "-shm"}) {
      const std::filesystem::path from = file.string() + suffix;
      if (!std::filesystem::exists(from, ec)) continue;
      std::filesystem::rename(from, aside + suffix, ec);
      if (ec) moved = false;
    }
    if (moved) {
      inLog.Write("Saved progress was damaged (" + error + "); it was moved to " + aside +
                  " and the game starts from new.");
      std::string retryError;
      if (auto store = SqliteStore::Open(file, retryError)) return store;
      error = retryError;
    }
  }
  inLog.Write("Cannot use the data folder " + inDataDir.string() + " (" + error +
              "); progress is kept in memory for this run only.");
  return std::make_unique<MemoryStore>();
}

}  // namespace velmora
