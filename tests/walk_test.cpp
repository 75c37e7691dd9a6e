// The asset tool and the walk-through, run end to end: mkscene's output and
// its bad input, walk's frames against the same frames drawn here, and its
// bad scene files.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <map>

#include "fixture.h"
#include "frontend_run.h"
#include "math/extended.h"
#include "stage/scenefile.h"
#include "stage/stage.h"
#include "vga/state.h"

namespace {

const char *const kWalk = WALK_PATH;
const char *const kMkscene = MKSCENE_PATH;

std::string Slurp(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void Put(const std::string &path, const std::string &text) { std::ofstream(path) << text; }

TEST(Mkscene, TheSameSourcesGiveTheSameBytes) {
  frontend::ScratchDir d;
  const std::string obj = std::string(SCENE_SOURCES) + "/room.obj";
  for (const char *name : {"a.scn", "b.scn"}) {
    frontend::Result r = frontend::Run(kMkscene, {obj, d / name}, {}, "");
    ASSERT_EQ(r.status, 0) << r.err;
  }
  const std::string a = Slurp(d / "a.scn");
  EXPECT_GT(a.size(), 1000u);
  EXPECT_EQ(a, Slurp(d / "b.scn"));
  EXPECT_EQ(a, Slurp(ROOM_SCENE)) << "the build's scene";
  SCENE scene;
  char message[160];
  ASSERT_EQ(LoadScene(scene, (d / "a.scn").c_str(), message, sizeof message), SCENESTATUS::Ok)
      << message;
  EXPECT_EQ(scene.Objects, 2) << "the room and the spinner";
  EXPECT_GT(scene.Nodes, 0);
  EXPECT_EQ(scene.Textures, 4);
}

TEST(Mkscene, BadInputIsNamedWithItsLine) {
  const std::string head = "mtllib m.mtl\nv 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nv 0.5 0.2 0\n"
                           "v 0 0 1\nv 0.5 0.5 0.5\no room\nusemtl plain\n";
  struct Case {
    const char *what, *obj, *mtl, *says;
  } cases[] = {
      {"a bad index", "f 1 2 3\nf 1 2 40\n", "newmtl plain\nKd 1 0 0\n", "in.obj:12: a vertex index"},
      {"nine corners", "f 1 2 3 4 1 2 3 4 1\n", "newmtl plain\nKd 1 0 0\n", "in.obj:11: a face of 9"},
      {"not convex", "f 1 2 5 4\n", "newmtl plain\nKd 1 0 0\n", "in.obj:11: a face that is not convex"},
      {"not planar", "f 1 2 3 7\n", "newmtl plain\nKd 1 0 0\n", "in.obj:11: a face that is not planar"},
      {"a missing texture", "f 1 2 3\n", "newmtl plain\nKd 1 1 1\nmap_Kd gone.png\n",
       "m.mtl:3: texture"},
      {"a missing MTL", "f 1 2 3\n", nullptr, "in.obj:1: its material library"},
  };
  for (const Case &c : cases) {
    frontend::ScratchDir d;
    Put(d / "in.obj", head + c.obj);
    if (c.mtl) Put(d / "m.mtl", c.mtl);
    frontend::Result r = frontend::Run(kMkscene, {d / "in.obj", d / "out.scn"}, {}, "");
    EXPECT_EQ(r.status, 2) << c.what << ": " << r.err;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << c.what << ": " << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << c.what << ": " << r.err;
  }
}

TEST(WalkRun, BadScenesEndWithOneLine) {
  frontend::ScratchDir d;
  std::string good = Slurp(ROOM_SCENE);
  Put(d / "short.scn", good.substr(0, 100));
  std::string version = good;
  version[4] = 7;
  Put(d / "version.scn", version);
  struct Case {
    std::string file, says;
  } cases[] = {{d / "none.scn", "cannot open"},
               {d / "short.scn", "bytes, but"},
               {d / "version.scn", "version 7"}};
  for (const Case &c : cases) {
    frontend::Result r = frontend::Run(kWalk, {"--scene", c.file, "--frames", "2"}, {}, "");
    EXPECT_EQ(r.status, 2) << c.file;
    EXPECT_EQ(r.err.find("walk: " + c.file + ": "), 0u) << r.err;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
  }
}

// Started from any directory, walk finds its default scene beside itself,
// and a scene named there by a relative name; one missing from both places
// is still refused.
TEST(WalkRun, TheDefaultSceneIsFoundBesideTheProgram) {
  frontend::ScratchDir d;
  const std::string cd = "cd '" + std::string(d / "") + "' && exec '" + kWalk + "' --frames 2";
  for (const char *args : {"", " --scene SMALL.SCN"}) {
    frontend::Result r = frontend::Run("/bin/sh", {"-c", cd + args}, {}, "");
    EXPECT_EQ(r.status, 0) << args << ": " << r.err;
  }
  frontend::Result r = frontend::Run("/bin/sh", {"-c", cd + " --scene NONE.SCN"}, {}, "");
  EXPECT_EQ(r.status, 2) << r.err;
  EXPECT_NE(r.err.find("NONE.SCN: cannot open"), std::string::npos) << r.err;
}

class WalkFrames : public fixture::AdapterTest {};

REAL Radians(int32_t units) {
  return ToReal(pc::EXTENDED(units) * pc::EXTENDED(6.283185307179586) / pc::EXTENDED(4096));
}

// Two steps ahead and a turn to the right, by the keys, then two frames
// more: the snapshot's pages are the last two frames as drawn here.
TEST_F(WalkFrames, KeysWalkAndTurnAsPredicted) {
  struct Case {
    const char *shading;
    SHADING as;
  } cases[] = {{"textured", SHADING::Textured}, {"gouraud", SHADING::Gouraud}, {"flat", SHADING::Flat}};
  for (const Case &c : cases) {
    frontend::ScratchDir d;
    const std::string keys("\0H\0H\0M", 6);
    frontend::Result r = frontend::Run(
        kWalk, {"--scene", ROOM_SCENE, "--frames", "5", "--keep-mode", "--shading", c.shading},
        {{"VGA_STATE", d / "state.snap"}}, keys);
    ASSERT_EQ(r.status, 0) << r.err;
    vga::State got;
    std::string error;
    ASSERT_TRUE(vga::ReadStateFile(d / "state.snap", got, error)) << error;

    adapter = std::make_unique<vga::Adapter>();
    host::Bind(adapter.get());
    SCENE scene;
    char message[160];
    ASSERT_EQ(LoadScene(scene, ROOM_SCENE, message, sizeof message), SCENESTATUS::Ok);
    STAGE stage;
    ASSERT_TRUE(stage.Init(&scene));
    stage.Shading = c.as;
    fixture::TestMode mode;
    stage.LoadPalette();
    const REAL z[5] = {-4.25f, -4.0f, -4.0f, -4.0f, -4.0f};
    const int32_t yaw[5] = {0, 0, 64, 64, 64};
    const std::string line = std::string(" ") + c.shading;
    for (int f = 0; f < 5; ++f) {
      CAMERA camera;
      camera.Position.Set(0, 1.6f, z[f]);
      camera.Yaw = Radians(yaw[f]);
      stage.Advance();
      stage.Show(mode, camera);
      mode.OutText(0, 0, line.c_str(), 15, 0);
      mode.FlipPage();
    }
    const vga::State &want = adapter->state();
    for (uint32_t page : {0u, 0x8000u}) {
      int wrong = 0;
      for (int p = 0; p < 4; ++p)
        for (uint32_t o = page; o < page + 32000; ++o)
          wrong += got.planes[p][o] != want.planes[p][o];
      EXPECT_EQ(wrong, 0) << c.shading << " page " << page;
    }
    EXPECT_EQ(memcmp(got.dac, want.dac, sizeof got.dac), 0) << c.shading << ": the scene's ramps";
  }
}

// --profile: one row a step, in microseconds a frame and as a share of the
// frame; the six steps add up to the frame within 5 %, the frame agrees with
// the rate line's seconds (its BIOS ticks are 55 ms apart), and the frames
// drawn are those of a run without it (both without the overlay, which shows
// each run's own rate).
TEST(WalkRun, ProfileStepsAddUpToTheFrame) {
  for (const char *shading : {"textured", "gouraud", "flat"}) {
    SCOPED_TRACE(shading);
    frontend::ScratchDir d;
    std::vector<std::string> args = {"--scene", ROOM_SCENE, "--frames", "40", "--record",
                                     "--keep-mode", "--no-rate", "--shading", shading};
    frontend::Result plain = frontend::Run(kWalk, args, {{"VGA_STATE", d / "plain.snap"}}, "");
    args.push_back("--profile");
    frontend::Result r = frontend::Run(kWalk, args, {{"VGA_STATE", d / "profiled.snap"}}, "");
    ASSERT_EQ(plain.status, 0) << plain.err;
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out.find("40 frames in "), 0u) << r.out;
    vga::State plain_state, profiled_state;
    std::string error;
    ASSERT_TRUE(vga::ReadStateFile(d / "plain.snap", plain_state, error)) << error;
    ASSERT_TRUE(vga::ReadStateFile(d / "profiled.snap", profiled_state, error)) << error;
    EXPECT_TRUE(memcmp(plain_state.planes, profiled_state.planes, sizeof plain_state.planes) == 0 &&
                memcmp(plain_state.dac, profiled_state.dac, sizeof plain_state.dac) == 0)
        << "the frames drawn differ with --profile";
    const char *const rows[] = {"transform", "order and cull", "clip", "project",
                                "shade and draw", "wait for the retrace", "rest of the loop"};
    double sum = 0;
    for (const char *row : rows) {
      const size_t at = r.out.find(std::string("\n") + row + " ");
      ASSERT_NE(at, std::string::npos) << row << "\n" << r.out;
      double us = -1, share = -1;
      ASSERT_EQ(sscanf(r.out.c_str() + at + 1 + strlen(row), "%lf %lf%%", &us, &share), 2) << row;
      EXPECT_GE(us, 0.0) << row;
      if (std::string(row) != "rest of the loop") sum += us;
    }
    // The parts of "shade and draw" add up to it (each rounded to 0.1 us),
    // and only the kinds of drawing the shading uses take time.
    std::map<std::string, double> part;
    for (const char *row : {"- clear", "- light and levels", "- perspective", "- affine",
                            "- Gouraud", "- flat", "- the rate line", "shade and draw"}) {
      const size_t at = r.out.find(std::string("\n") + row + " ");
      ASSERT_NE(at, std::string::npos) << row << "\n" << r.out;
      double us = -1;
      ASSERT_EQ(sscanf(r.out.c_str() + at + 1 + strlen(row), "%lf", &us), 1) << row;
      EXPECT_GE(us, 0.0) << row;
      part[row] = us;
    }
    EXPECT_NEAR(part["- clear"] + part["- light and levels"] + part["- perspective"] +
                    part["- affine"] + part["- Gouraud"] + part["- flat"] +
                    part["- the rate line"],
                part["shade and draw"], 0.45)
        << r.out;
    const std::string kind = shading;
    EXPECT_EQ(part["- perspective"] > 0, kind == "textured") << r.out;
    EXPECT_EQ(part["- Gouraud"] > 0, kind != "flat") << r.out;
    EXPECT_EQ(part["- flat"] > 0, kind == "flat") << r.out;
    if (kind != "textured") {
      EXPECT_EQ(part["- affine"], 0.0) << r.out;
    }
    const size_t at = r.out.find("\nframe ");
    ASSERT_NE(at, std::string::npos) << r.out;
    double frame = 0, seconds = 0;
    ASSERT_EQ(sscanf(r.out.c_str() + at + 6, "%lf", &frame), 1);
    ASSERT_EQ(sscanf(r.out.c_str(), "40 frames in %lf", &seconds), 1);
    EXPECT_NEAR(frame * 40 / 1e6, seconds, 0.06);
    EXPECT_GT(frame, 0.0);
    EXPECT_NEAR(sum, frame, frame * 0.05) << r.out;
  }
}

} // namespace
