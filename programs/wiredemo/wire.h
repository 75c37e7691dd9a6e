// The wireframe of wiredemo: its objects, the rotation of one frame, and
// the frame's lines. The objects are meshes of the 3D stage (stage/stage.h):
// the stage turns them, projects their vertices and cuts each edge to the
// page (an edge with an end out of view, which the zoom never reaches, is
// left out). None of it draws: a frame is built into a list of
// on-page line segments, each with the depth-cue ramp it is drawn in, and
// the program (or a benchmark) draws that list.
//
// The stage forms every expression after MATRIX::Multiply in pc::EXTENDED
// and rounds page coordinates from it, so a frame has the same pixels on
// every target that has the 387's format (the host and DOS).
#ifndef PROGRAMS_WIREDEMO_WIRE_H
#define PROGRAMS_WIREDEMO_WIRE_H

#include <stdint.h>

#include "math/matrix.h"
#include "math/point.h"
#include "mode/mode.h"
#include "stage/stage.h"

namespace wire {

// The page: 320 x 400; the projection centre; the focal lengths in pixels.
// A VGA pixel of this mode is 5/3 as wide as it is tall on a 4:3 monitor,
// so the vertical focal length is 5/3 of the horizontal one and a cube
// looks square (the stage takes exactly 5/3 of FOCAL_X; FOCAL_Y, 533, is
// what wiredemo's own projection used before the stage, kept for the
// benchmark that stands beside it).
const int32_t WIDTH = 320;
const int32_t HEIGHT = 400;
const int32_t CENTRE_X = 160;
const int32_t CENTRE_Y = 200;
const int32_t FOCAL_X = 320;
const int32_t FOCAL_Y = 533;

// Distances in fixed point: ONE is one model unit.
const int32_t ONE = 4096;

// The camera looks along +z from -Distance (the stage's near plane, 1/8
// in front of it, is never reached). The objects fit a sphere of radius 1,
// and the zoom keeps Distance between MIN_DISTANCE and MAX_DISTANCE.
const int32_t DEFAULT_DISTANCE = 4 * ONE;
const int32_t MIN_DISTANCE = 3 * ONE / 2;
const int32_t MAX_DISTANCE = 16 * ONE;

// Depth cueing: RAMPS ramps of LEVELS levels each, from DAC register
// FIRST_RAMP on; ramp 0 is the brightest and is used for the nearest edges.
const int16_t RAMPS = 8;
const int16_t LEVELS = 16;
const uint16_t INTENSITY_BITS = 4;
const int16_t FIRST_RAMP = 16;

using Edge = EDGE; // two vertex indexes, A and B

struct Model {
  const char *name;
  int16_t vertices;
  int16_t edges;
  POINT *vertex; // on the platform's heap
  Edge *edge;
};

// The names that Make knows, in order, and their count.
const int OBJECT_COUNT = 3;
extern const char *const OBJECT_NAMES[OBJECT_COUNT];

// Builds the named object ("cube", "icosahedron", "torus") on the heap.
// False for another name or when the heap is exhausted.
bool Make(const char *name, Model &out);
// Gives the model's blocks back to the heap (also after a Make that failed).
void Release(Model &m);

// Where the object is seen from, in angle units (4096 a turn) about each
// axis and in fixed-point distance.
struct Pose {
  int32_t pitch = 0, yaw = 0, roll = 0;
  int32_t distance = DEFAULT_DISTANCE;
};
const int32_t TURN = 4096;

// The pose of the first frame, and how far it turns a frame until the keys
// change that: frame k (from 1) shows START_POSE turned k times by SPIN.
struct Spin {
  int32_t pitch = 6, yaw = 10, roll = 2;
};
const int32_t MAX_SPIN = 64;
const int32_t START_PITCH = 300;
Pose StartPose();
// Turns `pose` by one frame's spin, each angle kept within 0 to TURN - 1.
void Turn(Pose &pose, const Spin &spin);

// The rotation of a pose: roll about z first, then yaw about y, then pitch
// about x, composed from the three elementary matrices.
MATRIX Rotation(const Pose &pose);

// The camera of a pose: at (0, 0, -distance), looking along +z, FOCAL_X
// pixels across for a unit at depth 1 (the stage's vertical focal length is
// 5/3 of it).
CAMERA CameraOf(const Pose &pose);

// An edge on the page, as drawn: both ends (X0, Y0, X1, Y1) on the page,
// and its ramp (Ramp, 0 to RAMPS - 1: the object's near side is ramp 0,
// its far side RAMPS - 1); a frame's list is drawn by WuLines.
using Line = WULINE;

// Pixels WuLine writes for a line from (x0, y0) to (x1, y1).
int32_t LinePixels(int32_t x0, int32_t y0, int32_t x1, int32_t y1);

// One frame of an object: the model's vertices as a one-object scene of
// the stage, turned, projected and its edges cut to the page by the stage.
class Frame {
public:
  // False when the heap is exhausted.
  bool Init(const Model &model);
  // Builds the lines of `pose` into `out` (room for model.edges lines) and
  // returns how many there are. Edges wholly off the page are left out.
  int16_t Build(const Pose &pose, Line *out);
  // Gives the buffers back to the heap.
  void Release();

  const Model *model = nullptr;
  SCENE scene;
  STAGE stage; // after Build: stage.Spot, each vertex on the page
};

} // namespace wire

#endif
