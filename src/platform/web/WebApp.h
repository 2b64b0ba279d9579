#pragma once

#include "platform/App.h"

namespace velmora {

/// The application services of the browser build; pages open in a new tab of the browser.
class WebApp final : public PhoneAppServices {
 public:
  /// Ends the game: an installed app closes, a tab is left showing that the game has ended.
  void Quit() override;
  bool OpenUrl(std::string_view inUrl) override;
  /// The first of the browser's languages that names one the game knows.
  std::string SystemLanguage() override;
  /// Holds a screen wake lock while the page is visible.
  void KeepScreenAwake() override;
};

}  // namespace velmora
