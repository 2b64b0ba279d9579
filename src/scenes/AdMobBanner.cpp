/*
 * Keeps at most one banner for its scene: a request creates and loads one, and destroying it, by
 * call or through the destructor, gives it back to the service that made it.
 */
#include "scenes/AdMobBanner.h"

#include <cstdlib>

namespace velmora {

namespace {
constexpr const char* kDefaultAdUnitId = "velmora-house-banner";
}

std::string ConfiguredAdUnitId() {
  const char* configured = std::getenv("VELMORA_AD_UNIT_ID");
  return configured != nullptr && *configured != '\0' ? configured : kDefaultAdUnitId;
}

AdMobBanner::AdMobBanner() {
  RegisterOperation("RequestBanner", [this] { RequestBanner(); });
  RegisterOperation("BannerViewDestroy", [this] { BannerViewDestroy(); });
}

AdMobBanner::~AdMobBanner() {
  BannerViewDestroy();
}

void AdMobBanner::OnCreate() {
  RequestBanner();
}

void AdMobBanner::RequestBanner() {
  // A second request replaces the banner rather than leaving the first one on the screen.
  BannerViewDestroy();
  adUnitId = ConfiguredAdUnitId();
  mService = &GetBanners();
  bannerView = mService->CreateBanner(adUnitId);
  mService->LoadBanner(bannerView);
}

void AdMobBanner::BannerViewDestroy() {
  // The service is null until the first request and the id is zero after a destroy, so the
  // destructor may follow an earlier call.
  if (mService == nullptr || bannerView == 0) return;
  mService->DestroyBanner(bannerView);
  bannerView = 0;
}

}  // namespace velmora
