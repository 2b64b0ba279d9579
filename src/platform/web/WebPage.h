#pragma once

#include <memory>

namespace velmora {

class KeyValueStore;

/// Writes the progress folder back to the browser's storage (IndexedDB) when the last write has landed.
void SyncPageStorage();

/// A store whose every flush is followed by writing the progress folder back to the browser's storage, so
/// what the game saved survives the tab being closed or killed.
std::unique_ptr<KeyValueStore> SyncedToPageStorage(std::unique_ptr<KeyValueStore> inStore);

}  // namespace velmora
