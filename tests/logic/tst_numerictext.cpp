/*
 * Runs the number readers textToInteger, textToReal and isNumeric and the writer integerToText
 * over tables of texts and values. Qt Test calls each slot once per row of the slot of the same
 * name ending in _data. The grammar table puts one text through all three readers so that they
 * cannot drift apart; the other tables then pin down rounding, range and failure for each
 * conversion. The last test repeats a few cases under another default locale.
 */
#include "countdown/numerictext.h"

#include <QLocale>
#include <QTest>
#include <limits>

// QCOMPARE calls this to word a failed comparison and frees the result with delete[], so each
// branch returns a qstrdup copy and not a literal.
char *toString(NumericFailure failure)
{
    switch (failure) {
    case NumericFailure::None:
        return qstrdup("None");
    case NumericFailure::TypeMismatch:
        return qstrdup("TypeMismatch");
    case NumericFailure::Overflow:
        return qstrdup("Overflow");
    }
    return qstrdup("?");
}

// Some slots bear the names of the functions they test. Inside the class the plain name finds the
// slot, so the bodies need the leading :: to reach the free function.
class TestNumericText : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void grammar_data();
    void grammar();
    void textToInteger_data();
    void textToInteger();
    void integerToText_data();
    void integerToText();
    void textToReal_data();
    void textToReal();
    void ignoresTheLocale();
};

// Which texts are numbers at all; every rule must agree on them.
void TestNumericText::grammar_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("isNumber");

    QTest::newRow("digits") << "42" << true;
    QTest::newRow("leading zeros") << "05" << true;
    QTest::newRow("leading blank") << " 7" << true;
    QTest::newRow("trailing blank") << "7 " << true;
    QTest::newRow("tabs around") << "\t7\t" << true;
    QTest::newRow("plus") << "+5" << true;
    QTest::newRow("minus") << "-5" << true;
    QTest::newRow("blank before sign") << " -5" << true;
    QTest::newRow("point at end") << "1." << true;
    QTest::newRow("point at start") << ".5" << true;
    QTest::newRow("sign and point") << "-.5" << true;
    QTest::newRow("fraction") << "2.25" << true;
    QTest::newRow("exponent") << "1e4" << true;
    QTest::newRow("capital exponent") << "1E4" << true;
    QTest::newRow("exponent plus") << "1e+4" << true;
    QTest::newRow("exponent minus") << "25e-1" << true;
    QTest::newRow("point then exponent") << "1.e2" << true;
    QTest::newRow("fraction then exponent") << ".5e1" << true;
    QTest::newRow("blank after exponent") << "1e4 " << true;

    QTest::newRow("empty") << "" << false;
    QTest::newRow("blank") << " " << false;
    QTest::newRow("tab") << "\t" << false;
    QTest::newRow("minus alone") << "-" << false;
    QTest::newRow("plus alone") << "+" << false;
    QTest::newRow("point alone") << "." << false;
    QTest::newRow("sign and point alone") << "-." << false;
    QTest::newRow("blank after sign") << "- 5" << false;
    QTest::newRow("two signs") << "+-5" << false;
    QTest::newRow("blank inside") << "1 000" << false;
    QTest::newRow("comma") << "1,5" << false;
    QTest::newRow("thousands separator") << "1,000" << false;
    QTest::newRow("two points") << "1.5.2" << false;
    // C's strtod takes hexadecimal, inf and nan, so a reader that leans on it must turn these
    // texts away itself.
    QTest::newRow("hexadecimal") << "0x10" << false;
    QTest::newRow("inf") << "inf" << false;
    QTest::newRow("signed infinity") << "-infinity" << false;
    QTest::newRow("nan") << "nan" << false;
    QTest::newRow("currency") << "$5" << false;
    QTest::newRow("trailing letter") << "5s" << false;
    QTest::newRow("exponent without digits") << "1e" << false;
    QTest::newRow("exponent sign without digits") << "1e-" << false;
    QTest::newRow("exponent without mantissa") << "e5" << false;
    QTest::newRow("exponent after point alone") << ".e5" << false;
    QTest::newRow("fractional exponent") << "1e2.5" << false;
    QTest::newRow("blank before exponent") << "1 e5" << false;
    QTest::newRow("blank inside exponent") << "1e 5" << false;
    // Blanks and tabs may surround a number, a newline may not.
    QTest::newRow("newline around") << "\n5\n" << false;
    // QChar::isSpace() accepts this blank and QChar::isDigit() the two digits below, so the
    // grammar must go by the ASCII characters alone.
    QTest::newRow("no-break space") << QStringLiteral("\u00a05") << false;
    QTest::newRow("fullwidth digit") << QStringLiteral("\uff15") << false;
    QTest::newRow("arabic-indic digit") << QStringLiteral("\u0665") << false;
}

void TestNumericText::grammar()
{
    QFETCH(QString, text);
    QFETCH(bool, isNumber);

    // Overflow still counts as a number: 99999 fits the grammar, though not 16 bits. The next line
    // can ask for ok() because no row here goes beyond a double.
    QCOMPARE(::textToInteger(text).failure != NumericFailure::TypeMismatch, isNumber);
    QCOMPARE(::textToReal(text).ok(), isNumber);
    QCOMPARE(isNumeric(text), isNumber);
}

void TestNumericText::textToInteger_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("value");
    QTest::addColumn<NumericFailure>("failure");

    const auto ok = NumericFailure::None;
    const auto overflow = NumericFailure::Overflow;
    const auto mismatch = NumericFailure::TypeMismatch;

    QTest::newRow("zero") << "0" << 0 << ok;
    QTest::newRow("minus zero") << "-0" << 0 << ok;
    QTest::newRow("leading zeros") << "05" << 5 << ok;
    QTest::newRow("blanks") << " \t7 " << 7 << ok;
    QTest::newRow("plus") << "+5" << 5 << ok;
    QTest::newRow("minus") << "-5" << -5 << ok;
    QTest::newRow("point at end") << "1." << 1 << ok;

    // A tie goes to the even neighbour: 0.5 gives 0, 1.5 and 2.5 both give 2, 3.5 gives 4, and
    // -2.5 and -3.5 give -2 and -4.
    QTest::newRow("half below one") << "0.5" << 0 << ok;
    QTest::newRow("point half") << ".5" << 0 << ok;
    QTest::newRow("just over half") << "0.51" << 1 << ok;
    QTest::newRow("1.5") << "1.5" << 2 << ok;
    QTest::newRow("2.5") << "2.5" << 2 << ok;
    QTest::newRow("3.5") << "3.5" << 4 << ok;
    QTest::newRow("-0.5") << "-0.5" << 0 << ok;
    QTest::newRow("-2.5") << "-2.5" << -2 << ok;
    QTest::newRow("-3.5") << "-3.5" << -4 << ok;
    QTest::newRow("below half") << "2.4999" << 2 << ok;
    QTest::newRow("above half") << "2.5001" << 3 << ok;
    // A double would make both of these exactly 2.5.
    QTest::newRow("half and a tiny bit") << "2.50000000000000000001" << 3 << ok;
    QTest::newRow("half less a tiny bit") << "2.49999999999999999999" << 2 << ok;
    // Zeros after the 5 leave it a tie, so the result is 2. Taking any further digit as "more than
    // half" would give 3.
    QTest::newRow("half with trailing zeros") << "2.50000000000000000000" << 2 << ok;
    QTest::newRow("tiny") << "0.00000000000000000000000000001" << 0 << ok;

    QTest::newRow("largest") << "32767" << 32767 << ok;
    QTest::newRow("smallest") << "-32768" << -32768 << ok;
    QTest::newRow("rounds down to largest") << "32767.4" << 32767 << ok;
    // The range is judged after rounding. 32767.5 lies between 32767 and 32768, the even one is
    // 32768, and that no longer fits.
    QTest::newRow("rounds up past largest") << "32767.5" << 0 << overflow;
    // The same tie at the lower end goes to the even -32768, which fits, so this must not be
    // refused merely for lying below the range.
    QTest::newRow("rounds to even smallest") << "-32768.5" << -32768 << ok;
    QTest::newRow("rounds down past smallest") << "-32768.51" << 0 << overflow;
    QTest::newRow("one past largest") << "32768" << 0 << overflow;
    QTest::newRow("one past smallest") << "-32769" << 0 << overflow;
    QTest::newRow("five digits") << "99999" << 0 << overflow;
    // This is more than a signed 64-bit integer holds, so digits cannot simply be summed up first
    // and checked afterwards.
    QTest::newRow("many digits") << "12345678901234567890" << 0 << overflow;
    // The length of the text does not decide about overflow; only the digits after the leading
    // zeros count.
    QTest::newRow("many leading zeros") << QString(100000, u'0') + QStringLiteral("12") << 12 << ok;

    QTest::newRow("exponent") << "1e4" << 10000 << ok;
    QTest::newRow("exponent past range") << "1e5" << 0 << overflow;
    // The exponent itself is too large for 32 bits. It must still act by its sign: upwards it
    // overflows, downwards it gives 0, and a mantissa of zero stays 0 whatever the exponent.
    QTest::newRow("huge exponent") << "1e999999999999" << 0 << overflow;
    QTest::newRow("huge negative exponent") << "1e-999999999999" << 0 << ok;
    QTest::newRow("zero with huge exponent") << "0e999999999999" << 0 << ok;
    QTest::newRow("exponent shifts point right") << "0.5e1" << 5 << ok;
    // The point is shifted before rounding: 25e-1 is 2.5 and goes to 2, 35e-1 is 3.5 and goes to
    // 4.
    QTest::newRow("exponent shifts point left") << "25e-1" << 2 << ok;
    QTest::newRow("exponent shifts to odd half") << "35e-1" << 4 << ok;
    // The exponent reaches past the written digits, so 32 has to be filled up with three zeros.
    QTest::newRow("exponent past the digits") << "3.2e4" << 32000 << ok;
    QTest::newRow("smallest by exponent") << "-3.2768e4" << -32768 << ok;

    QTest::newRow("not a number") << "abc" << 0 << mismatch;
    QTest::newRow("empty") << "" << 0 << mismatch;
}

void TestNumericText::textToInteger()
{
    QFETCH(QString, text);
    QFETCH(int, value);
    QFETCH(NumericFailure, failure);

    const IntegerResult result = ::textToInteger(text);
    QCOMPARE(result.failure, failure);
    QCOMPARE(result.ok(), failure == NumericFailure::None);
    // The 0 in the value column of the failing rows is only a filler and is not compared.
    if (result.ok())
        QCOMPARE(int(result.value), value);
}

void TestNumericText::integerToText_data()
{
    QTest::addColumn<int>("value");
    QTest::addColumn<QString>("text");

    QTest::newRow("zero") << 0 << "0";
    QTest::newRow("positive") << 7 << "7";
    QTest::newRow("negative") << -1 << "-1";
    QTest::newRow("largest 16-bit") << 32767 << "32767";
    QTest::newRow("smallest 16-bit") << -32768 << "-32768";
    // The writer takes a whole int, so a value just outside 16 bits must not wrap round to 32767.
    QTest::newRow("below 16 bits") << -32769 << "-32769";
    // This value has no positive counterpart in int, so writing the sign and then negating would
    // overflow.
    QTest::newRow("smallest int") << std::numeric_limits<int>::min() << "-2147483648";
}

void TestNumericText::integerToText()
{
    QFETCH(int, value);
    QFETCH(QString, text);

    QCOMPARE(::integerToText(value), text);
}

void TestNumericText::textToReal_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("value");
    QTest::addColumn<NumericFailure>("failure");

    const auto ok = NumericFailure::None;
    const auto overflow = NumericFailure::Overflow;

    QTest::newRow("integer") << "42" << 42.0 << ok;
    QTest::newRow("fraction") << "2.5" << 2.5 << ok;
    QTest::newRow("blanks and sign") << " -2.25e2\t" << -225.0 << ok;
    QTest::newRow("point at end") << "1." << 1.0 << ok;
    QTest::newRow("point at start") << ".5" << 0.5 << ok;
    QTest::newRow("not exact in binary") << "0.1" << 0.1 << ok;
    QTest::newRow("beyond 16 bits") << "99999" << 99999.0 << ok;
    QTest::newRow("long mantissa") << "12345678901234567890123" << 1.2345678901234568e22 << ok;
    QTest::newRow("many leading zeros")
        << QString(100000, u'0') + QStringLiteral(".25") << 0.25 << ok;
    QTest::newRow("largest double")
        << "1.7976931348623157e308" << std::numeric_limits<double>::max() << ok;
    QTest::newRow("beyond the largest") << "1.8e308" << 0.0 << overflow;
    QTest::newRow("negative beyond") << "-1e309" << 0.0 << overflow;
    QTest::newRow("huge exponent") << "1e999999999999" << 0.0 << overflow;
    // Overflow without an exponent: 400 nines are nearly 1e400.
    QTest::newRow("many digits") << QString(400, u'9') << 0.0 << overflow;
    QTest::newRow("smallest subnormal")
        << "4.9406564584124654e-324" << std::numeric_limits<double>::denorm_min() << ok;
    // Too small for a double is no failure, unlike too large: the value becomes 0.
    QTest::newRow("too small") << "1e-400" << 0.0 << ok;
    QTest::newRow("huge negative exponent") << "-1e-999999999999" << 0.0 << ok;
    QTest::newRow("zero") << "0.000" << 0.0 << ok;
}

void TestNumericText::textToReal()
{
    QFETCH(QString, text);
    QFETCH(double, value);
    QFETCH(NumericFailure, failure);

    const RealResult result = ::textToReal(text);
    QCOMPARE(result.failure, failure);
    // isNumeric follows the range of a double too: 1.8e308 fits the grammar but overflows, so it
    // must say no.
    QCOMPARE(isNumeric(text), failure == NumericFailure::None);
    // The comparison is exact because QCOMPARE lets nearly equal doubles pass, which would hide an
    // error in the last digits. On failure 17 digits are printed, enough to tell two doubles
    // apart.
    if (result.ok())
        QVERIFY2(result.value == value, qPrintable(QString::number(result.value, 'g', 17)));
}

// A desktop set to a language with a decimal comma must not change what a
// number is.
void TestNumericText::ignoresTheLocale()
{
    // A QLocale made without arguments is the current default. It is kept to be put back below,
    // since the default holds for the whole process.
    const QLocale previous;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));

    QCOMPARE(::textToReal(u"1.5").value, 1.5);
    QCOMPARE(::textToReal(u"1,5").failure, NumericFailure::TypeMismatch);
    QCOMPARE(::textToInteger(u"1.5").value, qint16(2));
    // German groups thousands with a point, so writing through the default locale would give
    // -12.345.
    QCOMPARE(::integerToText(-12345), QStringLiteral("-12345"));

    QLocale::setDefault(previous);
}

// No application object is created; the conversions have to work without one.
QTEST_APPLESS_MAIN(TestNumericText)
#include "tst_numerictext.moc"
