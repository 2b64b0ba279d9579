/*
 * Renders a line of text into a mask of coverage values from 0 to 1, centred on a point and fitted
 * to a height and a maximum width. One layout routine both measures and draws: it runs without
 * drawing until the size is settled, then once more with the final measures to place the glyphs.
 * If FreeType or the font cannot be opened, the mask stays all zero.
 */
#include "platform/ui/TextMask.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>

namespace velmora {

namespace {

std::vector<float> TextMask(const FontFile& inFont, std::string_view inText, int inWidth, int inHeight,
                            Vec2 inCentre, float inPixelHeight, float inMaxWidth) {
  std::vector<float> mask(static_cast<size_t>(inWidth * inHeight), 0.0f);
  FT_Library library = nullptr;
  if (FT_Init_FreeType(&library) != 0) return mask;
  FT_Face face = nullptr;
  if (FT_New_Face(library, inFont.path.c_str(), inFont.index, &face) != 0) {
    FT_Done_FreeType(library);
    return mask;
  }
  struct Metrics {
    float width = 0.0f;
    float top = 1e9f;  ///< of the ink, relative to the baseline, y down
    float bottom = -1e9f;
  };
  // Measures the line at a size; with inDraw, also writes it into the mask centred by those measures.
  auto layout = [&](float inSize, const Metrics* inDraw) {
    // Sizes are whole pixels, at least 1; the fraction is dropped.
    FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(std::max(1.0f, inSize)));
    Metrics metrics;
    float pen = 0.0f;
    for (char c : inText) {
      if (FT_Load_Char(face, static_cast<FT_ULong>(static_cast<unsigned char>(c)), FT_LOAD_RENDER) != 0)
        continue;
      const FT_GlyphSlot g = face->glyph;
      metrics.top = std::min(metrics.top, -static_cast<float>(g->bitmap_top));
      metrics.bottom =
          std::max(metrics.bottom, -static_cast<float>(g->bitmap_top) + static_cast<float>(g->bitmap.rows));
      if (inDraw != nullptr) {
        const int left = static_cast<int>(inCentre.x - inDraw->width * 0.5f + pen) + g->bitmap_left;
        // Centres the ink, not the baseline: with ink from -70 to 0 and a centre at 80, the
        // baseline falls at 115 and the ink covers 45 to 115.
        const int top = static_cast<int>(inCentre.y - (inDraw->top + inDraw->bottom) * 0.5f) - g->bitmap_top;
        for (unsigned row = 0; row < g->bitmap.rows; ++row) {
          for (unsigned col = 0; col < g->bitmap.width; ++col) {
            const int px = left + static_cast<int>(col);
            const int py = top + static_cast<int>(row);
            if (px >= 0 && py >= 0 && px < inWidth && py < inHeight) {
              float& m = mask[static_cast<size_t>(py * inWidth + px)];
              // The larger coverage wins, so where glyph boxes overlap an empty corner does not
              // erase its neighbour.
              m = std::max(m, g->bitmap.buffer[row * static_cast<unsigned>(g->bitmap.pitch) + col] / 255.0f);
            }
          }
        }
      }
      // Advances come in 64ths of a pixel.
      pen += static_cast<float>(g->advance.x) / 64.0f;
    }
    metrics.width = pen;
    return metrics;
  };
  // The size that makes the ink inPixelHeight tall, then smaller if the line is too wide.
  float size = inPixelHeight;
  Metrics metrics = layout(size, nullptr);
  // If 100 is asked and the ink measures 70, the size grows to about 143. Without ink, top stays
  // above bottom and the size is kept.
  if (metrics.bottom > metrics.top) size *= inPixelHeight / (metrics.bottom - metrics.top);
  metrics = layout(size, nullptr);
  if (metrics.width > inMaxWidth) {
    size *= inMaxWidth / metrics.width;
    // Measured again because centring needs the width and ink of the size drawn.
    metrics = layout(size, nullptr);
  }
  layout(size, &metrics);
  FT_Done_Face(face);
  FT_Done_FreeType(library);
  return mask;
}

}  // namespace

TextMasker MakeTextMasker(FontFile inFont) {
  // The closure owns the font's path and opens the file anew on each call, so no FreeType state
  // lives between calls.
  return [font = std::move(inFont)](std::string_view inText, int inWidth, int inHeight, Vec2 inCentre,
                                    float inPixelHeight, float inMaxWidth) {
    return TextMask(font, inText, inWidth, inHeight, inCentre, inPixelHeight, inMaxWidth);
  };
}

}  // namespace velmora
