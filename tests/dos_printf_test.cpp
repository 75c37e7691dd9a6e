// The DOS build's printf (platform/dos/printf.cpp) compiled for the host
// and held against the host's C library: the same text for every
// conversion it takes, and a clean refusal for what it does not.
#include <gtest/gtest.h>

#include <math.h>
#include <stdio.h>
#include <string.h>

#include <string>

#include "dos_printf.h"

namespace {

template <typename... Args> std::string Dos(const char *format, Args... args) {
  char text[2048];
  int n = dos_snprintf(text, sizeof text, format, args...);
  if (n < 0) return "(refused)";
  EXPECT_LT(n, static_cast<int>(sizeof text));
  return std::string(text, static_cast<size_t>(n));
}

template <typename... Args> std::string Host(const char *format, Args... args) {
  char text[2048];
  int n = snprintf(text, sizeof text, format, args...);
  return std::string(text, static_cast<size_t>(n));
}

double FromBits(uint64_t bits) {
  double d;
  memcpy(&d, &bits, sizeof d);
  return d;
}

// Cases the DOS printf once got wrong, beside the ordinary ones.
TEST(DosPrintf, GivesTheHostText) {
  struct Double {
    const char *format;
    double value;
  } doubles[] = {
      {"%f", 0.0},
      {"%f", -0.0},
      {"%.0f", 0.5}, // ties go to even
      {"%.0f", 1.5},
      {"%.0f", 2.5},
      {"%.2f", 0.125},
      {"%.2f", 0.375},
      {"%.1f", -0.05}, // not a tie: the double lies below
      {"%.35f", 4.9406564584124654e-324},
      {"%.35f", 2.2250738585072014e-308},
      {"%f", 1.7976931348623157e308},
      {"%.35f", -1.7976931348623157e308},
      {"%012.3f", -3.14159},
      {"%-12.3f|", 2.71828},
      {"%.0f", 9007199254740993.0},
      {"%f", HUGE_VAL},
      {"%F", HUGE_VAL}, // once lower case
      {"%F", -NAN},
      {"%08f", -HUGE_VAL}, // no zeros before inf
      {"%-8F|", NAN},
      {"%lf", 1.25},
  };
  for (const Double &c : doubles)
    EXPECT_EQ(Dos(c.format, c.value), Host(c.format, c.value)) << c.format << " " << c.value;

  struct Integer {
    const char *format;
    int value;
  } integers[] = {
      {"%d", -2147483647 - 1},
      {"%.0d", 0}, // once "0": no digits at all
      {"%.0x|", 0},
      {"%5.0u|", 0},
      {"%.20d", -42}, // once cut to 15 digits
      {"%-+5d", 1},   // refused: '+'
      {"%08.3d", -7},
      {"%hd", 70000}, // once the whole 32 bits
      {"%hu", -1},
      {"%hhd", 200},
      {"%hhx", 0x1FF},
      {"%lx", -1},
      {"%X", 0xBEEF},
      {"%-3c|", 'q'},
  };
  for (const Integer &c : integers) {
    std::string host = strchr(c.format, '+') ? "(refused)" : Host(c.format, c.value);
    if (strcmp(c.format, "%lx") == 0) host = Host("%x", c.value); // long is 32 bits there
    EXPECT_EQ(Dos(c.format, c.value), host) << c.format;
  }
  EXPECT_EQ(Dos("%*d|%-*d|%.*d", 5, 1, -5, 2, 3, 4), Host("%*d|%-*d|%.*d", 5, 1, -5, 2, 3, 4));
  EXPECT_EQ(Dos("%.*f|%.*s|%%|%s", -1, 0.5, 2, "abc", "x"),
            Host("%.*f|%.*s|%%|%s", -1, 0.5, 2, "abc", "x"));
  EXPECT_EQ(Dos("%400d", 1), Host("%400d", 1)); // once cut at 400 only, now the largest
}

// Each exponent, with the smallest, middle and largest significands, at
// several precisions; and a tie at each precision (an odd multiple of
// 2^-(p+1)) with the doubles beside it.
TEST(DosPrintf, EveryExponentAndTie) {
  const uint64_t significands[] = {0, 1, 0x8000000000000ull, 0xFFFFFFFFFFFFFull};
  const char *const formats[] = {"%.0f", "%f", "%.17f", "%.35f"};
  for (uint64_t biased = 0; biased < 0x7FF; ++biased)
    for (uint64_t m : significands)
      for (const char *f : formats) {
        double x = FromBits(biased << 52 | m);
        ASSERT_EQ(Dos(f, x), Host(f, x)) << f << " of exponent " << biased << " and " << m;
      }
  for (int p = 0; p <= 35; ++p) {
    char f[8];
    snprintf(f, sizeof f, "%%.%df", p);
    for (double m : {1.0, 3.0, 5.0, 9007199254740991.0, 4503599627370497.0}) {
      double tie = ldexp(m, -(p + 1));
      for (double x : {tie, nextafter(tie, 0.0), nextafter(tie, 1.0), -tie})
        ASSERT_EQ(Dos(f, x), Host(f, x)) << f << " of " << x;
    }
  }
}

// What it does not take: -1, an empty string, the rest of the buffer and
// every DOS handle untouched.
TEST(DosPrintf, RefusesWhatItDoesNotTake) {
  const char *const formats[] = {
      "%e",    "%g",  "%+d",   "% d",    "%#x",   "%lld",          "%Lf",
      "%zu",   "%hf", "%lc",   "%ls",    "%05s",  "%-05c",         "%.2c",
      "%5%",   "%-%", "%401d", "%.401d", "%.36f", "%99999999999d", "%.99999999999f",
      "%*.*d", "%p",  "%n",    "abc%",   "%.",    "%*5d",          "%d %q",
  };
  for (const char *f : formats) {
    char text[16];
    memset(text, '#', sizeof text);
    dos::Written(1).clear();
    EXPECT_EQ(dos_snprintf(text, sizeof text, f, 401, 402, 403), -1) << f;
    EXPECT_EQ(text[0], 0) << f;
    EXPECT_EQ(std::string(text + 1, sizeof text - 1), std::string(sizeof text - 1, '#')) << f;
    EXPECT_EQ(dos_printf(f, 401, 402, 403), -1) << f;
    EXPECT_EQ(dos::Written(1), "") << f;
  }
}

// A buffer holds at most its size less one and a 0, and the count is that
// of the whole text; no buffer at all only counts. Handles get CR LF.
TEST(DosPrintf, BufferSizesAndHandles) {
  const std::string whole = Host("%s=%08.3f", "pi", 3.14159);
  dos::Written(0).clear();
  for (size_t size = 0; size <= whole.size() + 1; ++size) {
    char text[32];
    memset(text, '#', sizeof text);
    EXPECT_EQ(dos_snprintf(size ? text : nullptr, size, "%s=%08.3f", "pi", 3.14159),
              static_cast<int>(whole.size()));
    if (size == 0) continue;
    EXPECT_EQ(std::string(text), whole.substr(0, size - 1));
    EXPECT_EQ(text[size], '#');
  }
  EXPECT_EQ(dos::Written(0), ""); // once where snprintf(nullptr, 0, ...) wrote
  dos::Written(1).clear();
  EXPECT_EQ(dos_printf("a\nb %d\n", 7), 6);
  EXPECT_EQ(dos::Written(1), "a\r\nb 7\r\n");
}

} // namespace
