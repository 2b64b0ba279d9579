#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/Math.h"

namespace velmora {

/// One vertex of a generated mesh. The colour multiplies the material's main colour; most meshes are white.
struct MeshVertex {
  Vec3 position{0.0f};
  Vec3 normal{0.0f, 1.0f, 0.0f};
  Vec2 uv{0.0f};
  Color color{1.0f};
};

/// Triangles wound counter-clockwise seen from outside, in the mesh's own coordinates.
struct MeshData {
  std::vector<MeshVertex> vertices;
  std::vector<uint32_t> indices;
};

/// The mesh generated for one of the names of content/Meshes.h, or nothing for a name it does not know.
std::optional<MeshData> GenerateMesh(std::string_view inName);

/// Where the front of a reel drum (the point facing -z) reads its strip: texture u at angle 0, growing
/// downward over the front. The strip's texture offset is added to it.
inline constexpr float kDrumFrontU = 0.0f;

/// The drum's texture u at a height on its front, for a drum of radius 0.5 (y in -0.5..0.5).
float DrumUAtHeight(float inY);

}  // namespace velmora
