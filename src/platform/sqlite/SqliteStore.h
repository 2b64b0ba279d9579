#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/Store.h"

struct sqlite3;
struct sqlite3_stmt;

namespace velmora {

class Log;

/// The key-value store in an SQLite file. Writes gather in an open transaction; Flush commits it durably
/// (WAL with synchronous=FULL). Statements are prepared once and always take their values as parameters.
class SqliteStore final : public KeyValueStore {
 public:
  /// Opens (or creates) the file and validates it; null when it cannot be used, with the reason in outError.
  static std::unique_ptr<SqliteStore> Open(const std::filesystem::path& inFile, std::string& outError);
  ~SqliteStore() override;

  int32_t GetInt(std::string_view inKey, int32_t inDefault) override;
  void SetInt(std::string_view inKey, int32_t inValue) override;
  float GetFloat(std::string_view inKey, float inDefault) override;
  void SetFloat(std::string_view inKey, float inValue) override;
  void DeleteKey(std::string_view inKey) override;
  void Flush() override;
  bool HasKey(std::string_view inKey) override;
  FieldRead GetField(StoredField& outField, std::string& outReason) override;
  void SetField(const StoredField& inField) override;
  void SetFieldAside() override;

  /// Removes every value of a kind the game never writes (text, bytes) and returns their keys; each then
  /// reads as its default.
  std::vector<std::string> RemoveUnreadableValues();

 private:
  explicit SqliteStore(sqlite3* inDb) : mDb(inDb) {}
  bool Prepare(std::string& outError);
  bool Exec(const char* inSql, std::string* outError = nullptr);
  sqlite3_stmt* FindValue(std::string_view inKey);

  sqlite3* mDb;
  sqlite3_stmt* mSelect = nullptr;
  sqlite3_stmt* mUpsert = nullptr;
  sqlite3_stmt* mDelete = nullptr;
  bool mReportedWriteError = false;
};

/// Where progress is kept: the option if given, else $VELMORA_DATA_DIR, else $XDG_DATA_HOME/velmora, else
/// ~/.local/share/velmora.
std::filesystem::path ResolveDataDir(const std::string& inOption);

/// The store of a run: the file "progress.db" in the folder. A damaged file is moved aside (with its -wal and
/// -shm files) and a fresh one started; a folder that cannot be used gives a store in memory. Each of these
/// says so in one log line.
std::unique_ptr<KeyValueStore> OpenProgressStore(const std::filesystem::path& inDataDir, Log& inLog);

}  // namespace velmora
