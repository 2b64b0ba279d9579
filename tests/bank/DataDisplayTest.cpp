/*
 * Drives the data panel with played games and bonuses and reads back what its texts, bars and
 * pictures show. Games lengthen the current run; a bonus closes it into the newest history row,
 * shifts the older rows down and starts a new run at zero. Totals are kept apart from the rows, so
 * they survive when an old row drops out. The panel draws when a frame runs, so the tests step
 * after changing it and before looking. The bank sits on the same controller because the repayment
 * button depends on its coins and debt.
 */
#include "bank/DataDisplay.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "bank/CoinHolder.h"
#include "bank/StoredKeys.h"
#include "support/TestEngine.h"

namespace velmora {
namespace {

/// The data panel on the controller beside the bank: texts, the current bar, five history rows of 25
/// segments with their three bonus pictures, and the repayment button.
class DataDisplayTest : public ::testing::Test {
 protected:
  // Builds a new scene with a new panel, so games, rows and totals start from zero whenever a
  // table case calls it. The memory store belongs to the engine and outlives the scene, which is
  // how seeded coins and debts reach the bank.
  void Open() {
    test.Load("GameScene", [this](Scene& scene) {
      Object& controller = scene.CreateObject("GameController");
      bank = &controller.AddComponent<CoinHolder>();
      panel = &controller.AddComponent<DataDisplay>();
      const auto text = [&scene](const char* inInitial) {
        Object& object = scene.CreateObject("Text");
        object.SetUi(UiElement{.kind = UiKind::Text, .text = inInitial});
        return &object;
      };
      const auto images = [&scene](int inCount) {
        std::vector<Object*> list;
        for (int i = 0; i < inCount; ++i)
          list.push_back(&scene.CreateObject("Image"));
        return list;
      };
      panel->totalGameText = text("");
      panel->barTotalText = text("0");
      panel->sevenTotalText = text("0");
      panel->seven2TotalText = text("0");
      panel->repaymentButton = &scene.CreateObject("RepaymentButton");
      panel->dataNowText = text("0");
      panel->dataNowRod = images(DataDisplay::kMaxSegments);
      Object** rowTexts[] = {&panel->data1Text, &panel->data2Text, &panel->data3Text, &panel->data4Text,
                             &panel->data5Text};
      std::vector<Object*>* rowImages[] = {&panel->data1BonusImage, &panel->data2BonusImage,
                                           &panel->data3BonusImage, &panel->data4BonusImage,
                                           &panel->data5BonusImage};
      std::vector<Object*>* rowRods[] = {&panel->data1Rod, &panel->data2Rod, &panel->data3Rod,
                                         &panel->data4Rod, &panel->data5Rod};
      for (int k = 0; k < 5; ++k) {
        *rowTexts[k] = text("-");
        *rowImages[k] = images(3);
        *rowRods[k] = images(DataDisplay::kMaxSegments);
        // Gives the tests an indexed view of the panel's separately named fields. Row 0 is the
        // newest run. The lists are held by pointer, so they show the panel's own vectors, and the
        // next Open points them at the new panel.
        rows[k] = {*rowTexts[k], rowImages[k], rowRods[k]};
      }
    });
  }
  // Splits the count into hundreds, tens and ones, so one number exercises all three adding
  // methods: 499 becomes 4, 9 and 9 calls. Zero adds nothing.
  void Play(int inGames) {
    for (; inGames >= 100; inGames -= 100)
      panel->GameAdd100();
    for (; inGames >= 10; inGames -= 10)
      panel->GameAdd10();
    for (; inGames > 0; --inGames)
      panel->GameAdd();
  }
  // Reads each segment's own active flag, so the result does not depend on whether a parent object
  // is shown.
  static int Lit(const std::vector<Object*>& inRod) {
    int lit = 0;
    for (const Object* segment : inRod)
      lit += segment->IsActiveSelf() ? 1 : 0;
    return lit;
  }
  /// Bonus kinds whose pictures a row shows, as a string such as "2" or "" for none.
  std::string Pictures(int inRow) const {
    std::string shown;
    for (int i = 0; i < 3; ++i) {
      if ((*rows[inRow].images)[i]->IsActiveSelf()) shown += std::to_string(i + 1);
    }
    return shown;
  }
  std::string RowText(int inRow) const { return rows[inRow].text->GetUi()->text; }

  struct RowView {
    Object* text;
    std::vector<Object*>* images;
    std::vector<Object*>* rod;
  };

  test::TestEngine test;
  CoinHolder* bank = nullptr;
  DataDisplay* panel = nullptr;
  RowView rows[5] = {};
};

TEST_F(DataDisplayTest, FreshPanelShowsOneSegmentAndEmptyRows) {
  // With no games the current bar still has its one segment, whereas an empty history row has
  // none; a row without a run must not be drawn as a run of zero games.
  Open();
  test.Step();
  EXPECT_EQ(Lit(panel->dataNowRod), 1);
  for (int k = 0; k < 5; ++k) {
    SCOPED_TRACE(k + 1);
    EXPECT_EQ(Lit(*rows[k].rod), 0);
    EXPECT_EQ(Pictures(k), "");
    EXPECT_EQ(RowText(k), "-");
  }
}

TEST_F(DataDisplayTest, BarsLightOneSegmentPer20GamesUpTo25) {
  struct Case {
    int games, segments;
    const char* reason;
  };
  // The length is games / 20 + 1 in whole numbers, at most 25. So 19 gives 1, 20 gives 2 and 480
  // gives 25, while 500 would give 26 and is capped.
  const Case cases[] = {
      {19, 1, "fewer than 20 games still light one segment"},
      {20, 2, "the 20th game begins the second"},
      {480, 25, "the first count at the top"},
      {499, 25, "still 25 below the full bar"},
      {500, 25, "a full bar, its last segment in the on half of the blink"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reason);
    Open();
    Play(c.games);
    // A single frame keeps the check at 500 games inside the lit half of the blink; stepping
    // longer here could catch the last segment switched off.
    test.Step();
    EXPECT_EQ(Lit(panel->dataNowRod), c.segments) << "current bar";
    EXPECT_EQ(panel->dataNowText->GetUi()->text, std::to_string(c.games));
    panel->BonusAdd(1);
    test.Step();
    EXPECT_EQ(Lit(*rows[0].rod), c.segments) << "the closed run in row 1";
    EXPECT_EQ(RowText(0), std::to_string(c.games));
    EXPECT_EQ(Lit(panel->dataNowRod), 1) << "the new run starts from one segment";
    // Closing a run resets the current bar and its number, but not the total of all games in this
    // visit.
    EXPECT_EQ(panel->totalGameText->GetUi()->text, std::to_string(c.games)) << "the visit's games stay";
  }
}

TEST_F(DataDisplayTest, AFullBarBlinksItsLastSegmentOnceASecond) {
  struct Case {
    int games;
    bool inHistory;
    bool blinks;
    const char* reason;
  };
  const Case cases[] = {
      {499, false, false, "below 500 games the top segment stays lit"},
      {500, false, true, "the current bar at 500 games"},
      {620, true, true, "a full run in history row 1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reason);
    Open();
    Play(c.games);
    if (c.inHistory) panel->BonusAdd(2);
    const std::vector<Object*>& rod = c.inHistory ? *rows[0].rod : panel->dataNowRod;
    // Record the frames on which the top segment switches on; 4 s of frames.
    std::vector<int> switchedOn;
    int offFrames = 0;
    // Starting from false makes a segment that is lit on the first frame count as switched on at
    // frame 0. A blinking segment then switches on about four times in 240 frames, and at least
    // three are needed to compare two periods.
    bool was = false;
    for (int frame = 0; frame < 240; ++frame) {
      test.Step();
      const bool on = rod.back()->IsActiveSelf();
      if (on && !was) switchedOn.push_back(frame);
      offFrames += on ? 0 : 1;
      was = on;
    }
    if (!c.blinks) {
      EXPECT_EQ(offFrames, 0);
      continue;
    }
    ASSERT_GE(switchedOn.size(), 3u);
    for (size_t i = 1; i < switchedOn.size(); ++i)
      EXPECT_NEAR(switchedOn[i] - switchedOn[i - 1], 60, 2) << "about one second a period";
    // Half of 240 frames is 120; the margin of 8 allows for each switch landing a frame or so
    // early or late.
    EXPECT_NEAR(offFrames, 120, 8) << "off half the time";
    // The last frame may fall in either half of the blink, so the top segment is taken out of the
    // count before comparing: 25 - 1 or 24 - 0.
    EXPECT_EQ(Lit(rod) - (rod.back()->IsActiveSelf() ? 1 : 0), 24) << "the rest of the bar stays lit";
  }
}

TEST_F(DataDisplayTest, RowsFillNewestFirstAndTheOldestLeavesAfterTheSixthBonus) {
  Open();
  // Runs of 10, 20, ... games, each ended by a bonus of kinds 1, 2, 3, 1, 2, 3.
  for (int bonus = 1; bonus <= 6; ++bonus) {
    SCOPED_TRACE("bonus " + std::to_string(bonus));
    Play(10 * bonus);
    // Cycles through the kinds 1 to 3, so the fourth bonus is kind 1 again.
    panel->BonusAdd((bonus - 1) % 3 + 1);
    test.Step();
    for (int k = 0; k < 5; ++k) {
      SCOPED_TRACE("row " + std::to_string(k + 1));
      // After the sixth bonus, row 1 shows run 6 with 60 games and row 5 shows run 2 with 20, so
      // run 1 has left. Before the fifth bonus some rows give a run below 1 and must still be
      // empty.
      const int run = bonus - k;  // the run shown in row k + 1
      if (run < 1) {
        EXPECT_EQ(RowText(k), "-");
        EXPECT_EQ(Lit(*rows[k].rod), 0);
        EXPECT_EQ(Pictures(k), "");
        continue;
      }
      EXPECT_EQ(RowText(k), std::to_string(10 * run));
      EXPECT_EQ(Lit(*rows[k].rod), DataDisplay::BarLength(10 * run));
      EXPECT_EQ(Pictures(k), std::to_string((run - 1) % 3 + 1));
    }
  }
  // Six bonuses over three kinds make two each, and 10 + 20 + ... + 60 = 210 games. Both include
  // the first run, whose row is already gone.
  EXPECT_EQ(panel->barTotalText->GetUi()->text, "2");
  EXPECT_EQ(panel->sevenTotalText->GetUi()->text, "2");
  EXPECT_EQ(panel->seven2TotalText->GetUi()->text, "2");
  EXPECT_EQ(panel->totalGameText->GetUi()->text, "210");
}

TEST_F(DataDisplayTest, BonusKindsCountTheirTotalAndPicture) {
  struct Case {
    int type;
    const char* bar;
    const char* seven;
    const char* seven2;
    const char* picture;
    const char* reason;
  };
  // Kinds 0 and 4 lie just outside the valid range. They must not touch a total or index a
  // picture, yet the 33 games still move into row 1 and the current count returns to 0.
  const Case cases[] = {
      {.type = 1, .bar = "1", .seven = "0", .seven2 = "0", .picture = "1", .reason = "bar bonus"},
      {.type = 2, .bar = "0", .seven = "1", .seven2 = "0", .picture = "2", .reason = "seven bonus"},
      {.type = 3, .bar = "0", .seven = "0", .seven2 = "1", .picture = "3", .reason = "second seven bonus"},
      {.type = 0,
       .bar = "0",
       .seven = "0",
       .seven2 = "0",
       .picture = "",
       .reason = "no such kind: the run still closes, no total, no picture"},
      {.type = 4,
       .bar = "0",
       .seven = "0",
       .seven2 = "0",
       .picture = "",
       .reason = "beyond the kinds: the same"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reason);
    Open();
    Play(33);
    panel->BonusAdd(c.type);
    test.Step();
    EXPECT_EQ(panel->barTotalText->GetUi()->text, c.bar);
    EXPECT_EQ(panel->sevenTotalText->GetUi()->text, c.seven);
    EXPECT_EQ(panel->seven2TotalText->GetUi()->text, c.seven2);
    EXPECT_EQ(Pictures(0), c.picture);
    EXPECT_EQ(RowText(0), "33");
    EXPECT_EQ(panel->dataNowText->GetUi()->text, "0");
  }
}

TEST_F(DataDisplayTest, RepaymentIsOfferedWhileTheCoinsCoverTheDebtWithTwoToSpare) {
  struct Case {
    int coin, debt;
    bool shown;
    const char* reason;
  };
  // The button needs a debt other than zero and at least 2 coins left after paying it: 202 - 200 =
  // 2 is enough, 201 - 200 = 1 is not. A debt of -5 counts as a debt, and INT_MAX + 5 does not fit
  // an int, so the comparison must avoid that overflow.
  const Case cases[] = {
      {300, 200, true, "repaying leaves 100"},
      {202, 200, true, "repaying leaves the two coins it must"},
      {201, 200, false, "repaying would leave a single coin"},
      {500, 0, false, "no debt"},
      {INT_MAX, -5, true, "a damaged negative debt against the top count: no overflow in the test"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reason);
    // All the coin counts are positive, so opening the bank lends nothing and the panel sees
    // exactly these numbers.
    test.memoryStore.SetInt(key::kCoinHolder, c.coin);
    test.memoryStore.SetInt(key::kDebtCoin, c.debt);
    Open();
    EXPECT_FALSE(panel->repaymentButton->IsActiveSelf()) << "hidden at creation";
    test.Step();
    EXPECT_EQ(panel->repaymentButton->IsActiveSelf(), c.shown);
  }
}

TEST_F(DataDisplayTest, GameCountsSaturateAtTheTop) {
  Open();
  // INT_MAX / 100 + 1 is 21474837 calls. All but the last reach 2147483600, and the last would go
  // 53 past the top, so that one call tests the clamp.
  for (int i = 0; i < INT_MAX / 100 + 1; ++i)
    panel->GameAdd100();
  test.Step();
  EXPECT_EQ(panel->dataNowText->GetUi()->text, std::to_string(INT_MAX));
  EXPECT_EQ(panel->totalGameText->GetUi()->text, std::to_string(INT_MAX));
  EXPECT_EQ(Lit(panel->dataNowRod), 25);
}

}  // namespace
}  // namespace velmora
