// printf and its relatives: %d %i %u %x %X %c %s %f and %%, with the flags
// '-' and '0', a width and a precision ('l' and 'h' are accepted and
// change nothing: every integer argument is 32 bits wide here).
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
  char *String;
  size_t Room;
  int32_t Count;
  char Buffer[128];
  uint16_t Used;

  void Flush() {
    if (Used != 0 && String == nullptr) dos::Write(Handle, Buffer, Used);
    Used = 0;
  }
  void Put(char C) {
    ++Count;
    if (String != nullptr) {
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

struct Conversion {
  bool Left;
  bool Zero;
  int32_t Width;
  int32_t Precision; // -1: none given
};

void Pad(Sink &S, int32_t Count, char C) {
  for (; Count > 0; --Count)
    S.Put(C);
}

// Writes Sign (0 for none), then Digits, padded to the width.
void Field(Sink &S, const Conversion &F, char Sign, const char *Digits, int32_t Length) {
  const int32_t Total = Length + (Sign != 0);
  if (!F.Left && !F.Zero) Pad(S, F.Width - Total, ' ');
  if (Sign != 0) S.Put(Sign);
  if (!F.Left && F.Zero) Pad(S, F.Width - Total, '0');
  for (int32_t i = 0; i < Length; ++i)
    S.Put(Digits[i]);
  if (F.Left) Pad(S, F.Width - Total, ' ');
}

void Integer(Sink &S, Conversion F, uint32_t Value, bool Negative, uint32_t Base, bool Upper) {
  char Digits[16];
  int32_t Length = 0;
  const char *Symbols = Upper ? "0123456789ABCDEF" : "0123456789abcdef";
  char Reversed[16];
  do {
    Reversed[Length++] = Symbols[Value % Base];
    Value /= Base;
  } while (Value != 0);
  int32_t Minimum = F.Precision < 0 ? 1 : F.Precision;
  if (Minimum > 15) Minimum = 15;
  int32_t Out = 0;
  for (int32_t i = Length; i < Minimum; ++i)
    Digits[Out++] = '0';
  while (Length > 0)
    Digits[Out++] = Reversed[--Length];
  if (F.Precision >= 0) F.Zero = false;
  Field(S, F, Negative ? '-' : 0, Digits, Out);
}

// A non-negative binary number in 16-bit digits, least significant first.
// 72 digits hold 2^1152: the largest double (< 2^1024) times 10^35.
struct Big {
  static const int32_t SIZE = 72;
  uint32_t Digit[SIZE];
  int32_t Used; // digits in use; the top one is non-zero, or Used == 0

  void Trim() {
    while (Used > 0 && Digit[Used - 1] == 0)
      --Used;
  }
  void MultiplySmall(uint32_t Factor) { // Factor < 2^16
    uint32_t Carry = 0;
    for (int32_t i = 0; i < Used; ++i) {
      const uint32_t Product = Digit[i] * Factor + Carry;
      Digit[i] = Product & 0xFFFF;
      Carry = Product >> 16;
    }
    if (Carry != 0 && Used < SIZE) Digit[Used++] = Carry;
  }
  uint32_t DivideSmall(uint32_t Divisor) { // returns the remainder
    uint32_t Remainder = 0;
    for (int32_t i = Used; i-- > 0;) {
      const uint32_t Part = (Remainder << 16) | Digit[i];
      Digit[i] = Part / Divisor;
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
    uint32_t Result[SIZE];
    for (int32_t i = 0; i < SIZE; ++i) {
      uint32_t Value = 0;
      for (int32_t b = 0; b < 16; ++b) {
        const int32_t From = i * 16 + b + Right;
        if (From >= 0 && Bit(From)) Value |= 1u << b;
      }
      Result[i] = Value;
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
      if (++Digit[i] <= 0xFFFF) return;
      Digit[i] = 0;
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
    if (High == 0 && Word[0] == 0)
      Field(S, F, Sign, "inf", 3);
    else
      Field(S, F, Sign, "nan", 3);
    return;
  }
  int32_t Precision = F.Precision < 0 ? 6 : F.Precision;
  if (Precision > 35) Precision = 35;

  Big N;
  N.Digit[0] = Word[0] & 0xFFFF;
  N.Digit[1] = Word[0] >> 16;
  N.Digit[2] = High & 0xFFFF;
  N.Digit[3] = (High >> 16) | (Biased != 0 ? 0x10 : 0);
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

  // The digits of N, most significant first, with at least Precision + 1
  // of them so that there is a 0 before the point.
  char Reversed[400];
  int32_t Length = 0;
  do {
    Reversed[Length++] = static_cast<char>('0' + N.DivideSmall(10));
  } while (N.Used != 0 && Length < static_cast<int32_t>(sizeof(Reversed)) - 1);
  while (Length < Precision + 1)
    Reversed[Length++] = '0';
  char Digits[402];
  int32_t Out = 0;
  for (int32_t i = Length; i-- > 0;) {
    Digits[Out++] = Reversed[i];
    if (i == Precision && Precision > 0) Digits[Out++] = '.';
  }
  Field(S, F, Sign, Digits, Out);
}

int32_t Format(Sink &S, const char *Text, va_list Arguments) {
  while (*Text != 0) {
    if (*Text != '%') {
      S.Put(*Text++);
      continue;
    }
    ++Text;
    Conversion F = {false, false, 0, -1};
    for (;; ++Text) {
      if (*Text == '-')
        F.Left = true;
      else if (*Text == '0')
        F.Zero = true;
      else
        break;
    }
    if (*Text == '*') {
      F.Width = va_arg(Arguments, int32_t);
      if (F.Width < 0) {
        F.Left = true;
        F.Width = -F.Width;
      }
      ++Text;
    }
    while (*Text >= '0' && *Text <= '9')
      F.Width = F.Width * 10 + (*Text++ - '0');
    if (*Text == '.') {
      ++Text;
      F.Precision = 0;
      if (*Text == '*') {
        F.Precision = va_arg(Arguments, int32_t);
        ++Text;
      }
      while (*Text >= '0' && *Text <= '9')
        F.Precision = F.Precision * 10 + (*Text++ - '0');
    }
    if (F.Width > 400) F.Width = 400;
    if (F.Left) F.Zero = false;
    while (*Text == 'l' || *Text == 'h')
      ++Text;
    const char Conversion = *Text;
    if (Conversion == 0) break;
    ++Text;
    switch (Conversion) {
    case 'd':
    case 'i': {
      const int32_t Value = va_arg(Arguments, int32_t);
      const uint32_t Magnitude =
          Value < 0 ? 0u - static_cast<uint32_t>(Value) : static_cast<uint32_t>(Value);
      Integer(S, F, Magnitude, Value < 0, 10, false);
      break;
    }
    case 'u':
      Integer(S, F, va_arg(Arguments, uint32_t), false, 10, false);
      break;
    case 'x':
    case 'X':
      Integer(S, F, va_arg(Arguments, uint32_t), false, 16, Conversion == 'X');
      break;
    case 'c': {
      const char C = static_cast<char>(va_arg(Arguments, int32_t));
      F.Zero = false;
      Field(S, F, 0, &C, 1);
      break;
    }
    case 's': {
      const char *Value = va_arg(Arguments, const char *);
      if (Value == nullptr) Value = "(null)";
      int32_t Length = 0;
      while (Value[Length] != 0 && (F.Precision < 0 || Length < F.Precision))
        ++Length;
      F.Zero = false;
      Field(S, F, 0, Value, Length);
      break;
    }
    case 'f':
    case 'F':
      Fixed(S, F, va_arg(Arguments, double));
      break;
    default:
      S.Put(Conversion);
      break;
    }
  }
  S.Flush();
  return S.Count;
}

Sink ToHandle(uint16_t Handle) {
  Sink S;
  S.Handle = Handle;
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
