#pragma once

#include "platform/App.h"

namespace velmora {

/// The application services of the desktop build. It reports the phone platform so that every back-key rule
/// of the game holds; pages open in the desktop's browser.
class DesktopApp final : public AppServices {
 public:
  void Quit() override { mQuitRequested = true; }
  bool OpenUrl(std::string_view inUrl) override { return LaunchBrowser(inUrl); }
  /// The first of the system's preferred locales that names a language, else the process's locale.
  std::string SystemLanguage() override;
  PlatformKind Platform() override { return PlatformKind::Android; }
  /// Keeps the screen saver away while the window is open.
  void KeepScreenAwake() override;

  bool IsQuitRequested() const { return mQuitRequested; }

 private:
  bool mQuitRequested = false;
};

}  // namespace velmora
