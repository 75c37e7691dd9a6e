// printf and its relatives: %d %i %u %x %X %c %s %f %F and %%, with the
// flags '-' and '0', a width and a precision of at most 400 (digits or '*'),
// and the sizes 'l' (which changes nothing: every integer argument is 32
// bits wide here), 'h' and 'hh' for the integers. %f and %F take a precision
// of at most 35. Each gives the text the host's C library gives. Anything
// else, and what C leaves undefined ('0' with %c or %s, a precision with %c,
// a field on %%), is refused: the call writes nothing (snprintf an empty
// string) and returns -1. The format is checked in full before the first
// character goes out.
//
// %f prints the exact decimal value of the double, rounded to the
// precision (six decimals by default) to nearest, ties to even, as the
// host's C library does. The double is taken apart into its 53-bit
// significand m and exponent e (value = m * 2^e); m * 10^precision is built
// as a binary number of 16-bit digits, shifted by e, and written out by
// repeated division by 10. Only 32-bit arithmetic is used, as there is no
// 64-bit division on this target.
#include <stdio.h>

#include <stdint.h>
#include <string.h>

#include "dos.h"

struct DosStream {
  uint16_t Handle;
};

namespace {

DosStream Out = {dos::STDOUT};
DosStream Err = {dos::STDERR};

// Where formatted text goes: a DOS handle (through a small buffer) or a
// caller's string.
struct Sink {
  uint16_t Handle;
  bool ToString; // to String, at most Room - 1 characters and a 0
  char *String;
  size_t Room;
  int32_t Count;
  char Buffer[128];
  uint16_t Used;

  void Flush() {
    if (Used != 0 && !ToString) dos::Write(Handle, Buffer, Used);
    Used = 0;
  }
  void Put(char C) {
    ++Count;
    if (ToString) {
      if (Room > 1) {
        *String++ = C;
        --Room;
      }
      return;
    }
    if (C == '\n') Put1('\r');
    Put1(C);
  }
  void Put1(char C) {
    if (Used == sizeof(Buffer)) Flush();
    Buffer[Used++] = C;
  }
};

const int32_t MAX_FIELD = 400;
const int32_t MAX_FIXED_PRECISION = 35;

struct Conversion {
  bool Left;
  bool Zero;
  int32_t Width;
  int32_t Precision; // -1: none given
  char Size;         // 0, 'l', 'h', or 'H' for hh
  char Type;         // the conversion's letter
};

void Pad(Sink &S, int32_t Count, char C) {
  for (; Count > 0; --Count)
    S.Put(C);
}

// Writes Sign (0 for none), Zeros zeros, then Digits, padded to the width.
void Field(Sink &S, const Conversion &F, char Sign, int32_t Zeros, const char *Digits,
           int32_t Length) {
  const int32_t Room = F.Width - Length - Zeros - (Sign != 0);
  if (!F.Left && !F.Zero) Pad(S, Room, ' ');
  if (Sign != 0) S.Put(Sign);
  if (!F.Left && F.Zero) Pad(S, Room, '0');
  Pad(S, Zeros, '0');
  for (int32_t i = 0; i < Length; ++i)
    S.Put(Digits[i]);
  if (F.Left) Pad(S, Room, ' ');
}

// d i u x X: the precision is the least number of digits (none at all for
// a 0 with precision 0); 'h' and 'hh' first cut the value to 16 and 8 bits.
void Integer(Sink &S, Conversion F, uint32_t Value) {
  const bool Signed = F.Type == 'd' || F.Type == 'i';
  if (F.Size == 'h')
    Value = Signed ? static_cast<uint32_t>(static_cast<int16_t>(Value)) : Value & 0xFFFF;
  if (F.Size == 'H')
    Value = Signed ? static_cast<uint32_t>(static_cast<int8_t>(Value)) : Value & 0xFF;
  const bool Negative = Signed && (Value >> 31) != 0;
  if (Negative) Value = 0u - Value;
  const uint32_t Base = F.Type == 'x' || F.Type == 'X' ? 16 : 10;
  const char *Symbols = F.Type == 'X' ? "0123456789ABCDEF" : "0123456789abcdef";
  char Digits[10]; // 32 bits: at most 10 decimal digits
  int32_t First = sizeof(Digits);
  for (; Value != 0; Value /= Base)
    Digits[--First] = Symbols[Value % Base];
  const int32_t Length = static_cast<int32_t>(sizeof(Digits)) - First;
  const int32_t Minimum = F.Precision < 0 ? 1 : F.Precision;
  if (F.Precision >= 0) F.Zero = false;
  Field(S, F, Negative ? '-' : 0, Minimum > Length ? Minimum - Length : 0, Digits + First, Length);
}

// A non-negative binary number in 16-bit digits, least significant first.
// 72 digits hold 2^1152: the largest double (< 2^1024) times 10^35.
// (It lives on the stack, which is small on DOS: 16-bit digits take half
// the room of 32-bit ones.)
struct Big {
  static const int32_t SIZE = 72;
  uint16_t Digit[SIZE];
  int32_t Used; // digits in use; the top one is non-zero, or Used == 0

  void Trim() {
    while (Used > 0 && Digit[Used - 1] == 0)
      --Used;
  }
  void MultiplySmall(uint32_t Factor) { // Factor < 2^16
    uint32_t Carry = 0;
    for (int32_t i = 0; i < Used; ++i) {
      const uint32_t Product = Digit[i] * Factor + Carry;
      Digit[i] = static_cast<uint16_t>(Product);
      Carry = Product >> 16;
    }
    if (Carry != 0 && Used < SIZE) Digit[Used++] = static_cast<uint16_t>(Carry);
  }
  uint32_t DivideSmall(uint32_t Divisor) { // returns the remainder
    uint32_t Remainder = 0;
    for (int32_t i = Used; i-- > 0;) {
      const uint32_t Part = (Remainder << 16) | Digit[i];
      Digit[i] = static_cast<uint16_t>(Part / Divisor);
      Remainder = Part % Divisor;
    }
    Trim();
    return Remainder;
  }
  bool Bit(int32_t Index) const {
    const int32_t At = Index >> 4;
    return At < Used && ((Digit[At] >> (Index & 15)) & 1) != 0;
  }
  bool AnyBelow(int32_t Index) const { // any 1 in bits 0 .. Index-1
    for (int32_t i = 0; i < Index; ++i)
      if (Bit(i)) return true;
    return false;
  }
  void ShiftLeft(int32_t Count) { Shift(-Count); }
  void ShiftRight(int32_t Count) { Shift(Count); }
  void Shift(int32_t Right) { // bit i of the result is bit i + Right of this
    uint16_t Result[SIZE];
    for (int32_t i = 0; i < SIZE; ++i) {
      uint32_t Value = 0;
      for (int32_t b = 0; b < 16; ++b) {
        const int32_t From = i * 16 + b + Right;
        if (From >= 0 && Bit(From)) Value |= 1u << b;
      }
      Result[i] = static_cast<uint16_t>(Value);
    }
    memcpy(Digit, Result, sizeof(Digit));
    Used = SIZE;
    Trim();
  }
  void Increment() {
    for (int32_t i = 0; i < SIZE; ++i) {
      if (i == Used) {
        Digit[Used++] = 1;
        return;
      }
      if (++Digit[i] != 0) return; // else it wrapped to 0: carry on
    }
  }
};

void Fixed(Sink &S, Conversion F, double Value) {
  uint32_t Word[2];
  memcpy(Word, &Value, sizeof(Word));
  const bool Negative = (Word[1] >> 31) != 0;
  const int32_t Biased = static_cast<int32_t>((Word[1] >> 20) & 0x7FF);
  const uint32_t High = Word[1] & 0xFFFFF;
  const char Sign = Negative ? '-' : 0;
  if (Biased == 0x7FF) {
    F.Zero = false;
    const bool Nan = High != 0 || Word[0] != 0;
    const char *Text = F.Type == 'F' ? (Nan ? "NAN" : "INF") : (Nan ? "nan" : "inf");
    Field(S, F, Sign, 0, Text, 3);
    return;
  }
  const int32_t Precision = F.Precision < 0 ? 6 : F.Precision;

  Big N;
  N.Digit[0] = static_cast<uint16_t>(Word[0]);
  N.Digit[1] = static_cast<uint16_t>(Word[0] >> 16);
  N.Digit[2] = static_cast<uint16_t>(High);
  N.Digit[3] = static_cast<uint16_t>((High >> 16) | (Biased != 0 ? 0x10 : 0));
  N.Used = 4;
  N.Trim();
  const int32_t Exponent = (Biased != 0 ? Biased : 1) - 1075;
  for (int32_t i = 0; i < Precision; ++i)
    N.MultiplySmall(10);
  if (Exponent >= 0) {
    N.ShiftLeft(Exponent);
  } else {
    const int32_t Drop = -Exponent;
    const bool Half = N.Bit(Drop - 1);
    const bool Below = Half && N.AnyBelow(Drop - 1);
    N.ShiftRight(Drop);
    if (Half && (Below || N.Bit(0))) N.Increment();
  }

  // The digits of N, written from the buffer's end (the last first), the
  // point after Precision of them, and at least Precision + 1 of them so
  // that there is a 0 before the point (at most 309 + 35 digits).
  char Digits[400];
  int32_t First = sizeof(Digits), Count = 0;
  do {
    if (Count == Precision && Precision > 0) Digits[--First] = '.';
    Digits[--First] = static_cast<char>('0' + N.DivideSmall(10));
    ++Count;
  } while ((N.Used != 0 || Count < Precision + 1) && First > 1);
  Field(S, F, Sign, 0, Digits + First, static_cast<int32_t>(sizeof(Digits)) - First);
}

// Digits of a width or a precision; false past MAX_FIELD.
bool Number(const char *&Text, int32_t &Value) {
  for (Value = 0; *Text >= '0' && *Text <= '9'; ++Text) {
    Value = Value * 10 + (*Text - '0');
    if (Value > MAX_FIELD) return false;
  }
  return true;
}

// One conversion's flags, width, precision, size and letter, from just
// after its '%'; a '*' takes its argument. False for one that is refused.
bool Parse(const char *&Text, va_list *Arguments, Conversion &F) {
  F = Conversion{false, false, 0, -1, 0, 0};
  for (;; ++Text) {
    if (*Text == '-')
      F.Left = true;
    else if (*Text == '0')
      F.Zero = true;
    else
      break;
  }
  if (*Text == '*') {
    ++Text;
    F.Width = va_arg(*Arguments, int32_t);
    if (F.Width < -MAX_FIELD || F.Width > MAX_FIELD) return false;
    if (F.Width < 0) {
      F.Left = true;
      F.Width = -F.Width;
    }
  } else if (!Number(Text, F.Width)) {
    return false;
  }
  if (*Text == '.') {
    ++Text;
    if (*Text == '*') {
      ++Text;
      F.Precision = va_arg(*Arguments, int32_t);
      if (F.Precision > MAX_FIELD) return false;
      if (F.Precision < 0) F.Precision = -1; // as if none were given
    } else if (!Number(Text, F.Precision)) {
      return false;
    }
  }
  if (*Text == 'l') {
    F.Size = 'l';
    ++Text;
  } else if (*Text == 'h') {
    F.Size = *++Text == 'h' ? 'H' : 'h';
    if (F.Size == 'H') ++Text;
  }
  F.Type = *Text;
  if (F.Type == 0) return false;
  ++Text;
  bool Taken = false;
  switch (F.Type) {
  case 'd':
  case 'i':
  case 'u':
  case 'x':
  case 'X':
    Taken = true;
    break;
  case 'c':
    Taken = F.Size == 0 && !F.Zero && F.Precision < 0;
    break;
  case 's':
    Taken = F.Size == 0 && !F.Zero;
    break;
  case 'f':
  case 'F':
    Taken = (F.Size == 0 || F.Size == 'l') && F.Precision <= MAX_FIXED_PRECISION;
    break;
  }
  if (F.Left) F.Zero = false;
  return Taken;
}

// The format's text and conversions in order, each taking its arguments;
// without a sink only the arguments are taken. False at the first
// conversion that is refused.
bool Walk(Sink *S, const char *Text, va_list *Arguments) {
  while (*Text != 0) {
    if (*Text != '%' || Text[1] == '%') {
      if (S != nullptr) S->Put(*Text);
      Text += *Text == '%' ? 2 : 1;
      continue;
    }
    ++Text;
    Conversion F;
    if (!Parse(Text, Arguments, F)) return false;
    switch (F.Type) {
    case 'c': {
      const char C = static_cast<char>(va_arg(*Arguments, int32_t));
      if (S != nullptr) Field(*S, F, 0, 0, &C, 1);
      break;
    }
    case 's': {
      const char *Value = va_arg(*Arguments, const char *);
      if (S == nullptr) break;
      if (Value == nullptr) Value = "(null)";
      int32_t Length = 0;
      while (Value[Length] != 0 && (F.Precision < 0 || Length < F.Precision))
        ++Length;
      Field(*S, F, 0, 0, Value, Length);
      break;
    }
    case 'f':
    case 'F': {
      const double Value = va_arg(*Arguments, double);
      if (S != nullptr) Fixed(*S, F, Value);
      break;
    }
    default: {
      const uint32_t Value = va_arg(*Arguments, uint32_t);
      if (S != nullptr) Integer(*S, F, Value);
      break;
    }
    }
  }
  return true;
}

int32_t Format(Sink &S, const char *Text, va_list Arguments) {
  va_list Check;
  va_copy(Check, Arguments);
  const bool Taken = Walk(nullptr, Text, &Check);
  va_end(Check);
  if (!Taken) return -1;
  va_list Each;
  va_copy(Each, Arguments);
  Walk(&S, Text, &Each);
  va_end(Each);
  S.Flush();
  return S.Count;
}

Sink ToHandle(uint16_t Handle) {
  Sink S;
  S.Handle = Handle;
  S.ToString = false;
  S.String = nullptr;
  S.Room = 0;
  S.Count = 0;
  S.Used = 0;
  return S;
}

} // namespace

extern "C" {

FILE *stdout = &Out;
FILE *stderr = &Err;

int vfprintf(FILE *Stream, const char *Text, va_list Arguments) {
  Sink S = ToHandle(Stream->Handle);
  return Format(S, Text, Arguments);
}

int fprintf(FILE *Stream, const char *Text, ...) {
  va_list Arguments;
  va_start(Arguments, Text);
  const int Count = vfprintf(Stream, Text, Arguments);
  va_end(Arguments);
  return Count;
}

int printf(const char *Text, ...) {
  va_list Arguments;
  va_start(Arguments, Text);
  const int Count = vfprintf(stdout, Text, Arguments);
  va_end(Arguments);
  return Count;
}

int vsnprintf(char *Buffer, size_t Size, const char *Text, va_list Arguments) {
  Sink S = ToHandle(0);
  S.ToString = true;
  S.String = Buffer;
  S.Room = Size;
  const int Count = Format(S, Text, Arguments);
  if (Size != 0) *S.String = 0;
  return Count;
}

int snprintf(char *Buffer, size_t Size, const char *Text, ...) {
  va_list Arguments;
  va_start(Arguments, Text);
  const int Count = vsnprintf(Buffer, Size, Text, Arguments);
  va_end(Arguments);
  return Count;
}

int fputs(const char *Text, FILE *Stream) {
  dos::WriteText(Stream->Handle, Text);
  return 0;
}

int puts(const char *Text) {
  dos::WriteText(dos::STDOUT, Text);
  dos::WriteText(dos::STDOUT, "\n");
  return 0;
}

int fputc(int Character, FILE *Stream) {
  const char Text[2] = {static_cast<char>(Character), 0};
  if (Character == 0)
    dos::Write(Stream->Handle, Text, 1);
  else
    dos::WriteText(Stream->Handle, Text);
  return Character & 0xFF;
}

int putchar(int Character) { return fputc(Character, stdout); }

int fflush(FILE *) { return 0; }
}
