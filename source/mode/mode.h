// The 320 x 400, 256-colour, two-page display mode of the VGA.
//
// The mode is unchained: one byte offset in the window at segment 0xA000
// reaches the same byte in each of the four planes, and pixel (x, y) of a
// page lies in plane x & 3 at plane offset (page offset) + 80 y + (x >> 2).
// The first page starts at plane offset 0, the second at 0x8000; 768 bytes
// per plane lie between the end of the first page (32000) and 0x8000.
//
// After construction the first page is displayed and the second is the
// drawing page, the one PUTPIXEL writes into. FlipPage swaps the two.
//
// Every drawing operation writes into the drawing page only, sets the Map
// Mask itself (it keeps whatever the operation wrote last) and cuts away
// whatever lies off the page, whatever its arguments: nothing is written
// outside rows 0 to Length - 1 and columns 0 to Width - 1.
//
// Filled shapes sample each pixel at its integer coordinates (x, y), the
// points the vertices are given in. A polygon covers the pixels inside it;
// a pixel on its boundary belongs to it when it lies on a left or a top
// edge, not on a right or a bottom edge (the top-left rule). So rows Top to
// Bottom - 1 are filled, and in each row the columns from the left edge's
// crossing rounded up to the right edge's crossing rounded up, less one.
// The square (0, 0), (10, 0), (10, 10), (0, 10) covers columns and rows 0
// to 9: 100 pixels. Polygons that share an edge never cover the same pixel
// twice and leave no gap between them.
#ifndef SOURCE_MODE_MODE_H
#define SOURCE_MODE_MODE_H

#include <stddef.h>
#include <stdint.h>

#include "pc.h"
#include "types.h"

class COLOUR;

// A point of the page in whole pixels, or a point of a texture in whole texels.
struct INTPOINT {
  int16_t x;
  int16_t y;
};

// A texture: Width x Height texels of one byte each (a palette index), row
// by row from the top, Width bytes a row, so texel (u, v) is Texels[v *
// Width + u]. Width and Height are 1 to TEXTUREMAP::Most; a map outside
// that is not drawn.
struct TEXTUREMAP {
  uint16_t Width;
  uint16_t Height;
  const uint8_t *Texels;
  static constexpr uint16_t Most = 1024;
};

// A texel coordinate of a side stepped down its edge (EDGESCAN): the sum it
// is the quotient of grows by Whole times the divisor plus Part (0 to the
// divisor less 1) a row; Rest is the sum's remainder less the divisor
// (minus the divisor to -1).
struct EDGESTEP {
  int32_t Rest, Whole, Part;
};

// One side of a textured polygon as it is walked from the top vertex down,
// one row at a time, from vertex to vertex in Direction (+1 or -1 in the
// vertex list, wrapping). The crossing with the current row Y is kept
// exactly: the column X + Numerator / Denominator, with 0 <= Numerator <
// Denominator (the edge's height). U and V are the texel coordinates at the
// crossing in 16.16 fixed point, worked out for each row from the upper
// vertex's (U0, V0) and the change over the whole edge (DU, DV), so that
// no error adds up down a long edge.
struct EDGESCAN {
  const INTPOINT *Points; // the polygon's vertices on the page
  const INTPOINT *Texels; // their texel coordinates, already clamped to the map
  int16_t Count;          // vertices in the polygon
  int16_t Direction;      // +1 or -1: the way this side goes round the list
  int16_t Vertex;         // the upper vertex of the current edge
  int16_t Bottom;         // the vertex where this side ends
  int16_t Rows;           // rows left on the current edge, this one included
  int16_t Y;              // the current row
  int16_t X;              // the whole part of the crossing
  int16_t XStep;          // the whole part of dx / dy (rounded down)
  int32_t Numerator;      // the fraction of the crossing, over Denominator
  int32_t NumeratorStep;  // dx mod dy, added each row
  int32_t Denominator;    // dy
  int32_t U, V;           // texel coordinates at the crossing, 16.16
  int16_t U0, V0;         // texel coordinates at the upper vertex
  int16_t DU, DV;         // their change from the upper to the lower vertex
  const TEXTUREMAP *Map;  // the texture and how it is drawn (see RenderPolygon)
  int16_t Shade;
  uint8_t Transparent;
  int16_t Keyed;
  // Texels a pixel across a row, times 65536, for rows whose crossings lie
  // less than a pixel apart and so give no slope of their own: the polygon's,
  // from the three consecutive vertices that span the most area. Kept in a
  // double: a sliver's slope can reach 2^25 texels a pixel.
  double UAcross, VAcross;
  // U and V a row down the edge in whole numbers (TexStepEdge): each is the
  // quotient of a sum by Twice (2 Denominator), and the sum grows by the
  // same amount every row (EDGESTEP). Set by TexSetUpEdge and TexSkipTo
  // (texrow.h, TexEdgeStart).
  EDGESTEP UDown, VDown;
  int32_t Twice;
};

// One line of a list that WuLines draws: its ends, as WuLine takes them,
// and the index of its ramp in the list's table of ramps.
struct WULINE {
  int16_t X0, Y0, X1, Y1;
  int16_t Ramp;
};

// One row of a textured polygon, worked out and ready to draw a plane at a
// time: in the drawing page's row whose first byte is at plane offset Row,
// plane k's pixels are the columns Start[k], Start[k] + 4, ... below End
// (none when Start[k] >= End), the first with texel coordinates U[k], V[k]
// (16.16), each next one UStep, VStep further.
struct TEXSPAN {
  uint16_t Row;
  int32_t End;
  int32_t Start[4];
  int32_t U[4], V[4];
  int32_t UStep, VStep;
};

enum MODE : int16_t { _320by400in256 = 0 };

class GRAPHICSMODE {
public:
  MODE Mode;          // the mode the object was constructed for
  uint16_t Offset;    // plane offset of the drawing page: 0 or 0x8000
  uint16_t Page;      // the drawing page: 0 (first) or 1 (second)
  int16_t Width;      // pixels per row: 320 (0 when no display was set up)
  int16_t Length;     // rows per page: 400 (0 when no display or no row table)
  int16_t *ScanTable; // Length entries: entry y is the byte offset of row y, 80 y
  int16_t *Maxima;    // Length entries, kept for the polygon filler
  int16_t *Minima;    // Length entries, kept for the polygon filler

  // Register v of the indexed pair at index port r, register i: one 16-bit
  // write puts the index on r and the value on r + 1.
  void TOINDEXREG(int16_t r, int16_t v, int16_t i) {
    pc::Out16(static_cast<uint16_t>(r), INDEXWORD(v, i));
  }
  static uint16_t INDEXWORD(int16_t v, int16_t i) {
    return static_cast<uint16_t>((static_cast<uint16_t>(v) << 8) + static_cast<uint16_t>(i));
  }
  // Sequencer Map Mask (3C4 index 2): bits 0-3 enable planes 0-3 for writing.
  void MAPMASK(int16_t a) { TOINDEXREG(MAPMASKPORT, a, MAPMASKINDEX); }
  // MAPMASK(a) is one Out16(MAPMASKPORT, MAPMASKWORD(a)): for a platform
  // routine that is handed the writes to make between its runs.
  static constexpr int16_t MAPMASKPORT = 0x3C4, MAPMASKINDEX = 2;
  static uint16_t MAPMASKWORD(int16_t a) { return INDEXWORD(a, MAPMASKINDEX); }
  // CRTC Start Address High (3D4 index 0x0C): the high byte of the start address.
  void STARTHI(int16_t a) { TOINDEXREG(0x3D4, a, 0x0C); }
  // CRTC Start Address Low (3D4 index 0x0D): the low byte of the start address.
  void STARTLO(int16_t a) { TOINDEXREG(0x3D4, a, 0x0D); }
  // Shows page a (0 or 1): start address a * 0x8000, low byte first.
  void PAGE(int16_t a) {
    STARTLO(0);
    STARTHI(static_cast<int16_t>(a << 7));
  }

  // The byte of pixel (x, y) in the drawing page. Only for on-screen points.
  pc::FAR<uint8_t> GETADDRESS(int16_t x, int16_t y) const {
    return pc::FAR<uint8_t>(pc::VIDEO_SEGMENT,
                            static_cast<uint16_t>(Offset + ScanTable[y] + (x >> 2)));
  }
  // The byte of pixel (x, y) in the first page, whatever the drawing page.
  pc::FAR<uint8_t> GETPAGEADDRESS(int16_t x, int16_t y) const {
    return pc::FAR<uint8_t>(pc::VIDEO_SEGMENT, static_cast<uint16_t>(ScanTable[y] + (x >> 2)));
  }
  // Enables for writing the one plane that holds column x.
  void SELECTPAGE(int16_t x) { MAPMASK(Masks[x & 3]); }
  // Stores the low byte of Colour as pixel (x, y) of the drawing page. A
  // point off the page (x outside 0 to Width - 1, y outside 0 to Length - 1)
  // writes nothing and touches no register. Always inlined: the line drawer
  // calls it for every pixel, and a call per pixel costs more than the pixel.
  __attribute__((always_inline)) void PUTPIXEL(int16_t x, int16_t y, int16_t Colour) {
    if (static_cast<uint16_t>(x) >= static_cast<uint16_t>(Width) ||
        static_cast<uint16_t>(y) >= static_cast<uint16_t>(Length))
      return;
    SELECTPAGE(x);
    *GETADDRESS(x, y) = static_cast<uint8_t>(Colour);
  }
  // PUTPIXEL for a pixel of the plane the Map Mask enables already: the
  // same clipping, no register touched.
  __attribute__((always_inline)) void PUTPLANEPIXEL(int16_t x, int16_t y, int16_t Colour) {
    if (static_cast<uint16_t>(x) >= static_cast<uint16_t>(Width) ||
        static_cast<uint16_t>(y) >= static_cast<uint16_t>(Length))
      return;
    pc::Poke8(pc::VIDEO_SEGMENT, static_cast<uint16_t>(Offset + ScanTable[y] + (x >> 2)),
              static_cast<uint8_t>(Colour));
  }

  // Copies the block of columns dl to dr - 1, rows dt to db - 1 of the second
  // page to column dx, row dy of the first, in whole plane bytes, all four
  // planes at once. The parts of either block that lie off the page are cut
  // away. Leaves the Map Mask at 15.
  void Blitter(int16_t dx, int16_t dy, int16_t dl, int16_t dt, int16_t dr, int16_t db);

  explicit GRAPHICSMODE(MODE ThisMode);
  ~GRAPHICSMODE();

  // Heap objects: when no memory is left, new yields a null pointer and the
  // constructor does not run, so no register is touched.
  static void *operator new(size_t Size) noexcept { return pc::Allocate(Size); }
  static void operator delete(void *Block) { pc::Release(Block); }

  void FlipPage();
  void WuLine(int16_t X0, int16_t Y0, int16_t X1, int16_t Y1, COLOUR *Colour);
  // The n lines of the list, line i in the ramp Ramps[Lines[i].Ramp], each
  // with exactly the pixels and levels that WuLine gives it, drawn a plane
  // at a time: every plane-0 pixel of the list, then plane 1, 2 and 3, with
  // one Map Mask write a plane (none when n < 1 or the mode has no row
  // tables; the mask is left at 8). Within a plane the lines go in list
  // order, so where two lines share a pixel the later one shows, as with
  // WuLine for each line in turn. WuLinePlane is its step: the pixels of one
  // line in one plane, the mask already set.
  void WuLines(int16_t n, const WULINE *Lines, COLOUR *const *Ramps);
  void WuLinePlane(const WULINE *Line, const COLOUR *Colour, int16_t Plane);

  // The whole drawing page in Colour: Map Mask 15, four pixels a store.
  void Clear(uint8_t Colour);
  // The span of row y from column XLeft to XRight - 1 (nothing when XRight
  // <= XLeft): the plane bytes wholly inside take four pixels a store with
  // Map Mask 15, the bytes at the two ends one store each with the mask of
  // their pixels. The step that every span of the operations below takes.
  void OverScan(int16_t XLeft, int16_t XRight, int16_t y, int16_t Colour);
  // Columns x0 to x1 of row y, both ends included, in either order.
  void hLine(int16_t x0, int16_t x1, int16_t y, uint8_t Colour);
  // Rows y0 to y1 of column x, both ends included, in either order: one
  // Map Mask write, then a store a row.
  void vLine(int16_t x, int16_t y0, int16_t y1, uint8_t Colour);
  // The filled rectangle with corners (x0, y0) and (x1, y1), both included,
  // in any order; a span a row.
  void Rectangle(int16_t x0, int16_t y0, int16_t x1, int16_t y1, uint8_t Colour);

  // Text in the video BIOS's 8 x 16 font, code page 437, one glyph a byte
  // up to the terminating zero; the first glyph's top-left pixel at (x, y),
  // each next glyph 8 columns on. Every byte 1 to 255 has its glyph. The
  // first form draws the glyphs' set pixels in Colour and leaves the rest;
  // the second fills the clear pixels of each 8 x 16 cell with Background.
  // The string is drawn a plane at a time: every plane-0 pixel of its glyphs
  // on the page, then plane 1, 2 and 3, each plane after one Map Mask write
  // (none for a plane with no column of the string on the page), so at most
  // four a string. Within a plane, the second form stores a row at a time
  // from the top, left to right, a glyph's two pixels of the plane one word
  // (a byte where the page's side cuts the pair); the first a column at a
  // time, left to right, a store a set pixel from the top row down. The BIOS
  // font is asked for once a string, each glyph's rows read from it once.
  void OutText(int16_t x, int16_t y, const char *Text, uint8_t Colour);
  void OutText(int16_t x, int16_t y, const char *Text, uint8_t Colour, uint8_t Background);

  // The edge from From to To (in either order), scanned into Table: for
  // every row y of the page from the upper end's row to the lower end's
  // row - 1, Table[y] = the edge's crossing with row y, rounded up. A
  // horizontal edge has no rows. Rows off the page are not written.
  void Scan(const INTPOINT *From, const INTPOINT *To, int16_t *Table);
  // The convex polygon of n vertices (either winding) in Colour, by the
  // rule above: its two sides, from the top vertex to the bottom one, are
  // scanned into Minima and Maxima, and each row is one span, stored as
  // OverScan stores it, with its Map Mask words in OverScan's order (a
  // polygon wholly on the page whose sides both go down, as every convex
  // one does, is walked a row at a time without the tables). Fewer than
  // three vertices, or no area, draw nothing; a polygon that is not convex
  // gets, in each row, the span between the crossings its sides scanned
  // last, and nothing outside the rows and columns of its vertices.
  void RenderPolygon(int16_t n, const INTPOINT *Points, uint8_t Colour);
  // The same polygon textured: vertex i shows texel Texels[i] of Map, and
  // texel coordinates are interpolated linearly (affine) down the sides and
  // across each row; a pixel shows the texel its coordinates fall in. Texel
  // coordinates are clamped to 0 to Width and 0 to Height first. Each pixel
  // gets the texel's value plus Shade (modulo 256); when Keyed is not 0,
  // texels equal to Transparent are not drawn. Vertices must lie within
  // -8192 to 8191 on both axes; a polygon that does not is not drawn. A
  // polygon that is not convex is drawn from its top row down to the first
  // row where a side turns back up (both at once included): no pixel is
  // written twice, and none outside the rows and columns of its vertices.
  // Precision: each side's crossing is exact (a whole column and a fraction
  // over the edge's height); texel coordinates are 16.16 fixed point, each
  // worked out in double precision from exact integers and rounded to the
  // nearest 1/65536 of a texel, and a pixel's texel is its coordinates plus
  // 1/128, rounded down. Across a row whose crossings lie a pixel apart or
  // more the coordinates change at the row's own rate, from one crossing's
  // to the other's; a row whose crossings lie less than a pixel apart (one
  // pixel at most) takes the polygon's rate, that of the plane through the
  // three consecutive vertices spanning the most area, however steep: a
  // sliver's can be thousands of texels a pixel, and is not capped. On DOS
  // the 387 works these doubles at 53 bits (its precision control), so every
  // result is the host's double: the DOS and the host build draw the same
  // pixels.
  void RenderPolygon(int16_t n, const INTPOINT *Points, const INTPOINT *Texels,
                     const TEXTUREMAP *Map, int16_t Shade, uint8_t Transparent, int16_t Keyed);
  // The steps of the textured polygon. TexSetUpEdge starts the side at
  // Vertex's edge towards the next vertex in its Direction, passing over
  // edges without rows, and returns the rows of the edge it starts (0 when
  // the side has reached its bottom vertex). TexStepEdge moves the side one
  // row down, to the next edge where this one ends, and returns 0 once the
  // side has no rows left. TexScanOutLine draws the current row between
  // two sides.
  int16_t TexSetUpEdge(EDGESCAN *Edge, int16_t Vertex);
  int16_t TexStepEdge(EDGESCAN *Edge);
  // Moves the side down to row Row at once, as TexStepEdge would row by row
  // (the same crossing and texel coordinates there), for the rows above the
  // page, which draw nothing. False where that walk ends first: the side
  // reaching its bottom vertex, or turning back up (its next edge starting
  // above the row where the last one ended), where a polygon stops.
  bool TexSkipTo(EDGESCAN *Edge, int16_t Row);
  void TexScanOutLine(const EDGESCAN *Left, const EDGESCAN *Right);
  // The textured polygon with exactly RenderPolygon's pixels, drawn faster:
  // the same sides and rows, each plane of a row one Map Mask write, then
  // the texture stepped four pixels at a time in 16.16 fixed point, without
  // the texel clamp where the row's first and last texel of the plane lie
  // in the map, and two pixels a word store where no texel is transparent
  // (Keyed 0): on the VGA a plane's pixels of a row are consecutive bytes.
  // TexScanOutPlanes is its step for a row.
  void TexPolygonPlanes(int16_t n, const INTPOINT *Points, const INTPOINT *Texels,
                        const TEXTUREMAP *Map, int16_t Shade, uint8_t Transparent, int16_t Keyed);
  void TexScanOutPlanes(const EDGESCAN *Left, const EDGESCAN *Right);
  // What both textured polygons share: the checks, the sides set up and
  // walked down, and ScanOut called for each row. TexSpan works out a row
  // for either scan-out; false when it has no pixel on the page.
  typedef void (GRAPHICSMODE::*TEXSCANOUT)(const EDGESCAN *Left, const EDGESCAN *Right);
  void TexPolygon(int16_t n, const INTPOINT *Points, const INTPOINT *Texels, const TEXTUREMAP *Map,
                  int16_t Shade, uint8_t Transparent, int16_t Keyed, TEXSCANOUT ScanOut);
  bool TexSpan(const EDGESCAN *Left, const EDGESCAN *Right, TEXSPAN *Span);

  // The same polygon Gouraud-shaded along the colour ramp of NumLevels
  // registers from Base: vertex i at level Levels[i], in sixteenths of a
  // level (0 the brightest, 16 (NumLevels - 1) the darkest; values outside
  // are clamped), interpolated down the sides and across each row as the
  // textured polygon interpolates its texel coordinates; a pixel takes the
  // whole level its value falls in. At most SHADED_MOST vertices, within
  // -8192 to 8191; a polygon outside that is not drawn. ShadeScanOutLine
  // draws one row between two sides (the ramp's first register in Shade,
  // NumLevels in Keyed).
  static constexpr int16_t SHADED_MOST = 32;
  void RenderShaded(int16_t n, const INTPOINT *Points, const int16_t *Levels, uint8_t Base,
                    int16_t NumLevels);
  void ShadeScanOutLine(const EDGESCAN *Left, const EDGESCAN *Right);

  // The textured polygon, perspective-correct: vertex i lies at the depth
  // 1 / W[i] (W[i] > 0, else nothing is drawn). u / z, v / z and 1 / z are
  // interpolated down the sides and across the rows; every Run pixels of a
  // row (and at its end) the texel coordinates are divided out exactly, and
  // stepped linearly between. Texels and Shade as RenderPolygon takes them
  // (no transparency), texel coordinates within -16000 to 16000; the
  // pixels the flat polygon covers; at most SHADED_MOST vertices within
  // -8192 to 8191, rows of at most 320 pixels.
  void RenderPerspective(int16_t n, const INTPOINT *Points, const INTPOINT *Texels, const REAL *W,
                         const TEXTUREMAP *Map, int16_t Shade, int16_t Run);

  // Map Mask value of each column modulo 4: plane k holds the columns x with x & 3 = k.
  static constexpr uint16_t Masks[4] = {1, 2, 4, 8};

  // Indexed register, byte access: select register i at index port r and read
  // its data port r + 1.
  static uint8_t INDEXREAD(uint16_t r, uint8_t i) {
    pc::Out8(r, i);
    return pc::In8(static_cast<uint16_t>(r + 1));
  }
  // Indexed register, byte access: the value for the register selected last at r.
  static void DATAWRITE(uint16_t r, uint8_t v) { pc::Out8(static_cast<uint16_t>(r + 1), v); }
  // Indexed register, byte access: select register i at r, then write v to r + 1.
  static void INDEXWRITE(uint16_t r, uint8_t i, uint8_t v) {
    pc::Out8(r, i);
    DATAWRITE(r, v);
  }
};

#endif
