// The numeric text rules over arbitrary texts and integers, checked against
// independent oracles: a regular expression for the grammar, the C library's
// strtod for the value, std::to_string for integer-to-text.

#include "countdown/numerictext.h"
#include "fuzzcheck.h"

#include <QRegularExpression>
#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <locale.h>
#include <string>

namespace {

// The grammar of a number, as the header describes it.
bool matchesGrammar(const QString &text)
{
    static const QRegularExpression number(
        QStringLiteral(R"(\A[ \t]*[+-]?(?:[0-9]+\.?[0-9]*|\.[0-9]+)(?:[eE][+-]?[0-9]+)?[ \t]*\z)"));
    return number.match(text).hasMatch();
}

struct Strtod
{
    double value;
    bool overflow;
};

// glibc's strtod rounds correctly and reads the same decimal numbers; in the
// C locale the point is ".". Only for texts that match the grammar.
Strtod strtodOf(const QString &text)
{
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", locale_t(nullptr));
    const std::string ascii = text.toStdString();
    errno = 0;
    const double value = strtod_l(ascii.c_str(), nullptr, cLocale);
    return {value, errno == ERANGE && std::isinf(value)};
}

void checkText(const QString &text)
{
    const bool number = matchesGrammar(text);
    const RealResult real = textToReal(text);
    const IntegerResult integer = textToInteger(text);
    const auto shown = [&] { return quoted(text); };

    FUZZ_CHECK(isNumeric(text) == real.ok(), shown());
    FUZZ_CHECK((real.failure == NumericFailure::TypeMismatch) == !number, shown());
    FUZZ_CHECK((integer.failure == NumericFailure::TypeMismatch) == !number, shown());
    if (!number)
        return;

    const Strtod expected = strtodOf(text);
    FUZZ_CHECK((real.failure == NumericFailure::Overflow) == expected.overflow,
               shown() + QStringLiteral(" strtod %1").arg(expected.value, 0, 'g', 17));
    if (real.ok()) {
        FUZZ_CHECK(real.value == expected.value &&
                       std::signbit(real.value) == std::signbit(expected.value),
                   shown() + QStringLiteral(" gives %1, strtod %2")
                                 .arg(real.value, 0, 'g', 17)
                                 .arg(expected.value, 0, 'g', 17));
    }

    // The integer rule rounds the exact digits, the real one to the nearest
    // double: they differ by half at most, and agree on the range. The
    // tolerance covers the double's own rounding.
    const double r = expected.value;
    const double slack = 1e-9;
    if (integer.ok()) {
        FUZZ_CHECK(std::fabs(integer.value - r) <= 0.5 + slack,
                   shown() + QStringLiteral(" gives %1").arg(integer.value));
        const IntegerResult again = textToInteger(integerToText(integer.value));
        FUZZ_CHECK(again.ok() && again.value == integer.value,
                   shown() + QStringLiteral(" gives %1").arg(integer.value));
    } else {
        FUZZ_CHECK(integer.failure == NumericFailure::Overflow, shown());
        FUZZ_CHECK(r >= 32767.5 - slack || r <= -32768.5 + slack, shown());
    }
    if (r < 32767.5 - slack && r > -32768.5 + slack)
        FUZZ_CHECK(integer.ok(), shown());
}

void checkInteger(int value)
{
    const QString text = integerToText(value);
    const auto shown = [&] { return QString::number(value); };
    FUZZ_CHECK(text.toStdString() == std::to_string(value), shown() + u' ' + quoted(text));
    const RealResult real = textToReal(text);
    FUZZ_CHECK(real.ok() && real.value == double(value), shown());
    const IntegerResult integer = textToInteger(text);
    const bool inRange = value >= SHRT_MIN && value <= SHRT_MAX;
    FUZZ_CHECK(integer.ok() == inRange, shown());
    if (inRange)
        FUZZ_CHECK(integer.value == value, shown());
    else
        FUZZ_CHECK(integer.failure == NumericFailure::Overflow, shown());
}

} // namespace

// The bytes as UTF-8 and as Latin-1 (which reaches every code point below 256
// directly, the no-break space among them); the first four bytes as an int.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = inputBytes(data, size);
    checkText(QString::fromUtf8(bytes));
    checkText(QString::fromLatin1(bytes));

    int value = 0;
    if (size > 0)
        std::memcpy(&value, data, std::min(size, sizeof value));
    checkInteger(value);
    return 0;
}
