#pragma once

#include "platform/Render.h"

namespace velmora {

/// Mesh names the renderer generates. Sizes are those of the unit shape; an object's scale sizes it.
namespace mesh {
inline constexpr const char* kBox = "box";            ///< 1 x 1 x 1 cube
inline constexpr const char* kCylinder = "cylinder";  ///< radius 0.5, height 1, along y
inline constexpr const char* kSphere = "sphere";      ///< radius 0.5
inline constexpr const char* kQuad = "quad";          ///< 1 x 1 in x-y, facing -z
inline constexpr const char* kCoin = "coin";          ///< radius 0.35, thickness 0.08, with a rim
inline constexpr const char* kGem = "gem";            ///< a cut gem about 0.5 across
inline constexpr const char* kWatermelon = "watermelon";
inline constexpr const char* kCherries = "cherries";
inline constexpr const char* kReelDrum =
    "reel_drum";  ///< radius 0.5, width 1, along x; strip texture wraps it
}  // namespace mesh

/// A material of its own with a main colour and an emission colour.
MaterialRef MakeMaterial(Color inMain, Color inEmission = {0.0f, 0.0f, 0.0f, 1.0f});

}  // namespace velmora
