#include "platform/ui/Fonts.h"

#include <fontconfig/fontconfig.h>

#include <cstdio>
#include <memory>

namespace velmora {

namespace {

struct PatternDeleter {
  void operator()(FcPattern* inPattern) const { FcPatternDestroy(inPattern); }
};
struct CharSetDeleter {
  void operator()(FcCharSet* inSet) const { FcCharSetDestroy(inSet); }
};
struct FontSetDeleter {
  void operator()(FcFontSet* inSet) const { FcFontSetDestroy(inSet); }
};
using PatternPtr = std::unique_ptr<FcPattern, PatternDeleter>;
using CharSetPtr = std::unique_ptr<FcCharSet, CharSetDeleter>;
using FontSetPtr = std::unique_ptr<FcFontSet, FontSetDeleter>;

PatternPtr MakePattern(const std::set<char32_t>& inCharacters, std::string_view inFamily, bool inBold) {
  PatternPtr pattern(FcPatternCreate());
  if (!inFamily.empty()) {
    const std::string family(inFamily);
    FcPatternAddString(pattern.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
  }
  FcPatternAddInteger(pattern.get(), FC_WEIGHT, inBold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
  FcPatternAddBool(pattern.get(), FC_SCALABLE, FcTrue);
  CharSetPtr charset(FcCharSetCreate());
  for (char32_t c : inCharacters)
    FcCharSetAddChar(charset.get(), c);
  FcPatternAddCharSet(pattern.get(), FC_CHARSET, charset.get());
  FcConfigSubstitute(nullptr, pattern.get(), FcMatchPattern);
  FcDefaultSubstitute(pattern.get());
  return pattern;
}

bool FileOf(FcPattern* inFont, FontFile& outFile) {
  FcChar8* path = nullptr;
  if (FcPatternGetString(inFont, FC_FILE, 0, &path) != FcResultMatch || path == nullptr) return false;
  int index = 0;
  FcPatternGetInteger(inFont, FC_INDEX, 0, &index);
  outFile = {reinterpret_cast<const char*>(path), index};
  return true;
}

/// Moves the characters the font holds from ioLeft into a new part of the plan.
void Take(FcPattern* inFont, std::set<char32_t>& ioLeft, FontPlan& ioPlan) {
  FontFile file;
  FcCharSet* charset = nullptr;
  if (!FileOf(inFont, file) || FcPatternGetCharSet(inFont, FC_CHARSET, 0, &charset) != FcResultMatch) return;
  int weight = FC_WEIGHT_REGULAR;
  FcPatternGetInteger(inFont, FC_WEIGHT, 0, &weight);
  FontPlan::Part part{file, weight >= FC_WEIGHT_BOLD, {}};
  for (auto it = ioLeft.begin(); it != ioLeft.end();) {
    if (FcCharSetHasChar(charset, *it)) {
      part.characters.push_back(*it);
      it = ioLeft.erase(it);
    } else {
      ++it;
    }
  }
  if (part.characters.empty()) return;
  for (FontPlan::Part& existing : ioPlan.parts) {
    if (existing.file == part.file) {
      existing.characters.insert(existing.characters.end(), part.characters.begin(), part.characters.end());
      return;
    }
  }
  ioPlan.parts.push_back(std::move(part));
}

}  // namespace

FontPlan PlanFonts(const std::set<char32_t>& inCharacters, std::string_view inFamily, bool inBold) {
  FontPlan plan;
  if (!FcInit()) {
    plan.missing.assign(inCharacters.begin(), inCharacters.end());
    return plan;
  }
  std::set<char32_t> left = inCharacters;
  // The main font is matched on a few Latin letters only, so that the family decides and not the script
  // that happens to be most frequent in the texts.
  {
    PatternPtr pattern = MakePattern({U'A', U'a', U'0'}, inFamily, inBold);
    FcResult result = FcResultNoMatch;
    PatternPtr match(FcFontMatch(nullptr, pattern.get(), &result));
    if (match) Take(match.get(), left, plan);
  }
  if (!left.empty()) {
    PatternPtr pattern = MakePattern(left, "", inBold);
    FcResult result = FcResultNoMatch;
    FontSetPtr fonts(FcFontSort(nullptr, pattern.get(), FcFalse, nullptr, &result));
    for (int i = 0; fonts && i < fonts->nfont && !left.empty(); ++i)
      Take(fonts->fonts[i], left, plan);
  }
  for (FontPlan::Part& part : plan.parts) {
    std::set<char32_t> sorted(part.characters.begin(), part.characters.end());
    part.characters.assign(sorted.begin(), sorted.end());
  }
  plan.missing.assign(left.begin(), left.end());
  return plan;
}

std::u32string DecodeUtf8(std::string_view inText) {
  std::u32string result;
  size_t i = 0;
  while (i < inText.size()) {
    const unsigned char lead = static_cast<unsigned char>(inText[i]);
    int length = 0;
    char32_t c = 0;
    if (lead < 0x80) {
      c = lead;
      length = 1;
    } else if ((lead & 0xE0) == 0xC0) {
      c = lead & 0x1F;
      length = 2;
    } else if ((lead & 0xF0) == 0xE0) {
      c = lead & 0x0F;
      length = 3;
    } else if ((lead & 0xF8) == 0xF0) {
      c = lead & 0x07;
      length = 4;
    } else {
      ++i;
      continue;
    }
    if (i + static_cast<size_t>(length) > inText.size()) {
      break;
    }
    bool valid = true;
    for (int k = 1; k < length; ++k) {
      const unsigned char next = static_cast<unsigned char>(inText[i + static_cast<size_t>(k)]);
      if ((next & 0xC0) != 0x80) {
        valid = false;
        break;
      }
      c = (c << 6) | (next & 0x3F);
    }
    if (!valid) {
      ++i;
      continue;
    }
    result.push_back(c);
    i += static_cast<size_t>(length);
  }
  return result;
}

std::string CodepointName(char32_t inCharacter) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "U+%04X", static_cast<unsigned>(inCharacter));
  return buffer;
}

}  // namespace velmora
