#pragma once

namespace velmora {

class KeyValueStore;

/// What the coin bank saves together with its coins, in the same transaction: a store then never holds a bank
/// without the rest of the game it was saved with. The component carrying it sits on the bank's `field`
/// object.
class SavedWithBank {
 public:
  virtual ~SavedWithBank() = default;
  /// Writes its part into the store; the bank flushes right after.
  virtual void WriteWithBank(KeyValueStore& ioStore) = 0;
};

}  // namespace velmora
