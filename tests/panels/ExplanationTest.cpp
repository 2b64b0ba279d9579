#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "lottery/GameController.h"
#include "panels/Explanation.h"
#include "support/TestEngine.h"

namespace velmora {
namespace {

enum Picture { kWaterM = 0, kCherries = 1, kWaterM1 = 2, kCherries1 = 3 };

class ExplanationTest : public ::testing::Test {
 protected:
  void Load(const std::function<void(GameController&)>& inTable = {}) {
    run.Load("GameScene", [&](Scene& scene) {
      Object& controller = scene.CreateObject("GameController");
      GameController& game = controller.AddComponent<GameController>();
      if (inTable) inTable(game);
      page = &scene.CreateObject("Explanation").AddComponent<Explanation>();
      page->gameController = &controller;
      page->bonusProbabilityText = Text(scene);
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
  struct Case {
    int numerator;
    int denominator;
    float expected;
    const char* text;
    const char* why;
  };
  const Case cases[] = {
      {90, 20000, 222.2f, "222.2", "the default bonus odds: 222.22 cut"},
      {70, 100, 1.4f, "1.4", "1.428 cut, not rounded up"},
      {3, 100, 33.3f, "33.3", "33.33 cut"},
      {6, 100, 16.6f, "16.6", "16.67 is not rounded to 16.7"},
      {7, 100, 14.2f, "14.2", "14.29 is not rounded to 14.3"},
      {5, 100, 20.0f, "20", "a whole number has no decimal point"},
      {100, 100, 1.0f, "1", "even odds"},
      {3, 2, 0.6f, "0.6", "below one"},
      {1, 2000000000, 2.0e9f, "2e+09", "large odds neither overflow nor lose their size"},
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
  const std::vector<std::string> odds = {"1 / 20", "1 / 10", "1 / 5", "1 / 1.4"};
  for (size_t r = 0; r < 4; ++r)
    EXPECT_EQ(page->chancePText[r]->GetUi()->text, odds[r]) << "row " << r;
  EXPECT_EQ(PicturesOf(page->chanceImagesA), std::vector<int>{kCherries});
  EXPECT_EQ(PicturesOf(page->chanceImagesB), std::vector<int>{kCherries1});
  EXPECT_EQ(PicturesOf(page->chanceImagesC), std::vector<int>{kWaterM});
  EXPECT_EQ(PicturesOf(page->chanceImagesD), std::vector<int>{kWaterM1});
}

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
  EXPECT_EQ(page->bonusProbabilityText->GetUi()->text, "1 / 142.8");
  EXPECT_EQ(PicturesOf(page->chanceImagesA), std::vector<int>{kCherries1});
  EXPECT_EQ(PicturesOf(page->chanceImagesB), (std::vector<int>{kWaterM, kCherries}));
  EXPECT_EQ(PicturesOf(page->chanceImagesC), (std::vector<int>{kWaterM, kCherries}));
  EXPECT_EQ(PicturesOf(page->chanceImagesD), std::vector<int>{kWaterM1});
  EXPECT_EQ(page->chancePText[0]->GetUi()->text, "1 / 33.3");
  EXPECT_EQ(page->chancePText[3]->GetUi()->text, "1 / 2");
}

TEST(ExplanationDeathTest, ZeroDivisorIsAFaultOfTheTable) {
  Explanation page;
  EXPECT_DEATH_IF_SUPPORTED(page.Fractionalization(0, 100), "positive");
}

}  // namespace
}  // namespace velmora
