/*
 * Checks how text becomes code points and how a set of code points is spread over fonts. The tests
 * decode sample texts into a set, pass it to PlanFonts with a preferred font name, and then read
 * which part holds a character and which characters ended up in the missing list. The last test
 * does the same with the characters gathered from the game's own scenes.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "app/WindowedGame.h"
#include "content/Scenes.h"
#include "platform/ui/Fonts.h"

namespace velmora {
namespace {

std::set<char32_t> CharactersOf(std::initializer_list<std::string_view> inTexts) {
  std::set<char32_t> result;
  for (std::string_view text : inTexts) {
    for (char32_t c : DecodeUtf8(text))
      result.insert(c);
  }
  return result;
}

// Gives the first part that lists the character, or null if none does. The binary search relies on
// each part's characters being in ascending order. The pointer leads into the plan, so it is valid
// only while the plan lives.
const FontPlan::Part* PartHolding(const FontPlan& inPlan, char32_t inCharacter) {
  for (const FontPlan::Part& part : inPlan.parts) {
    if (std::binary_search(part.characters.begin(), part.characters.end(), inCharacter)) return &part;
  }
  return nullptr;
}

// Latin and Cyrillic come from the main font; the Chinese and Japanese it lacks come from a fallback found by
// the characters themselves.
TEST(FontsTest, EveryScriptFindsAFont) {
  const FontPlan plan = PlanFonts(CharactersOf({"Velmora Médailles Münze Espanol", "Играть задолженности",
                                                "ゲーム開始 借りコイン", "遊戲開始 數據", "游戏开始 债务"}),
                                  "DejaVu Sans", true);
  EXPECT_TRUE(plan.missing.empty());
  // Stops the test here if there are fewer parts, since parts[0] is read below.
  ASSERT_GE(plan.parts.size(), 2u);
  EXPECT_NE(plan.parts[0].file.path.find("DejaVuSans-Bold"), std::string::npos) << plan.parts[0].file.path;
  struct Case {
    char32_t character;
    bool main;
    const char* reason;
  };
  for (const Case& c : {Case{U'V', true, "Latin"}, Case{U'é', true, "Latin with an accent"},
                        Case{U'И', true, "Cyrillic"}, Case{U'ゲ', false, "katakana"},
                        Case{U'戏', false, "simplified"}, Case{U'數', false, "traditional"}}) {
    SCOPED_TRACE(c.reason);
    const FontPlan::Part* part = PartHolding(plan, c.character);
    ASSERT_NE(part, nullptr);
    // Compares addresses: the part found is the main font only if it is the plan's first element.
    EXPECT_EQ(part == &plan.parts[0], c.main);
  }
}

TEST(FontsTest, CharactersNoFontHoldsAreReported) {
  // U+E000 is a private-use code point with no standard character, while A is found, so only the
  // former is reported.
  const FontPlan plan = PlanFonts({U'A', char32_t{0xE000}}, "DejaVu Sans", false);
  EXPECT_EQ(plan.missing, std::vector<char32_t>{0xE000});
}

TEST(FontsTest, Utf8Decoding) {
  struct Case {
    std::string_view text;
    std::u32string characters;
    const char* reason;
  };
  // In the last case 0xFF never occurs in UTF-8 and E3 81 lacks its third byte, leaving "ab". That
  // literal is split because the b would otherwise be read as another hex digit of \xFF.
  const Case cases[] = {
      {"Play", U"Play", "ASCII"},
      {"Dette é", U"Dette é", "two-byte"},
      {"終了", U"終了", "three-byte"},
      {"\xF0\x9F\x8E\xB0", U"\U0001F3B0", "four-byte"},
      {"a\xFF"
       "b\xE3\x81",
       U"ab", "stray and cut-off bytes are skipped"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reason);
    EXPECT_EQ(DecodeUtf8(c.text), c.characters);
  }
}

// Every text the game can show in its nine languages has a font, so no glyph is ever missing.
TEST(FontsTest, EveryGameTextHasItsGlyphs) {
  const std::set<char32_t> characters = GameCharacters([](Engine& ioEngine) { RegisterGameScenes(ioEngine); },
                                                       {"TitleScene", "GameScene", "DataScene", "SSUScene"});
  EXPECT_GT(characters.size(), 200u) << "the nine languages' texts";
  // Samples of several scripts must be in the set, or the check for missing glyphs below could
  // pass without them.
  for (char32_t c : CharactersOf({"ゲーム開始", "遊戲開始", "游戏开始", "Играть", "Médailles"}))
    EXPECT_TRUE(characters.contains(c)) << CodepointName(c);
  const FontPlan plan = PlanFonts(characters, "DejaVu Sans", true);
  std::string missing;
  for (char32_t c : plan.missing)
    missing += CodepointName(c) + " ";
  EXPECT_TRUE(plan.missing.empty()) << missing;
}

}  // namespace
}  // namespace velmora
