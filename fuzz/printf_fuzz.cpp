// The DOS run-time's printf (platform/dos/printf.cpp, compiled for the host)
// against the host's C library. Each input is a series of calls, each with
// one conversion built from the input's bytes (flags, width, precision,
// length, conversion, argument) between literal text, and a %d after it
// that shows the arguments were taken in step:
//   - a conversion the DOS printf takes gives the host's text and count,
//     through snprintf (any buffer size, the text cut as the host cuts it)
//     and through fprintf (line ends as CR LF);
//   - any other is refused: -1, an empty string, nothing written to a handle;
//   - nothing is written past a buffer (AddressSanitizer sees every byte).
//
// What it takes: the flags '-' and '0'; a width and a precision of at most
// 400, in digits or from an argument ('*'); d i u x X c s f F and %%, with
// 'l' (32 bits, as every integer here) and, for the integer conversions,
// 'h' and 'hh'; %f and %F to a precision of at most 35. '0' with c or s, a
// precision with c, and anything with %% are what C leaves undefined, and
// are refused too.
#include <math.h>
#include <stdio.h>
#include <string.h>

#include <string>
#include <vector>

#include "dos_printf.h"
#include "input.h"

namespace {

const int kMaxField = 400;
const int kMaxFixedPrecision = 35;

enum class Kind { Integer, Double, String, Percent };

// One conversion: its text for the DOS printf and for the host's (where
// 'l' would mean 64 bits), the arguments '*' takes, and whether the DOS
// printf must take it.
struct Conversion {
  std::string dos, host;
  Kind kind = Kind::Integer;
  std::vector<int> stars;
  int precision = -1; // as given, -1 for none
  bool taken = true;
};

std::string Digits(uint32_t value) { return std::to_string(value); }

Conversion Make(fuzz::Input &in) {
  Conversion c;
  std::string field = "%";
  const uint8_t flags = in.U8();
  static const char kFlags[] = "-0+ #0";
  bool left = false, zero = false;
  for (int i = 0; i < 6; ++i) {
    if (!(flags & (1 << i))) continue;
    field += kFlags[i];
    if (kFlags[i] == '-')
      left = true;
    else if (kFlags[i] == '0')
      zero = true;
    else
      c.taken = false;
  }
  bool any_width = false, any_precision = false;
  int precision = -1;
  switch (in.U8() % 5) {
  case 1: {
    int w = static_cast<int16_t>(in.U16()) % 600;
    c.stars.push_back(w);
    field += '*';
    any_width = true;
    if (w > kMaxField || w < -kMaxField) c.taken = false;
    break;
  }
  case 2:
  case 3: {
    uint32_t w = 1 + in.U16() % 600;
    field += Digits(w);
    any_width = true;
    if (w > static_cast<uint32_t>(kMaxField)) c.taken = false;
    break;
  }
  case 4: // past any int
    field += "5" + Digits(in.U32()) + Digits(in.U32());
    any_width = true;
    c.taken = false;
    break;
  default:
    break;
  }
  switch (in.U8() % 6) {
  case 1:
    field += '.';
    precision = 0;
    any_precision = true;
    break;
  case 2: {
    int p = static_cast<int16_t>(in.U16()) % 600;
    c.stars.push_back(p);
    field += ".*";
    if (p >= 0) {
      precision = p;
      any_precision = true;
    }
    break;
  }
  case 3:
  case 4: {
    uint32_t p = in.U8() % 50;
    if (in.U8() & 1) p = in.U16() % 600;
    field += "." + Digits(p);
    precision = static_cast<int>(p);
    any_precision = true;
    break;
  }
  case 5:
    field += ".5" + Digits(in.U32()) + Digits(in.U32());
    precision = kMaxField + 1;
    any_precision = true;
    break;
  default:
    break;
  }
  if (precision > kMaxField) c.taken = false;
  static const char *const kLengths[] = {"", "", "", "l", "h", "hh", "ll", "L", "z", "j"};
  const std::string length = kLengths[in.U8() % 10];
  static const char kConversions[] = "diuxXcsfFfF%eEgGaAop";
  char conversion = kConversions[in.U8() % (sizeof kConversions - 1)];
  const uint8_t other = in.U8();
  if (other > 0xF0) conversion = static_cast<char>(in.U8()); // any byte at all
  if (conversion == 0) conversion = 'n';                     // the format's end comes later
  switch (conversion) {
  case 'd':
  case 'i':
  case 'u':
  case 'x':
  case 'X':
    c.kind = Kind::Integer;
    if (length != "" && length != "l" && length != "h" && length != "hh") c.taken = false;
    break;
  case 'c':
    c.kind = Kind::Integer;
    if (length != "" || zero || any_precision) c.taken = false;
    break;
  case 's':
    c.kind = Kind::String;
    if (length != "" || zero) c.taken = false;
    break;
  case 'f':
  case 'F':
    c.kind = Kind::Double;
    if ((length != "" && length != "l") || precision > kMaxFixedPrecision) c.taken = false;
    break;
  case '%':
    c.kind = Kind::Percent;
    if (field != "%" || length != "") c.taken = false;
    break;
  default:
    c.kind = Kind::Integer; // an argument it must not take
    c.taken = false;
    break;
  }
  (void)left;
  (void)any_width;
  c.precision = precision;
  c.dos = field + length + conversion;
  c.host = field + (length == "l" ? "" : length) + conversion;
  return c;
}

// Literal text: any byte but NUL and '%', line ends among them.
std::string Literal(fuzz::Input &in) {
  std::string s;
  for (int n = in.U8() % 8; n > 0; --n) {
    uint8_t b = in.U8();
    if (b == 0 || b == '%') b = '\n';
    s += static_cast<char>(b);
  }
  return s;
}

std::string WithCrLf(const std::string &s) {
  std::string out;
  for (char ch : s) {
    if (ch == '\n') out += '\r';
    out += ch;
  }
  return out;
}

// Calls both with the same arguments and checks the properties above.
template <typename... Args>
void Compare(const Conversion &c, size_t size, const std::string &dos_format,
             const std::string &host_format, Args... args) {
  const char *dos_text = dos_format.c_str();
  // The whole text.
  std::vector<char> full(4096, '\x7F');
  int n = dos_snprintf(full.data(), full.size(), dos_text, args...);
  std::string &handle = dos::Written(1);
  handle.clear();
  int m = dos_fprintf(dos_stdout, dos_text, args...);
  std::string written = handle;
  handle.clear();
  // A buffer of the given size exactly, so that a byte past it is seen.
  std::vector<char> cut_storage(size + 1, '\x7F');
  char *cut = size == 0 ? nullptr : cut_storage.data();
  int k = dos_snprintf(cut, size, dos_text, args...);
  FUZZ_CHECK(size == 0 || cut_storage[size] == '\x7F');
  if (!c.taken) {
    if (n != -1) fprintf(stderr, "format \"%s\" is not refused\n", dos_text);
    FUZZ_CHECK(n == -1 && m == -1 && k == -1);
    FUZZ_CHECK(full[0] == 0 && full[1] == '\x7F');
    FUZZ_CHECK(written.empty());
    FUZZ_CHECK(size == 0 || cut[0] == 0);
    return;
  }
  char host[4096];
  int h = snprintf(host, sizeof host, host_format.c_str(), args...);
  FUZZ_CHECK(h >= 0 && h < static_cast<int>(sizeof host));
  if (n != h || memcmp(full.data(), host, static_cast<size_t>(h) + 1) != 0) {
    fprintf(stderr, "format \"%s\": DOS %d \"%.*s\", host %d \"%s\"\n", dos_text, n, n < 0 ? 0 : n,
            full.data(), h, host);
    FUZZ_CHECK(!"the DOS printf gives the host's text");
  }
  FUZZ_CHECK(full[h + 1] == '\x7F');
  FUZZ_CHECK(m == h && written == WithCrLf(std::string(host, static_cast<size_t>(h))));
  FUZZ_CHECK(k == h);
  if (size > 0) {
    char host_cut[4096];
    snprintf(host_cut, size, host_format.c_str(), args...);
    FUZZ_CHECK(memcmp(cut, host_cut, strlen(host_cut) + 1) == 0);
  }
}

template <typename Value>
void WithStars(const Conversion &c, size_t size, const std::string &dos_format,
               const std::string &host_format, Value value) {
  const int sentinel = 0x5EC0;
  switch (c.stars.size()) {
  case 0:
    Compare(c, size, dos_format, host_format, value, sentinel);
    break;
  case 1:
    Compare(c, size, dos_format, host_format, c.stars[0], value, sentinel);
    break;
  default:
    Compare(c, size, dos_format, host_format, c.stars[0], c.stars[1], value, sentinel);
    break;
  }
}

void OneCall(fuzz::Input &in) {
  Conversion c = Make(in);
  const std::string before = Literal(in), after = Literal(in);
  const size_t size = in.U8() % 64;
  const std::string dos_format = before + c.dos + "|%d" + after;
  const std::string host_format = before + c.host + "|%d" + after;
  switch (c.kind) {
  case Kind::Integer:
    WithStars(c, size, dos_format, host_format, static_cast<int>(in.U32()));
    break;
  case Kind::Double: {
    // Any bits at all; or a tie at the conversion's precision p (an odd
    // multiple of 2^-(p+1): its digits end in a 5 just past the last one
    // printed), or the double beside one.
    const uint8_t how = in.U8();
    const uint64_t bits = in.U64();
    double value;
    memcpy(&value, &bits, sizeof value);
    if (how % 4 != 0) {
      const int p = c.precision < 0 ? 6 : c.precision;
      value = ldexp(static_cast<double>((bits & ((1ull << 53) - 1)) | 1), -(p + 1));
      if (how % 4 == 2) value = nextafter(value, 0.0);
      if (how % 4 == 3) value = nextafter(value, HUGE_VAL);
      if (how & 0x80) value = -value;
    }
    WithStars(c, size, dos_format, host_format, value);
    break;
  }
  case Kind::String: {
    char text[32];
    size_t n = in.U8() % sizeof text;
    in.Bytes(reinterpret_cast<uint8_t *>(text), n);
    text[n] = 0;
    WithStars(c, size, dos_format, host_format, static_cast<const char *>(text));
    break;
  }
  case Kind::Percent:
    if (c.stars.empty()) {
      Compare(c, size, dos_format, host_format, 0x5EC0);
    } else {
      // With '*' a %% is refused; the arguments are there all the same.
      WithStars(c, size, dos_format, host_format, 0);
    }
    break;
  }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  fuzz::Input in(data, size);
  for (int calls = 0; calls < 16 && !in.Empty(); ++calls)
    OneCall(in);
  return 0;
}
