/*
 * Keeps ints and floats in one map, so the last setter of a key also decides its type. A getter of
 * the other type returns its default and converts nothing.
 */
#include "platform/headless/MemoryStore.h"

namespace velmora {

int32_t MemoryStore::GetInt(std::string_view inKey, int32_t inDefault) {
  auto it = mValues.find(inKey);
  // After SetFloat("a", 2.0f), GetInt("a", 7) gives 7 although HasKey("a") is true.
  if (it == mValues.end() || !std::holds_alternative<int32_t>(it->second)) return inDefault;
  return std::get<int32_t>(it->second);
}

void MemoryStore::SetInt(std::string_view inKey, int32_t inValue) {
  mValues[std::string(inKey)] = inValue;
}

float MemoryStore::GetFloat(std::string_view inKey, float inDefault) {
  auto it = mValues.find(inKey);
  if (it == mValues.end() || !std::holds_alternative<float>(it->second)) return inDefault;
  return std::get<float>(it->second);
}

void MemoryStore::SetFloat(std::string_view inKey, float inValue) {
  mValues[std::string(inKey)] = inValue;
}

void MemoryStore::DeleteKey(std::string_view inKey) {
  auto it = mValues.find(inKey);
  if (it != mValues.end()) mValues.erase(it);
}

bool MemoryStore::HasKey(std::string_view inKey) {
  return mValues.find(inKey) != mValues.end();
}

FieldRead MemoryStore::GetField(StoredField& outField, std::string& outReason) {
  (void)outReason;
  // With no field set, or after SetFieldAside, outField is left as the caller passed it.
  if (!mField) return FieldRead::None;
  outField = *mField;
  return FieldRead::Read;
}

}  // namespace velmora
