#pragma once

#include "platform/Art.h"

namespace velmora {

/// The game's meshes and pictures for the renderer; inSymbolText draws the letters and digits of the symbols.
ArtMakers MakeGameArt(TextMasker inSymbolText);

}  // namespace velmora
