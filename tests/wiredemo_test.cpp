// wiredemo: its objects through the stage's projection and the page clip of
// its lines against values worked out by hand, and the built program run
// headless: the pages of its snapshot against the frames that the stage
// predicts, drawn here with the same WuLine, and its answers to bad
// arguments.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "draw.h"
#include "fixture.h"
#include "frontend_run.h"
#include "vga/registers.h"
#include "vga/state.h"
#include "wire.h"

namespace {

const char kWiredemo[] = WIREDEMO_PATH;

// An object and its frame buffers, given back to the heap at the end.
struct Object {
  wire::Model model;
  wire::Frame frame;
  bool made = false;
  explicit Object(const char *name) { made = wire::Make(name, model) && frame.Init(model); }
  ~Object() {
    frame.Release();
    wire::Release(model);
  }
};

// ---- projection -----------------------------------------------------------------

// Cube corner i is (+-s, +-s, +-s), s = 1 / sqrt(3), x positive when bit 0
// is set, y with bit 1, z with bit 2. A quarter turn is 1024 units: yaw
// maps (x, y, z) to (-z, y, x), roll to (y, -x, z); pitch by an eighth maps
// (x, y, z) to (x, (y + z) / sqrt 2, (z - y) / sqrt 2), and s sqrt 2 =
// 0.816497. The stage puts a vertex at depth Z (the distance added) at page
// x = 160 + 320 X / Z, y = 200 - 533.33 Y / Z, rounded to the nearest pixel
// (the projection of wiredemo before the stage truncated toward zero, and
// took 533 for 5/3 of 320: the second and fifth cases were (107, 289) and
// (225, 200) then).
TEST(WireProjection, CubeCornersLandWhereWorkedOutByHand) {
  struct Case {
    int32_t pitch, yaw, roll, distance;
    int corner;
    int16_t x, y;
    double z;
  } cases[] = {
      // Seen straight on from 4 units: Z = 4 + s = 4.57735; 320 s / Z =
      // 40.36, 533.33 s / Z = 67.27.
      {0, 0, 0, 4 * wire::ONE, 7, 200, 133, 4.57735},
      // Z = 4 - s = 3.42265: -53.98 and -89.97.
      {0, 0, 0, 4 * wire::ONE, 0, 106, 290, 3.42265},
      // Yawed a quarter turn: corner 7 goes to (-s, s, s), corner 1 from
      // (s, -s, -s) to (s, -s, s).
      {0, 1024, 0, 4 * wire::ONE, 7, 120, 133, 4.57735},
      {0, 1024, 0, 4 * wire::ONE, 1, 200, 267, 4.57735},
      // Rolled a quarter turn, then pitched an eighth, from 2 units: corner 7
      // goes to (s, -s, s), then to (s, 0, s sqrt 2): Z = 2.816497,
      // 320 s / Z = 65.60; corner 0 to (-s, s, -s), then to (-s, 0, -s sqrt 2):
      // Z = 1.183503, -156.11.
      {512, 0, 1024, 2 * wire::ONE, 7, 226, 200, 2.816497},
      {512, 0, 1024, 2 * wire::ONE, 0, 4, 200, 1.183503},
  };
  Object object("cube");
  ASSERT_TRUE(object.made);
  std::vector<wire::Line> lines(object.model.edges);
  for (const Case &c : cases) {
    wire::Pose pose;
    pose.pitch = c.pitch;
    pose.yaw = c.yaw;
    pose.roll = c.roll;
    pose.distance = c.distance;
    object.frame.Build(pose, lines.data());
    const INTPOINT &p = object.frame.stage.Spot[c.corner];
    EXPECT_EQ(p.x, c.x) << "corner " << c.corner << " pitch " << c.pitch;
    EXPECT_EQ(p.y, c.y) << "corner " << c.corner << " pitch " << c.pitch;
    EXPECT_NEAR(object.frame.stage.Viewed[c.corner].v[2], c.z, 1e-5) << "corner " << c.corner;
  }
}

// A vertex beyond the guard band or behind the near plane gets no Spot
// (STAGE_UNSEEN), and its edges are left out; the other edges are cut to
// the page. Vertex 0 lies at the page's centre, 1 far to the right (x = 500
// at depth 4: beyond 16 z), 2 behind the camera, 3 in view but off the page
// to the right: (3, 0.75) at depth 4 is page (160 + 320 * 3 / 4,
// 200 - 533.33 * 0.75 / 4) = (400, 100).
TEST(WireProjection, EdgesWithAnEndOutOfViewAreLeftOut) {
  wire::Model m;
  m.name = "test";
  m.vertices = 4;
  m.edges = 4;
  std::vector<POINT> vertex = {POINT(0, 0, 0), POINT(500, 0, 0), POINT(0.5f, 0.5f, -6),
                               POINT(3, 0.75f, 0)};
  std::vector<wire::Edge> edge = {{0, 1}, {0, 2}, {0, 3}, {2, 3}};
  m.vertex = vertex.data();
  m.edge = edge.data();
  wire::Frame frame;
  ASSERT_TRUE(frame.Init(m));
  std::vector<wire::Line> lines(4);
  wire::Pose straight{0, 0, 0, 4 * wire::ONE};
  const int16_t n = frame.Build(straight, lines.data());
  const INTPOINT *spot = frame.stage.Spot;
  EXPECT_EQ(spot[0].x, 160);
  EXPECT_EQ(spot[0].y, 200);
  EXPECT_EQ(spot[1].x, STAGE_UNSEEN);
  EXPECT_EQ(spot[2].x, STAGE_UNSEEN);
  EXPECT_EQ(spot[3].x, 400);
  EXPECT_EQ(spot[3].y, 100);
  ASSERT_EQ(n, 1);
  // 0-3 cut at the right side: y = 200 - 100 * 159 / 240 = 133.75.
  EXPECT_EQ(lines[0].X0, 160);
  EXPECT_EQ(lines[0].Y0, 200);
  EXPECT_EQ(lines[0].X1, 319);
  EXPECT_EQ(lines[0].Y1, 134);
  frame.Release();
}

// Each object has the edges of its kind, all of one length for the two
// solids, and every vertex on the unit sphere (the torus inside it).
TEST(WireProjection, ObjectsHaveTheirEdges) {
  struct Case {
    const char *name;
    int vertices, edges;
  } cases[] = {{"cube", 8, 12}, {"icosahedron", 12, 30}, {"torus", 200, 400}};
  for (const Case &c : cases) {
    Object object(c.name);
    ASSERT_TRUE(object.made) << c.name;
    const wire::Model &m = object.model;
    EXPECT_EQ(m.vertices, c.vertices) << c.name;
    EXPECT_EQ(m.edges, c.edges) << c.name;
    for (int i = 0; i < m.vertices; ++i) {
      const REAL *v = m.vertex[i].v;
      EXPECT_LE(v[0] * v[0] + v[1] * v[1] + v[2] * v[2], 1.0001f) << c.name << " " << i;
    }
    std::vector<int> degree(m.vertices, 0);
    for (int e = 0; e < m.edges; ++e) {
      ++degree[m.edge[e].A];
      ++degree[m.edge[e].B];
    }
    int expected_degree = c.edges * 2 / c.vertices; // 3, 5 and 4
    for (int d : degree)
      EXPECT_EQ(d, expected_degree) << c.name;
  }
  Object none("sphere");
  EXPECT_FALSE(none.made);
}

// ---- clipping ------------------------------------------------------------------------

// The pixels nearest to the points of the segment that lie within the page's
// pixel centres (0 to 319, 0 to 399), in fine steps: the visible part that a
// clipped segment must cover.
std::vector<std::pair<int, int>> OnPage(double x0, double y0, double x1, double y1) {
  std::vector<std::pair<int, int>> pixels;
  int steps = static_cast<int>(std::max(std::abs(x1 - x0), std::abs(y1 - y0))) * 4 + 1;
  for (int i = 0; i <= steps; ++i) {
    double x = x0 + (x1 - x0) * i / steps, y = y0 + (y1 - y0) * i / steps;
    if (x >= 0 && x <= wire::WIDTH - 1 && y >= 0 && y <= wire::HEIGHT - 1)
      pixels.push_back({static_cast<int>(std::lround(x)), static_cast<int>(std::lround(y))});
  }
  return pixels;
}

TEST(WireClip, EdgesKeepTheirVisiblePart) {
  struct Case {
    const char *what;
    int32_t in[4];
    bool visible;
    int32_t out[4];
  } cases[] = {
      {"inside", {10, 10, 300, 390}, true, {10, 10, 300, 390}},
      {"on the border", {0, 0, 319, 0}, true, {0, 0, 319, 0}},
      {"crossing the left side", {-100, 100, 100, 100}, true, {0, 100, 100, 100}},
      {"crossing the top", {50, -50, 50, 10}, true, {50, 0, 50, 10}},
      {"crossing right and bottom", {160, 200, 480, 600}, true, {160, 200, 319, 399}},
      {"crossing left and right", {-40, 200, 360, 200}, true, {0, 200, 319, 200}},
      {"crossing top and bottom, slanted", {-100, -125, 420, 525}, true, {0, 0, 319, 399}},
      {"through the corner (0, 0)", {-10, -10, 10, 10}, true, {0, 0, 10, 10}},
      {"through the corner (319, 399)", {309, 389, 329, 409}, true, {309, 389, 319, 399}},
      {"both ends beyond the left", {-10, -10, -5, 500}, false, {}},
      {"past the corner (0, 0)", {-50, 30, 30, -50}, false, {}},
      {"past the corner (319, 399)", {330, 380, 310, 420}, false, {}},
      {"far off, at the limit", {-16383, 200, 16383, 200}, true, {0, 200, 319, 200}},
      {"beyond the limit", {-16384, 200, 100, 200}, false, {}},
  };
  for (const Case &c : cases) {
    int32_t x0 = c.in[0], y0 = c.in[1], x1 = c.in[2], y1 = c.in[3];
    bool visible = ClipLine(x0, y0, x1, y1, wire::WIDTH, wire::HEIGHT);
    ASSERT_EQ(visible, c.visible) << c.what;
    if (!visible) continue;
    EXPECT_EQ(x0, c.out[0]) << c.what;
    EXPECT_EQ(y0, c.out[1]) << c.what;
    EXPECT_EQ(x1, c.out[2]) << c.what;
    EXPECT_EQ(y1, c.out[3]) << c.what;
  }
}

// Segments from a fan around the page, drawn with WuLine after clipping:
// nothing lands outside the drawing page (the fixture's decoder checks every
// store), and each pixel of the whole segment that lies on the page is drawn
// or has a drawn neighbour.
class WireClipDrawn : public fixture::AdapterTest {};

TEST_F(WireClipDrawn, DrawsTheVisiblePartAndNothingOutside) {
  fixture::TestMode mode;
  COLOUR ramp(16, 16, 4, 63, 63, 63);
  for (int k = 0; k < 48; ++k) {
    double a = k * 2 * 3.14159265358979 / 48;
    int32_t x0 = 160 + static_cast<int32_t>(700 * std::cos(a));
    int32_t y0 = 200 + static_cast<int32_t>(700 * std::sin(a));
    int32_t x1 = 160 + static_cast<int32_t>(300 * std::cos(a * 3 + 1));
    int32_t y1 = 200 + static_cast<int32_t>(330 * std::sin(a * 3 + 1));
    int32_t cx0 = x0, cy0 = y0, cx1 = x1, cy1 = y1;
    std::vector<std::pair<int, int>> want = OnPage(x0, y0, x1, y1);
    StartTrace();
    bool visible = ClipLine(cx0, cy0, cx1, cy1, wire::WIDTH, wire::HEIGHT);
    if (visible)
      mode.WuLine(static_cast<int16_t>(cx0), static_cast<int16_t>(cy0), static_cast<int16_t>(cx1),
                  static_cast<int16_t>(cy1), &ramp);
    std::vector<fixture::Pixel> drawn = Pixels(Own());
    EXPECT_EQ(visible, !want.empty()) << "segment " << k;
    std::vector<bool> hit(wire::WIDTH * wire::HEIGHT, false);
    for (const fixture::Pixel &p : drawn)
      hit[p.y * wire::WIDTH + p.x] = true;
    int missing = 0;
    for (auto [x, y] : want) {
      bool near = false;
      for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
          int nx = x + dx, ny = y + dy;
          if (nx >= 0 && nx < wire::WIDTH && ny >= 0 && ny < wire::HEIGHT &&
              hit[ny * wire::WIDTH + nx])
            near = true;
        }
      if (!near) ++missing;
    }
    EXPECT_EQ(missing, 0) << "segment " << k << ": (" << x0 << ", " << y0 << ")-(" << x1 << ", "
                          << y1 << ")";
  }
}

// ---- the program, headless ------------------------------------------------------------

// The pages a run leaves, worked out here: its last two frames, of poses
// `before` and `last`, each drawn on a page that holds nothing else, the
// last one on the second page when the run's frame count is odd.
void Predict(const char *object, int frames, const wire::Pose &before, const wire::Pose &last) {
  fixture::TestMode mode;
  COLOUR ramp[wire::RAMPS];
  COLOUR black(0, 1, 0, 0, 0, 0);
  wire::LoadRamps(ramp);
  wire::ModeCanvas canvas{mode, ramp, &black};
  Object made(object);
  EXPECT_TRUE(made.made);
  std::vector<wire::Line> lines(made.model.edges);
  for (int k = frames - 1; k <= frames; ++k) {
    if (k < 1) continue;
    mode.Offset = k % 2 ? 0x8000 : 0;
    canvas.ClearRows(0, wire::HEIGHT - 1);
    int16_t n = made.frame.Build(k == frames ? last : before, lines.data());
    for (int16_t i = 0; i < n; ++i)
      canvas.Line(lines[i]);
  }
}

// Frame k (from 1) of a run without keys: START_POSE turned k times.
wire::Pose PoseOfFrame(int k) {
  wire::Pose pose = wire::StartPose();
  for (int i = 0; i < k; ++i)
    wire::Turn(pose, wire::Spin());
  return pose;
}

// Both pages of a snapshot against the prediction, byte for byte.
void SamePages(const vga::State &got, const vga::State &want, const std::string &what) {
  for (uint32_t page : {0u, 0x8000u}) {
    int wrong = 0, lit = 0;
    for (int p = 0; p < 4; ++p)
      for (uint32_t o = page; o < page + 32000; ++o) {
        lit += want.planes[p][o] != 0;
        if (got.planes[p][o] != want.planes[p][o] && ++wrong <= 3)
          ADD_FAILURE() << what << ": plane " << p << " offset " << std::hex << o << ": "
                        << std::dec << int(got.planes[p][o]) << ", predicted "
                        << int(want.planes[p][o]);
      }
    EXPECT_EQ(wrong, 0) << what << " page " << std::hex << page;
    EXPECT_GT(lit, 50) << what << ": the predicted frame draws something";
  }
}

class WiredemoRun : public fixture::AdapterTest {};

TEST_F(WiredemoRun, SnapshotHoldsTheLastTwoFramesAndNothingElse) {
  struct Case {
    const char *object, *erase;
    int frames;
  } cases[] = {{"cube", "fill", 7},
               {"icosahedron", "redraw", 6},
               {"torus", "fill", 5},
               {"torus", "redraw", 4}};
  for (const Case &c : cases) {
    frontend::ScratchDir d;
    frontend::Result r = frontend::Run(kWiredemo,
                                       {"--object", c.object, "--erase", c.erase, "--frames",
                                        std::to_string(c.frames), "--keep-mode"},
                                       {{"VGA_STATE", d / "state.snap"}}, "");
    ASSERT_EQ(r.status, 0) << c.object << ": " << r.err;
    EXPECT_EQ(r.out.find(std::to_string(c.frames) + " frames in "), 0u) << r.out;
    vga::State got;
    std::string error;
    ASSERT_TRUE(vga::ReadStateFile(d / "state.snap", got, error)) << error;

    Predict(c.object, c.frames, PoseOfFrame(c.frames - 1), PoseOfFrame(c.frames));
    // The last frame is shown.
    EXPECT_EQ(vga::reg::StartAddress(got), c.frames % 2 ? 0x8000 : 0) << c.object;
    SamePages(got, adapter->state(), std::string(c.object) + " " + c.erase);

    // Each drawn edge's ends, in the shown page, where the projected
    // vertices are: lit, and in the first level of the ramp of the last
    // edge drawn that ends there (unless another edge crossed it later).
    Object made(c.object);
    ASSERT_TRUE(made.made);
    wire::Model &model = made.model;
    wire::Frame &frame = made.frame;
    std::vector<wire::Line> lines(model.edges);
    int16_t n = frame.Build(PoseOfFrame(c.frames), lines.data());
    uint32_t shown = c.frames % 2 ? 0x8000 : 0;
    std::vector<int> last_ramp(model.vertices, -1);
    auto on_page = [](const INTPOINT &p) {
      return p.x >= 0 && p.x < wire::WIDTH && p.y >= 0 && p.y < wire::HEIGHT;
    };
    for (int16_t e = 0; e < model.edges; ++e) {
      const wire::Edge &edge = model.edge[e];
      const INTPOINT &a = frame.stage.Spot[edge.A], &b = frame.stage.Spot[edge.B];
      if (!on_page(a) || !on_page(b)) continue;
      const wire::Line *l = std::find_if(lines.data(), lines.data() + n, [&](const wire::Line &l) {
        return l.X0 == a.x && l.Y0 == a.y && l.X1 == b.x && l.Y1 == b.y;
      });
      ASSERT_NE(l, lines.data() + n) << c.object << ": edge " << e << " not drawn";
      last_ramp[edge.A] = last_ramp[edge.B] = l->Ramp;
    }
    int ends = 0, first_level = 0;
    for (int16_t v = 0; v < model.vertices; ++v) {
      if (last_ramp[v] < 0) continue;
      const INTPOINT &p = frame.stage.Spot[v];
      uint8_t value = got.planes[p.x & 3][shown + 80 * p.y + (p.x >> 2)];
      EXPECT_NE(value, 0) << c.object << " vertex " << v << " (" << p.x << ", " << p.y << ")";
      ++ends;
      first_level += value == wire::FIRST_RAMP + last_ramp[v] * wire::LEVELS;
    }
    EXPECT_EQ(ends, model.vertices) << c.object << ": every vertex on the page";
    EXPECT_GE(first_level * 10, ends * 8) << c.object;
  }
}

// Paused (space), an arrow turns the object a step: 1/128 of a turn to the
// left about y; the spin, which would turn it further, stays stopped.
TEST_F(WiredemoRun, PausedArrowTurnsTheObjectAStep) {
  frontend::ScratchDir d;
  frontend::Result r = frontend::Run(kWiredemo, {"--keep-mode"}, {{"VGA_STATE", d / "state.snap"}},
                                     std::string(" \0\x4Bq", 4));
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out.find("2 frames in "), 0u) << r.out;
  vga::State got;
  std::string error;
  ASSERT_TRUE(vga::ReadStateFile(d / "state.snap", got, error)) << error;
  wire::Pose turned = wire::StartPose();
  turned.yaw = wire::TURN - wire::TURN / 128;
  Predict("cube", 2, wire::StartPose(), turned);
  SamePages(got, adapter->state(), "paused, left arrow");
}

TEST(WiredemoArguments, BadArgumentIsNamedOnOneLineWithStatus2) {
  struct Case {
    std::vector<std::string> args;
    std::string named;
  } cases[] = {
      {{"--bogus"}, "'--bogus'"},
      {{"cube"}, "'cube'"},
      {{"--object"}, "--object needs a value"},
      {{"--object", "sphere"}, "'sphere'"},
      {{"--object="}, "''"},
      {{"--frames", "0"}, "'0'"},
      {{"--frames", "12x"}, "'12x'"},
      {{"--frames", "-3"}, "'-3'"},
      {{"--frames=99999999999999999999"}, "'99999999999999999999'"},
      {{"--erase", "wipe"}, "'wipe'"},
      {{"--draw", "shaded"}, "'shaded'"},
      {{"--draw", "so\x01lid"}, "'so\\x01lid'"},
      {{"--texture", "128"}, "'128'"},
      {{"--texture"}, "--texture needs a value"},
      {{"--no-fps=1"}, "'--no-fps=1'"},
      {{"--object", "cu\nbe"}, "'cu\\x0Abe'"}, // still one line
      {{std::string(50, 'z')}, "'" + std::string(40, 'z') + "...'"},
      {{"--frames", "5", "--keep-mode=yes"}, "'--keep-mode=yes'"},
  };
  for (const Case &c : cases) {
    frontend::Result r = frontend::Run(kWiredemo, c.args, {}, "");
    std::string what = c.args[0];
    EXPECT_EQ(r.status, 2) << what;
    EXPECT_EQ(r.out, "") << what;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    EXPECT_EQ(r.err.find("wiredemo: "), 0u) << r.err;
    EXPECT_NE(r.err.find(c.named), std::string::npos) << r.err;
  }
  frontend::Result help = frontend::Run(kWiredemo, {"--HELP"}, {}, "");
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.out.find("usage: wiredemo"), 0u) << help.out;
  EXPECT_EQ(help.err, "");
}

// Keys from standard input, one read a frame: after x, + and space, q ends
// the run before the fourth frame, long before its frame count.
TEST(WiredemoArguments, KeysArriveWithoutWaiting) {
  frontend::Result r = frontend::Run(kWiredemo, {"--frames", "500"}, {}, "x+ q");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out.find("3 frames in "), 0u) << r.out;
  frontend::Result to_end = frontend::Run(kWiredemo, {"--frames", "9"}, {}, "");
  EXPECT_EQ(to_end.out.find("9 frames in "), 0u) << to_end.out;
  frontend::Result headless = frontend::Run(kWiredemo, {}, {}, "");
  EXPECT_EQ(headless.out.find("140 frames in "), 0u) << headless.out;
}

} // namespace

namespace {

// VGA_RECORD: one picture a page flip, numbered from 1, the last one what
// the monitor shows at the end (the final screenshot).
TEST(WiredemoRecord, OnePictureAFlip) {
  frontend::ScratchDir d;
  frontend::Result r =
      frontend::Run(kWiredemo, {"--frames", "4", "--keep-mode"},
                    {{"VGA_RECORD", d / "frames"}, {"VGA_SCREENSHOTS", d / "shots"}}, "");
  ASSERT_EQ(r.status, 0) << r.err;
  for (const char *name : {"0001", "0002", "0003", "0004"})
    EXPECT_TRUE(frontend::Exists(d / "frames/wiredemo-" + name + ".png")) << name;
  EXPECT_FALSE(frontend::Exists(d / "frames/wiredemo-0005.png"));
  EXPECT_EQ(frontend::ReadAll(d / "frames/wiredemo-0004.png"),
            frontend::ReadAll(d / "shots/wiredemo-001.png"));
  EXPECT_NE(frontend::ReadAll(d / "frames/wiredemo-0003.png"),
            frontend::ReadAll(d / "frames/wiredemo-0004.png"));
}

} // namespace

namespace {

// Headless, the tick count and the fine clock run on the adapter's virtual
// time: the cube's 140 frames are paced by the display's 70.09 Hz, and a
// second run is the first again, byte for byte: rate line, snapshot and
// every recorded frame. The solid cube carries the overlay, whose text is
// part of the pictures.
TEST(WiredemoTime, HeadlessRunIsPacedAndRepeats) {
  for (const char *draw : {"wire", "solid"}) {
    SCOPED_TRACE(draw);
    frontend::ScratchDir d[2];
    frontend::Result r[2];
    for (int k = 0; k < 2; ++k)
      r[k] = frontend::Run(kWiredemo, {"--draw", draw, "--frames", "140", "--keep-mode"},
                           {{"VGA_STATE", d[k] / "state.snap"}, {"VGA_RECORD", d[k] / "frames"}},
                           "");
    ASSERT_EQ(r[0].status, 0) << r[0].err;
    double seconds = 0, rate = 0;
    ASSERT_EQ(sscanf(r[0].out.c_str(), "140 frames in %lf s: %lf frames a second", &seconds, &rate),
              2)
        << r[0].out;
    EXPECT_GE(rate, 70.0) << r[0].out;
    EXPECT_LE(rate, 70.2) << r[0].out;
    EXPECT_EQ(r[0].out.find("did not pace"), std::string::npos) << r[0].out;
    EXPECT_EQ(r[0].out, r[1].out);
    EXPECT_EQ(frontend::ReadAll(d[0] / "state.snap"), frontend::ReadAll(d[1] / "state.snap"));
    int pictures = 0;
    for (int i = 1;; ++i) {
      char name[32];
      snprintf(name, sizeof name, "frames/wiredemo-%04d.png", i);
      if (!frontend::Exists(d[0] / name)) break;
      ++pictures;
      ASSERT_EQ(frontend::ReadAll(d[0] / name), frontend::ReadAll(d[1] / name)) << name;
    }
    EXPECT_EQ(pictures, 140);
  }
}

// --profile: one row a stage, in microseconds a frame and as a share of the
// frame time; the six stages add up to the frame within 5 %, and the table
// does not change the rate line's form.
TEST(WiredemoTime, ProfileStagesAddUpToTheFrame) {
  for (const char *draw : {"wire", "solid", "texture"}) {
    SCOPED_TRACE(draw);
    frontend::Result r =
        frontend::Run(kWiredemo, {"--draw", draw, "--frames", "70", "--profile"}, {}, "");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out.find("70 frames in "), 0u) << r.out;
    const char *const rows[] = {"rotate and project", "clip", "sort and cull", "erase",
                                "draw", "wait for the retrace", "rest of the loop"};
    double sum = 0;
    for (const char *row : rows) {
      size_t at = r.out.find(std::string("\n") + row + " ");
      ASSERT_NE(at, std::string::npos) << row << "\n" << r.out;
      double us = -1, share = -1;
      ASSERT_EQ(sscanf(r.out.c_str() + at + 1 + strlen(row), "%lf %lf%%", &us, &share), 2) << row;
      EXPECT_GE(us, 0.0) << row;
      if (std::string(row) != "rest of the loop") sum += us;
    }
    size_t at = r.out.find("\nframe ");
    ASSERT_NE(at, std::string::npos) << r.out;
    double frame = 0;
    ASSERT_EQ(sscanf(r.out.c_str() + at + 6, "%lf", &frame), 1);
    // The frame time agrees with the rate line's seconds.
    double seconds = 0;
    ASSERT_EQ(sscanf(r.out.c_str(), "70 frames in %lf", &seconds), 1);
    EXPECT_NEAR(frame * 70 / 1e6, seconds, 0.006);
    EXPECT_NEAR(sum, frame, frame * 0.05) << r.out;
  }
}

} // namespace
