#pragma once

#include "platform/Component.h"

namespace velmora {

/// The records and credits scenes' way back: the back key (or a bound button) returns straight to the title.
class BackTitle : public Component {
 public:
  BackTitle();

  void OnFrame() override;

  /// Destroys the banner and loads "TitleScene"; nothing is saved.
  void LoadTitleScene();

  Object* adMob = nullptr;  ///< carries the AdMobBanner
};

}  // namespace velmora
