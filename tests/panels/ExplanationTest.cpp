/*
 * Checks how the explanation page turns the game's probability table into "1 / n" texts and
 * chooses which pictures each row shows. Load first creates the controller, lets the test alter
 * its table, and then builds the page with four rows of four pictures. The tests read the page
 * right after Load without stepping, so its content must be complete by then.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "lottery/GameController.h"
#include "panels/Explanation.h"
#include "support/TestEngine.h"

namespace velmora {
namespace {

// Positions of the pictures within a row, in the order the page expects. The enum is unscoped so
// that its values convert to int in the expected vectors.
enum Picture { kWaterM = 0, kCherries = 1, kWaterM1 = 2, kCherries1 = 3 };

class ExplanationTest : public ::testing::Test {
 protected:
  // The table is altered before the page is created, so the page can never read the old figures.
  // With no argument the function is empty, tests as false, and the default table stays.
  void Load(const std::function<void(GameController&)>& inTable = {}) {
    run.Load("GameScene", [&](Scene& scene) {
      Object& controller = scene.CreateObject("GameController");
      GameController& game = controller.AddComponent<GameController>();
      if (inTable) inTable(game);
      page = &scene.CreateObject("Explanation").AddComponent<Explanation>();
      page->gameController = &controller;
      page->bonusProbabilityText = Text(scene);
      // Rows are filled in the order A to D and each pass adds one text, so chancePText[0] belongs
      // to row A and chancePText[3] to row D.
      for (std::vector<Object*>* row :
           {&page->chanceImagesA, &page->chanceImagesB, &page->chanceImagesC, &page->chanceImagesD}) {
        for (int i = 0; i < 4; ++i)
          row->push_back(&scene.CreateObject("picture"));
        page->chancePText.push_back(Text(scene));
      }
    });
  }
  static Object* Text(Scene& ioScene) {
    Object& object = ioScene.CreateObject("text");
    object.SetUi({.kind = UiKind::Text});
    return &object;
  }
  /// The pictures shown in a row, by index.
  std::vector<int> PicturesOf(const std::vector<Object*>& inRow) const {
    std::vector<int> shown;
    for (size_t i = 0; i < inRow.size(); ++i) {
      if (inRow[i]->IsActiveSelf()) shown.push_back(static_cast<int>(i));
    }
    return shown;
  }

  test::TestEngine run;
  Explanation* page = nullptr;
};

TEST_F(ExplanationTest, FractionalizationCutsTowardZero) {
  Load();
  // The result is the denominator divided by the numerator, cut to one decimal: 90 in 20000 gives
  // 222.22 and so 222.2. The number and its text are checked separately, because the text also
  // drops a trailing ".0".
  struct Case {
    int numerator;
    int denominator;
    float expected;
    const char* text;
    const char* why;
  };
  const Case cases[] = {
      {.numerator = 90,
       .denominator = 20000,
       .expected = 222.2f,
       .text = "222.2",
       .why = "the default bonus odds: 222.22 cut"},
      {.numerator = 70,
       .denominator = 100,
       .expected = 1.4f,
       .text = "1.4",
       .why = "1.428 cut, not rounded up"},
      {.numerator = 3, .denominator = 100, .expected = 33.3f, .text = "33.3", .why = "33.33 cut"},
      {.numerator = 6,
       .denominator = 100,
       .expected = 16.6f,
       .text = "16.6",
       .why = "16.67 is not rounded to 16.7"},
      {.numerator = 7,
       .denominator = 100,
       .expected = 14.2f,
       .text = "14.2",
       .why = "14.29 is not rounded to 14.3"},
      {.numerator = 5,
       .denominator = 100,
       .expected = 20.0f,
       .text = "20",
       .why = "a whole number has no decimal point"},
      {.numerator = 100, .denominator = 100, .expected = 1.0f, .text = "1", .why = "even odds"},
      {.numerator = 3, .denominator = 2, .expected = 0.6f, .text = "0.6", .why = "below one"},
      {.numerator = 1,
       .denominator = 2000000000,
       .expected = 2.0e9f,
       .text = "2e+09",
       .why = "large odds neither overflow nor lose their size"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    const float value = page->Fractionalization(c.numerator, c.denominator);
    EXPECT_FLOAT_EQ(value, c.expected);
    EXPECT_EQ(FormatOdds(value), c.text);
  }
}

TEST_F(ExplanationTest, DefaultTableRowsRarestFirstWithTheirPictures) {
  Load();
  EXPECT_EQ(page->bonusProbabilityText->GetUi()->text, "1 / 222.2");
  // These follow from chances of 5, 10, 20 and 70 in 100; the last is 1.428 before the cut. The
  // order of the rows depends on the chances, not on the order of the pictures in the enum.
  const std::vector<std::string> odds = {"1 / 20", "1 / 10", "1 / 5", "1 / 1.4"};
  for (size_t r = 0; r < 4; ++r)
    EXPECT_EQ(page->chancePText[r]->GetUi()->text, odds[r]) << "row " << r;
  EXPECT_EQ(PicturesOf(page->chanceImagesA), std::vector<int>{kCherries});
  EXPECT_EQ(PicturesOf(page->chanceImagesB), std::vector<int>{kCherries1});
  EXPECT_EQ(PicturesOf(page->chanceImagesC), std::vector<int>{kWaterM});
  EXPECT_EQ(PicturesOf(page->chanceImagesD), std::vector<int>{kWaterM1});
}

// The chances sort to 3, 10, 10, 50. The two middle rows both stand for 10, and nothing tells the
// two pictures apart by chance, so each row shows both instead of picking one.
TEST_F(ExplanationTest, EqualPercentagesShowBothPicturesInBothRows) {
  Load([](GameController& game) {
    game.waterMChanceP = 10;
    game.cherriesChanceP = 10;
    game.waterM1ChanceP = 50;
    game.cherries1ChanceP = 3;
    game.denominator = 1000;
    game.bar = 1;
    game.seven = 2;
    game.seven1 = 4;
  });
  // The bonus odds use the sum of the three bonus entries: 1 + 2 + 4 = 7, and 1000 / 7 = 142.857
  // is cut to 142.8.
  EXPECT_EQ(page->bonusProbabilityText->GetUi()->text, "1 / 142.8");
  EXPECT_EQ(PicturesOf(page->chanceImagesA), std::vector<int>{kCherries1});
  EXPECT_EQ(PicturesOf(page->chanceImagesB), (std::vector<int>{kWaterM, kCherries}));
  EXPECT_EQ(PicturesOf(page->chanceImagesC), (std::vector<int>{kWaterM, kCherries}));
  EXPECT_EQ(PicturesOf(page->chanceImagesD), std::vector<int>{kWaterM1});
  EXPECT_EQ(page->chancePText[0]->GetUi()->text, "1 / 33.3");
  EXPECT_EQ(page->chancePText[3]->GetUi()->text, "1 / 2");
}

// The numerator is the divisor, so zero must end the program with a message containing "positive".
// The page needs no scene, because the conversion is called on it directly.
TEST(ExplanationDeathTest, ZeroDivisorIsAFaultOfTheTable) {
  Explanation page;
  EXPECT_DEATH(page.Fractionalization(0, 100), "positive");
}

}  // namespace
}  // namespace velmora
