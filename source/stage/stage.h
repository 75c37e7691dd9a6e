// The 3D stage: scenes of polygon meshes seen through a camera and drawn on
// the drawing page of GRAPHICSMODE, in the palette's COLOUR ramps.
//
// Space. World coordinates are x to the right, y up and z ahead (a
// left-handed frame: the one the camera looks along). A camera at Position
// with yaw 0 and pitch 0 looks along +z; a positive Yaw turns it to the
// right (towards +x), a positive Pitch up. View space is the camera's own:
// x right, y up, z the depth ahead.
//
// Faces. A face is a convex, planar polygon of 3 to STAGE_CORNERS corners.
// Its front is the side that (v1 - v0) x (v2 - v0) points to, for its first
// three corners v0, v1, v2: seen from the front, the corners go round
// anticlockwise in world space, that is clockwise on the page (y down). Only
// fronts are drawn (the back-face cull). Each corner has texel coordinates
// in whole texels (0 to the map's width and height, as RenderPolygon
// takes them).
//
// The pipeline of a frame (STAGE::Show), each step a function of its own:
//   transform  every vertex of every object into view space (MATRIX::Multiply);
//   order      the faces that face the camera, back to front: the scene's BSP
//              tree where it has one (a moving object's faces go in at the
//              leaf its centre lies in, sorted among themselves), otherwise a
//              painter's sort by the mean depth of the corners;
//   clip       each face in view space against the near plane z = STAGE_NEAR
//              and the four sides of a guard band (|x| <= STAGE_GUARD_X z,
//              |y| <= STAGE_GUARD_Y z), one plane at a time (Sutherland-
//              Hodgman, at most STAGE_CLIPPED corners after). The page's
//              sides are left to the page clip of the drawing operations,
//              which is cheaper than five planes a face; the guard band only
//              keeps the projected corners within their range (+-8191), and
//              is crossed by a face only when it is very near the camera;
//   project    sx = 160 + Focal x / z, sy = 200 - 5/3 Focal y / z, rounded to
//              the nearest pixel (the mode's pixels are 5/3 as tall as wide);
//   shade      a level of the face's ramp: flat, from the Dot of the face's
//              normal with the light; Gouraud, the same times a fall-off with
//              each corner's depth, stepped across the rows (RenderShaded);
//   draw       RenderPolygon (flat), TexPolygonPlanes (textured affine: the
//              textured RenderPolygon's pixels, by plane), RenderPerspective
//              (textured, where the face's depth range asks for it) or
//              RenderShaded.
//
// Palette. Every ramp has STAGE_LEVELS levels, level 0 the brightest; ramp
// r starts at DAC register STAGE_FIRST_REGISTER + STAGE_LEVELS r. A
// texture's texels are the brightest levels of ramps, so that a textured
// face is shaded by adding a level to every texel (RenderPolygon's Shade).
// Registers 0 to 15 keep the BIOS's colours (the text).
//
// Arithmetic. After MATRIX::Multiply every expression is formed in
// pc::EXTENDED and narrowed to REAL where it is held; page coordinates and
// levels are rounded from it. The DOS, host and web builds therefore draw
// the same pixels.
#ifndef SOURCE_STAGE_STAGE_H
#define SOURCE_STAGE_STAGE_H

#include <stddef.h>
#include <stdint.h>

#include "math/matrix.h"
#include "math/point.h"
#include "math/vector.h"
#include "mode/mode.h"
#include "pc.h"
#include "types.h"

const int16_t STAGE_CORNERS = 8;
const int16_t STAGE_CLIPPED = STAGE_CORNERS + 5;
const int16_t STAGE_LEVELS = 16;
const int16_t STAGE_FIRST_REGISTER = 16;
const int16_t STAGE_RAMPS = 15;
const int16_t STAGE_TEXTURE_MOST = 256; // texels a side
const REAL STAGE_NEAR = 0.125f;
const REAL STAGE_GUARD_X = 16.0f;
const REAL STAGE_GUARD_Y = 16.0f;
const int16_t STAGE_UNSEEN = -32768; // the Spot x of a vertex not projected

class CAMERA {
public:
  POINT Position;
  REAL Yaw = 0;   // radians, positive to the right
  REAL Pitch = 0; // radians, positive up
  REAL Focal = 160; // pixels across for a unit of x at depth 1 (160: 90 degrees)

  CAMERA() : Position(0, 0, 0) {}
  // Pitch, then yaw, on the way from the world to the camera: a point of the
  // world goes to view space as View() x (point - Position).
  MATRIX View() const;
  // The unit direction the camera looks along, in the world.
  VECTOR Ahead() const;
};

// A corner of a face: its vertex (an index into its object's vertices) and
// its texel coordinates.
struct CORNER {
  uint16_t Vertex;
  int16_t U, V;
};

// An edge of a wire mesh: two of its object's vertices (indices counted
// from the object's FirstVertex, as a corner's).
struct EDGE {
  uint16_t A, B;
};

struct FACE {
  uint8_t Corners; // 3 to STAGE_CORNERS
  uint8_t Ramp;    // its colour ramp
  int16_t Texture; // its texture, or -1
  uint16_t First;  // its first corner in the scene's corner list
};

// A plane of the BSP tree: the points p with Dot(Normal, p) = Distance; its
// front is where Dot(Normal, p) > Distance. Faces First to First + Count - 1
// lie in it; the subtrees Front and Back (node indices, -1 for none) hold
// the faces on either side. Node 0 is the root.
struct NODE {
  POINT Normal;
  REAL Distance;
  uint16_t First, Count;
  int16_t Front, Back;
};

// An object: faces First to First + Faces - 1, whose corners name its own
// vertices FirstVertex to FirstVertex + Vertices - 1 (corner vertex indices
// count from FirstVertex). Object 0 is the room: it never moves, and the BSP
// tree (when the scene has one) orders its faces. Every other object is
// placed at Place, turned by Turn, and turns Spin angle units (4096 a turn)
// about its own y axis a frame; its vertices lie within Radius of its origin.
struct OBJECT {
  uint16_t First, Faces;
  uint16_t FirstVertex, Vertices;
  POINT Place;
  REAL Radius;
  int16_t Spin;
  int16_t Angle; // angle units, 0 to 4095
};

// The peak colour of a ramp, linear intensities 0 to 63 as COLOUR takes them.
struct RAMPCOLOUR {
  uint8_t Red, Green, Blue;
};

// A scene as the reader leaves it: every array on the platform's heap, the
// corners' vertex indices, face ramps and textures checked against the
// counts, every face's unit normal worked out.
class SCENE {
public:
  SCENE() {}
  SCENE(const SCENE &) = delete;
  SCENE &operator=(const SCENE &) = delete;
  ~SCENE() { Release(); }
  void Release();
  // A scene that a program makes itself (a mesh of its own, not a file):
  // the arrays for the counts, zeroed, on the heap (no textures, ramps or
  // tree); false, with nothing held, when the heap is exhausted. The
  // program fills them in; Normal holds each face's unit normal.
  bool Make(int16_t Vertices, int16_t Faces, int16_t Corners, int16_t Objects);

  int16_t Vertices = 0, Faces = 0, Corners = 0, Textures = 0, Ramps = 0, Nodes = 0, Objects = 0;
  POINT *Vertex = nullptr;
  FACE *Face = nullptr;
  CORNER *Corner = nullptr;
  POINT *Normal = nullptr; // a face's, in its object's own coordinates
  TEXTUREMAP *Texture = nullptr;
  uint8_t *Texels = nullptr;
  RAMPCOLOUR *Ramp = nullptr;
  NODE *Node = nullptr;
  OBJECT *Object = nullptr;

  static void *operator new(size_t Size) noexcept { return pc::Allocate(Size); }
  static void operator delete(void *Block) { pc::Release(Block); }
};

// How the faces are filled: one level a face, levels stepped across the
// rows, or textures (faces without one Gouraud-shaded). And how they are
// ordered: by the tree where the scene has one, or always by the sort.
enum class SHADING : int16_t { Flat, Gouraud, Textured };
enum class ORDER : int16_t { Tree, Sort };

// One face on its way to the page, in view space: x, y, z, texel u, v,
// and the level in sixteenths.
struct CLIPVERTEX {
  REAL x, y, z;
  REAL u, v;
  REAL Level;
};

// Clips the convex polygon In (n corners, n <= STAGE_CLIPPED - 1) to the
// side of the plane a x + b y + c z + d >= 0 into Out; returns the corners
// kept (0 when none: a polygon that only touches the plane is gone too). A
// corner on the plane is kept as it is; an edge that crosses it is cut at
// the crossing, every field interpolated linearly. The result is convex and
// has at most n + 1 corners.
int16_t ClipToPlane(const CLIPVERTEX *In, int16_t n, CLIPVERTEX *Out, REAL a, REAL b, REAL c,
                    REAL d);
// The near plane, then the guard band's four sides: In and Out may not be
// the same; the result is in Out (room for STAGE_CLIPPED).
int16_t ClipToView(const CLIPVERTEX *In, int16_t n, CLIPVERTEX *Out);

// What a frame shows and how, and the work buffers it is built in.
// Where the frames' time goes (a program's --profile): with On set, each
// step ends with a Lap, which reads the fine clock (pc::FineClock) and adds
// the counts since the last Lap to the step. Show laps Transform, Order,
// Clear and, face by face, Shade (the light and the corners' levels), Clip,
// Project and the drawing (Draw for a flat face, Perspective, Affine or
// Shaded for the others); the program laps the rest of its loop (Overlay,
// Wait, Rest) on the same clock, so that the steps follow each other
// without a gap. Off, a Lap reads nothing.
enum class STEP : uint8_t {
  Transform, Order, Clear, Shade, Clip, Project, Draw, Wait, Rest, Perspective, Affine, Shaded,
  Overlay
};
const int STAGE_STEPS = 13;

class STEPCLOCK {
public:
  bool On = false;
  void Start() {
    if (On) Mark = pc::FineClock();
  }
  void Lap(STEP Step) {
    if (!On) return;
    const uint32_t Now = pc::FineClock();
    const uint32_t Add = Now - Mark;
    Mark = Now;
    uint32_t &Low = Counts[static_cast<int>(Step)][0];
    Low += Add;
    if (Low < Add) ++Counts[static_cast<int>(Step)][1];
  }
  // The fine clock's counts of a step so far.
  double Total(STEP Step) const {
    return Counts[static_cast<int>(Step)][1] * 4294967296.0 + Counts[static_cast<int>(Step)][0];
  }

private:
  uint32_t Mark = 0;
  uint32_t Counts[STAGE_STEPS][2] = {};
};

class STAGE {
public:
  STAGE() {}
  STAGE(const STAGE &) = delete;
  STAGE &operator=(const STAGE &) = delete;
  ~STAGE() { Release(); }

  // The buffers for `scene`: false when the heap is exhausted.
  bool Init(const SCENE *Scene);
  void Release();
  // The scene's ramps into the DAC (after the mode set).
  void LoadPalette() const;
  // Turns the moving objects on by one frame.
  void Advance();
  // The frame on the drawing page: the background in colour 0, then the
  // faces; returns how many faces were drawn.
  int16_t Show(GRAPHICSMODE &Mode, const CAMERA &Camera);

  // A face ready to draw: its corners after the clip, on the page, with
  // their texels and levels; the first register of its ramp and its flat
  // shade (the level a flat face is drawn in, added to a texture's texels).
  struct OUTLINE {
    int16_t Corners = 0;
    CLIPVERTEX Clipped[STAGE_CLIPPED];
    INTPOINT Points[STAGE_CLIPPED], Texels[STAGE_CLIPPED];
    int16_t Levels[STAGE_CLIPPED];
    uint8_t Base = 0;
    int16_t Shade = 0;
  };

  // The steps of Show. Outline shades, clips and projects a face of the
  // last Order (Corners below 3: nothing of it is in view); DrawFace
  // outlines it and draws it.
  void Transform(const CAMERA &Camera);
  int16_t Order(const CAMERA &Camera);
  // Order without the tree: every face that faces the camera, by the
  // painter's sort (a program whose objects all move needs no more).
  int16_t Sort();
  void Outline(int16_t Face, int16_t Object, OUTLINE &Out);
  void DrawFace(GRAPHICSMODE &Mode, int16_t Face, int16_t Object);

  STEPCLOCK Clock; // off unless a program turns it on

  SHADING Shading = SHADING::Textured;
  ORDER Ordering = ORDER::Tree;
  // The light's direction (towards it), unit length, in the world.
  VECTOR Light = VECTOR(0.3f, 0.9f, -0.3f);
  REAL Ambient = 0.3f;
  // Gouraud's fall-off: a corner at depth z is lit 1 / (1 + z / Reach).
  REAL Reach = 6.0f;
  REAL Focal = 160; // the camera's, from the last Transform
  // A textured face whose far corner is more than PerspectiveRatio times as
  // deep as its near one is drawn perspective-correct, with the divide every
  // PerspectiveRun pixels (0: every face affine).
  int16_t PerspectiveRun = 16;
  REAL PerspectiveRatio = 1.5f;

  const SCENE *Scene = nullptr;
  POINT *Viewed = nullptr; // every vertex in view space
  // The faces to draw, back to front, and their objects; DEPTHs for the sort.
  struct DRAW {
    int16_t Face, Object;
    int32_t Depth;
  };
  DRAW *List = nullptr;
  int16_t Listed = 0;
  DRAW *Spare = nullptr; // the moving objects' faces while the tree is walked

private:
  void TransformWith(const CAMERA &Camera, int16_t Posed, const MATRIX *Rotation);
  bool Facing(int16_t Face, int16_t Object, const POINT &Eye) const;
  int32_t MeanDepth(int16_t Face, int16_t Object) const;
  void Walk(int16_t Node, int16_t *Movers, int16_t Count);
  void AddMovers(const int16_t *Movers, int16_t Count);

  MATRIX *Turn = nullptr; // each object's rotation
  POINT *Eye = nullptr;   // the camera in each object's own coordinates
  int16_t *Movers = nullptr;

public:
  // The steps for a program that turns an object its own way and draws
  // from the vertices on the page (wiredemo, stagemesh.cpp), after Init and
  // InitMesh (their buffers, and each object's Extent from its vertices as
  // they are then: false, with nothing held, when the heap is exhausted):
  //   Transform with a Rotation: object Posed is turned by it (any turn,
  //     roll too) instead of by its Angle; the rest as Transform.
  //   ProjectVertices: every vertex of the object on the page from the last
  //     Transform, into Spot, as the projection step rounds a face's corner;
  //     a vertex nearer than STAGE_NEAR or beyond the guard band gets
  //     STAGE_UNSEEN. (Where the object's sphere, of radius Extent, lies in
  //     view as a whole, the checks a vertex are left out.)
  //   Corners: a face on the page from the last ProjectVertices: its
  //     corners' Spots and texels when every corner has a Spot (then no
  //     clip would change it: the same points as Outline's), and 0 when one
  //     has none (the face needs the clip: Outline). Room for STAGE_CORNERS.
  //   Lines: the object's Edges as lines on the page for WuLines, in the
  //     order given, from the last ProjectVertices: each from Spot to Spot,
  //     cut to the page (ClipLine); its ramp (0 to CueRamps - 1, at most 64
  //     ramps) by the depth cue, the mean depth of its ends from CueNear
  //     (ramp 0) to CueFar (all ramp 0 unless CueFar > CueNear). An edge
  //     with an end that has no Spot is left out (a wire mesh is one kept in
  //     front of the camera: no clip in view space, so that a .COM program
  //     that draws wires only carries no clip code). Returns the lines.
  bool InitMesh();
  void Transform(const CAMERA &Camera, int16_t Posed, const MATRIX &Rotation);
  void ProjectVertices(int16_t Object);
  int16_t Corners(int16_t Face, int16_t Object, INTPOINT *Points, INTPOINT *Texels);
  int16_t Lines(int16_t Object, const EDGE *Edges, int16_t Count, WULINE *Out);
  INTPOINT *Spot = nullptr; // every vertex on the page (ProjectVertices)
  int16_t *Cues = nullptr;  // every vertex's depth cue (Lines' own)
  POINT *Centre = nullptr;  // each object's origin in view space (Transform, after InitMesh)
  REAL *Extent = nullptr;   // each object's farthest vertex from its origin (InitMesh)
  REAL CueNear = 0, CueFar = 1;
  int16_t CueRamps = 1;
};

// Sorts List[0 .. Count - 1] far to near by Depth; equal depths keep their order.
void SortByDepth(STAGE::DRAW *List, int16_t Count);
// The same order by the radix of the depths (four bits at a time, as many
// as the depths' range has; no compare of two items): Scratch has room for
// Count.
void SortByDepth(STAGE::DRAW *List, int16_t Count, STAGE::DRAW *Scratch);

// Cuts the segment (x0, y0)-(x1, y1) to the columns 0 to Width - 1 and the
// rows 0 to Height - 1 (Cohen-Sutherland, in 32-bit integers; Width and
// Height from 1 to STAGE_LINE_LIMIT). False when no part of it lies on the
// page; otherwise the ends are moved onto the page, along the segment, each
// to the nearest pixel. A segment with an end beyond +-STAGE_LINE_LIMIT is
// refused (false), so that no product can overflow.
const int32_t STAGE_LINE_LIMIT = 16383;
bool ClipLine(int32_t &x0, int32_t &y0, int32_t &x1, int32_t &y1, int32_t Width, int32_t Height);

#endif
