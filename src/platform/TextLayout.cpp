#include "platform/TextLayout.h"

#include <algorithm>

namespace velmora {

namespace {

/// Sizes from this one up are drawn as asked.
constexpr float kPlainTextSize = 18.0f;
/// The asked size that maps to kMinTextSize; smaller ones map to it too.
constexpr float kSmallestAsked = 8.0f;
/// How much a size shrinks each step while it does not fit, in canvas pixels.
constexpr float kShrinkStep = 0.5f;

/// One character of the text and where its bytes start.
struct Glyph {
  char32_t character;
  size_t offset;
};

std::vector<Glyph> Decode(std::string_view inText) {
  std::vector<Glyph> glyphs;
  for (size_t i = 0; i < inText.size();) {
    const auto lead = static_cast<unsigned char>(inText[i]);
    const int length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    char32_t c = length == 1 ? lead : lead & (0x3F >> (length - 1));
    for (int k = 1; k < length && i + static_cast<size_t>(k) < inText.size(); ++k)
      c = (c << 6) | (static_cast<unsigned char>(inText[i + static_cast<size_t>(k)]) & 0x3F);
    glyphs.push_back({c, i});
    i += static_cast<size_t>(length);
  }
  return glyphs;
}

/// Chinese and Japanese scripts and their punctuation: a line may break before or after any of them.
bool BreaksAnywhere(char32_t inCharacter) {
  return (inCharacter >= 0x2E80 && inCharacter <= 0x9FFF) ||
         (inCharacter >= 0xF900 && inCharacter <= 0xFAFF) || (inCharacter >= 0xFF00 && inCharacter <= 0xFFEF);
}

/// Closing punctuation that must not start a line.
bool ClosesLine(char32_t inCharacter) {
  return std::u32string_view(U"、。，．！？）」』】〉》ー・：；!?,.:;)").find(inCharacter) !=
         std::u32string_view::npos;
}

/// The text and its characters, as the wrapping walks them.
struct Source {
  std::string_view text;
  std::vector<Glyph> glyphs;
  size_t Offset(size_t inIndex) const {
    return inIndex < glyphs.size() ? glyphs[inIndex].offset : text.size();
  }
};

float Width(const Source& inSource, size_t inFrom, size_t inTo, float inPixels,
            const TextMeasure& inMeasure) {
  const size_t begin = inSource.Offset(inFrom);
  return inMeasure(inSource.text.substr(begin, inSource.Offset(inTo) - begin), inPixels);
}

/// The lines of one paragraph (glyphs inFrom..inTo) at a size; false when a word alone is wider than the box.
bool WrapParagraph(const Source& inSource, size_t inFrom, size_t inTo, float inWidth, float inPixels,
                   const TextMeasure& inMeasure, std::vector<TextLayout::Line>& ioLines) {
  const std::vector<Glyph>& inGlyphs = inSource.glyphs;
  bool fits = true;
  size_t start = inFrom;
  while (start < inTo || (start == inFrom && inFrom == inTo)) {
    while (start < inTo && inGlyphs[start].character == U' ')
      ++start;
    // The last place the line may end: after a word before a space, or between two characters of the
    // scripts that break anywhere.
    size_t end = start;
    size_t lastBreak = start;
    for (size_t i = start; i < inTo; ++i) {
      const char32_t c = inGlyphs[i].character;
      const bool breakBefore =
          i > start && (c == U' ' || ((BreaksAnywhere(c) || BreaksAnywhere(inGlyphs[i - 1].character)) &&
                                      !ClosesLine(c) && inGlyphs[i - 1].character != U' '));
      if (breakBefore) lastBreak = i;
      if (Width(inSource, start, i + 1, inPixels, inMeasure) > inWidth && c != U' ') {
        end = lastBreak > start ? lastBreak : i + 1;
        if (lastBreak <= start) {
          // A word wider than the box: it keeps its line whole, and the text does not fit.
          while (end < inTo && inGlyphs[end].character != U' ' && !BreaksAnywhere(inGlyphs[end].character))
            ++end;
          fits = false;
        }
        break;
      }
      end = i + 1;
    }
    size_t trimmed = end;
    while (trimmed > start && inGlyphs[trimmed - 1].character == U' ')
      --trimmed;
    ioLines.push_back({inSource.Offset(start), inSource.Offset(trimmed),
                       Width(inSource, start, trimmed, inPixels, inMeasure)});
    if (end <= start) break;
    start = end;
    if (start >= inTo) break;
  }
  return fits;
}

TextLayout LayOutAt(const Source& inSource, float inWidth, float inHeight, float inPixels,
                    const TextMeasure& inMeasure) {
  const std::vector<Glyph>& inGlyphs = inSource.glyphs;
  const float room = inWidth - 2.0f * kSideRoom * inPixels;
  TextLayout layout;
  layout.pixels = inPixels;
  bool fits = true;
  size_t from = 0;
  for (size_t i = 0; i <= inGlyphs.size(); ++i) {
    if (i < inGlyphs.size() && inGlyphs[i].character != U'\n') continue;
    fits = WrapParagraph(inSource, from, i, room, inPixels, inMeasure, layout.lines) && fits;
    from = i + 1;
  }
  for (const TextLayout::Line& line : layout.lines)
    fits = fits && line.width <= room;
  layout.height = inPixels * kLineSpacing * static_cast<float>(layout.lines.size());
  // The last line needs only its own size, not the spacing under it.
  layout.fits = fits && layout.height - inPixels * (kLineSpacing - 1.0f) <= inHeight;
  return layout;
}

}  // namespace

float LegibleTextSize(float inAsked) {
  if (inAsked >= kPlainTextSize) return inAsked;
  const float t = std::max(inAsked - kSmallestAsked, 0.0f) / (kPlainTextSize - kSmallestAsked);
  return kMinTextSize + t * (kPlainTextSize - kMinTextSize);
}

TextLayout LayOutText(std::string_view inText, float inWidth, float inHeight, float inPixels, float inScale,
                      const TextMeasure& inMeasure) {
  const Source source{inText, Decode(inText)};
  const float smallest = kMinTextSize * inScale;
  float pixels = LegibleTextSize(inPixels / inScale) * inScale;
  TextLayout layout = LayOutAt(source, inWidth, inHeight, pixels, inMeasure);
  while (!layout.fits && pixels > smallest) {
    pixels = std::max(smallest, pixels - kShrinkStep * inScale);
    layout = LayOutAt(source, inWidth, inHeight, pixels, inMeasure);
  }
  return layout;
}

}  // namespace velmora
