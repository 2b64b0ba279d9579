#pragma once

#include <optional>
#include <string_view>

#include "platform/Art.h"
#include "reels/StopRules.h"

namespace velmora {

/// Paints one of the pictures named in content/Meshes.h; nothing for a name it does not know. inText draws
/// the letters and digits of the seven, BAR and REPLAY.
std::optional<Picture> PaintPicture(std::string_view inName, const TextMasker& inText);

/// The strip of reel 1 (left) to 3 (right), as the reels hold it.
const Strip& ReelStrip(int inReel);

/// The strip entry painted at texture u (the mesh's u plus the material's offset), any real u.
int StripEntryAtU(float inU);

/// A strip picture is one cell per entry along u and one cell across v, in pixels.
inline constexpr int kStripCellLength = 128;
inline constexpr int kStripCellAcross = 160;

}  // namespace velmora
