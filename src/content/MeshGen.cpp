#include "content/MeshGen.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <numbers>
#include <string>

#include <glm/gtc/matrix_transform.hpp>

#include "content/Meshes.h"

namespace velmora {

namespace {

constexpr float kPi = std::numbers::pi_v<float>;

/// Builds meshes from quads, triangles and surfaces of revolution.
class Builder {
 public:
  uint32_t Add(Vec3 inPosition, Vec3 inNormal, Vec2 inUv, Color inColor = Color(1.0f)) {
    mData.vertices.push_back({inPosition, glm::normalize(inNormal), inUv, inColor});
    return static_cast<uint32_t>(mData.vertices.size() - 1);
  }
  void Triangle(uint32_t inA, uint32_t inB, uint32_t inC) {
    mData.indices.insert(mData.indices.end(), {inA, inB, inC});
  }
  /// A quad a, b, c, d counter-clockwise from outside.
  void Quad(uint32_t inA, uint32_t inB, uint32_t inC, uint32_t inD) {
    Triangle(inA, inB, inC);
    Triangle(inA, inC, inD);
  }
  /// A flat-shaded triangle; the normal follows the winding.
  void FlatTriangle(Vec3 inA, Vec3 inB, Vec3 inC, Color inColor = Color(1.0f)) {
    const Vec3 normal = glm::cross(inB - inA, inC - inA);
    if (glm::length(normal) < 1e-9f) return;
    const uint32_t a = Add(inA, normal, {0.0f, 0.0f}, inColor);
    const uint32_t b = Add(inB, normal, {1.0f, 0.0f}, inColor);
    const uint32_t c = Add(inC, normal, {0.5f, 1.0f}, inColor);
    Triangle(a, b, c);
  }

  /// A surface of revolution around y from a profile of (radius, height) points walked from the top centre
  /// outward and down. Each profile segment gets its own normals: a crisp edge between segments.
  void Lathe(const std::vector<Vec2>& inProfile, int inSegments) {
    for (size_t s = 0; s + 1 < inProfile.size(); ++s) {
      // Walking top to bottom on the outside, the outside lies to the left of the walk.
      const Vec2 d = inProfile[s + 1] - inProfile[s];
      const Vec2 n(-d.y, d.x);
      const uint32_t base = static_cast<uint32_t>(mData.vertices.size());
      for (int i = 0; i <= inSegments; ++i) {
        const float angle = 2.0f * kPi * static_cast<float>(i) / static_cast<float>(inSegments);
        const float c = std::cos(angle);
        const float sn = std::sin(angle);
        for (int k = 0; k < 2; ++k) {
          const Vec2 p = inProfile[s + static_cast<size_t>(k)];
          Add({p.x * c, p.y, p.x * sn}, {n.x * c, n.y, n.x * sn},
              {static_cast<float>(i) / static_cast<float>(inSegments), p.y});
        }
      }
      for (int i = 0; i < inSegments; ++i) {
        const uint32_t a = base + static_cast<uint32_t>(2 * i);
        // Outward order: this angle's top, the next angle's top, its bottom, this angle's bottom.
        Quad(a, a + 2, a + 3, a + 1);
      }
    }
  }

  size_t VertexCount() const { return mData.vertices.size(); }
  MeshData Take() { return std::move(mData); }

 private:
  MeshData mData;
};

MeshData Box() {
  Builder b;
  // Each face: its normal and two axes spanning it, counter-clockwise seen from outside.
  const std::array<std::array<Vec3, 3>, 6> faces = {{
      {Vec3(1, 0, 0), Vec3(0, 0, 1), Vec3(0, 1, 0)},
      {Vec3(-1, 0, 0), Vec3(0, 0, -1), Vec3(0, 1, 0)},
      {Vec3(0, 1, 0), Vec3(1, 0, 0), Vec3(0, 0, 1)},
      {Vec3(0, -1, 0), Vec3(1, 0, 0), Vec3(0, 0, -1)},
      {Vec3(0, 0, 1), Vec3(-1, 0, 0), Vec3(0, 1, 0)},
      {Vec3(0, 0, -1), Vec3(1, 0, 0), Vec3(0, 1, 0)},
  }};
  for (const auto& [n, u, v] : faces) {
    const Vec3 c = n * 0.5f;
    const uint32_t a = b.Add(c - u * 0.5f - v * 0.5f, n, {0, 1});
    const uint32_t b1 = b.Add(c + u * 0.5f - v * 0.5f, n, {1, 1});
    const uint32_t c1 = b.Add(c + u * 0.5f + v * 0.5f, n, {1, 0});
    const uint32_t d = b.Add(c - u * 0.5f + v * 0.5f, n, {0, 0});
    // u x v must point along n for counter-clockwise order; flip the order where it does not.
    if (glm::dot(glm::cross(u, v), n) > 0.0f)
      b.Quad(a, b1, c1, d);
    else
      b.Quad(a, d, c1, b1);
  }
  return b.Take();
}

/// A unit cube whose edges are rounded with a radius, from a grid on each face pushed onto the rounded shape.
MeshData BevelBox(float inRadius) {
  Builder b;
  const float inner = 0.5f - inRadius;
  std::vector<float> grid;
  for (float angle : {45.0f, 22.5f})
    grid.push_back(-inner - inRadius * std::tan(glm::radians(angle)));
  grid.push_back(-inner);
  grid.push_back(inner);
  for (float angle : {22.5f, 45.0f})
    grid.push_back(inner + inRadius * std::tan(glm::radians(angle)));
  const std::array<std::array<Vec3, 3>, 6> faces = {{
      {Vec3(1, 0, 0), Vec3(0, 0, 1), Vec3(0, 1, 0)},
      {Vec3(-1, 0, 0), Vec3(0, 0, -1), Vec3(0, 1, 0)},
      {Vec3(0, 1, 0), Vec3(1, 0, 0), Vec3(0, 0, -1)},
      {Vec3(0, -1, 0), Vec3(1, 0, 0), Vec3(0, 0, 1)},
      {Vec3(0, 0, 1), Vec3(-1, 0, 0), Vec3(0, 1, 0)},
      {Vec3(0, 0, -1), Vec3(1, 0, 0), Vec3(0, 1, 0)},
  }};
  const int n = static_cast<int>(grid.size());
  for (const auto& [normal, u, v] : faces) {
    const uint32_t base = static_cast<uint32_t>(b.VertexCount());
    for (int j = 0; j < n; ++j) {
      for (int i = 0; i < n; ++i) {
        const Vec3 p = normal * 0.5f + u * grid[static_cast<size_t>(i)] + v * grid[static_cast<size_t>(j)];
        const Vec3 core = glm::clamp(p, Vec3(-inner), Vec3(inner));
        const Vec3 dir = glm::normalize(p - core);
        b.Add(core + dir * inRadius, dir,
              {(grid[static_cast<size_t>(i)] + 0.5f), 1.0f - (grid[static_cast<size_t>(j)] + 0.5f)});
      }
    }
    const bool ccw = glm::dot(glm::cross(u, v), normal) > 0.0f;
    for (int j = 0; j + 1 < n; ++j) {
      for (int i = 0; i + 1 < n; ++i) {
        const uint32_t a = base + static_cast<uint32_t>(j * n + i);
        const uint32_t right = a + 1;
        const uint32_t up = a + static_cast<uint32_t>(n);
        if (ccw)
          b.Quad(a, right, up + 1, up);
        else
          b.Quad(a, up, up + 1, right);
      }
    }
  }
  return b.Take();
}

/// A closed cylinder along y with flat caps, radius 0.5.
MeshData Cylinder(float inHeight, int inSegments) {
  Builder b;
  const float h = inHeight * 0.5f;
  b.Lathe({{0.0f, h}, {0.5f, h}, {0.5f, -h}, {0.0f, -h}}, inSegments);
  return b.Take();
}

MeshData Sphere(int inSegments, int inRings, Color inColor = Color(1.0f),
                const std::function<Color(Vec3)>& inPaint = nullptr) {
  Builder b;
  for (int r = 0; r <= inRings; ++r) {
    const float polar = kPi * static_cast<float>(r) / static_cast<float>(inRings);
    for (int s = 0; s <= inSegments; ++s) {
      const float angle = 2.0f * kPi * static_cast<float>(s) / static_cast<float>(inSegments);
      const Vec3 n(std::sin(polar) * std::cos(angle), std::cos(polar), std::sin(polar) * std::sin(angle));
      b.Add(n * 0.5f, n,
            {static_cast<float>(s) / static_cast<float>(inSegments), static_cast<float>(r) / inRings},
            inPaint ? inPaint(n) : inColor);
    }
  }
  const uint32_t row = static_cast<uint32_t>(inSegments + 1);
  for (int r = 0; r < inRings; ++r) {
    for (int s = 0; s < inSegments; ++s) {
      const uint32_t a = static_cast<uint32_t>(r) * row + static_cast<uint32_t>(s);
      b.Quad(a, a + 1, a + row + 1, a + row);
    }
  }
  return b.Take();
}

MeshData Quad() {
  Builder b;
  const Vec3 n(0, 0, -1);
  const uint32_t a = b.Add({-0.5f, -0.5f, 0}, n, {0, 1});
  const uint32_t b1 = b.Add({0.5f, -0.5f, 0}, n, {1, 1});
  const uint32_t c = b.Add({0.5f, 0.5f, 0}, n, {1, 0});
  const uint32_t d = b.Add({-0.5f, 0.5f, 0}, n, {0, 0});
  // Seen from -z the quad's +x lies to the right, so the outside order is a, d, c, b.
  b.Quad(a, d, c, b1);
  return b.Take();
}

/// A coin, cheap in triangles because the pile holds hundreds: each face a fan shaded as a dish inside a
/// raised rim, a bevelled edge whose normals swing around the rim (reeding).
MeshData Coin() {
  Builder b;
  constexpr int kSegments = 16;
  constexpr float r = 0.35f;
  constexpr float h = 0.04f;
  auto ring = [&](float inRadius, float inY, Vec2 inNormal, float inShade, bool inReeded) {
    const uint32_t first = static_cast<uint32_t>(b.VertexCount());
    for (int i = 0; i <= kSegments; ++i) {
      const float angle = 2.0f * kPi * static_cast<float>(i) / kSegments;
      const Vec3 out(std::cos(angle), 0.0f, std::sin(angle));
      Vec3 normal = out * inNormal.x + Vec3(0.0f, inNormal.y, 0.0f);
      if (inReeded) normal += Vec3(-out.z, 0.0f, out.x) * 0.35f * std::sin(angle * 16.0f);
      b.Add(out * inRadius + Vec3(0.0f, inY, 0.0f), normal,
            {0.5f + 0.5f * out.x * inRadius / r, 0.5f + 0.5f * out.z * inRadius / r},
            Color(Vec3(inShade), 1.0f));
    }
    return first;
  };
  // Two rings of the same count joined, the first nearer the top of the profile.
  auto join = [&](uint32_t inUpper, uint32_t inLower) {
    for (uint32_t i = 0; i < kSegments; ++i)
      b.Quad(inUpper + i, inUpper + i + 1, inLower + i + 1, inLower + i);
  };
  for (float side : {1.0f, -1.0f}) {
    const Vec2 face(0.0f, side);
    const uint32_t centre = b.Add({0.0f, side * h, 0.0f}, Vec3(0.0f, side, 0.0f), {0.5f, 0.5f}, Color(0.95f));
    // The dish darkens toward the rim's inner wall, which rises bright.
    const float radii[] = {0.24f, 0.28f, 0.32f};
    const float shades[] = {0.7f, 1.0f, 1.0f};
    uint32_t rings[3];
    for (int k = 0; k < 3; ++k)
      rings[k] = ring(radii[k], side * h, face, shades[k], false);
    for (uint32_t i = 0; i < kSegments; ++i) {
      if (side > 0.0f)
        b.Triangle(centre, rings[0] + i + 1, rings[0] + i);
      else
        b.Triangle(centre, rings[0] + i, rings[0] + i + 1);
    }
    for (int k = 0; k + 1 < 3; ++k) {
      if (side > 0.0f)
        join(rings[k], rings[k + 1]);
      else
        join(rings[k + 1], rings[k]);
    }
  }
  const float slope = 0.7071f;
  const uint32_t topBevel = ring(0.32f, h, {slope, slope}, 1.0f, false);
  const uint32_t edge = ring(r, 0.0f, {1.0f, 0.0f}, 0.92f, true);
  const uint32_t bottomBevel = ring(0.32f, -h, {slope, -slope}, 1.0f, false);
  join(topBevel, edge);
  join(edge, bottomBevel);
  return b.Take();
}

/// A brilliant-cut gem with eight-fold facets: table, crown, girdle and pavilion.
MeshData Gem() {
  Builder b;
  const int k = 8;
  const float girdle = 0.25f;
  const float tableR = 0.14f;
  const float crownH = 0.1f;
  const float pavilionH = -0.22f;
  auto ring = [&](float inRadius, float inHeight, float inTwist, int i) {
    const float angle = 2.0f * kPi * (static_cast<float>(i) + inTwist) / k;
    return Vec3(inRadius * std::cos(angle), inHeight, inRadius * std::sin(angle));
  };
  for (int i = 0; i < k; ++i) {
    const Vec3 t0 = ring(tableR, crownH, 0.0f, i);
    const Vec3 t1 = ring(tableR, crownH, 0.0f, i + 1);
    const Vec3 g0 = ring(girdle, 0.0f, 0.0f, i);
    const Vec3 g1 = ring(girdle, 0.0f, 0.0f, i + 1);
    const Vec3 gm = ring(girdle * 1.02f, 0.02f, 0.5f, i);
    const Vec3 top(0.0f, crownH, 0.0f);
    const Vec3 culet(0.0f, pavilionH, 0.0f);
    // Counter-clockwise from outside: around y with increasing angle runs clockwise seen from above.
    b.FlatTriangle(top, t1, t0);
    b.FlatTriangle(t0, t1, gm);
    b.FlatTriangle(t0, gm, g0);
    b.FlatTriangle(t1, g1, gm);
    b.FlatTriangle(g0, gm, g1);
    const Vec3 pm = ring(girdle * 0.55f, pavilionH * 0.55f, 0.5f, i);
    b.FlatTriangle(g0, g1, pm);
    b.FlatTriangle(g0, pm, culet);
    b.FlatTriangle(g1, culet, pm);
  }
  return b.Take();
}

/// A striped watermelon: dark green stripes that wander along its length on light green.
MeshData Watermelon() {
  MeshData melon = Sphere(28, 18, Color(1.0f), [](Vec3 n) {
    const float around = std::atan2(n.z, n.y);
    const float stripe = std::sin(around * 8.0f + std::sin(n.x * 9.0f) * 0.9f);
    const Color light(0.45f, 0.75f, 0.25f, 1.0f);
    const Color dark(0.08f, 0.32f, 0.1f, 1.0f);
    return stripe > 0.1f ? dark : light;
  });
  // A little longer than round, lying along x.
  for (MeshVertex& v : melon.vertices) {
    v.position.y *= 0.82f;
    v.position.z *= 0.82f;
    v.normal = glm::normalize(Vec3(v.normal.x, v.normal.y / 0.82f, v.normal.z / 0.82f));
  }
  return melon;
}

void Append(MeshData& ioTarget, const MeshData& inPart, const glm::mat4& inMatrix, Color inColor) {
  const uint32_t base = static_cast<uint32_t>(ioTarget.vertices.size());
  const glm::mat3 normalMatrix = glm::transpose(glm::inverse(glm::mat3(inMatrix)));
  for (MeshVertex v : inPart.vertices) {
    v.position = Vec3(inMatrix * glm::vec4(v.position, 1.0f));
    v.normal = glm::normalize(normalMatrix * v.normal);
    v.color *= inColor;
    ioTarget.vertices.push_back(v);
  }
  for (uint32_t index : inPart.indices)
    ioTarget.indices.push_back(base + index);
}

/// A thin cylinder from one point to another.
glm::mat4 Stick(Vec3 inFrom, Vec3 inTo, float inRadius) {
  const Vec3 d = inTo - inFrom;
  const float length = glm::length(d);
  const Vec3 y = d / length;
  const Vec3 helper = std::abs(y.x) < 0.9f ? Vec3(1, 0, 0) : Vec3(0, 0, 1);
  const Vec3 x = glm::normalize(glm::cross(helper, y));
  const Vec3 z = glm::cross(x, y);
  glm::mat4 m(1.0f);
  m[0] = glm::vec4(x * inRadius * 2.0f, 0.0f);
  m[1] = glm::vec4(y * length, 0.0f);
  m[2] = glm::vec4(z * inRadius * 2.0f, 0.0f);
  m[3] = glm::vec4((inFrom + inTo) * 0.5f, 1.0f);
  return m;
}

/// Two cherries hanging from stems that meet under a leaf.
MeshData Cherries() {
  MeshData result;
  const MeshData ball = Sphere(20, 14);
  const MeshData stick = Cylinder(1.0f, 8);
  const Color red(0.85f, 0.05f, 0.08f, 1.0f);
  const Color stem(0.35f, 0.45f, 0.12f, 1.0f);
  const Color leaf(0.2f, 0.6f, 0.15f, 1.0f);
  const Vec3 top(0.05f, 0.45f, 0.0f);
  const std::array<Vec3, 2> centres = {Vec3(-0.2f, -0.3f, 0.0f), Vec3(0.2f, -0.32f, 0.04f)};
  for (const Vec3& centre : centres) {
    Append(result, ball, glm::translate(glm::mat4(1.0f), centre) * glm::scale(glm::mat4(1.0f), Vec3(0.4f)),
           red);
    const Vec3 bend = centre * 0.5f + top * 0.5f + Vec3(centre.x * 0.3f, 0.05f, 0.0f);
    Append(result, stick, Stick(centre + Vec3(0, 0.17f, 0), bend, 0.018f), stem);
    Append(result, stick, Stick(bend, top, 0.018f), stem);
  }
  Append(result, ball,
         glm::translate(glm::mat4(1.0f), top + Vec3(0.12f, 0.02f, 0.0f)) *
             glm::rotate(glm::mat4(1.0f), 0.5f, Vec3(0, 0, 1)) *
             glm::scale(glm::mat4(1.0f), Vec3(0.3f, 0.09f, 0.16f)),
         leaf);
  return result;
}

/// A drum along x whose round side carries the strip: u runs around it from the front (facing -z) downward.
MeshData ReelDrum() {
  Builder b;
  const int segments = 84;  // four per symbol
  for (int i = 0; i <= segments; ++i) {
    const float u = static_cast<float>(i) / segments;
    const float angle = 2.0f * kPi * u;
    // Angle 0 faces -z; growing angles go down the front, under the drum and up the back.
    const Vec3 n(0.0f, -std::sin(angle), -std::cos(angle));
    b.Add(Vec3(-0.5f, 0, 0) + n * 0.5f, n, {u + kDrumFrontU, 0.0f});
    b.Add(Vec3(0.5f, 0, 0) + n * 0.5f, n, {u + kDrumFrontU, 1.0f});
  }
  for (int i = 0; i < segments; ++i) {
    const uint32_t a = static_cast<uint32_t>(2 * i);
    b.Quad(a, a + 1, a + 3, a + 2);
  }
  // Dark end caps take a corner of the strip's margin.
  const Color cap(0.25f, 0.25f, 0.28f, 1.0f);
  for (float side : {-1.0f, 1.0f}) {
    const Vec3 normal(side, 0.0f, 0.0f);
    const uint32_t centre = b.Add({side * 0.5f, 0, 0}, normal, {0.0f, 0.0f}, cap);
    const uint32_t first = static_cast<uint32_t>(b.VertexCount());
    for (int i = 0; i <= segments; ++i) {
      const float angle = 2.0f * kPi * static_cast<float>(i) / segments;
      b.Add({side * 0.5f, -0.5f * std::sin(angle), -0.5f * std::cos(angle)}, normal, {0.0f, 0.0f}, cap);
    }
    for (int i = 0; i < segments; ++i) {
      const uint32_t a = first + static_cast<uint32_t>(i);
      if (side > 0.0f)
        b.Triangle(centre, a + 1, a);
      else
        b.Triangle(centre, a, a + 1);
    }
  }
  return b.Take();
}

MeshData Torus(float inMajor, float inMinor, int inSegments, int inSides) {
  Builder b;
  for (int i = 0; i <= inSegments; ++i) {
    const float a = 2.0f * kPi * static_cast<float>(i) / inSegments;
    const Vec3 centre(inMajor * std::cos(a), 0.0f, inMajor * std::sin(a));
    const Vec3 out(std::cos(a), 0.0f, std::sin(a));
    for (int j = 0; j <= inSides; ++j) {
      const float t = 2.0f * kPi * static_cast<float>(j) / inSides;
      const Vec3 n = out * std::cos(t) + Vec3(0, 1, 0) * std::sin(t);
      b.Add(centre + n * inMinor, n, {static_cast<float>(i) / inSegments, static_cast<float>(j) / inSides});
    }
  }
  const uint32_t row = static_cast<uint32_t>(inSides + 1);
  for (int i = 0; i < inSegments; ++i) {
    for (int j = 0; j < inSides; ++j) {
      const uint32_t a = static_cast<uint32_t>(i) * row + static_cast<uint32_t>(j);
      b.Quad(a, a + 1, a + row + 1, a + row);
    }
  }
  return b.Take();
}

/// A flat outline in x-y extruded along z, with the front (-z) and back faces made of facets that rise
/// toward the outline's centre so that they catch the light.
MeshData Faceted(const std::vector<Vec2>& inOutline, float inDepth, float inRise) {
  Builder b;
  const float d = inDepth * 0.5f;
  const size_t n = inOutline.size();
  for (size_t i = 0; i < n; ++i) {
    const Vec2 p0 = inOutline[i];
    const Vec2 p1 = inOutline[(i + 1) % n];
    const Vec3 f0(p0, -d);
    const Vec3 f1(p1, -d);
    const Vec3 k0(p0, d);
    const Vec3 k1(p1, d);
    // The outline runs counter-clockwise seen from -z (x right, y up).
    b.FlatTriangle(Vec3(0, 0, -d - inRise), f1, f0);
    b.FlatTriangle(Vec3(0, 0, d + inRise), k0, k1);
    b.FlatTriangle(f0, f1, k1);
    b.FlatTriangle(f0, k1, k0);
  }
  return b.Take();
}

MeshData Segment() {
  return Faceted({{-0.5f, 0.0f}, {-0.4f, -0.1f}, {0.4f, -0.1f}, {0.5f, 0.0f}, {0.4f, 0.1f}, {-0.4f, 0.1f}},
                 0.14f, 0.03f);
}

MeshData Star() {
  std::vector<Vec2> outline;
  for (int i = 0; i < 10; ++i) {
    // Clockwise in x-y as seen from +z, that is counter-clockwise seen from -z with x to the right.
    const float angle = kPi * 0.5f - kPi * static_cast<float>(i) / 5.0f;
    const float radius = i % 2 == 0 ? 0.5f : 0.2f;
    outline.push_back({-radius * std::cos(angle), radius * std::sin(angle)});
  }
  return Faceted(outline, 0.12f, 0.04f);
}

/// The lower half of a tube along z, open at both ends: the chutes.
MeshData HalfPipe() {
  Builder b;
  const int segments = 16;
  const float outer = 0.5f;
  const float inner = 0.45f;
  auto point = [](float inRadius, float inAngle, float inZ) {
    return Vec3(inRadius * std::cos(inAngle), -inRadius * std::sin(inAngle), inZ);
  };
  for (int i = 0; i < segments; ++i) {
    const float a0 = kPi * static_cast<float>(i) / segments;
    const float a1 = kPi * static_cast<float>(i + 1) / segments;
    for (float r : {outer, inner}) {
      const Vec3 p00 = point(r, a0, -0.5f);
      const Vec3 p10 = point(r, a1, -0.5f);
      const Vec3 p01 = point(r, a0, 0.5f);
      const Vec3 p11 = point(r, a1, 0.5f);
      const Vec3 n0 = glm::normalize(point(1.0f, a0, 0.0f)) * (r == outer ? 1.0f : -1.0f);
      const Vec3 n1 = glm::normalize(point(1.0f, a1, 0.0f)) * (r == outer ? 1.0f : -1.0f);
      const uint32_t a = b.Add(p00, n0, {0, 0});
      const uint32_t c = b.Add(p10, n1, {1, 0});
      const uint32_t e = b.Add(p11, n1, {1, 1});
      const uint32_t f = b.Add(p01, n0, {0, 1});
      if (r == outer)
        b.Quad(a, f, e, c);
      else
        b.Quad(a, c, e, f);
    }
  }
  for (float side : {0.0f, kPi}) {
    b.FlatTriangle(point(outer, side, -0.5f), point(inner, side, -0.5f), point(inner, side, 0.5f));
    b.FlatTriangle(point(outer, side, -0.5f), point(inner, side, 0.5f), point(outer, side, 0.5f));
    b.FlatTriangle(point(inner, side, 0.5f), point(inner, side, -0.5f), point(outer, side, -0.5f));
    b.FlatTriangle(point(outer, side, 0.5f), point(inner, side, 0.5f), point(outer, side, -0.5f));
  }
  return b.Take();
}

}  // namespace

float DrumUAtHeight(float inY) {
  return std::asin(std::clamp(-inY / 0.5f, -1.0f, 1.0f)) / (2.0f * kPi) + kDrumFrontU;
}

std::optional<MeshData> GenerateMesh(std::string_view inName) {
  static const std::array<std::pair<std::string_view, MeshData (*)()>, 15> kMakers = {{
      {mesh::kBox, &Box},
      {mesh::kCylinder, [] { return Cylinder(1.0f, 32); }},
      {mesh::kSphere, [] { return Sphere(24, 16); }},
      {mesh::kQuad, &Quad},
      {mesh::kCoin, &Coin},
      {mesh::kGem, &Gem},
      {mesh::kWatermelon, &Watermelon},
      {mesh::kCherries, &Cherries},
      {mesh::kReelDrum, &ReelDrum},
      {mesh::kDisc, [] { return Cylinder(0.1f, 32); }},
      {mesh::kRing, [] { return Torus(0.42f, 0.08f, 32, 10); }},
      {mesh::kBevelBox, [] { return BevelBox(0.06f); }},
      {mesh::kSegment, &Segment},
      {mesh::kStar, &Star},
      {mesh::kHalfPipe, &HalfPipe},
  }};
  for (const auto& [name, make] : kMakers) {
    if (name == inName) return make();
  }
  return std::nullopt;
}

}  // namespace velmora
