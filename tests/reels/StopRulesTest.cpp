/*
 * Checks which strip positions the stop rules accept for a role code and which lamps a finished
 * window lights. Windows are built in the order the rules are asked, left, right, then centre, so
 * a rule is given the rows of the reels stopped before it. Everything works on plain values, with
 * no engine or frames involved.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "reels/StopRules.h"

namespace velmora {
namespace {

constexpr int kRoles[] = {0, 1, 10, 11, 20, 30, 31, 40, 41, 50, 60};

Window WithReel1(int inPos1) {
  Window window;
  window.pos1 = inPos1;
  window.left = RowsAt(kReel1, inPos1);
  return window;
}

// Takes the window by value, so the caller's copy stays as it was and the search below can reuse
// one left stop for every right position.
Window WithReel3(Window inWindow, int inPos3) {
  inWindow.pos3 = inPos3;
  inWindow.right = RowsAt(kReel3, inPos3);
  return inWindow;
}

Window WithReel2(Window inWindow, int inPos2) {
  inWindow.pos2 = inPos2;
  inWindow.centre = RowsAt(kReel2, inPos2);
  return inWindow;
}

TEST(StopRulesTest, RowsWrapAroundTheStripEnds) {
  // Position p shows entries p - 1, p and p + 1 of the strip, counted modulo its 21 entries:
  // position 20 gives 19, 20 and 0.
  struct Case {
    int position;
    Rows rows;
    const char* reason;
  } cases[] = {
      {1, {kReel1[0], kReel1[1], kReel1[2]}, "the first position shows the first three entries"},
      {2, {kReel1[1], kReel1[2], kReel1[3]}, "the start position: seven, seven, bell"},
      {20, {kReel1[19], kReel1[20], kReel1[0]}, "row 2 wraps to entry 0"},
      {21, {kReel1[20], kReel1[0], kReel1[1]}, "the centre row wraps to entry 0"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(RowsAt(kReel1, c.position), c.rows) << c.reason;
}

// The draw loop redraws until a rule accepts, so every rule must leave a way out whatever the earlier reels
// show: otherwise a game would hang in one frame.
TEST(StopRulesTest, EveryAcceptedEarlierStopLeavesAnAcceptedPositionForTheNextReel) {
  for (int role : kRoles) {
    SCOPED_TRACE("role " + std::to_string(role));
    int accepted1 = 0;
    for (int p1 = 1; p1 <= kStripLength; ++p1) {
      const Window first = WithReel1(p1);
      if (!AcceptReel1(role, first)) continue;
      ++accepted1;
      // Counted afresh for each accepted left stop, as accepted2 is for each left and right pair,
      // so one dead end fails the test even when other stops have a way out.
      int accepted3 = 0;
      for (int p3 = 1; p3 <= kStripLength; ++p3) {
        const Window second = WithReel3(first, p3);
        if (!AcceptReel3(role, second)) continue;
        ++accepted3;
        int accepted2 = 0;
        for (int p2 = 1; p2 <= kStripLength; ++p2)
          accepted2 += AcceptReel2(role, WithReel2(second, p2));
        EXPECT_GT(accepted2, 0) << "no centre stop after pos1 " << p1 << ", pos3 " << p3;
      }
      EXPECT_GT(accepted3, 0) << "no right stop after pos1 " << p1;
    }
    EXPECT_GT(accepted1, 0) << "no left stop at all";
  }
}

TEST(StopRulesTest, UnknownRoleCodesHaveNoRules) {
  for (int role : {-1, 2, 12, 32, 61}) {
    EXPECT_FALSE(IsRoleCode(role)) << role;
    EXPECT_FALSE(AcceptReel1(role, WithReel1(2))) << role;
  }
  for (int role : kRoles)
    EXPECT_TRUE(IsRoleCode(role)) << role;
}

TEST(StopRulesTest, ReelLampsShowTheWinningLine) {
  using Lamps = std::array<int, 9>;
  // Positions are listed in stop order, so {2, 2, 19} puts the centre reel at 19, not the right
  // one.
  struct Case {
    int pos1, pos3, pos2;
    int pattern;
    // Lamps run row by row at index 3 * row + reel, both from 0: row 1 of the left reel is index
    // 3, which the reasons call lamp 4. An empty optional asks for no change, unlike nine zeros.
    std::optional<Lamps> lamps;
    const char* reason;
  } cases[] = {
      {2, 2, 19, 1, Lamps{2, 0, 0, 2, 2, 2, 0, 0, 2}, "second seven: diagonal A and row 1 together"},
      {1, 2, 4, 0, Lamps{1, 1, 1, 1, 1, 1, 1, 1, 1}, "pattern 0 lights every lamp"},
      {2, 2, 19, 5, std::nullopt, "no bell line: the lamps stay as they are"},
      {8, 3, 4, 3, Lamps{0, 0, 0, 2, 0, 0, 0, 0, 0}, "a cherry in row 1 of reel 1 blinks lamp 4 alone"},
      {1, 3, 4, 3, Lamps{2, 0, 0, 0, 0, 0, 0, 0, 0}, "cherry in row 0 of reel 1: lamp 1"},
      {7, 3, 4, 3, Lamps{0, 0, 0, 0, 0, 0, 2, 0, 0}, "cherry in row 2 of reel 1: lamp 7"},
      {2, 3, 4, 3, std::nullopt, "no cherry on reel 1: the lamps stay as they are"},
  };
  for (const Case& c : cases) {
    const Window window = WithReel2(WithReel3(WithReel1(c.pos1), c.pos3), c.pos2);
    EXPECT_EQ(ReelLampsFor(window, c.pattern), c.lamps) << c.reason;
  }
}

TEST(StopRulesTest, LampLinesArePickedInTheirOrderAndTheLastCherryRowDecides) {
  using Lamps = std::array<int, 9>;
  // In the first case both row 0 and diagonal A hold three sixes, yet lamps at 0, 4 and 8 alone
  // are expected: here one line is picked, while pattern 1 above lights two together.
  struct Case {
    Rows left, centre, right;
    int pattern;
    Lamps lamps;
    const char* reason;
  } cases[] = {
      {{6, 0, 0}, {6, 6, 0}, {6, 0, 6}, 6, Lamps{2, 0, 0, 0, 2, 0, 0, 0, 2}, "diagonal A before row 0"},
      {{0, 0, 5}, {0, 5, 0}, {5, 0, 0}, 5, Lamps{0, 0, 2, 0, 2, 0, 2, 0, 0}, "diagonal B"},
      {{4, 0, 4}, {4, 0, 4}, {4, 0, 4}, 4, Lamps{2, 2, 2, 0, 0, 0, 0, 0, 0}, "row 0 before row 2"},
      {{0, 2, 0}, {0, 2, 0}, {0, 2, 0}, 2, Lamps{0, 0, 0, 2, 2, 2, 0, 0, 0}, "row 1"},
      {{0, 0, 2}, {0, 0, 2}, {0, 0, 2}, 2, Lamps{0, 0, 0, 0, 0, 0, 2, 2, 2}, "row 2"},
      {{3, 1, 3},
       {0, 0, 0},
       {0, 0, 0},
       3,
       Lamps{0, 0, 0, 0, 0, 0, 2, 0, 0},
       "two cherry rows: the last decides"},
  };
  for (const Case& c : cases) {
    // The positions keep their defaults, since these rows are written by hand and need not occur
    // on the strips.
    Window window;
    window.left = c.left;
    window.centre = c.centre;
    window.right = c.right;
    EXPECT_EQ(ReelLampsFor(window, c.pattern), c.lamps) << c.reason;
  }
}

}  // namespace
}  // namespace velmora
