// Filled convex polygons: edges scanned into the row tables, rows filled as spans.
#include "mode/mode.h"

// The crossing of the edge with row y is Upper.x + (y - Upper.y) dx / dy,
// kept exactly as a whole column and a fraction Numerator / dy between 0 and
// 1, and rounded up when it is stored. The first row on the page is reached
// in one step: (rows skipped) x |dx| is below 2^32, so the product and its
// division by dy fit 32 unsigned bits. The crossings of an edge depend only
// on its two ends, not on the order they are given in, so two polygons that
// share the edge round every one of its rows the same way.
void GRAPHICSMODE::Scan(const INTPOINT *From, const INTPOINT *To, int16_t *Table) {
  const INTPOINT *Upper = From, *Lower = To;
  if (Upper->y > Lower->y) {
    Upper = To;
    Lower = From;
  }
  const int32_t Top = Upper->y, Bottom = Lower->y;
  const int32_t First = Top < 0 ? 0 : Top;
  const int32_t End = Bottom > Length ? Length : Bottom;
  if (First >= End) return;

  const uint32_t Height = static_cast<uint32_t>(Bottom - Top);
  const int32_t Dx = static_cast<int32_t>(Lower->x) - Upper->x;
  const uint32_t Run = static_cast<uint32_t>(Dx < 0 ? -Dx : Dx);
  const int32_t Whole = static_cast<int32_t>(Run / Height);
  const int32_t Part = static_cast<int32_t>(Run % Height);
  const uint32_t Skipped = static_cast<uint32_t>(First - Top) * Run;
  int32_t X = Upper->x;
  int32_t Numerator = static_cast<int32_t>(Skipped % Height);
  const int32_t Dy = static_cast<int32_t>(Height);
  if (Dx >= 0) {
    X += static_cast<int32_t>(Skipped / Height);
    for (int32_t y = First; y < End; ++y) {
      Table[y] = static_cast<int16_t>(X + (Numerator > 0));
      X += Whole;
      Numerator += Part;
      if (Numerator >= Dy) {
        Numerator -= Dy;
        ++X;
      }
    }
  } else {
    // Moving left: the crossing is X - Numerator / dy; kept as the column
    // to its left plus the complementary fraction.
    X -= static_cast<int32_t>(Skipped / Height);
    if (Numerator > 0) {
      --X;
      Numerator = Dy - Numerator;
    }
    for (int32_t y = First; y < End; ++y) {
      Table[y] = static_cast<int16_t>(X + (Numerator > 0));
      X -= Whole;
      Numerator -= Part;
      if (Numerator < 0) {
        Numerator += Dy;
        --X;
      }
    }
  }
}

namespace {

// One side of a polygon on the page, from the top vertex down to the bottom
// one, an edge at a time: its crossing with the current row is Ceiling -
// Remainder / Height, with 0 <= Remainder < Height (the edge's height), so
// Ceiling is the crossing rounded up, and each row down adds Whole +
// Part / Height (dx / dy, Whole rounded down, 0 <= Part < Height).
struct SIDE {
  const INTPOINT *Points;
  int16_t Last;      // the last vertex's index: the list wraps after it
  int16_t Direction; // +1 or -1 round the list
  int16_t Vertex;    // the lower end of the current edge
  int16_t Bottom;    // the vertex where the side ends
  int16_t Rows;      // rows of the current edge from the current one on
  int16_t Ceiling, Remainder; // at the edge's first row (the row loop steps copies)
  int16_t Whole, Part, Height;
};

// Starts the side's next edge that has rows; false at the bottom vertex.
bool NextEdge(SIDE &s) {
  while (s.Vertex != s.Bottom) {
    const INTPOINT &Upper = s.Points[s.Vertex];
    int16_t Next = static_cast<int16_t>(s.Vertex + s.Direction);
    if (Next < 0) Next = s.Last;
    if (Next > s.Last) Next = 0;
    s.Vertex = Next;
    const INTPOINT &Lower = s.Points[Next];
    const int16_t Height = static_cast<int16_t>(Lower.y - Upper.y);
    if (Height == 0) continue;
    const int16_t Dx = static_cast<int16_t>(Lower.x - Upper.x);
    int16_t Whole = static_cast<int16_t>(Dx / Height), Part = static_cast<int16_t>(Dx % Height);
    if (Part < 0) {
      Part = static_cast<int16_t>(Part + Height);
      --Whole;
    }
    s.Rows = Height;
    s.Height = Height;
    s.Whole = Whole;
    s.Part = Part;
    s.Ceiling = Upper.x;
    s.Remainder = 0;
    return true;
  }
  return false;
}

// Starts the side at the top vertex, at its first edge with rows (each
// field set on its own: a copied or cleared structure costs a call to the
// run-time's memcpy or memset on DOS).
void StartSide(SIDE &s, const INTPOINT *Points, int16_t n, int16_t Direction, int16_t Top,
               int16_t Bottom) {
  s.Points = Points;
  s.Last = static_cast<int16_t>(n - 1);
  s.Direction = Direction;
  s.Vertex = Top;
  s.Bottom = Bottom;
  NextEdge(s);
}

// The row of the drawing page at plane offset Row from column Left to
// Right - 1, both on the page, with OverScan's stores' Map Mask words in
// OverScan's order; the run of whole bytes in the middle takes a byte or a
// word store where it is three bytes long at most. The end bytes' Map Mask
// words (MAPMASK's, mask in the high byte, index 2 in the low) come whole
// from tables: the two ends' words of a byte combine with AND.
inline void FillRow(uint16_t Row, int16_t Left, int16_t Right, uint8_t Value) {
  static const uint16_t FromColumn[4] = {0x0F02, 0x0E02, 0x0C02, 0x0802};
  static const uint16_t ToColumn[4] = {0x0102, 0x0302, 0x0702, 0x0F02};
  const uint16_t All = 0x0F02;
  int16_t First = static_cast<int16_t>(Left >> 2), Last = static_cast<int16_t>((Right - 1) >> 2);
  const uint16_t LeftMask = FromColumn[Left & 3], RightMask = ToColumn[(Right - 1) & 3];
  if (First == Last) {
    pc::Out16(0x3C4, static_cast<uint16_t>(LeftMask & RightMask));
    pc::Poke8(pc::VIDEO_SEGMENT, static_cast<uint16_t>(Row + First), Value);
    return;
  }
  if (LeftMask != All) {
    pc::Out16(0x3C4, LeftMask);
    pc::Poke8(pc::VIDEO_SEGMENT, static_cast<uint16_t>(Row + First), Value);
    ++First;
  }
  if (RightMask != All) {
    pc::Out16(0x3C4, RightMask);
    pc::Poke8(pc::VIDEO_SEGMENT, static_cast<uint16_t>(Row + Last), Value);
    --Last;
  }
  const int16_t Bytes = static_cast<int16_t>(Last - First + 1);
  if (Bytes <= 0) return;
  pc::Out16(0x3C4, All);
  const uint16_t At = static_cast<uint16_t>(Row + First);
  if (Bytes == 1) {
    pc::Poke8(pc::VIDEO_SEGMENT, At, Value);
  } else if (Bytes <= 3) {
    pc::Poke16(pc::VIDEO_SEGMENT, At, static_cast<uint16_t>(Value * 0x0101));
    if (Bytes == 3) pc::Poke8(pc::VIDEO_SEGMENT, static_cast<uint16_t>(At + 2), Value);
  } else {
    pc::FarFill(pc::VIDEO_SEGMENT, At, Value, static_cast<uint16_t>(Bytes));
  }
}

// Whether both sides of the polygon go down (or along a row) from the top
// vertex to the bottom one, so that each row between them is crossed by
// exactly one edge of each side, and whether every vertex lies on the page
// (columns 0 to Width, rows 0 to Length), so that no span needs cutting.
bool OnPageAndMonotone(const GRAPHICSMODE &Mode, int16_t n, const INTPOINT *Points,
                       int16_t TopVertex, int16_t BottomVertex) {
  for (int16_t i = 0; i < n; ++i)
    if (static_cast<uint16_t>(Points[i].x) > static_cast<uint16_t>(Mode.Width) ||
        static_cast<uint16_t>(Points[i].y) > static_cast<uint16_t>(Mode.Length))
      return false;
  for (int16_t i = TopVertex; i != BottomVertex;) {
    const int16_t Next = static_cast<int16_t>(i + 1 == n ? 0 : i + 1);
    if (Points[Next].y < Points[i].y) return false;
    i = Next;
  }
  for (int16_t i = TopVertex; i != BottomVertex;) {
    const int16_t Next = static_cast<int16_t>(i == 0 ? n - 1 : i - 1);
    if (Points[Next].y < Points[i].y) return false;
    i = Next;
  }
  return true;
}

} // namespace

// The two sides run from the top vertex (the first of the highest) to the
// bottom one (the first of the lowest), one forward through the list, one
// backward. Which of them is the left side depends on the winding, so each
// row is filled between the smaller and the larger of its two crossings.
//
// A polygon on the page whose sides both go down (every convex one) is
// drawn in one pass: each row's two crossings are stepped to as Scan steps
// them, and the row is filled as OverScan fills it, with the same Map Mask
// words in the same order, without the tables, the calls a row or the
// cutting (rows lie ScanTable's 80 bytes apart). Any other polygon goes
// through the tables.
void GRAPHICSMODE::RenderPolygon(int16_t n, const INTPOINT *Points, uint8_t Colour) {
  if (n < 3 || Length == 0) return;
  int16_t TopVertex = 0, BottomVertex = 0;
  for (int16_t i = 1; i < n; ++i) {
    if (Points[i].y < Points[TopVertex].y) TopVertex = i;
    if (Points[i].y > Points[BottomVertex].y) BottomVertex = i;
  }
  const int32_t First = Points[TopVertex].y < 0 ? 0 : Points[TopVertex].y;
  const int32_t End = Points[BottomVertex].y > Length ? Length : Points[BottomVertex].y;
  if (First >= End) return;
  if (OnPageAndMonotone(*this, n, Points, TopVertex, BottomVertex)) {
    SIDE A, B;
    StartSide(A, Points, n, 1, TopVertex, BottomVertex);
    StartSide(B, Points, n, -1, TopVertex, BottomVertex);
    uint16_t Row = static_cast<uint16_t>(Offset + ScanTable[First]);
    const uint16_t RowBytes = static_cast<uint16_t>(Width >> 2);
    int16_t AC = A.Ceiling, AR = A.Remainder, BC = B.Ceiling, BR = B.Remainder;
    for (;;) {
      const int16_t Rows = A.Rows < B.Rows ? A.Rows : B.Rows;
      const int16_t AW = A.Whole, AP = A.Part, AH = A.Height;
      const int16_t BW = B.Whole, BP = B.Part, BH = B.Height;
      for (int16_t k = Rows; k > 0; --k) {
        int16_t Left = AC, Right = BC;
        if (Left > Right) {
          Left = BC;
          Right = AC;
        }
        if (Left < Right) FillRow(Row, Left, Right, Colour);
        AC = static_cast<int16_t>(AC + AW);
        AR = static_cast<int16_t>(AR - AP);
        if (AR < 0) {
          AR = static_cast<int16_t>(AR + AH);
          ++AC;
        }
        BC = static_cast<int16_t>(BC + BW);
        BR = static_cast<int16_t>(BR - BP);
        if (BR < 0) {
          BR = static_cast<int16_t>(BR + BH);
          ++BC;
        }
        Row = static_cast<uint16_t>(Row + RowBytes);
      }
      A.Rows = static_cast<int16_t>(A.Rows - Rows);
      B.Rows = static_cast<int16_t>(B.Rows - Rows);
      if (A.Rows == 0) {
        if (!NextEdge(A)) return;
        AC = A.Ceiling;
        AR = A.Remainder;
      }
      if (B.Rows == 0) {
        if (!NextEdge(B)) return;
        BC = B.Ceiling;
        BR = B.Remainder;
      }
    }
  }
  // Only a polygon that is not convex leaves rows of a side unscanned.
  for (int32_t y = First; y < End; ++y)
    Minima[y] = Maxima[y] = 0;

  for (int16_t i = TopVertex; i != BottomVertex;) {
    int16_t Next = static_cast<int16_t>(i + 1 == n ? 0 : i + 1);
    Scan(&Points[i], &Points[Next], Maxima);
    i = Next;
  }
  for (int16_t i = TopVertex; i != BottomVertex;) {
    int16_t Next = static_cast<int16_t>(i == 0 ? n - 1 : i - 1);
    Scan(&Points[i], &Points[Next], Minima);
    i = Next;
  }
  for (int32_t y = First; y < End; ++y) {
    int16_t Left = Minima[y], Right = Maxima[y];
    if (Left > Right) {
      Left = Maxima[y];
      Right = Minima[y];
    }
    OverScan(Left, Right, static_cast<int16_t>(y), Colour);
  }
}
