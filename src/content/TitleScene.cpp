/*
 * Builds the title scene: the game's name as cubes in the world, two frames around it, and a menu,
 * a coin display and a language picker on the canvas. BuildWord and BuildFrame return group
 * objects whose CharGroup lists their letters or pieces, and BuildTitleScene hands these groups to
 * the TitleController. MenuButton registers its button and caption with that same controller and
 * returns the caption, which goes on to the translation component. Both components must therefore
 * exist before the widgets that are stored in them or bound to them.
 */
#include <array>
#include <string>

#include "cabinet/CharGroup.h"
#include "content/Meshes.h"
#include "content/PanelWidgets.h"
#include "content/SceneBuilders.h"
#include "content/sounds/BackgroundMusic.h"
#include "i18n/TranslationTitleScene.h"
#include "scenes/AdMobBanner.h"
#include "scenes/TitleController.h"

namespace velmora {

namespace {

// The letters of the title on a 5 x 7 grid, top row first.
using Glyph = std::array<const char*, 7>;
struct Letter {
  char name;
  Glyph rows;
};
// The entries stand in the order the word is read, left to right. BuildWord reads five characters
// of every row without checking the length, so each string needs all five; any character other
// than X leaves its cell empty.
constexpr std::array<Letter, 7> kTitleLetters = {{
    {'V', {"X...X", "X...X", "X...X", "X...X", "X...X", ".X.X.", "..X.."}},
    {'E', {"XXXXX", "X....", "X....", "XXXX.", "X....", "X....", "XXXXX"}},
    {'L', {"X....", "X....", "X....", "X....", "X....", "X....", "XXXXX"}},
    {'M', {"X...X", "XX.XX", "X.X.X", "X.X.X", "X...X", "X...X", "X...X"}},
    {'O', {".XXX.", "X...X", "X...X", "X...X", "X...X", "X...X", ".XXX."}},
    {'R', {"XXXX.", "X...X", "X...X", "XXXX.", "X.X..", "X..X.", "X...X"}},
    {'A', {".XXX.", "X...X", "X...X", "XXXXX", "X...X", "X...X", "X...X"}},
}};

constexpr float kPixel = 0.14f;       ///< size of one grid cell of a letter (world units)
constexpr float kLetterPitch = 0.9f;  ///< distance between letter centres
constexpr Vec3 kTitleCentre{0.0f, 7.2f, 0.0f};
// The z shift of 0.25 is larger than a cube's z scale of 0.14 * 1.4 = 0.196, which keeps the
// second word apart from the first in depth.
constexpr Vec3 kShadowOffset{0.05f, -0.05f, 0.25f};
constexpr float kFramePieceSize = 0.16f;

constexpr Color kLetterColor{1.0f, 0.78f, 0.2f, 1.0f};
constexpr Color kLetterGlow{0.45f, 0.3f, 0.02f, 1.0f};
constexpr Color kShadowColor{0.45f, 0.12f, 0.05f, 1.0f};
constexpr Color kFrameColor{0.9f, 0.9f, 0.95f, 1.0f};
// BuildFrame picks these by the fixed indices 0 and 1 and by index % 2, so a third colour would go
// unused until both places are changed.
constexpr Color kOuterColors[] = {{1.0f, 0.25f, 0.25f, 1.0f}, {0.3f, 0.6f, 1.0f, 1.0f}};

/// One title word: a group object with a CharGroup listing its letters, each letter an object whose
/// children are the small cubes of its grid.
Object& BuildWord(Scene& ioScene, const char* inName, Vec3 inCentre, Color inColor, Color inGlow) {
  Object& group = ioScene.CreateObject(inName);
  group.SetLocalPosition(inCentre);
  CharGroup& chars = group.AddComponent<CharGroup>();
  // One material serves every cube of the word, so a change to it shows on all the letters at
  // once.
  const MaterialRef material = MakeMaterial(inColor, inGlow);
  // Centres the row on the group's origin: seven letters have six gaps, so the first sits at -0.5
  // * 0.9 * 6 = -2.7 and the last at 2.7.
  const float first = -0.5f * kLetterPitch * static_cast<float>(kTitleLetters.size() - 1);
  for (size_t i = 0; i < kTitleLetters.size(); ++i) {
    Object& letter = ioScene.CreateObject(std::string(inName) + "_" + kTitleLetters[i].name, &group);
    letter.SetLocalPosition({first + kLetterPitch * static_cast<float>(i), 0.0f, 0.0f});
    for (int row = 0; row < 7; ++row) {
      for (int column = 0; column < 5; ++column) {
        if (kTitleLetters[i].rows[static_cast<size_t>(row)][column] != 'X') continue;
        Object& cube = ioScene.CreateObject("cube", &letter);
        // Column 2 and row 3 are the middle of the grid and land on the letter's origin. Row 0 is
        // the top, so the row is subtracted: the top left cell lies at (-0.28, 0.42).
        cube.SetLocalPosition(
            {kPixel * static_cast<float>(column - 2), kPixel * static_cast<float>(3 - row), 0.0f});
        // At 0.92 of a cell, neighbouring cubes keep a thin gap and stay visible as separate
        // blocks.
        cube.SetLocalScale({kPixel * 0.92f, kPixel * 0.92f, kPixel * 1.4f});
        cube.SetRenderable(mesh::kBevelBox, material);
      }
    }
    chars.charGroup.push_back(&letter);
  }
  return group;
}

/// A rectangular frame of pieces around the title; every piece is one entry of the group's CharGroup.
Object& BuildFrame(Scene& ioScene, const char* inName, Vec3 inCentre, float inHalfWidth, float inHalfHeight,
                   float inSpacing, const char* inMesh, bool inAlternate) {
  Object& group = ioScene.CreateObject(inName);
  group.SetLocalPosition(inCentre);
  CharGroup& chars = group.AddComponent<CharGroup>();
  const MaterialRef plain = MakeMaterial(kFrameColor, {0.25f, 0.25f, 0.3f, 1.0f});
  const MaterialRef colors[] = {MakeMaterial(kOuterColors[0], kOuterColors[0] * 0.6f),
                                MakeMaterial(kOuterColors[1], kOuterColors[1] * 0.6f)};
  // Shared by all calls of the lambda below, so the colour choice carries on from one side of the
  // frame to the next.
  int index = 0;
  const auto add = [&](float x, float y) {
    Object& piece = ioScene.CreateObject("piece", &group);
    piece.SetLocalPosition({x, y, 0.0f});
    // Lamp discs lie along y: turned a quarter about x they face the camera.
    if (!inAlternate) {
      piece.SetLocalScale({kFramePieceSize, kFramePieceSize, kFramePieceSize});
      piece.SetRenderable(inMesh, plain);
    } else {
      piece.SetLocalRotation(glm::angleAxis(glm::radians(-90.0f), Vec3(1.0f, 0.0f, 0.0f)));
      piece.SetLocalScale({kFramePieceSize * 1.5f, kFramePieceSize * 1.5f, kFramePieceSize * 1.5f});
      piece.SetRenderable(inMesh, colors[index % 2]);
    }
    chars.charGroup.push_back(&piece);
    ++index;
  };
  // Truncating gives whole steps that are then stretched to fit, so the real gap is never below
  // inSpacing: 7.5 / 0.45 gives 16 steps of about 0.469. inSpacing must not exceed the full width,
  // or across is 0 and x becomes 0 / 0.
  const int across = static_cast<int>(2.0f * inHalfWidth / inSpacing);
  const int down = static_cast<int>(2.0f * inHalfHeight / inSpacing);
  // Runs through both ends, so the top and bottom rows include the four corners. Pieces enter the
  // CharGroup in top and bottom pairs from left to right, followed by left and right pairs going
  // up.
  for (int i = 0; i <= across; ++i) {
    const float x = -inHalfWidth + 2.0f * inHalfWidth * static_cast<float>(i) / static_cast<float>(across);
    add(x, inHalfHeight);
    add(x, -inHalfHeight);
  }
  // Starts at 1 and stops before down because the corners are already placed; the outer frame has
  // 5 steps here, so each side adds 4 pieces and the total is 2 * 17 + 2 * 4 = 42.
  for (int i = 1; i < down; ++i) {
    const float y = -inHalfHeight + 2.0f * inHalfHeight * static_cast<float>(i) / static_cast<float>(down);
    add(-inHalfWidth, y);
    add(inHalfWidth, y);
  }
  return group;
}

/// A menu button with its caption as a text of its own, so the caption can be switched off alone.
Object* MenuButton(Scene& ioScene, Object& ioCanvas, TitleController& ioTitle, const char* inName,
                   float inTop, const char* inOperation, const char* inCaption) {
  const UiRect rect{120.0f, inTop, 300.0f, 76.0f};
  Object& button = widget::Button(ioScene, &ioCanvas, inName, rect, "", 28, Bind(ioTitle, inOperation));
  // The caption reuses the button's own rectangle, which lays it exactly over the button, whose
  // built-in caption is left empty.
  Object& caption = widget::Text(ioScene, &button, std::string(inName) + "Text", rect, inCaption, 30,
                                 widget::kCaptionColor);
  // Both lists grow together, so a button and its caption share the same index; the order is that
  // of the MenuButton calls.
  ioTitle.titleButton.push_back(&button);
  ioTitle.titleText.push_back(&caption);
  return &caption;
}

}  // namespace

void BuildTitleScene(Scene& ioScene) {
  AddCamera(ioScene);
  AddBackgroundMusic(ioScene);
  Object& canvas = ioScene.CreateObject("Canvas");
  AdMobBanner& banner = widget::Banner(ioScene);
  TitleController& title = ioScene.CreateObject("TitleController").AddComponent<TitleController>();
  title.adMob = &banner.GetObject();
  // The darker copy of the word, built from the same letters as title1 and moved by the shadow
  // offset.
  title.title2 =
      &BuildWord(ioScene, "title2", kTitleCentre + kShadowOffset, kShadowColor, {0.1f, 0.02f, 0.0f, 1.0f});
  title.titleFrame2 = &BuildFrame(ioScene, "titleFrame2", kTitleCentre + Vec3(0.0f, 0.0f, 0.1f), 3.75f, 1.25f,
                                  0.45f, mesh::kDisc, true);
  title.title1 = &BuildWord(ioScene, "title1", kTitleCentre, kLetterColor, kLetterGlow);
  title.titleFrame1 =
      &BuildFrame(ioScene, "titleFrame1", kTitleCentre, 3.4f, 0.95f, 0.3f, mesh::kBevelBox, false);

  TranslationTitleScene& texts = ioScene.CreateObject("Translation").AddComponent<TranslationTitleScene>();
  texts.titleText = &widget::Text(ioScene, &canvas, "TitleText", {20.0f, 290.0f, 500.0f, 50.0f}, "", 34,
                                  {1.0f, 0.85f, 0.4f, 1.0f});
  widget::Image(ioScene, &canvas, "CoinImage", {150.0f, 356.0f, 48.0f, 48.0f}, picture::kCoin);
  title.coinText = &widget::Text(ioScene, &canvas, "CoinText", {212.0f, 350.0f, 220.0f, 60.0f}, "", 40,
                                 widget::kWhite, TextAlign::Left);

  // The tops are 96 apart and a button is 76 high, which leaves 20 between neighbours. Operations
  // are passed as strings, so a misspelt name still compiles.
  texts.playText = MenuButton(ioScene, canvas, title, "PlayButton", 440.0f, "GoToGameScene", "Play");
  texts.dataText = MenuButton(ioScene, canvas, title, "DataButton", 536.0f, "GoToDataScene", "Data");
  texts.ssuText =
      MenuButton(ioScene, canvas, title, "SsuButton", 632.0f, "GoToSSUScene", "Sound Source Used");
  texts.QuitText = MenuButton(ioScene, canvas, title, "QuitButton", 728.0f, "GoToQuitGame", "Quit");

  Object& previous = widget::Button(ioScene, &canvas, "LanguageSubButton", {50.0f, 856.0f, 76.0f, 64.0f}, "",
                                    24, Bind(texts, "ChangeLanguageSub"));
  // Like the button, the arrow is placed in canvas coordinates; both centre on (88, 888). The next
  // button and its arrow share (452, 888) in the same way.
  widget::Image(ioScene, &previous, "LanguageSubArrow", {70.0f, 868.0f, 36.0f, 40.0f}, picture::kArrowLeft,
                widget::kCaptionColor);
  texts.nowLanguageText =
      &widget::Text(ioScene, &canvas, "NowLanguageText", {136.0f, 856.0f, 268.0f, 64.0f}, "English", 30);
  Object& next = widget::Button(ioScene, &canvas, "LanguageAddButton", {414.0f, 856.0f, 76.0f, 64.0f}, "", 24,
                                Bind(texts, "ChangeLanguageAdd"));
  widget::Image(ioScene, &next, "LanguageAddArrow", {434.0f, 868.0f, 36.0f, 40.0f}, picture::kArrowRight,
                widget::kCaptionColor);
}

}  // namespace velmora
