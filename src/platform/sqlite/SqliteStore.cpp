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

// The kept playfield: one row of field_meta (the schema version of both tables and the pusher's stroke) while
// a field is kept, one row of field per piece. A field of another version is set aside, never guessed at.
constexpr int64_t kFieldVersion = 1;
constexpr const char* kCreateFieldTables =
    "CREATE TABLE IF NOT EXISTS field_meta (version INTEGER NOT NULL, pusher_angle REAL NOT NULL);"
    "CREATE TABLE IF NOT EXISTS field (kind TEXT NOT NULL, x REAL NOT NULL, y REAL NOT NULL, z REAL NOT NULL,"
    " qw REAL NOT NULL, qx REAL NOT NULL, qy REAL NOT NULL, qz REAL NOT NULL)";

/// A prepared statement that finalizes itself.
using Statement = std::unique_ptr<sqlite3_stmt, decltype(&sqlite3_finalize)>;

Statement PrepareStatement(sqlite3* inDb, const char* inSql) {
  sqlite3_stmt* statement = nullptr;
  sqlite3_prepare_v2(inDb, inSql, -1, &statement, nullptr);
  return Statement(statement, &sqlite3_finalize);
}

bool IsNumber(sqlite3_stmt* inRow, int inColumn) {
  const int type = sqlite3_column_type(inRow, inColumn);
  return type == SQLITE_FLOAT || type == SQLITE_INTEGER;
}

float ColumnFloat(sqlite3_stmt* inRow, int inColumn) {
  return static_cast<float>(sqlite3_column_double(inRow, inColumn));
}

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
      !store->Exec("SELECT count(*) FROM kv", &outError) || !store->Exec(kCreateFieldTables, &outError) ||
      !store->Prepare(outError) || !store->Exec("BEGIN IMMEDIATE", &outError)) {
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

FieldRead SqliteStore::GetField(StoredField& outField, std::string& outReason) {
  const Statement meta = PrepareStatement(mDb, "SELECT version, pusher_angle FROM field_meta");
  const Statement pieces =
      PrepareStatement(mDb, "SELECT kind, x, y, z, qw, qx, qy, qz FROM field ORDER BY rowid");
  if (meta == nullptr || pieces == nullptr) {
    outReason = Describe(mDb);
    return FieldRead::Unreadable;
  }
  if (sqlite3_step(meta.get()) != SQLITE_ROW) return FieldRead::None;
  if (sqlite3_column_type(meta.get(), 0) != SQLITE_INTEGER ||
      sqlite3_column_int64(meta.get(), 0) != kFieldVersion) {
    outReason = "it was kept in another format";
    return FieldRead::Unreadable;
  }
  StoredField field;
  field.pusherAngle = ColumnFloat(meta.get(), 1);
  if (!IsNumber(meta.get(), 1) || sqlite3_step(meta.get()) == SQLITE_ROW) {
    outReason = "its description is damaged";
    return FieldRead::Unreadable;
  }
  int result = SQLITE_ROW;
  while ((result = sqlite3_step(pieces.get())) == SQLITE_ROW) {
    sqlite3_stmt* row = pieces.get();
    bool numbers = true;
    for (int column = 1; column < 8; ++column)
      numbers = numbers && IsNumber(row, column);
    if (sqlite3_column_type(row, 0) != SQLITE_TEXT || !numbers) {
      outReason = "a piece holds a value of the wrong kind";
      return FieldRead::Unreadable;
    }
    field.pieces.push_back(
        {reinterpret_cast<const char*>(sqlite3_column_text(row, 0)),
         {ColumnFloat(row, 1), ColumnFloat(row, 2), ColumnFloat(row, 3)},
         Quat(ColumnFloat(row, 4), ColumnFloat(row, 5), ColumnFloat(row, 6), ColumnFloat(row, 7))});
  }
  if (result != SQLITE_DONE) {
    outReason = Describe(mDb);
    return FieldRead::Unreadable;
  }
  outField = std::move(field);
  return FieldRead::Read;
}

void SqliteStore::SetField(const StoredField& inField) {
  bool ok = Exec("DELETE FROM field_meta") && Exec("DELETE FROM field");
  const Statement meta =
      PrepareStatement(mDb, "INSERT INTO field_meta (version, pusher_angle) VALUES (?1, ?2)");
  const Statement piece = PrepareStatement(
      mDb, "INSERT INTO field (kind, x, y, z, qw, qx, qy, qz) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)");
  ok = ok && meta != nullptr && piece != nullptr;
  if (ok) {
    sqlite3_bind_int64(meta.get(), 1, kFieldVersion);
    sqlite3_bind_double(meta.get(), 2, inField.pusherAngle);
    ok = sqlite3_step(meta.get()) == SQLITE_DONE;
  }
  for (size_t i = 0; ok && i < inField.pieces.size(); ++i) {
    const StoredPiece& stored = inField.pieces[i];
    sqlite3_reset(piece.get());
    sqlite3_bind_text(piece.get(), 1, stored.kind.data(), static_cast<int>(stored.kind.size()),
                      SQLITE_TRANSIENT);
    const float values[] = {stored.position.x, stored.position.y, stored.position.z, stored.rotation.w,
                            stored.rotation.x, stored.rotation.y, stored.rotation.z};
    for (int v = 0; v < 7; ++v)
      sqlite3_bind_double(piece.get(), v + 2, values[v]);
    ok = sqlite3_step(piece.get()) == SQLITE_DONE;
  }
  if (!ok && !mReportedWriteError) {
    mReportedWriteError = true;
    std::fprintf(stderr, "velmora: cannot write progress: %s\n", Describe(mDb).c_str());
  }
}

void SqliteStore::SetFieldAside() {
  // Only the latest unreadable field is kept aside; the tables are made again, empty.
  Exec("DROP TABLE IF EXISTS field_meta_set_aside");
  Exec("DROP TABLE IF EXISTS field_set_aside");
  Exec("ALTER TABLE field_meta RENAME TO field_meta_set_aside");
  Exec("ALTER TABLE field RENAME TO field_set_aside");
  Exec(kCreateFieldTables);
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
