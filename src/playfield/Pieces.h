#pragma once

#include <string_view>

namespace velmora::piece {

// The tags that tell the pieces of the playfield apart.
inline constexpr std::string_view kCoin = "Coin";
inline constexpr std::string_view kGreenGem = "GreenGem";
inline constexpr std::string_view kRedGem = "RedGem";
inline constexpr std::string_view kWaterMelon = "WaterMelon";
inline constexpr std::string_view kCherries = "Cherries";

/// Whether the tag is one of the five pieces the pockets and drops take.
inline bool IsPiece(std::string_view inTag) {
  return inTag == kCoin || inTag == kGreenGem || inTag == kRedGem || inTag == kWaterMelon ||
         inTag == kCherries;
}

}  // namespace velmora::piece
