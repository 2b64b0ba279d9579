#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace velmora {

/// The persistent key-value store: one 32-bit integer or float per key. Reads of an absent key return the
/// caller's default; how a key of the other type reads is the store's own (the file store reads any number
/// as a number). Writes become durable at the next Flush().
class KeyValueStore {
 public:
  virtual ~KeyValueStore() = default;
  virtual int32_t GetInt(std::string_view inKey, int32_t inDefault) = 0;
  virtual void SetInt(std::string_view inKey, int32_t inValue) = 0;
  virtual float GetFloat(std::string_view inKey, float inDefault) = 0;
  virtual void SetFloat(std::string_view inKey, float inValue) = 0;
  virtual void DeleteKey(std::string_view inKey) = 0;
  virtual void Flush() = 0;
  virtual bool HasKey(std::string_view inKey) = 0;
};

}  // namespace velmora
