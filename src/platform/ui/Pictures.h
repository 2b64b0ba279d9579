#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/ui/Fonts.h"

namespace velmora {

/// An RGBA picture, 8 bits a channel, rows from the top, colours not premultiplied.
struct Picture {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgba;
  bool wraps = false;  ///< meant to repeat (the reel strips)
};

/// Paints one of the generated pictures named in content/Meshes.h; nothing for a name it does not know.
/// inFont is a bold font with Latin capitals and digits, for the seven, BAR and REPLAY.
std::optional<Picture> PaintPicture(std::string_view inName, const FontFile& inFont);

/// The reel strips as the reels hold them: reel 1 (left) to 3 (right), 21 symbol codes each
/// (0 blank, 1 seven, 2 bar, 3 cherry, 4 watermelon, 5 bell, 6 replay).
inline constexpr int kStripLength = 21;
const std::array<int, kStripLength>& ReelStrip(int inReel);

/// The strip entry painted at texture u (the mesh's u plus the material's offset), any real u.
int StripEntryAtU(float inU);

/// A strip picture is one cell per entry along u and one cell across v, in pixels.
inline constexpr int kStripCellLength = 128;
inline constexpr int kStripCellAcross = 160;

}  // namespace velmora
