// Entering the 320 x 400 two-page mode, and the row tables.
#include "mode/mode.h"

namespace {

// Read-modify-write of one indexed register: index to the index port, read
// the data port, write the changed value back. Nothing is saved.
void Change(uint16_t Port, uint8_t Index, uint8_t And, uint8_t Or) {
  uint8_t Value = GRAPHICSMODE::INDEXREAD(Port, Index);
  GRAPHICSMODE::DATAWRITE(Port, static_cast<uint8_t>((Value & And) | Or));
}

int16_t *Table(int16_t Entries) {
  return static_cast<int16_t *>(pc::Allocate(static_cast<size_t>(Entries) * sizeof(int16_t)));
}

} // namespace

GRAPHICSMODE::GRAPHICSMODE(MODE ThisMode) {
  Page = 1;
  Offset = 0x8000;
  Mode = ThisMode;
  // Any other mode leaves the display alone and gets empty tables, so that
  // every pixel and block lies off the page.
  Width = 0;
  Length = 0;
  if (ThisMode == _320by400in256) {
    // Mode 13h: 320 x 200 x 256 with the 400-line timing, start address 0.
    pc::SetVideoMode(0x13);
    // Sequencer Memory Mode: Chain 4 off, Odd/Even disabled: sequential planes.
    Change(0x3C4, 4, 0xF7, 0x04);
    // Graphics Controller Graphics Mode: bit 0 of the write mode field cleared.
    Change(0x3CE, 5, 0xFE, 0x00);
    // Graphics Controller Miscellaneous: Chain Odd/Even off.
    Change(0x3CE, 6, 0xFD, 0x00);
    MAPMASK(15);
    // Clears plane offsets 0 to 63999 of all four planes: the first page, the
    // gap and the second page up to row 390, byte 32.
    pc::FarFill(pc::VIDEO_SEGMENT, 0, 0, 64000);
    // CRTC Maximum Scan Line: one scan line per row instead of two (400 rows).
    Change(0x3D4, 9, 0xE0, 0x00);
    // CRTC Underline Location: double-word addressing off.
    Change(0x3D4, 0x14, 0xBF, 0x00);
    // CRTC Mode Control: byte mode, so the start address counts plane bytes.
    Change(0x3D4, 0x17, 0xFF, 0x40);
    Width = 320;
    Length = 400;
  }
  ScanTable = Table(Length);
  Maxima = Table(Length);
  Minima = Table(Length);
  // Without all three tables nothing may be drawn (the polygon filler
  // writes Maxima and Minima for every row it fills): every row then lies
  // off the page, and the tables that were taken go back to the heap.
  if (ScanTable == nullptr || Maxima == nullptr || Minima == nullptr) {
    pc::Release(ScanTable);
    pc::Release(Maxima);
    pc::Release(Minima);
    ScanTable = Maxima = Minima = nullptr;
    Length = 0;
  }
  for (int16_t i = 0; i < Length; ++i)
    ScanTable[i] = static_cast<int16_t>(i * 80);
}

// The tables stay allocated and the display stays in its mode.
GRAPHICSMODE::~GRAPHICSMODE() {}
