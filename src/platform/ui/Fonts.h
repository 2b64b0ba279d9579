#pragma once

#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace velmora {

/// A font file and the face inside it.
struct FontFile {
  std::string path;
  int index = 0;
  friend bool operator==(const FontFile&, const FontFile&) = default;
};

/// Which font draws which characters: the main font first, then fallbacks for what it lacks.
struct FontPlan {
  struct Part {
    FontFile file;
    bool bold = false;                 ///< the face itself is bold
    std::vector<char32_t> characters;  ///< ascending
  };
  std::vector<Part> parts;        ///< parts[0] is the main font
  std::vector<char32_t> missing;  ///< characters no installed font holds
};

/// Asks fontconfig for fonts by the characters they must hold. The main font is the family asked for (or the
/// closest fontconfig offers) and draws every character it has; each character it lacks goes to the first
/// font fontconfig sorts for the lacking set that holds it. Fonts are chosen by their character sets, never
/// by the languages they claim.
FontPlan PlanFonts(const std::set<char32_t>& inCharacters, std::string_view inFamily, bool inBold);

/// The characters of a UTF-8 text; malformed bytes are skipped.
std::u32string DecodeUtf8(std::string_view inText);

/// "U+30B2" for a character.
std::string CodepointName(char32_t inCharacter);

}  // namespace velmora
