/*
 * Picks the first of SDL's preferred locales that yields a known language name, falling back to
 * the environment's language, and turns off the screen saver on request.
 */
#include "platform/sdl/DesktopApp.h"

#include <SDL.h>

namespace velmora {

std::string DesktopApp::SystemLanguage() {
  SDL_Locale* locales = SDL_GetPreferredLocales();
  std::string language;
  for (SDL_Locale* locale = locales; locale != nullptr && locale->language != nullptr; ++locale) {
    language = LanguageNameOfLocale(locale->language);
    if (language != "Unknown") break;
  }
  SDL_free(locales);
  return language.empty() || language == "Unknown" ? LanguageFromEnvironment() : language;
}

void DesktopApp::KeepScreenAwake() {
  SDL_DisableScreenSaver();
}

}  // namespace velmora
