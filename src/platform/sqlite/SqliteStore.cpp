#include "platform/sqlite/SqliteStore.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cfloat>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <system_error>

#include "platform/Log.h"
#include "platform/headless/MemoryStore.h"

namespace velmora {

namespace {

constexpr const char* kProgressFile = "progress.db";
// Held with flock while a copy of the game uses the folder; SQLite's own locks are per transaction and
// would let a second copy play on a bank the first one then overwrites.
constexpr const char* kLockFile = "progress.lock";
// How long a save waits for a lock another program holds on the file (ms) before playing on unsaved.
constexpr int kBusyTimeoutMs = 1000;
// The table scan that salvage reads instead of the key index, which damage may have broken.
constexpr const char* kKeyIndex = "sqlite_autoindex_kv_1";

bool IsDamage(int inCode) {
  const int primary = inCode & 0xff;
  return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

// Why a file is damaged or a write refused, in words a player can act on; an extended code before its
// primary one, as the first match counts.
struct CodeWords {
  int code;
  const char* words;
};
constexpr CodeWords kReasons[] = {
    {SQLITE_IOERR_SHMOPEN, "there is no room for the file's shared-memory companion"},
    {SQLITE_IOERR_SHMSIZE, "there is no room for the file's shared-memory companion"},
    {SQLITE_IOERR_SHMMAP, "there is no room for the file's shared-memory companion"},
    {SQLITE_NOTADB, "the file is no longer a saved game"},
    {SQLITE_CORRUPT, "part of the file was overwritten or cut short"},
    {SQLITE_FULL, "the disk is full"},
    {SQLITE_BUSY, "another program is holding the progress file"},
    {SQLITE_LOCKED, "another program is holding the progress file"},
    {SQLITE_READONLY, "the file or its folder cannot be written"},
    {SQLITE_PERM, "the file or its folder cannot be written"},
    {SQLITE_CANTOPEN, "the file cannot be opened"},
    {SQLITE_NOMEM, "the system is out of memory"},
};

// The player's words with SQLite's own after them.
std::string Reason(int inCode) {
  const char* words = "the disk reported an error";
  for (const CodeWords& entry : kReasons) {
    if (entry.code == inCode || entry.code == (inCode & 0xff)) {
      words = entry.words;
      break;
    }
  }
  return std::string(words) + " (" + sqlite3_errstr(inCode) + ")";
}

std::string TimeStamp() {
  const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  std::tm local{};
  localtime_r(&now, &local);
  char text[32];
  std::strftime(text, sizeof(text), "%Y%m%d-%H%M%S", &local);
  return text;
}

std::string ToText(double inValue) {
  char text[32];
  const auto result = std::to_chars(text, text + sizeof(text), inValue);
  return std::string(text, result.ptr);
}

std::string ListKeys(const std::vector<std::string>& inKeys) {
  std::string names;
  for (const std::string& key : inKeys)
    names += (names.empty() ? "\"" : ", \"") + key + "\"";
  return names;
}

// A value as a row holds it; nothing when it is no number (text, bytes).
std::optional<SqliteStore::Stored> ReadValue(sqlite3_stmt* inRow, int inColumn) {
  switch (sqlite3_column_type(inRow, inColumn)) {
    case SQLITE_INTEGER:
      return sqlite3_column_int64(inRow, inColumn);
    case SQLITE_FLOAT:
      return sqlite3_column_double(inRow, inColumn);
    default:
      return std::nullopt;
  }
}

std::string KeyOf(sqlite3_stmt* inRow) {
  const unsigned char* key = sqlite3_column_text(inRow, 0);
  return key != nullptr ? reinterpret_cast<const char*>(key) : std::string();
}

// What could be read of a damaged file: the values by key, and the keys whose values are lost.
struct Salvage {
  std::map<std::string, SqliteStore::Stored, std::less<>> values;
  std::vector<std::string> lost;
  bool complete = true;  ///< the whole table could be read
};

// Reads the table row by row in its own order, never through the key index: damage to the index is what
// the open check most often finds, and it leaves every row readable. The index then names the keys whose
// rows were lost.
Salvage ReadDamaged(const std::filesystem::path& inFile) {
  Salvage salvage;
  salvage.complete = false;
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(inFile.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
    sqlite3_close(db);
    db = nullptr;
  } else {
    sqlite3_stmt* rows = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT key, value FROM kv NOT INDEXED", -1, &rows, nullptr) == SQLITE_OK) {
      int step = SQLITE_ROW;
      while ((step = sqlite3_step(rows)) == SQLITE_ROW) {
        const std::string key = KeyOf(rows);
        if (const auto value = ReadValue(rows, 1)) {
          salvage.values.emplace(key, *value);
        } else {
          salvage.lost.push_back(key);
        }
      }
      salvage.complete = step == SQLITE_DONE;
    }
    sqlite3_finalize(rows);
  }
  // Only a table read short needs the index: after a whole read its keys hold nothing more, and a damaged
  // index would name keys that never were.
  if (db != nullptr && !salvage.complete) {
    sqlite3_stmt* keys = nullptr;
    const std::string byIndex = std::string("SELECT key FROM kv INDEXED BY ") + kKeyIndex;
    if (sqlite3_prepare_v2(db, byIndex.c_str(), -1, &keys, nullptr) == SQLITE_OK) {
      while (sqlite3_step(keys) == SQLITE_ROW) {
        const std::string key = KeyOf(keys);
        if (!salvage.values.contains(key) &&
            std::find(salvage.lost.begin(), salvage.lost.end(), key) == salvage.lost.end()) {
          salvage.lost.push_back(key);
        }
      }
    }
    sqlite3_finalize(keys);
  }
  sqlite3_close(db);
  std::sort(salvage.lost.begin(), salvage.lost.end());
  return salvage;
}

std::string DescribeSalvage(const Salvage& inSalvage) {
  std::vector<std::string> kept;
  for (const auto& [key, value] : inSalvage.values)
    kept.push_back(key);
  std::string text =
      kept.empty() ? "nothing could be recovered"
                   : "recovered " + std::to_string(kept.size()) + " saved values (" + ListKeys(kept) + ")";
  if (!inSalvage.lost.empty()) text += ", lost " + ListKeys(inSalvage.lost);
  if (!inSalvage.complete && !kept.empty()) text += " and whatever else the damaged part held";
  if (inSalvage.lost.empty() && inSalvage.complete) text += ", nothing was lost";
  return text;
}

// The file as a URI that reads it as it lies on disk, without locks or the shared-memory file: a game that
// closed cleanly left everything in the main file.
std::string ImmutableUri(const std::filesystem::path& inFile) {
  std::string uri = "file:";
  for (const char c : inFile.string()) {
    if (c == '%' || c == '?' || c == '#') {
      char escaped[4];
      std::snprintf(escaped, sizeof(escaped), "%%%02X", static_cast<unsigned char>(c));
      uri += escaped;
    } else {
      uri += c;
    }
  }
  return uri + "?immutable=1";
}

bool ReadNumbers(const std::string& inName, int inFlags,
                 std::map<std::string, SqliteStore::Stored, std::less<>>& outValues) {
  sqlite3* db = nullptr;
  bool read = false;
  outValues.clear();
  if (sqlite3_open_v2(inName.c_str(), &db, inFlags, nullptr) == SQLITE_OK) {
    sqlite3_stmt* rows = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT key, value FROM kv", -1, &rows, nullptr) == SQLITE_OK) {
      int step = SQLITE_ROW;
      while ((step = sqlite3_step(rows)) == SQLITE_ROW) {
        if (const auto value = ReadValue(rows, 1)) outValues.emplace(KeyOf(rows), *value);
      }
      read = step == SQLITE_DONE;
    }
    sqlite3_finalize(rows);
  }
  sqlite3_close(db);
  return read;
}

// Every number the file holds, for a run that cannot write it: through a reading connection, or when even
// that is refused (no room for the shared-memory file), straight from the main file.
bool ReadOnlySnapshot(const std::filesystem::path& inFile,
                      std::map<std::string, SqliteStore::Stored, std::less<>>& outValues) {
  return ReadNumbers(inFile.string(), SQLITE_OPEN_READONLY, outValues) ||
         ReadNumbers(ImmutableUri(inFile), SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, outValues);
}

// A value of the wrong kind would read as absent, and the bank would quietly start again from its default;
// the player is told which saved values were lost.
void ReportUnreadableValues(SqliteStore& ioStore, Log& inLog) {
  const std::vector<std::string> keys = ioStore.RemoveUnreadableValues();
  if (keys.empty()) return;
  inLog.Write("Saved progress held unreadable values under " + ListKeys(keys) +
              "; they start again from their defaults.");
  ioStore.Flush();
}

// Moves the file and its -wal and -shm companions aside; the name they were given, empty when one would
// not move.
std::string MoveAside(const std::filesystem::path& inFile) {
  const std::string aside = inFile.string() + ".damaged-" + TimeStamp();
  std::error_code ec;
  for (const char* suffix : {"", "-wal", "-shm"}) {
    const std::filesystem::path from = inFile.string() + suffix;
    if (!std::filesystem::exists(from, ec)) continue;
    std::filesystem::rename(from, aside + suffix, ec);
    if (ec) return {};
  }
  return aside;
}

std::unique_ptr<KeyValueStore> InMemory(const std::filesystem::path& inDataDir, const std::string& inReason,
                                        Log& inLog) {
  inLog.Write("Cannot use the data folder " + inDataDir.string() + " (" + inReason +
              "); progress is kept in memory for this run only.");
  return std::make_unique<MemoryStore>();
}

}  // namespace

std::unique_ptr<SqliteStore> SqliteStore::Open(const std::filesystem::path& inFile, Log& inLog,
                                               std::string& outError) {
  std::unique_ptr<SqliteStore> store(new SqliteStore(inFile, inLog));
  int code = store->Connect();
  if (code == SQLITE_OK) code = store->Load();
  if (code != SQLITE_OK) {
    outError = Reason(code);
    return nullptr;
  }
  return store;
}

SqliteStore::~SqliteStore() {
  // A clean exit keeps what was written since the last flush, as a phone's preferences do.
  if (mWritable) Exec("COMMIT");
  Disconnect();
  if (mFolderLock >= 0) close(mFolderLock);
}

int SqliteStore::Connect() {
  Disconnect();
  if (sqlite3_open_v2(mFile.c_str(), &mDb, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
      SQLITE_OK) {
    const int code = LastCode();
    Disconnect();
    return code;
  }
  sqlite3_extended_result_codes(mDb, 1);
  sqlite3_busy_timeout(mDb, kBusyTimeoutMs);
  // integrity_check also compares the key index with the rows, which quick_check does not: a broken index
  // would read a saved debt as absent. On the few pages of a progress file it costs well under a millisecond.
  sqlite3_stmt* check = nullptr;
  int code = sqlite3_prepare_v2(mDb, "PRAGMA integrity_check", -1, &check, nullptr);
  if (code == SQLITE_OK) {
    code = sqlite3_step(check);
    if (code == SQLITE_ROW) {
      const unsigned char* verdict = sqlite3_column_text(check, 0);
      code = verdict != nullptr && std::string_view(reinterpret_cast<const char*>(verdict)) == "ok"
                 ? SQLITE_OK
                 : SQLITE_CORRUPT;
    } else {
      code = LastCode();
    }
  }
  sqlite3_finalize(check);
  if (code != SQLITE_OK) return code;
  if (!Exec("PRAGMA journal_mode=WAL") || !Exec("PRAGMA synchronous=FULL") ||
      !Exec("CREATE TABLE IF NOT EXISTS kv (key TEXT PRIMARY KEY NOT NULL, value NOT NULL)")) {
    return LastCode();
  }
  if (sqlite3_prepare_v2(
          mDb, "INSERT INTO kv (key, value) VALUES (?1, ?2) ON CONFLICT(key) DO UPDATE SET value = ?2", -1,
          &mUpsert, nullptr) != SQLITE_OK ||
      sqlite3_prepare_v2(mDb, "DELETE FROM kv WHERE key = ?1", -1, &mDelete, nullptr) != SQLITE_OK ||
      !Exec("BEGIN IMMEDIATE")) {
    return LastCode();
  }
  mWritable = true;
  return SQLITE_OK;
}

void SqliteStore::Disconnect() {
  sqlite3_finalize(mUpsert);
  sqlite3_finalize(mDelete);
  mUpsert = nullptr;
  mDelete = nullptr;
  sqlite3_close(mDb);
  mDb = nullptr;
  mWritable = false;
}

int SqliteStore::Load() {
  sqlite3_stmt* rows = nullptr;
  // A file the game made but could not yet write has no table: nothing to read.
  if (sqlite3_prepare_v2(mDb, "SELECT key, value FROM kv", -1, &rows, nullptr) != SQLITE_OK) {
    const int code = LastCode();
    return code == SQLITE_ERROR ? SQLITE_OK : code;
  }
  int step = SQLITE_ROW;
  while ((step = sqlite3_step(rows)) == SQLITE_ROW) {
    if (const auto value = ReadValue(rows, 1)) {
      mValues.emplace(KeyOf(rows), *value);
    } else {
      mUnreadable.push_back(KeyOf(rows));
    }
  }
  const int code = step == SQLITE_DONE ? SQLITE_OK : LastCode();
  sqlite3_finalize(rows);
  return code;
}

bool SqliteStore::Exec(const char* inSql) {
  return sqlite3_exec(mDb, inSql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

int SqliteStore::LastCode() const {
  return mDb != nullptr ? sqlite3_extended_errcode(mDb) : SQLITE_NOMEM;
}

int32_t SqliteStore::GetInt(std::string_view inKey, int32_t inDefault) {
  const auto found = mValues.find(inKey);
  if (found == mValues.end()) return inDefault;
  if (const int64_t* whole = std::get_if<int64_t>(&found->second)) {
    const int64_t clamped = std::clamp<int64_t>(*whole, INT32_MIN, INT32_MAX);
    if (clamped != *whole) Adjusted(inKey, std::to_string(*whole), std::to_string(clamped));
    return static_cast<int32_t>(clamped);
  }
  const double real = std::get<double>(found->second);
  if (std::isnan(real)) {
    Adjusted(inKey, "not a number", std::to_string(inDefault));
    return inDefault;
  }
  const double clamped =
      std::clamp(std::trunc(real), static_cast<double>(INT32_MIN), static_cast<double>(INT32_MAX));
  if (clamped != real) Adjusted(inKey, ToText(real), ToText(clamped));
  return static_cast<int32_t>(clamped);
}

float SqliteStore::GetFloat(std::string_view inKey, float inDefault) {
  const auto found = mValues.find(inKey);
  if (found == mValues.end()) return inDefault;
  if (const int64_t* whole = std::get_if<int64_t>(&found->second)) return static_cast<float>(*whole);
  const double real = std::get<double>(found->second);
  if (std::isnan(real)) return static_cast<float>(real);
  const double clamped = std::clamp(real, static_cast<double>(-FLT_MAX), static_cast<double>(FLT_MAX));
  if (clamped != real) Adjusted(inKey, ToText(real), ToText(clamped));
  return static_cast<float>(clamped);
}

bool SqliteStore::HasKey(std::string_view inKey) {
  return mValues.contains(inKey);
}

void SqliteStore::SetInt(std::string_view inKey, int32_t inValue) {
  Put(inKey, int64_t{inValue});
}

void SqliteStore::SetFloat(std::string_view inKey, float inValue) {
  Put(inKey, double{inValue});
}

void SqliteStore::Put(std::string_view inKey, const Stored& inValue) {
  const auto [where, added] = mValues.insert_or_assign(std::string(inKey), inValue);
  mUnsaved.insert(where->first);
  if (mWritable && !WriteToFile(where->first)) SaveFailed(LastCode());
}

void SqliteStore::DeleteKey(std::string_view inKey) {
  const auto found = mValues.find(inKey);
  if (found == mValues.end()) return;
  const std::string key = found->first;
  mValues.erase(found);
  mUnsaved.insert(key);
  if (mWritable && !WriteToFile(key)) SaveFailed(LastCode());
}

bool SqliteStore::WriteToFile(const std::string& inKey) {
  const auto found = mValues.find(inKey);
  sqlite3_stmt* statement = found != mValues.end() ? mUpsert : mDelete;
  sqlite3_reset(statement);
  sqlite3_bind_text(statement, 1, inKey.data(), static_cast<int>(inKey.size()), SQLITE_TRANSIENT);
  if (found != mValues.end()) {
    if (const int64_t* whole = std::get_if<int64_t>(&found->second)) {
      sqlite3_bind_int64(statement, 2, *whole);
    } else {
      sqlite3_bind_double(statement, 2, std::get<double>(found->second));
    }
  }
  const bool done = sqlite3_step(statement) == SQLITE_DONE;
  sqlite3_reset(statement);
  return done;
}

void SqliteStore::Flush() {
  // After a refused write the whole connection starts again: a lock may have gone, the disk may have room.
  int code = SQLITE_OK;
  if (mWritable) {
    if (!Exec("COMMIT")) code = LastCode();
  } else if ((code = Connect()) == SQLITE_OK && !SaveUnsaved()) {
    code = LastCode();
  }
  if (code != SQLITE_OK) {
    SaveFailed(code);
    return;
  }
  mUnsaved.clear();
  if (mSaveFailing) {
    mSaveFailing = false;
    mLog.Write("Progress is saved again.");
  }
  mWritable = Exec("BEGIN IMMEDIATE");
}

bool SqliteStore::SaveUnsaved() {
  for (const std::string& key : mUnsaved) {
    if (!WriteToFile(key)) return false;
  }
  return Exec("COMMIT");
}

void SqliteStore::SaveFailed(int inCode) {
  if (mDb != nullptr && !sqlite3_get_autocommit(mDb)) Exec("ROLLBACK");
  mWritable = false;
  if (mSaveFailing) return;
  mSaveFailing = true;
  mLog.Write("Progress cannot be saved: " + Reason(inCode) +
             ". The game plays on and tries again at the next save.");
}

void SqliteStore::Adjusted(std::string_view inKey, const std::string& inStored, const std::string& inRead) {
  if (!mAdjustedKeys.emplace(inKey).second) return;
  mLog.Write("Saved value \"" + std::string(inKey) + "\" was " + inStored +
             ", which the game cannot hold as it is; it reads as " + inRead + ".");
}

std::vector<std::string> SqliteStore::RemoveUnreadableValues() {
  std::vector<std::string> keys = std::move(mUnreadable);
  mUnreadable.clear();
  std::sort(keys.begin(), keys.end());
  for (const std::string& key : keys) {
    mUnsaved.insert(key);
    if (mWritable && !WriteToFile(key)) SaveFailed(LastCode());
  }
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
  if (ec) return InMemory(inDataDir, ec.message(), inLog);
  const std::filesystem::path file = inDataDir / kProgressFile;
  std::unique_ptr<SqliteStore> store(new SqliteStore(file, inLog));
  store->mFolderLock = open((inDataDir / kLockFile).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (store->mFolderLock >= 0 && flock(store->mFolderLock, LOCK_EX | LOCK_NB) != 0) {
    inLog.Write("Another copy of the game is already playing with the progress in " + inDataDir.string() +
                "; only one copy can use it at a time.");
    return nullptr;
  }

  int code = store->Connect();
  const int loaded = store->mDb != nullptr ? store->Load() : code;
  if (code == SQLITE_OK && loaded == SQLITE_OK) {
    ReportUnreadableValues(*store, inLog);
    return store;
  }
  if (code == SQLITE_OK || IsDamage(loaded)) code = loaded;

  if (IsDamage(code)) {
    // Keep what can still be read, put the file aside for the player, and carry the rest into a fresh one.
    store->Disconnect();
    const Salvage salvage = ReadDamaged(file);
    const std::string aside = MoveAside(file);
    store->mValues.clear();
    store->mUnreadable.clear();
    if (aside.empty() || store->Connect() != SQLITE_OK) return InMemory(inDataDir, Reason(code), inLog);
    for (const auto& [key, value] : salvage.values)
      store->Put(key, value);
    store->Flush();
    inLog.Write("Saved progress was damaged: " + Reason(code) + "; " + DescribeSalvage(salvage) +
                ". The damaged file was moved to " + aside + ".");
    return store;
  }

  // The disk refused, not the file: play on from what could be read and save when the disk lets us.
  const bool fileHasContent = std::filesystem::file_size(file, ec) > 0 && !ec;
  if (loaded == SQLITE_OK || ReadOnlySnapshot(file, store->mValues)) {
    store->SaveFailed(code);
    return store;
  }
  if (!fileHasContent) return InMemory(inDataDir, Reason(code), inLog);
  // Nothing of the saved progress could be read, so writing later would replace it with a new bank.
  inLog.Write("Saved progress in " + file.string() + " cannot be read: " + Reason(code) +
              ". It is left as it is, and this run's progress is kept in memory only.");
  return std::make_unique<MemoryStore>();
}

}  // namespace velmora
