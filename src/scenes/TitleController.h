#pragma once

#include <vector>

#include "platform/Component.h"

namespace velmora {

/// The title screen: grows the title in, pulses it every five seconds, shows the coin bank, and carries out
/// the menu by shrinking the title away and then loading the chosen scene (or quitting).
class TitleController : public Component {
 public:
  TitleController();

  void OnCreate() override;
  void OnFrame() override;

  // Menu operations: each only sets the state, the per-frame step does the rest.
  void TitleOn();
  void GoToGameScene();
  void GoToDataScene();
  void GoToSSUScene();
  void GoToQuitGame();

  // Scheduled 0.3 s after the title has shrunk away.
  void LoadGameScene();
  void LoadDataScene();
  void LoadSoundSourceUsedScene();
  void QuitGame();

  /// Grows the title by 2 per second up to full size.
  void TitleCharOn();
  /// Shrinks the title by 2 per second; once gone hides the menu and schedules the chosen scene once.
  void TitleCharOff();
  /// Shrinks like TitleCharOff but leaves the menu shown.
  void TitlePanelOff();

  float GetScale() const { return scale; }
  int GetState() const { return state; }

  std::vector<Object*> titleButton;  ///< the menu buttons
  std::vector<Object*> titleText;    ///< the menu captions
  Object* title1 = nullptr;
  Object* titleFrame1 = nullptr;
  Object* title2 = nullptr;
  Object* titleFrame2 = nullptr;
  Object* coinText = nullptr;
  Object* adMob = nullptr;  ///< carries the AdMobBanner

  // Taken from the four groups' CharGroup at creation.
  std::vector<Object*> title1CharGroup;
  std::vector<Object*> titleFrame1CharGroup;
  std::vector<Object*> title2CharGroup;
  std::vector<Object*> titleFrame2CharGroup;
  float title1Scale = 0.0f;  ///< x scale of the group's first character at creation
  float titleFrame1Scale = 0.0f;
  float title2Scale = 0.0f;
  float titleFrame2Scale = 0.0f;

 private:
  void ApplyScale();
  void ScheduleChosenScene();
  void DestroyBanner();

  float scale = 0.0f;              ///< 0 gone .. 1 full size
  int state = 0;                   ///< -1 pulse, 0 shown, 1 game, 2 records, 3 credits, 4 quit
  float time = 0.0f;               ///< pulse timer, 2 per second
  bool leaveScheduledFlg = false;  ///< the chosen scene has been scheduled
};

}  // namespace velmora
