#pragma once

#include <string>

#include "platform/Component.h"

namespace velmora {

/// The address of a credited sound-source site (1 or 2): VELMORA_SOUND_SITE_1 or _2 when set, else the
/// build's default. Empty means the page has no address and its button does nothing.
std::string SoundSiteAddress(int inSite);

/// The credits scene's two page buttons: each asks the platform to open one credited site's page.
class SSUSceneController : public Component {
 public:
  SSUSceneController();

  /// Opens the first credited site's page.
  void OpenNicoNiCommonsSite();
  /// Opens the second credited site's page.
  void OpenSoundEffectLabSite();

 private:
  void OpenSite(int inSite);
};

}  // namespace velmora
