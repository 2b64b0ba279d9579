// Draws the program's icon, a gold coin with a red seven on its face, as a square PNG of the given size.
// Run by the build: DrawIcon <out.png> <pixels>.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

namespace {

struct Rgba {
  float r, g, b, a;
};

// Paints `inTop` over `ioBase` with the given coverage (0..1).
void Over(Rgba& ioBase, const Rgba& inTop, float inCoverage) {
  const float a = inTop.a * std::clamp(inCoverage, 0.0f, 1.0f);
  const float outA = a + ioBase.a * (1.0f - a);
  if (outA <= 0.0f) return;
  auto mix = [&](float top, float base) { return (top * a + base * ioBase.a * (1.0f - a)) / outA; };
  ioBase = {mix(inTop.r, ioBase.r), mix(inTop.g, ioBase.g), mix(inTop.b, ioBase.b), outA};
}

// Distance from p to the segment ab.
float ToSegment(float inPx, float inPy, float inAx, float inAy, float inBx, float inBy) {
  const float dx = inBx - inAx, dy = inBy - inAy;
  const float t = std::clamp(((inPx - inAx) * dx + (inPy - inAy) * dy) / (dx * dx + dy * dy), 0.0f, 1.0f);
  return std::hypot(inPx - (inAx + t * dx), inPy - (inAy + t * dy));
}

// Distance to the stroke of the seven: its top bar and its leaning stem, in icon units (y grows downward).
float ToSeven(float inX, float inY) {
  return std::min(ToSegment(inX, inY, -0.17f, -0.2f, 0.17f, -0.2f),
                  ToSegment(inX, inY, 0.17f, -0.2f, -0.04f, 0.23f));
}

// The colour of the icon at a point, x and y in -0.5..0.5 with the centre at 0.
Rgba Shade(float inX, float inY) {
  Rgba pixel{0.0f, 0.0f, 0.0f, 0.0f};
  const float r = std::hypot(inX, inY);
  const float angle = std::atan2(inY, inX);
  // Light from the upper left: a brighter face there, a darker one toward the lower right.
  const float light = 0.5f - 0.7f * (inX + inY);

  // The milled edge: a ring of ridges.
  const float ridges = 0.5f + 0.5f * std::cos(angle * 96.0f);
  const Rgba edge{0.55f + 0.2f * ridges + 0.15f * light, 0.38f + 0.15f * ridges + 0.1f * light, 0.08f, 1.0f};
  if (r < 0.47f) Over(pixel, edge, 1.0f);

  // The raised rim and the sunken face inside it.
  const Rgba rim{0.98f * (0.75f + 0.25f * light), 0.8f * (0.75f + 0.25f * light), 0.25f, 1.0f};
  if (r < 0.43f) Over(pixel, rim, 1.0f);
  const float glow = std::exp(-8.0f * ((inX + 0.12f) * (inX + 0.12f) + (inY + 0.14f) * (inY + 0.14f)));
  const Rgba face{std::min(0.85f + 0.15f * glow, 1.0f), std::min(0.62f + 0.3f * glow, 1.0f),
                  0.12f + 0.3f * glow, 1.0f};
  if (r < 0.37f) Over(pixel, face, 1.0f);
  // A thin dark line where the rim meets the face.
  if (std::abs(r - 0.37f) < 0.006f) Over(pixel, {0.45f, 0.3f, 0.05f, 1.0f}, 1.0f);

  // The seven: a dark outline, then the red stroke with a lighter top edge.
  const float d = ToSeven(inX, inY);
  if (d < 0.085f) Over(pixel, {0.35f, 0.05f, 0.03f, 1.0f}, 1.0f);
  if (d < 0.06f) {
    const float shine = std::clamp(0.5f - 4.0f * inY, 0.0f, 1.0f);
    Over(pixel, {0.85f + 0.15f * shine, 0.1f + 0.25f * shine, 0.08f + 0.15f * shine, 1.0f}, 1.0f);
  }
  return pixel;
}

}  // namespace

int main(int argc, char** argv) {
  const int size = argc == 3 ? std::atoi(argv[2]) : 0;
  if (size < 16 || size > 1024) {
    std::fprintf(stderr, "usage: DrawIcon <out.png> <pixels, 16..1024>\n");
    return 2;
  }
  // Each pixel is the average of 4 x 4 samples, so the edges are smooth at every size.
  constexpr int grid = 4;
  std::vector<unsigned char> image(static_cast<size_t>(size) * size * 4);
  for (int py = 0; py < size; ++py) {
    for (int px = 0; px < size; ++px) {
      float r = 0.0f, g = 0.0f, b = 0.0f, a = 0.0f;
      for (int sy = 0; sy < grid; ++sy) {
        for (int sx = 0; sx < grid; ++sx) {
          const float x = (px + (sx + 0.5f) / grid) / size - 0.5f;
          const float y = (py + (sy + 0.5f) / grid) / size - 0.5f;
          const Rgba c = Shade(x, y);
          // Premultiplied, so the transparent corners do not darken the coin's edge.
          r += c.r * c.a;
          g += c.g * c.a;
          b += c.b * c.a;
          a += c.a;
        }
      }
      unsigned char* out = &image[(static_cast<size_t>(py) * size + px) * 4];
      auto byte = [](float v) {
        return static_cast<unsigned char>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
      };
      out[0] = byte(a > 0.0f ? r / a : 0.0f);
      out[1] = byte(a > 0.0f ? g / a : 0.0f);
      out[2] = byte(a > 0.0f ? b / a : 0.0f);
      out[3] = byte(a / (grid * grid));
    }
  }
  if (stbi_write_png(argv[1], size, size, 4, image.data(), size * 4) == 0) {
    std::fprintf(stderr, "DrawIcon: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
