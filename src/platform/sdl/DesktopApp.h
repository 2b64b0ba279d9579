#pragma once

#include "platform/App.h"

namespace velmora {

/// The application services of the desktop build; pages open in the desktop's browser.
class DesktopApp final : public PhoneAppServices {
 public:
  bool OpenUrl(std::string_view inUrl) override { return LaunchBrowser(inUrl); }
  /// The first of the system's preferred locales that names a language, else the process's locale.
  std::string SystemLanguage() override;
  /// Keeps the screen saver away while the window is open.
  void KeepScreenAwake() override;
};

}  // namespace velmora
