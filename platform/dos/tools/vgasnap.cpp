// VGASNAP file: writes the adapter's whole state to file in the snapshot
// format (VGASNAP1: Miscellaneous Output, Sequencer 0-4, Graphics
// Controller 0-8, CRTC 0-18h, Attribute Controller 0-14h, the DAC's 256
// entries, then planes 0 to 3 of 64 KiB each; 262981 bytes).
//
// Everything is read back through the adapter's own ports, and every index
// register and mode bit that the reading moves is put back, so the display
// shows the same before and after.
#include <stdio.h>

#include "args.h"
#include "dos.h"
#include "pc.h"

namespace {

const uint16_t SEQ = 0x3C4, GC = 0x3CE, ATTR = 0x3C0, DAC_READ = 0x3C7, DAC_WRITE = 0x3C8,
               DAC_DATA = 0x3C9, MISC_READ = 0x3CC;

uint8_t Header[8 + 1 + 5 + 9 + 25 + 21 + 768];
uint8_t Chunk[4096];

// Reads registers First.. of an index/data pair into To; the index register
// keeps the value it had.
void ReadIndexed(uint16_t Port, uint8_t Count, uint8_t *To) {
  const uint8_t Index = pc::In8(Port);
  for (uint8_t i = 0; i < Count; ++i) {
    pc::Out8(Port, i);
    To[i] = pc::In8(static_cast<uint16_t>(Port + 1));
  }
  pc::Out8(Port, Index);
}

// The Attribute Controller has one port for index and data, switched by a
// flip-flop that a read of Input Status #1 resets to "index". Bit 5 of the
// index (palette address source) must be 1 while the screen is to show
// anything; the palette registers 0-0Fh read back only with it 0, so they
// are read inside vertical blanking, where the screen shows nothing anyway.
void ReadAttributes(uint16_t Status, uint8_t *To) {
  pc::In8(Status);
  const uint8_t Index = pc::In8(ATTR);
  for (uint8_t i = 0x10; i <= 0x14; ++i) {
    pc::In8(Status);
    pc::Out8(ATTR, static_cast<uint8_t>(i | 0x20));
    To[i] = pc::In8(ATTR + 1);
  }
  // Wait for the end of one vertical retrace and the start of the next (a
  // bounded wait: an adapter without retrace must not hang the tool).
  for (int32_t Polls = 0; Polls < 1000000 && (pc::In8(Status) & 8) != 0; ++Polls) {
  }
  for (int32_t Polls = 0; Polls < 1000000 && (pc::In8(Status) & 8) == 0; ++Polls) {
  }
  for (uint8_t i = 0; i < 0x10; ++i) {
    pc::In8(Status);
    pc::Out8(ATTR, i);
    To[i] = pc::In8(ATTR + 1);
  }
  pc::In8(Status);
  pc::Out8(ATTR, static_cast<uint8_t>(Index | 0x20));
  pc::In8(Status);
}

// The DAC's read index cannot be read back: port 3C7h tells whether the
// DAC was last set for reading (3) or writing (0), and 3C8h gives the write
// index, which on reading is one past the read index.
void ReadDac(uint8_t *To) {
  const uint8_t Mode = pc::In8(DAC_READ) & 3;
  const uint8_t WriteIndex = pc::In8(DAC_WRITE);
  pc::Out8(DAC_READ, 0);
  for (int32_t i = 0; i < 768; ++i)
    To[i] = pc::In8(DAC_DATA) & 0x3F;
  if (Mode == 3)
    pc::Out8(DAC_READ, static_cast<uint8_t>(WriteIndex - 1));
  else
    pc::Out8(DAC_WRITE, WriteIndex);
}

bool WriteAll(uint16_t Handle, const void *Data, uint16_t Count) {
  return dos::Write(Handle, Data, Count) == Count;
}

// The planes are read through the 64 KiB window at A000h in read mode 0,
// one plane at a time by Read Map Select. In chain-4 (mode 13h) and
// odd/even (text) modes the window does not map plane bytes one to one, so
// for the reading the CPU side is set to plain planar addressing: Sequencer
// Memory Mode chain-4 off and odd/even disabled, Graphics Mode host odd/even
// off and read mode 0, Miscellaneous chain odd/even off and the window at
// A0000-AFFFF. None of these bits concerns the display; they are put back
// exactly afterwards.
bool WritePlanes(uint16_t Handle, const uint8_t *Sequencer, const uint8_t *Graphics) {
  const uint8_t SeqIndex = pc::In8(SEQ), GcIndex = pc::In8(GC);
  pc::Out8(SEQ, 4);
  pc::Out8(SEQ + 1, static_cast<uint8_t>((Sequencer[4] & ~0x08) | 0x04));
  pc::Out8(GC, 5);
  pc::Out8(GC + 1, static_cast<uint8_t>(Graphics[5] & ~0x18));
  pc::Out8(GC, 6);
  pc::Out8(GC + 1, static_cast<uint8_t>((Graphics[6] & ~0x0E) | 0x04));
  bool Ok = true;
  for (uint8_t Plane = 0; Plane < 4 && Ok; ++Plane) {
    pc::Out8(GC, 4);
    pc::Out8(GC + 1, Plane);
    for (uint32_t Base = 0; Base < 0x10000 && Ok; Base += sizeof(Chunk)) {
      for (uint16_t i = 0; i < sizeof(Chunk); ++i)
        Chunk[i] = pc::Peek8(pc::VIDEO_SEGMENT, static_cast<uint16_t>(Base + i));
      Ok = WriteAll(Handle, Chunk, sizeof(Chunk));
    }
  }
  for (uint8_t Index = 4; Index <= 6; ++Index) {
    pc::Out8(GC, Index);
    pc::Out8(GC + 1, Graphics[Index]);
  }
  pc::Out8(SEQ, 4);
  pc::Out8(SEQ + 1, Sequencer[4]);
  pc::Out8(GC, GcIndex);
  pc::Out8(SEQ, SeqIndex);
  return Ok;
}

} // namespace

int main() {
  char Name[80];
  if (tools::CommandLine(Name, sizeof(Name)) == 0) {
    fprintf(stderr, "usage: VGASNAP file\n");
    dos::Exit(1);
  }
  const char Magic[] = "VGASNAP1";
  for (int32_t i = 0; i < 8; ++i)
    Header[i] = static_cast<uint8_t>(Magic[i]);
  uint8_t *Misc = Header + 8, *Sequencer = Header + 9, *Graphics = Header + 14, *Crtc = Header + 23,
          *Attributes = Header + 48, *Dac = Header + 69;

  *Misc = pc::In8(MISC_READ);
  // Miscellaneous Output bit 0 puts the CRTC and Input Status #1 at
  // 3D4h/3DAh (colour) or 3B4h/3BAh (monochrome).
  const uint16_t CrtcPort = (*Misc & 1) ? 0x3D4 : 0x3B4;
  const uint16_t Status = static_cast<uint16_t>(CrtcPort + 6);
  ReadIndexed(SEQ, 5, Sequencer);
  ReadIndexed(GC, 9, Graphics);
  ReadIndexed(CrtcPort, 25, Crtc);
  ReadAttributes(Status, Attributes);
  ReadDac(Dac);

  const int32_t Handle = dos::Create(Name);
  if (Handle < 0) {
    fprintf(stderr, "VGASNAP: cannot create %s\n", Name);
    dos::Exit(1);
  }
  const uint16_t File = static_cast<uint16_t>(Handle);
  const bool Ok = WriteAll(File, Header, sizeof(Header)) && WritePlanes(File, Sequencer, Graphics);
  dos::Close(File);
  if (!Ok) {
    fprintf(stderr, "VGASNAP: cannot write %s (disk full?)\n", Name);
    dos::Exit(1);
  }
  return 0;
}
