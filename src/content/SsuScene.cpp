/*
 * Builds the page that credits the sound sources: a title, three headed rows and a back button on
 * one canvas. The scene and back components share one object, and the buttons reach them through
 * operations bound by name. The translation component is given pointers to the title and the row
 * headings, while the two site buttons are labelled with the host part of their address. The
 * banner is made before BackTitle, which is handed its object.
 */
#include <string>

#include "content/Meshes.h"
#include "content/PanelWidgets.h"
#include "content/SceneBuilders.h"
#include "content/sounds/Sounds.h"
#include "i18n/TranslationSSUScene.h"
#include "panels/BackTitle.h"
#include "scenes/AdMobBanner.h"
#include "scenes/SSUSceneController.h"
#include "scenes/SeTest.h"

namespace velmora {

namespace {
constexpr Color kBackground{0.05f, 0.06f, 0.1f, 1.0f};
constexpr Color kHeading{1.0f, 0.82f, 0.3f, 1.0f};

// A page button shows the site it opens; an address that is not set leaves it blank.
std::string HostOf(const std::string& inAddress) {
  const size_t scheme = inAddress.find("://");
  const size_t start = scheme == std::string::npos ? 0 : scheme + 3;
  return inAddress.substr(start, inAddress.find('/', start) - start);
}
}  // namespace

void BuildSsuScene(Scene& ioScene) {
  AddCamera(ioScene);
  Object& canvas = ioScene.CreateObject("Canvas");
  // The panel covers the whole canvas, so it is kept out of raycasts meant for the buttons.
  widget::Panel(ioScene, &canvas, "Background", {0.0f, 0.0f, kCanvasWidth, kCanvasHeight}, kBackground)
      .GetUi()
      ->raycastTarget = false;

  AdMobBanner& banner = widget::Banner(ioScene);
  Object& controllerObject = ioScene.CreateObject("SSUSceneController");
  SSUSceneController& controller = controllerObject.AddComponent<SSUSceneController>();
  BackTitle& back = controllerObject.AddComponent<BackTitle>();
  back.adMob = &banner.GetObject();

  // A development aid: holding the left-arrow key plays the coin sound over and over.
  SeTest& seTest = controllerObject.AddComponent<SeTest>();
  controllerObject.AddSoundSource().name = "SSUSceneController";
  seTest.sound1 = GetSound("coin_drop");

  TranslationSSUScene& texts = ioScene.CreateObject("Translation").AddComponent<TranslationSSUScene>();
  texts.titleText = &widget::Text(ioScene, &canvas, "TitleText", {20.0f, 90.0f, 500.0f, 60.0f},
                                  "Sound source used", 36, kHeading);

  // Headings start at 200, 370 and 540, with each row's content 50 lower; a button from 250 ends
  // at 314, 56 before the next heading.
  const float rowTop = 200.0f;
  const float rowStep = 170.0f;
  texts.subTitle1Text =
      &widget::Text(ioScene, &canvas, "SubTitle1Text", {20.0f, rowTop, 500.0f, 40.0f}, "Coin Sound", 26);
  widget::Button(ioScene, &canvas, "Site1Button", {120.0f, rowTop + 50.0f, 300.0f, 64.0f},
                 HostOf(SoundSiteAddress(1)), 20, Bind(controller, "OpenNicoNiCommonsSite"));
  texts.subTitle2Text = &widget::Text(ioScene, &canvas, "SubTitle2Text",
                                      {20.0f, rowTop + rowStep, 500.0f, 40.0f}, "Bonus Sound", 26);
  widget::Button(ioScene, &canvas, "Site2Button", {120.0f, rowTop + rowStep + 50.0f, 300.0f, 64.0f},
                 HostOf(SoundSiteAddress(2)), 20, Bind(controller, "OpenSoundEffectLabSite"));
  texts.subTitle3Text = &widget::Text(ioScene, &canvas, "SubTitle3Text",
                                      {20.0f, rowTop + 2.0f * rowStep, 500.0f, 40.0f}, "Other Sounds", 26);
  // The other sounds are made by the game itself.
  widget::Text(ioScene, &canvas, "SubTitle3Detail", {20.0f, rowTop + 2.0f * rowStep + 50.0f, 500.0f, 40.0f},
               "Velmora", 22);

  Object& backButton = widget::Button(ioScene, &canvas, "BackButton", {20.0f, 860.0f, 90.0f, 70.0f}, "", 24,
                                      Bind(back, "LoadTitleScene"));
  // The arrow's rectangle is in canvas coordinates although the button is its parent: both centre
  // on (65, 895).
  widget::Image(ioScene, &backButton, "BackArrow", {40.0f, 875.0f, 50.0f, 40.0f}, picture::kArrowLeft,
                widget::kCaptionColor);
}

}  // namespace velmora
