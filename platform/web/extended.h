// The 387's extended format in software, for a target whose compiler has no
// such type (WebAssembly's long double is the 128-bit IEEE format, which
// rounds differently). A value is a sign, a 64-bit significand with its
// leading one explicit, and an exponent; every operation rounds its exact
// result once to 64 significant bits, to nearest, ties to even, as the 387
// does with precision control at 64 bits and rounding to nearest.
//
// Worked example: 1 / 3 is 0xAAAAAAAAAAAAAAAB * 2^-65 (the 65th bit and those
// below it are 0101..., more than a half ulp, so the last kept bit rounds up),
// and narrowed to a float it is 0xAAAAAB * 2^-25, 0.333333343.
//
// The exponent range is the 387's (about 10^-4931 to 10^4932); the system's
// operands are floats and small integers, so its products and quotients never
// leave it, and values below the normal range are not modelled. The three
// faults the programs stop on are reported through a handler: a division by
// zero, an invalid operation (0 / 0, infinity - infinity, a NaN operand), and
// a narrowing to float or double beyond that format's range.
#ifndef PLATFORM_WEB_EXTENDED_H
#define PLATFORM_WEB_EXTENDED_H

#include <stdint.h>

namespace web {

enum class Fault { Invalid, DivideByZero, Overflow };

// Called at the operation that raises a fault; it may end the program. The
// faults raised so far are also kept as flags, as the 387's status word does.
typedef void (*FaultHandler)(Fault);
void SetFaultHandler(FaultHandler handler);
bool FaultRaised(Fault fault);
void ClearFaults();

class Extended {
public:
  Extended() : kind_(Zero), negative_(false), exponent_(0), significand_(0) {}
  Extended(int value) { FromInteger(value); }
  Extended(unsigned value) { FromInteger(value); }
  Extended(long value) { FromInteger(value); }
  Extended(long long value) { FromInteger(value); }
  Extended(float value) { FromDouble(value); }
  Extended(double value) { FromDouble(value); }

  // Narrowing, rounded to nearest; an integer conversion truncates toward
  // zero, as a C cast does.
  explicit operator float() const;
  explicit operator double() const;
  explicit operator int() const;
  explicit operator short() const { return static_cast<short>(static_cast<int>(*this)); }

  friend Extended operator+(const Extended &a, const Extended &b) { return Add(a, b, false); }
  friend Extended operator-(const Extended &a, const Extended &b) { return Add(a, b, true); }
  friend Extended operator*(const Extended &a, const Extended &b);
  friend Extended operator/(const Extended &a, const Extended &b);
  Extended operator-() const {
    Extended r = *this;
    r.negative_ = !r.negative_;
    return r;
  }
  Extended &operator+=(const Extended &b) { return *this = *this + b; }
  Extended &operator-=(const Extended &b) { return *this = *this - b; }
  Extended &operator*=(const Extended &b) { return *this = *this * b; }
  Extended &operator/=(const Extended &b) { return *this = *this / b; }

  // Comparisons as the 387's FCOM: a NaN is unordered (every one is false
  // but !=) and raises Invalid.
  friend bool operator<(const Extended &a, const Extended &b) { return Compare(a, b) == Less; }
  friend bool operator>(const Extended &a, const Extended &b) { return Compare(a, b) == Greater; }
  friend bool operator<=(const Extended &a, const Extended &b) {
    Order o = Compare(a, b);
    return o == Less || o == Equal;
  }
  friend bool operator>=(const Extended &a, const Extended &b) {
    Order o = Compare(a, b);
    return o == Greater || o == Equal;
  }
  friend bool operator==(const Extended &a, const Extended &b) { return Compare(a, b) == Equal; }
  friend bool operator!=(const Extended &a, const Extended &b) { return Compare(a, b) != Equal; }

  // The parts, for tests: the sign, the 64-bit significand (leading bit set
  // for a finite non-zero value) and the exponent of its leading bit.
  bool Negative() const { return negative_; }
  uint64_t Significand() const { return significand_; }
  int32_t Exponent() const { return exponent_; }
  bool IsNaN() const { return kind_ == NaN; }
  bool IsInfinite() const { return kind_ == Infinite; }

private:
  enum Kind : uint8_t { Zero, Finite, Infinite, NaN };
  enum Order { Less, Equal, Greater, Unordered };

  void FromInteger(long long value);
  void FromDouble(double value);
  double Narrow(int digits, int min_exponent, int max_exponent) const;
  static Extended Add(const Extended &a, const Extended &b, bool subtract);
  static Order Compare(const Extended &a, const Extended &b);
  static Extended Special(Kind kind, bool negative);
  static Extended Round(bool negative, unsigned __int128 magnitude, int32_t exponent);

  Kind kind_;
  bool negative_;
  int32_t exponent_;     // the value is significand_ * 2^(exponent_ - 63)
  uint64_t significand_;
};

} // namespace web

#endif
