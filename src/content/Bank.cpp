/*
 * Builds the bank's part of the game scene: the coin and debt counters, the panel that offers new
 * coins and the data panel with its bars. BuildBank needs the context's controller and canvas to
 * be set. It adds the components to the controller first, because the builders then store the
 * widgets they make in the bank, the display and the context. Rectangles are in canvas coordinates
 * even for children of a panel, so moving a panel means moving its contents too.
 */
#include <string>
#include <vector>

#include "bank/CoinHolder.h"
#include "bank/DataDisplay.h"
#include "bank/DataManagement.h"
#include "content/Meshes.h"
#include "content/PanelWidgets.h"
#include "content/SceneBuilders.h"

namespace velmora {

namespace {

/// While the bank has changed it is saved this often: a killed game loses at most these seconds of play. A
/// save with a full field takes about 0.5 ms of the frame and 4 ms until the disk holds it (bench_bank_save).
constexpr float kAutoSaveInterval = 2.0f;

constexpr Color kCoinColor{1.0f, 0.85f, 0.3f, 1.0f};
constexpr Color kDebtColor{1.0f, 0.35f, 0.3f, 1.0f};
constexpr Color kLabelColor{0.75f, 0.8f, 0.9f, 1.0f};
constexpr Color kNowBarColor{1.0f, 0.8f, 0.2f, 1.0f};
constexpr Color kHistoryBarColor{0.35f, 0.75f, 1.0f, 1.0f};
constexpr Color kTrackColor{1.0f, 1.0f, 1.0f, 0.08f};

// The data panel's grid: a count at the left of each bar row, the bar's 25 segments to its right.
constexpr UiRect kDataPanelRect{20.0f, widget::kBannerStrip + 20.0f, 500.0f, 800.0f};
constexpr float kBarLeft = 160.0f;
// Each segment is 11 wide with a gap of 3. The 25 segments run from 160 to 160 + 24 * 14 + 11 =
// 507, inside the panel's right edge at 520.
constexpr float kSegmentPitch = 14.0f;
constexpr float kSegmentWidth = 11.0f;
constexpr float kBarHeight = 30.0f;
constexpr float kNowRowTop = 400.0f;
constexpr float kHistoryTop = 470.0f;
// The five rows start at 470, 532, 594, 656 and 718. The last bar ends at 748, above the repayment
// button at 790.
constexpr float kHistoryStep = 62.0f;

/// A bar of 25 segment images on a faint track; the segments start switched off.
std::vector<Object*> BarSegments(Scene& ioScene, Object& ioParent, const char* inName, float inTop,
                                 Color inColor) {
  // The track reaches 2 units past the segments on each side, from 158 to 509 across. It is only a
  // backdrop, so it is taken out of pointer hits.
  widget::Panel(
      ioScene, &ioParent, std::string(inName) + "Track",
      {kBarLeft - 2.0f, inTop - 2.0f, kSegmentPitch * DataDisplay::kMaxSegments + 1.0f, kBarHeight + 4.0f},
      kTrackColor)
      .GetUi()
      ->raycastTarget = false;
  std::vector<Object*> segments;
  for (int i = 0; i < DataDisplay::kMaxSegments; ++i) {
    const float left = kBarLeft + kSegmentPitch * static_cast<float>(i);
    Object& segment = widget::Image(ioScene, &ioParent, std::string(inName) + std::to_string(i),
                                    {left, inTop, kSegmentWidth, kBarHeight}, picture::kBarSegment, inColor);
    segment.SetActive(false);
    // Stored from left to right, so switching on the first n entries fills the bar from its left
    // end.
    segments.push_back(&segment);
  }
  return segments;
}

/// One line of the panel's summary: a caption at the left, the number right-aligned.
Object* SummaryLine(Scene& ioScene, Object& ioPanel, const char* inName, float inTop, const char* inCaption,
                    Object*& outCaption) {
  // The line has two owners: the caption goes out through outCaption for the context, and the
  // number is returned for the display to update. The caption's box ends at 240, where the
  // number's begins.
  outCaption = &widget::Text(ioScene, &ioPanel, std::string(inName) + "Label", {40.0f, inTop, 200.0f, 44.0f},
                             inCaption, 26, kLabelColor, TextAlign::Left);
  return &widget::Text(ioScene, &ioPanel, std::string(inName) + "Text", {240.0f, inTop, 260.0f, 44.0f}, "0",
                       30, widget::kWhite, TextAlign::Right);
}

/// The three bonus kinds with the visit's count of each.
Object* BonusTotal(Scene& ioScene, Object& ioPanel, const char* inName, float inLeft, const char* inPicture) {
  constexpr float kTop = 330.0f;
  widget::Image(ioScene, &ioPanel, std::string(inName) + "Picture", {inLeft, kTop, 80.0f, 44.0f}, inPicture);
  return &widget::Text(ioScene, &ioPanel, std::string(inName) + "Text", {inLeft + 84.0f, kTop, 60.0f, 44.0f},
                       "0", 28, widget::kWhite, TextAlign::Left);
}

void BuildCoinDisplay(Scene& ioScene, GameSceneContext& ioContext, CoinHolder& ioBank) {
  widget::Image(ioScene, ioContext.canvas, "CoinIcon", {14.0f, 904.0f, 42.0f, 42.0f}, picture::kCoin);
  // The debt stands over the coins, below the panels' bottom edge, so an open panel never hides it.
  ioBank.coinAmountText = &widget::Text(ioScene, ioContext.canvas, "CoinAmountText",
                                        {62.0f, 904.0f, 230.0f, 50.0f}, "", 38, kCoinColor, TextAlign::Left);
  ioBank.debtCoinText = &widget::Text(ioScene, ioContext.canvas, "DebtCoinText",
                                      {58.0f, 882.0f, 234.0f, 24.0f}, "", 20, kDebtColor, TextAlign::Left);
}

void BuildGiveMeCoinPanel(Scene& ioScene, GameSceneContext& ioContext, CoinHolder& ioBank) {
  Object& panel = widget::Panel(ioScene, ioContext.canvas, "giveMeCoinPanel", {70.0f, 330.0f, 400.0f, 300.0f},
                                widget::kPanelColor);
  // The 200 is plain text, so a change to the amount elsewhere does not reach this message.
  ioContext.giveMeCoinText = &widget::Text(ioScene, &panel, "GiveMeCoinText", {90.0f, 350.0f, 360.0f, 170.0f},
                                           "Sorry!!\nThere are no coins.\nReplenish 200 coins.", 26);
  // The action is found by the name "GetCoin", so renaming it on the bank means changing this
  // string as well.
  ioContext.okText = &widget::Button(ioScene, &panel, "OkButton", {170.0f, 535.0f, 200.0f, 70.0f}, "OK", 30,
                                     Bind(ioBank, "GetCoin"));
  ioContext.giveMeCoinPanel = &panel;
  // The bank and the context point at the same panel. Unlike the data panel it is not switched off
  // here.
  ioBank.giveMeCoinPanel = &panel;
}

void BuildDataPanel(Scene& ioScene, GameSceneContext& ioContext, CoinHolder& ioBank, DataDisplay& ioDisplay) {
  Object& panel = widget::Panel(ioScene, ioContext.canvas, "DataPanel", kDataPanelRect, widget::kPanelColor);
  // The widgets made below are children of this panel, so they stay out of sight until it is
  // switched on.
  panel.SetActive(false);
  ioContext.dataPanel = &panel;
  ioContext.dataText = &widget::Text(
      ioScene, &panel, "DataText", {20.0f, kDataPanelRect.y + 12.0f, 500.0f, 60.0f}, "Data", 40, kCoinColor);

  ioDisplay.coinText = SummaryLine(ioScene, panel, "DataCoin", 170.0f, "Coin", ioContext.dataCoinLabelText);
  ioDisplay.debtCoinText =
      SummaryLine(ioScene, panel, "DataDebt", 218.0f, "Debt", ioContext.dataDebtLabelText);
  ioDisplay.totalGameText =
      SummaryLine(ioScene, panel, "DataGame", 266.0f, "Game", ioContext.dataGameLabelText);

  // A picture and its count take 84 + 60 = 144 units, so starts 160 apart leave 16 between the
  // groups and the last one ends at 504.
  ioDisplay.barTotalText = BonusTotal(ioScene, panel, "BarTotal", 40.0f, picture::kBar);
  ioDisplay.sevenTotalText = BonusTotal(ioScene, panel, "SevenTotal", 200.0f, picture::kSeven);
  ioDisplay.seven2TotalText = BonusTotal(ioScene, panel, "Seven2Total", 360.0f, picture::kSevenRow);

  ioDisplay.dataNowText =
      &widget::Text(ioScene, &panel, "DataNowText", {40.0f, kNowRowTop - 4.0f, 110.0f, 38.0f}, "0", 26,
                    kNowBarColor, TextAlign::Left);
  ioDisplay.dataNowRod = BarSegments(ioScene, panel, "DataNowRod", kNowRowTop, kNowBarColor);

  // The display has separate fields for each of the five runs, and these arrays of their addresses
  // let one loop fill them. The three lists must keep the same order, because k picks the row in
  // all of them: 0 is data1 at the top, 4 is data5 at the bottom.
  Object** texts[] = {&ioDisplay.data1Text, &ioDisplay.data2Text, &ioDisplay.data3Text, &ioDisplay.data4Text,
                      &ioDisplay.data5Text};
  std::vector<Object*>* pictures[] = {&ioDisplay.data1BonusImage, &ioDisplay.data2BonusImage,
                                      &ioDisplay.data3BonusImage, &ioDisplay.data4BonusImage,
                                      &ioDisplay.data5BonusImage};
  std::vector<Object*>* rods[] = {&ioDisplay.data1Rod, &ioDisplay.data2Rod, &ioDisplay.data3Rod,
                                  &ioDisplay.data4Rod, &ioDisplay.data5Rod};
  for (int k = 0; k < 5; ++k) {
    const std::string name = "Data" + std::to_string(k + 1);
    const float top = kHistoryTop + kHistoryStep * static_cast<float>(k);
    // The picture of the bonus that ended the run, drawn in the same place for each kind.
    for (const char* kind : {picture::kBar, picture::kSeven, picture::kSevenRow}) {
      Object& image =
          widget::Image(ioScene, &panel, name + "BonusImage", {36.0f, top, 50.0f, kBarHeight}, kind);
      image.SetActive(false);
      // The three images lie on top of each other, and their order is bar, seven, seven row, so an
      // index from 0 to 2 selects the kind to switch on.
      pictures[k]->push_back(&image);
    }
    *texts[k] = &widget::Text(ioScene, &panel, name + "Text", {90.0f, top - 2.0f, 66.0f, 34.0f}, "", 20,
                              widget::kWhite, TextAlign::Left);
    *rods[k] = BarSegments(ioScene, panel, (name + "Rod").c_str(), top, kHistoryBarColor);
  }

  Object& repayment = widget::Button(ioScene, &panel, "RepaymentButton", {40.0f, 790.0f, 220.0f, 64.0f},
                                     "Repayment", 26, Bind(ioBank, "RepaymentCoin"));
  // Starts hidden; the display gets the pointer it needs to bring the button up.
  repayment.SetActive(false);
  ioDisplay.repaymentButton = &repayment;
  // The context holds the button object itself here, as it does in okText.
  ioContext.repaymentButtonText = &repayment;
}

}  // namespace

void BuildBank(Scene& ioScene, GameSceneContext& ioContext) {
  // The bank reference is still used after two more components have been added, so adding a
  // component must not move the earlier ones.
  CoinHolder& bank = ioContext.controller->AddComponent<CoinHolder>();
  // A component that is to be saved with the bank has to sit on this same controller object.
  bank.field = ioContext.controller;
  bank.autoSaveInterval = kAutoSaveInterval;
  ioContext.controller->AddComponent<DataManagement>();
  DataDisplay& display = ioContext.controller->AddComponent<DataDisplay>();
  BuildCoinDisplay(ioScene, ioContext, bank);
  BuildGiveMeCoinPanel(ioScene, ioContext, bank);
  BuildDataPanel(ioScene, ioContext, bank, display);
}

}  // namespace velmora
