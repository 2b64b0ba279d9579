/*
 * Runs the title screen from one number, state, which the menu operations set and OnFrame acts on.
 * The four character groups share one scale, grown in state 0 and shrunk for a pulse or a menu
 * choice. Once a choice has brought the scale to zero, ScheduleChosenScene books the matching load
 * or quit operation, and the loads release the banner before changing scene. OnCreate must take
 * the groups' base scales before the first frame writes new ones.
 */
#include "scenes/TitleController.h"

#include <algorithm>
#include <string>

#include "bank/StoredKeys.h"
#include "cabinet/CharGroup.h"
#include "platform/App.h"
#include "platform/Engine.h"
#include "platform/Input.h"
#include "platform/Store.h"
#include "scenes/AdMobBanner.h"

namespace velmora {

namespace {

// Shown before the game scene has written the bank for the first time.
constexpr int kCoinsBeforeFirstGame = 123;
// Scale change per second of every grow and shrink step.
constexpr float kScaleSpeed = 2.0f;
// The pulse timer's rate and the value at which the title pulses: five seconds.
constexpr float kPulseTimerSpeed = 2.0f;
constexpr float kPulseTime = 10.0f;
constexpr float kPulseTurnScale = 0.5f;
// Time between the title having shrunk away and the chosen scene loading.
constexpr float kLeaveDelay = 0.3f;

std::vector<Object*> CharactersOf(Object* inGroup) {
  return inGroup->GetComponent<CharGroup>()->GetCharGroup();
}

// An empty group has no first character to read, so it gets 0.
float BaseScaleOf(const std::vector<Object*>& inCharacters) {
  return inCharacters.empty() ? 0.0f : inCharacters.front()->GetLocalScale().x;
}

}  // namespace

TitleController::TitleController() {
  RegisterOperation("TitleOn", [this] { TitleOn(); });
  RegisterOperation("GoToGameScene", [this] { GoToGameScene(); });
  RegisterOperation("GoToDataScene", [this] { GoToDataScene(); });
  RegisterOperation("GoToSSUScene", [this] { GoToSSUScene(); });
  RegisterOperation("GoToQuitGame", [this] { GoToQuitGame(); });
  RegisterOperation("LoadGameScene", [this] { LoadGameScene(); });
  RegisterOperation("LoadDataScene", [this] { LoadDataScene(); });
  RegisterOperation("LoadSoundSourceUsedScene", [this] { LoadSoundSourceUsedScene(); });
  RegisterOperation("QuitGame", [this] { QuitGame(); });
}

void TitleController::OnCreate() {
  title1CharGroup = CharactersOf(title1);
  titleFrame1CharGroup = CharactersOf(titleFrame1);
  title2CharGroup = CharactersOf(title2);
  titleFrame2CharGroup = CharactersOf(titleFrame2);
  title1Scale = BaseScaleOf(title1CharGroup);
  titleFrame1Scale = BaseScaleOf(titleFrame1CharGroup);
  title2Scale = BaseScaleOf(title2CharGroup);
  titleFrame2Scale = BaseScaleOf(titleFrame2CharGroup);
}

void TitleController::OnFrame() {
  SetText(coinText, std::to_string(GetStore().GetInt(key::kCoinHolder, kCoinsBeforeFirstGame)));
  if (GetApp().Platform() == PlatformKind::Android && GetInput().backKeyDown) {
    GetApp().Quit();
    return;
  }
  time += kPulseTimerSpeed * GetFrameTime();
  // The timer is reset only when the shrink turns, so state stays -1 all the way from 1.0 to below
  // 0.5, about a quarter of a second.
  if (time >= kPulseTime) state = -1;
  if (state == -1) {
    if (scale >= kPulseTurnScale) {
      TitleCharOff();
    } else {
      TitleCharOn();
      state = 0;
      time = 0.0f;
    }
  }
  if (state >= 1) TitleCharOff();
  if (state == 0) TitleCharOn();
}

// Called before a scene is scheduled, this drops a menu choice, since state is read again at zero
// scale.
void TitleController::TitleOn() {
  state = 0;
}
void TitleController::GoToGameScene() {
  state = 1;
}
void TitleController::GoToDataScene() {
  state = 2;
}
void TitleController::GoToSSUScene() {
  state = 3;
}
void TitleController::GoToQuitGame() {
  state = 4;
}

void TitleController::LoadGameScene() {
  DestroyBanner();
  GetEngine().LoadScene("GameScene");
}

void TitleController::LoadDataScene() {
  DestroyBanner();
  GetEngine().LoadScene("DataScene");
}

void TitleController::LoadSoundSourceUsedScene() {
  DestroyBanner();
  GetEngine().LoadScene("SSUScene");
}

void TitleController::QuitGame() {
  GetApp().Quit();
}

void TitleController::TitleCharOn() {
  scale = std::min(scale + kScaleSpeed * GetFrameTime(), 1.0f);
  ApplyScale();
}

void TitleController::TitleCharOff() {
  scale -= kScaleSpeed * GetFrameTime();
  // Clamped so that no frame hands the characters a negative scale, however long it lasted.
  if (scale < 0.0f) {
    scale = 0.0f;
    for (Object* button : titleButton)
      button->SetActive(false);
    for (Object* text : titleText)
      text->GetUi()->textEnabled = false;
  }
  ApplyScale();
  ScheduleChosenScene();
}

void TitleController::TitlePanelOff() {
  scale = std::max(scale - kScaleSpeed * GetFrameTime(), 0.0f);
  ApplyScale();
  ScheduleChosenScene();
}

// One shared factor times each group's own base keeps their proportions: a base of 0.8 at scale
// 0.5 gives 0.4.
void TitleController::ApplyScale() {
  ScaleCharGroup(title1CharGroup, scale * title1Scale);
  ScaleCharGroup(titleFrame1CharGroup, scale * titleFrame1Scale);
  ScaleCharGroup(title2CharGroup, scale * title2Scale);
  ScaleCharGroup(titleFrame2CharGroup, scale * titleFrame2Scale);
}

void TitleController::ScheduleChosenScene() {
  // The shrink step can run again after the scale reaches 0, so the flag lets only the first such
  // frame schedule.
  if (scale > 0.0f || leaveScheduledFlg) return;
  // The order follows states 1 to 4, so state 3 picks index 2, LoadSoundSourceUsedScene; the names
  // must match those registered in the constructor.
  static constexpr const char* kOperations[] = {"LoadGameScene", "LoadDataScene", "LoadSoundSourceUsedScene",
                                                "QuitGame"};
  // A long frame can take a pulse to zero scale with state at -1, which would index before the
  // array.
  if (state < 1 || state > 4) return;
  leaveScheduledFlg = true;
  Schedule(kOperations[state - 1], kLeaveDelay);
}

void TitleController::DestroyBanner() {
  adMob->GetComponent<AdMobBanner>()->BannerViewDestroy();
}

}  // namespace velmora
