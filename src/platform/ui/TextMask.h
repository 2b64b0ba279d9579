#pragma once

#include "platform/Art.h"
#include "platform/ui/Fonts.h"

namespace velmora {

/// A text masker drawing with one font through FreeType: the letters and digits of the game's pictures.
TextMasker MakeTextMasker(FontFile inFont);

}  // namespace velmora
