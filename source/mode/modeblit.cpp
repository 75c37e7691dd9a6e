// Block copy from the second page to the first.
#include "mode/mode.h"

// The copy works in plane bytes, four pixels across: the source row starts
// at byte dl >> 2, the destination row at byte dx >> 2, and each row moves
// (dr - dl) >> 2 bytes, so a block from dl = 2 to dr = 9 moves the byte of
// columns 0 to 3. Bytes and rows of either block that fall outside the page
// (80 bytes by Length rows) are dropped from both.
//
// Each byte is moved in write mode 1: the read loads the four latches from
// the four planes at the source offset, and the write stores the latches into
// every plane the Map Mask enables. A plain read returns only the plane that
// Read Map Select names, so a copy in write mode 0 would spread plane 0 over
// all four. The moves are byte moves: a word read loads the latches twice and
// would store the second byte's planes into both bytes.
void GRAPHICSMODE::Blitter(int16_t dx, int16_t dy, int16_t dl, int16_t dt, int16_t dr, int16_t db) {
  int32_t uWidth = (static_cast<int32_t>(dr) - dl) >> 2;
  int32_t uLength = static_cast<int32_t>(db) - dt;
  int32_t FromByte = dl >> 2;
  int32_t ToByte = dx >> 2;
  int32_t FromRow = dt;
  int32_t ToRow = dy;
  const int32_t RowBytes = Width >> 2;

  int32_t Cut = 0;
  if (-FromByte > Cut) Cut = -FromByte;
  if (-ToByte > Cut) Cut = -ToByte;
  FromByte += Cut;
  ToByte += Cut;
  uWidth -= Cut;
  if (RowBytes - FromByte < uWidth) uWidth = RowBytes - FromByte;
  if (RowBytes - ToByte < uWidth) uWidth = RowBytes - ToByte;

  Cut = 0;
  if (-FromRow > Cut) Cut = -FromRow;
  if (-ToRow > Cut) Cut = -ToRow;
  FromRow += Cut;
  ToRow += Cut;
  uLength -= Cut;
  if (Length - FromRow < uLength) uLength = Length - FromRow;
  if (Length - ToRow < uLength) uLength = Length - ToRow;

  MAPMASK(15);
  if (uWidth <= 0 || uLength <= 0) return;

  pc::FAR<uint8_t> Get =
      GETPAGEADDRESS(static_cast<int16_t>(FromByte << 2), static_cast<int16_t>(FromRow)) + 0x8000;
  pc::FAR<uint8_t> Put =
      GETPAGEADDRESS(static_cast<int16_t>(ToByte << 2), static_cast<int16_t>(ToRow));
  // Graphics Controller Graphics Mode (index 5), bits 0-1: write mode 1 for
  // the copy, then back to what it was.
  uint8_t Saved = INDEXREAD(0x3CE, 5);
  DATAWRITE(0x3CE, static_cast<uint8_t>((Saved & 0xFC) | 0x01));
  for (int32_t Row = 0; Row < uLength; ++Row) {
    pc::FarMove(pc::VIDEO_SEGMENT, Put.Offset(), Get.Offset(), static_cast<uint16_t>(uWidth));
    Get += RowBytes;
    Put += RowBytes;
  }
  INDEXWRITE(0x3CE, 5, Saved);
}
