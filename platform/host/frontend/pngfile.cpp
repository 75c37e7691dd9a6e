#include "pngfile.h"

#include <errno.h>
#include <png.h>
#include <stdio.h>
#include <string.h>

#include <vector>

namespace host {

bool WritePng(const std::string &path, const vga::Frame &frame, std::string &error) {
  if (frame.width <= 0 || frame.height <= 0 ||
      frame.rgb.size() != static_cast<size_t>(frame.width) * static_cast<size_t>(frame.height)) {
    error = "no picture to write";
    return false;
  }
  std::vector<uint8_t> bytes(frame.rgb.size() * 3);
  for (size_t i = 0; i < frame.rgb.size(); ++i) {
    bytes[3 * i] = static_cast<uint8_t>(frame.rgb[i] >> 16);
    bytes[3 * i + 1] = static_cast<uint8_t>(frame.rgb[i] >> 8);
    bytes[3 * i + 2] = static_cast<uint8_t>(frame.rgb[i]);
  }

  png_image image;
  memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(frame.width);
  image.height = static_cast<png_uint_32>(frame.height);
  image.format = PNG_FORMAT_RGB;

  std::string temporary = path + ".part";
  FILE *f = fopen(temporary.c_str(), "wb");
  if (f == nullptr) {
    error = "cannot write " + path + ": " + strerror(errno);
    return false;
  }
  bool written = png_image_write_to_stdio(&image, f, 0, bytes.data(), 0, nullptr) != 0;
  if (!written) error = "cannot write " + path + ": " + image.message;
  if (fclose(f) != 0 && written) {
    written = false;
    error = "cannot write " + path + ": " + strerror(errno);
  }
  if (written && rename(temporary.c_str(), path.c_str()) != 0) {
    written = false;
    error = "cannot write " + path + ": " + strerror(errno);
  }
  if (!written) remove(temporary.c_str());
  return written;
}

bool ReadPng(const std::string &path, vga::Frame &frame, std::string &error) {
  png_image image;
  memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (png_image_begin_read_from_file(&image, path.c_str()) == 0) {
    error = path + ": " + image.message;
    return false;
  }
  image.format = PNG_FORMAT_RGB;
  std::vector<uint8_t> bytes(PNG_IMAGE_SIZE(image));
  if (png_image_finish_read(&image, nullptr, bytes.data(), 0, nullptr) == 0) {
    error = path + ": " + image.message;
    png_image_free(&image);
    return false;
  }
  frame.width = static_cast<int>(image.width);
  frame.height = static_cast<int>(image.height);
  frame.rgb.resize(static_cast<size_t>(frame.width) * static_cast<size_t>(frame.height));
  for (size_t i = 0; i < frame.rgb.size(); ++i)
    frame.rgb[i] = (static_cast<uint32_t>(bytes[3 * i]) << 16) |
                   (static_cast<uint32_t>(bytes[3 * i + 1]) << 8) | bytes[3 * i + 2];
  return true;
}

} // namespace host
