#pragma once

#include <string_view>

namespace velmora {

class Object;

namespace i18n {

/// Languages 1..9 have texts; any other number leaves a scene's own texts in place.
inline constexpr int kLanguageCount = 9;
inline bool HasTexts(int inLanguage) {
  return inLanguage >= 1 && inLanguage <= kLanguageCount;
}

/// Sets the font size first (0 keeps the scene's size), then the text. An object without a UI text is
/// skipped.
void WriteText(Object* ioText, std::string_view inText, int inFontSize = 0);

}  // namespace i18n
}  // namespace velmora
