// walk: a walk through a scene of the 3D stage.
//
//   walk [--scene FILE] [--frames N] [--record] [--shading flat|gouraud|textured]
//        [--order tree|sort] [--perspective N] [--no-rate] [--keep-mode] [--profile]
//        [--help]
//
// Keys: left and right turn, up and down walk, Page Up and Page Down look up
// and down, m changes the shading, Esc or q ends. With --record the camera
// follows a fixed tour instead (Esc still ends), so that every run shows the
// same frames: for pictures and timings. --profile ends with a table of
// where the frames' time went, step by step (the stage's STEPCLOCK).
#include <stdio.h>
#include <string.h>

#include "math/extended.h"
#include "mode/mode.h"
#include "pc.h"
#include "stage/scenefile.h"
#include "stage/stage.h"

namespace {

const char USAGE[] =
    "usage: walk [--scene FILE] [--frames N] [--record] [--shading flat|gouraud|textured]\n"
    "            [--order tree|sort] [--perspective N] [--no-rate] [--keep-mode] [--profile]\n"
    "A walk through a scene (ROOM.SCN by default) of the 3D stage. --frames ends\n"
    "after N frames (140 headless); --record follows a fixed tour; --perspective\n"
    "divides every N pixels (16; 0: affine); --keep-mode stays in the mode;\n"
    "--profile ends with the time of each step of a frame.\n"
    "Keys: arrows turn and walk, Page Up and Down look, m the shading, Esc or q ends.\n";

const int32_t HEADLESS_FRAMES = 140;
const int32_t TURN = 4096;      // angle units a turn
const int32_t TURN_STEP = 64;   // a key's turn
const int32_t LOOK_STEP = 32;   // a key's look up or down
const int32_t LOOK_MOST = 512;  // an eighth of a turn up or down
const REAL WALK_STEP = 0.25f;   // a key's step, in scene units
const REAL EYE = 1.6f;          // the eye's height above the floor
const REAL MARGIN = 0.3f;       // the nearest the eye comes to the room's walls

struct Options {
  const char *scene = "ROOM.SCN";
  int32_t frames = 0;
  bool record = false;
  bool keep_mode = false;
  bool rate = true; // the rate line at the top
  bool profile = false;
  SHADING shading = SHADING::Textured;
  ORDER order = ORDER::Tree;
  int32_t run = 16; // the perspective divide every run pixels; 0: affine
};

bool Number(const char *text, int32_t &out) {
  if (*text == 0) return false;
  int32_t v = 0;
  for (; *text; ++text) {
    if (*text < '0' || *text > '9' || v > 100000000) return false;
    v = v * 10 + (*text - '0');
  }
  out = v;
  return true;
}

// 0: run; 1: help shown; 2: bad arguments (said on standard error).
int Parse(int argc, char **argv, Options &o) {
  for (int i = 1; i < argc; ++i) {
    const char *a = argv[i];
    const char *value = i + 1 < argc ? argv[i + 1] : nullptr;
    if (strcmp(a, "--help") == 0) {
      fputs(USAGE, stdout);
      return 1;
    } else if (strcmp(a, "--record") == 0) {
      o.record = true;
    } else if (strcmp(a, "--no-rate") == 0) {
      o.rate = false;
    } else if (strcmp(a, "--profile") == 0) {
      o.profile = true;
    } else if (strcmp(a, "--keep-mode") == 0) {
      o.keep_mode = true;
    } else if (strcmp(a, "--scene") == 0 && value) {
      o.scene = value;
      ++i;
    } else if (strcmp(a, "--frames") == 0 && value) {
      if (!Number(value, o.frames) || o.frames < 1 || o.frames > 1000000) {
        fprintf(stderr, "walk: --frames wants 1 to 1000000\n");
        return 2;
      }
      ++i;
    } else if (strcmp(a, "--shading") == 0 && value) {
      if (strcmp(value, "flat") == 0) o.shading = SHADING::Flat;
      else if (strcmp(value, "gouraud") == 0) o.shading = SHADING::Gouraud;
      else if (strcmp(value, "textured") == 0) o.shading = SHADING::Textured;
      else {
        fprintf(stderr, "walk: --shading wants flat, gouraud or textured\n");
        return 2;
      }
      ++i;
    } else if (strcmp(a, "--perspective") == 0 && value) {
      if (!Number(value, o.run) || o.run > 64) {
        fprintf(stderr, "walk: --perspective wants 0 (affine) to 64\n");
        return 2;
      }
      ++i;
    } else if (strcmp(a, "--order") == 0 && value) {
      if (strcmp(value, "tree") == 0) o.order = ORDER::Tree;
      else if (strcmp(value, "sort") == 0) o.order = ORDER::Sort;
      else {
        fprintf(stderr, "walk: --order wants tree or sort\n");
        return 2;
      }
      ++i;
    } else {
      fprintf(stderr, "walk: unknown or incomplete argument (see --help)\n");
      return 2;
    }
  }
  return 0;
}

struct Walker {
  int32_t yaw = 0, pitch = 0;
  POINT at = POINT(0, EYE, -4.5f);
  bool quit = false;
  bool next_shading = false;
};

REAL Radians(int32_t Units) {
  return ToReal(pc::EXTENDED(Units) * pc::EXTENDED(6.283185307179586) / pc::EXTENDED(TURN));
}

// A step along the ground the way the camera faces.
void Step(Walker &w, REAL Amount) {
  CAMERA flat;
  flat.Yaw = Radians(w.yaw);
  const VECTOR ahead = flat.Ahead();
  w.at.v[0] = ToReal(pc::EXTENDED(w.at.v[0]) + pc::EXTENDED(ahead.v[0]) * Amount);
  w.at.v[2] = ToReal(pc::EXTENDED(w.at.v[2]) + pc::EXTENDED(ahead.v[2]) * Amount);
}

void Handle(int16_t key, int16_t scan, Walker &w) {
  if (key == 0) {
    if (scan == 0x4B) w.yaw = (w.yaw - TURN_STEP + TURN) % TURN;
    if (scan == 0x4D) w.yaw = (w.yaw + TURN_STEP) % TURN;
    if (scan == 0x48) Step(w, WALK_STEP);
    if (scan == 0x50) Step(w, -WALK_STEP);
    if (scan == 0x49 && w.pitch + LOOK_STEP <= LOOK_MOST) w.pitch += LOOK_STEP;
    if (scan == 0x51 && w.pitch - LOOK_STEP >= -LOOK_MOST) w.pitch -= LOOK_STEP;
    return;
  }
  if (key == 'm' || key == 'M') w.next_shading = true;
  if (key == 27 || key == 'q' || key == 'Q') w.quit = true;
}

// The tour: a turn on the spot, then a walk round the pillars.
void Tour(int32_t frame, Walker &w) {
  const int32_t phase = frame % 400;
  if (phase < 100) w.yaw = (w.yaw + 8) % TURN;
  else if (phase < 200) Step(w, 0.04f);
  else if (phase < 300) w.yaw = (w.yaw + TURN - 6) % TURN;
  else Step(w, -0.04f);
}

void Keep(POINT &at, const POINT &low, const POINT &high) {
  for (int c = 0; c < 3; c += 2) {
    const REAL lo = ToReal(pc::EXTENDED(low.v[c]) + MARGIN);
    const REAL hi = ToReal(pc::EXTENDED(high.v[c]) - MARGIN);
    if (at.v[c] < lo) at.v[c] = lo;
    if (at.v[c] > hi) at.v[c] = hi;
  }
}

void RateText(int32_t frames, int32_t ticks, char *text, size_t room) {
  if (ticks <= 0) {
    snprintf(text, room, "---.- fps");
    return;
  }
  // 32-bit arithmetic (no 64-bit division on DOS): frames is at most 16.
  const int32_t tenths = frames * 11931820 / ticks / 65536;
  snprintf(text, room, "%3ld.%ld fps", static_cast<long>(tenths / 10), static_cast<long>(tenths % 10));
}

const char *ShadingName(SHADING s) {
  return s == SHADING::Flat ? "flat" : s == SHADING::Gouraud ? "gouraud" : "textured";
}

// The table of --profile: each step's mean time a frame and its share of the
// frame (the whole loop's time over its frames). The page's clear and the
// overlay count as drawing; the moving objects' turn as transform. The rows
// under "shade and draw" are its parts (not added again): the clear, the
// light and the corners' levels, the faces by how they are drawn, and the
// rate line (its text made and drawn).
// The steps of a row, a bit each (bit k: step k).
constexpr uint16_t Bit(STEP s) { return static_cast<uint16_t>(1u << static_cast<int>(s)); }
struct Row {
  const char *name;
  uint16_t steps;
  bool part;
};
const Row ROWS[] = {{"transform", Bit(STEP::Transform), false},
                    {"order and cull", Bit(STEP::Order), false},
                    {"clip", Bit(STEP::Clip), false},
                    {"project", Bit(STEP::Project), false},
                    {"shade and draw",
                     static_cast<uint16_t>(Bit(STEP::Clear) | Bit(STEP::Shade) | Bit(STEP::Draw) |
                                           Bit(STEP::Perspective) | Bit(STEP::Affine) |
                                           Bit(STEP::Shaded) | Bit(STEP::Overlay)),
                     false},
                    {"- clear", Bit(STEP::Clear), true},
                    {"- light and levels", Bit(STEP::Shade), true},
                    {"- perspective", Bit(STEP::Perspective), true},
                    {"- affine", Bit(STEP::Affine), true},
                    {"- Gouraud", Bit(STEP::Shaded), true},
                    {"- flat", Bit(STEP::Draw), true},
                    {"- the rate line", Bit(STEP::Overlay), true},
                    {"wait for the retrace", Bit(STEP::Wait), false},
                    {"rest of the loop", Bit(STEP::Rest), false}};
const int ROW_COUNT = sizeof ROWS / sizeof ROWS[0];

void PrintProfile(const STEPCLOCK &c, int32_t frames, double frame_clocks) {
  if (frames <= 0 || frame_clocks <= 0) return;
  const double us = 1000000.0 / pc::FINE_HZ;
  printf("%-22s %12s %7s\n", "step", "us a frame", "share");
  double sum = 0;
  for (int r = 0; r < ROW_COUNT; ++r) {
    double each = 0;
    for (int k = 0; k < STAGE_STEPS; ++k)
      if (ROWS[r].steps >> k & 1) each += c.Total(static_cast<STEP>(k));
    each /= frames;
    if (r != ROW_COUNT - 1 && !ROWS[r].part) sum += each;
    printf("%-22s %12.1f %6.1f%%\n", ROWS[r].name, each * us, 100.0 * each / frame_clocks);
  }
  printf("%-22s %12.1f %6.1f%%\n", "the six steps", sum * us, 100.0 * sum / frame_clocks);
  printf("%-22s %12.1f %6.1f%%\n", "frame", frame_clocks * us, 100.0);
}

int Run(const Options &o) {
  SCENE scene;
  char message[160];
  const SCENESTATUS status = LoadScene(scene, o.scene, message, sizeof message);
  if (status != SCENESTATUS::Ok) {
    fprintf(stderr, "walk: %s\n", message);
    return status == SCENESTATUS::NoMemory ? 1 : 2;
  }
  STAGE stage;
  if (!stage.Init(&scene)) {
    fprintf(stderr, "walk: not enough memory for the scene's frame\n");
    return 1;
  }
  stage.Shading = o.shading;
  stage.Ordering = o.order;
  stage.PerspectiveRun = static_cast<int16_t>(o.run);
  // The room's bounds keep the walker inside.
  POINT low = scene.Vertex[0], high = scene.Vertex[0];
  for (uint16_t i = 0; i < scene.Object[0].Vertices; ++i)
    for (int c = 0; c < 3; ++c) {
      if (scene.Vertex[i].v[c] < low.v[c]) low.v[c] = scene.Vertex[i].v[c];
      if (scene.Vertex[i].v[c] > high.v[c]) high.v[c] = scene.Vertex[i].v[c];
    }

  GRAPHICSMODE mode(_320by400in256);
  if (mode.Length == 0) {
    if (!o.keep_mode) pc::SetVideoMode(0x03);
    fprintf(stderr, "walk: not enough memory for the display\n");
    return 1;
  }
  stage.LoadPalette();

  Walker w;
  CAMERA camera;
  char rate[24] = "";
  char line[48];
  int32_t rate_frames = 0, rate_start = pc::Clock();
  const int32_t frames = o.frames > 0 ? o.frames : pc::Headless() ? HEADLESS_FRAMES : 0;
  const int32_t start = pc::Clock();
  int32_t done = 0;
  stage.Clock.On = o.profile;
  const uint32_t fine_start = o.profile ? pc::FineClock() : 0;
  stage.Clock.Start();
  while (frames == 0 || done < frames) {
    if (pc::KeyReady()) {
      const int16_t key = pc::GetKey();
      const int16_t scan = key == 0 ? pc::GetKey() : 0;
      if (o.record) {
        if (key == 27 || key == 'q' || key == 'Q') w.quit = true;
      } else {
        Handle(key, scan, w);
      }
      if (w.quit) break;
    }
    if (o.record) Tour(done, w);
    if (w.next_shading) {
      w.next_shading = false;
      stage.Shading = stage.Shading == SHADING::Flat      ? SHADING::Gouraud
                      : stage.Shading == SHADING::Gouraud ? SHADING::Textured
                                                          : SHADING::Flat;
    }
    Keep(w.at, low, high);
    camera.Position = w.at;
    camera.Yaw = Radians(w.yaw);
    camera.Pitch = Radians(w.pitch);
    stage.Clock.Lap(STEP::Rest);
    stage.Advance();
    stage.Show(mode, camera);
    if (++rate_frames == 16) {
      const int32_t now = pc::Clock();
      RateText(rate_frames, now - rate_start, rate, sizeof rate);
      rate_frames = 0;
      rate_start = now;
    }
    snprintf(line, sizeof line, "%s %s", rate, ShadingName(stage.Shading));
    if (o.rate) mode.OutText(0, 0, line, 15, 0);
    stage.Clock.Lap(STEP::Overlay);
    mode.FlipPage();
    stage.Clock.Lap(STEP::Wait);
    ++done;
  }
  stage.Clock.Lap(STEP::Rest);
  const uint32_t fine_clocks = o.profile ? pc::FineClock() - fine_start : 0;
  const int32_t ticks = pc::Clock() - start;
  if (!o.keep_mode) pc::SetVideoMode(0x03);
  const double seconds = ticks * 65536.0 / 1193182.0;
  if (done == 0)
    printf("0 frames: the walk ended before its first frame\n");
  else if (ticks > 0)
    printf("%ld frames in %.2f s: %.1f frames a second\n", static_cast<long>(done), seconds,
           done / seconds);
  else
    printf("%ld frames in 0.00 s: more than %.1f frames a second\n", static_cast<long>(done),
           done * 1193182.0 / 65536.0);
  if (o.profile && done > 0) PrintProfile(stage.Clock, done, static_cast<double>(fine_clocks) / done);
  return 0;
}

} // namespace

int main(int argc, char **argv) {
  Options options;
  const int parsed = Parse(argc, argv, options);
  if (parsed == 1) return 0;
  if (parsed == 2) return 2;
  return Run(options);
}
