/*
 * Builds the records scene: six rows, a heading, a back button and the advertising banner. The
 * rows are tied together by index alone, as the strip, the label or picture and the value for row
 * n all take their place from the same rectangle. Pointers to the texts go to two components on
 * one object, the translation for the captions and the records for the values. Rectangles are in
 * canvas coordinates even for children, and backgrounds are made first so that the texts lie over
 * them.
 */
#include "bank/DataManagement.h"
#include "content/Meshes.h"
#include "content/PanelWidgets.h"
#include "content/SceneBuilders.h"
#include "i18n/TranslationDataScene.h"
#include "panels/BackTitle.h"
#include "scenes/AdMobBanner.h"

namespace velmora {

namespace {
constexpr Color kBackground{0.05f, 0.06f, 0.1f, 1.0f};
constexpr Color kHeading{1.0f, 0.82f, 0.3f, 1.0f};
constexpr Color kRowColor{1.0f, 1.0f, 1.0f, 0.08f};
constexpr float kRowTop = 190.0f;
constexpr float kRowStep = 96.0f;
constexpr float kRowHeight = 80.0f;

// Rows count from 0 at the top: row 2 starts at 190 + 96 * 2 = 382 and ends at 462, leaving 16
// before row 3. The sixth row ends at 750, well above the back button at 860.
UiRect RowRect(int inRow) {
  return {30.0f, kRowTop + kRowStep * static_cast<float>(inRow), 480.0f, kRowHeight};
}

/// The value of a row, right-aligned at the row's end; "0" until the records are read.
Object* RowValue(Scene& ioScene, Object& ioCanvas, const char* inName, int inRow) {
  // The text box ends at 30 + 220 + 240 = 490, which leaves a margin of 20 inside the row's right
  // edge at 510.
  const UiRect row = RowRect(inRow);
  return &widget::Text(ioScene, &ioCanvas, inName, {row.x + 220.0f, row.y, 240.0f, row.h}, "0", 34,
                       widget::kWhite, TextAlign::Right);
}

Object* RowLabel(Scene& ioScene, Object& ioCanvas, const char* inName, int inRow, const char* inText) {
  const UiRect row = RowRect(inRow);
  return &widget::Text(ioScene, &ioCanvas, inName, {row.x + 20.0f, row.y, 220.0f, row.h}, inText, 26,
                       widget::kWhite, TextAlign::Left);
}

// Stands in for a label where a picture names the role, so these rows need no translation. It is
// inset by 8 above and below, which makes it 64 high.
void RowPicture(Scene& ioScene, Object& ioCanvas, const char* inName, int inRow, const char* inPicture) {
  const UiRect row = RowRect(inRow);
  widget::Image(ioScene, &ioCanvas, inName, {row.x + 30.0f, row.y + 8.0f, 110.0f, row.h - 16.0f}, inPicture);
}
}  // namespace

void BuildDataScene(Scene& ioScene) {
  AddCamera(ioScene);
  Object& canvas = ioScene.CreateObject("Canvas");
  widget::Panel(ioScene, &canvas, "Background", {0.0f, 0.0f, kCanvasWidth, kCanvasHeight}, kBackground)
      .GetUi()
      ->raycastTarget = false;
  // The count must match the labels and values placed below. Like the background, the strips are
  // decoration and let touches pass.
  for (int row = 0; row < 6; ++row)
    widget::Panel(ioScene, &canvas, "Row", RowRect(row), kRowColor).GetUi()->raycastTarget = false;

  AdMobBanner& banner = widget::Banner(ioScene);
  Object& controller = ioScene.CreateObject("DataManagement");

  TranslationDataScene& texts = controller.AddComponent<TranslationDataScene>();
  texts.dataText =
      &widget::Text(ioScene, &canvas, "DataText", {20.0f, 90.0f, 500.0f, 70.0f}, "Data", 40, kHeading);
  // These English captions are starting texts; the translation gets the pointers so that it can
  // replace them.
  texts.coinText = RowLabel(ioScene, canvas, "CoinLabel", 0, "Coin");
  texts.debtCoinText = RowLabel(ioScene, canvas, "DebtCoinLabel", 1, "Debt");
  texts.gameText = RowLabel(ioScene, canvas, "GameLabel", 2, "Game");
  RowPicture(ioScene, canvas, "BarPicture", 3, picture::kBar);
  RowPicture(ioScene, canvas, "SevenPicture", 4, picture::kSeven);
  RowPicture(ioScene, canvas, "Seven1Picture", 5, picture::kSevenRow);

  // Shares the controller object with the translation. Both have members such as coinText, but
  // here it is the number and there the caption.
  DataManagement& records = controller.AddComponent<DataManagement>();
  records.coinText = RowValue(ioScene, canvas, "CoinText", 0);
  records.debtCoinText = RowValue(ioScene, canvas, "DebtCoinText", 1);
  records.totalGameText = RowValue(ioScene, canvas, "TotalGameText", 2);
  records.barTotalText = RowValue(ioScene, canvas, "BarTotalText", 3);
  records.sevenTotalText = RowValue(ioScene, canvas, "SevenTotalText", 4);
  records.seven1TotalText = RowValue(ioScene, canvas, "Seven1TotalText", 5);

  // The button below binds to this component, so it must be added first; the operation is given by
  // name and must match the method.
  BackTitle& back = controller.AddComponent<BackTitle>();
  back.adMob = &banner.GetObject();
  Object& backButton = widget::Button(ioScene, &canvas, "BackButton", {20.0f, 860.0f, 90.0f, 70.0f}, "", 24,
                                      Bind(back, "LoadTitleScene"));
  // Centred in the button: the arrow's box runs from 40 to 90 and 875 to 915, inside 20 to 110 and
  // 860 to 930.
  widget::Image(ioScene, &backButton, "BackArrow", {40.0f, 875.0f, 50.0f, 40.0f}, picture::kArrowLeft,
                widget::kCaptionColor);
}

}  // namespace velmora
