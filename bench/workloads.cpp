#include "workloads.h"

#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <memory>

#include "colour/colour.h"
#include "draw.h"
#include "host.h"
#include "math/matrix.h"
#include "mode/mode.h"
#include "pc.h"
#include "solid.h"
#include "stage/scenefile.h"
#include "stage/stage.h"
#include "vga/adapter.h"
#include "wire.h"

namespace bench {
namespace {

// The stores of a baseline into memory that nothing reads are kept.
inline void Keep(const void *p) { asm volatile("" : : "r"(p) : "memory"); }

// ---- the adapter and the display mode ----------------------------------------

// A fresh adapter on the virtual clock for each measured workload, bound to
// the platform as a program's would be.
std::unique_ptr<vga::Adapter> adapter;

// A GRAPHICSMODE whose row tables go back to the heap when it is replaced.
struct BenchMode : GRAPHICSMODE {
  BenchMode() : GRAPHICSMODE(_320by400in256) {}
  ~BenchMode() {
    pc::Release(ScanTable);
    pc::Release(Maxima);
    pc::Release(Minima);
  }
};
std::unique_ptr<BenchMode> mode;
std::unique_ptr<COLOUR> grey;

void FreshAdapter() {
  mode.reset();
  grey.reset();
  adapter = std::make_unique<vga::Adapter>();
  host::Bind(adapter.get());
}

// The 320 x 400 two-page mode, with the demo's grey ramp.
void UnchainedMode() {
  FreshAdapter();
  mode.reset(new BenchMode());
  grey.reset(new COLOUR(16, 32, 5, 47, 47, 47));
}

// ---- the fill loop of fillbench -------------------------------------------------

// fillbench's timed loop: 640,000 single-byte stores through the platform.
void Fill() {
  pc::FAR<char> f(pc::VIDEO_SEGMENT, 0);
  int16_t c, x, y;
  for (c = 0; c < 10; c++)
    for (x = 0; x < 320; x++)
      for (y = 0; y < 200; y++)
        f[x] = static_cast<char>(y);
}

// The same loop of volatile byte stores into a plain 64 KiB array.
uint8_t plain[65536];
void PlainFill() {
  volatile uint8_t *f = plain;
  int16_t c, x, y;
  for (c = 0; c < 10; c++)
    for (x = 0; x < 320; x++)
      for (y = 0; y < 200; y++)
        f[x] = static_cast<uint8_t>(y);
}

void Mode13h() {
  FreshAdapter();
  pc::SetVideoMode(0x13);
}

// The unchained mode as PUTPIXEL leaves it: one plane enabled.
void UnchainedOnePlane() {
  UnchainedMode();
  mode->MAPMASK(1);
}

void NoSetup() {}

// ---- the demo line ---------------------------------------------------------------------

void DemoLine() { mode->WuLine(10, 10, 300, 200, grey.get()); }

// The baselines' linear 320 x 400 byte buffer, and PUTPIXEL into it.
uint8_t linear[320 * 400];

inline void LinearPixel(int16_t x, int16_t y, int16_t Colour) {
  if (static_cast<uint16_t>(x) >= 320u || static_cast<uint16_t>(y) >= 400u) return;
  linear[y * 320 + x] = static_cast<uint8_t>(Colour);
}

// WuLine's algorithm, step for step and every branch of it, with PUTPIXEL a
// store into the linear 320 x 400 buffer.
__attribute__((noinline)) void PlainWuLine(int16_t X0, int16_t Y0, int16_t X1, int16_t Y1,
                                           const COLOUR *Colour) {
  int16_t BaseColour;
  int16_t NumLevels;
  uint16_t IntensityBits;
  Colour->Get(&BaseColour, &NumLevels, &IntensityBits);
  if (Y0 > Y1) {
    int16_t Swap = Y0;
    Y0 = Y1;
    Y1 = Swap;
    Swap = X0;
    X0 = X1;
    X1 = Swap;
  }
  LinearPixel(X0, Y0, BaseColour);
  int16_t XDir = 1;
  uint16_t DeltaX = static_cast<uint16_t>(X1 - X0);
  if (X1 < X0) {
    XDir = -1;
    DeltaX = static_cast<uint16_t>(X0 - X1);
  }
  uint16_t DeltaY = static_cast<uint16_t>(Y1 - Y0);
  if (DeltaY == 0) {
    for (; DeltaX != 0; --DeltaX) {
      X0 = static_cast<int16_t>(X0 + XDir);
      LinearPixel(X0, Y0, BaseColour);
    }
    return;
  }
  if (DeltaX == 0) {
    for (; DeltaY != 0; --DeltaY) {
      ++Y0;
      LinearPixel(X0, Y0, BaseColour);
    }
    return;
  }
  if (DeltaX == DeltaY) {
    for (; DeltaY != 0; --DeltaY) {
      X0 = static_cast<int16_t>(X0 + XDir);
      ++Y0;
      LinearPixel(X0, Y0, BaseColour);
    }
    return;
  }
  uint16_t ErrorAcc = 0;
  const uint16_t IntensityShift =
      IntensityBits > 16 ? 0 : static_cast<uint16_t>(16 - IntensityBits);
  const uint16_t WeightingComplementMask = static_cast<uint16_t>(NumLevels - 1);
  if (DeltaY > DeltaX) {
    const uint16_t ErrorAdj = static_cast<uint16_t>((static_cast<uint32_t>(DeltaX) << 16) / DeltaY);
    for (uint16_t Steps = static_cast<uint16_t>(DeltaY - 1); Steps != 0; --Steps) {
      const uint16_t ErrorAccTemp = ErrorAcc;
      ErrorAcc = static_cast<uint16_t>(ErrorAcc + ErrorAdj);
      if (ErrorAcc <= ErrorAccTemp) X0 = static_cast<int16_t>(X0 + XDir);
      ++Y0;
      const uint16_t Weighting = static_cast<uint16_t>(ErrorAcc >> IntensityShift);
      LinearPixel(X0, Y0, static_cast<int16_t>(BaseColour + Weighting));
      LinearPixel(static_cast<int16_t>(X0 + XDir), Y0,
                  static_cast<int16_t>(BaseColour + (Weighting ^ WeightingComplementMask)));
    }
  } else {
    const uint16_t ErrorAdj = static_cast<uint16_t>((static_cast<uint32_t>(DeltaY) << 16) / DeltaX);
    for (uint16_t Steps = static_cast<uint16_t>(DeltaX - 1); Steps != 0; --Steps) {
      const uint16_t ErrorAccTemp = ErrorAcc;
      ErrorAcc = static_cast<uint16_t>(ErrorAcc + ErrorAdj);
      if (ErrorAcc <= ErrorAccTemp) ++Y0;
      X0 = static_cast<int16_t>(X0 + XDir);
      const uint16_t Weighting = static_cast<uint16_t>(ErrorAcc >> IntensityShift);
      LinearPixel(X0, Y0, static_cast<int16_t>(BaseColour + Weighting));
      LinearPixel(X0, static_cast<int16_t>(Y0 + 1),
                  static_cast<int16_t>(BaseColour + (Weighting ^ WeightingComplementMask)));
    }
  }
  LinearPixel(X1, Y1, BaseColour);
  Keep(linear);
}

COLOUR plain_grey; // the ramp's fields only: the DAC is not touched
void PlainGrey() {
  plain_grey.BaseColour = 16;
  plain_grey.NumLevels = 32;
  plain_grey.IntensityBits = 5;
}
void PlainLine() { PlainWuLine(10, 10, 300, 200, &plain_grey); }

// Pixels the demo line writes: two a step between its end points, and those.
const double LINE_PIXELS = 2.0 * (290 - 1) + 2;

// ---- the block copy --------------------------------------------------------------

void DemoBlit() { mode->Blitter(0, 0, 0, 0, 100, 100); }

// The same bytes moved in four plain arrays: 100 rows of 25 bytes from the
// second page to the first, in every plane.
uint8_t planes[4][65536];
__attribute__((noinline)) void PlainBlit() {
  for (int row = 0; row < 100; ++row)
    for (int p = 0; p < 4; ++p)
      for (int b = 0; b < 25; ++b)
        planes[p][row * 80 + b] = planes[p][0x8000 + row * 80 + b];
  Keep(planes);
}

// ---- MATRIX::Multiply ----------------------------------------------------------------------

const int MANY = 100000;
const int CHUNK = 25000; // Multiply takes at most 32767 points a call
MATRIX matrix;
POINT *points_in, *points_out;
REAL plain_matrix[4][4];

void Matrix() {
  if (points_in == nullptr) {
    points_in = new POINT[MANY];
    points_out = new POINT[MANY];
  }
  MATRIX roll, pitch, yaw;
  roll.Roll(0.3f);
  pitch.Pitch(0.5f);
  yaw.Yaw(0.7f);
  matrix = MATRIX(MATRIX(roll, pitch), yaw);
  memcpy(plain_matrix, matrix.v, sizeof plain_matrix);
  uint32_t seed = 12345;
  for (int i = 0; i < MANY; ++i)
    for (int c = 0; c < 3; ++c) {
      seed = seed * 1103515245u + 12345u;
      points_in[i].v[c] = static_cast<REAL>(static_cast<int32_t>(seed >> 8) % 2000000) / 1000.0f;
    }
}

void Multiply(int count) {
  for (int first = 0; first < count; first += CHUNK) {
    int n = count - first < CHUNK ? count - first : CHUNK;
    matrix.Multiply(static_cast<int16_t>(n), points_in + first, points_out + first);
  }
}

// The same loop in plain float: each product and sum rounded to REAL.
__attribute__((noinline)) void PlainMultiply(int n, const POINT *In, POINT *Out) {
  const REAL(*v)[4] = plain_matrix;
  for (int k = n - 1; k >= 0; --k) {
    REAL x = In[k].v[0], y = In[k].v[1], z = In[k].v[2];
    Out[k].v[0] = v[0][0] * x + v[0][1] * y + v[0][2] * z;
    Out[k].v[1] = v[1][0] * x + v[1][1] * y + v[1][2] * z;
    Out[k].v[2] = v[2][0] * x + v[2][1] * y + v[2][2] * z;
  }
}

void PlainMultiplyChunks(int count) {
  for (int first = 0; first < count; first += CHUNK) {
    int n = count - first < CHUNK ? count - first : CHUNK;
    PlainMultiply(n, points_in + first, points_out + first);
  }
}

void Multiply1000() { Multiply(1000); }
void Multiply100000() { Multiply(MANY); }
void PlainMultiply1000() { PlainMultiplyChunks(1000); }
void PlainMultiply100000() { PlainMultiplyChunks(MANY); }

// ---- scan-out ---------------------------------------------------------------------------------

vga::Frame frame;

// The demo's picture: the line on the second page, a block of it copied to
// the first, which is the page shown.
void DemoPicture() {
  UnchainedMode();
  DemoLine();
  DemoBlit();
}
void OneFrame() { adapter->Scanout(frame); }

const size_t FRAME_BYTES = 320 * 400 * 4;
uint8_t frame_from[FRAME_BYTES], frame_to[FRAME_BYTES];
__attribute__((noinline)) void CopyFrame() {
  memcpy(frame_to, frame_from, FRAME_BYTES);
  Keep(frame_to);
}

// ---- spans and filled polygons -----------------------------------------------------------

// OverScan's algorithm into four plain plane arrays: a store writes its byte
// into each plane of the current mask, as the adapter does.
uint8_t plain_mask;
inline void PlainStore(uint32_t offset, uint8_t value) {
  for (int p = 0; p < 4; ++p)
    if (plain_mask >> p & 1) planes[p][offset & 0xFFFF] = value;
}
inline void PlainFillAll(uint32_t offset, uint8_t value, uint32_t count) {
  for (int p = 0; p < 4; ++p)
    memset(&planes[p][offset], value, count);
}
__attribute__((noinline)) void PlainOverScan(int32_t Left, int32_t Right, int32_t y,
                                             uint8_t Value) {
  if (static_cast<uint32_t>(y) >= 400u) return;
  Left = Left < 0 ? 0 : Left;
  Right = Right > 320 ? 320 : Right;
  if (Left >= Right) return;
  const uint32_t Row = 0x8000u + static_cast<uint32_t>(y) * 80;
  int32_t First = Left >> 2, Last = (Right - 1) >> 2;
  const uint8_t LeftMask = static_cast<uint8_t>((0x0F << (Left & 3)) & 0x0F);
  const uint8_t RightMask = static_cast<uint8_t>(0x0F >> (3 - ((Right - 1) & 3)));
  if (First == Last) {
    plain_mask = LeftMask & RightMask;
    PlainStore(Row + First, Value);
    return;
  }
  if (LeftMask != 15) {
    plain_mask = LeftMask;
    PlainStore(Row + First++, Value);
  }
  if (RightMask != 15) {
    plain_mask = RightMask;
    PlainStore(Row + Last--, Value);
  }
  if (First <= Last) {
    plain_mask = 15;
    PlainFillAll(Row + First, Value, static_cast<uint32_t>(Last - First + 1));
  }
}

// Every row of the page, columns 3 to 316: a partial byte at each end and
// 77 whole bytes between.
const double HLINE_PIXELS = 314.0 * 400;
void HLines() {
  for (int16_t y = 0; y < 400; ++y)
    mode->hLine(3, 316, y, static_cast<uint8_t>(y));
}
void PlainHLines() {
  for (int32_t y = 0; y < 400; ++y)
    PlainOverScan(3, 317, y, static_cast<uint8_t>(y));
  Keep(planes);
}

// Scan's algorithm for the plain filler: the rounded-up crossing of each
// row, exact, into a table.
int16_t plain_minima[400], plain_maxima[400];
void PlainScan(const INTPOINT &From, const INTPOINT &To, int16_t *Table) {
  const INTPOINT &Upper = From.y <= To.y ? From : To, &Lower = From.y <= To.y ? To : From;
  const int32_t First = Upper.y < 0 ? 0 : Upper.y, End = Lower.y > 400 ? 400 : Lower.y;
  if (First >= End) return;
  const int32_t Dy = Lower.y - Upper.y, Dx = Lower.x - Upper.x;
  for (int32_t y = First; y < End; ++y) {
    // ceil(Upper.x + (y - Upper.y) Dx / Dy), in integers.
    const int32_t N = (y - Upper.y) * Dx;
    const int32_t Q = N >= 0 ? (N + Dy - 1) / Dy : -((-N) / Dy);
    Table[y] = static_cast<int16_t>(Upper.x + Q);
  }
}
void PlainPolygon(int16_t n, const INTPOINT *Points, uint8_t Colour) {
  int16_t Top = 0, Bottom = 0;
  for (int16_t i = 1; i < n; ++i) {
    if (Points[i].y < Points[Top].y) Top = i;
    if (Points[i].y > Points[Bottom].y) Bottom = i;
  }
  for (int16_t i = Top; i != Bottom; i = static_cast<int16_t>((i + 1) % n))
    PlainScan(Points[i], Points[(i + 1) % n], plain_maxima);
  for (int16_t i = Top; i != Bottom; i = static_cast<int16_t>((i + n - 1) % n))
    PlainScan(Points[i], Points[(i + n - 1) % n], plain_minima);
  const int32_t First = Points[Top].y < 0 ? 0 : Points[Top].y;
  const int32_t End = Points[Bottom].y > 400 ? 400 : Points[Bottom].y;
  for (int32_t y = First; y < End; ++y) {
    int16_t a = plain_minima[y], b = plain_maxima[y];
    PlainOverScan(a < b ? a : b, a < b ? b : a, y, Colour);
  }
}

// A set of convex polygons of every size: a fan of 24 triangles round the
// centre of the page and a row of small quadrilaterals.
std::vector<std::vector<INTPOINT>> shapes;
void Shapes() {
  shapes.clear();
  const INTPOINT centre = {160, 200};
  INTPOINT rim[24];
  for (int i = 0; i < 24; ++i) {
    // A fixed 24-gon, in integers: no sine needed.
    static const int16_t dx[24] = {150,  145,  130,  106,  75,  39,  0, -39, -75, -106, -130, -145,
                                   -150, -145, -130, -106, -75, -39, 0, 39,  75,  106,  130,  145};
    static const int16_t dy[24] = {0, 50,  95,  134,  164,  183,  190,  183,  164,  134,  95,  50,
                                   0, -50, -95, -134, -164, -183, -190, -183, -164, -134, -95, -50};
    rim[i] = {static_cast<int16_t>(centre.x + dx[i]), static_cast<int16_t>(centre.y + dy[i])};
  }
  for (int i = 0; i < 24; ++i)
    shapes.push_back({centre, rim[i], rim[(i + 1) % 24]});
  for (int16_t k = 0; k < 30; ++k) {
    const int16_t x = static_cast<int16_t>(5 + k * 10), y = static_cast<int16_t>(380 - k % 3);
    shapes.push_back({{x, y},
                      {static_cast<int16_t>(x + 7), static_cast<int16_t>(y + 2)},
                      {static_cast<int16_t>(x + 6), static_cast<int16_t>(y + 9)},
                      {static_cast<int16_t>(x - 1), static_cast<int16_t>(y + 8)}});
  }
}
// Pixels the set covers, counted on the plain filler.
double ShapesPixels() {
  Shapes();
  memset(planes, 0, sizeof planes);
  for (const std::vector<INTPOINT> &p : shapes)
    PlainPolygon(static_cast<int16_t>(p.size()), p.data(), 1);
  double pixels = 0;
  for (uint32_t o = 0; o < 32000; ++o)
    for (int p = 0; p < 4; ++p)
      pixels += planes[p][0x8000 + o];
  return pixels;
}
const double SHAPES_PIXELS = ShapesPixels();
void ShapesPolygons() {
  uint8_t colour = 1;
  for (const std::vector<INTPOINT> &p : shapes)
    mode->RenderPolygon(static_cast<int16_t>(p.size()), p.data(), colour++);
}
void PlainShapesPolygons() {
  uint8_t colour = 1;
  for (const std::vector<INTPOINT> &p : shapes)
    PlainPolygon(static_cast<int16_t>(p.size()), p.data(), colour++);
  Keep(planes);
}
void ModeShapes() {
  UnchainedMode();
  Shapes();
}

// ---- wiredemo's solid frame ------------------------------------------------------------------

// The cube in one pose: the frame built (rotation, culling, order, light),
// the rows of the last frame erased, the faces filled. The baseline builds
// the same frame and erases and fills through the plain filler.
wire::Model solid_model;
solid::View solid_view;
wire::Pose solid_pose;
int16_t plain_top = 0, plain_bottom = 399;

void SolidCube() {
  if (solid_model.name == nullptr) wire::Make("cube", solid_model);
  solid_pose.pitch = 300;
  solid_pose.yaw = 500;
  solid_pose.roll = 100;
}
void ModeSolidCube() {
  UnchainedMode();
  SolidCube();
  solid_view.Init(solid_model);
}
void SolidFrame() { solid_view.Show(*mode, solid_pose, false, nullptr); }

void PlainSolidCube() {
  SolidCube();
  if (solid_view.polygons == nullptr) solid_view.Init(solid_model);
}
void PlainSolidFrame() {
  for (int32_t y = plain_top; y <= plain_bottom; ++y)
    PlainOverScan(0, 320, y, 0);
  const int16_t count = solid_view.frame.Build(solid_pose, solid_view.polygons);
  for (int16_t i = 0; i < count; ++i) {
    const solid::Polygon &p = solid_view.polygons[i];
    PlainPolygon(p.corners, p.point, static_cast<uint8_t>(solid::RampBase(solid::FACE) + p.level));
  }
  solid::Rows(solid_view.polygons, count, plain_top, plain_bottom);
  Keep(planes);
}

// ---- a frame of the 3D stage --------------------------------------------------------

// ROOM.SCN (made by the build beside the bench) from walk's first place,
// flat-shaded: transformed, ordered, outlined and filled into the adapter;
// the baseline does the same steps and fills the same outlines with the
// plain filler. (Textured and Gouraud faces have no plain filler here.)
SCENE room;
STAGE room_stage;
CAMERA room_camera;

void RoomScene() {
  if (room_stage.Scene == nullptr) {
    char message[160];
    if (LoadScene(room, "ROOM.SCN", message, sizeof message) != SCENESTATUS::Ok ||
        !room_stage.Init(&room)) {
      fprintf(stderr, "vga_bench: %s\n", message);
      exit(1);
    }
  }
  room_stage.Shading = SHADING::Flat;
  room_camera.Position.Set(0, 1.6f, -4.25f);
}
void ModeRoomScene() {
  UnchainedMode();
  RoomScene();
}
void RoomFrame() { room_stage.Show(*mode, room_camera); }
void PlainRoomFrame() {
  room_stage.Transform(room_camera);
  room_stage.Order(room_camera);
  for (int32_t y = 0; y < 400; ++y)
    PlainOverScan(0, 320, y, 0);
  STAGE::OUTLINE face;
  for (int16_t i = 0; i < room_stage.Listed; ++i) {
    room_stage.Outline(room_stage.List[i].Face, room_stage.List[i].Object, face);
    if (face.Corners >= 3)
      PlainPolygon(face.Corners, face.Points, static_cast<uint8_t>(face.Base + face.Shade));
  }
  Keep(planes);
}

// wiredemo's torus as its frame turns it now, through the stage (the
// stage's Transform with the pose's rotation and its ProjectVertices: every
// vertex into view space by one Multiply, then onto the page), against
// wiredemo's own rotation and projection of the same vertices before its
// objects moved onto the stage (kept here as it was: Multiply in batches,
// then fixed point, truncated).
wire::Model mesh_model;
wire::Frame mesh_frame;
wire::Pose mesh_pose;

struct OldProjected {
  int16_t x, y;
  int32_t z;
};
std::vector<OldProjected> mesh_projected;

OldProjected OldProject(const POINT &rotated, int32_t distance) {
  const int32_t most = 16384, near = wire::ONE / 4;
  auto keep = [most](int32_t c) {
    return static_cast<int16_t>(c < -most ? -most : c > most ? most : c);
  };
  OldProjected p;
  int32_t x = static_cast<int32_t>(rotated.v[0] * static_cast<REAL>(wire::ONE));
  int32_t y = static_cast<int32_t>(rotated.v[1] * static_cast<REAL>(wire::ONE));
  p.z = static_cast<int32_t>(rotated.v[2] * static_cast<REAL>(wire::ONE)) + distance;
  if (p.z < near) {
    p.x = 160;
    p.y = 200;
    return p;
  }
  p.x = keep(160 + x * wire::FOCAL_X / p.z);
  p.y = keep(200 - y * wire::FOCAL_Y / p.z);
  return p;
}

void TorusMesh() {
  if (mesh_model.name != nullptr) return;
  wire::Make("torus", mesh_model);
  if (!mesh_frame.Init(mesh_model)) exit(1);
  mesh_pose.pitch = 300;
  mesh_pose.yaw = 500;
  mesh_pose.roll = 100;
  mesh_projected.resize(static_cast<size_t>(mesh_model.vertices));
}
double TorusVertices() {
  wire::Model m;
  wire::Make("torus", m);
  const double n = m.vertices;
  wire::Release(m);
  return n;
}
void StageTransform() {
  STAGE &stage = mesh_frame.stage;
  stage.Transform(wire::CameraOf(mesh_pose), 0, wire::Rotation(mesh_pose));
  stage.ProjectVertices(0);
  Keep(stage.Spot);
}
void WireTransform() {
  const MATRIX turn = wire::Rotation(mesh_pose);
  POINT rotated[16];
  for (int16_t first = 0; first < mesh_model.vertices; first += 16) {
    const int16_t left = static_cast<int16_t>(mesh_model.vertices - first);
    const int16_t n = left < 16 ? left : 16;
    turn.Multiply(n, mesh_model.vertex + first, rotated);
    for (int16_t i = 0; i < n; ++i)
      mesh_projected[first + i] = OldProject(rotated[i], mesh_pose.distance);
  }
  Keep(mesh_projected.data());
}

// ---- a frame of wiredemo ----------------------------------------------------------

// The plain buffer as a canvas: the same frame's lines by the same
// algorithm, the erase a memset of the same rows.
struct PlainCanvas {
  const COLOUR *ramp;
  const COLOUR *black;
  void Lines(const wire::Line *l, int16_t n) {
    for (int16_t i = 0; i < n; ++i)
      PlainWuLine(l[i].X0, l[i].Y0, l[i].X1, l[i].Y1, &ramp[l[i].Ramp]);
  }
  void Unlines(const wire::Line *l, int16_t n) {
    for (int16_t i = 0; i < n; ++i)
      PlainWuLine(l[i].X0, l[i].Y0, l[i].X1, l[i].Y1, black);
  }
  void ClearRows(int16_t top, int16_t bottom) {
    memset(linear + top * 320, 0, static_cast<size_t>(bottom - top + 1) * 320);
    Keep(linear);
  }
};

// One object's frames: a run is the next of WIRE_POSES frames from the
// program's first pose (erase, transform and draw, without the flip), on one
// page, so that each erase clears the frame before it.
const int WIRE_POSES = 140;
struct WireScene {
  wire::Model model;
  wire::Frame frame;
  wire::PageContents page;
  wire::Pose poses[WIRE_POSES];
  int next = 0;

  void Init(const char *name) {
    pc::Release(page.lines);
    frame.Release();
    wire::Release(model);
    page = wire::PageContents();
    if (!wire::Make(name, model) || !frame.Init(model)) abort();
    page.lines = static_cast<wire::Line *>(pc::Allocate(sizeof(wire::Line) * model.edges));
    if (page.lines == nullptr) abort();
    wire::Pose pose = wire::StartPose();
    for (wire::Pose &p : poses) {
      wire::Turn(pose, wire::Spin());
      p = pose;
    }
    next = 0;
  }
  template <class Canvas> void Frame(Canvas &canvas, wire::Erase erase) {
    wire::DrawFrame(canvas, page, frame, poses[next], erase);
    next = (next + 1) % WIRE_POSES;
  }
};

WireScene scene;
COLOUR wire_ramp[wire::RAMPS];
COLOUR wire_black;
std::unique_ptr<wire::ModeCanvas> mode_canvas;
PlainCanvas plain_canvas{wire_ramp, &wire_black};

template <int Object> void WireMode() {
  UnchainedMode();
  wire::LoadRamps(wire_ramp);
  wire_black.Set(0, 1, 0, 0, 0, 0);
  mode_canvas.reset(new wire::ModeCanvas{*mode, wire_ramp, &wire_black});
  scene.Init(wire::OBJECT_NAMES[Object]);
}
template <int Object> void WirePlain() {
  // The ramps' fields only: the DAC is not touched.
  for (int16_t k = 0; k < wire::RAMPS; ++k) {
    wire_ramp[k].BaseColour = static_cast<int16_t>(wire::FIRST_RAMP + k * wire::LEVELS);
    wire_ramp[k].NumLevels = wire::LEVELS;
    wire_ramp[k].IntensityBits = wire::INTENSITY_BITS;
  }
  wire_black.BaseColour = 0;
  wire_black.NumLevels = 1;
  wire_black.IntensityBits = 0;
  scene.Init(wire::OBJECT_NAMES[Object]);
}
// Each frame begins where the program's does after its page flip, at the
// start of a frame of the display (the wait itself left out): on the
// virtual clock, time moves on to the next frame's first line at once.
void NextDisplayFrame() { adapter->Advance(adapter->FrameDots() - adapter->FramePosition()); }
void WireFrame() {
  NextDisplayFrame();
  scene.Frame(*mode_canvas, wire::Erase::Fill);
}
void WireFrameRedraw() {
  NextDisplayFrame();
  scene.Frame(*mode_canvas, wire::Erase::Redraw);
}
void WirePlainFrame() { scene.Frame(plain_canvas, wire::Erase::Fill); }
void WirePlainFrameRedraw() { scene.Frame(plain_canvas, wire::Erase::Redraw); }

// Only the transform and the clipping of a frame: Multiply, Project, Clip.
void WireBuild() {
  scene.frame.Build(scene.poses[scene.next], scene.page.lines);
  scene.next = (scene.next + 1) % WIRE_POSES;
}

// ---- the table -------------------------------------------------------------------------------

const Work WORK[] = {
    {"fill_13h", "stored byte", 640000, Mode13h, Fill},
    {"fill_unchained", "stored byte", 640000, UnchainedMode, Fill},
    {"fill_unchained_one_plane", "stored byte", 640000, UnchainedOnePlane, Fill},
    {"fill_plain", "stored byte", 640000, NoSetup, PlainFill},
    {"wuline", "line pixel", LINE_PIXELS, UnchainedMode, DemoLine},
    {"wuline_plain", "line pixel", LINE_PIXELS, PlainGrey, PlainLine},
    {"blitter", "moved byte", 100 * 25, UnchainedMode, DemoBlit},
    {"blitter_plain", "moved byte", 100 * 25, NoSetup, PlainBlit},
    {"multiply_1000", "point", 1000, Matrix, Multiply1000},
    {"multiply_1000_plain", "point", 1000, Matrix, PlainMultiply1000},
    {"multiply_100000", "point", MANY, Matrix, Multiply100000},
    {"multiply_100000_plain", "point", MANY, Matrix, PlainMultiply100000},
    {"scanout", "pixel", 320 * 400, DemoPicture, OneFrame},
    {"scanout_plain", "pixel", 320 * 400, NoSetup, CopyFrame},
    {"hline", "span pixel", HLINE_PIXELS, UnchainedMode, HLines},
    {"hline_plain", "span pixel", HLINE_PIXELS, NoSetup, PlainHLines},
    {"polygon", "filled pixel", SHAPES_PIXELS, ModeShapes, ShapesPolygons},
    {"polygon_plain", "filled pixel", SHAPES_PIXELS, Shapes, PlainShapesPolygons},
    {"solid_frame", "frame", 1, ModeSolidCube, SolidFrame},
    {"solid_frame_plain", "frame", 1, PlainSolidCube, PlainSolidFrame},
    {"wire_cube", "frame", 1, WireMode<0>, WireFrame},
    {"wire_cube_plain", "frame", 1, WirePlain<0>, WirePlainFrame},
    {"wire_icosahedron", "frame", 1, WireMode<1>, WireFrame},
    {"wire_icosahedron_plain", "frame", 1, WirePlain<1>, WirePlainFrame},
    {"wire_torus", "frame", 1, WireMode<2>, WireFrame},
    {"wire_torus_plain", "frame", 1, WirePlain<2>, WirePlainFrame},
    {"wire_torus_redraw", "frame", 1, WireMode<2>, WireFrameRedraw},
    {"wire_torus_redraw_plain", "frame", 1, WirePlain<2>, WirePlainFrameRedraw},
    {"wire_torus_build", "frame", 1, WirePlain<2>, WireBuild},
    {"stage_frame", "frame", 1, ModeRoomScene, RoomFrame},
    {"stage_frame_plain", "frame", 1, RoomScene, PlainRoomFrame},
    {"stage_transform", "vertex", TorusVertices(), TorusMesh, StageTransform},
    {"wiredemo_transform", "vertex", TorusVertices(), TorusMesh, WireTransform},
};

} // namespace

void PrintWireCounts() {
  printf("%-12s %10s %14s %16s\n", "object", "lines", "pixel writes", "erase stores");
  for (const char *name : wire::OBJECT_NAMES) {
    WireScene &s = scene;
    s.Init(name);
    double lines = 0, pixels = 0, stores = 0;
    int16_t top = 0, bottom = wire::HEIGHT - 1; // the rows the erase clears
    for (const wire::Pose &pose : s.poses) {
      stores += top <= bottom ? (bottom - top + 1) * 80.0 : 0;
      int16_t n = s.frame.Build(pose, s.page.lines);
      lines += n;
      top = wire::HEIGHT;
      bottom = -1;
      for (int16_t i = 0; i < n; ++i) {
        const wire::Line &l = s.page.lines[i];
        pixels += wire::LinePixels(l.X0, l.Y0, l.X1, l.Y1);
        wire::AddRows(l, top, bottom);
      }
    }
    printf("%-12s %10.1f %14.0f %16.0f\n", name, lines / WIRE_POSES, pixels / WIRE_POSES,
           stores / WIRE_POSES);
  }
}

// wiredemo's frames on the virtual clock under each bus profile: the
// virtual time of a frame's drawing (erase, transform, lines; no flip), the
// frame rate the bus alone allows, and the rate when each frame then waits
// for the next retrace, as the program's flip does.
void PrintBusRates() {
  printf("%-8s %-12s %14s %14s %16s\n", "bus", "object", "dots a frame", "bus-bound fps",
         "with the flip");
  void (*const setups[])() = {WireMode<0>, WireMode<1>, WireMode<2>};
  for (const char *bus : {"default", "isa8", "isa16", "vlb"}) {
    vga::BusCosts costs;
    std::string error;
    if (!vga::FindBus(bus, costs, error)) continue;
    for (int k = 0; k < 3; ++k) {
      setups[k]();
      adapter->SetBus(costs);
      double dots = 0, frames = 0;
      for (int i = 0; i < WIRE_POSES; ++i) {
        NextDisplayFrame();
        uint64_t t0 = adapter->Now();
        scene.Frame(*mode_canvas, wire::Erase::Fill);
        uint64_t d = adapter->Now() - t0;
        dots += static_cast<double>(d);
        frames += static_cast<double>((d + adapter->FrameDots() - 1) / adapter->FrameDots());
      }
      double hz = adapter->DotsPerSecond();
      double frame_hz = hz / static_cast<double>(adapter->FrameDots());
      printf("%-8s %-12s %14.0f %14.1f %16.1f\n", bus, wire::OBJECT_NAMES[k], dots / WIRE_POSES,
             hz * WIRE_POSES / dots, frame_hz * WIRE_POSES / frames);
    }
  }
}

const Work *Find(const char *name) {
  for (const Work &w : WORK)
    if (strcmp(w.name, name) == 0) return &w;
  return nullptr;
}

const std::vector<Row> &Rows() {
  static const std::vector<Row> rows = {
      {"fill, mode 13h", Find("fill_13h"), Find("fill_plain"), 1.5},
      {"fill, unchained (Map Mask 15)", Find("fill_unchained"), Find("fill_plain"), 1.5},
      {"fill, unchained (one plane)", Find("fill_unchained_one_plane"), Find("fill_plain"), 1.5},
      {"WuLine(10, 10, 300, 200)", Find("wuline"), Find("wuline_plain"), 2.5},
      {"Blitter(0, 0, 0, 0, 100, 100)", Find("blitter"), Find("blitter_plain"), 2.0},
      {"Multiply, 1,000 points", Find("multiply_1000"), Find("multiply_1000_plain"), 3.5},
      {"Multiply, 100,000 points", Find("multiply_100000"), Find("multiply_100000_plain"), 3.5},
      {"scan-out, 320 x 400", Find("scanout"), Find("scanout_plain"), 3.0},
      {"hLine(3, 316, y), every row", Find("hline"), Find("hline_plain"), 4.0},
      {"RenderPolygon, 54 polygons", Find("polygon"), Find("polygon_plain"), 4.0},
      {"wiredemo solid frame, cube", Find("solid_frame"), Find("solid_frame_plain"), 4.0},
      {"wiredemo frame, cube", Find("wire_cube"), Find("wire_cube_plain"), 4.0},
      {"wiredemo frame, icosahedron", Find("wire_icosahedron"), Find("wire_icosahedron_plain"),
       4.0},
      {"wiredemo frame, torus", Find("wire_torus"), Find("wire_torus_plain"), 4.0},
      {"wiredemo frame, torus, redraw", Find("wire_torus_redraw"), Find("wire_torus_redraw_plain"),
       4.0},
      {"stage frame, ROOM.SCN, flat", Find("stage_frame"), Find("stage_frame_plain"), 4.0},
      {"torus transform, stage/wiredemo", Find("stage_transform"), Find("wiredemo_transform"), 1.5},
  };
  return rows;
}

} // namespace bench
