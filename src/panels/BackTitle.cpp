/*
 * Leaves for the title scene on Android's back key or through the registered operation; both end
 * in LoadTitleScene, which destroys the banner before it asks for the scene.
 */
#include "panels/BackTitle.h"

#include "platform/App.h"
#include "platform/Engine.h"
#include "platform/Input.h"
#include "scenes/AdMobBanner.h"

namespace velmora {

BackTitle::BackTitle() {
  RegisterOperation("LoadTitleScene", [this] { LoadTitleScene(); });
}

void BackTitle::OnFrame() {
  if (GetApp().Platform() == PlatformKind::Android && GetInput().backKeyDown) LoadTitleScene();
}

void BackTitle::LoadTitleScene() {
  adMob->GetComponent<AdMobBanner>()->BannerViewDestroy();
  GetEngine().LoadScene("TitleScene");
}

}  // namespace velmora
