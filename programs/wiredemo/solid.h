// The solid views of wiredemo: the object's faces filled, flat-shaded or
// textured. The faces are a mesh of the 3D stage (stage/stage.h): the stage
// turns it, culls the faces that turn away from the camera, orders the rest
// from the farthest to the nearest (its painter's sort, by the mean depth of
// the corners) and puts their corners on the page; the Dot of each face's
// normal with the light picks its level in its ramp. Like the wireframe, a
// frame is first built into a list of polygons on the page (Build) and then
// drawn (Draw), so that a benchmark can draw the same list elsewhere.
//
// The levels come from the stage's Dot (one rounding to REAL) scaled by a
// power of two and truncated, so a frame has the same pixels on every
// target where the stage's does.
#ifndef PROGRAMS_WIREDEMO_SOLID_H
#define PROGRAMS_WIREDEMO_SOLID_H

#include <stdint.h>

#include "colour/colour.h"
#include "math/point.h"
#include "mode/mode.h"
#include "stage/stage.h"
#include "wire.h"

namespace solid {

// The ramps, after the wireframe's eight (16 to 143): the flat faces', and
// the texture's light squares, dark squares and border. Level 0 is the
// brightest.
const int16_t LEVELS = 16;
const int16_t FIRST_RAMP = 144;
enum Ramp : int16_t { FACE, LIGHT, DARK, BORDER, RAMPS };
inline int16_t RampBase(Ramp r) { return static_cast<int16_t>(FIRST_RAMP + r * LEVELS); }

// The frames-a-second line: white (the BIOS palette's 15) on black.
const uint8_t TEXT_COLOUR = 15;
const uint8_t TEXT_BACKGROUND = 0;

// The texture: size x size texels (SIZE, or LARGE for --texture 256: 64
// KiB, beyond a 64 KiB program's heap), a checkerboard of SQUARE-texel
// squares inside a FRAME-texel border, each texel the brightest level of
// its ramp.
const int16_t SIZE = 64;
const int16_t LARGE = 256;
const int16_t SQUARE = 8;
const int16_t FRAME = 4;
void MakeTexture(uint8_t *texels, int16_t size = SIZE); // size * size bytes

const int16_t MAX_CORNERS = 4;
struct Face {
  int16_t corners;
  int16_t vertex[MAX_CORNERS]; // in order round the face: (v1 - v0) x (v2 - v0) points out
};

// The faces of a wire::Model, by its name: the cube's 6 squares, the
// icosahedron's 20 triangles, the torus's 200 quadrilaterals; each with its
// outward unit normal. On the platform's heap; false when it is exhausted
// or the model has no faces.
struct Mesh {
  const wire::Model *model = nullptr;
  int16_t faces = 0;
  Face *face = nullptr;
  POINT *normal = nullptr;
};
bool MakeMesh(const wire::Model &model, Mesh &out);
// Gives the mesh's blocks back to the heap; the mesh is empty after.
void Release(Mesh &m);

// One face as drawn: its corners on the page, its texels, its level (0 to
// LEVELS - 1) and its depth. A face's texels are the map's corners (a
// triangle: two corners and the middle of the opposite side), TexelsOf.
struct Polygon {
  int16_t corners;
  INTPOINT point[MAX_CORNERS];
  INTPOINT texel[MAX_CORNERS]; // the corners' texels, from TexelsOf
  int16_t level;
  int32_t depth; // the stage's sort key: the mean depth in 1/256 units
};
const INTPOINT *TexelsOf(const Polygon &p, int16_t size = SIZE); // size: SIZE or LARGE

class Frame {
public:
  // The mesh as a one-object scene of the stage, each corner with the
  // texels of a map `texture` texels square (SIZE or LARGE); false when the
  // heap is exhausted.
  bool Init(const Mesh &mesh, int16_t texture = SIZE);
  // The faces of `pose` that face the camera, far to near, into `out`
  // (room for mesh.faces); how many there are. A face with a corner
  // beyond the view's planes (never, at the zoom's distances: the stage's
  // near plane lies 1/8 in front of the camera) is left out.
  int16_t Build(const wire::Pose &pose, Polygon *out);
  // Gives back the frame's blocks.
  void Release();

  const Mesh *mesh = nullptr;
  SCENE scene;
  STAGE stage; // after Build: stage.Spot, each vertex on the page
};

// Draws the polygons in order: flat in the face ramp at each level, or,
// with a map, textured, each texel's value shaded by the level.
void Draw(GRAPHICSMODE &mode, const Polygon *polygons, int16_t count, const TEXTUREMAP *map);

// The rows the polygons cover, cut to the page: top > bottom when none.
void Rows(const Polygon *polygons, int16_t count, int16_t &top, int16_t &bottom);

// "NNN.N fps" for `frames` frames in `clocks` counts of the fine clock
// (pc::FINE_HZ a second).
void FpsText(int32_t frames, uint32_t clocks, char *text, int16_t room);

// What the program keeps for its solid views: the mesh, one frame, the
// texture, the ramps, and the rows each page was drawn in last.
class View {
public:
  View() = default;
  View(const View &) = delete;
  View &operator=(const View &) = delete;
  ~View() { Release(); }
  // After the mode set, which loads the default palette over the ramps.
  // `texture`: the map's size (SIZE or LARGE).
  bool Init(const wire::Model &model, int16_t texture = SIZE);
  // Draws one frame of `pose` on the drawing page: erases what that page
  // showed, draws the faces, then the text (none when null) at the top left.
  void Show(GRAPHICSMODE &mode, const wire::Pose &pose, bool textured, const char *text);
  // Both pages are cleared whole before they are drawn on next.
  void Forget();
  // Gives back every block the view took (Init does this first).
  void Release();

  Mesh mesh;
  Frame frame;
  Polygon *polygons = nullptr;
  uint8_t *texels = nullptr;
  TEXTUREMAP map = {0, 0, nullptr};
  COLOUR ramp[RAMPS];
  int16_t top[2] = {0, 0}, bottom[2] = {-1, -1};
  bool whole[2] = {true, true};
};

} // namespace solid

#endif
