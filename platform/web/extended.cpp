// The 387's extended format in software: exact results rounded once.
#include "extended.h"

#include <math.h>
#include <string.h>

namespace web {
namespace {

// Software arithmetic on a sign, a normalized 64-bit significand and an exponent. Integers,
// doubles, sums, products and quotients are formed as 128-bit magnitudes that Round cuts to 64
// bits, while zeros, infinities and NaNs are settled first and built by Special. Add, multiply and
// divide keep enough extra low bits, or a sticky bit, for that one rounding to match the exact
// result. Narrow rounds again for float and double. Faults pass through Raise, which shares one
// handler and one set of flags across all values.
typedef unsigned __int128 u128;

FaultHandler handler = nullptr;
unsigned raised = 0;

// The flag is set before the handler runs, so it is recorded even if the handler never returns. If
// it does return, or none is set, the caller goes on with its substitute result.
void Raise(Fault fault) {
  raised |= 1u << static_cast<unsigned>(fault);
  if (handler) handler(fault);
}

// Index of the highest set bit. m must not be zero, since __builtin_clzll(0) is undefined; Round
// returns early for that case.
int TopBit(u128 m) {
  uint64_t high = static_cast<uint64_t>(m >> 64);
  return high ? 127 - __builtin_clzll(high) : 63 - __builtin_clzll(static_cast<uint64_t>(m));
}

// The 387's exponent range for normal numbers.
const int32_t kMaxExponent = 16383;

} // namespace

void SetFaultHandler(FaultHandler h) { handler = h; }
bool FaultRaised(Fault fault) { return (raised >> static_cast<unsigned>(fault)) & 1u; }
// Flags accumulate until this call; the handler stays installed.
void ClearFaults() { raised = 0; }

// Exponent and significand stay 0 from the default constructor, so kind_ must be tested before
// either is used.
Extended Extended::Special(Kind kind, bool negative) {
  Extended r;
  r.kind_ = kind;
  r.negative_ = negative;
  return r;
}

// magnitude * 2^exponent, rounded to 64 significant bits, ties to even.
Extended Extended::Round(bool negative, u128 magnitude, int32_t exponent) {
  if (magnitude == 0) return Special(Zero, negative);
  int top = TopBit(magnitude);
  uint64_t kept;
  if (top > 63) {
    int drop = top - 63;
    kept = static_cast<uint64_t>(magnitude >> drop);
    // The dropped bits are weighed against half a unit of the last kept bit; on a tie, an odd kept
    // value goes up to the even one.
    u128 rest = magnitude & ((static_cast<u128>(1) << drop) - 1);
    u128 half = static_cast<u128>(1) << (drop - 1);
    exponent += drop;
    if (rest > half || (rest == half && (kept & 1))) {
      // Rounding up 64 ones wraps to 0; the true value is 2^64, stored as 2^63 with the exponent
      // one higher.
      if (++kept == 0) {
        kept = 1ULL << 63;
        ++exponent;
      }
    }
  } else {
    // 64 bits or fewer fit exactly, so this only moves the leading one to bit 63.
    kept = static_cast<uint64_t>(magnitude) << (63 - top);
    exponent -= 63 - top;
  }
  Extended r;
  r.kind_ = Finite;
  r.negative_ = negative;
  r.significand_ = kept;
  // The local exponent belongs to bit 0, the stored one to bit 63. The range test follows because
  // a rounding carry can raise it.
  r.exponent_ = exponent + 63;
  if (r.exponent_ > kMaxExponent) {
    Raise(Fault::Overflow);
    return Special(Infinite, negative);
  }
  return r;
}

void Extended::FromInteger(long long value) {
  bool negative = value < 0;
  // Negating in unsigned arithmetic keeps the most negative long long defined: its magnitude 2^63
  // fits in 64 bits.
  uint64_t magnitude = negative ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
  *this = Round(negative, magnitude, 0);
}

// Exact, as a double has at most 53 significant bits. For 1.0, biased is 1023, so Round gets 2^52
// with exponent -52 and stores 2^63 with exponent 0.
void Extended::FromDouble(double value) {
  uint64_t bits;
  memcpy(&bits, &value, sizeof bits);
  bool negative = bits >> 63;
  int biased = static_cast<int>((bits >> 52) & 0x7FF);
  uint64_t fraction = bits & ((1ULL << 52) - 1);
  if (biased == 0x7FF) {
    *this = Special(fraction ? NaN : Infinite, negative);
    return;
  }
  if (biased == 0) {
    // Zero, or a subnormal double: fraction * 2^-1074.
    *this = Round(negative, fraction, -1074);
    return;
  }
  *this = Round(negative, fraction | (1ULL << 52), biased - 1075);
}

// To a binary format of `digits` significant bits whose normal numbers have
// exponents min_exponent to max_exponent (of the leading bit); subnormal
// results are rounded at that format's smallest quantum.
double Extended::Narrow(int digits, int min_exponent, int max_exponent) const {
  switch (kind_) {
  case Zero:
    return negative_ ? -0.0 : 0.0;
  case Infinite:
    return negative_ ? -HUGE_VAL : HUGE_VAL;
  case NaN:
    return NAN;
  case Finite:
    break;
  }
  // Below min_exponent the quantum stops falling, so fewer bits are kept. For 1.0 to double,
  // quantum is -52 and drop is 11.
  int32_t lead = exponent_ < min_exponent ? min_exponent : exponent_;
  int32_t quantum = lead - (digits - 1); // exponent of the last kept bit
  int32_t drop = quantum - (exponent_ - 63);
  uint64_t kept;
  if (drop >= 66) {
    kept = 0; // below half the smallest quantum
  } else {
    u128 m = static_cast<u128>(significand_) << 2; // room for drop = 64, 65
    int shift = drop + 2;
    kept = static_cast<uint64_t>(m >> shift);
    u128 rest = m & ((static_cast<u128>(1) << shift) - 1);
    u128 half = static_cast<u128>(1) << (shift - 1);
    if (rest > half || (rest == half && (kept & 1))) ++kept;
  }
  // kept * 2^quantum is exact in the target format unless it overflows.
  if (kept != 0 && quantum + (63 - __builtin_clzll(kept)) > max_exponent) {
    Raise(Fault::Overflow);
    return negative_ ? -HUGE_VAL : HUGE_VAL;
  }
  double r = ldexp(static_cast<double>(kept), quantum);
  return negative_ ? -r : r;
}

// Narrow has already rounded to 24 bits within float's range, so the cast is exact and no second
// rounding occurs.
Extended::operator float() const { return static_cast<float>(Narrow(24, -126, 127)); }
Extended::operator double() const { return Narrow(53, -1022, 1023); }

Extended::operator int() const {
  if (kind_ == Zero) return 0;
  // At exponent 31 just -2^31 itself is accepted; the substitute INT32_MIN is also what the 387
  // stores for an invalid conversion.
  if (kind_ != Finite || exponent_ > 31 ||
      (exponent_ == 31 && !(negative_ && significand_ == 1ULL << 63))) {
    Raise(Fault::Invalid);
    return INT32_MIN;
  }
  if (exponent_ < 0) return 0;
  uint64_t magnitude = significand_ >> (63 - exponent_);
  return negative_ ? static_cast<int>(0 - magnitude) : static_cast<int>(magnitude);
}

Extended Extended::Add(const Extended &a, const Extended &b0, bool subtract) {
  Extended b = b0;
  if (subtract) b.negative_ = !b.negative_;
  if (a.kind_ == NaN || b.kind_ == NaN) {
    Raise(Fault::Invalid);
    return Special(NaN, false);
  }
  if (a.kind_ == Infinite || b.kind_ == Infinite) {
    if (a.kind_ == Infinite && b.kind_ == Infinite && a.negative_ != b.negative_) {
      Raise(Fault::Invalid);
      return Special(NaN, true);
    }
    return a.kind_ == Infinite ? a : b;
  }
  if (a.kind_ == Zero && b.kind_ == Zero) return Special(Zero, a.negative_ && b.negative_);
  // b already carries the flipped sign, so 0 - x gives -x.
  if (a.kind_ == Zero) return b;
  if (b.kind_ == Zero) return a;

  // Both finite: line the smaller up under the larger, with 62 bits below
  // the larger's last bit and a sticky bit for what falls further.
  const Extended &big = (a.exponent_ > b.exponent_ ||
                         (a.exponent_ == b.exponent_ && a.significand_ >= b.significand_))
                            ? a
                            : b;
  // Comparing addresses works even for x - x, because b is a local copy.
  const Extended &small = &big == &a ? b : a;
  // A shift of 62 leaves the sum below 2^127, so it cannot overflow.
  u128 x = static_cast<u128>(big.significand_) << 62;
  u128 y = static_cast<u128>(small.significand_) << 62;
  int32_t shift = big.exponent_ - small.exponent_;
  // y is below 2^126, so here all of it falls away and just the sticky bit remains.
  if (shift >= 126) {
    y = 1;
  } else if (shift > 0) {
    u128 lost = y & ((static_cast<u128>(1) << shift) - 1);
    y = (y >> shift) | (lost != 0 ? 1 : 0);
  }
  int32_t exponent = big.exponent_ - 63 - 62;
  // With unlike signs the larger magnitude gives the sign: 1 - 3 becomes 2^125 * 2^-124, negative,
  // so -2.
  if (big.negative_ == small.negative_) return Round(big.negative_, x + y, exponent);
  if (x == y) return Special(Zero, false); // an exact difference of zero is +0
  return Round(big.negative_, x - y, exponent);
}

Extended operator*(const Extended &a, const Extended &b) {
  bool negative = a.negative_ != b.negative_;
  if (a.kind_ == Extended::NaN || b.kind_ == Extended::NaN ||
      (a.kind_ == Extended::Infinite && b.kind_ == Extended::Zero) ||
      (a.kind_ == Extended::Zero && b.kind_ == Extended::Infinite)) {
    Raise(Fault::Invalid);
    return Extended::Special(Extended::NaN, false);
  }
  if (a.kind_ == Extended::Infinite || b.kind_ == Extended::Infinite)
    return Extended::Special(Extended::Infinite, negative);
  if (a.kind_ == Extended::Zero || b.kind_ == Extended::Zero)
    return Extended::Special(Extended::Zero, negative);
  // Two 64-bit significands give at most 128 bits, so the product is exact. 1.5 * 1.5 is 9 * 2^124
  // with exponent -126, or 2.25.
  u128 product = static_cast<u128>(a.significand_) * b.significand_;
  return Extended::Round(negative, product, a.exponent_ - 63 + b.exponent_ - 63);
}

Extended operator/(const Extended &a, const Extended &b) {
  bool negative = a.negative_ != b.negative_;
  if (a.kind_ == Extended::NaN || b.kind_ == Extended::NaN ||
      (a.kind_ == Extended::Zero && b.kind_ == Extended::Zero) ||
      (a.kind_ == Extended::Infinite && b.kind_ == Extended::Infinite)) {
    Raise(Fault::Invalid);
    return Extended::Special(Extended::NaN, false);
  }
  // Zero over zero was caught above; infinity over zero gives infinity without a fault.
  if (b.kind_ == Extended::Zero) {
    if (a.kind_ == Extended::Finite) Raise(Fault::DivideByZero);
    return Extended::Special(Extended::Infinite, negative);
  }
  if (a.kind_ == Extended::Infinite) return Extended::Special(Extended::Infinite, negative);
  if (a.kind_ == Extended::Zero || b.kind_ == Extended::Infinite)
    return Extended::Special(Extended::Zero, negative);
  // 72 quotient bits at least, and a sticky bit for a remainder.
  u128 numerator = static_cast<u128>(a.significand_) << 64;
  u128 q = numerator / b.significand_;
  u128 r = numerator % b.significand_;
  // The remainder is below the divisor, so more fits in 8 bits. For 1 / 3 it is 0xAA with a
  // remainder left; the low nine bits of quotient are 0x155, above the half 0x100, and the last
  // kept bit rounds up.
  u128 more = (r << 8) / b.significand_;
  u128 rest = (r << 8) % b.significand_;
  u128 quotient = (((q << 8) | more) << 1) | (rest != 0 ? 1 : 0);
  return Extended::Round(negative, quotient, a.exponent_ - b.exponent_ - 64 - 8 - 1);
}

Extended::Order Extended::Compare(const Extended &a, const Extended &b) {
  if (a.kind_ == NaN || b.kind_ == NaN) {
    Raise(Fault::Invalid);
    return Unordered;
  }
  // Zeros compare equal whatever their signs.
  if (a.kind_ == Zero && b.kind_ == Zero) return Equal;
  // -1 for a negative value, 0 for zero, 1 for a positive one.
  int sa = a.kind_ == Zero ? 0 : a.negative_ ? -1 : 1;
  int sb = b.kind_ == Zero ? 0 : b.negative_ ? -1 : 1;
  if (sa != sb) return sa < sb ? Less : Greater;
  // Same sign, neither zero: compare magnitudes, then turn for negatives.
  auto rank = [](const Extended &x) { return x.kind_ == Infinite ? 1 : 0; };
  // Exponents can decide before significands because finite values are normalized.
  int m;
  if (rank(a) != rank(b))
    m = rank(a) < rank(b) ? -1 : 1;
  else if (a.kind_ == Infinite || (a.exponent_ == b.exponent_ && a.significand_ == b.significand_))
    m = 0;
  else if (a.exponent_ != b.exponent_)
    m = a.exponent_ < b.exponent_ ? -1 : 1;
  else
    m = a.significand_ < b.significand_ ? -1 : 1;
  // For -3 against -2 the magnitudes give 1, turned to -1, so Less.
  if (sa < 0) m = -m;
  return m < 0 ? Less : m > 0 ? Greater : Equal;
}

} // namespace web
