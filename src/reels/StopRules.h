#pragma once

#include <array>
#include <optional>

namespace velmora {

/// The symbols on the reel strips.
namespace ReelSymbol {
enum : int { Blank = 0, Seven = 1, Bar = 2, Cherry = 3, WaterMelon = 4, Bell = 5, Replay = 6 };
}  // namespace ReelSymbol

inline constexpr int kStripLength = 21;  ///< stop positions 1..21 per reel
using Strip = std::array<int, kStripLength>;
/// The three symbols a stopped reel shows, row 0 to row 2 (row 1 is the centre row).
using Rows = std::array<int, 3>;

inline constexpr Strip kReel1{3, 1, 1, 5, 6, 4, 5, 6, 3, 2, 5, 1, 4, 6, 5, 4, 6, 4, 2, 5, 6};
inline constexpr Strip kReel2{5, 6, 1, 2, 5, 6, 4, 0, 2, 5, 6, 0, 5, 6, 4, 3, 5, 6, 3, 1, 3};
inline constexpr Strip kReel3{6, 5, 1, 1, 3, 6, 5, 4, 3, 6, 5, 1, 3, 2, 6, 5, 4, 3, 6, 5, 0};

/// Rows of a reel stopped at position p (1..21): strip entries p - 1, p, p + 1, counted cyclically.
Rows RowsAt(const Strip& inStrip, int inPosition);

/// The window as it stands: stop positions and rows of the left (1), centre (2) and right (3) reels. The
/// rules of a reel read only the reels stopped before it: reel 1 first, then reel 3, then reel 2.
struct Window {
  int pos1 = 0;
  int pos2 = 0;
  int pos3 = 0;
  Rows left{};    ///< reel 1, L0..L2
  Rows centre{};  ///< reel 2, M0..M2
  Rows right{};   ///< reel 3, R0..R2
};

/// Whether the role's rule accepts the stop of reel 1, then of reel 3, then of reel 2 (the window holds the
/// reels stopped so far and the candidate). Only the eleven role codes have rules.
bool AcceptReel1(int inRole, const Window& inWindow);
bool AcceptReel3(int inRole, const Window& inWindow);
bool AcceptReel2(int inRole, const Window& inWindow);
bool IsRoleCode(int inRole);

/// Whether one of the five lines (three rows, two diagonals) holds three times the symbol.
bool HasLineOf(const Window& inWindow, int inSymbol);

/// The nine reel-lamp flags (row by row: lamps 1..3 at row 0 of reels 1..3, 4..6 at row 1, 7..9 at row 2;
/// 0 off, 1 lit, 2 blinking) that show the winning line of a symbol, or all lit for 0. Empty when the
/// window shows no such line: the lamps are then left as they are.
std::optional<std::array<int, 9>> ReelLampsFor(const Window& inWindow, int inPattern);

}  // namespace velmora
