// Where two adapter snapshots differ, in the adapter's own terms: registers
// by name, DAC entries, and video memory by plane, page, row and byte.
#ifndef TOOLS_STATEDIFF_H
#define TOOLS_STATEDIFF_H

#include <string>
#include <vector>

#include "vga/state.h"

namespace vgastate {

// One line per difference, in file order: Miscellaneous Output, Sequencer,
// Graphics Controller, CRTC, Attribute Controller, DAC, then each plane.
// Empty when the two states are equal.
std::vector<std::string> Diff(const vga::State &a, const vga::State &b);

} // namespace vgastate

#endif
