/*
 * Loads the title, records, credits and game scenes in a test engine and compares the captions and
 * font sizes that the translation components leave on their text objects. Each fixture hands the
 * engine a builder that creates one component and gives it text objects with a known text and
 * size, so whatever still has those values was not written. The title component fills the shared
 * TranslationTitleScene::languageNum from the store or the system language. The other components
 * read that static number, so their tests set it before the load.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "i18n/TextTable.h"
#include "i18n/Translation.h"
#include "i18n/TranslationDataScene.h"
#include "i18n/TranslationSSUScene.h"
#include "i18n/TranslationTitleScene.h"
#include "support/TestEngine.h"

namespace velmora {
namespace {

// A size no table uses, so any font-size write shows.
constexpr int kSceneFontSize = 77;
// None of the expected captions below equals this text, so finding it after a load means the
// component left that object alone. An empty caption would not do for this, since some title rows
// expect an empty string.
constexpr const char* kSceneText = "scene's own";
// Languages are numbered from 1, so the count is also the last valid number. The tables run from 1
// to 9, which makes 0 and kLast + 1 = 10 the nearest numbers outside the range.
constexpr int kLast = i18n::kLanguageCount;

// Text and size both start at known values, so a test can tell a caption that was written with its
// size left alone from one that got both. The scene creates the object and callers get a plain
// pointer, which must not be deleted here.
Object* MakeText(Scene& ioScene, const std::string& inName) {
  Object& object = ioScene.CreateObject(inName);
  UiElement ui;
  ui.kind = UiKind::Text;
  ui.text = kSceneText;
  ui.fontSize = kSceneFontSize;
  object.SetUi(ui);
  return &object;
}

// Needs an object with a UI element, because the result of GetUi is dereferenced without a check;
// MakeText gives one to the objects it returns. The result is a reference, not a copy, so compare
// it before another load replaces the scene.
const std::string& TextOf(const Object* inObject) {
  return inObject->GetUi()->text;
}
int FontOf(const Object* inObject) {
  return inObject->GetUi()->fontSize;
}

// ---------------------------------------------------------------------------------------------------------
// Title scene: the language number, its buttons and the menu captions.

class TitleLanguageTest : public ::testing::Test {
 protected:
  // The captions are in place when this returns: the tests read them straight away, without a
  // Step. The builder captures the fixture and runs again when the component itself reloads the
  // title, so the title pointer then moves on to the new component.
  void LoadTitle() {
    run.Load("TitleScene", [this](Scene& scene) {
      // The text fields are assigned after the component is added, so the component has to write
      // its captions later than its own creation, once the builder has finished.
      title = &scene.CreateObject("Translation").AddComponent<TranslationTitleScene>();
      title->titleText = MakeText(scene, "title");
      title->playText = MakeText(scene, "play");
      title->dataText = MakeText(scene, "data");
      title->ssuText = MakeText(scene, "ssu");
      title->QuitText = MakeText(scene, "quit");
      title->nowLanguageText = MakeText(scene, "now");
      // Counted inside the builder, so a reload that the component asks for is seen as well as one
      // made by the test.
      ++loads;
    });
  }

  // GoogleTest builds a new fixture for each test, so stored numbers do not pass from one test to
  // the next. Cases within one test do share this engine and its store.
  test::TestEngine run;
  // Belongs to the latest load. Read it again after anything that may reload the scene instead of
  // keeping a copy.
  TranslationTitleScene* title = nullptr;
  int loads = 0;
};

// With no stored number the language comes from the system name: "Japanese" gives 2 and the other
// three names tried give 1. Each case has to show that the number was worked out during this load,
// not left from the case before.
TEST_F(TitleLanguageTest, FirstRunTakesJapaneseOnlyFromAJapaneseSystem) {
  struct Case {
    const char* system;
    int language;
    const char* play;
    const char* why;
  };
  const Case cases[] = {
      {"Japanese", 2, "ゲーム開始", "the one system language with a default of its own"},
      {"English", 1, "Play", "English is the default"},
      {"Chinese", 1, "Play", "Chinese systems start in English too"},
      {"German", 1, "Play", "so do all others"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    // A stored number would win over the system language, so the key has to be gone before the
    // load.
    run.memoryStore.DeleteKey("languageNum");
    run.app.SetLanguage(c.system);
    // The number is static and outlives the scene. 5 is not an expected result here, so a load
    // that left the number untouched would fail the check.
    TranslationTitleScene::languageNum = 5;
    LoadTitle();
    EXPECT_EQ(TranslationTitleScene::languageNum, c.language);
    EXPECT_EQ(TextOf(title->playText), c.play);
    EXPECT_FALSE(run.memoryStore.HasKey("languageNum"))
        << "a first run stores nothing until a button is used";
  }
}

// The two sources disagree on purpose: a Japanese system alone would give 2, while the stored FR
// gives 6. Only the stored number can lead to the French caption.
TEST_F(TitleLanguageTest, StoredLanguageWinsOverTheSystemLanguage) {
  run.app.SetLanguage("Japanese");
  run.memoryStore.SetInt("languageNum", TranslationTitleScene::FR);
  LoadTitle();
  EXPECT_EQ(TranslationTitleScene::languageNum, 6);
  EXPECT_EQ(TextOf(title->nowLanguageText), "Le français");
}

// Each case stores a number, loads the title, calls the button's operation by name and lets one
// frame pass. The result is then checked in the store, in the static number and on the newly built
// scene. The wrap is a range check and not a plain remainder: for a stored 10, 10 % 9 + 1 would
// give 2, but the table wants 1.
TEST_F(TitleLanguageTest, ButtonsWrapStoreWithoutFlushAndReloadTheTitle) {
  struct Case {
    int stored;
    const char* operation;
    int expected;
    const char* nowLanguage;
    const char* why;
  };
  const Case cases[] = {
      {.stored = kLast,
       .operation = "ChangeLanguageAdd",
       .expected = 1,
       .nowLanguage = "English",
       .why = "after the last language comes the first"},
      {.stored = 1,
       .operation = "ChangeLanguageSub",
       .expected = kLast,
       .nowLanguage = "русский",
       .why = "before the first comes the last"},
      {.stored = 4,
       .operation = "ChangeLanguageAdd",
       .expected = 5,
       .nowLanguage = "Espanol",
       .why = "an ordinary step forward"},
      {.stored = 3,
       .operation = "ChangeLanguageSub",
       .expected = 2,
       .nowLanguage = "日本語",
       .why = "an ordinary step back"},
      {.stored = kLast + 1,
       .operation = "ChangeLanguageAdd",
       .expected = 1,
       .nowLanguage = "English",
       .why = "a damaged number above the range starts again at 1"},
      {.stored = 0,
       .operation = "ChangeLanguageSub",
       .expected = kLast,
       .nowLanguage = "русский",
       .why = "a damaged number below the range goes to the last"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    run.memoryStore.SetInt("languageNum", c.stored);
    LoadTitle();
    // Taken after LoadTitle, so the load made by the test itself is not counted as the button's
    // reload.
    const int loadsBefore = loads;
    // The button changes the stored number without asking for a flush, so this count has to be the
    // same afterwards.
    const int flushesBefore = run.memoryStore.GetFlushCount();
    // ASSERT ends the test here, because the checks below mean nothing if the component knows no
    // operation of that name.
    ASSERT_TRUE(title->CallOperation(c.operation));
    // One frame passes so that the scene load asked for by the button is done before the checks.
    // From here title is the component of the new scene.
    run.Step();
    EXPECT_EQ(loads, loadsBefore + 1) << "the title scene is loaded anew";
    // The fallback of -1 is not an expected number, so a missing key cannot pass for a stored one.
    EXPECT_EQ(run.memoryStore.GetInt("languageNum", -1), c.expected);
    EXPECT_EQ(run.memoryStore.GetFlushCount(), flushesBefore);
    EXPECT_EQ(TranslationTitleScene::languageNum, c.expected);
    EXPECT_EQ(TextOf(title->nowLanguageText), c.nowLanguage);
  }
}

// Every row goes through the store, as a returning player's choice would, and then compares six
// captions and two font sizes. Languages 2, 3 and 4 set the ssu caption to size 30; the other rows
// expect it to keep the scene's 77.
TEST_F(TitleLanguageTest, CaptionsOfEveryLanguage) {
  struct Case {
    int language;
    const char* title;
    const char* play;
    const char* data;
    const char* ssu;
    const char* quit;
    const char* now;
    int ssuFont;
  };
  // An empty title is a caption that was written, not one that was skipped: with languages 1, 6
  // and 7 the scene's own title text must be gone.
  const Case cases[] = {
      {.language = 1,
       .title = "",
       .play = "Play",
       .data = "Data",
       .ssu = "Sound Source Used",
       .quit = "Quit",
       .now = "English",
       .ssuFont = kSceneFontSize},
      {.language = 2,
       .title = "Velmora",
       .play = "ゲーム開始",
       .data = "データ",
       .ssu = "使用音源",
       .quit = "終了",
       .now = "日本語",
       .ssuFont = 30},
      {.language = 3,
       .title = "Velmora",
       .play = "遊戲開始",
       .data = "數據",
       .ssu = "使用的聲源",
       .quit = "退出",
       .now = "繁體中文",
       .ssuFont = 30},
      {.language = 4,
       .title = "Velmora",
       .play = "游戏开始",
       .data = "数据",
       .ssu = "使用的声源",
       .quit = "退出",
       .now = "简体中文",
       .ssuFont = 30},
      {.language = 5,
       .title = "Velmora",
       .play = "Jugar",
       .data = "Datos",
       .ssu = "Fuente de sonido utilizada",
       .quit = "dejar",
       .now = "Espanol",
       .ssuFont = kSceneFontSize},
      {.language = 6,
       .title = "",
       .play = "Jouer",
       .data = "Les données",
       .ssu = "Source sonore utilisée",
       .quit = "quitter",
       .now = "Le français",
       .ssuFont = kSceneFontSize},
      {.language = 7,
       .title = "",
       .play = "abspielen",
       .data = "Daten",
       .ssu = "Tonquelle verwendet",
       .quit = "Verlassen",
       .now = "Deutsch",
       .ssuFont = kSceneFontSize},
      {.language = 8,
       .title = "Velmora",
       .play = "Giocare",
       .data = "Dati",
       .ssu = "Fonte sonora utilizzata",
       .quit = "smettere",
       .now = "italiano",
       .ssuFont = kSceneFontSize},
      {.language = 9,
       .title = "Velmora",
       .play = "Играть",
       .data = "Данные",
       .ssu = "Используемый источник звука",
       .quit = "уволиться",
       .now = "русский",
       .ssuFont = kSceneFontSize},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.language);
    run.memoryStore.SetInt("languageNum", c.language);
    LoadTitle();
    EXPECT_EQ(TextOf(title->titleText), c.title);
    EXPECT_EQ(TextOf(title->playText), c.play);
    EXPECT_EQ(TextOf(title->dataText), c.data);
    EXPECT_EQ(TextOf(title->ssuText), c.ssu);
    EXPECT_EQ(TextOf(title->QuitText), c.quit);
    EXPECT_EQ(TextOf(title->nowLanguageText), c.now);
    EXPECT_EQ(FontOf(title->ssuText), c.ssuFont);
    // The play caption keeps its size in all nine languages, which shows that the 30 above is set
    // on the ssu object alone and not on both.
    EXPECT_EQ(FontOf(title->playText), kSceneFontSize);
  }
}

// A number outside 1 to 9 is taken over as it is, neither clamped nor replaced by a default, and
// the texts stay untouched. It is put right when a button is used: a stored 10 becomes 1 with
// ChangeLanguageAdd.
TEST_F(TitleLanguageTest, NumberOutsideTheRangeLeavesTheSceneTexts) {
  for (int stored : {0, 10, -3}) {
    SCOPED_TRACE(stored);
    run.memoryStore.SetInt("languageNum", stored);
    LoadTitle();
    EXPECT_EQ(TranslationTitleScene::languageNum, stored);
    EXPECT_EQ(TextOf(title->playText), kSceneText);
    EXPECT_EQ(TextOf(title->titleText), kSceneText);
  }
}

// ---------------------------------------------------------------------------------------------------------
// Records and credits scenes: they read the shared number, never the store.

class SmallScenesTest : public ::testing::Test {
 protected:
  // The number has to be set before the load, because the component reads it while the scene
  // starts and the captions are already compared when this returns.
  void LoadData(int inLanguage) {
    TranslationTitleScene::languageNum = inLanguage;
    run.Load("DataScene", [this](Scene& scene) {
      data = &scene.CreateObject("Translation").AddComponent<TranslationDataScene>();
      data->dataText = MakeText(scene, "data");
      data->coinText = MakeText(scene, "coin");
      data->debtCoinText = MakeText(scene, "debt");
      data->gameText = MakeText(scene, "game");
    });
  }
  // Same order as LoadData: number first, then the load. It renews ssu but not data, so after this
  // call read the texts through ssu until LoadData has run again.
  void LoadSsu(int inLanguage) {
    TranslationTitleScene::languageNum = inLanguage;
    run.Load("SSUScene", [this](Scene& scene) {
      ssu = &scene.CreateObject("Translation").AddComponent<TranslationSSUScene>();
      ssu->titleText = MakeText(scene, "title");
      ssu->subTitle1Text = MakeText(scene, "sub1");
      ssu->subTitle2Text = MakeText(scene, "sub2");
      ssu->subTitle3Text = MakeText(scene, "sub3");
    });
  }

  test::TestEngine run;
  TranslationDataScene* data = nullptr;
  TranslationSSUScene* ssu = nullptr;
};

// Walks through the nine languages with a new scene for each, so a caption or size from the row
// before cannot make the next one pass.
TEST_F(SmallScenesTest, RecordsSceneInEveryLanguage) {
  struct Case {
    int language;
    const char* data;
    const char* coin;
    const char* debt;
    const char* game;
    int debtFont;
  };
  // Russian is the one row with a size of its own: its debt caption goes to 16, while the other
  // eight keep 77.
  const Case cases[] = {
      {.language = 1,
       .data = "Data",
       .coin = "Coin",
       .debt = "Debt",
       .game = "Game",
       .debtFont = kSceneFontSize},
      {.language = 2,
       .data = "データ",
       .coin = "コイン",
       .debt = "借りコイン",
       .game = "ゲーム数",
       .debtFont = kSceneFontSize},
      {.language = 3,
       .data = "數據",
       .coin = "硬幣",
       .debt = "債務",
       .game = "遊戲",
       .debtFont = kSceneFontSize},
      {.language = 4,
       .data = "数据",
       .coin = "硬币",
       .debt = "债务",
       .game = "游戏",
       .debtFont = kSceneFontSize},
      {.language = 5,
       .data = "Datos",
       .coin = "Moneda",
       .debt = "Deuda",
       .game = "Juego",
       .debtFont = kSceneFontSize},
      {.language = 6,
       .data = "Les données",
       .coin = "Médailles",
       .debt = "Dette",
       .game = "Jeu",
       .debtFont = kSceneFontSize},
      {.language = 7,
       .data = "Daten",
       .coin = "Münze",
       .debt = "Schuld",
       .game = "Spiel",
       .debtFont = kSceneFontSize},
      {.language = 8,
       .data = "Dati",
       .coin = "Moneta",
       .debt = "Debito",
       .game = "Gioco",
       .debtFont = kSceneFontSize},
      {.language = 9,
       .data = "Данные",
       .coin = "Монета",
       .debt = "задолженности",
       .game = "Игра",
       .debtFont = 16},
  };
  // A decoy: a component that read the store would show language 3 in every row, so the first row
  // would already fail with "數據" in place of "Data". The number that counts is the one LoadData
  // puts into the static.
  run.memoryStore.SetInt("languageNum", 3);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.language);
    LoadData(c.language);
    EXPECT_EQ(TextOf(data->dataText), c.data);
    EXPECT_EQ(TextOf(data->coinText), c.coin);
    EXPECT_EQ(TextOf(data->debtCoinText), c.debt);
    EXPECT_EQ(TextOf(data->gameText), c.game);
    EXPECT_EQ(FontOf(data->debtCoinText), c.debtFont);
  }
}

// These captions are not shared with the title scene word for word: English has "Sound source
// used" here and "Sound Source Used" there. A change to one table therefore does not carry over to
// the other.
TEST_F(SmallScenesTest, CreditsSceneInEveryLanguage) {
  struct Case {
    int language;
    const char* title;
    const char* sub1;
    const char* sub2;
    const char* sub3;
  };
  const Case cases[] = {
      {.language = 1,
       .title = "Sound source used",
       .sub1 = "Coin Sound",
       .sub2 = "Bonus Sound",
       .sub3 = "Other Sounds"},
      {.language = 2,
       .title = "使用音源",
       .sub1 = "コイン効果音",
       .sub2 = "ボーナス効果音",
       .sub3 = "その他の効果音"},
      {.language = 3,
       .title = "使用的聲源",
       .sub1 = "投幣音效",
       .sub2 = "額外的聲音效果",
       .sub3 = "其他音效"},
      {.language = 4,
       .title = "使用的声源",
       .sub1 = "投币音效",
       .sub2 = "额外的声音效果",
       .sub3 = "其他音效"},
      {.language = 5,
       .title = "Fuente de sonido utilizada",
       .sub1 = "Efecto de sonido de moneda",
       .sub2 = "efecto de sonido extra",
       .sub3 = "Otros efectos de sonido"},
      {.language = 6,
       .title = "Source sonore utilisée",
       .sub1 = "Effet sonore médaille",
       .sub2 = "effet sonore bonus",
       .sub3 = "Autres effets sonores"},
      {.language = 7,
       .title = "Tonquelle verwendet",
       .sub1 = "Medaille Soundeffekt",
       .sub2 = "Bonus-Soundeffekt",
       .sub3 = "Andere Soundeffekte"},
      {.language = 8,
       .title = "Fonte sonora utilizzata",
       .sub1 = "Effetti sonori della medaglia",
       .sub2 = "effetto sonoro bonus",
       .sub3 = "Altri effetti sonori"},
      {.language = 9,
       .title = "Используемый источник звука",
       .sub1 = "Медаль звуковой эффект",
       .sub2 = "бонусный звуковой эффект",
       .sub3 = "Другие звуковые эффекты"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.language);
    LoadSsu(c.language);
    EXPECT_EQ(TextOf(ssu->titleText), c.title);
    EXPECT_EQ(TextOf(ssu->subTitle1Text), c.sub1);
    EXPECT_EQ(TextOf(ssu->subTitle2Text), c.sub2);
    EXPECT_EQ(TextOf(ssu->subTitle3Text), c.sub3);
    // The heading keeps the scene's size in all languages, unlike the ssu caption of the title
    // scene, which languages 2 to 4 set to 30.
    EXPECT_EQ(FontOf(ssu->titleText), kSceneFontSize);
  }
}

// Both neighbours of the valid range, 0 and 10, are tried on both scenes. The debt caption is the
// one checked for size, as it is the text that Russian resizes.
TEST_F(SmallScenesTest, NumberOutsideTheRangeLeavesTheirTexts) {
  for (int language : {0, kLast + 1}) {
    LoadData(language);
    EXPECT_EQ(TextOf(data->debtCoinText), kSceneText);
    EXPECT_EQ(FontOf(data->debtCoinText), kSceneFontSize);
    LoadSsu(language);
    EXPECT_EQ(TextOf(ssu->subTitle2Text), kSceneText);
  }
}

// ---------------------------------------------------------------------------------------------------------
// Game scene.

class GameTextsTest : public ::testing::Test {
 protected:
  // Sets the number, then builds a scene in which the single captions and both button lists are
  // filled. The lists get two entries by default, so loops over them do run and index 0 exists.
  void Load(int inLanguage, int inPageButtons = 2) {
    TranslationTitleScene::languageNum = inLanguage;
    run.Load("GameScene", [this, inPageButtons](Scene& scene) {
      t = &scene.CreateObject("Translation").AddComponent<Translation>();
      // Pointers to members let one loop fill the fields. A caption field that is not in this list
      // stays unset, and TextOf on it would have no object to read, so a new caption has to be
      // added here before a test can look at it.
      Object* Translation::*const singles[] = {&Translation::goToMainMenuText,
                                               &Translation::yesText,
                                               &Translation::noText,
                                               &Translation::giveMeCoinText,
                                               &Translation::okText,
                                               &Translation::dataText,
                                               &Translation::coinText,
                                               &Translation::debtCoinText,
                                               &Translation::gameText,
                                               &Translation::repaymentButtonText,
                                               &Translation::settingText,
                                               &Translation::distanceToMachineText,
                                               &Translation::farText,
                                               &Translation::nearText,
                                               &Translation::lightIntensityText,
                                               &Translation::lightLowText,
                                               &Translation::lightHighText,
                                               &Translation::seVolumeText,
                                               &Translation::seLowText,
                                               &Translation::seHighText,
                                               &Translation::coinWinnersText,
                                               &Translation::gameFlowText,
                                               &Translation::bonusGameText,
                                               &Translation::chanceZoneText,
                                               &Translation::normalStateText,
                                               &Translation::gemCommentText,
                                               &Translation::czUpCommentText,
                                               &Translation::bonusUpCommentText,
                                               &Translation::czDownCommentText,
                                               &Translation::bonusDownCommentText,
                                               &Translation::nsToBonusUpCommentText};
      // The objects share one name, which does no harm because the tests reach them through the
      // component's fields and not by name.
      for (auto field : singles)
        t->*field = MakeText(scene, "text");
      // Back and next objects are added in pairs, so both lists have the same length; 0 leaves
      // both empty. The component is new on each load, so entries do not pile up from earlier
      // ones.
      for (int i = 0; i < inPageButtons; ++i) {
        t->backButtonText.push_back(MakeText(scene, "back"));
        t->nextButtonText.push_back(MakeText(scene, "next"));
      }
    });
  }

  test::TestEngine run;
  Translation* t = nullptr;
};

// Checks chosen fields instead of the whole table, with emphasis on those that change size. The
// row for Spanish chanceZoneText, for example, loads language 5, where the object starts with the
// scene's text at 77 and has to end as "Zona de oportunidad" at 20. A row with kSceneFontSize
// states that the size must not be written.
TEST_F(GameTextsTest, SampleOfEveryLanguage) {
  struct Case {
    int language;
    // Names a field and not an object, so it is applied to t after each load, when t is the
    // component of the current scene.
    Object* Translation::*field;
    const char* text;
    int font;
  };
  // Strings are compared exactly, including line breaks and end characters. The simplified Chinese
  // bonusUpCommentText ends in a full-width exclamation mark and a space, the traditional one in a
  // plain exclamation mark.
  const Case cases[] = {
      {1, &Translation::goToMainMenuText, "Exit game and return to main menu?", kSceneFontSize},
      {1, &Translation::repaymentButtonText, "Repayment", kSceneFontSize},
      {1, &Translation::nsToBonusUpCommentText, "Sometimes a bonus game starts suddenly.", kSceneFontSize},
      {2, &Translation::giveMeCoinText, "コインがなくなった。\n200コイン補充します。", kSceneFontSize},
      {2, &Translation::seHighText, "大", kSceneFontSize},
      {2, &Translation::okText, "OK", kSceneFontSize},
      {3, &Translation::noText, "沒有", kSceneFontSize},
      {3, &Translation::bonusUpCommentText, "在機會區碰到櫻桃或西瓜時，有一定機率獲得獎勵!", kSceneFontSize},
      {4, &Translation::bonusUpCommentText, "在机会区碰到樱桃或西瓜时，有一定几率获得奖励！ ",
       kSceneFontSize},
      {4, &Translation::lightHighText, "强壮的", kSceneFontSize},
      {5, &Translation::distanceToMachineText, "Distancia a la consola de juegos", 18},
      {5, &Translation::bonusGameText, "Juego de bonificación", 20},
      {5, &Translation::chanceZoneText, "Zona de oportunidad", 20},
      {5, &Translation::bonusDownCommentText,
       "Cuando finaliza el juego de bonificación, vuelve al estado normal.", 9},
      {5, &Translation::yesText, "si", kSceneFontSize},
      {6, &Translation::repaymentButtonText, "Remboursement", 13},
      {6, &Translation::settingText, "Paramètres du jeu", 34},
      {6, &Translation::coinWinnersText, "Nombre de paiements", 30},
      {6, &Translation::chanceZoneText, "Zone de chance", 26},
      {6, &Translation::seVolumeText, "Volume d'effet sonore", kSceneFontSize},
      {7, &Translation::repaymentButtonText, "Rückzahlung", 18},
      {7, &Translation::gemCommentText,
       "Wenn Sie zu Beginn ein Juwel in das Loch stecken, werden Kirsche und Wassermelone zurückgestellt.",
       9},
      {7, &Translation::normalStateText, "Normalzustand", kSceneFontSize},
      {8, &Translation::okText, "bene", kSceneFontSize},
      {8, &Translation::settingText, "Impostazioni del gioco", 35},
      {8, &Translation::coinWinnersText, "Numero di pagamenti", 32},
      {8, &Translation::chanceZoneText, "Zona di possibilità", 24},
      {9, &Translation::okText, "понимание", 26},
      {9, &Translation::debtCoinText, "задолженности", 16},
      {9, &Translation::normalStateText, "Нормальное состояние", 21},
      {9, &Translation::czDownCommentText, "Вернитесь в нормальное состояние с определенным количеством игр.",
       8},
      {9, &Translation::farText, "отдаленный", kSceneFontSize},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Load(c.language);
    EXPECT_EQ(TextOf(t->*c.field), c.text);
    EXPECT_EQ(FontOf(t->*c.field), c.font);
  }
}

// Goes through both lists to the end, so a component that wrote just the first entry would fail.
// The default of two entries is what gives this check its force.
TEST_F(GameTextsTest, RussianPageButtonsAreArrowsAtSize30) {
  Load(9);
  for (const Object* back : t->backButtonText) {
    EXPECT_EQ(TextOf(back), "<");
    EXPECT_EQ(FontOf(back), 30);
  }
  for (const Object* next : t->nextButtonText) {
    EXPECT_EQ(TextOf(next), ">");
    EXPECT_EQ(FontOf(next), 30);
  }
}

// Sizes belong to single fields, not to the group of comments: the gem comment gets 9, the next
// four get 8 and the last one keeps the scene's 77.
TEST_F(GameTextsTest, GermanCommentsGetTheirSmallFonts) {
  Load(7);
  EXPECT_EQ(FontOf(t->gemCommentText), 9);
  EXPECT_EQ(FontOf(t->czUpCommentText), 8);
  EXPECT_EQ(FontOf(t->bonusUpCommentText), 8);
  EXPECT_EQ(FontOf(t->czDownCommentText), 8);
  EXPECT_EQ(FontOf(t->bonusDownCommentText), 8);
  EXPECT_EQ(FontOf(t->nsToBonusUpCommentText), kSceneFontSize);
}

TEST_F(GameTextsTest, EnglishChangesNoFontAndTheRefillMessageHasThreeLines) {
  Load(1);
  EXPECT_EQ(TextOf(t->giveMeCoinText), "Sorry!!\nThere are no coins.\nReplenish 200 coins.");
  // Several of these fields are resized by other languages, such as okText to 26 in Russian and
  // settingText to 34 in French, so a size that reached English by mistake would show here.
  std::vector<Object*> all = {
      t->goToMainMenuText, t->okText,          t->debtCoinText,        t->repaymentButtonText,
      t->settingText,      t->seVolumeText,    t->coinWinnersText,     t->chanceZoneText,
      t->gemCommentText,   t->czUpCommentText, t->bonusDownCommentText};
  // Next buttons are included because Spanish sets them to 18 and Russian to 30.
  all.insert(all.end(), t->nextButtonText.begin(), t->nextButtonText.end());
  for (const Object* text : all)
    EXPECT_EQ(FontOf(text), kSceneFontSize) << TextOf(text);
}

// The component has to follow the real length of the lists: none at all, and three, which is more
// than the two that the other tests use.
TEST_F(GameTextsTest, PageButtonListsOfAnyLength) {
  Load(8, 0);
  EXPECT_EQ(TextOf(t->yesText), "sì") << "an empty list is written without fault";
  Load(5, 3);
  // Stops the test if the length is wrong, since the loop below would pass without a single check
  // on an empty list.
  ASSERT_EQ(t->nextButtonText.size(), 3u);
  for (const Object* next : t->nextButtonText) {
    EXPECT_EQ(TextOf(next), "Siguiente");
    EXPECT_EQ(FontOf(next), 18);
  }
  for (const Object* back : t->backButtonText)
    EXPECT_EQ(TextOf(back), "Volver");
}

// With 0 and 10 neither the single captions nor the button lists are written, and the size stays
// too. The index 0 relies on the default of two page buttons.
TEST_F(GameTextsTest, NumberOutsideTheRangeLeavesTheSceneTexts) {
  for (int language : {0, kLast + 1}) {
    Load(language);
    EXPECT_EQ(TextOf(t->goToMainMenuText), kSceneText);
    EXPECT_EQ(TextOf(t->backButtonText[0]), kSceneText);
    EXPECT_EQ(FontOf(t->okText), kSceneFontSize);
  }
}

// Builds its own scene because Load fills the fields. Here yesText alone is set and both lists are
// empty, so the component has to pass over the unset references and still reach this one.
TEST_F(GameTextsTest, MissingTextReferenceIsSkipped) {
  TranslationTitleScene::languageNum = 2;
  run.Load("GameScene", [this](Scene& scene) {
    t = &scene.CreateObject("Translation").AddComponent<Translation>();
    t->yesText = MakeText(scene, "yes");
  });
  EXPECT_EQ(TextOf(t->yesText), "はい");
}

}  // namespace
}  // namespace velmora
