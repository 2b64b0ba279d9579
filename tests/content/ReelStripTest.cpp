#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "content/MeshGen.h"
#include "content/Meshes.h"
#include "content/Pictures.h"
#include "platform/ui/TextMask.h"

namespace velmora {
namespace {

TextMasker SymbolFont() {
  const FontPlan plan = PlanFonts({U'7', U'B', U'A', U'R'}, "DejaVu Sans", true);
  return MakeTextMasker(plan.parts.empty() ? FontFile{} : plan.parts[0].file);
}

// The reels stop on offset wrap((p - 4.5) / 21) and read rows 0, 1, 2 as strip entries p - 1, p, p + 1; the
// drum's mesh and the strip's picture together must show exactly those, row 0 on top.
TEST(ReelStripTest, StopPositionShowsItsThreeEntriesTopToBottom) {
  const float turn = 1.0f / kStripLength;
  for (int reel = 1; reel <= 3; ++reel) {
    const auto& strip = ReelStrip(reel);
    for (int p = 1; p <= kStripLength; ++p) {
      const float offset = Wrap01((static_cast<float>(p) - 4.5f) / kStripLength);
      for (int row = 0; row < 3; ++row) {
        // The middle of the row on the drum's front: a symbol's turn above or below the centre line.
        const float height =
            -0.5f * std::sin(2.0f * std::numbers::pi_v<float> * turn * static_cast<float>(row - 1));
        const int shown = StripEntryAtU(DrumUAtHeight(height) + offset);
        const int wanted = (p - 1 + row) % kStripLength;
        EXPECT_EQ(shown, wanted) << "reel " << reel << " position " << p << " row " << row;
        EXPECT_EQ(strip[static_cast<size_t>(shown)], strip[static_cast<size_t>(wanted)]);
      }
    }
  }
}

/// The mean colour of a picture's pixels in a rectangle, picture pixels composited over a background.
Vec3 MeanColor(const Picture& inPicture, int x0, int y0, int inWidth, int inHeight, bool inTransposed,
               Vec3 inBackground) {
  Vec3 sum(0.0f);
  for (int j = 0; j < inHeight; ++j) {
    for (int i = 0; i < inWidth; ++i) {
      const int x = inTransposed ? x0 + j : x0 + i;
      const int y = inTransposed ? y0 + i : y0 + j;
      const uint8_t* p = &inPicture.rgba[static_cast<size_t>((y * inPicture.width + x) * 4)];
      const float a = p[3] / 255.0f;
      sum += Vec3(p[0], p[1], p[2]) / 255.0f * a + inBackground * (1.0f - a);
    }
  }
  return sum / static_cast<float>(inWidth * inHeight);
}

// Each cell of a strip holds the symbol of its entry: the cell looks like that symbol's own picture on the
// strip's paper, and more like it than like any other symbol.
TEST(ReelStripTest, EachCellHoldsItsEntrysSymbol) {
  const TextMasker font = SymbolFont();
  const char* names[] = {nullptr,          picture::kSeven,      picture::kBar,
                         picture::kCherry, picture::kWatermelon, picture::kBell,
                         picture::kReplay};
  const Vec3 paper(0.97f, 0.95f, 0.9f);
  // The centre of a cell, away from the separator lines.
  const int inset = 16;
  const int side = kStripCellLength - 2 * inset;
  std::vector<Vec3> looks(7, paper);
  for (int symbol = 1; symbol <= 6; ++symbol) {
    const std::optional<Picture> alone = PaintPicture(names[symbol], font);
    ASSERT_TRUE(alone.has_value()) << names[symbol];
    ASSERT_EQ(alone->width, kStripCellLength);
    looks[static_cast<size_t>(symbol)] = MeanColor(*alone, inset, inset, side, side, false, paper);
  }
  for (const char* stripName : {picture::kReelStrip1, picture::kReelStrip2, picture::kReelStrip3}) {
    const int reel = stripName[11] - '0';
    const std::optional<Picture> strip = PaintPicture(stripName, font);
    ASSERT_TRUE(strip.has_value());
    ASSERT_EQ(strip->width, kStripCellLength * kStripLength);
    ASSERT_EQ(strip->height, kStripCellAcross);
    EXPECT_TRUE(strip->wraps);
    for (int entry = 0; entry < kStripLength; ++entry) {
      const float u = (static_cast<float>(entry) - 4.5f) / kStripLength;
      const int cell = static_cast<int>(std::floor(Wrap01(u) * kStripLength));
      const Vec3 seen = MeanColor(*strip, cell * kStripCellLength + inset,
                                  (kStripCellAcross - kStripCellLength) / 2 + inset, side, side, true, paper);
      int nearest = 0;
      for (int symbol = 1; symbol <= 6; ++symbol) {
        if (glm::length(seen - looks[static_cast<size_t>(symbol)]) <
            glm::length(seen - looks[static_cast<size_t>(nearest)]))
          nearest = symbol;
      }
      EXPECT_EQ(nearest, ReelStrip(reel)[static_cast<size_t>(entry)]) << stripName << " entry " << entry;
    }
  }
}

TEST(ReelStripTest, UnknownPictureGivesNothing) {
  EXPECT_FALSE(PaintPicture("no_such_picture", SymbolFont()).has_value());
}

}  // namespace
}  // namespace velmora
