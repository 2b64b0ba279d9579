#pragma once

#include <cstdint>

// Every key of the player's progress in the key-value store, each beside the value it reads as when absent.
namespace velmora::key {

// Integer keys.
inline constexpr const char* kCoinHolder = "CoinHolder";  ///< coins in the bank
inline constexpr int32_t kCoinHolderDefault = 200;        ///< a new player's bank
inline constexpr const char* kDebtCoin = "DebtCoin";      ///< borrowed coins not yet repaid
inline constexpr int32_t kDebtCoinDefault = 0;
inline constexpr const char* kTotalGame = "TotalGame";      ///< lifetime games, in steps of 20
inline constexpr const char* kBarTotal = "BarTotal";        ///< lifetime bar bonuses
inline constexpr const char* kSevenTotal = "SevenTotal";    ///< lifetime seven bonuses
inline constexpr const char* kSeven1Total = "Seven1Total";  ///< lifetime second-seven bonuses
inline constexpr int32_t kRecordDefault = 0;                ///< of each lifetime record
/// The language number, 1..9; absent, the system's language decides.
inline constexpr const char* kLanguageNum = "languageNum";

// Float keys: the settings panel's sliders.
inline constexpr const char* kDistanceToMachine = "DistanceToMachine";  ///< camera distance, signed
inline constexpr float kDistanceToMachineDefault = -12.5f;
inline constexpr const char* kFlashingMax = "FlashingMax";  ///< brightness ceiling of the lamps, 0..1
inline constexpr float kFlashingMaxDefault = 0.7f;
inline constexpr const char* kSfxVolume = "SfxVolume";  ///< dB
inline constexpr const char* kBgmVolume = "BgmVolume";  ///< dB
inline constexpr float kVolumeDefault = -25.0f;         ///< dB, of either volume

}  // namespace velmora::key
