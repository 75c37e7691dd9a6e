// PNG files of what the monitor shows: one image pixel per VGA pixel, 8-bit
// RGB. Used by the programs' screenshots and by the snapshot tool.
#ifndef PLATFORM_HOST_PNGFILE_H
#define PLATFORM_HOST_PNGFILE_H

#include <string>

#include "vga/adapter.h"

namespace host {

// Writes `frame` to `path` through a temporary file beside it, so that a
// reader never sees half a picture. On failure, false and the reason.
bool WritePng(const std::string &path, const vga::Frame &frame, std::string &error);

// Reads an 8-bit RGB(A) or palette PNG back into a frame (alpha dropped).
bool ReadPng(const std::string &path, vga::Frame &frame, std::string &error);

} // namespace host

#endif
