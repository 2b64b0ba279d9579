#pragma once

#include <sqlite3.h>

#include <filesystem>
#include <map>
#include <optional>
#include <string>

namespace velmora::test {

/// What a progress file holds for the next run: a reader of its own sees only what was committed, never what
/// the game still keeps in memory or in its open transaction. So this is what a kill at this moment would
/// leave. Keys to their values as text; empty when there is no file yet.
inline std::map<std::string, std::string> CommittedProgress(const std::filesystem::path& inFile) {
  std::map<std::string, std::string> rows;
  if (!std::filesystem::exists(inFile)) return rows;
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(inFile.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_busy_timeout(db, 2000);
    sqlite3_stmt* select = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT key, value FROM kv", -1, &select, nullptr) == SQLITE_OK) {
      while (sqlite3_step(select) == SQLITE_ROW) {
        rows[reinterpret_cast<const char*>(sqlite3_column_text(select, 0))] =
            reinterpret_cast<const char*>(sqlite3_column_text(select, 1));
      }
    }
    sqlite3_finalize(select);
  }
  sqlite3_close(db);
  return rows;
}

/// The first column of the first row a query gives on what was committed, as an integer; -1 without one.
inline int CommittedCount(const std::filesystem::path& inFile, const char* inQuery) {
  int count = -1;
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(inFile.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_busy_timeout(db, 2000);
    sqlite3_stmt* select = nullptr;
    if (sqlite3_prepare_v2(db, inQuery, -1, &select, nullptr) == SQLITE_OK &&
        sqlite3_step(select) == SQLITE_ROW)
      count = sqlite3_column_int(select, 0);
    sqlite3_finalize(select);
  }
  sqlite3_close(db);
  return count;
}

/// One committed integer; nothing when the key was never committed.
inline std::optional<int> CommittedInt(const std::filesystem::path& inFile, const std::string& inKey) {
  const std::map<std::string, std::string> rows = CommittedProgress(inFile);
  const auto found = rows.find(inKey);
  if (found == rows.end()) return std::nullopt;
  return std::stoi(found->second);
}

}  // namespace velmora::test
