#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/Math.h"

namespace velmora {

/// One piece left on the playfield: its kind (the piece's tag), where it lies and how it is turned.
struct StoredPiece {
  std::string kind;
  Vec3 position{0.0f, 0.0f, 0.0f};
  Quat rotation = kIdentityRotation;
};

/// The playfield as it was when the bank was last saved.
struct StoredField {
  std::vector<StoredPiece> pieces;
  float pusherAngle = 0.0f;  ///< where the pusher table's stroke stood (radians), so it resumes there
};

/// What reading the kept field found.
enum class FieldRead { None, Read, Unreadable };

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

  // The playfield is kept beside the keys, in a place of its own, and written in the same transaction: the
  // Flush() that makes a bank durable makes the field saved with it durable too.
  /// Reads the kept field into outField; Unreadable gives the reason in outReason.
  virtual FieldRead GetField(StoredField& outField, std::string& outReason) = 0;
  /// Replaces the kept field.
  virtual void SetField(const StoredField& inField) = 0;
  /// Moves the kept field out of the way, kept for a look but never read again; GetField then finds none.
  virtual void SetFieldAside() = 0;
};

}  // namespace velmora
