/*
 * Wraps a key-value store so that a flush also starts the page's sync of the progress folder to
 * IndexedDB. Reads and writes pass straight through to the wrapped store; only Flush adds a step.
 */
#include "platform/web/WebPage.h"

#include <emscripten.h>

#include "platform/Store.h"

namespace velmora {

namespace {

// The page mounts the progress folder on IndexedDB before the game starts (see web/velmora-pre.js); a
// sync started while one runs is queued there and runs after it.
EM_JS(void, SyncStorageOfPage, (), { Module.velmoraSyncStorage(); });

// A new method of KeyValueStore needs its own forwarding here, and one that must outlive the tab
// has to end in SyncPageStorage as Flush does.
class SyncedStore final : public KeyValueStore {
 public:
  explicit SyncedStore(std::unique_ptr<KeyValueStore> inStore) : mStore(std::move(inStore)) {}
  int32_t GetInt(std::string_view inKey, int32_t inDefault) override {
    return mStore->GetInt(inKey, inDefault);
  }
  void SetInt(std::string_view inKey, int32_t inValue) override { mStore->SetInt(inKey, inValue); }
  float GetFloat(std::string_view inKey, float inDefault) override {
    return mStore->GetFloat(inKey, inDefault);
  }
  void SetFloat(std::string_view inKey, float inValue) override { mStore->SetFloat(inKey, inValue); }
  void DeleteKey(std::string_view inKey) override { mStore->DeleteKey(inKey); }
  bool HasKey(std::string_view inKey) override { return mStore->HasKey(inKey); }
  FieldRead GetField(StoredField& outField, std::string& outReason) override {
    return mStore->GetField(outField, outReason);
  }
  void SetField(const StoredField& inField) override { mStore->SetField(inField); }
  void SetFieldAside() override { mStore->SetFieldAside(); }
  // The inner store flushes first: the sync copies the folder's files, so data still held back by
  // the store would be left out.
  void Flush() override {
    mStore->Flush();
    SyncPageStorage();
  }

 private:
  std::unique_ptr<KeyValueStore> mStore;
};

}  // namespace

void SyncPageStorage() {
  SyncStorageOfPage();
}

// Takes over the store; it lives as long as the wrapper and must not be null, as calls are
// forwarded unchecked.
std::unique_ptr<KeyValueStore> SyncedToPageStorage(std::unique_ptr<KeyValueStore> inStore) {
  return std::make_unique<SyncedStore>(std::move(inStore));
}

}  // namespace velmora
