// wiredemo: a rotating, depth-cued, anti-aliased wireframe, one page flip a
// frame. It uses the system only through its public operations: the two
// pages of GRAPHICSMODE, WuLines, the polygons and FlipPage, COLOUR ramps,
// the rotation matrices of the vector math, and the 3D stage, which turns
// its objects (meshes of the stage), culls, orders, clips and projects;
// the rest (its objects, the light's levels, erasing, the keyboard loop) is
// its own.
//
//   wiredemo [--object cube|icosahedron|torus] [--frames N]
//            [--erase fill|redraw] [--keep-mode] [--draw wire|solid|texture]
//            [--texture 64|256] [--no-fps] [--profile] [--help]
//
// Keys: arrows change the spin (paused, they turn the object a step), + and -
// zoom, m the drawing (wire, solid, texture), space pauses, Esc or q ends.
// The solid views are solid.h's.
#include <stdio.h>
#include <string.h>

#include "colour/colour.h"
#include "mode/mode.h"
#include "draw.h"
#include "options.h"
#include "pc.h"
#include "profile.h"
#include "solid.h"
#include "wire.h"

namespace {

// What an arrow key changes: the spin, in angle units a frame, or, while
// paused, the pose itself (1/128 of a turn).
const int32_t SPIN_STEP = 2;
const int32_t TURN_STEP = wire::TURN / 128;

int32_t Clamp(int32_t v, int32_t lo, int32_t hi) { return v < lo ? lo : v > hi ? hi : v; }

// The display's frame rate in the mode used: 25.175 MHz dots, 800 dots a
// line, 449 lines a frame. A run whose frames come faster than this by more
// than the measurement's slack was not paced by the retrace.
const double DISPLAY_HZ = 25175000.0 / (800.0 * 449.0);
const double UNPACED_ABOVE = DISPLAY_HZ * 1.05;

// The times of the last frames' flips on the fine clock, for the overlay's
// rate: the mean over the last half second, or over the last STAMPS - 1
// frames when more came in that time.
const int STAMPS = 101;
struct Stamps {
  uint32_t at[STAMPS];
  int count = 0, next = 0;
  void Add(uint32_t t) {
    at[next] = t;
    next = (next + 1) % STAMPS;
    if (count < STAMPS) ++count;
  }
  // "NNN.N fps" into text; nothing while fewer than two flips are known.
  void Rate(char *text, int16_t room) const {
    if (count < 2) return;
    const int newest = (next + STAMPS - 1) % STAMPS;
    int frames = 0;
    while (frames + 1 < count) {
      const uint32_t older = at[(newest + STAMPS - frames - 1) % STAMPS];
      if (at[newest] - older > pc::FINE_HZ / 2 && frames > 0) break;
      ++frames;
    }
    solid::FpsText(frames, at[newest] - at[(newest + STAMPS - frames) % STAMPS], text, room);
  }
};

// The table of --profile: each stage's mean time a frame and its share of
// the frame time measured for the rate line.
void PrintProfile(const wiredemo::Profile &p, int32_t frames, double frame_clocks) {
  if (frames <= 0 || frame_clocks <= 0) return;
  const double us = 1000000.0 / pc::FINE_HZ;
  printf("%-22s %12s %7s\n", "stage", "us a frame", "share");
  double sum = 0;
  for (int s = 0; s < wiredemo::STAGES; ++s) {
    const double each = p.Clocks(s) / frames;
    if (s != static_cast<int>(wiredemo::Stage::Rest)) sum += each;
    printf("%-22s %12.1f %6.1f%%\n", wiredemo::StageName(s), each * us,
           100.0 * each / frame_clocks);
  }
  printf("%-22s %12.1f %6.1f%%\n", "the six stages", sum * us, 100.0 * sum / frame_clocks);
  printf("%-22s %12.1f %6.1f%%\n", "frame", frame_clocks * us, 100.0);
}

struct Controls {
  wire::Spin spin;
  bool paused = false;
  bool quit = false;
  bool next_drawing = false;
};

// One key, with the scan code of an extended key (the key itself then 0).
void Handle(int16_t key, int16_t scan, Controls &c, wire::Pose &pose) {
  const int32_t M = wire::MAX_SPIN;
  if (key == 0) {
    // Left, right, up, down: about y, then about x.
    int32_t yaw = scan == 0x4B ? -1 : scan == 0x4D ? 1 : 0;
    int32_t pitch = scan == 0x48 ? -1 : scan == 0x50 ? 1 : 0;
    if (c.paused) {
      // Paused, the object turns by a step for each key.
      wire::Spin step;
      step.yaw = yaw * TURN_STEP;
      step.pitch = pitch * TURN_STEP;
      step.roll = 0;
      wire::Turn(pose, step);
    } else {
      c.spin.yaw = Clamp(c.spin.yaw + yaw * SPIN_STEP, -M, M);
      c.spin.pitch = Clamp(c.spin.pitch + pitch * SPIN_STEP, -M, M);
    }
    return;
  }
  switch (key) {
  case '+':
  case '=':
    pose.distance = Clamp(pose.distance * 7 / 8, wire::MIN_DISTANCE, wire::MAX_DISTANCE);
    break;
  case '-':
  case '_':
    pose.distance = Clamp(pose.distance * 8 / 7, wire::MIN_DISTANCE, wire::MAX_DISTANCE);
    break;
  case ' ':
    c.paused = !c.paused;
    break;
  case 'm':
  case 'M':
    c.next_drawing = true;
    break;
  case 27:
  case 'q':
  case 'Q':
    c.quit = true;
    break;
  default:
    break;
  }
}

// One line when the heap cannot hold what a view needs, with what the
// platform held back, if anything (on DOS: memory beyond the segment).
void NoMemory(const char *object, const char *what) {
  const char *why = pc::MemoryShortfall();
  fprintf(stderr, "wiredemo: not enough memory for %sthe %s%s%s\n", what, object, why ? ": " : "",
          why ? why : "");
}

// The program's blocks on the heap, given back when it ends. The pages
// share one list of lines when the erase is a fill, which reads a page's
// rows but not its lines: the list is only room to build a frame in.
struct Blocks {
  wire::Model model;
  wire::Frame frame;
  wire::PageContents page[2];
  ~Blocks() {
    if (page[1].lines != page[0].lines) pc::Release(page[1].lines);
    pc::Release(page[0].lines);
    frame.Release();
    wire::Release(model);
  }
};

int Run(const wiredemo::Options &o) {
  Blocks blocks;
  wire::Model &model = blocks.model;
  wire::Frame &frame = blocks.frame;
  wire::PageContents(&page)[2] = blocks.page;
  bool ready = wire::Make(o.object, model) && frame.Init(model);
  // The erase stays as chosen for the whole run (the m key changes the
  // drawing, not the erase).
  const int16_t lists = o.erase == wire::Erase::Redraw ? 2 : 1;
  for (int16_t i = 0; i < lists; ++i) {
    page[i].lines = static_cast<wire::Line *>(
        pc::Allocate(static_cast<size_t>(model.edges) * sizeof(wire::Line)));
    ready = ready && page[i].lines != nullptr;
  }
  if (lists == 1) page[1].lines = page[0].lines;
  if (!ready) {
    NoMemory(o.object, "");
    return 1;
  }

  GRAPHICSMODE mode(_320by400in256);
  // Without its row tables the mode draws nothing.
  if (mode.Length == 0) {
    if (!o.keep_mode) pc::SetVideoMode(0x03);
    NoMemory(o.object, "");
    return 1;
  }
  // The ramps after the mode set, which loads the default palette.
  COLOUR ramp[wire::RAMPS];
  wire::LoadRamps(ramp);
  COLOUR black(0, 1, 0, 0, 0, 0);
  wire::ModeCanvas canvas{mode, ramp, &black};

  // The solid views, set up when first shown.
  solid::View view;
  bool view_ready = false;
  wiredemo::Draw drawing = o.draw;
  char fps[16] = "";
  Stamps stamps;

  wire::Pose pose = wire::StartPose();
  Controls controls;
  int32_t frames = o.frames > 0 ? o.frames : pc::Headless() ? wiredemo::HEADLESS_FRAMES : 0;
  // The run's time on the fine clock, summed a frame at a time (so that the
  // clock's wrap after an hour does no harm), and the time at the first
  // flip, from which the rate is taken: the first frame begins anywhere in
  // the display's frame.
  wiredemo::Profile &profile = wiredemo::profile;
  profile.on = o.profile;
  const uint32_t start = pc::FineClock();
  uint32_t last = start;
  double elapsed = 0, first_flip = 0;
  profile.Start();
  int32_t done = 0;
  while (frames == 0 || done < frames) {
    // At most one key a frame, so that a scripted run sees each in turn;
    // the loop never waits for one.
    if (pc::KeyReady()) {
      int16_t key = pc::GetKey();
      int16_t scan = key == 0 ? pc::GetKey() : 0;
      Handle(key, scan, controls, pose);
      if (controls.quit) break;
    }
    if (controls.next_drawing) {
      controls.next_drawing = false;
      drawing = drawing == wiredemo::Draw::Wire    ? wiredemo::Draw::Solid
                : drawing == wiredemo::Draw::Solid ? wiredemo::Draw::Texture
                                                   : wiredemo::Draw::Wire;
      for (wire::PageContents &p : page) {
        p.fresh = true;
        p.top = 0;
        p.bottom = wire::HEIGHT - 1;
      }
      view.Forget();
    }
    if (!controls.paused) wire::Turn(pose, controls.spin);
    if (o.fps) stamps.Rate(fps, sizeof fps);
    profile.Lap(wiredemo::Stage::Rest);
    if (drawing == wiredemo::Draw::Wire) {
      wire::DrawFrame(canvas, page[mode.Page & 1], frame, pose, o.erase);
    } else {
      if (!view_ready && !(view_ready = view.Init(model, o.texture))) {
        if (!o.keep_mode) pc::SetVideoMode(0x03);
        NoMemory(o.object, o.texture == solid::LARGE ? "the faces and the 256 x 256 texture of "
                                                     : "the faces of ");
        return 1;
      }
      view.Show(mode, pose, drawing == wiredemo::Draw::Texture, o.fps ? fps : nullptr);
    }
    mode.FlipPage();
    profile.Lap(wiredemo::Stage::Retrace);
    const uint32_t now = pc::FineClock();
    elapsed += now - last;
    last = now;
    stamps.Add(now);
    if (++done == 1) first_flip = elapsed;
    profile.Lap(wiredemo::Stage::Rest);
  }

  if (!o.keep_mode) pc::SetVideoMode(0x03);
  // The rate from the first flip to the last, over the frames between; a
  // single frame is taken from the start.
  const double seconds = elapsed / pc::FINE_HZ;
  const double span = done > 1 ? elapsed - first_flip : elapsed;
  const int32_t spanned = done > 1 ? done - 1 : done;
  if (span > 0) {
    const double rate = spanned * static_cast<double>(pc::FINE_HZ) / span;
    printf("%d frames in %.2f s: %.1f frames a second", static_cast<int>(done), seconds, rate);
    if (spanned > 1 && rate > UNPACED_ABOVE)
      printf(", faster than the display's %.1f: the display did not pace the run", DISPLAY_HZ);
    printf("\n");
  } else {
    printf("%d frames in 0.00 s: more than %.1f frames a second\n", static_cast<int>(done),
           done * static_cast<double>(pc::FINE_HZ));
  }
  if (o.profile) PrintProfile(profile, done, done > 0 ? elapsed / done : 0);
  return 0;
}

} // namespace

int main(int argc, char **argv) {
  wiredemo::Options options;
  char message[160];
  switch (wiredemo::Parse(argc, argv, options, message, sizeof message)) {
  case wiredemo::Parsed::Run:
    return Run(options);
  case wiredemo::Parsed::Help:
    fputs(wiredemo::USAGE, stdout);
    return 0;
  default:
    fprintf(stderr, "wiredemo: %s\n", message);
    return 2;
  }
}
