#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cmath>
#include <map>
#include <memory>

#include "app/Services.h"
#include "content/Scenes.h"
#include "i18n/TextTable.h"
#include "platform/Engine.h"
#include "platform/Scene.h"
#include "platform/TextLayout.h"
#include "platform/Ui.h"
#include "platform/ui/Fonts.h"

namespace velmora {
namespace {

/// Text widths as the game's fonts draw them, read through FreeType: the bold main face, and the fallback
/// faces for the characters it lacks, made bold as the UI makes them (which widens each glyph by 1/24 em).
class FontMetrics {
 public:
  explicit FontMetrics(const std::set<char32_t>& inCharacters) {
    FT_Init_FreeType(&mLibrary);
    mPlan = PlanFonts(inCharacters, "DejaVu Sans", true);
    for (const FontPlan::Part& part : mPlan.parts) {
      FT_Face face = nullptr;
      if (FT_New_Face(mLibrary, part.file.path.c_str(), part.file.index, &face) != 0) face = nullptr;
      mFaces.push_back(face);
      for (char32_t c : part.characters)
        mPartOf.emplace(c, mFaces.size() - 1);
    }
  }
  ~FontMetrics() {
    for (FT_Face face : mFaces) {
      if (face != nullptr) FT_Done_Face(face);
    }
    FT_Done_FreeType(mLibrary);
  }
  FontMetrics(const FontMetrics&) = delete;
  FontMetrics& operator=(const FontMetrics&) = delete;

  const FontPlan& Plan() const { return mPlan; }

  float Width(std::string_view inRun, float inPixels) {
    float width = 0.0f;
    for (char32_t c : DecodeUtf8(inRun)) {
      auto part = mPartOf.find(c);
      if (part == mPartOf.end() || mFaces[part->second] == nullptr) continue;
      FT_Face face = mFaces[part->second];
      FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(std::lround(inPixels)));
      if (FT_Load_Char(face, c, FT_LOAD_DEFAULT) != 0) continue;
      float advance = static_cast<float>(face->glyph->advance.x) / 64.0f;
      if (!mPlan.parts[part->second].bold) advance += inPixels / 24.0f;
      width += std::round(advance);
    }
    return width;
  }

 private:
  FT_Library mLibrary = nullptr;
  FontPlan mPlan;
  std::vector<FT_Face> mFaces;
  std::map<char32_t, size_t> mPartOf;
};

/// A text element as the game lays it out: its box (a button's caption keeps 4 pixels off its sides) and
/// size.
struct PlacedText {
  int language;
  std::string scene;
  std::string object;
  std::string text;
  float width;
  float height;
  float size;
};

std::vector<PlacedText> EveryText() {
  std::vector<PlacedText> texts;
  for (int language = 1; language <= i18n::kLanguageCount; ++language) {
    VisitScenes([](Engine& ioEngine) { RegisterGameScenes(ioEngine); }, {}, language,
                [&](const Scene& inScene) {
                  inScene.ForEachObject([&](const Object& object) {
                    const UiElement* ui = object.GetUi();
                    if (ui == nullptr || ui->text.empty()) return;
                    if (ui->kind != UiKind::Text && ui->kind != UiKind::Button) return;
                    const float inset = ui->kind == UiKind::Button ? 8.0f : 0.0f;
                    texts.push_back({language, inScene.GetName(), object.GetName(), ui->text,
                                     ui->rect.w - inset, ui->rect.h, static_cast<float>(ui->fontSize)});
                  });
                });
  }
  return texts;
}

// Every text of every scene in every language, laid out in its box with the fonts the game draws with:
// none is under the smallest legible size on the 540 x 960 picture, none runs out of its box, and no Latin
// or Cyrillic word is broken inside.
TEST(TextFitTest, EveryTextFitsItsBoxInEveryLanguage) {
  const std::vector<PlacedText> texts = EveryText();
  std::set<char32_t> characters;
  for (const PlacedText& text : texts) {
    for (char32_t c : DecodeUtf8(text.text))
      characters.insert(c);
  }
  FontMetrics metrics(characters);
  ASSERT_FALSE(metrics.Plan().parts.empty()) << "no font found: run scripts/setup";
  const TextMeasure measure = [&](std::string_view inRun, float inPixels) {
    return metrics.Width(inRun, inPixels);
  };
  std::set<int> languages;
  for (const PlacedText& text : texts) {
    languages.insert(text.language);
    const TextLayout layout = LayOutText(text.text, text.width, text.height, text.size, 1.0f, measure);
    SCOPED_TRACE("language " + std::to_string(text.language) + ", " + text.scene + "/" + text.object +
                 ": \"" + text.text + "\"");
    EXPECT_GE(layout.pixels, kMinTextSize);
    EXPECT_TRUE(layout.fits) << layout.lines.size() << " lines at " << layout.pixels << " px in "
                             << text.width << " x " << text.height;
    for (const TextLayout::Line& line : layout.lines) {
      const std::string_view shown = std::string_view(text.text).substr(line.begin, line.end - line.begin);
      const std::u32string characters32 = DecodeUtf8(shown);
      if (characters32.empty() || line.end >= text.text.size()) continue;
      // The character after the line: a Latin or Cyrillic letter there, after a letter, is a broken word.
      const std::u32string rest = DecodeUtf8(std::string_view(text.text).substr(line.end, 4));
      const auto isLetter = [](char32_t c) {
        return std::iswalpha(static_cast<wint_t>(c)) != 0 || (c >= 0x400 && c <= 0x4FF);
      };
      EXPECT_FALSE(!rest.empty() && rest[0] < 0x2E80 && isLetter(rest[0]) && isLetter(characters32.back()))
          << "broken inside a word after \"" << shown << "\"";
    }
  }
  EXPECT_EQ(languages.size(), static_cast<size_t>(i18n::kLanguageCount));
}

}  // namespace
}  // namespace velmora
