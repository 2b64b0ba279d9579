#include <ft2build.h>
#include FT_FREETYPE_H

#include "platform/ui/Fonts.h"

namespace velmora {

namespace {

struct PackedFont {
  const char* path;
  bool bold;
};

// The fonts packed with the page, in the order they are asked: the main font first. The build names them
// (web/CMakeLists.txt) and cuts the fallback down to the characters of the game's texts.
constexpr PackedFont kPackedFonts[] = {{VELMORA_MAIN_FONT, true}, {VELMORA_FALLBACK_FONT, false}};

}  // namespace

// A browser has no fontconfig: the plan is made from the packed files alone, each character going to the
// first of them that holds it. The family asked for is the packed main font.
FontPlan PlanFonts(const std::set<char32_t>& inCharacters, std::string_view, bool) {
  FontPlan plan;
  std::set<char32_t> left = inCharacters;
  FT_Library library = nullptr;
  if (FT_Init_FreeType(&library) == 0) {
    for (const PackedFont& font : kPackedFonts) {
      FT_Face face = nullptr;
      if (FT_New_Face(library, font.path, 0, &face) != 0) continue;
      FontPlan::Part part{{font.path, 0}, font.bold, {}};
      for (auto it = left.begin(); it != left.end();) {
        if (FT_Get_Char_Index(face, *it) != 0) {
          part.characters.push_back(*it);
          it = left.erase(it);
        } else {
          ++it;
        }
      }
      FT_Done_Face(face);
      if (!part.characters.empty()) plan.parts.push_back(std::move(part));
    }
    FT_Done_FreeType(library);
  }
  plan.missing.assign(left.begin(), left.end());
  return plan;
}

}  // namespace velmora
