/*
 * Carries out application services by calling small JavaScript functions in the page, and picks
 * the game's language from the browser's list.
 */
#include "platform/web/WebApp.h"

#include <emscripten.h>

#include <cstdlib>
#include <string>

namespace velmora {

namespace {

// The page's own functions (web/velmora-pre.js) do the browser's part.
EM_JS(void, EndGameOfPage, (), { Module.velmoraEndGame(); });
EM_JS(void, OpenTabOfPage, (const char* inUrl), { window.open(UTF8ToString(inUrl), "_blank", "noopener"); });
EM_JS(void, KeepPageAwake, (), { Module.velmoraKeepAwake(); });
// Returns the languages joined by line breaks, in the browser's order, in memory from the module's
// heap; the caller must free it.
EM_JS(char*, PageLanguages, (), {
  const text = (navigator.languages || [navigator.language || ""]).join("\n");
  const size = lengthBytesUTF8(text) + 1;
  const memory = _malloc(size);
  stringToUTF8(text, memory, size);
  return memory;
});

}  // namespace

void WebApp::Quit() {
  PhoneAppServices::Quit();
  EndGameOfPage();
}

bool WebApp::OpenUrl(std::string_view inUrl) {
  if (!IsWebAddress(inUrl)) return false;
  OpenTabOfPage(std::string(inUrl).c_str());
  return true;
}

std::string WebApp::SystemLanguage() {
  char* languages = PageLanguages();
  std::string all(languages);
  std::free(languages);
  std::string::size_type start = 0;
  while (start < all.size()) {
    // The last entry has no line break after it, so `find` gives npos and the end of the text is
    // taken instead. An empty list skips the loop and yields English.
    const std::string::size_type end = std::min(all.find('\n', start), all.size());
    const std::string language = LanguageNameOfLocale(std::string_view(all).substr(start, end - start));
    if (language != "Unknown") return language;
    start = end + 1;
  }
  return "English";
}

void WebApp::KeepScreenAwake() {
  KeepPageAwake();
}

}  // namespace velmora
