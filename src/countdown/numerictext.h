#pragma once

#include <QString>
#include <QStringView>
#include <QtGlobal>

// Numbers live in texts: the countdown label, the spawn time box and the
// stored settings. These four rules convert them, the same way everywhere.
//
// A number is, in this order:
//   - any blanks (space or tab);
//   - an optional sign, "+" or "-", directly before the digits;
//   - digits with an optional decimal point and optional fraction digits, at
//     least one digit in all ("1." and ".5" are numbers, "." is not);
//   - an optional exponent: "e" or "E", an optional sign, at least one digit;
//   - any blanks.
// The decimal point is always "." whatever the locale. Nothing else belongs to
// a number: no thousands separators, no hexadecimal, no "inf" or "nan", no
// blank inside, no currency sign; a sign alone is not a number.
//
// The rules never throw and never overflow: a text that is not a number is a
// type mismatch, a number outside the target's range is an overflow.

enum class NumericFailure
{
    None,
    TypeMismatch,
    Overflow
};

struct IntegerResult
{
    qint16 value = 0;
    NumericFailure failure = NumericFailure::None;
    bool ok() const { return failure == NumericFailure::None; }
};

struct RealResult
{
    double value = 0;
    NumericFailure failure = NumericFailure::None;
    bool ok() const { return failure == NumericFailure::None; }
};

// A 16-bit signed integer (-32768 to 32767). A fraction is rounded half to
// even on the exact decimal digits ("2.5" gives 2, "3.5" gives 4,
// "2.500...01" gives 3); the range is checked after rounding.
IntegerResult textToInteger(QStringView text);

// Decimal digits, a leading "-" for negatives, no leading blank.
QString integerToText(int value);

// The nearest double. A number beyond the double range is an overflow; one
// too small to represent gives 0.
RealResult textToReal(QStringView text);

// True exactly when textToReal succeeds; the empty text is not numeric.
bool isNumeric(QStringView text);
