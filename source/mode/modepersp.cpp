// Texture-mapped convex polygons, perspective-correct: u / z, v / z and 1 / z
// are interpolated linearly on the page (they are linear in screen space),
// and every Run pixels along a row the true texel coordinates are worked
// out by the divide; between those points they are stepped linearly.
#include "mode/mode.h"

namespace {

const int32_t LEAST = -8192, MOST = 8191;

// Halves away from zero (pc.h); the doubles are at 53 bits.
inline int32_t Nearest(double v) { return pc::Nearest(v); }

const int32_t BIAS = 65536 / 128;
inline int32_t TexelIndex(int32_t Fixed, int32_t Size) {
  const int32_t Whole = (Fixed + BIAS) >> 16;
  if (static_cast<uint32_t>(Whole) < static_cast<uint32_t>(Size)) return Whole;
  return Whole < 0 ? 0 : Size - 1;
}

// Whether the texel coordinates First + BIAS + k Step (16.16), k = 0 to
// Steps - 1, all lie in the map's Size: the first and the last decide. The
// last is worked out in 32 bits where it cannot wrap (the first in the map,
// below 2^26, and (Steps - 1) |Step| below 2^9 2^21 = 2^30), else in 64
// (a call of its own). Each bound is one unsigned comparison: a value below
// 0 is one at 2^31 or more. A call of its own too (RunOfTexels asks at
// each pass of a run that it clamps).
__attribute__((noinline)) bool WithinWide(int32_t From, int32_t Steps, int32_t Step, int32_t High) {
  const int64_t Last = From + static_cast<int64_t>(Steps - 1) * Step;
  return Last >= 0 && Last < High;
}
__attribute__((noinline)) bool Within(int32_t First, int32_t Steps, int32_t Step, int32_t Size) {
  const int32_t High = Size << 16;
  const int32_t From = static_cast<int32_t>(static_cast<uint32_t>(First) + BIAS);
  if (static_cast<uint32_t>(From) >= static_cast<uint32_t>(High)) return false;
  if (Steps > 512 || static_cast<uint32_t>(Step + (1 << 21)) >= (1u << 22))
    return WithinWide(From, Steps, Step, High);
  return static_cast<uint32_t>(From + (Steps - 1) * Step) < static_cast<uint32_t>(High);
}

// Steps texels of a row from (U, V), each next one (UStep, VStep) further
// (16.16), each plus Shade, into the row's pixels At, At + 1, ..., which
// lie by plane: pixel x of the row at Row[(x & 3) * ROW_PLANE + (x >> 2)].
// From the first pixel that starts a plane's pass whose texel and the
// run's last lie in the map (then all between do) to the run's end, the
// pixels go through the platform's loop without the clamp (the map's width
// and the shade set by the caller's TexelSteps); the pixels before it
// (the texels off the map at a run's start, a few at most) take the clamp,
// and so does the whole run where its last texel lies off the map (each
// pass's first pixel asks again: Within is a call, so that this stays
// small). The runs whose two ends both lie in the map do not come here
// (RowRun). A call of its own: these runs are few, and the run loop keeps
// its registers.
__attribute__((noinline)) void RunOfTexels(uint8_t *Row, int32_t At, int32_t Steps, int32_t U,
                                           int32_t V, int32_t UStep, int32_t VStep,
                                           const uint8_t *Texels, int32_t MapWidth,
                                           int32_t MapHeight, uint8_t Shade) {
  // Pixel At's byte, then each next one's: the next plane's part of the
  // row, or after the last plane the first one's next byte.
  int32_t Plane = At & 3, k = 0;
  uint8_t *To = Row + Plane * pc::ROW_PLANE + (At >> 2);
  while (k < Steps) {
    if (Plane == 0 && Within(U, Steps - k, UStep, MapWidth) &&
        Within(V, Steps - k, VStep, MapHeight)) {
      pc::TexelMoves(UStep, VStep);
      pc::RowTexels(To, Steps - k, U + BIAS, V + BIAS, Texels);
      return;
    }
    do {
      *To = static_cast<uint8_t>(
          Texels[TexelIndex(V, MapHeight) * MapWidth + TexelIndex(U, MapWidth)] + Shade);
      ++k;
      U += UStep;
      V += VStep;
      To += pc::ROW_PLANE;
    } while (++Plane < 4 && k < Steps);
    Plane = 0;
    To -= 4 * pc::ROW_PLANE - 1;
  }
}

// u / z, v / z (both times 65536, so that their quotients by 1 / z are
// 16.16 coordinates) and 1 / z where an edge crosses a row, and the column.
struct CROSSING {
  double x, uw, vw, w;
};

} // namespace

void GRAPHICSMODE::RenderPerspective(int16_t n, const INTPOINT *Points, const INTPOINT *Texels,
                                     const REAL *W, const TEXTUREMAP *Map, int16_t Shade,
                                     int16_t Run) {
  if (n < 3 || n > SHADED_MOST || Length == 0 || Map == nullptr || Map->Texels == nullptr) return;
  if (Map->Width == 0 || Map->Width > TEXTUREMAP::Most || Map->Height == 0 ||
      Map->Height > TEXTUREMAP::Most || Run < 1)
    return;
  int32_t Top = MOST, Bottom = LEAST;
  for (int16_t i = 0; i < n; ++i) {
    if (Points[i].x < LEAST || Points[i].x > MOST || Points[i].y < LEAST || Points[i].y > MOST)
      return;
    if (!(W[i] > 0)) return;
    if (Points[i].y < Top) Top = Points[i].y;
    if (Points[i].y > Bottom) Bottom = Points[i].y;
  }
  const int32_t First = Top < 0 ? 0 : Top, End = Bottom > Length ? Length : Bottom;
  uint8_t Row[4 * pc::ROW_PLANE];
  const int32_t MapWidth = Map->Width, MapHeight = Map->Height;
  const uint32_t UHigh = static_cast<uint32_t>(MapWidth) << 16,
                 VHigh = static_cast<uint32_t>(MapHeight) << 16;
  // The values of an edge that hold for every row it crosses, for the
  // first and the second edge found on a row: kept from row to row (the
  // edges of a row change only at the rows of vertices). Below: the row
  // below the edge's lower end. Round gives the crossing's column in
  // integers: (y - ay) dx / dy has dx's sign (or is 0), so that C's
  // division, toward 0, of (y - ay) dx + Round by dy is the least whole
  // number not below it with Round = dy - 1 (dy > 0) or dy + 1 (dy < 0)
  // where dx > 0, else 0.
  struct EDGE {
    int32_t From, Below, ax, ay, dx, dy, Round;
    double w, dw, uw, duw, vw, dvw;
  } Kept[2];
  Kept[0].From = Kept[1].From = -1;
  Kept[0].Below = Kept[1].Below = -1;
  // Whether every row from the top vertex to the bottom one has exactly two
  // edges that hold it: the vertices' y go down to the bottom one and back
  // up once round the polygon (two turns; a convex polygon's do). Then a
  // row's edges are the row before's while both reach it, and they are
  // looked for among all the edges only at the rows of vertices.
  int32_t Turns = 0, Last = 0;
  for (int16_t i = 0; i < 2 * n; ++i) {
    const int32_t i0 = i % n, i1 = (i + 1) % n;
    const int32_t Way = Points[i1].y > Points[i0].y ? 1 : Points[i1].y < Points[i0].y ? -1 : 0;
    if (Way == 0) continue;
    if (i >= n && Way != Last) ++Turns;
    Last = Way;
  }
  const bool Two = Turns <= 2;
  bool Held = false; // whether the row before found both its edges
  // Every value below is a double, rounded as the host rounds it. The
  // values of u / z and v / z are kept times 65536: a product by a power of
  // 2 is exact, so each sum, product and quotient is the one without the
  // factor times 65536, and u / z over 1 / z is at once the 16.16 value.
  const uint16_t Precision = pc::DoublePrecision();
  pc::ROWPLANES Planes; // the rows' copies to the page; Last: no plane selected yet
  Planes.Port = MAPMASKPORT;
  for (int16_t k = 0; k < 4; ++k) Planes.Words[k] = MAPMASKWORD(static_cast<int16_t>(1 << k));
  Planes.Row = Row;
  Planes.Last = -1;
  pc::TexelSteps(0, 0, MapWidth, static_cast<uint8_t>(Shade));
  pc::RowMap(Map->Texels);
  for (int32_t y = First; y < End; ++y) {
    // The two crossings of this row: a convex polygon has two edges that
    // hold it (an edge holds the rows from its upper end to its lower end - 1).
    CROSSING Side[2];
    int32_t Found = 0;
    if (Two && Held && y < Kept[0].Below && y < Kept[1].Below) Found = 2;
    for (int16_t i = 0; i < n && Found < 2; ++i) {
      const INTPOINT &a = Points[i], &b = Points[i + 1 == n ? 0 : i + 1];
      const bool Down = a.y <= y && y < b.y, Up = b.y <= y && y < a.y;
      if (!Down && !Up) continue;
      EDGE &e = Kept[Found];
      if (e.From != i) {
        const int16_t ib = static_cast<int16_t>(i + 1 == n ? 0 : i + 1);
        const double wa = W[i], wb = W[ib];
        e.From = i;
        e.Below = Down ? b.y : a.y;
        e.ax = a.x;
        e.ay = a.y;
        e.dx = b.x - a.x;
        e.dy = b.y - a.y;
        e.Round = e.dx > 0 ? (Down ? e.dy - 1 : e.dy + 1) : 0;
        e.w = wa;
        e.dw = wb - wa;
        const double ua = Texels[i].x * 65536.0, ub = Texels[ib].x * 65536.0;
        const double va = Texels[i].y * 65536.0, vb = Texels[ib].y * 65536.0;
        e.uw = ua * wa;
        e.duw = ub * wb - ua * wa;
        e.vw = va * wa;
        e.dvw = vb * wb - va * wa;
      }
      ++Found;
    }
    Held = Found == 2;
    if (!Held) continue;
    // The columns first, in integers: the crossing's column x = ax + (y -
    // ay) dx / dy below is the double nearest that quotient's sum (|dy|
    // and |dx| below 2^14), which lies at least 1 / |dy| from a whole
    // number unless it is one, far more than the two roundings move it:
    // Ceiling(x) is the integers' one. So the rows with no pixel on the
    // page (half of walk's) take no doubles, and the left crossing is the
    // one with the lesser column (where the columns are the same, the row
    // has no pixel).
    const int32_t C0 = Kept[0].ax + ((y - Kept[0].ay) * Kept[0].dx + Kept[0].Round) / Kept[0].dy;
    const int32_t C1 = Kept[1].ax + ((y - Kept[1].ay) * Kept[1].dx + Kept[1].Round) / Kept[1].dy;
    const int32_t Left = C1 < C0;
    const int32_t XLeft = Left ? C1 : C0, XRight = Left ? C0 : C1;
    const int32_t From = XLeft < 0 ? 0 : XLeft, To = XRight > Width ? Width : XRight;
    if (From >= To) continue;
    for (int32_t k = 0; k < 2; ++k) {
      const EDGE &e = Kept[k];
      const double t = static_cast<double>(y - e.ay) / e.dy;
      CROSSING &c = Side[k];
      c.x = e.ax + static_cast<double>((y - e.ay) * e.dx) / e.dy;
      c.w = e.w + e.dw * t;
      c.uw = e.uw + e.duw * t;
      c.vw = e.vw + e.dvw * t;
    }
    // The left one and the right one (pointers: a copied structure is a
    // call of the run-time's memcpy on DOS).
    const CROSSING *L = &Side[Left], *R = &Side[1 - Left];
    const double Span = R->x - L->x;
    const double dw = Span > 0 ? (R->w - L->w) / Span : 0;
    const double duw = Span > 0 ? (R->uw - L->uw) / Span : 0;
    const double dvw = Span > 0 ? (R->vw - L->vw) / Span : 0;
    // The true coordinates at column x, 16.16, with BIAS added.
    // At the row's end (To, up to a pixel past the right crossing) the
    // values are carried past the crossing, and on a sliver of a row 1 / z
    // may reach 0 or below and u, v any size: there the right crossing's
    // own values are taken, so that nothing is divided by 0 (a fault of the
    // 387 on DOS) and the coordinates stay within 16384 texels (their
    // differences within 32 bits).
    auto At = [&](int32_t x, int32_t &U, int32_t &V) {
      const double d = x - L->x;
      double w = L->w + dw * d, uw = L->uw + duw * d, vw = L->vw + dvw * d;
      const double Most = 16384.0 * 65536.0;
      if (x == To && !(w > 0 && uw < Most * w && -uw < Most * w && vw < Most * w &&
                       -vw < Most * w)) {
        w = R->w;
        uw = R->uw;
        vw = R->vw;
      }
      U = Nearest(uw / w) + BIAS;
      V = Nearest(vw / w) + BIAS;
    };
    // A run whose two ends (its first texel and the next run's) both lie in
    // the map has every texel between them in the map (k |Step| is at most
    // the distance of the ends, on the same side): RowRun, without a check.
    // Each end's check is one unsigned comparison a coordinate (BIAS added:
    // a value below 0 is one at 2^31 or more), the second end's kept for
    // the next run.
    // Every run starts a plane's pass (its first pixel at a multiple of 4
    // from the row's first) when Run is a multiple of 4; else only the
    // first is sure to. In: the run's first texel lies in the map and the
    // run starts a pass.
    const bool Passes = (Run & 3) == 0;
    int32_t U, V;
    At(From, U, V);
    bool In = static_cast<uint32_t>(U) < UHigh && static_cast<uint32_t>(V) < VHigh;
    uint8_t *Into = Row; // the run's first pixel's byte, while runs start passes
    for (int32_t x = From;;) {
      const int32_t Next = x + Run < To ? x + Run : To;
      int32_t U1, V1;
      At(Next, U1, V1);
      const int32_t Steps = Next - x;
      const bool In1 = static_cast<uint32_t>(U1) < UHigh && static_cast<uint32_t>(V1) < VHigh;
      if (In && In1 && (Passes || x == From))
        pc::RowRun(Into, Steps, U, V, U1, V1);
      else
        RunOfTexels(Row, x - From, Steps, U - BIAS, V - BIAS, (U1 - U) / Steps, (V1 - V) / Steps,
                    Map->Texels, MapWidth, MapHeight, static_cast<uint8_t>(Shade));
      if (Next == To) break;
      In = In1;
      x = Next;
      U = U1;
      V = V1;
      Into += Run >> 2;
    }
    // Each plane's pixels of the row are consecutive bytes, and so is its
    // part of Row: one platform call for the four. The planes go 0 to 3 on
    // even rows and 3 to 0 on odd ones, so that a row's first plane is
    // often the last one's and its Map Mask is there.
    Planes.Offset = static_cast<uint16_t>(Offset + ScanTable[y] + (From >> 2));
    Planes.First = From & 3;
    Planes.Count = To - From;
    Planes.Way = y & 1 ? -1 : 1;
    pc::FarRowPlanes(pc::VIDEO_SEGMENT, &Planes, y & 1 ? 3 : 0);
  }
  pc::RestorePrecision(Precision);
}
