// The stage's operations for meshes that a program turns itself: the radix
// sort against the insertion sort, the transform with a given rotation,
// and the vertices on the page against Outline's corners.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "math/matrix.h"
#include "stage/stage.h"

namespace {

std::vector<STAGE::DRAW> Listed(const std::vector<int32_t> &depths) {
  std::vector<STAGE::DRAW> list;
  for (size_t i = 0; i < depths.size(); ++i)
    list.push_back({static_cast<int16_t>(i), static_cast<int16_t>(i % 3), depths[i]});
  return list;
}

// The radix sort leaves every list as the (stable) insertion sort does:
// far to near, equal depths in the order given. Ranges of one to four
// bytes, negative depths, the extremes of 32 bits, and seeded random lists
// (some of mostly equal depths).
TEST(StageSort, RadixOrderIsTheInsertionOrder) {
  const std::vector<std::vector<int32_t>> cases = {
      {},
      {5},
      {7, 7, 7, 7},
      {1, 2, 3, 4, 5},
      {5, 4, 3, 2, 1},
      {300, -20, 300, 0, -20, 65535, 65536, 255, 256},
      {1 << 20, -(1 << 20), 3, 1 << 20, 17 << 16},
      {INT32_MAX, INT32_MIN, 0, INT32_MAX, -1, INT32_MIN},
  };
  std::mt19937 random(2222);
  std::vector<std::vector<int32_t>> all = cases;
  for (int k = 0; k < 60; ++k) {
    const int32_t spread = k % 3 == 0 ? 4 : k % 3 == 1 ? 600 : 5000000;
    std::vector<int32_t> d(static_cast<size_t>(random() % 400));
    for (int32_t &v : d)
      v = static_cast<int32_t>(random() % static_cast<uint32_t>(spread)) - spread / 3;
    all.push_back(d);
  }
  for (const std::vector<int32_t> &d : all) {
    std::vector<STAGE::DRAW> want = Listed(d), got = Listed(d), scratch(d.size() + 1);
    SortByDepth(want.data(), static_cast<int16_t>(want.size()));
    SortByDepth(got.data(), static_cast<int16_t>(got.size()), scratch.data());
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < got.size(); ++i) {
      ASSERT_EQ(got[i].Face, want[i].Face) << d.size() << " depths, at " << i;
      ASSERT_EQ(got[i].Object, want[i].Object);
      ASSERT_EQ(got[i].Depth, want[i].Depth);
    }
  }
}

// A one-object scene: a box of 8 corners (half sides 1, 0.5, 0.75) and its
// six faces, fronts outwards, texels the corners of a 32-texel map.
void Box(SCENE &s) {
  ASSERT_TRUE(s.Make(8, 6, 24, 1));
  for (int16_t i = 0; i < 8; ++i)
    s.Vertex[i].Set(i & 1 ? 1.0f : -1.0f, i & 2 ? 0.5f : -0.5f, i & 4 ? 0.75f : -0.75f);
  // Each face seen from outside, anticlockwise in the world (the stage's
  // fronts): (v1 - v0) x (v2 - v0) outwards.
  const uint16_t faces[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4},
                                {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
  const int16_t texel[4][2] = {{0, 0}, {32, 0}, {32, 32}, {0, 32}};
  for (int16_t f = 0; f < 6; ++f) {
    s.Face[f] = FACE{4, static_cast<uint8_t>(f), -1, static_cast<uint16_t>(4 * f)};
    for (int16_t c = 0; c < 4; ++c)
      s.Corner[4 * f + c] = CORNER{faces[f][c], texel[c][0], texel[c][1]};
    const POINT &a = s.Vertex[faces[f][0]], &b = s.Vertex[faces[f][1]], &c = s.Vertex[faces[f][2]];
    VECTOR n(a, b);
    n.Cross(VECTOR(a, c));
    n.Unit();
    s.Normal[f] = n;
  }
  s.Object[0].Faces = 6;
  s.Object[0].Vertices = 8;
  // A Radius that lies (a file's, say): the stage takes the vertices'
  // own reach, so the poses close in front of the box still find their
  // corners behind the near plane.
  s.Object[0].Radius = 0;
}

// Transform with a rotation for an object is Transform with the object
// turned by that matrix: the yaw that Transform gives a moving object by its
// Angle, handed over as the matrix, leaves the same view space bit for bit.
TEST(StageMesh, TransformWithARotationTurnsTheObject) {
  SCENE two;
  ASSERT_TRUE(two.Make(8, 0, 0, 2));
  for (int16_t i = 0; i < 8; ++i)
    two.Vertex[i].Set(i & 1 ? 1.0f : -1.0f, i & 2 ? 0.5f : -0.5f, i & 4 ? 0.75f : -0.75f);
  two.Object[1].Vertices = 8;
  two.Object[1].Place.Set(0.5f, -0.25f, 2);
  two.Object[1].Angle = 700;
  STAGE by_angle, by_matrix;
  ASSERT_TRUE(by_angle.Init(&two) && by_angle.InitMesh());
  ASSERT_TRUE(by_matrix.Init(&two) && by_matrix.InitMesh());
  CAMERA camera;
  camera.Position.Set(0.25f, 1, -3);
  camera.Yaw = 0.2f;
  camera.Pitch = -0.1f;
  by_angle.Transform(camera);
  MATRIX yaw;
  yaw.Yaw(static_cast<REAL>(static_cast<long double>(700) *
                            static_cast<long double>(6.283185307179586f / 4096)));
  by_matrix.Transform(camera, 1, yaw);
  for (int16_t i = 0; i < 8; ++i)
    for (int c = 0; c < 3; ++c)
      EXPECT_EQ(by_angle.Viewed[i].v[c], by_matrix.Viewed[i].v[c]) << i << " " << c;
}

// For faces whose corners are all in view, ProjectVertices and Corners give
// exactly the points and texels that Outline gives (the projection that
// Show draws); a face with a corner behind the near plane gets 0 corners
// from Corners, and Outline clips it. Poses all round the box, far enough
// for the projection without checks and near, and close in front of it.
TEST(StageMesh, VerticesOnThePageAreOutlinesCorners) {
  SCENE s;
  Box(s);
  STAGE stage;
  ASSERT_TRUE(stage.Init(&s) && stage.InitMesh());
  int seen = 0, clipped = 0;
  for (int k = 0; k < 64; ++k) {
    // Every fourth pose straight on, 0.05 in front of the near face: its
    // corners lie nearer than the near plane.
    const bool near = k % 4 == 3;
    CAMERA camera;
    const double distance = near ? 0.8 : 2.5 + k % 5;
    camera.Position.Set(0, 0, static_cast<REAL>(-distance));
    camera.Focal = k % 2 ? 320.0f : 160.0f;
    MATRIX pitch, yaw, turn;
    pitch.Pitch(static_cast<REAL>(near ? 0 : k * 0.37));
    yaw.Yaw(static_cast<REAL>(near ? 0 : k * 0.61));
    turn = MATRIX(pitch, yaw);
    stage.Transform(camera, 0, turn);
    stage.ProjectVertices(0);
    const int16_t n = stage.Sort();
    EXPECT_GE(n, 1);
    EXPECT_LE(n, 5);
    for (int16_t i = 0; i < n; ++i) {
      const int16_t f = stage.List[i].Face;
      INTPOINT points[STAGE_CORNERS], texels[STAGE_CORNERS];
      const int16_t corners = stage.Corners(f, 0, points, texels);
      STAGE::OUTLINE outline;
      stage.Outline(f, 0, outline);
      bool behind = false;
      for (int16_t c = 0; c < 4; ++c)
        behind = behind || stage.Viewed[s.Corner[4 * f + c].Vertex].v[2] <= STAGE_NEAR;
      if (behind) {
        EXPECT_EQ(corners, 0) << "pose " << k << " face " << f;
        ++clipped;
        continue;
      }
      ASSERT_EQ(corners, 4) << "pose " << k << " face " << f;
      ASSERT_EQ(outline.Corners, 4) << "pose " << k << " face " << f;
      for (int16_t c = 0; c < 4; ++c) {
        EXPECT_EQ(points[c].x, outline.Points[c].x) << "pose " << k << " face " << f;
        EXPECT_EQ(points[c].y, outline.Points[c].y) << "pose " << k << " face " << f;
        EXPECT_EQ(texels[c].x, outline.Texels[c].x);
        EXPECT_EQ(texels[c].y, outline.Texels[c].y);
      }
      ++seen;
    }
  }
  EXPECT_GT(seen, 100);
  EXPECT_GT(clipped, 0);
}

// Make refuses counts it cannot hold and leaves nothing behind.
TEST(StageMesh, MakeRefusesBadCounts) {
  SCENE s;
  EXPECT_FALSE(s.Make(-1, 0, 0, 1));
  EXPECT_FALSE(s.Make(8, 0, 0, 0));
  EXPECT_EQ(s.Vertex, nullptr);
  EXPECT_TRUE(s.Make(3, 1, 3, 1));
  EXPECT_EQ(s.Faces, 1);
  EXPECT_EQ(s.Face[0].Texture, -1);
  EXPECT_EQ(s.Object[0].Vertices, 0);
}

} // namespace
