#include "numerictext.h"

#include <algorithm>
#include <charconv>
#include <optional>
#include <string>

namespace {

bool isBlank(QChar c)
{
    return c == u' ' || c == u'\t';
}

bool isDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

int digitValue(QChar c)
{
    return c.unicode() - u'0';
}

// A number reduced to its sign, its significant digits (no leading zeros) and
// the place of its decimal point: the value is 0.<digits> times ten to the
// power pointPos. Zero has no digits.
struct Decimal
{
    bool negative = false;
    std::string digits;
    qint64 pointPos = 0;
};

// Exponents are saturated here: far beyond any double or 16-bit value, and far
// from overflowing pointPos whatever the length of the text.
constexpr qint64 exponentLimit = 1'000'000'000;

std::optional<Decimal> parseNumber(QStringView text)
{
    qsizetype i = 0;
    qsizetype end = text.size();
    while (i < end && isBlank(text[i]))
        ++i;
    while (end > i && isBlank(text[end - 1]))
        --end;

    Decimal number;
    if (i < end && (text[i] == u'+' || text[i] == u'-')) {
        number.negative = text[i] == u'-';
        ++i;
    }

    qsizetype mantissaDigits = 0;
    for (; i < end && isDigit(text[i]); ++i, ++mantissaDigits) {
        if (number.digits.empty() && text[i] == u'0')
            continue;
        number.digits.push_back(char(text[i].unicode()));
        ++number.pointPos;
    }
    if (i < end && text[i] == u'.') {
        for (++i; i < end && isDigit(text[i]); ++i, ++mantissaDigits) {
            if (number.digits.empty() && text[i] == u'0')
                --number.pointPos;
            else
                number.digits.push_back(char(text[i].unicode()));
        }
    }
    if (mantissaDigits == 0)
        return std::nullopt;

    if (i < end && (text[i] == u'e' || text[i] == u'E')) {
        ++i;
        bool negativeExponent = false;
        if (i < end && (text[i] == u'+' || text[i] == u'-')) {
            negativeExponent = text[i] == u'-';
            ++i;
        }
        if (i == end || !isDigit(text[i]))
            return std::nullopt;
        qint64 exponent = 0;
        for (; i < end && isDigit(text[i]); ++i)
            exponent = std::min(exponent * 10 + digitValue(text[i]), exponentLimit);
        number.pointPos += negativeExponent ? -exponent : exponent;
    }
    if (i != end)
        return std::nullopt;

    if (number.digits.empty())
        number.pointPos = 0;
    return number;
}

} // namespace

IntegerResult textToInteger(QStringView text)
{
    const std::optional<Decimal> number = parseNumber(text);
    if (!number)
        return {0, NumericFailure::TypeMismatch};

    // The first digit is not zero, so the value is at least 10^(pointPos - 1):
    // past five places it is out of range, and the digits below fit an int.
    const qint64 pointPos = number->pointPos;
    if (pointPos > 5)
        return {0, NumericFailure::Overflow};

    const std::string &digits = number->digits;
    const auto digitAt = [&digits](qint64 k) {
        return k < qint64(digits.size()) ? digits[size_t(k)] - '0' : 0;
    };
    int whole = 0;
    for (qint64 k = 0; k < pointPos; ++k)
        whole = whole * 10 + digitAt(k);

    // Below 0.1 (pointPos < 0) the value rounds to zero.
    if (pointPos >= 0) {
        const int next = digitAt(pointPos);
        const bool restNonZero = qint64(digits.size()) > pointPos + 1 &&
                                 std::any_of(digits.begin() + pointPos + 1, digits.end(),
                                             [](char c) { return c != '0'; });
        if (next > 5 || (next == 5 && (restNonZero || whole % 2 != 0)))
            ++whole;
    }

    const int value = number->negative ? -whole : whole;
    if (value < -32768 || value > 32767)
        return {0, NumericFailure::Overflow};
    return {qint16(value), NumericFailure::None};
}

QString integerToText(int value)
{
    return QString::number(value);
}

RealResult textToReal(QStringView text)
{
    const std::optional<Decimal> number = parseNumber(text);
    if (!number)
        return {0, NumericFailure::TypeMismatch};

    const double zero = number->negative ? -0.0 : 0.0;
    // Doubles lie between about 4.9e-324 and 1.8e308: anything beyond these
    // bounds needs no conversion.
    if (number->digits.empty() || number->pointPos < -400)
        return {zero, NumericFailure::None};
    if (number->pointPos > 400)
        return {0, NumericFailure::Overflow};

    // std::from_chars reads the C locale's format only, and rounds correctly.
    std::string canonical = number->negative ? "-0." : "0.";
    canonical += number->digits;
    canonical += 'e';
    char exponent[8];
    const auto written = std::to_chars(exponent, exponent + sizeof exponent, number->pointPos);
    canonical.append(exponent, written.ptr);

    double value = 0;
    const auto result =
        std::from_chars(canonical.data(), canonical.data() + canonical.size(), value);
    if (result.ec == std::errc::result_out_of_range) {
        if (number->pointPos > 0)
            return {0, NumericFailure::Overflow};
        return {zero, NumericFailure::None};
    }
    return {value, NumericFailure::None};
}

bool isNumeric(QStringView text)
{
    return textToReal(text).ok();
}
