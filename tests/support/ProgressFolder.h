#pragma once

#include <unistd.h>

#include <filesystem>
#include <optional>
#include <ostream>
#include <string>

#include "content/CommittedProgress.h"
#include "platform/Log.h"
#include "platform/sqlite/SqliteStore.h"

namespace velmora::test {

/// The coins and the debt of a bank.
struct Bank {
  int coins = 0;
  int debt = 0;
  bool operator==(const Bank&) const = default;
};

inline std::ostream& operator<<(std::ostream& ioOut, const Bank& inBank) {
  return ioOut << inBank.coins << " coins, " << inBank.debt << " debt";
}

/// A progress folder of a test's own in the temporary folder, holding the bank an earlier visit left; it is
/// removed with the fixture.
class ProgressFolder {
 public:
  ProgressFolder(const std::string& inName, const Bank& inEarlier)
      : dir(std::filesystem::temp_directory_path() / ("velmora-" + std::to_string(getpid()) + "-" + inName)) {
    std::filesystem::remove_all(dir);
    Log quiet;
    auto store = OpenProgressStore(dir, quiet);
    store->SetInt("CoinHolder", inEarlier.coins);
    store->SetInt("DebtCoin", inEarlier.debt);
    store->Flush();
  }
  ~ProgressFolder() { std::filesystem::remove_all(dir); }
  ProgressFolder(const ProgressFolder&) = delete;
  ProgressFolder& operator=(const ProgressFolder&) = delete;

  /// Leaves the next visit a bare field, so its bank moves by its own touches alone and not by the coins of
  /// the settled pile falling into the pocket.
  void KeepBareField() const {
    Log quiet;
    auto store = OpenProgressStore(dir, quiet);
    store->SetField({});
    store->Flush();
  }

  std::filesystem::path File() const { return dir / "progress.db"; }
  /// The bank the next run would find.
  std::optional<Bank> Committed() const {
    const std::optional<int> coins = CommittedInt(File(), "CoinHolder");
    const std::optional<int> debt = CommittedInt(File(), "DebtCoin");
    if (!coins || !debt) return std::nullopt;
    return Bank{*coins, *debt};
  }

  std::filesystem::path dir;
};

}  // namespace velmora::test
