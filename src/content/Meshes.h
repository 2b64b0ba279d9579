#pragma once

#include "platform/Render.h"

namespace velmora {

/// Mesh names of the game's art (content/MeshGen.cpp). Sizes are those of the unit shape; an object's scale
/// sizes it.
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
// Coloured in themselves (leaf, stripes, stems): give them a white main colour.
// kWatermelon: a whole striped melon 1 across; kCherries: a pair on stems about 1 tall.
inline constexpr const char* kDisc = "disc";           ///< radius 0.5, thickness 0.1, along y: lamp faces
inline constexpr const char* kRing = "ring";           ///< a torus around y, 1 across, tube radius 0.08
inline constexpr const char* kBevelBox = "bevel_box";  ///< 1 x 1 x 1 cube with bevelled edges
inline constexpr const char* kSegment = "segment";     ///< a display bar 1 long along x, 0.2 high, 0.2 deep
inline constexpr const char* kStar = "star";           ///< a five-pointed star 1 across in x-y, 0.2 thick
inline constexpr const char* kHalfPipe = "half_pipe";  ///< the lower half of a hollow cylinder along z
}  // namespace mesh

/// Pictures of the game's art (content/Pictures.cpp): names for a material's `texture` and a UI element's
/// `image`. A picture is drawn in its own colours; the material's main colour or the element's colour tints
/// it (white keeps it).
namespace picture {
// The strips wrap a kReelDrum seen from -z: at texture offset x = wrap((p - 4.5) / 21) the drum's front shows
// strip entries p - 1, p, p + 1 from top to bottom (rows 0, 1, 2), entry p on the drum's centre line. Each
// entry takes 1/21 of the turn, so the three rows span heights -0.22..0.22 of the unit drum; its symbols look
// square when the drum's x scale is about 0.37 times its y (and z) scale.
inline constexpr const char* kReelStrip1 = "reel_strip_1";  ///< the left reel's symbols, for kReelDrum
inline constexpr const char* kReelStrip2 = "reel_strip_2";  ///< the centre reel's
inline constexpr const char* kReelStrip3 = "reel_strip_3";  ///< the right reel's
inline constexpr const char* kSeven = "seven";              ///< red seven (bonus kind 2)
/// Three red sevens side by side, 3 : 1 (bonus kind 3): the second seven is a row of sevens across the
/// centre.
inline constexpr const char* kSevenRow = "seven_row";
inline constexpr const char* kBar = "bar";  ///< BAR plate (bonus kind 1)
inline constexpr const char* kCherry = "cherry";
inline constexpr const char* kWatermelon = "watermelon";
inline constexpr const char* kBell = "bell";
inline constexpr const char* kReplay = "replay";
inline constexpr const char* kCoin = "coin";  ///< a coin seen from the front
inline constexpr const char* kGreenGem = "gem_green";
inline constexpr const char* kRedGem = "gem_red";
inline constexpr const char* kStarShape = "star_shape";  ///< a yellow star; the renderer's star particles
inline constexpr const char* kGlow = "glow";  ///< a soft round white spot fading to clear; the glow particles
inline constexpr const char* kRounded = "rounded";         ///< a white rounded rectangle: buttons, frames
inline constexpr const char* kBarSegment = "bar_segment";  ///< one lit cell of a bar graph
inline constexpr const char* kArrowLeft = "arrow_left";    ///< a white triangle pointing left
inline constexpr const char* kArrowRight = "arrow_right";  ///< a white triangle pointing right
}  // namespace picture

/// A material of its own with a main colour and an emission colour.
MaterialRef MakeMaterial(Color inMain, Color inEmission = {0.0f, 0.0f, 0.0f, 1.0f});

}  // namespace velmora
