#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/TextLayout.h"

namespace velmora {
namespace {

/// Every character one size wide, whatever its bytes: widths that are easy to reason about.
float Monospace(std::string_view inRun, float inPixels) {
  float count = 0.0f;
  for (char c : inRun) {
    // Bytes of the form 10xxxxxx continue a UTF-8 character and are skipped, so "あ", three bytes
    // long, counts once.
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++count;
  }
  return count * inPixels;
}

struct LayoutCase {
  const char* text;
  float width;
  float height;
  float size;
  std::vector<std::string> lines;
  bool fits;
  const char* reason;
};

// "Normalzustand" has 13 characters and is 312 wide at size 24. A width of 150 leaves room for a
// size of about 11.5, but 100 leaves only about 7.7, which is below the smallest size allowed.
const LayoutCase kLayouts[] = {
    {.text = "ab cd ef",
     .width = 65.0f,
     .height = 100.0f,
     .size = 20.0f,
     .lines = {"ab", "cd", "ef"},
     .fits = true,
     .reason = "Latin wraps between words"},
    {.text = "Normalzustand",
     .width = 150.0f,
     .height = 64.0f,
     .size = 24.0f,
     .lines = {"Normalzustand"},
     .fits = true,
     .reason = "a long word shrinks to fit rather than break"},
    {.text = "Normalzustand",
     .width = 100.0f,
     .height = 64.0f,
     .size = 24.0f,
     .lines = {"Normalzustand"},
     .fits = false,
     .reason = "a word too long at the smallest size stays whole and is reported"},
    {.text = "あいうえお",
     .width = 60.0f,
     .height = 100.0f,
     .size = 20.0f,
     .lines = {"あい", "うえ", "お"},
     .fits = true,
     .reason = "Japanese wraps between any two characters"},
    {.text = "あい。うえ",
     .width = 60.0f,
     .height = 100.0f,
     .size = 20.0f,
     .lines = {"あ", "い。", "うえ"},
     .fits = true,
     .reason = "a full stop never starts a line"},
    {.text = "ab\ncd",
     .width = 200.0f,
     .height = 100.0f,
     .size = 20.0f,
     .lines = {"ab", "cd"},
     .fits = true,
     .reason = "line breaks are kept"},
    {.text = "ab cd ef gh",
     .width = 200.0f,
     .height = 20.0f,
     .size = 30.0f,
     .lines = {"ab cd ef gh"},
     .fits = true,
     .reason = "a line too tall shrinks"},
};

TEST(TextLayoutTest, WrapsAndShrinksToFit) {
  for (const LayoutCase& c : kLayouts) {
    SCOPED_TRACE(std::string(c.text) + ": " + c.reason);
    const TextLayout layout = LayOutText(c.text, c.width, c.height, c.size, 1.0f, &Monospace);
    std::vector<std::string> lines;
    // A line is a range of bytes in the original text, without the space or break it was split at:
    // "ab cd ef" gives 0 to 2, 3 to 5 and 6 to 8.
    for (const TextLayout::Line& line : layout.lines)
      lines.emplace_back(std::string(c.text).substr(line.begin, line.end - line.begin));
    EXPECT_EQ(lines, c.lines);
    EXPECT_EQ(layout.fits, c.fits);
    // Holds for the text that does not fit as well: it is reported, not drawn smaller.
    EXPECT_GE(layout.pixels, kMinTextSize);
  }
}

TEST(TextLayoutTest, SmallSizesRiseToTheLegibleInTheirOrder) {
  float last = 0.0f;
  for (float asked : {8.0f, 9.0f, 13.0f, 14.0f, 16.0f, 17.0f, 18.0f, 20.0f}) {
    const float drawn = LegibleTextSize(asked);
    EXPECT_GE(drawn, kMinTextSize) << asked;
    // Strictly greater, so simply lifting 8 and 9 to the same minimum would fail: a text asked to
    // be larger has to stay larger.
    EXPECT_GT(drawn, last) << asked;
    last = drawn;
  }
  EXPECT_EQ(LegibleTextSize(24.0f), 24.0f);
}

}  // namespace
}  // namespace velmora
