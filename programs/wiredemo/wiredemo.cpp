// wiredemo: a rotating, depth-cued, anti-aliased wireframe, one page flip a
// frame. It uses the system only through its public operations: the two
// pages of GRAPHICSMODE, WuLine and FlipPage, COLOUR ramps, and the
// rotation matrices and Multiply of the vector math; the rest (projection,
// clipping, erasing, the keyboard loop) is its own.
//
//   wiredemo [--object cube|icosahedron|torus] [--frames N]
//            [--erase fill|redraw] [--keep-mode] [--draw wire|solid|texture]
//            [--no-fps] [--help]
//
// Keys: arrows change the spin, + and - zoom, m the drawing (wire, solid,
// texture), space pauses, Esc or q ends. The solid views are solid.h's.
#include <stdio.h>
#include <string.h>

#include "colour/colour.h"
#include "mode/mode.h"
#include "options.h"
#include "pc.h"
#include "solid.h"
#include "wire.h"

namespace {

// What one page holds from the frame drawn on it last: its lines (to draw
// again in black) and the rows they touched (to fill).
struct PageContents {
  wire::Line *lines = nullptr;
  int16_t count = 0;
  int16_t top = 0, bottom = wire::HEIGHT - 1; // rows to clear; none when top > bottom
};

// Rows a line touches: an x-major line also writes the row below its ends.
void Rows(const wire::Line &l, int16_t &top, int16_t &bottom) {
  int16_t a = l.y0 < l.y1 ? l.y0 : l.y1, b = l.y0 < l.y1 ? l.y1 : l.y0;
  if (b < wire::HEIGHT - 1) ++b;
  if (a < top) top = a;
  if (b > bottom) bottom = b;
}

// The spin in angle units a frame, and its limit.
const int32_t MAX_SPIN = 64;
const int32_t SPIN_STEP = 2;

int32_t Clamp(int32_t v, int32_t lo, int32_t hi) { return v < lo ? lo : v > hi ? hi : v; }

struct Controls {
  int32_t pitch_spin = 6, yaw_spin = 10, roll_spin = 2;
  bool paused = false;
  bool quit = false;
  bool next_drawing = false;
};

// One key, with the scan code of an extended key (the key itself then 0).
void Handle(int16_t key, int16_t scan, Controls &c, wire::Pose &pose) {
  if (key == 0) {
    if (scan == 0x4B) c.yaw_spin = Clamp(c.yaw_spin - SPIN_STEP, -MAX_SPIN, MAX_SPIN);
    if (scan == 0x4D) c.yaw_spin = Clamp(c.yaw_spin + SPIN_STEP, -MAX_SPIN, MAX_SPIN);
    if (scan == 0x48) c.pitch_spin = Clamp(c.pitch_spin - SPIN_STEP, -MAX_SPIN, MAX_SPIN);
    if (scan == 0x50) c.pitch_spin = Clamp(c.pitch_spin + SPIN_STEP, -MAX_SPIN, MAX_SPIN);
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

int Run(const wiredemo::Options &o) {
  wire::Model model;
  wire::Frame frame;
  PageContents page[2];
  bool ready = wire::Make(o.object, model) && frame.Init(model);
  for (PageContents &p : page) {
    p.lines = static_cast<wire::Line *>(
        pc::Allocate(static_cast<size_t>(model.edges) * sizeof(wire::Line)));
    ready = ready && p.lines != nullptr;
  }
  if (!ready) {
    fprintf(stderr, "wiredemo: not enough memory for the %s\n", o.object);
    return 1;
  }

  GRAPHICSMODE mode(_320by400in256);
  // The ramps after the mode set, which loads the default palette.
  COLOUR ramp[wire::RAMPS];
  for (int16_t k = 0; k < wire::RAMPS; ++k) {
    int16_t peak = static_cast<int16_t>(63 - k * (63 - 14) / (wire::RAMPS - 1));
    ramp[k].Set(static_cast<int16_t>(wire::FIRST_RAMP + k * wire::LEVELS), wire::LEVELS,
                wire::INTENSITY_BITS, static_cast<int16_t>(peak / 2), peak,
                static_cast<int16_t>(peak * 3 / 4));
  }
  // Every level of this one-level ramp is colour 0, the background.
  COLOUR black(0, 1, 0, 0, 0, 0);

  // The solid views, set up when first shown.
  solid::View view;
  bool view_ready = false;
  wiredemo::Draw drawing = o.draw;
  int32_t since_change = 0; // frames since the drawing changed
  char fps[16] = "";
  int32_t fps_frames = 0, fps_start = pc::Clock();

  wire::Pose pose;
  pose.pitch = 300;
  Controls controls;
  int32_t frames = o.frames > 0 ? o.frames : pc::Headless() ? wiredemo::HEADLESS_FRAMES : 0;
  const int32_t start = pc::Clock();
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
      since_change = 0;
      for (PageContents &c : page) {
        c.count = 0;
        c.top = 0;
        c.bottom = wire::HEIGHT - 1;
      }
      view.Forget();
    }
    if (!controls.paused) {
      pose.pitch = (pose.pitch + controls.pitch_spin + wire::TURN) % wire::TURN;
      pose.yaw = (pose.yaw + controls.yaw_spin + wire::TURN) % wire::TURN;
      pose.roll = (pose.roll + controls.roll_spin + wire::TURN) % wire::TURN;
    }

    if (drawing != wiredemo::Draw::Wire) {
      if (!view_ready && !(view_ready = view.Init(model, frame))) {
        if (!o.keep_mode) pc::SetVideoMode(0x03);
        fprintf(stderr, "wiredemo: not enough memory for the faces of the %s\n", o.object);
        return 1;
      }
      // The rate over the last 16 frames or so.
      if (++fps_frames == 16) {
        const int32_t now = pc::Clock();
        solid::FpsText(fps_frames, now - fps_start, fps, sizeof fps);
        fps_frames = 0;
        fps_start = now;
      }
      view.Show(mode, pose, drawing == wiredemo::Draw::Texture, o.fps ? fps : nullptr);
      mode.FlipPage();
      ++done;
      ++since_change;
      continue;
    }

    // Erase what this page showed two frames ago.
    PageContents &p = page[mode.Page & 1];
    if (o.erase == wiredemo::Erase::Redraw) {
      for (int16_t i = 0; i < p.count; ++i)
        mode.WuLine(p.lines[i].x0, p.lines[i].y0, p.lines[i].x1, p.lines[i].y1, &black);
    }
    if (p.top <= p.bottom && (o.erase == wiredemo::Erase::Fill || since_change < 2)) {
      // The whole page, the first time, as the mode set leaves the end of
      // the second page as it found it.
      mode.MAPMASK(15);
      pc::FarFill(pc::VIDEO_SEGMENT, static_cast<uint16_t>(mode.Offset + p.top * 80), 0,
                  static_cast<uint16_t>((p.bottom - p.top + 1) * 80));
    }

    p.count = frame.Build(pose, p.lines);
    p.top = wire::HEIGHT;
    p.bottom = -1;
    for (int16_t i = 0; i < p.count; ++i) {
      const wire::Line &l = p.lines[i];
      mode.WuLine(l.x0, l.y0, l.x1, l.y1, &ramp[l.ramp]);
      Rows(l, p.top, p.bottom);
    }
    mode.FlipPage();
    ++done;
    ++since_change;
  }
  const int32_t ticks = pc::Clock() - start;

  if (!o.keep_mode) pc::SetVideoMode(0x03);
  // The tick clock runs at 1193182 / 65536 ticks a second.
  double seconds = ticks * 65536.0 / 1193182.0;
  if (ticks > 0)
    printf("%d frames in %.2f s: %.1f frames a second\n", static_cast<int>(done), seconds,
           done / seconds);
  else
    printf("%d frames in 0.00 s: more than %.1f frames a second\n", static_cast<int>(done),
           done * 1193182.0 / 65536.0);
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
