/*
 * Pairs the mesh generator with a picture painter that keeps its own symbol text drawer.
 */
#include "content/GameArt.h"

#include "content/MeshGen.h"
#include "content/Pictures.h"

namespace velmora {

ArtMakers MakeGameArt(TextMasker inSymbolText) {
  return {&GenerateMesh,
          [text = std::move(inSymbolText)](std::string_view inName) { return PaintPicture(inName, text); }};
}

}  // namespace velmora
