// wiredemo's solid views: culling, order and light of the built frame, the
// generated texture, the rate line, and the program switching views by key.
#include <map>
#include <string>
#include <vector>

#include "fixture.h"
#include "frontend_run.h"
#include "solid.h"
#include "vga/state.h"
#include "wire.h"

namespace {

using fixture::AdapterTest;
using fixture::TestMode;
using frontend::ScratchDir;

// Twice the signed area of a polygon on the page.
int64_t Area(const INTPOINT *p, int n) {
  int64_t a = 0;
  for (int i = 0; i < n; ++i) {
    const INTPOINT &u = p[i], &v = p[(i + 1) % n];
    a += int64_t(u.x) * v.y - int64_t(v.x) * u.y;
  }
  return a;
}

class SolidTest : public AdapterTest {
protected:
  TestMode mode;
  wire::Model model{};
  solid::Mesh mesh;
  solid::Frame frame;
  std::vector<solid::Polygon> out;

  ~SolidTest() override { Free(); }
  void Free() {
    frame.Release();
    solid::Release(mesh);
    wire::Release(model);
  }

  void Make(const char *name) {
    Free();
    ASSERT_TRUE(wire::Make(name, model));
    ASSERT_TRUE(solid::MakeMesh(model, mesh));
    ASSERT_TRUE(frame.Init(mesh));
    out.resize(static_cast<size_t>(mesh.faces));
  }
};

const wire::Pose POSES[] = {
    {0, 0, 0, wire::DEFAULT_DISTANCE},       {300, 0, 0, wire::DEFAULT_DISTANCE},
    {300, 500, 100, wire::DEFAULT_DISTANCE}, {1024, 0, 0, wire::DEFAULT_DISTANCE},
    {512, 512, 0, wire::MIN_DISTANCE},       {77, 1999, 3001, wire::MAX_DISTANCE},
    {2048, 1024, 512, 2 * wire::ONE},        {3000, 100, 4000, wire::DEFAULT_DISTANCE},
};

// Seen straight on, the cube shows one face: the near one, the largest on
// the page. Every face drawn turns round the same way on the page as that
// one, every face left out the other way (faces seen almost edge on, whose
// corners round onto a line, aside); the drawn ones come far to near, each
// at a level of its ramp.
TEST_F(SolidTest, CullsTheBackFacesAndOrdersTheRestFarToNear) {
  Make("cube");
  ASSERT_EQ(frame.Build(POSES[0], out.data()), 1);
  const int64_t near = Area(out[0].point, 4);
  for (int16_t f = 0; f < mesh.faces; ++f) {
    INTPOINT p[4];
    for (int c = 0; c < 4; ++c) {
      p[c] = frame.stage.Spot[mesh.face[f].vertex[c]];
    }
    const int64_t a = Area(p, 4);
    EXPECT_LE(a < 0 ? -a : a, near < 0 ? -near : near) << "face " << f;
  }
  const int front_sign = near > 0 ? 1 : -1;
  for (const char *name : {"cube", "icosahedron"}) {
    Make(name);
    for (const wire::Pose &pose : POSES) {
      const int16_t count = frame.Build(pose, out.data());
      EXPECT_GE(count, 1) << name;
      EXPECT_LT(count, mesh.faces) << name;
      for (int16_t i = 0; i < count; ++i) {
        const int64_t a = Area(out[i].point, out[i].corners);
        if (a < -40 || a > 40) {
          EXPECT_EQ(a > 0 ? 1 : -1, front_sign) << name << " pose " << pose.pitch << ": face " << i;
        }
        if (i > 0) {
          EXPECT_GE(out[i - 1].depth, out[i].depth) << name;
        }
        EXPECT_GE(out[i].level, 0);
        EXPECT_LT(out[i].level, solid::LEVELS);
      }
      // The faces left out: every face's projection, less the drawn ones.
      std::vector<int64_t> drawn;
      for (int16_t i = 0; i < count; ++i)
        drawn.push_back(Area(out[i].point, out[i].corners));
      int culled = 0;
      for (int16_t f = 0; f < mesh.faces; ++f) {
        INTPOINT p[solid::MAX_CORNERS];
        for (int c = 0; c < mesh.face[f].corners; ++c) {
          p[c] = frame.stage.Spot[mesh.face[f].vertex[c]];
        }
        const int64_t a = Area(p, mesh.face[f].corners);
        bool is_drawn = false;
        for (int64_t d : drawn)
          is_drawn = is_drawn || d == a;
        if (!is_drawn && (a < -40 || a > 40)) {
          EXPECT_EQ(a > 0 ? 1 : -1, -front_sign) << name << ": a drawn-facing face left out";
          ++culled;
        }
      }
      EXPECT_GT(culled, 0) << name;
    }
  }
}

// The face that looks at the light is the brightest; the face opposite it,
// lit from behind, is at the floor of the ramp. Straight on, the cube shows
// its -z face, square to the camera.
TEST_F(SolidTest, TheLightPicksTheLevel) {
  Make("cube");
  wire::Pose straight{0, 0, 0, wire::DEFAULT_DISTANCE};
  ASSERT_EQ(frame.Build(straight, out.data()), 1);
  EXPECT_EQ(out[0].level, 3); // Dot with the light 0.697: 11 sixteenths, (16 - 11) * 3 / 4
  int16_t brightest = solid::LEVELS, darkest = -1;
  for (const wire::Pose &pose : POSES) {
    const int16_t count = frame.Build(pose, out.data());
    for (int16_t i = 0; i < count; ++i) {
      if (out[i].level < brightest) brightest = out[i].level;
      if (out[i].level > darkest) darkest = out[i].level;
    }
  }
  EXPECT_LE(brightest, 2);
  EXPECT_GE(darkest, 10);
}

TEST(SolidTexture, CheckerboardInsideABorder) {
  std::vector<uint8_t> t(solid::SIZE * solid::SIZE);
  solid::MakeTexture(t.data());
  const int light = solid::RampBase(solid::LIGHT), dark = solid::RampBase(solid::DARK),
            border = solid::RampBase(solid::BORDER);
  struct Case {
    int u, v, want;
  } cases[] = {{0, 0, border},   {3, 30, border}, {63, 63, border}, {60, 10, border},
               {30, 60, border}, {4, 4, light},   {11, 4, light},   {12, 4, dark},
               {12, 12, light},  {59, 59, light}, {59, 4, light},   {4, 12, dark}};
  for (const Case &c : cases)
    EXPECT_EQ(t[c.v * solid::SIZE + c.u], c.want) << c.u << ", " << c.v;
}

// The 256 x 256 map: the same squares and border, 31 squares across.
TEST(SolidTexture, LargeMapKeepsTheSquaresAndTheBorder) {
  const int n = solid::LARGE;
  std::vector<uint8_t> t(n * n);
  solid::MakeTexture(t.data(), solid::LARGE);
  const int light = solid::RampBase(solid::LIGHT), dark = solid::RampBase(solid::DARK),
            border = solid::RampBase(solid::BORDER);
  struct Case {
    int u, v, want;
  } cases[] = {{0, 0, border},    {255, 255, border}, {252, 100, border}, {100, 3, border},
               {4, 4, light},     {12, 4, dark},      {251, 251, light},  {243, 251, dark},
               {251, 4, light},   {4, 251, light}};
  for (const Case &c : cases)
    EXPECT_EQ(t[c.v * n + c.u], c.want) << c.u << ", " << c.v;
  solid::Polygon square{}, triangle{};
  square.corners = 4;
  triangle.corners = 3;
  EXPECT_EQ(solid::TexelsOf(square, solid::LARGE)[2].x, n);
  EXPECT_EQ(solid::TexelsOf(triangle, solid::LARGE)[1].x, n / 2);
  EXPECT_EQ(solid::TexelsOf(square)[2].x, solid::SIZE);
}

TEST(SolidFps, RateLine) {
  // Counts of the fine clock, 1193182 a second; 17024.4 a display frame.
  struct Case {
    int32_t frames;
    uint32_t clocks;
    const char *want;
  } cases[] = {{35, 595853, "  70.1 fps"},   // half a second at the display's 70.09 Hz
               {100, 303591, " 393.0 fps"},  // unpaced
               {1000, 11931820, " 100.0 fps"}, // ten seconds
               {1, 11931820, "   0.1 fps"},
               {0, 5, "   0.0 fps"},
               {1, 0, "9999.9 fps"}}; // no time: the most the text shows
  for (const Case &c : cases) {
    char text[16];
    solid::FpsText(c.frames, c.clocks, text, sizeof text);
    EXPECT_STREQ(text, c.want) << c.frames << " frames, " << c.clocks << " clocks";
  }
}

// The m key steps from the wireframe to the flat faces and on to the
// texture; after two more frames both pages hold what a run drawn textured
// from the start holds, and the adapter's state is the same.
TEST(WiredemoProgram, KeyStepsToTheTexturedCube) {
  ScratchDir dir;
  const std::vector<std::string> common = {"--frames", "12", "--no-fps", "--keep-mode"};
  std::vector<std::string> keyed = common, direct = common;
  direct.insert(direct.end(), {"--draw", "texture"});
  frontend::Result a =
      frontend::Run(WIREDEMO_PATH, keyed, {{"VGA_STATE", dir / "keys.snap"}}, "mm");
  frontend::Result b =
      frontend::Run(WIREDEMO_PATH, direct, {{"VGA_STATE", dir / "direct.snap"}}, "");
  ASSERT_EQ(a.status, 0) << a.err;
  ASSERT_EQ(b.status, 0) << b.err;
  vga::State keys, straight;
  std::string error;
  ASSERT_TRUE(vga::ReadStateFile(dir / "keys.snap", keys, error)) << error;
  ASSERT_TRUE(vga::ReadStateFile(dir / "direct.snap", straight, error)) << error;
  for (int p = 0; p < 4; ++p)
    for (int o = 0; o < 65536; ++o)
      ASSERT_EQ(keys.planes[p][o], straight.planes[p][o]) << "plane " << p << " offset " << o;
  EXPECT_EQ(vga::Serialize(keys), vga::Serialize(straight));
  // The texture's three ramps are on the page.
  std::map<int, int> seen;
  for (int p = 0; p < 4; ++p)
    for (int o = 0; o < 32000; ++o)
      ++seen[straight.planes[p][o] & 0xF0];
  for (solid::Ramp r : {solid::LIGHT, solid::DARK, solid::BORDER})
    EXPECT_GT(seen[solid::RampBase(r) & 0xF0], 100) << "ramp " << r;
}

} // namespace
