// The 387's extended format in the browser: WebAssembly has none, so the
// software model of platform/web/extended.h stands for it.
#ifndef PLATFORM_WEB_PC_EXTENDED_H
#define PLATFORM_WEB_PC_EXTENDED_H

#include "extended.h"

namespace pc {
typedef web::Extended EXTENDED;
constexpr int EXTENDED_DIGITS = 64;

// Rounds to float; the software model raises a fault at the operation
// itself, so there is nothing left to deliver.
inline float NarrowNow(EXTENDED Value) { return static_cast<float>(Value); }
} // namespace pc

#endif
