#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace velmora {

enum class PlatformKind { Android, Desktop };

/// What the game asks of the application around it.
class AppServices {
 public:
  virtual ~AppServices() = default;
  virtual void Quit() = 0;
  /// Opens a web page in the system's browser. Only http and https addresses; returns whether it was asked.
  virtual bool OpenUrl(std::string_view inUrl) = 0;
  /// The system language's English name ("Japanese", "English", ...).
  virtual std::string SystemLanguage() = 0;
  virtual PlatformKind Platform() = 0;
  virtual void KeepScreenAwake() = 0;
};

/// Whether an address is one we hand to a browser: http or https, a host, no control characters.
bool IsWebAddress(std::string_view inUrl);

/// The English name of the language of a locale code such as "ja_JP.UTF-8" or "de-DE".
std::string LanguageNameOfLocale(std::string_view inLocale);

/// The language of the process's locale settings (LC_ALL, LC_MESSAGES, LANG).
std::string LanguageFromEnvironment();

/// Starts the desktop's opener (xdg-open) for a web address without a shell, and returns at once; false when
/// the address is no web page or the opener cannot be started.
bool LaunchBrowser(std::string_view inUrl);

}  // namespace velmora
