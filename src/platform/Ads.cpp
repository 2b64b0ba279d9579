/*
 * Keeps banners as plain records in a list; ids count up from 1, leaving 0 to mean none, and
 * loading or destroying an unknown id changes nothing.
 */
#include "platform/Ads.h"

#include <algorithm>

namespace velmora {

BannerId HouseBannerService::CreateBanner(std::string_view inAdUnitId) {
  mBanners.push_back({mNextId, std::string(inAdUnitId), false});
  return mNextId++;
}

void HouseBannerService::LoadBanner(BannerId inBanner) {
  for (Banner& banner : mBanners) {
    if (banner.id == inBanner) banner.loaded = true;
  }
}

void HouseBannerService::DestroyBanner(BannerId inBanner) {
  std::erase_if(mBanners, [&](const Banner& b) { return b.id == inBanner; });
}

}  // namespace velmora
