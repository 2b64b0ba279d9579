#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace velmora {

/// The smallest text the canvas shows, in canvas pixels: legible on a phone.
inline constexpr float kMinTextSize = 11.0f;

/// The size a text is drawn at for the size it asks for: sizes below 18 are raised so that none is under
/// kMinTextSize, keeping their order; larger sizes stay.
float LegibleTextSize(float inAsked);

/// Measures a run of UTF-8 text at a pixel size: its advance width in the same pixels.
using TextMeasure = std::function<float(std::string_view inRun, float inPixels)>;

/// A text laid out in a box: its lines (byte ranges of the UTF-8 text, trimmed of spaces) at one size.
struct TextLayout {
  struct Line {
    size_t begin = 0;
    size_t end = 0;
    float width = 0.0f;
  };
  float pixels = 0.0f;  ///< the size the lines are drawn at
  std::vector<Line> lines;
  float height = 0.0f;  ///< of the block of lines
  bool fits = false;    ///< every line within the box's width, the block within its height
};

inline constexpr float kLineSpacing = 1.15f;  ///< line height over text size
inline constexpr float kSideRoom = 0.25f;  ///< the room a line leaves at each side of its box, over its size

/// Lays a text out in a box of inWidth x inHeight pixels, its lines kSideRoom clear of the box's sides, at
/// the legible size of inPixels, shrinking it (never under kMinTextSize times inScale, the canvas's pixels in
/// the box's) until it fits. Lines break at '\n'; Latin and Cyrillic wrap between words only, Chinese and
/// Japanese between any two characters. When it cannot fit, the layout at the smallest size is returned with
/// fits false.
TextLayout LayOutText(std::string_view inText, float inWidth, float inHeight, float inPixels, float inScale,
                      const TextMeasure& inMeasure);

}  // namespace velmora
