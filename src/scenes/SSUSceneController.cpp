#include "scenes/SSUSceneController.h"

#include <cstdlib>

#include "platform/App.h"
#include "platform/Log.h"

namespace velmora {

namespace {
// Our clips are made by our own code; the defaults point at the pages that tell how.
constexpr const char* kDefaultSite1 = "https://velmora.example/credits/coin-sounds";
constexpr const char* kDefaultSite2 = "https://velmora.example/credits/sound-effects";
}  // namespace

std::string SoundSiteAddress(int inSite) {
  const char* variable = inSite == 1 ? "VELMORA_SOUND_SITE_1" : "VELMORA_SOUND_SITE_2";
  // A variable that is set but empty switches its page off.
  if (const char* configured = std::getenv(variable)) return configured;
  return inSite == 1 ? kDefaultSite1 : kDefaultSite2;
}

SSUSceneController::SSUSceneController() {
  RegisterOperation("OpenNicoNiCommonsSite", [this] { OpenNicoNiCommonsSite(); });
  RegisterOperation("OpenSoundEffectLabSite", [this] { OpenSoundEffectLabSite(); });
}

void SSUSceneController::OpenNicoNiCommonsSite() {
  OpenSite(1);
}

void SSUSceneController::OpenSoundEffectLabSite() {
  OpenSite(2);
}

void SSUSceneController::OpenSite(int inSite) {
  const std::string address = SoundSiteAddress(inSite);
  if (address.empty()) return;
  // The platform opens only http and https addresses, and starts the browser without a shell.
  if (!GetApp().OpenUrl(address))
    GetLog().Write("Cannot open " + address +
                   ": only http and https pages open, through xdg-open (xdg-utils).");
}

}  // namespace velmora
