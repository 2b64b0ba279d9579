/*
 * Checks the payout figures that the panel controller writes into its texts and the way its
 * operations switch between panels. Load creates the game controller, lets a test change its
 * table, and then wires up buttons, panels and texts. The figures are read straight after Load,
 * while the panel tests call operations and compare which objects are active.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lottery/GameController.h"
#include "panels/PanelController.h"
#include "support/TestEngine.h"

namespace velmora {
namespace {

Object* MakeText(Scene& ioScene, const char* inName) {
  Object& object = ioScene.CreateObject(inName);
  object.SetUi({.kind = UiKind::Text});
  return &object;
}

class PanelControllerTest : public ::testing::Test {
 protected:
  // Altering the table comes before the panel controller is created, so the figures it writes
  // reflect the test's values.
  void Load(const std::function<void(GameController&)>& inTable = {}) {
    run.Load("GameScene", [&](Scene& scene) {
      Object& controller = scene.CreateObject("GameController");
      GameController& game = controller.AddComponent<GameController>();
      if (inTable) inTable(game);
      panels = &scene.CreateObject("PanelController").AddComponent<PanelController>();
      panels->gameControllerObj = &controller;
      for (int i = 0; i < 3; ++i)
        panels->hideButton.push_back(&scene.CreateObject("button"));
      for (int i = 0; i < 2; ++i) {
        // Each explanation panel gets the page text of the same index; the paging test relies on
        // that pairing.
        Object& page = scene.CreateObject("explanation");
        page.SetActive(false);
        panels->explanationPanel.push_back(&page);
        panels->page.push_back(MakeText(scene, "page"));
      }
      panels->configPanel = &scene.CreateObject("config");
      panels->dataPanel = &scene.CreateObject("data");
      panels->goToMainMenuPanel = &scene.CreateObject("exit");
      // All five panels start hidden while the buttons stay visible, which is the same state that
      // HidePanel is expected to restore.
      for (Object* panel : {panels->configPanel, panels->dataPanel, panels->goToMainMenuPanel})
        panel->SetActive(false);
      // An array of constant pointers to members of type Object*. It lets one loop give every
      // figure a text object; a figure left out here would keep no object for the controller to
      // write to.
      Object* PanelController::*const texts[] = {
          &PanelController::seven1CoinText, &PanelController::sevenCoinText,
          &PanelController::barCoinText,    &PanelController::cherryiesCoinText,
          &PanelController::waterMCoinText, &PanelController::bellCoinText,
          &PanelController::replayCoinText, &PanelController::seven1BGText,
          &PanelController::sevenBGText,    &PanelController::barBGText};
      for (auto field : texts)
        panels->*field = MakeText(scene, "figure");
    });
  }

  /// Which panels are shown, in the order explanation 1, explanation 2, settings, data, exit.
  std::vector<bool> Shown() const {
    return {panels->explanationPanel[0]->IsActiveSelf(), panels->explanationPanel[1]->IsActiveSelf(),
            panels->configPanel->IsActiveSelf(), panels->dataPanel->IsActiveSelf(),
            panels->goToMainMenuPanel->IsActiveSelf()};
  }
  // Both flags agree only if every button has the same state: one hidden among three gives all
  // false and any true. An empty list fails too, since the flags then keep their opposite starting
  // values. The check is non-fatal because a fatal one cannot be used in a function that returns a
  // value.
  bool ButtonsShown() const {
    bool all = true;
    bool any = false;
    for (const Object* button : panels->hideButton) {
      all = all && button->IsActiveSelf();
      any = any || button->IsActiveSelf();
    }
    EXPECT_EQ(all, any) << "the buttons are shown or hidden together";
    return all;
  }
  static std::string Text(const Object* inText) { return inText->GetUi()->text; }

  test::TestEngine run;
  PanelController* panels = nullptr;
};

TEST_F(PanelControllerTest, PayoutFiguresOfTheDefaultTable) {
  Load();
  EXPECT_EQ(Text(panels->seven1CoinText), "200");
  EXPECT_EQ(Text(panels->sevenCoinText), "200");
  EXPECT_EQ(Text(panels->barCoinText), "100");
  EXPECT_EQ(Text(panels->cherryiesCoinText), "2");
  EXPECT_EQ(Text(panels->waterMCoinText), "8");
  EXPECT_EQ(Text(panels->bellCoinText), "8");
  EXPECT_EQ(Text(panels->replayCoinText), "2");
  EXPECT_EQ(Text(panels->seven1BGText), "Bonus Game\n+40");
  EXPECT_EQ(Text(panels->sevenBGText), "Bonus Game\n+20");
  EXPECT_EQ(Text(panels->barBGText), "Bonus Game\n+10");
}

// Coin texts show twice the payout, so 3 becomes 6 and 5 becomes 10, while the bonus game count
// appears as it is. The roles without a text get different values, so a mix-up between similar
// names would show.
TEST_F(PanelControllerTest, FiguresFollowTheTableAndShowTheRightRoles) {
  Load([](GameController& game) {
    game.cherriesPayout = 7;   // no text shows Cherries
    game.cherries1Payout = 3;  // the cherries text shows Cherries1
    game.waterMPayout = 5;     // the watermelon text shows WaterM
    game.waterM1Payout = 9;    // no text shows WaterM1
    game.sevenBonusGame = 33;
    game.barPayout = 1 << 30;  // twice this does not fit 32 bits
  });
  EXPECT_EQ(Text(panels->cherryiesCoinText), "6");
  EXPECT_EQ(Text(panels->waterMCoinText), "10");
  EXPECT_EQ(Text(panels->sevenBGText), "Bonus Game\n+33");
  // 1 << 30 is 1073741824, and its double is one more than the largest signed 32-bit integer. The
  // doubling therefore has to happen in a wider type.
  EXPECT_EQ(Text(panels->barCoinText), "2147483648");
}

TEST_F(PanelControllerTest, EachOpenSwapsPanelsAndHidesTheButtons) {
  Load();
  struct Case {
    const char* operation;
    std::vector<bool> shown;
    bool buttons;
  };
  // The rows run on one scene without a reset, so each operation must also close what the row
  // before it opened. HidePanel comes twice to show that it does no harm when nothing is open.
  const Case cases[] = {
      {"OnDataPanel", {false, false, false, true, false}, false},
      {"OnConfigPanel", {false, false, true, false, false}, false},
      {"OnExplanationPanel", {true, false, false, false, false}, false},
      {"OnExplanationPanel2", {false, true, false, false, false}, false},
      {"OnGoToMainMenuPanel", {false, false, false, false, true}, false},
      {"HidePanel", {false, false, false, false, false}, true},
      {"HidePanel", {false, false, false, false, false}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.operation);
    // Fatal on purpose: if the name is not accepted, the panels still show the previous row's
    // state and the checks below would mislead. The call takes effect at once, so no step is
    // needed.
    ASSERT_TRUE(panels->CallOperation(c.operation));
    EXPECT_EQ(Shown(), c.shown);
    EXPECT_EQ(ButtonsShown(), c.buttons);
  }
}

// The number after the slash matches the two explanation pages that Load builds. The second text
// is read before its page opens, to show that opening the first page writes only its own text.
TEST_F(PanelControllerTest, PageTextsCountThePages) {
  Load();
  panels->OnExplanationPanel();
  EXPECT_EQ(Text(panels->page[0]), "1 / 2");
  EXPECT_EQ(Text(panels->page[1]), "") << "written when its page opens";
  panels->OnExplanationPanel2();
  EXPECT_EQ(Text(panels->page[1]), "2 / 2");
}

}  // namespace
}  // namespace velmora
