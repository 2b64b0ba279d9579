#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/Math.h"

namespace velmora {

/// One vertex of a mesh. The colour multiplies the material's main colour; most meshes are white.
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

/// An RGBA picture, 8 bits a channel, rows from the top, colours not premultiplied.
struct Picture {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgba;
  bool wraps = false;  ///< meant to repeat (the reel strips)
};

/// The game's art as a renderer asks for it: a mesh or a picture by its name, nothing for a name it does not
/// know. The renderer draws what it is handed and caches it by name.
struct ArtMakers {
  std::function<std::optional<MeshData>(std::string_view inName)> mesh;
  std::function<std::optional<Picture>(std::string_view inName)> picture;
};

/// One line of text as a coverage mask (0..1 a pixel, inWidth x inHeight, rows from the top), its ink
/// inPixelHeight tall and centred on inCentre, shrunk to fit inMaxWidth. All zero when no font can be read.
using TextMasker = std::function<std::vector<float>(std::string_view inText, int inWidth, int inHeight,
                                                    Vec2 inCentre, float inPixelHeight, float inMaxWidth)>;

}  // namespace velmora
