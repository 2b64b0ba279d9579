#pragma once

#include <cstddef>
#include <iterator>
#include <string_view>

#include "lottery/LotteryTable.h"

namespace velmora::piece {

/// The kinds of piece on the playfield; each is one row of kKinds, in this order.
enum class Kind { Coin, GreenGem, RedGem, WaterMelon, Cherries };

/// What the game knows of one kind of piece. How a piece of the kind is built (body, mesh, colours) is the
/// scene's own row of its template table, kept in the same order.
struct KindInfo {
  Kind kind;
  std::string_view tag;  ///< tells pieces of this kind apart; also the name of its template
  int objectType;        ///< the `ObjectType` it files passing the start hole; 0 files nothing
  int worth;             ///< times the winning pocket's reward it is credited
};

inline constexpr KindInfo kKinds[] = {
    {.kind = Kind::Coin, .tag = "Coin", .objectType = ObjectType::Coin, .worth = 1},
    {.kind = Kind::GreenGem, .tag = "GreenGem", .objectType = ObjectType::GreenGem, .worth = 2},
    {.kind = Kind::RedGem, .tag = "RedGem", .objectType = ObjectType::RedGem, .worth = 2},
    {.kind = Kind::WaterMelon, .tag = "WaterMelon", .objectType = 0, .worth = 10},
    {.kind = Kind::Cherries, .tag = "Cherries", .objectType = 0, .worth = 10},
};
inline constexpr size_t kKindCount = std::size(kKinds);

/// The row of a kind.
constexpr const KindInfo& Of(Kind inKind) {
  return kKinds[static_cast<size_t>(inKind)];
}

/// The row of the kind the tag names, or null for anything that is not a piece (scenery, the pusher).
constexpr const KindInfo* Find(std::string_view inTag) {
  for (const KindInfo& info : kKinds) {
    if (info.tag == inTag) return &info;
  }
  return nullptr;
}

/// Whether the tag is one of the pieces the pockets and drops take.
constexpr bool IsPiece(std::string_view inTag) {
  return Find(inTag) != nullptr;
}

// The tags the components that care about one kind test against.
inline constexpr std::string_view kCoin = Of(Kind::Coin).tag;
inline constexpr std::string_view kGreenGem = Of(Kind::GreenGem).tag;
inline constexpr std::string_view kRedGem = Of(Kind::RedGem).tag;

namespace detail {
constexpr bool RowsInKindOrder() {
  for (size_t i = 0; i < kKindCount; ++i) {
    if (static_cast<size_t>(kKinds[i].kind) != i) return false;
  }
  return true;
}
}  // namespace detail
static_assert(detail::RowsInKindOrder(), "kKinds must hold one row per piece::Kind, in the enum's order");

}  // namespace velmora::piece
