#pragma once

#include <optional>
#include <string_view>

#include "platform/Art.h"

namespace velmora {

/// The mesh made for one of the names of content/Meshes.h, or nothing for a name it does not know.
std::optional<MeshData> GenerateMesh(std::string_view inName);

/// Where the front of a reel drum (the point facing -z) reads its strip: texture u at angle 0, growing
/// downward over the front. The strip's texture offset is added to it.
inline constexpr float kDrumFrontU = 0.0f;

/// The drum's texture u at a height on its front, for a drum of radius 0.5 (y in -0.5..0.5).
float DrumUAtHeight(float inY);

}  // namespace velmora
