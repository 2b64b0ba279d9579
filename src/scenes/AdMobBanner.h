#pragma once

#include <string>

#include "platform/Ads.h"
#include "platform/Component.h"

namespace velmora {

/// The ad-unit identifier banners are created for: VELMORA_AD_UNIT_ID when set, else the build's default.
std::string ConfiguredAdUnitId();

/// The advertising banner at the top of a scene. It requests its banner at creation and owns it until
/// BannerViewDestroy; a banner still held when the component goes (a scene reloaded without leaving through
/// BannerViewDestroy) is released then, so a scene never leaves a banner behind.
class AdMobBanner : public Component {
 public:
  AdMobBanner();
  ~AdMobBanner() override;
  AdMobBanner(const AdMobBanner&) = delete;
  AdMobBanner& operator=(const AdMobBanner&) = delete;

  void OnCreate() override;

  /// Creates a standard-size banner at the top of the screen for the configured unit and loads it.
  void RequestBanner();
  /// Destroys the banner through the advertising service; a second call does nothing.
  void BannerViewDestroy();

  BannerId bannerView = 0;  ///< 0 while no banner is held
  std::string adUnitId;

 private:
  BannerService* mService = nullptr;  ///< the service that made bannerView; it outlives every scene
};

}  // namespace velmora
