// The stage for a program that turns its own meshes and draws them from
// their vertices on the page: scenes made in memory, a transform with any
// turn, every vertex projected once, faces' corners and light, wire lines
// and the page clip of a line, and the radix sort (see stage.h).
#include "math/extended.h"
#include "stage/stage.h"

namespace {

typedef pc::EXTENDED X;

// |v|: the 387's FABS where EXTENDED is the compiler's long double (one
// instruction), a compare in the software model.
template <class T> T Magnitude(const T &v) { return v < T(0) ? -v : v; }
[[maybe_unused]] inline long double Magnitude(long double v) { return __builtin_fabsl(v); }

// Rounds to the nearest whole number, halves away from zero (as Outline);
// Positive: v is known not to be negative.
int32_t Nearest(X v, bool Positive) {
  // 0.5 - v for a negative v is 0.5 + |v|: one conversion for either sign.
  const int32_t t = static_cast<int32_t>(Magnitude(v) + X(0.5));
  return Positive || v >= X(0) ? t : -t;
}

// Every byte of the block 0 (a REAL of all bits 0 is 0).
void Zero(void *Block, size_t Size) {
  uint8_t *b = static_cast<uint8_t *>(Block);
  for (size_t i = 0; i < Size; ++i)
    b[i] = 0;
}

template <class T> T *Take(int32_t Count) {
  return static_cast<T *>(pc::Allocate(static_cast<size_t>(Count > 0 ? Count : 1) * sizeof(T)));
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
  Zero(Vertex, sizeof(POINT) * nVertices);
  Zero(Face, sizeof(FACE) * nFaces);
  Zero(Normal, sizeof(POINT) * nFaces);
  Zero(Corner, sizeof(CORNER) * nCorners);
  Zero(Object, sizeof(OBJECT) * nObjects);
  for (int16_t i = 0; i < nFaces; ++i)
    Face[i].Texture = -1;
  return true;
}

// A vertex in front of the near plane and within the guard band is where
// no clip of ClipToView would move it: |x| <= 16 z holds when 16 z - x and
// 16 z + x are not negative, which is what the clip tests (16 z is exact,
// and a rounded sum keeps the sign of the exact one). The page point is formed as Outline
// forms it, operation for operation.
bool STAGE::InitMesh() {
  Spot = Take<INTPOINT>(Scene->Vertices);
  Cues = Take<int16_t>(Scene->Vertices);
  Centre = Take<POINT>(Scene->Objects);
  Extent = Take<REAL>(Scene->Objects);
  if (!Spot || !Cues || !Centre || !Extent) {
    Release();
    return false;
  }
  // Each object's farthest vertex from its origin, as its vertices are (a
  // file's Radius is not taken on trust).
  for (int16_t k = 0; k < Scene->Objects; ++k) {
    const OBJECT &o = Scene->Object[k];
    REAL &Most = Extent[k];
    Most = 0;
    for (uint16_t i = 0; i < o.Vertices; ++i) {
      const REAL d = VECTOR(Scene->Vertex[o.FirstVertex + i]).Length();
      if (d > Most) Most = d;
    }
  }
  return true;
}

void STAGE::ProjectVertices(int16_t k) {
  const OBJECT &o = Scene->Object[k];
  const POINT *p = Viewed + o.FirstVertex;
  INTPOINT *s = Spot + o.FirstVertex;
  const X Across = Focal;
  const X Down = X(Focal) * X(5) / X(3);
  const int16_t n = static_cast<int16_t>(o.Vertices);
  // Where the sphere of the object's Extent (a little more, for the
  // rounding of its turned vertices) lies in front of the near plane and
  // within the guard band, and puts no vertex left of the page or above
  // it, every vertex is in view and its page point is not negative: the
  // checks and the sign of the rounding are left out.
  // (The sphere's reach across, |x| + r, against the nearest depth it
  // has: on neither side beyond the guard band or the page's left and top.)
  const POINT &c = Centre[k];
  const X r = X(Extent[k]) * X(1.01) + X(0.01), Front = X(c.v[2]) - r;
  const X Wide = Magnitude(X(c.v[0])) + r, High = Magnitude(X(c.v[1])) + r;
  const bool Inside = Front > X(STAGE_NEAR) && Wide <= X(STAGE_GUARD_X) * Front &&
                      High <= X(STAGE_GUARD_Y) * Front && Across * Wide <= X(160) * Front &&
                      Down * High <= X(200) * Front;
  // Two loops, so that the one without the checks is the compiler's own
  // (one loop with the choice inside spilled each depth through a slot
  // that the conversions reuse, which stalled the host's x87 code).
  if (Inside) {
    for (int16_t i = 0; i < n; ++i) {
      const POINT &q = p[i];
      s[i].x = static_cast<int16_t>(Nearest(X(160) + Across * q.v[0] / q.v[2], true));
      s[i].y = static_cast<int16_t>(Nearest(X(200) - Down * q.v[1] / q.v[2], true));
    }
    return;
  }
  for (int16_t i = 0; i < n; ++i) {
    const POINT &q = p[i];
    // Few named values: the DOS build stores each one (-ffloat-store).
    if (!(q.v[2] > STAGE_NEAR && Magnitude(X(q.v[0])) <= X(STAGE_GUARD_X) * q.v[2] &&
          Magnitude(X(q.v[1])) <= X(STAGE_GUARD_Y) * q.v[2])) {
      s[i].x = STAGE_UNSEEN;
      s[i].y = 0;
      continue;
    }
    s[i].x = static_cast<int16_t>(Nearest(X(160) + Across * q.v[0] / q.v[2], false));
    s[i].y = static_cast<int16_t>(Nearest(X(200) - Down * q.v[1] / q.v[2], false));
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

int16_t STAGE::Lines(int16_t k, const EDGE *Edges, int16_t Count, WULINE *Out) {
  const OBJECT &o = Scene->Object[k];
  const POINT *p = Viewed + o.FirstVertex;
  const INTPOINT *s = Spot + o.FirstVertex;
  // Each vertex's cue first, in 1/256 of a ramp, from twice its depth:
  // (2 z - 2 CueNear) CueRamps / (2 (CueFar - CueNear)), within 0 and
  // CueRamps (an edge's ramp is then the sum of its ends' cues, over 512);
  // one conversion a vertex rather than one an edge.
  const int16_t Ramps = CueRamps < 1 ? 1 : CueRamps > 64 ? 64 : CueRamps;
  const X Span = X(CueFar) - X(CueNear);
  const X Scale = Span > X(0) ? X(256 * Ramps) / Span : X(0);
  int16_t *Cue = Cues + o.FirstVertex;
  const int16_t Top = static_cast<int16_t>(256 * Ramps);
  for (int16_t i = 0; i < static_cast<int16_t>(o.Vertices); ++i) {
    const X c = (p[i].v[2] - X(CueNear)) * Scale;
    Cue[i] = c <= X(0) ? 0 : c >= X(Top) ? Top : static_cast<int16_t>(c);
  }
  const int16_t Last = static_cast<int16_t>(Ramps - 1);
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
    const int16_t Ramp = static_cast<int16_t>((Cue[a] + Cue[b]) >> 9);
    l.Ramp = Ramp > Last ? Last : Ramp;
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

// Least significant digit first, four bits a pass (16 counts to clear and
// sum: cheap for the few faces of a small object as for the many of a
// large one), each pass stable, on the key Most - Depth (0 for the
// farthest): the farthest first, and equal depths in the order given, as
// the insertion sort leaves them.
void SortByDepth(STAGE::DRAW *List, int16_t Count, STAGE::DRAW *Scratch) {
  if (Count < 2) return;
  int32_t Most = List[0].Depth, Least = List[0].Depth;
  for (int16_t i = 1; i < Count; ++i) {
    if (List[i].Depth > Most) Most = List[i].Depth;
    if (List[i].Depth < Least) Least = List[i].Depth;
  }
  const uint32_t Range = static_cast<uint32_t>(Most) - static_cast<uint32_t>(Least);
  STAGE::DRAW *From = List, *To = Scratch;
  for (int16_t Shift = 0; Shift < 32 && (Range >> Shift) != 0; Shift = static_cast<int16_t>(Shift + 4)) {
    uint16_t At[16];
    for (int16_t b = 0; b < 16; ++b)
      At[b] = 0;
    for (int16_t i = 0; i < Count; ++i)
      ++At[((static_cast<uint32_t>(Most) - static_cast<uint32_t>(From[i].Depth)) >> Shift) & 15];
    uint16_t Sum = 0;
    for (int16_t b = 0; b < 16; ++b) {
      const uint16_t Here = At[b];
      At[b] = Sum;
      Sum = static_cast<uint16_t>(Sum + Here);
    }
    for (int16_t i = 0; i < Count; ++i)
      To[At[((static_cast<uint32_t>(Most) - static_cast<uint32_t>(From[i].Depth)) >> Shift) & 15]++] =
          From[i];
    STAGE::DRAW *Swap = From;
    From = To;
    To = Swap;
  }
  if (From != List)
    for (int16_t i = 0; i < Count; ++i)
      List[i] = From[i];
}
