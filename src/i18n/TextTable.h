#pragma once

#include <array>
#include <concepts>
#include <cstddef>
#include <string_view>

namespace velmora {

class Object;

namespace i18n {

/// Languages 1..kLanguageCount have texts; any other number leaves a scene's own texts in place. Every
/// table of texts, the language buttons' wrap and the command line read this one count.
inline constexpr int kLanguageCount = 9;
inline bool HasTexts(int inLanguage) {
  return inLanguage >= 1 && inLanguage <= kLanguageCount;
}

/// One entry per language, languages 1..kLanguageCount in order. It is built only from exactly
/// kLanguageCount entries, so a row that misses a language (or has one too many) does not compile.
template <typename T>
class PerLanguage {
 public:
  /// Entries written out one by one: `{"Yes", "はい", ...}`.
  template <std::convertible_to<T>... Ts>
  constexpr PerLanguage(Ts... inEntries) : mEntries{static_cast<T>(inEntries)...} {
    static_assert(sizeof...(Ts) == kLanguageCount, "a row needs exactly one entry per language");
  }
  /// Entries that are braced rows themselves: `{{{"Play", ...}, {"ゲーム開始", ...}, ...}}`.
  template <std::size_t N>
  constexpr PerLanguage(const T (&inEntries)[N]) {
    static_assert(N == kLanguageCount, "a table needs exactly one row per language");
    for (std::size_t i = 0; i < N; ++i)
      mEntries[i] = inEntries[i];
  }

  /// The entry of a language 1..kLanguageCount (check with HasTexts first).
  constexpr const T& For(int inLanguage) const { return mEntries[static_cast<std::size_t>(inLanguage - 1)]; }

 private:
  std::array<T, kLanguageCount> mEntries{};
};

/// Sets the font size first (0 keeps the scene's size), then the text. An object without a UI text is
/// skipped.
void WriteText(Object* ioText, std::string_view inText, int inFontSize = 0);

}  // namespace i18n
}  // namespace velmora
