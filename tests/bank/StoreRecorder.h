#pragma once

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/Log.h"
#include "platform/Store.h"
#include "platform/sqlite/SqliteStore.h"

namespace velmora::test {

/// Passes every call to the real store and writes down each write, delete and flush in order, as
/// "set Key value", "delete Key" and "flush".
class RecordingStore final : public KeyValueStore {
 public:
  explicit RecordingStore(KeyValueStore& inInner) : mInner(inInner) {}

  int32_t GetInt(std::string_view inKey, int32_t inDefault) override {
    return mInner.GetInt(inKey, inDefault);
  }
  void SetInt(std::string_view inKey, int32_t inValue) override {
    events.push_back("set " + std::string(inKey) + " " + std::to_string(inValue));
    mInner.SetInt(inKey, inValue);
  }
  float GetFloat(std::string_view inKey, float inDefault) override {
    return mInner.GetFloat(inKey, inDefault);
  }
  void SetFloat(std::string_view inKey, float inValue) override {
    events.push_back("set " + std::string(inKey) + " " + std::to_string(inValue));
    mInner.SetFloat(inKey, inValue);
  }
  void DeleteKey(std::string_view inKey) override {
    events.push_back("delete " + std::string(inKey));
    mInner.DeleteKey(inKey);
  }
  void Flush() override {
    events.push_back("flush");
    mInner.Flush();
  }
  bool HasKey(std::string_view inKey) override { return mInner.HasKey(inKey); }

  std::vector<std::string> events;

 private:
  KeyValueStore& mInner;
};

/// The real SQLite store of a test in a folder of its own, seen through a RecordingStore. What is committed
/// (durable) is read back through a second, read-only connection, which never sees unflushed writes.
class SqliteProgress {
 public:
  SqliteProgress() {
    dir = std::filesystem::temp_directory_path() /
          ("velmora-bank-" + std::to_string(getpid()) + "-" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    std::string error;
    sqlite = SqliteStore::Open(dir / "progress.db", log, error);
    EXPECT_NE(sqlite, nullptr) << error;
    recorder = std::make_unique<RecordingStore>(*sqlite);
  }
  ~SqliteProgress() {
    recorder.reset();
    sqlite.reset();
    std::filesystem::remove_all(dir);
  }

  /// Stores a value as an earlier run would have left it, without recording it.
  void Seed(const char* inKey, int32_t inValue) {
    sqlite->SetInt(inKey, inValue);
    sqlite->Flush();
  }

  /// The committed value of a key, or nothing when the committed state has no such key.
  std::optional<int64_t> Committed(const char* inKey) const {
    sqlite3* db = nullptr;
    std::optional<int64_t> value;
    if (sqlite3_open_v2((dir / "progress.db").c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
      sqlite3_stmt* select = nullptr;
      sqlite3_prepare_v2(db, "SELECT value FROM kv WHERE key = ?1", -1, &select, nullptr);
      sqlite3_bind_text(select, 1, inKey, -1, SQLITE_TRANSIENT);
      if (sqlite3_step(select) == SQLITE_ROW) value = sqlite3_column_int64(select, 0);
      sqlite3_finalize(select);
    }
    sqlite3_close(db);
    return value;
  }

  std::filesystem::path dir;
  Log log;
  std::unique_ptr<SqliteStore> sqlite;
  std::unique_ptr<RecordingStore> recorder;
};

}  // namespace velmora::test
