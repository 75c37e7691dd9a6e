// Spans, lines along the rows and columns, rectangles and the page clear.
#include "mode/mode.h"

namespace {

// Map Mask of the pixels from column x & 3 to the end of its plane byte,
// and of the pixels from the start of its byte up to column x & 3.
inline uint16_t FromColumn(int32_t x) { return static_cast<uint16_t>((0x0F << (x & 3)) & 0x0F); }
inline uint16_t ToColumn(int32_t x) { return static_cast<uint16_t>(0x0F >> (3 - (x & 3))); }

} // namespace

void GRAPHICSMODE::Clear(uint8_t Colour) {
  MAPMASK(15);
  pc::FarFill(pc::VIDEO_SEGMENT, Offset, Colour, static_cast<uint16_t>(Length * (Width >> 2)));
}

// The span covers plane bytes First to Last. A byte whose four pixels all
// belong to the span joins the run in the middle, which one block fill
// stores with all four planes enabled; an end byte with fewer pixels is
// stored alone under the mask of its pixels. A span within one byte is one
// store with the two masks combined.
void GRAPHICSMODE::OverScan(int16_t XLeft, int16_t XRight, int16_t y, int16_t Colour) {
  if (static_cast<uint16_t>(y) >= static_cast<uint16_t>(Length)) return;
  int32_t Left = XLeft < 0 ? 0 : XLeft;
  int32_t Right = XRight > Width ? Width : XRight;
  if (Left >= Right) return;
  const uint8_t Value = static_cast<uint8_t>(Colour);
  const uint16_t Row = static_cast<uint16_t>(Offset + ScanTable[y]);
  int32_t First = Left >> 2, Last = (Right - 1) >> 2;
  uint16_t LeftMask = FromColumn(Left), RightMask = ToColumn(Right - 1);
  if (First == Last) {
    MAPMASK(static_cast<int16_t>(LeftMask & RightMask));
    pc::Poke8(pc::VIDEO_SEGMENT, static_cast<uint16_t>(Row + First), Value);
    return;
  }
  if (LeftMask != 15) {
    MAPMASK(static_cast<int16_t>(LeftMask));
    pc::Poke8(pc::VIDEO_SEGMENT, static_cast<uint16_t>(Row + First), Value);
    ++First;
  }
  if (RightMask != 15) {
    MAPMASK(static_cast<int16_t>(RightMask));
    pc::Poke8(pc::VIDEO_SEGMENT, static_cast<uint16_t>(Row + Last), Value);
    --Last;
  }
  if (First <= Last) {
    MAPMASK(15);
    pc::FarFill(pc::VIDEO_SEGMENT, static_cast<uint16_t>(Row + First), Value,
                static_cast<uint16_t>(Last - First + 1));
  }
}

void GRAPHICSMODE::hLine(int16_t x0, int16_t x1, int16_t y, uint8_t Colour) {
  if (x0 > x1) {
    int16_t Swap = x0;
    x0 = x1;
    x1 = Swap;
  }
  // x1 + 1 does not fit 16 bits at 32767, which lies off the page anyway.
  OverScan(x0, x1 >= Width ? Width : static_cast<int16_t>(x1 + 1), y, Colour);
}

void GRAPHICSMODE::vLine(int16_t x, int16_t y0, int16_t y1, uint8_t Colour) {
  if (y0 > y1) {
    int16_t Swap = y0;
    y0 = y1;
    y1 = Swap;
  }
  if (static_cast<uint16_t>(x) >= static_cast<uint16_t>(Width)) return;
  int32_t Top = y0 < 0 ? 0 : y0;
  int32_t Bottom = y1 >= Length ? Length - 1 : y1;
  if (Top > Bottom) return;
  SELECTPAGE(x);
  pc::FAR<uint8_t> Put = GETADDRESS(x, static_cast<int16_t>(Top));
  const int32_t RowBytes = Width >> 2;
  for (int32_t Row = Top; Row <= Bottom; ++Row) {
    *Put = Colour;
    Put += RowBytes;
  }
}

void GRAPHICSMODE::Rectangle(int16_t x0, int16_t y0, int16_t x1, int16_t y1, uint8_t Colour) {
  if (x0 > x1) {
    int16_t Swap = x0;
    x0 = x1;
    x1 = Swap;
  }
  if (y0 > y1) {
    int16_t Swap = y0;
    y0 = y1;
    y1 = Swap;
  }
  int32_t Top = y0 < 0 ? 0 : y0;
  int32_t Bottom = y1 >= Length ? Length - 1 : y1;
  const int16_t Right = x1 >= Width ? Width : static_cast<int16_t>(x1 + 1);
  for (int32_t Row = Top; Row <= Bottom; ++Row)
    OverScan(x0, Right, static_cast<int16_t>(Row), Colour);
}
