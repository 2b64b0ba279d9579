#pragma once

namespace velmora::key {

// Integer keys of the player's progress in the key-value store.
inline constexpr const char* kCoinHolder = "CoinHolder";    ///< coins in the bank
inline constexpr const char* kDebtCoin = "DebtCoin";        ///< borrowed coins not yet repaid
inline constexpr const char* kTotalGame = "TotalGame";      ///< lifetime games, in steps of 20
inline constexpr const char* kBarTotal = "BarTotal";        ///< lifetime bar bonuses
inline constexpr const char* kSevenTotal = "SevenTotal";    ///< lifetime seven bonuses
inline constexpr const char* kSeven1Total = "Seven1Total";  ///< lifetime second-seven bonuses

}  // namespace velmora::key
