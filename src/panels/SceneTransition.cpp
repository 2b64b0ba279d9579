/*
 * Drives one opacity value down to clear and later up to black, then leaves for the title. The
 * state field picks the step OnFrame takes, and EndScene merely switches it, so a fade-out started
 * early continues from the present opacity. LoadTitleScene is also an operation of its own, which
 * leaves without waiting for the fade.
 */
#include "panels/SceneTransition.h"

#include <algorithm>

#include "bank/CoinHolder.h"
#include "platform/App.h"
#include "platform/Assert.h"
#include "platform/Engine.h"
#include "platform/Input.h"
#include "scenes/AdMobBanner.h"

namespace velmora {

namespace {
// Opacity change per second: half a second from black to clear and back.
constexpr float kFadeSpeed = 2.0f;
}  // namespace

SceneTransition::SceneTransition() {
  RegisterOperation("EndScene", [this] { EndScene(); });
  RegisterOperation("PanelOff", [this] { PanelOff(); });
  RegisterOperation("PanelOn", [this] { PanelOn(); });
  RegisterOperation("LoadTitleScene", [this] { LoadTitleScene(); });
}

void SceneTransition::OnCreate() {
  panel->SetActive(true);
  PaintPanel();
}

void SceneTransition::OnFrame() {
  if (GetApp().Platform() == PlatformKind::Android && GetInput().backKeyDown) {
    EndScene();
    return;
  }
  if (state == 1) {
    PanelOff();
  } else if (state == 0) {
    PanelOn();
  }
}

void SceneTransition::EndScene() {
  // PanelOff deactivates the panel once it is clear, so it has to be active again for the fade-out
  // to be seen.
  panel->SetActive(true);
  state = 0;
}

void SceneTransition::PanelOff() {
  // At 0.02 s a frame each step is 0.04, about 25 frames from black to clear.
  color = std::max(color - kFadeSpeed * GetFrameTime(), 0.0f);
  PaintPanel();
  if (color <= 0.0f) panel->SetActive(false);
}

void SceneTransition::PanelOn() {
  color += kFadeSpeed * GetFrameTime();
  PaintPanel();
  // The state stays 0 after this, so later frames can pass 1 again and call LoadTitleScene once
  // more; titleLoadedFlg turns those calls into no-ops.
  if (color > 1.0f) {
    color = 1.0f;
    LoadTitleScene();
  }
}

void SceneTransition::LoadTitleScene() {
  // The scene is already on its way out; a second request would save and load again.
  if (titleLoadedFlg) return;
  titleLoadedFlg = true;
  CoinHolder* bank = GetComponent<CoinHolder>();
  VELMORA_ASSERT(bank != nullptr, "SceneTransition belongs on the object of the CoinHolder");
  bank->EndGame();
  adMob->GetComponent<AdMobBanner>()->BannerViewDestroy();
  GetEngine().LoadScene("TitleScene");
}

void SceneTransition::PaintPanel() {
  panel->GetUi()->color = {0.0f, 0.0f, 0.0f, color};
}

}  // namespace velmora
