/*
 * Drives the whole game through a headless test engine: each test loads a scene, presses named
 * controls, steps frames and checks which scene, panel, text, stored value or banner results. One
 * engine with its in-memory store lives for a whole test, so Start can be called again in a loop
 * and what one pass stored is there for the next. A press is only queued, so a step has to follow
 * it before its effect can be checked. Scene changes take many frames, which the tests wait out
 * with a frame budget.
 */
#include <gtest/gtest.h>

#include <string>

#include "bank/CoinHolder.h"
#include "content/SceneBuilders.h"
#include "content/Scenes.h"
#include "i18n/TextTable.h"
#include "i18n/TranslationTitleScene.h"
#include "lottery/GameController.h"
#include "panels/SceneTransition.h"
#include "platform/Store.h"
#include "scenes/TitleController.h"
#include "support/TestEngine.h"

namespace velmora {
namespace {

// The four scenes as the program registers them, the title counted each time it is built.
class SceneFlowTest : public ::testing::Test {
 protected:
  // The counting builder is registered after RegisterGameScenes so that it is the one in effect
  // for "TitleScene"; with the order turned round, titleLoads would not follow the loads.
  void SetUp() override {
    RegisterGameScenes(*run.engine);
    run.engine->RegisterScene("TitleScene", [this](Scene& scene) {
      ++titleLoads;
      BuildTitleScene(scene);
    });
  }
  void Start() {
    run.engine->LoadScene("TitleScene");
    run.Step(kFramesPerSecond / 2);
  }

  std::string SceneName() { return run.GetScene().GetName(); }
  Object& Find(const char* inName) {
    Object* object = run.GetScene().Find(inName);
    EXPECT_NE(object, nullptr) << inName;
    return *object;
  }
  const std::string& TextOf(const char* inName) { return Find(inName).GetUi()->text; }
  /// A player's press of a control: its binding runs at the start of the next frame.
  void Press(const char* inName) { run.engine->QueueAction(Find(inName).GetUi()->onClick); }
  /// Steps until the named scene is loaded; returns the frames stepped, or -1 when the budget ran out.
  int StepUntil(const char* inScene, int inBudget) {
    // The name is checked after each step, so a scene that is already current gives 1 and never 0.
    // That lets callers test for success with a plain > 0.
    for (int frame = 1; frame <= inBudget; ++frame) {
      run.Step();
      if (SceneName() == inScene) return frame;
    }
    return -1;
  }
  size_t Banners() const { return run.banners.GetBanners().size(); }

  test::TestEngine run;
  // Includes the load made by Start, so tests note the count first and compare the difference.
  int titleLoads = 0;
};

TEST_F(SceneFlowTest, TitleToGameAndBackKeepsTheBankAndOneBanner) {
  Start();
  EXPECT_EQ(TextOf("CoinText"), "123") << "nothing stored before the first game";
  // Four round trips on one engine, so that a banner or a bank left behind by an earlier visit
  // would show up in a later one.
  for (int visit = 1; visit <= 4; ++visit) {
    SCOPED_TRACE(visit);
    Press("PlayButton");
    // At 60 frames a second the 0.3 s wait is 18 of the 48 frames, which leaves about 30 for the
    // shrink.
    EXPECT_NEAR(StepUntil("GameScene", 2 * kFramesPerSecond), 48, 2) << "shrink, then 0.3 s";
    EXPECT_EQ(Banners(), 1u);
    run.Step(kFramesPerSecond);
    CoinHolder* bank = run.GetScene().FindComponent<CoinHolder>();
    ASSERT_NE(bank, nullptr);
    // A different sum on each visit (10, 20, 30, 40) keeps a stale amount from an earlier visit
    // from passing as the new one.
    bank->AddCoin(10 * visit);
    const int coins = bank->GetCoinAmount();

    Press("ExitButton");
    run.Step();
    EXPECT_TRUE(Find("GoToMainMenuPanel").IsActive());
    Press("YesButton");
    EXPECT_NEAR(StepUntil("TitleScene", kFramesPerSecond), 31, 2) << "half a second to black";
    // The default of -1 makes a missing key fail here instead of looking like an empty bank. The
    // comparison also demands that the amount does not change between the press and the save.
    EXPECT_EQ(run.memoryStore.GetInt("CoinHolder", -1), coins) << "saved before the title loaded";
    EXPECT_EQ(Banners(), 1u);
    run.Step();
    EXPECT_EQ(TextOf("CoinText"), std::to_string(coins));
    run.Step(kFramesPerSecond / 2);
  }
}

TEST_F(SceneFlowTest, GameButtonsOpenTheirPanelsAndTheSettingsReachTheMixer) {
  Start();
  Press("PlayButton");
  ASSERT_GT(StepUntil("GameScene", 2 * kFramesPerSecond), 0);
  run.Step(kFramesPerSecond);
  EXPECT_FLOAT_EQ(run.engine->GetMixer().GetFloat("SfxVolume"), -25.0f);
  EXPECT_FLOAT_EQ(run.engine->GetMixer().GetFloat("BgmVolume"), -25.0f);

  struct Step {
    const char* press;
    const char* open;  ///< the one panel shown afterwards, or null
  };
  // The rows are one continuous walk, not separate cases: each press starts from the panel state
  // the row before it left. The explanation is left once by the back button of its first page and
  // once by the next button of its last.
  const Step steps[] = {
      {"ExplanationButton", "ExplanationPanel1"},
      {"ExplanationPanel1NextButton", "ExplanationPanel2"},
      {"ExplanationPanel2BackButton", "ExplanationPanel1"},
      {"ExplanationPanel1BackButton", nullptr},
      {"ConfigButton", "ConfigPanel"},
      {"ConfigCloseButton", nullptr},
      {"DataButton", "DataPanel"},
      {"DataCloseButton", nullptr},
      {"ExitButton", "GoToMainMenuPanel"},
      {"NoButton", nullptr},
      {"ExplanationButton", "ExplanationPanel1"},
      {"ExplanationPanel1NextButton", "ExplanationPanel2"},
      {"ExplanationPanel2NextButton", nullptr},
  };
  const char* panels[] = {"ExplanationPanel1", "ExplanationPanel2", "ConfigPanel", "DataPanel",
                          "GoToMainMenuPanel"};
  for (const Step& step : steps) {
    SCOPED_TRACE(step.press);
    Press(step.press);
    run.Step();
    // All five panels are checked after each press, so a panel that opens without the former one
    // closing fails too.
    for (const char* panel : panels)
      EXPECT_EQ(Find(panel).IsActive(), step.open != nullptr && std::string(panel) == step.open) << panel;
    EXPECT_EQ(Find("ExitButton").IsActive(), step.open == nullptr);
  }
  // The panel was closed by the last row of the walk, yet Find still reaches its text, as it does
  // for the inactive panels in the loop above.
  EXPECT_EQ(TextOf("ExplanationPanel2PageText"), "2 / 2");
  EXPECT_EQ(TextOf("BonusProbabilityText"), "1 / 222.2");

  Press("ConfigButton");
  run.Step();
  UiElement& effects = *Find("SeVolumeSlider").GetUi();
  EXPECT_FLOAT_EQ(effects.minValue, -80.0f);
  EXPECT_FLOAT_EQ(effects.maxValue, 0.0f);
  // SetValue is paired with queueing the slider's own binding, just as Press does with onClick.
  // The value -7 differs from the -25 checked earlier, so the mixer can't pass by keeping its old
  // level.
  effects.SetValue(-7.0f);
  run.engine->QueueAction(effects.onValueChanged);
  run.Step();
  EXPECT_FLOAT_EQ(run.engine->GetMixer().GetFloat("SfxVolume"), -7.0f);
  EXPECT_FLOAT_EQ(run.memoryStore.GetFloat("SfxVolume", 0.0f), -7.0f);
  const int plays = run.audio.CountPlays("lever");
  Press("SeTestButton");
  run.Step();
  EXPECT_EQ(run.audio.CountPlays("lever"), plays + 1);
}

// The first key press starts the fade, three more frames bring it under way, and the second press
// arrives in the middle of it. The second press must neither start another load nor move the fade
// on its own frame.
TEST_F(SceneFlowTest, DoubleBackKeyInTheGameFadesOutOnce) {
  Start();
  Press("PlayButton");
  ASSERT_GT(StepUntil("GameScene", 2 * kFramesPerSecond), 0);
  run.Step(kFramesPerSecond);
  const SceneTransition* fade = run.GetScene().FindComponent<SceneTransition>();
  const int loadsBefore = titleLoads;
  run.engine->GetInput().backKeyDown = true;
  run.Step();
  run.Step(3);
  const float opacity = fade->GetColor();
  run.engine->GetInput().backKeyDown = true;
  run.Step();
  EXPECT_EQ(fade->GetColor(), opacity) << "no fade step on the frame of a key press";
  ASSERT_GT(StepUntil("TitleScene", kFramesPerSecond), 0);
  // A further second after the title appears gives a second load, if one had been set off, time to
  // show in titleLoads.
  run.Step(kFramesPerSecond);
  EXPECT_EQ(titleLoads, loadsBefore + 1);
  EXPECT_EQ(Banners(), 1u);
}

TEST_F(SceneFlowTest, LanguageButtonsWrapAndReloadTheTitle) {
  struct Case {
    int stored;
    const char* button;
    int expected;
    const char* name;
    const char* play;
  };
  // Both ends of the range and one step in the middle: adding at the last language gives 1,
  // subtracting at 1 gives the last, and adding at 2 gives 3.
  const Case cases[] = {
      {.stored = i18n::kLanguageCount,
       .button = "LanguageAddButton",
       .expected = 1,
       .name = "English",
       .play = "Play"},
      {.stored = 1,
       .button = "LanguageSubButton",
       .expected = i18n::kLanguageCount,
       .name = "русский",
       .play = "Играть"},
      {.stored = 2, .button = "LanguageAddButton", .expected = 3, .name = "繁體中文", .play = "遊戲開始"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Stored before Start, because the title takes its language from the store when it loads.
    run.memoryStore.SetInt("languageNum", c.stored);
    Start();
    const int loads = titleLoads;
    Press(c.button);
    run.Step();
    EXPECT_EQ(titleLoads, loads + 1);
    EXPECT_EQ(TranslationTitleScene::languageNum, c.expected);
    EXPECT_EQ(run.memoryStore.GetInt("languageNum", 0), c.expected);
    EXPECT_EQ(TextOf("NowLanguageText"), c.name);
    EXPECT_EQ(TextOf("PlayButtonText"), c.play);
    EXPECT_EQ(Banners(), 1u) << "the reloaded title's banner replaces the old one";
  }
}

TEST_F(SceneFlowTest, FirstRunFollowsTheSystemLanguageIntoTheGame) {
  struct Case {
    const char* system;
    const char* play;
    const char* exitQuestion;
  };
  // One system language that has its own texts, and one that falls back to English.
  const Case cases[] = {
      {"Japanese", "ゲーム開始", "ゲームを終了してメインメニューに戻りますか？"},
      {"French", "Play", "Exit game and return to main menu?"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.system);
    // The engine's store is shared by both cases, so the key is removed to make each of them a
    // first run again.
    run.memoryStore.DeleteKey("languageNum");
    run.app.SetLanguage(c.system);
    Start();
    EXPECT_EQ(TextOf("PlayButtonText"), c.play);
    Press("PlayButton");
    ASSERT_GT(StepUntil("GameScene", 2 * kFramesPerSecond), 0);
    EXPECT_EQ(TextOf("GoToMainMenuText"), c.exitQuestion);
  }
}

TEST_F(SceneFlowTest, RecordsAndCreditsGoStraightBackOnTheBackKey) {
  for (const char* button : {"DataButton", "SsuButton"}) {
    SCOPED_TRACE(button);
    Start();
    Press(button);
    // Comparing with a std::string compares the characters; two plain literals would compare their
    // addresses.
    ASSERT_GT(StepUntil(button == std::string("DataButton") ? "DataScene" : "SSUScene", 2 * kFramesPerSecond),
              0);
    EXPECT_EQ(Banners(), 1u);
    run.Step(10);
    run.engine->GetInput().backKeyDown = true;
    // A single step is allowed here, where leaving the game takes about 31 frames of fading.
    run.Step();
    EXPECT_EQ(SceneName(), "TitleScene") << "at once, without a fade";
    EXPECT_EQ(Banners(), 1u);
  }
}

// The values are stored before the title starts and must pass unchanged to the records scene. No
// total of games is stored, so that text shows the default of 0.
TEST_F(SceneFlowTest, RecordsShowTheStoredBankAndTotals) {
  run.memoryStore.SetInt("CoinHolder", 321);
  run.memoryStore.SetInt("DebtCoin", 200);
  run.memoryStore.SetInt("SevenTotal", 4);
  Start();
  Press("DataButton");
  ASSERT_GT(StepUntil("DataScene", 2 * kFramesPerSecond), 0);
  EXPECT_EQ(TextOf("CoinText"), "321");
  EXPECT_EQ(TextOf("DebtCoinText"), "200");
  EXPECT_EQ(TextOf("SevenTotalText"), "4");
  EXPECT_EQ(TextOf("TotalGameText"), "0");
}

TEST_F(SceneFlowTest, QuitFromTheMenu) {
  Start();
  Press("QuitButton");
  // The engine can go on stepping after the request, which shows that quitting doesn't change the
  // scene.
  run.Step(kFramesPerSecond);
  EXPECT_TRUE(run.app.IsQuitRequested());
  EXPECT_EQ(SceneName(), "TitleScene");
}

// The bonus scene shows what it is for: within its first half minute the seven is won and its bonus games
// run.
TEST_F(SceneFlowTest, BonusSceneWinsTheSevenBonus) {
  run.engine->LoadScene("BonusScene");
  const GameController& lottery = *Find("GameController").GetComponent<GameController>();
  // A negative count stands for no bonus, so the test needs the count to go from below zero to
  // above it.
  EXPECT_LT(lottery.GetBonusGameCount(), 0) << "no bonus before the win";
  run.Step(30 * kFramesPerSecond);
  EXPECT_GT(lottery.GetBonusGameCount(), 0);
}

}  // namespace
}  // namespace velmora
