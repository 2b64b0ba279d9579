#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace velmora {

/// A banner the advertising service created; 0 is none.
using BannerId = int;

/// The advertising banner service: a standard-size banner at the top of the screen.
class BannerService {
 public:
  virtual ~BannerService() = default;
  virtual BannerId CreateBanner(std::string_view inAdUnitId) = 0;
  /// Loads the banner with a default request; the banner shows once it has something to show.
  virtual void LoadBanner(BannerId inBanner) = 0;
  virtual void DestroyBanner(BannerId inBanner) = 0;
};

/// Our own banner service: it shows a house banner and fetches nothing from any network.
class HouseBannerService final : public BannerService {
 public:
  struct Banner {
    BannerId id = 0;
    std::string adUnitId;
    bool loaded = false;
  };

  BannerId CreateBanner(std::string_view inAdUnitId) override;
  void LoadBanner(BannerId inBanner) override;
  void DestroyBanner(BannerId inBanner) override;

  const std::vector<Banner>& GetBanners() const { return mBanners; }

  static constexpr int kWidth = 320;  ///< the standard banner size, in canvas pixels
  static constexpr int kHeight = 50;

 private:
  std::vector<Banner> mBanners;
  BannerId mNextId = 1;
};

}  // namespace velmora
