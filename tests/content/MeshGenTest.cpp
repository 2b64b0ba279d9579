/*
 * Generates meshes by name and checks their geometry without drawing anything. One test compares
 * the bounding box with a table of promised extents, one checks winding and normals triangle by
 * triangle, and one covers names that have no mesh.
 */
#include <gtest/gtest.h>

#include <string>

#include "content/MeshGen.h"
#include "content/Meshes.h"

namespace velmora {
namespace {

struct MeshCase {
  const char* name;
  Vec3 min;  ///< the extent the mesh names promise, within kTolerance
  Vec3 max;
  const char* reason;
};

constexpr float kTolerance = 0.02f;

// The star's uneven extents fit five points on a circle of radius 0.5 with one tip up: the side
// tips reach 0.5 * cos 18° = 0.476 and the lower ones -0.5 * cos 36° = -0.405, both within the
// tolerance.
const MeshCase kMeshes[] = {
    {mesh::kBox, Vec3(-0.5f), Vec3(0.5f), "a unit cube"},
    {mesh::kCylinder, Vec3(-0.5f), Vec3(0.5f), "radius 0.5, height 1 along y"},
    {mesh::kSphere, Vec3(-0.5f), Vec3(0.5f), "radius 0.5"},
    {mesh::kQuad, Vec3(-0.5f, -0.5f, 0.0f), Vec3(0.5f, 0.5f, 0.0f), "1 x 1 in x-y"},
    {mesh::kCoin, Vec3(-0.35f, -0.04f, -0.35f), Vec3(0.35f, 0.04f, 0.35f), "radius 0.35, thickness 0.08"},
    {mesh::kReelDrum, Vec3(-0.5f), Vec3(0.5f), "radius 0.5, width 1 along x"},
    {mesh::kDisc, Vec3(-0.5f, -0.05f, -0.5f), Vec3(0.5f, 0.05f, 0.5f), "radius 0.5, thickness 0.1"},
    {mesh::kRing, Vec3(-0.5f, -0.08f, -0.5f), Vec3(0.5f, 0.08f, 0.5f), "1 across, tube 0.08"},
    {mesh::kBevelBox, Vec3(-0.5f), Vec3(0.5f), "a unit cube with round edges"},
    {mesh::kSegment, Vec3(-0.5f, -0.1f, -0.1f), Vec3(0.5f, 0.1f, 0.1f), "1 long, 0.2 high, 0.2 deep"},
    {mesh::kStar, Vec3(-0.48f, -0.41f, -0.1f), Vec3(0.48f, 0.5f, 0.1f), "1 across, 0.2 thick"},
    {mesh::kHalfPipe, Vec3(-0.5f, -0.5f, -0.5f), Vec3(0.5f, 0.0f, 0.5f), "the lower half of a tube"},
    {mesh::kWatermelon, Vec3(-0.5f, -0.41f, -0.41f), Vec3(0.5f, 0.41f, 0.41f), "1 long"},
};

TEST(MeshGenTest, EveryMeshHasItsPromisedSize) {
  for (const MeshCase& c : kMeshes) {
    SCOPED_TRACE(std::string(c.name) + ": " + c.reason);
    const std::optional<MeshData> data = GenerateMesh(c.name);
    ASSERT_TRUE(data.has_value());
    // Starting from reversed extremes lets the first vertex set both corners. A mesh without
    // vertices keeps them and fails the comparison.
    Vec3 lo(1e9f);
    Vec3 hi(-1e9f);
    for (const MeshVertex& v : data->vertices) {
      lo = glm::min(lo, v.position);
      hi = glm::max(hi, v.position);
    }
    for (int axis = 0; axis < 3; ++axis) {
      EXPECT_NEAR(lo[axis], c.min[axis], kTolerance) << "axis " << axis;
      EXPECT_NEAR(hi[axis], c.max[axis], kTolerance) << "axis " << axis;
    }
  }
}

// Culling keeps the faces wound counter-clockwise from outside; a face wound the other way vanishes on
// screen.
TEST(MeshGenTest, EveryTriangleFacesOutward) {
  for (const char* name : {mesh::kBox, mesh::kCylinder, mesh::kSphere, mesh::kQuad, mesh::kCoin, mesh::kGem,
                           mesh::kWatermelon, mesh::kCherries, mesh::kReelDrum, mesh::kDisc, mesh::kRing,
                           mesh::kBevelBox, mesh::kSegment, mesh::kStar, mesh::kHalfPipe}) {
    SCOPED_TRACE(name);
    const std::optional<MeshData> data = GenerateMesh(name);
    ASSERT_TRUE(data.has_value());
    // Whole triples keep the reads at i + 1 and i + 2 inside the index list.
    ASSERT_EQ(data->indices.size() % 3, 0u);
    int inward = 0;
    for (size_t i = 0; i < data->indices.size(); i += 3) {
      ASSERT_LT(data->indices[i + 2], data->vertices.size());
      const MeshVertex& a = data->vertices[data->indices[i]];
      const MeshVertex& b = data->vertices[data->indices[i + 1]];
      const MeshVertex& c = data->vertices[data->indices[i + 2]];
      // For corners (0,0,0), (1,0,0), (0,1,0) this gives (0,0,1), toward the side from which they
      // run counter-clockwise.
      const Vec3 face = glm::cross(b.position - a.position, c.position - a.position);
      // The length is twice the triangle's area. A triangle with no area, such as one with two
      // corners in the same place, has no direction to judge.
      if (glm::length(face) < 1e-7f) continue;
      // The summed vertex normals serve as the outward direction, so this checks that winding and
      // normals agree. A face at right angles to them counts as inward too.
      if (glm::dot(face, a.normal + b.normal + c.normal) <= 0.0f) ++inward;
    }
    EXPECT_EQ(inward, 0);
    for (const MeshVertex& v : data->vertices)
      ASSERT_NEAR(glm::length(v.normal), 1.0f, 1e-3f);
  }
}

TEST(MeshGenTest, UnknownNameGivesNothing) {
  EXPECT_FALSE(GenerateMesh("teapot").has_value());
  EXPECT_FALSE(GenerateMesh("").has_value());
}

}  // namespace
}  // namespace velmora
