/*
 * Allocates a separate material on each call and marks it transparent when the main colour's alpha
 * is below 1.
 */
#include "content/Meshes.h"

namespace velmora {

MaterialRef MakeMaterial(Color inMain, Color inEmission) {
  auto material = std::make_shared<Material>();
  material->mainColor = inMain;
  material->emissionColor = inEmission;
  material->transparent = inMain.a < 1.0f;
  return material;
}

}  // namespace velmora
