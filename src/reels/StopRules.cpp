/*
 * Judges whether a reel may stop at a candidate position under a role, and works out which lamps
 * show a finished line. RowsAt turns a stop into the three symbols shown; the accept rules then
 * read a Window holding both, so its positions and rows must agree. Reel 1 is judged first, then
 * reel 3, where several roles want the two ends of a line, then reel 2, which completes or blocks
 * it. The functions hold no state, and a role without a rule is refused.
 */
#include "reels/StopRules.h"

#include <algorithm>
#include <initializer_list>

namespace velmora {

namespace {

using namespace ReelSymbol;

bool Shows(const Rows& inRows, int inSymbol) {
  return std::find(inRows.begin(), inRows.end(), inSymbol) != inRows.end();
}

bool IsOneOf(int inValue, std::initializer_list<int> inValues) {
  return std::find(inValues.begin(), inValues.end(), inValue) != inValues.end();
}

bool IsSevenOrBar(int inSymbol) {
  return inSymbol == Seven || inSymbol == Bar;
}

// The five lines as (left row, centre row, right row): rows 0..2, diagonal A, diagonal B.
constexpr std::array<std::array<int, 3>, 5> kLines{{{0, 0, 0}, {1, 1, 1}, {2, 2, 2}, {0, 1, 2}, {2, 1, 0}}};

struct LineCells {
  int left;
  int centre;
  int right;
};

LineCells Cells(const Window& inWindow, const std::array<int, 3>& inLine) {
  return {inWindow.left[inLine[0]], inWindow.centre[inLine[1]], inWindow.right[inLine[2]]};
}

bool AnyLineOfThreeEqual(const Window& inWindow) {
  return std::any_of(kLines.begin(), kLines.end(), [&](const std::array<int, 3>& inLine) {
    const LineCells cells = Cells(inWindow, inLine);
    return cells.left == cells.centre && cells.centre == cells.right;
  });
}

bool AnyLineOfSevensAndBars(const Window& inWindow) {
  return std::any_of(kLines.begin(), kLines.end(), [&](const std::array<int, 3>& inLine) {
    const LineCells cells = Cells(inWindow, inLine);
    return IsSevenOrBar(cells.left) && IsSevenOrBar(cells.centre) && IsSevenOrBar(cells.right);
  });
}

// A symbol in L0 or L2 and one in R0 or R2, or L1 and R1 both the symbol: the two outer reels already hold
// the ends of a line that the centre reel can complete.
bool OuterEndsOf(const Window& inWindow, int inSymbol) {
  const Rows& l = inWindow.left;
  const Rows& r = inWindow.right;
  return ((l[0] == inSymbol || l[2] == inSymbol) && (r[0] == inSymbol || r[2] == inSymbol)) ||
         (l[1] == inSymbol && r[1] == inSymbol);
}

// Bars or sevens on reel 1 and reel 3 at the two ends of one line.
bool LineEndsOf(const Window& inWindow, int inSymbol) {
  const Rows& l = inWindow.left;
  const Rows& r = inWindow.right;
  // Comes to the same condition as OuterEndsOf, written out from each row of the left reel, so a
  // change to the lines must reach both.
  return (l[0] == inSymbol && (r[0] == inSymbol || r[2] == inSymbol)) ||
         (l[1] == inSymbol && r[1] == inSymbol) ||
         (l[2] == inSymbol && (r[2] == inSymbol || r[0] == inSymbol));
}

bool CherriesReel2(const Window& inWindow) {
  return !HasLineOf(inWindow, WaterMelon) && !HasLineOf(inWindow, Bell) && !HasLineOf(inWindow, Replay) &&
         !IsOneOf(inWindow.pos2, {2, 3, 19});
}

}  // namespace

Rows RowsAt(const Strip& inStrip, int inPosition) {
  Rows rows{};
  // Position 21 reads indices 20, 0 and 1, so kReel1 gives Replay, Cherry, Seven. Adding
  // kStripLength keeps the left side of % from going negative at position 0, where C++ would yield
  // a negative index.
  for (int k = 0; k < 3; ++k)
    rows[k] = inStrip[(inPosition - 1 + k + kStripLength) % kStripLength];
  return rows;
}

// This list has to match the cases of the three accept functions; a code missing from their
// switches is refused at every stop.
bool IsRoleCode(int inRole) {
  return IsOneOf(inRole, {0, 1, 10, 11, 20, 30, 31, 40, 41, 50, 60});
}

bool HasLineOf(const Window& inWindow, int inSymbol) {
  return std::any_of(kLines.begin(), kLines.end(), [&](const std::array<int, 3>& inLine) {
    const LineCells cells = Cells(inWindow, inLine);
    return cells.left == inSymbol && cells.centre == inSymbol && cells.right == inSymbol;
  });
}

bool AcceptReel1(int inRole, const Window& inWindow) {
  const Rows& l = inWindow.left;
  const int p = inWindow.pos1;
  // A cherry on reel 1 is kept for roles 30 and 31; the other roles refuse it, role 11 through its
  // single stop 2, which shows Seven, Seven, Bell.
  const bool noCherry = !Shows(l, Cherry);
  switch (inRole) {
    case 0:
      return noCherry && !IsOneOf(p, {2, 10, 16, 18});
    case 1:
      return noCherry && (l[0] == WaterMelon || l[0] == Bell || IsOneOf(p, {2, 10, 16}));
    case 60:
      return Shows(l, Replay) && noCherry && p != 16;
    case 50:
      return Shows(l, Bell) && noCherry && !IsOneOf(p, {4, 11, 13, 18});
    case 40:
      return Shows(l, WaterMelon) && noCherry;
    case 41:
      return (l[0] == WaterMelon || l[2] == WaterMelon) && noCherry;
    case 30:
      return (l[0] == Cherry || l[2] == Cherry) && l[1] != Cherry;
    case 31:
      return l[1] == Cherry;
    case 20:
      return Shows(l, Bar) && noCherry && p != 18;
    case 10:
      // Stop 2 is left to role 11, so roles 10 and 11 never share a reel 1 stop.
      return Shows(l, Seven) && noCherry && p != 2;
    case 11:
      return p == 2;
    default:
      return false;
  }
}

bool AcceptReel3(int inRole, const Window& inWindow) {
  const Rows& l = inWindow.left;
  const Rows& r = inWindow.right;
  const int p1 = inWindow.pos1;
  const int p3 = inWindow.pos3;
  switch (inRole) {
    case 0:
      return !IsOneOf(p3, {3, 12}) && !(IsOneOf(p1, {4, 13}) && p3 == 8) &&
             !(IsOneOf(p1, {6, 14}) && IsOneOf(p3, {1, 18})) && !(p1 == 5 && p3 == 2) &&
             !(IsSevenOrBar(l[0]) && IsSevenOrBar(r[0]));
    case 1: {
      const bool pairs = (l[0] == Bell && r[0] == Bell) || (l[0] == WaterMelon && r[0] == WaterMelon) ||
                         IsOneOf(p3, {3, 12});
      // With reel 1 at 16, l[0] is WaterMelon, so a watermelon in r[0] makes the pair and is
      // barred again; only stops 3 and 12 get through.
      const bool barred = (p1 == 2 && p3 == 5) || (p1 == 16 && (r[0] == WaterMelon || r[2] == WaterMelon));
      return pairs && !barred;
    }
    case 60:
      return OuterEndsOf(inWindow, Replay);
    case 50:
      // Reel 1 at stop 2 has its bell in row 2, so barring r[0] and r[1] leaves only a bell in row
      // 2 of reel 3.
      return OuterEndsOf(inWindow, Bell) && !(p1 == 2 && (r[0] == Bell || r[1] == Bell));
    case 40:
      return (l[0] == WaterMelon && r[0] == WaterMelon) || (l[1] == WaterMelon && r[1] == WaterMelon) ||
             (l[2] == WaterMelon && r[2] == WaterMelon);
    case 41:
      return (l[0] == WaterMelon && r[2] == WaterMelon) || (l[2] == WaterMelon && r[0] == WaterMelon);
    case 30:
    case 31:
      return !IsOneOf(p3, {5, 6});
    case 20:
      return LineEndsOf(inWindow, Bar);
    case 10:
      return LineEndsOf(inWindow, Seven);
    case 11:
      return p3 == 2;
    default:
      return false;
  }
}

bool AcceptReel2(int inRole, const Window& inWindow) {
  const Rows& m = inWindow.centre;
  switch (inRole) {
    case 0:
      return !IsOneOf(inWindow.pos2, {3, 19}) && !AnyLineOfThreeEqual(inWindow) &&
             !AnyLineOfSevensAndBars(inWindow);
    case 1:
      // Unlike role 0, a line mixing sevens and bars may stand: stops 2, 4 and 3 on reels 1, 2 and
      // 3 show Seven, Bar, Seven in row 0 and are accepted.
      return !AnyLineOfThreeEqual(inWindow) &&
             !(inWindow.pos1 == 10 && inWindow.pos3 == 15 && IsSevenOrBar(m[1]));
    case 60:
      return HasLineOf(inWindow, Replay);
    case 50:
      return HasLineOf(inWindow, Bell);
    case 40:
      // Only straight rows count, so HasLineOf would be too wide: stops 16, 6 and 8 on reels 1, 2
      // and 3 put watermelons on diagonal B, which role 41 takes and this one refuses.
      for (int k = 0; k < 3; ++k) {
        if (inWindow.left[k] == WaterMelon && m[k] == WaterMelon && inWindow.right[k] == WaterMelon)
          return true;
      }
      return false;
    case 41:
      // Reel 3 has already set watermelons at both ends of a diagonal, and both diagonals run
      // through the centre cell, so this one test completes the line.
      return m[1] == WaterMelon;
    case 30:
    case 31:
      return CherriesReel2(inWindow);
    case 20:
      return HasLineOf(inWindow, Bar);
    case 10:
      return HasLineOf(inWindow, Seven);
    case 11:
      return m[1] == Seven;
    default:
      return false;
  }
}

std::optional<std::array<int, 9>> ReelLampsFor(const Window& inWindow, int inPattern) {
  std::array<int, 9> lamps{};
  if (inPattern == 0) {
    lamps.fill(1);
    return lamps;
  }
  const Rows& l = inWindow.left;
  const Rows& m = inWindow.centre;
  const Rows& r = inWindow.right;
  if (inPattern == Cherry) {
    // The cherry pays on reel 1 alone; the last cherry row decides which lamp blinks.
    std::optional<std::array<int, 9>> result;
    for (int k = 0; k < 3; ++k) {
      if (l[k] != Cherry) continue;
      lamps.fill(0);
      lamps[3 * k] = 2;
      result = lamps;
    }
    return result;
  }
  const int s = inPattern;
  auto blink = [&](std::initializer_list<int> inLamps) {
    for (int lamp : inLamps)
      lamps[lamp - 1] = 2;
    return lamps;
  };
  const bool diagonalA = l[0] == s && m[1] == s && r[2] == s;
  const bool row1 = l[1] == s && m[1] == s && r[1] == s;
  // The double line is tested first because either single branch would return with the other line
  // dark. Role 11 leads here: stop 2 on reels 1 and 3 shows sevens at L0, L1, R1 and R2, and its
  // reel 2 rule adds the centre Seven.
  if (diagonalA && row1) return blink({1, 4, 5, 6, 9});
  if (diagonalA) return blink({1, 5, 9});
  if (l[2] == s && m[1] == s && r[0] == s) return blink({3, 5, 7});
  if (l[0] == s && m[0] == s && r[0] == s) return blink({1, 2, 3});
  if (row1) return blink({4, 5, 6});
  if (l[2] == s && m[2] == s && r[2] == s) return blink({7, 8, 9});
  return std::nullopt;
}

}  // namespace velmora
