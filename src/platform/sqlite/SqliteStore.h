#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <variant>
#include <vector>

#include "platform/Store.h"

struct sqlite3;
struct sqlite3_stmt;

namespace velmora {

class Log;

/// The key-value store in an SQLite file. Every value is read once at the start and kept; writes go to the
/// file in an open transaction and Flush commits it durably (WAL with synchronous=FULL). When the disk
/// refuses a write (full, an I/O error, a lock held elsewhere) the game plays on from what it holds: the
/// store says so once and writes everything not yet saved at the next Flush that can.
class SqliteStore final : public KeyValueStore {
 public:
  /// Opens (or creates) the file, checks it and reads every value; null, with the reason in outError, when
  /// it cannot be used.
  static std::unique_ptr<SqliteStore> Open(const std::filesystem::path& inFile, Log& inLog,
                                           std::string& outError);
  ~SqliteStore() override;

  /// Whole numbers stored as reals read as those numbers, and numbers beyond the 32-bit range read clamped
  /// to it; either is said once in the log. A float key reads an integer as that number.
  int32_t GetInt(std::string_view inKey, int32_t inDefault) override;
  void SetInt(std::string_view inKey, int32_t inValue) override;
  float GetFloat(std::string_view inKey, float inDefault) override;
  void SetFloat(std::string_view inKey, float inValue) override;
  void DeleteKey(std::string_view inKey) override;
  void Flush() override;
  bool HasKey(std::string_view inKey) override;

  /// Removes every value of a kind the game never writes (text, bytes) and returns their keys; each then
  /// reads as its default.
  std::vector<std::string> RemoveUnreadableValues();

  /// A value as the file holds it.
  using Stored = std::variant<int64_t, double>;

 private:
  friend std::unique_ptr<KeyValueStore> OpenProgressStore(const std::filesystem::path&, Log&);

  SqliteStore(std::filesystem::path inFile, Log& inLog) : mFile(std::move(inFile)), mLog(inLog) {}
  /// (Re)opens the file for writing: checks it, prepares the statements and begins the write transaction.
  /// An SQLite result code; the connection stays open for reading after a refused write.
  int Connect();
  void Disconnect();
  /// Reads every value of the file into the store; an SQLite result code.
  int Load();
  bool Exec(const char* inSql);
  int LastCode() const;
  void Put(std::string_view inKey, const Stored& inValue);
  bool WriteToFile(const std::string& inKey);
  bool SaveUnsaved();
  void SaveFailed(int inCode);
  void Adjusted(std::string_view inKey, const std::string& inStored, const std::string& inRead);

  std::filesystem::path mFile;
  Log& mLog;
  sqlite3* mDb = nullptr;
  sqlite3_stmt* mUpsert = nullptr;
  sqlite3_stmt* mDelete = nullptr;
  bool mWritable = false;  ///< a write transaction is open, so writes reach the file
  std::map<std::string, Stored, std::less<>> mValues;
  std::set<std::string, std::less<>> mUnsaved;       ///< keys changed (or deleted) since the last commit
  std::vector<std::string> mUnreadable;              ///< keys whose value is no number
  std::set<std::string, std::less<>> mAdjustedKeys;  ///< keys whose odd value the player was told of
  bool mSaveFailing = false;                         ///< the last save failed and the player was told
  int mFolderLock = -1;  ///< the data folder's lock file, held while the store lives
};

/// Where progress is kept: the option if given, else $VELMORA_DATA_DIR, else $XDG_DATA_HOME/velmora, else
/// ~/.local/share/velmora.
std::filesystem::path ResolveDataDir(const std::string& inOption);

/// The store of a run: the file "progress.db" in the folder, used by one copy of the game at a time; null,
/// with one log line, while another copy uses the folder. A damaged file is moved aside (with its -wal and
/// -shm files) and every value that can still be read is carried into a fresh one. A disk that refuses
/// writes leaves the file as it is: the game plays on from what it read and saves when it can. A folder
/// that cannot be used gives a store in memory. Each of these says so in one log line.
std::unique_ptr<KeyValueStore> OpenProgressStore(const std::filesystem::path& inDataDir, Log& inLog);

}  // namespace velmora
