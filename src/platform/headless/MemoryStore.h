#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "platform/Store.h"

namespace velmora {

/// A store that lives in memory only: headless runs, tests, and the fallback when no file can be written.
class MemoryStore final : public KeyValueStore {
 public:
  int32_t GetInt(std::string_view inKey, int32_t inDefault) override;
  void SetInt(std::string_view inKey, int32_t inValue) override;
  float GetFloat(std::string_view inKey, float inDefault) override;
  void SetFloat(std::string_view inKey, float inValue) override;
  void DeleteKey(std::string_view inKey) override;
  void Flush() override { ++mFlushCount; }
  bool HasKey(std::string_view inKey) override;
  FieldRead GetField(StoredField& outField, std::string& outReason) override;
  void SetField(const StoredField& inField) override { mField = inField; }
  void SetFieldAside() override { mField.reset(); }

  int GetFlushCount() const { return mFlushCount; }

 private:
  std::map<std::string, std::variant<int32_t, float>, std::less<>> mValues;
  std::optional<StoredField> mField;
  int mFlushCount = 0;
};

}  // namespace velmora
