/*
 * Plans which installed font draws each character by asking fontconfig twice. The characters still
 * without a font sit in one shrinking set: the main match takes what it holds, then the sorted
 * fallbacks take from the rest until it is empty. What remains at the end is reported as missing,
 * so a character lands in one part or in the missing list. If fontconfig cannot start, everything
 * is missing.
 */
#include "platform/ui/Fonts.h"

#include <fontconfig/fontconfig.h>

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
    // The view need not end in a null, which fontconfig's string call relies on; the pattern keeps
    // its own copy.
    const std::string family(inFamily);
    FcPatternAddString(pattern.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
  }
  FcPatternAddInteger(pattern.get(), FC_WEIGHT, inBold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
  FcPatternAddBool(pattern.get(), FC_SCALABLE, FcTrue);
  CharSetPtr charset(FcCharSetCreate());
  for (char32_t c : inCharacters)
    FcCharSetAddChar(charset.get(), c);
  // The pattern takes its own reference to the set, so the local one may be released on return.
  FcPatternAddCharSet(pattern.get(), FC_CHARSET, charset.get());
  // Both substitutions must run before the pattern is matched or sorted: first the configured
  // rules, then defaults for whatever is still unset.
  FcConfigSubstitute(nullptr, pattern.get(), FcMatchPattern);
  FcDefaultSubstitute(pattern.get());
  return pattern;
}

bool FileOf(FcPattern* inFont, FontFile& outFile) {
  FcChar8* path = nullptr;
  // The path belongs to the font pattern; it is copied into outFile below, so the result outlives
  // the pattern.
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
  // Bold is read from the font found, not from the request, since the match may have another
  // weight; a font that states none counts as regular.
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
  // One part per file and face: a font already in the plan gains the characters instead of being
  // listed twice.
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
    // FcFalse keeps the full sorted list, untrimmed. The set owns its fonts, so Take only borrows
    // them.
    FontSetPtr fonts(FcFontSort(nullptr, pattern.get(), FcFalse, nullptr, &result));
    for (int i = 0; fonts && i < fonts->nfont && !left.empty(); ++i)
      Take(fonts->fonts[i], left, plan);
  }
  // Merging appends to a part, which can break the ascending order: {A, a} joined by {0} becomes
  // {0, A, a} here.
  for (FontPlan::Part& part : plan.parts) {
    std::set<char32_t> sorted(part.characters.begin(), part.characters.end());
    part.characters.assign(sorted.begin(), sorted.end());
  }
  plan.missing.assign(left.begin(), left.end());
  return plan;
}

}  // namespace velmora
