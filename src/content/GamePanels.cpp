/*
 * Lays out the game scene's overlay on an existing canvas: the corner buttons, two explanation
 * pages, the settings, the exit question and the black sheet for fading. Controllers are added
 * before the widgets, because buttons bind to them as they are made. The builders then store
 * widget pointers in those controllers, which fill, translate or switch them later. Pages and
 * dialogs start hidden. Rectangles are in canvas coordinates even for children, and a later widget
 * lies over an earlier one, so the order of creation matters.
 */
#include <string>
#include <vector>

#include "bank/StoredKeys.h"
#include "content/Meshes.h"
#include "content/PanelWidgets.h"
#include "content/SceneBuilders.h"
#include "content/sounds/Sounds.h"
#include "i18n/Translation.h"
#include "panels/ConfigSettings.h"
#include "panels/Explanation.h"
#include "panels/PanelController.h"
#include "panels/SceneTransition.h"
#include "platform/Engine.h"
#include "scenes/AdMobBanner.h"

namespace velmora {

namespace {

// The big panels share the data panel's place: below the banner strip, above the bottom buttons.
constexpr UiRect kPanelRect{20.0f, widget::kBannerStrip + 20.0f, 500.0f, 800.0f};
// A fixed height, not derived from kPanelRect. Headings follow the panel's rectangle but the rows
// and footers do not, so moving the panel means moving them as well.
constexpr float kFooterTop = 800.0f;
constexpr Color kHeading{1.0f, 0.82f, 0.3f, 1.0f};
constexpr Color kLabel{0.75f, 0.8f, 0.9f, 1.0f};
constexpr Color kNormalColor{0.25f, 0.5f, 0.95f, 1.0f};
constexpr Color kChanceColor{0.95f, 0.55f, 0.1f, 1.0f};
constexpr Color kBonusColor{0.9f, 0.15f, 0.25f, 1.0f};
constexpr Color kIconColor = widget::kCaptionColor;

// Slider ranges. The camera distance is signed: more negative stands farther back.
constexpr float kNearestCamera = -13.0f;
// As the smaller number, this is the slider's minimum, which puts "Far" at the left end.
constexpr float kFarthestCamera = -25.0f;
constexpr float kLampCeiling = 1.0f;  ///< the lamps' colours saturate above this
// The volume sliders work in decibels, where 0 leaves the sound unchanged and -80 is too faint to
// hear.
constexpr float kSilentDb = -80.0f;
constexpr float kLoudestDb = 0.0f;

// The panel is hidden at once, and its contents are added while it is inactive. Whoever opens it
// has to activate it.
Object& BigPanel(Scene& ioScene, Object& ioCanvas, const char* inName) {
  Object& panel = widget::Panel(ioScene, &ioCanvas, inName, kPanelRect, widget::kPanelColor);
  panel.SetActive(false);
  return panel;
}

// Returns the text so that the caller can hand it to the translation.
Object* Heading(Scene& ioScene, Object& ioPanel, const char* inName, const char* inText, int inFontSize) {
  return &widget::Text(ioScene, &ioPanel, inName, {kPanelRect.x + 10.0f, kPanelRect.y + 12.0f, 480.0f, 56.0f},
                       inText, inFontSize, kHeading);
}

/// A small button that shows a picture instead of a caption.
Object& IconButton(Scene& ioScene, Object* ioParent, const char* inName, UiRect inRect,
                   OperationBinding inOnClick, const char* inPicture) {
  Object& button = widget::Button(ioScene, ioParent, inName, inRect, "", 24, std::move(inOnClick));
  // A square icon in the middle, whatever the button's shape.
  const float side = inRect.h * 0.56f;
  // For the 120 by 64 close button the side is 64 * 0.56 = 35.84, set in by 42.08 and 14.08. The
  // side comes from the height alone, so a button much narrower than it is high would let the icon
  // stick out.
  widget::Image(ioScene, &button, std::string(inName) + "Icon",
                {inRect.x + 0.5f * (inRect.w - side), inRect.y + 0.5f * (inRect.h - side), side, side},
                inPicture, kIconColor);
  return button;
}

/// A close control at the foot of a panel, bottom right.
Object& CloseButton(Scene& ioScene, Object& ioPanel, const char* inName, PanelController& ioPanels) {
  // Overlaps the footer's height by 6 above, which keeps it level with the page buttons' middle
  // although it is taller: 794 + 32 and 800 + 28 are 2 apart.
  return IconButton(ioScene, &ioPanel, inName, {380.0f, kFooterTop - 6.0f, 120.0f, 64.0f},
                    Bind(ioPanels, "HidePanel"), picture::kArrowLeft);
}

/// A coloured chip standing for a state of the game flow.
void StateChip(Scene& ioScene, Object& ioPanel, UiRect inRect, Color inColor) {
  widget::Image(ioScene, &ioPanel, "StateChip", inRect, picture::kRounded, inColor);
}

// ---------------------------------------------------------------------------------------------------------
// The on-screen buttons, bottom right beside the coin count.

void BuildScreenButtons(Scene& ioScene, Object& ioCanvas, PanelController& ioPanels) {
  // Slots are 60 apart and 56 wide, so 4 stays free between them: slot 0 starts at 300 and slot 3
  // at 480. The bar behind is sized for four slots, so a fifth needs a wider bar.
  constexpr float kTop = 896.0f;
  constexpr float kSize = 56.0f;
  const auto at = [&](int inSlot) {
    return UiRect{300.0f + 60.0f * static_cast<float>(inSlot), kTop, kSize, kSize};
  };
  // The bar behind the buttons always takes touches: a quick tap whose button has already closed itself must
  // not fall through to the shooter as a coin.
  widget::Panel(ioScene, &ioCanvas, "ButtonBar",
                {at(0).x - 6.0f, kTop - 6.0f, 4.0f * 60.0f + 6.0f, kSize + 12.0f}, {0.0f, 0.0f, 0.0f, 0.3f});

  // Made after the bar, so the buttons lie over it and get their touches first.
  Object& help = widget::Button(ioScene, &ioCanvas, "ExplanationButton", at(0), "?", 34,
                                Bind(ioPanels, "OnExplanationPanel"));

  // Settings: three slider tracks with their knobs.
  Object& settings =
      widget::Button(ioScene, &ioCanvas, "ConfigButton", at(1), "", 24, Bind(ioPanels, "OnConfigPanel"));
  for (int line = 0; line < 3; ++line) {
    const UiRect slot = at(1);
    const float y = slot.y + 14.0f + 12.0f * static_cast<float>(line);
    widget::Image(ioScene, &settings, "ConfigTrack", {slot.x + 10.0f, y, 36.0f, 4.0f}, "", kIconColor);
    // The remainder scatters the knobs: (line * 2) % 3 gives 0, 2, 1 for the three lines, so they
    // stand 0, 20 and 10 along their tracks.
    const float knob = slot.x + 14.0f + 10.0f * static_cast<float>((line * 2) % 3);
    // Raised by 4 because the knob is 12 high and the track 4, which centres one on the other.
    widget::Image(ioScene, &settings, "ConfigKnob", {knob, y - 4.0f, 8.0f, 12.0f}, "", kIconColor);
  }

  // Data: a small bar graph.
  Object& data =
      widget::Button(ioScene, &ioCanvas, "DataButton", at(2), "", 24, Bind(ioPanels, "OnDataPanel"));
  for (int bar = 0; bar < 3; ++bar) {
    const UiRect slot = at(2);
    // Bars of 12, 22 and 32, all standing on slot.y + 44, since the height is taken off the top
    // edge.
    const float height = 12.0f + 10.0f * static_cast<float>(bar);
    widget::Image(ioScene, &data, "DataBar",
                  {slot.x + 12.0f + 12.0f * static_cast<float>(bar), slot.y + 44.0f - height, 8.0f, height},
                  picture::kBarSegment, kIconColor);
  }

  Object& exit = IconButton(ioScene, &ioCanvas, "ExitButton", at(3), Bind(ioPanels, "OnGoToMainMenuPanel"),
                            picture::kArrowLeft);
  // The bar is left out on purpose: it has to go on catching touches while these buttons are
  // hidden.
  ioPanels.hideButton = {&help, &settings, &data, &exit};
}

// ---------------------------------------------------------------------------------------------------------
// Explanation pages.

/// The page-turn controls and the page number at the foot of an explanation page.
void PageFooter(Scene& ioScene, Object& ioPage, PanelController& ioPanels, Translation& ioTexts,
                const char* inBackOperation, const char* inNextOperation) {
  // The page's name is the prefix of its widgets' names, which keeps the footers of different
  // pages apart.
  const std::string name = ioPage.GetName();
  // The three lists grow by one entry per page, so the same index in each means the same page.
  // This holds as long as the pages are built in reading order and each calls this once.
  ioTexts.backButtonText.push_back(&widget::Button(ioScene, &ioPage, name + "BackButton",
                                                   {40.0f, kFooterTop, 140.0f, 56.0f}, "Back", 24,
                                                   Bind(ioPanels, inBackOperation)));
  // Left empty here; PanelController holds the pointer and so can write the number.
  ioPanels.page.push_back(&widget::Text(ioScene, &ioPage, name + "PageText",
                                        {200.0f, kFooterTop, 140.0f, 56.0f}, "", 26, kLabel));
  ioTexts.nextButtonText.push_back(&widget::Button(ioScene, &ioPage, name + "NextButton",
                                                   {360.0f, kFooterTop, 140.0f, 56.0f}, "Next", 24,
                                                   Bind(ioPanels, inNextOperation)));
}

/// One row of the payout table: the role's picture, the coins it pays and, for a bonus role, its bonus games.
constexpr float kRoleCell = 44.0f;  ///< the pitch of a payout row's pictures

/// How a payout row shows its role: a picture in each of count cells, or one picture over the three.
struct RolePictures {
  // Must be set by every caller, while count and width have defaults. Designated initialisers have
  // to keep this order of members.
  const char* picture;
  int count = 3;
  float width = kRoleCell - 4.0f;  ///< of each picture
};

/// A role's row: its pictures, its payout and its bonus games.
void PayoutRow(Scene& ioScene, Object& ioPage, float inTop, RolePictures inRole, Object*& outCoinText,
               Object** outBonusText) {
  // Three pictures of 40 at a pitch of 44 cover 50 to 178; a single one of 3 * 44 - 4 = 128 covers
  // the same stretch, so wide and split roles line up.
  for (int i = 0; i < inRole.count; ++i)
    widget::Image(ioScene, &ioPage, "RolePicture",
                  {50.0f + kRoleCell * static_cast<float>(i), inTop + 8.0f, inRole.width, 44.0f},
                  inRole.picture);
  widget::Image(ioScene, &ioPage, "CoinIcon", {196.0f, inTop + 14.0f, 32.0f, 32.0f}, picture::kCoin);
  // Written through the reference, so the caller's member points at the new text; its words are
  // set later.
  outCoinText = &widget::Text(ioScene, &ioPage, "CoinText", {234.0f, inTop, 100.0f, 60.0f}, "", 30,
                              widget::kWhite, TextAlign::Left);
  // A null pointer means a role without bonus games, and then no text is made. Callers pass the
  // address of a member for the three bonus roles.
  if (outBonusText != nullptr)
    *outBonusText =
        &widget::Text(ioScene, &ioPage, "BonusGameText", {340.0f, inTop, 170.0f, 60.0f}, "", 18, kBonusColor);
}

// Fills seven payout rows from the top and puts the gem note in the place of an eighth. The
// amounts stay empty here, since PanelController receives the pointers to them.
Object& BuildPayoutPage(Scene& ioScene, Object& ioCanvas, PanelController& ioPanels, Translation& ioTexts) {
  Object& page = BigPanel(ioScene, ioCanvas, "ExplanationPanel1");
  ioTexts.coinWinnersText = Heading(ioScene, page, "CoinWinnersText", "Coin Winners", 36);
  constexpr float kFirstRow = 160.0f;
  constexpr float kRowStep = 76.0f;
  // Row 6 starts at 160 + 76 * 6 = 616. The gem note starts at 696 and ends at 756, so another row
  // would run into the footer at 800.
  const auto row = [&](int inIndex) { return kFirstRow + kRowStep * static_cast<float>(inIndex); };
  PayoutRow(ioScene, page, row(0),
            {.picture = picture::kSevenRow, .count = 1, .width = 3.0f * kRoleCell - 4.0f},
            ioPanels.seven1CoinText, &ioPanels.seven1BGText);
  PayoutRow(ioScene, page, row(1), {.picture = picture::kSeven, .count = 3}, ioPanels.sevenCoinText,
            &ioPanels.sevenBGText);
  PayoutRow(ioScene, page, row(2), {.picture = picture::kBar, .count = 3}, ioPanels.barCoinText,
            &ioPanels.barBGText);
  // A count of 1 with the default width puts one cherry in the first cell and leaves the other two
  // blank.
  PayoutRow(ioScene, page, row(3), {.picture = picture::kCherry, .count = 1}, ioPanels.cherryiesCoinText,
            nullptr);
  PayoutRow(ioScene, page, row(4), {.picture = picture::kWatermelon, .count = 3}, ioPanels.waterMCoinText,
            nullptr);
  PayoutRow(ioScene, page, row(5), {.picture = picture::kBell, .count = 3}, ioPanels.bellCoinText, nullptr);
  PayoutRow(ioScene, page, row(6), {.picture = picture::kReplay, .count = 3}, ioPanels.replayCoinText,
            nullptr);

  const float gemTop = row(7) + 4.0f;
  widget::Image(ioScene, &page, "GreenGem", {44.0f, gemTop + 6.0f, 36.0f, 36.0f}, picture::kGreenGem);
  widget::Image(ioScene, &page, "RedGem", {84.0f, gemTop + 6.0f, 36.0f, 36.0f}, picture::kRedGem);
  ioTexts.gemCommentText =
      &widget::Text(ioScene, &page, "GemCommentText", {130.0f, gemTop, 380.0f, 60.0f},
                    "If you put gem into the hole, it will have the effect of cherry and watermelon.", 15,
                    widget::kWhite, TextAlign::Left);
  // On the first page there is nothing to go back to, so "Back" closes the panel.
  PageFooter(ioScene, page, ioPanels, ioTexts, "HidePanel", "OnExplanationPanel2");
  return page;
}

/// One transition of the game flow: the chips of the two states with an arrow between, and its comment.
Object* FlowRow(Scene& ioScene, Object& ioPage, float inTop, Color inFrom, Color inTo,
                const char* inComment) {
  // Chips, arrow and text share one middle line, 29 below inTop: 16 + 13, 17 + 12 and half of 58.
  StateChip(ioScene, ioPage, {40.0f, inTop + 16.0f, 36.0f, 26.0f}, inFrom);
  widget::Image(ioScene, &ioPage, "FlowArrow", {80.0f, inTop + 17.0f, 24.0f, 24.0f}, picture::kArrowRight);
  StateChip(ioScene, ioPage, {108.0f, inTop + 16.0f, 36.0f, 26.0f}, inTo);
  return &widget::Text(ioScene, &ioPage, "FlowComment", {156.0f, inTop, 354.0f, 58.0f}, inComment, 14,
                       widget::kWhite, TextAlign::Left);
}

/// A state box of the game flow with its name.
Object* StateBox(Scene& ioScene, Object& ioPage, float inLeft, Color inColor, const char* inName) {
  // The boxes are 150 wide and the callers place them 160 apart, from 35 to 505. The names are
  // drawn over the boxes in the same rectangle.
  const UiRect rect{inLeft, 150.0f, 150.0f, 64.0f};
  widget::Image(ioScene, &ioPage, "StateBox", rect, picture::kRounded, inColor);
  return &widget::Text(ioScene, &ioPage, "StateText", rect, inName, 24);
}

// Stacks the state boxes, five transitions, the bonus odds and four chance rows on one page.
// ioController is passed on to Explanation, which sits on the page itself and receives the odds
// texts and pictures.
Object& BuildFlowPage(Scene& ioScene, Object& ioCanvas, Object& ioController, PanelController& ioPanels,
                      Translation& ioTexts) {
  Object& page = BigPanel(ioScene, ioCanvas, "ExplanationPanel2");
  ioTexts.gameFlowText = Heading(ioScene, page, "GameFlowText", "Game Flow", 36);
  ioTexts.normalStateText = StateBox(ioScene, page, 35.0f, kNormalColor, "Normal State");
  ioTexts.chanceZoneText = StateBox(ioScene, page, 195.0f, kChanceColor, "Chance Zone");
  ioTexts.bonusGameText = StateBox(ioScene, page, 355.0f, kBonusColor, "Bonus Game");

  constexpr float kFlowTop = 228.0f;
  constexpr float kFlowStep = 60.0f;
  // The flow rows take indices 0 to 4. Index 5, at 528, is where the odds begin, so a further
  // transition pushes everything below it down.
  const auto row = [&](int inIndex) { return kFlowTop + kFlowStep * static_cast<float>(inIndex); };
  ioTexts.czUpCommentText =
      FlowRow(ioScene, page, row(0), kNormalColor, kChanceColor,
              "If a watermelon or cherry appears, you will enter the chance zone with a probability.");
  ioTexts.bonusUpCommentText = FlowRow(ioScene, page, row(1), kChanceColor, kBonusColor,
                                       "A bonus game with a certain probability if a watermelon or cherry is "
                                       "displayed during the chance zone.");
  ioTexts.czDownCommentText = FlowRow(ioScene, page, row(2), kChanceColor, kNormalColor,
                                      "When the chance zone ends, it returns to the normal state.");
  ioTexts.bonusDownCommentText = FlowRow(ioScene, page, row(3), kBonusColor, kNormalColor,
                                         "When the bonus game is over, it will return to normal.");
  ioTexts.nsToBonusUpCommentText =
      FlowRow(ioScene, page, row(4), kNormalColor, kBonusColor, "Sometimes a bonus game starts suddenly.");

  // Added before the odds widgets because they are stored straight into its members.
  Explanation& odds = page.AddComponent<Explanation>();
  odds.gameController = &ioController;
  // The bonus odds: any of the three bonus roles.
  const float bonusTop = row(5) + 8.0f;
  StateChip(ioScene, page, {40.0f, bonusTop + 10.0f, 36.0f, 26.0f}, kBonusColor);
  for (int i = 0; i < 3; ++i) {
    const char* pictures[] = {picture::kBar, picture::kSeven, picture::kSevenRow};
    // The third picture starts at 190 and ends at 256, just short of the text at 260.
    const float widths[] = {44.0f, 44.0f, 66.0f};  // the row of sevens keeps its shape
    widget::Image(ioScene, &page, "BonusPicture",
                  {90.0f + 50.0f * static_cast<float>(i), bonusTop + 4.0f, widths[i], 38.0f}, pictures[i]);
  }
  odds.bonusProbabilityText =
      &widget::Text(ioScene, &page, "BonusProbabilityText", {260.0f, bonusTop, 240.0f, 46.0f}, "", 30,
                    widget::kWhite, TextAlign::Left);

  // The chance rows, rarest first; every row holds the four fruit pictures and shows those of its odds.
  const float chanceTop = bonusTop + 58.0f;
  // Pointers to the lists, not copies, so the loop fills the component's own members; row 0 goes
  // to chanceImagesA.
  std::vector<Object*>* rows[] = {&odds.chanceImagesA, &odds.chanceImagesB, &odds.chanceImagesC,
                                  &odds.chanceImagesD};
  for (int r = 0; r < 4; ++r) {
    const float top = chanceTop + 48.0f * static_cast<float>(r);
    StateChip(ioScene, page, {40.0f, top + 10.0f, 36.0f, 26.0f}, kChanceColor);
    // WaterM, Cherries, then the second watermelon and second cherries, drawn as a pair.
    const char* pictures[] = {picture::kWatermelon, picture::kCherry, picture::kWatermelon, picture::kCherry};
    // All four pictures are made in every row, and the index in the list tells which fruit it is.
    // Leaving one out would shift the ones after it.
    for (int i = 0; i < 4; ++i) {
      const float left = 90.0f + 40.0f * static_cast<float>(i);
      Object& image =
          widget::Image(ioScene, &page, "ChanceImage", {left, top + 6.0f, 34.0f, 34.0f}, pictures[i]);
      // The second picture of a pair is a child of the first, so showing or hiding the listed
      // picture takes both along. It is smaller and set 8 to the right, so the first still shows
      // behind it.
      if (i >= 2)
        widget::Image(ioScene, &image, "ChanceImagePair", {left + 8.0f, top + 2.0f, 26.0f, 26.0f},
                      pictures[i]);
      rows[r]->push_back(&image);
    }
    // One text per row, in the same order as the picture lists.
    odds.chancePText.push_back(&widget::Text(ioScene, &page, "ChancePText", {260.0f, top, 240.0f, 46.0f}, "",
                                             26, widget::kWhite, TextAlign::Left));
  }
  // The last page turns back to the first, and its "Next" closes the panel.
  PageFooter(ioScene, page, ioPanels, ioTexts, "OnExplanationPanel", "HidePanel");
  return page;
}

// ---------------------------------------------------------------------------------------------------------
// Settings.

/// A labelled slider with captions at its two ends.
Object& SettingRow(Scene& ioScene, Object& ioPanel, float inTop, const char* inName, float inMin, float inMax,
                   float inValue, OperationBinding inOnChange, Object*& outLabel, Object*& outLow,
                   Object*& outHigh, const char* inLabel, const char* inLow, const char* inHigh) {
  // Captions come back through the three references, so that the translation can own them, and the
  // slider is the return value. A row takes 120 in height: 40 for the label, the slider from 46,
  // the end captions from 90 to 120.
  outLabel = &widget::Text(ioScene, &ioPanel, std::string(inName) + "Text", {40.0f, inTop, 460.0f, 40.0f},
                           inLabel, 24, widget::kWhite, TextAlign::Left);
  Object& slider =
      widget::Slider(ioScene, &ioPanel, std::string(inName) + "Slider", {60.0f, inTop + 46.0f, 420.0f, 40.0f},
                     inMin, inMax, inValue, std::move(inOnChange));
  outLow = &widget::Text(ioScene, &ioPanel, std::string(inName) + "LowText",
                         {40.0f, inTop + 90.0f, 200.0f, 30.0f}, inLow, 20, kLabel, TextAlign::Left);
  outHigh = &widget::Text(ioScene, &ioPanel, std::string(inName) + "HighText",
                          {300.0f, inTop + 90.0f, 200.0f, 30.0f}, inHigh, 20, kLabel, TextAlign::Right);
  return slider;
}

// Puts ConfigSettings on the panel itself, together with a sound source, and gives it what its
// sliders act on: the controller, the camera and the mixer. These are assigned before the sliders
// are made, because the sliders bind to its operations.
Object& BuildConfigPanel(Scene& ioScene, Object& ioCanvas, GameSceneContext& ioContext,
                         PanelController& ioPanels, Translation& ioTexts) {
  Object& panel = BigPanel(ioScene, ioCanvas, "ConfigPanel");
  panel.AddSoundSource().name = "ConfigPanel";
  ConfigSettings& settings = panel.AddComponent<ConfigSettings>();
  settings.gameControllerObj = ioContext.controller;
  settings.mainCamera = ioContext.camera;
  settings.cameraPosY = kCameraAimY;
  // The same constant is the slider's starting value below, so the knob and the default distance
  // agree.
  settings.defaultDistance = kDefaultCameraDistance;
  settings.mixer = &ioScene.GetEngine().GetMixer();
  settings.leverOnSe = GetSound("lever");

  ioTexts.settingText = Heading(ioScene, panel, "SettingText", "Game Settings", 40);
  // The minimum is the far distance: -25 on the left and -13 on the right, so dragging to the
  // right brings the machine closer.
  settings.distanceToMachineSlider = &SettingRow(
      ioScene, panel, 160.0f, "DistanceToMachine", kFarthestCamera, kNearestCamera, kDefaultCameraDistance,
      Bind(settings, "ChangeDistanceToCamera"), ioTexts.distanceToMachineText, ioTexts.farText,
      ioTexts.nearText, "Distance to machine", "Far", "Near");
  settings.flashingMaxSlider =
      &SettingRow(ioScene, panel, 300.0f, "FlashingMax", 0.0f, kLampCeiling, key::kFlashingMaxDefault,
                  Bind(settings, "ChangeFlashingMax"), ioTexts.lightIntensityText, ioTexts.lightLowText,
                  ioTexts.lightHighText, "Light intensity", "Low", "High");
  // The rows start at 160, 300 and 440, a step of 140 for rows 120 high.
  settings.seSlider =
      &SettingRow(ioScene, panel, 440.0f, "SeVolume", kSilentDb, kLoudestDb, key::kVolumeDefault,
                  Bind(settings, "ChangeSfxVolume"), ioTexts.seVolumeText, ioTexts.seLowText,
                  ioTexts.seHighText, "Sound effect volume", "Low", "High");
  // The test sound sits by the effect volume it lets the player judge.
  widget::Button(ioScene, &panel, "SeTestButton", {420.0f, 432.0f, 80.0f, 48.0f}, "\u25B6", 26,
                 Bind(settings, "SeTest"));

  // The music volume: a note stands for it in every language.
  widget::Text(ioScene, &panel, "BgmVolumeIcon", {40.0f, 600.0f, 40.0f, 40.0f}, "\u266B", 32, widget::kWhite);
  // Does without SettingRow because it has no caption to translate. The note and the slider stand
  // side by side at 600, below the last row's end at 560.
  settings.bgmSlider =
      &widget::Slider(ioScene, &panel, "BgmVolumeSlider", {90.0f, 600.0f, 390.0f, 40.0f}, kSilentDb,
                      kLoudestDb, key::kVolumeDefault, Bind(settings, "ChangeBgmVolume"));
  CloseButton(ioScene, panel, "ConfigCloseButton", ioPanels);
  return panel;
}

// ---------------------------------------------------------------------------------------------------------
// Exit confirmation.

Object& BuildExitPanel(Scene& ioScene, Object& ioCanvas, PanelController& ioPanels, SceneTransition& ioFade,
                       Translation& ioTexts) {
  Object& panel = widget::Panel(ioScene, &ioCanvas, "GoToMainMenuPanel", {70.0f, 330.0f, 400.0f, 300.0f},
                                widget::kPanelColor);
  panel.SetActive(false);
  ioTexts.goToMainMenuText =
      &widget::Text(ioScene, &panel, "GoToMainMenuText", {90.0f, 350.0f, 360.0f, 160.0f},
                    "Exit game and return to main menu?", 26);
  ioTexts.yesText = &widget::Button(ioScene, &panel, "YesButton", {100.0f, 530.0f, 150.0f, 70.0f}, "Yes", 28,
                                    Bind(ioFade, "EndScene"));
  ioTexts.noText = &widget::Button(ioScene, &panel, "NoButton", {290.0f, 530.0f, 150.0f, 70.0f}, "No", 28,
                                   Bind(ioPanels, "HidePanel"));
  return panel;
}

}  // namespace

// Expects the canvas, the controller and the data panel in the context to exist, as it uses them
// without a check. The captions copied further down are taken as they are at this moment, so the
// bank's widgets have to be built before this runs.
void BuildGamePanels(Scene& ioScene, GameSceneContext& ioContext) {
  Object& canvas = *ioContext.canvas;
  AdMobBanner& banner = widget::Banner(ioScene);

  // Added early because the exit panel's "Yes" button binds to it, although its own panel can be
  // made only at the end.
  SceneTransition& fade = ioContext.controller->AddComponent<SceneTransition>();
  fade.adMob = &banner.GetObject();

  Object& panelObject = ioScene.CreateObject("PanelController");
  PanelController& panels = panelObject.AddComponent<PanelController>();
  panels.gameControllerObj = ioContext.controller;
  Translation& texts = ioScene.CreateObject("Translation").AddComponent<Translation>();

  BuildScreenButtons(ioScene, canvas, panels);
  // The elements of a braced list are evaluated from left to right, so the payout page is built
  // first. The footers rely on this, as they append to lists that are indexed by page.
  panels.explanationPanel = {&BuildPayoutPage(ioScene, canvas, panels, texts),
                             &BuildFlowPage(ioScene, canvas, *ioContext.controller, panels, texts)};
  panels.configPanel = &BuildConfigPanel(ioScene, canvas, ioContext, panels, texts);
  panels.dataPanel = ioContext.dataPanel;
  // The data panel was made elsewhere and gets the same close button as the settings, tied to the
  // controller made here.
  CloseButton(ioScene, *ioContext.dataPanel, "DataCloseButton", panels);
  panels.goToMainMenuPanel = &BuildExitPanel(ioScene, canvas, panels, fade, texts);

  // The bank's refill offer and data panel get their captions here too.
  texts.giveMeCoinText = ioContext.giveMeCoinText;
  texts.okText = ioContext.okText;
  texts.dataText = ioContext.dataText;
  texts.coinText = ioContext.dataCoinLabelText;
  texts.debtCoinText = ioContext.dataDebtLabelText;
  texts.gameText = ioContext.dataGameLabelText;
  texts.gameCountLabelText = ioContext.gameCountLabelText;
  texts.repaymentButtonText = ioContext.repaymentButtonText;

  // Made last so that it lies over everything else while the scene fades.
  Object& fadePanel = widget::Panel(ioScene, &canvas, "FadePanel", {0.0f, 0.0f, kCanvasWidth, kCanvasHeight},
                                    {0.0f, 0.0f, 0.0f, 1.0f});
  // The sheet is made fully black, so the scene is covered until its alpha is lowered.
  fade.panel = &fadePanel;
}

}  // namespace velmora
