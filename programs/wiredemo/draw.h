// One frame of wiredemo on one page: what the page showed last is erased,
// then the new frame is built and drawn. The drawing goes through a canvas,
// so that the same steps run on the display mode (the program) and on a
// plain byte buffer (the benchmark's baseline). A canvas has
//   void Lines(const wire::Line *l, int16_t n);   the lines, each in its ramp
//   void Unlines(const wire::Line *l, int16_t n); the same pixels in colour 0
//   void ClearRows(int16_t top, int16_t bottom);  those rows, every plane, to 0
#ifndef PROGRAMS_WIREDEMO_DRAW_H
#define PROGRAMS_WIREDEMO_DRAW_H

#include <stdint.h>

#include "colour/colour.h"
#include "mode/mode.h"
#include "pc.h"
#include "profile.h"
#include "wire.h"

namespace wire {

// How the drawing page is cleared before a frame: a block fill of the rows
// its last frame touched (Map Mask 15 on the VGA), or its last lines drawn
// again in colour 0.
enum class Erase { Fill, Redraw };

// Rows top to bottom of the drawing page, every plane, to colour 0: one
// Map Mask write and one block fill (the rows are consecutive bytes).
inline void ClearRows(GRAPHICSMODE &mode, int16_t top, int16_t bottom) {
  mode.MAPMASK(15);
  pc::FarFill(pc::VIDEO_SEGMENT, static_cast<uint16_t>(mode.Offset + top * (WIDTH / 4)), 0,
              static_cast<uint16_t>((bottom - top + 1) * (WIDTH / 4)));
}

// What one page holds from the frame drawn on it last: its lines (to draw
// again in colour 0) and the rows they touched (to fill). A fresh page is
// cleared whole, whichever the erase: the mode set leaves the second page
// as it found it.
struct PageContents {
  Line *lines = nullptr; // room for the model's edges (the pages may share
                         // one list when the erase is always a fill)
  int16_t count = 0;
  int16_t top = 0, bottom = HEIGHT - 1; // rows to clear; none when top > bottom
  bool fresh = true;
};

// Rows a line touches: WuLine also writes the row below an x-major line's
// pixels (and, for a y-major one, the column beside them: no further row).
inline void AddRows(const Line &l, int16_t &top, int16_t &bottom) {
  int16_t a = l.Y0 < l.Y1 ? l.Y0 : l.Y1, b = l.Y0 < l.Y1 ? l.Y1 : l.Y0;
  if (b < HEIGHT - 1) ++b;
  if (a < top) top = a;
  if (b > bottom) bottom = b;
}

// Erases the page `p` and draws the frame of `pose` on it; returns the
// lines drawn.
template <class Canvas>
int16_t DrawFrame(Canvas &canvas, PageContents &p, Frame &frame, const Pose &pose, Erase erase) {
  if (erase == Erase::Redraw && !p.fresh) canvas.Unlines(p.lines, p.count);
  if (p.top <= p.bottom && (erase == Erase::Fill || p.fresh)) canvas.ClearRows(p.top, p.bottom);
  p.fresh = false;
  wiredemo::profile.Lap(wiredemo::Stage::Erase);
  p.count = frame.Build(pose, p.lines);
  p.top = HEIGHT;
  p.bottom = -1;
  canvas.Lines(p.lines, p.count);
  for (int16_t i = 0; i < p.count; ++i)
    AddRows(p.lines[i], p.top, p.bottom);
  wiredemo::profile.Lap(wiredemo::Stage::Draw);
  return p.count;
}

// The depth cue's ramps into the DAC (after the mode set, which loads the
// default palette): ramp k peaks at a green-white of falling brightness.
inline void LoadRamps(COLOUR (&ramp)[RAMPS]) {
  for (int16_t k = 0; k < RAMPS; ++k) {
    int16_t peak = static_cast<int16_t>(63 - k * (63 - 14) / (RAMPS - 1));
    ramp[k].Set(static_cast<int16_t>(FIRST_RAMP + k * LEVELS), LEVELS, INTENSITY_BITS,
                static_cast<int16_t>(peak / 2), peak, static_cast<int16_t>(peak * 3 / 4));
  }
}

// The page as the program draws it: a frame's lines as one list of WuLines
// (WuLine's pixels, a plane at a time) in the frame's ramps, and the block
// fill with all four planes enabled. Line draws one line by WuLine, with
// the pixels a list gives it.
struct ModeCanvas {
  ModeCanvas(GRAPHICSMODE &mode, COLOUR *ramp, COLOUR *black) : mode(mode), ramp(ramp), black(black) {
    for (int16_t k = 0; k < RAMPS; ++k) {
      lit[k] = &ramp[k];
      unlit[k] = black;
    }
  }
  GRAPHICSMODE &mode;
  COLOUR *ramp;  // RAMPS ramps
  COLOUR *black; // a one-level ramp whose level is colour 0, the background
  COLOUR *lit[RAMPS], *unlit[RAMPS]; // each line's ramp: its own, or black

  void Line(const wire::Line &l) { mode.WuLine(l.X0, l.Y0, l.X1, l.Y1, &ramp[l.Ramp]); }
  void Lines(const wire::Line *l, int16_t n) { mode.WuLines(n, l, lit); }
  void Unlines(const wire::Line *l, int16_t n) { mode.WuLines(n, l, unlit); }
  void ClearRows(int16_t top, int16_t bottom) { wire::ClearRows(mode, top, bottom); }
};

} // namespace wire

#endif
