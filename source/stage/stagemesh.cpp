// The stage for a program that turns its own meshes and draws them from
// their vertices on the page: scenes made in memory, a transform with any
// turn, every vertex projected once, faces' corners and light, wire lines
// and the page clip of a line, and the radix sort (see stage.h).
#include "math/extended.h"
#include "stage/stage.h"

namespace {

typedef pc::EXTENDED X;

// Rounds to the nearest whole number, halves away from zero (as Outline).
int32_t Nearest(X v) {
  return v >= X(0) ? static_cast<int32_t>(v + X(0.5)) : -static_cast<int32_t>(X(0.5) - v);
}

template <class T> T *Take(int32_t Count) {
  return static_cast<T *>(pc::Allocate(static_cast<size_t>(Count > 0 ? Count : 1) * sizeof(T)));
}

// The page point of a point in view space in front of the near plane, as
// Outline's projection step forms it.
void OnPage(X x, X y, X z, X Focal, int32_t &sx, int32_t &sy) {
  sx = Nearest(X(160) + Focal * x / z);
  sy = Nearest(X(200) - Focal * X(5) / X(3) * y / z);
}

// True when the point lies in front of the near plane and within the guard
// band: no clip of ClipToView would move it.
bool InView(X x, X y, X z) {
  return z > X(STAGE_NEAR) && X(STAGE_GUARD_X) * z - x >= X(0) &&
         X(STAGE_GUARD_X) * z + x >= X(0) && X(STAGE_GUARD_Y) * z - y >= X(0) &&
         X(STAGE_GUARD_Y) * z + y >= X(0);
}

// Outcode of Cohen-Sutherland: which sides of the page a point lies beyond.
enum : int { LEFT = 1, RIGHT = 2, TOP = 4, BOTTOM = 8 };
int Outcode(int32_t x, int32_t y, int32_t Width, int32_t Height) {
  int Code = 0;
  if (x < 0)
    Code |= LEFT;
  else if (x > Width - 1)
    Code |= RIGHT;
  if (y < 0)
    Code |= TOP;
  else if (y > Height - 1)
    Code |= BOTTOM;
  return Code;
}

// a + (b - a) num / den, rounded to the nearest integer (halves away from
// a), for |b - a| and |num| up to 2 STAGE_LINE_LIMIT + 1 (below 2^15) and
// 0 < |num| <= |den|: the product stays within 2^30.
int32_t Along(int32_t a, int32_t b, int32_t num, int32_t den) {
  if (den < 0) {
    den = -den;
    num = -num;
  }
  const int32_t d = (b - a) * num;
  const int32_t q = (d >= 0 ? d + den / 2 : d - den / 2) / den;
  return a + q;
}

} // namespace

bool SCENE::Make(int16_t nVertices, int16_t nFaces, int16_t nCorners, int16_t nObjects) {
  Release();
  if (nVertices < 0 || nFaces < 0 || nCorners < 0 || nObjects < 1) return false;
  Vertex = Take<POINT>(nVertices);
  Face = Take<FACE>(nFaces);
  Corner = Take<CORNER>(nCorners);
  Normal = Take<POINT>(nFaces);
  Object = Take<OBJECT>(nObjects);
  if (!Vertex || !Face || !Corner || !Normal || !Object) {
    Release();
    return false;
  }
  Vertices = nVertices;
  Faces = nFaces;
  Corners = nCorners;
  Objects = nObjects;
  Textures = Ramps = Nodes = 0;
  for (int16_t i = 0; i < nVertices; ++i)
    Vertex[i].Set(0, 0, 0);
  for (int16_t i = 0; i < nFaces; ++i) {
    Face[i] = FACE{0, 0, -1, 0};
    Normal[i].Set(0, 0, 0);
  }
  for (int16_t i = 0; i < nCorners; ++i)
    Corner[i] = CORNER{0, 0, 0};
  for (int16_t i = 0; i < nObjects; ++i) {
    OBJECT &o = Object[i];
    o.First = o.Faces = o.FirstVertex = o.Vertices = 0;
    o.Place.Set(0, 0, 0);
    o.Radius = 0;
    o.Spin = o.Angle = 0;
  }
  return true;
}

void STAGE::ProjectVertices(int16_t k) {
  const OBJECT &o = Scene->Object[k];
  const POINT *p = Viewed + o.FirstVertex;
  INTPOINT *s = Spot + o.FirstVertex;
  const X Across = Focal;
  for (int16_t i = 0; i < static_cast<int16_t>(o.Vertices); ++i) {
    const X x = p[i].v[0], y = p[i].v[1], z = p[i].v[2];
    if (!InView(x, y, z)) {
      s[i].x = STAGE_UNSEEN;
      s[i].y = 0;
      continue;
    }
    int32_t sx, sy;
    OnPage(x, y, z, Across, sx, sy);
    s[i].x = static_cast<int16_t>(sx);
    s[i].y = static_cast<int16_t>(sy);
  }
}

int16_t STAGE::Corners(int16_t f, int16_t k, INTPOINT *Points, INTPOINT *Texels) {
  const FACE &Face = Scene->Face[f];
  const INTPOINT *s = Spot + Scene->Object[k].FirstVertex;
  const CORNER *c = Scene->Corner + Face.First;
  for (int16_t i = 0; i < Face.Corners; ++i) {
    const INTPOINT &p = s[c[i].Vertex];
    if (p.x == STAGE_UNSEEN) return 0;
    Points[i] = p;
    Texels[i].x = c[i].U;
    Texels[i].y = c[i].V;
  }
  return Face.Corners;
}

REAL STAGE::Lit(int16_t f, int16_t k) const {
  POINT n;
  Turn[k].Multiply(1, &Scene->Normal[f], &n);
  return ToReal(X(n.v[0]) * Light.v[0] + X(n.v[1]) * Light.v[1] + X(n.v[2]) * Light.v[2]);
}

int16_t STAGE::Lines(int16_t k, const EDGE *Edges, int16_t Count, WULINE *Out) const {
  const OBJECT &o = Scene->Object[k];
  const POINT *p = Viewed + o.FirstVertex;
  const INTPOINT *s = Spot + o.FirstVertex;
  const X Scale = X(CueRamps) / (X(CueFar) - X(CueNear));
  const int16_t Last = static_cast<int16_t>(CueRamps - 1);
  const int32_t Width = 320, Height = 400;
  int16_t n = 0;
  for (int16_t e = 0; e < Count; ++e) {
    const uint16_t a = Edges[e].A, b = Edges[e].B;
    if (s[a].x == STAGE_UNSEEN || s[b].x == STAGE_UNSEEN) continue;
    int32_t x0 = s[a].x, y0 = s[a].y, x1 = s[b].x, y1 = s[b].y;
    // Both ends on the page (most edges): ClipLine would keep the segment.
    const bool On = static_cast<uint32_t>(x0) < static_cast<uint32_t>(Width) &&
                    static_cast<uint32_t>(x1) < static_cast<uint32_t>(Width) &&
                    static_cast<uint32_t>(y0) < static_cast<uint32_t>(Height) &&
                    static_cast<uint32_t>(y1) < static_cast<uint32_t>(Height);
    if (!On && !ClipLine(x0, y0, x1, y1, Width, Height)) continue;
    WULINE &l = Out[n++];
    l.X0 = static_cast<int16_t>(x0);
    l.Y0 = static_cast<int16_t>(y0);
    l.X1 = static_cast<int16_t>(x1);
    l.Y1 = static_cast<int16_t>(y1);
    const X Cue = ((X(p[a].v[2]) + X(p[b].v[2])) / X(2) - X(CueNear)) * Scale;
    l.Ramp = Cue <= X(0) ? 0 : Cue >= X(Last) ? Last : static_cast<int16_t>(Cue);
  }
  return n;
}

bool ClipLine(int32_t &x0, int32_t &y0, int32_t &x1, int32_t &y1, int32_t Width, int32_t Height) {
  const int32_t L = STAGE_LINE_LIMIT;
  if (Width < 1 || Height < 1 || Width > L || Height > L) return false;
  const int32_t Ends[4] = {x0, y0, x1, y1};
  for (int32_t c : Ends)
    if (c < -L || c > L) return false;
  int c0 = Outcode(x0, y0, Width, Height);
  int c1 = Outcode(x1, y1, Width, Height);
  // Every crossing is worked out from the segment as given, so that each
  // moved end is the nearest pixel to where the segment meets that border.
  const int32_t ax = x0, ay = y0, bx = x1, by = y1;
  // Each pass puts one end on a border; four passes reach the page.
  for (int Pass = 0; Pass < 8; ++Pass) {
    if ((c0 | c1) == 0) return true;
    if (c0 & c1) return false;
    const bool First = c0 != 0;
    const int Code = First ? c0 : c1;
    int32_t x, y;
    if (Code & TOP) {
      x = Along(ax, bx, 0 - ay, by - ay);
      y = 0;
    } else if (Code & BOTTOM) {
      x = Along(ax, bx, Height - 1 - ay, by - ay);
      y = Height - 1;
    } else if (Code & LEFT) {
      y = Along(ay, by, 0 - ax, bx - ax);
      x = 0;
    } else {
      y = Along(ay, by, Width - 1 - ax, bx - ax);
      x = Width - 1;
    }
    if (First) {
      x0 = x;
      y0 = y;
      c0 = Outcode(x0, y0, Width, Height);
    } else {
      x1 = x;
      y1 = y;
      c1 = Outcode(x1, y1, Width, Height);
    }
  }
  return false;
}

// Least significant byte first, each pass stable, on the key Most - Depth
// (0 for the farthest): the farthest first, and equal depths in the order
// given, as the insertion sort leaves them.
void SortByDepth(STAGE::DRAW *List, int16_t Count, STAGE::DRAW *Scratch) {
  if (Count < 2) return;
  int32_t Most = List[0].Depth, Least = List[0].Depth;
  for (int16_t i = 1; i < Count; ++i) {
    if (List[i].Depth > Most) Most = List[i].Depth;
    if (List[i].Depth < Least) Least = List[i].Depth;
  }
  const uint32_t Range = static_cast<uint32_t>(Most) - static_cast<uint32_t>(Least);
  STAGE::DRAW *From = List, *To = Scratch;
  for (int16_t Shift = 0; Shift < 32 && (Range >> Shift) != 0; Shift = static_cast<int16_t>(Shift + 8)) {
    uint16_t At[256];
    for (int16_t b = 0; b < 256; ++b)
      At[b] = 0;
    for (int16_t i = 0; i < Count; ++i)
      ++At[((static_cast<uint32_t>(Most) - static_cast<uint32_t>(From[i].Depth)) >> Shift) & 255];
    uint16_t Sum = 0;
    for (int16_t b = 0; b < 256; ++b) {
      const uint16_t Here = At[b];
      At[b] = Sum;
      Sum = static_cast<uint16_t>(Sum + Here);
    }
    for (int16_t i = 0; i < Count; ++i)
      To[At[((static_cast<uint32_t>(Most) - static_cast<uint32_t>(From[i].Depth)) >> Shift) & 255]++] =
          From[i];
    STAGE::DRAW *Swap = From;
    From = To;
    To = Swap;
  }
  if (From != List)
    for (int16_t i = 0; i < Count; ++i)
      List[i] = From[i];
}
