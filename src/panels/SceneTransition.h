#pragma once

#include "platform/Component.h"

namespace velmora {

/// The game scene's fade: in from black at the start; on leaving (the exit panel's confirmation or the back
/// key) out to black, then the coin bank is saved and the title loads. It sits on the object of the
/// CoinHolder.
class SceneTransition : public Component {
 public:
  SceneTransition();

  void OnCreate() override;
  void OnFrame() override;

  /// Starts the fade-out; there is no way back.
  void EndScene();
  /// One fade-in step.
  void PanelOff();
  /// One fade-out step; once black, LoadTitleScene.
  void PanelOn();
  /// Saves the bank, destroys the banner and loads "TitleScene".
  void LoadTitleScene();

  int GetState() const { return state; }
  float GetColor() const { return color; }

  Object* panel = nullptr;  ///< full-screen image, black with the opacity `color`
  Object* adMob = nullptr;  ///< carries the AdMobBanner

 private:
  void PaintPanel();

  int state = 1;       ///< 1 fading in, 0 fading out
  float color = 1.0f;  ///< opacity of the fade panel, 0 clear .. 1 black
  bool titleLoadedFlg = false;
};

}  // namespace velmora
