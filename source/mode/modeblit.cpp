// Block copy from the second page to the first.
#include "mode/mode.h"

namespace {

// Cuts a run of Count cells that starts at From in the source and at To in
// the destination to the part that lies within 0 to Limit - 1 on both sides;
// the two starts move together, so the cells stay paired.
void Clip(int32_t &From, int32_t &To, int32_t &Count, int32_t Limit) {
  int32_t Cut = 0;
  if (-From > Cut) Cut = -From;
  if (-To > Cut) Cut = -To;
  From += Cut;
  To += Cut;
  Count -= Cut;
  if (Limit - From < Count) Count = Limit - From;
  if (Limit - To < Count) Count = Limit - To;
}

} // namespace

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

  Clip(FromByte, ToByte, uWidth, RowBytes);
  Clip(FromRow, ToRow, uLength, Length);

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
