// The DOS handles as the host compilation of the run-time's output has
// them: memory, one string per handle.
#include <stdint.h>
#include <string.h>

#include <string>

#include "../dos.h"
#include "dos_printf.h"

namespace dos {

std::string &Written(uint16_t Handle) {
  static std::string Handles[5];
  static std::string Other;
  return Handle < 5 ? Handles[Handle] : Other;
}

int32_t Write(uint16_t Handle, const void *Data, uint16_t Count) {
  Written(Handle).append(static_cast<const char *>(Data), Count);
  return Count;
}

void WriteText(uint16_t Handle, const char *Text) {
  for (; *Text != 0; ++Text) {
    if (*Text == '\n') Written(Handle) += '\r';
    Written(Handle) += *Text;
  }
}

} // namespace dos
