// Text the grids show for field values and the text they take back.

#include <stdexcept>

#include <QTest>

#include "fieldtext.h"
#include "qtestregistry.h"

using vantrel::FieldType;
using vantrel::Value;

// Checks how FieldText turns field values into cell text and typed text back into values. Times
// are seconds since midnight and dates are days since 1 January 1970. The _data slots fill tables
// whose rows feed the slot of the same name, one run per row. The show-and-read-back tests demand
// an exact round trip, the as-typed tests accept forms the formatter does not produce, and the
// refusal test fixes the wording of the errors. Where toValue is tested for success, toVariant
// unwraps the result for comparison.
class FieldTextTest : public QObject
{
    Q_OBJECT

private slots:
    void timesShowAndReadBack_data();
    void timesShowAndReadBack();
    void timeTextAsTyped_data();
    void timeTextAsTyped();
    void datesShowAndReadBack_data();
    void datesShowAndReadBack();
    void dateTextAsTyped_data();
    void dateTextAsTyped();
    void numbersAsTyped_data();
    void numbersAsTyped();
    void textThatDoesNotConvertIsRefused_data();
    void textThatDoesNotConvertIsRefused();
    void floatsShowTheirShortestText();
    void textCrossesTheCodePage();
};

void FieldTextTest::timesShowAndReadBack_data()
{
    QTest::addColumn<int>("seconds");
    QTest::addColumn<QString>("text");
    QTest::newRow("midnight") << 0 << QStringLiteral("00:00");
    QTest::newRow("whole minutes") << 10 * 3600 + 30 * 60 << QStringLiteral("10:30");
    // Seconds are shown when they are not zero: 37205 gives 10:20:05, while 37800 gives plain
    // 10:30. Dropping them would lose five seconds on the way back.
    QTest::newRow("seconds kept") << 10 * 3600 + 20 * 60 + 5 << QStringLiteral("10:20:05");
    // A full day is a value of its own and must not wrap to 00:00, which reads back as 0. It is
    // also the upper limit: 24:01 is refused below.
    QTest::newRow("a whole day") << 86400 << QStringLiteral("24:00");
    QTest::newRow("last minute") << 23 * 3600 + 59 * 60 << QStringLiteral("23:59");
}

void FieldTextTest::timesShowAndReadBack()
{
    QFETCH(int, seconds);
    QFETCH(QString, text);
    QCOMPARE(FieldText::formatTime(seconds), text);
    QCOMPARE(FieldText::parseTime(text), seconds);
}

void FieldTextTest::timeTextAsTyped_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("seconds");
    QTest::newRow("one-digit hour") << QStringLiteral("9:05") << 9 * 3600 + 5 * 60;
    QTest::newRow("blanks around") << QStringLiteral(" 10:30 ") << 10 * 3600 + 30 * 60;
    // 1 hour, 2 minutes and 3 seconds: 3600 + 120 + 3 = 3723.
    QTest::newRow("with seconds") << QStringLiteral("01:02:03") << 3723;
}

void FieldTextTest::timeTextAsTyped()
{
    QFETCH(QString, text);
    QFETCH(int, seconds);
    // Goes through toValue with the field type, so the choice of parser by type is tested along
    // with the parsing.
    QCOMPARE(FieldText::toVariant(FieldText::toValue(text, FieldType::Time)), QVariant(seconds));
}

void FieldTextTest::datesShowAndReadBack_data()
{
    QTest::addColumn<int>("days");
    QTest::addColumn<QString>("text");
    QTest::newRow("first day") << 0 << QStringLiteral("01/01/70");
    // Two-digit years from 70 to 99 belong to the 1900s and those from 00 to 69 to the 2000s. Day
    // 10956 is the last before 2000.
    QTest::newRow("last of the 1900s") << 10956 << QStringLiteral("31/12/99");
    // The day comes first: day 19000 is 8 January 2022, not 1 August.
    QTest::newRow("2022") << 19000 << QStringLiteral("08/01/22");
    QTest::newRow("leap day") << 19782 << QStringLiteral("29/02/24");
    // Day 36524 is 31 December 2069. The next day would show the year as 70, which reads back as
    // 1970, so the round trip ends here.
    QTest::newRow("last two-digit year") << 36524 << QStringLiteral("31/12/69");
}

void FieldTextTest::datesShowAndReadBack()
{
    QFETCH(int, days);
    QFETCH(QString, text);
    QCOMPARE(FieldText::formatDate(days), text);
    QCOMPARE(FieldText::parseDate(text), days);
}

void FieldTextTest::dateTextAsTyped_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("days");
    QTest::newRow("four-digit year") << QStringLiteral("15/06/2025") << 20254;
    // Gives the same day as 08/01/22 above: dots and missing leading zeros are accepted in typed
    // dates.
    QTest::newRow("dots, one digit") << QStringLiteral("8.1.22") << 19000;
}

void FieldTextTest::dateTextAsTyped()
{
    QFETCH(QString, text);
    QFETCH(int, days);
    QCOMPARE(FieldText::toVariant(FieldText::toValue(text, FieldType::Date)), QVariant(days));
}

void FieldTextTest::numbersAsTyped_data()
{
    QTest::addColumn<QVariant>("data");
    QTest::addColumn<int>("type");
    QTest::addColumn<QVariant>("expected");
    // The field types travel through the data table as int and are cast back to FieldType in the
    // test.
    const int integer = static_cast<int>(FieldType::Integer);
    const int real = static_cast<int>(FieldType::Float);
    QTest::newRow("integer text") << QVariant(QStringLiteral(" +42 ")) << integer << QVariant(42);
    QTest::newRow("negative") << QVariant(QStringLiteral("-7")) << integer << QVariant(-7);
    // Clearing an integer cell stores 0 and is no error, whereas an empty time is refused below.
    QTest::newRow("emptied cell") << QVariant(QString()) << integer << QVariant(0);
    // Data that is already a number, not text, passes through unchanged.
    QTest::newRow("integer item data") << QVariant(3) << integer << QVariant(3);
    QTest::newRow("decimal point") << QVariant(QStringLiteral("19.2")) << real << QVariant(19.2);
    // A comma is taken as the decimal sign as well as a point, so -5,5 is -5.5.
    QTest::newRow("decimal comma") << QVariant(QStringLiteral("-5,5")) << real << QVariant(-5.5);
}

void FieldTextTest::numbersAsTyped()
{
    QFETCH(QVariant, data);
    QFETCH(int, type);
    QFETCH(QVariant, expected);
    QCOMPARE(FieldText::toVariant(FieldText::toValue(data, static_cast<FieldType>(type))), expected);
}

void FieldTextTest::textThatDoesNotConvertIsRefused_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("message");
    const int integer = static_cast<int>(FieldType::Integer);
    const int time = static_cast<int>(FieldType::Time);
    const int date = static_cast<int>(FieldType::Date);
    QTest::newRow("letters") << QStringLiteral("abc") << integer << QStringLiteral("'abc' is not a valid integer value");
    // A fraction is refused for an integer field, neither rounded nor cut to 1.
    QTest::newRow("fraction") << QStringLiteral("1.5") << integer << QStringLiteral("'1.5' is not a valid integer value");
    // The largest 32-bit signed integer is 2147483647, so this text must be refused and not wrap
    // to a negative number.
    QTest::newRow("too large") << QStringLiteral("3000000000") << integer
                               << QStringLiteral("'3000000000' is not a valid integer value");
    QTest::newRow("float letters") << QStringLiteral("x1") << static_cast<int>(FieldType::Float)
                                   << QStringLiteral("'x1' is not a valid floating point value");
    QTest::newRow("boolean word") << QStringLiteral("maybe") << static_cast<int>(FieldType::Boolean)
                                  << QStringLiteral("'maybe' is not a valid boolean value");
    QTest::newRow("hour 25") << QStringLiteral("25:00") << time << QStringLiteral("'25:00' is not a valid time");
    QTest::newRow("past a day") << QStringLiteral("24:01") << time << QStringLiteral("'24:01' is not a valid time");
    QTest::newRow("minute 60") << QStringLiteral("10:60") << time << QStringLiteral("'10:60' is not a valid time");
    // A lone number is not read as an hour; the minutes are required.
    QTest::newRow("no minutes") << QStringLiteral("10") << time << QStringLiteral("'10' is not a valid time");
    QTest::newRow("empty time") << QString() << time << QStringLiteral("'' is not a valid time");
    // 2023 is not a leap year; the same day in 2024 is accepted above.
    QTest::newRow("no such day") << QStringLiteral("29/02/23") << date << QStringLiteral("'29/02/23' is not a valid date");
    // The parts are not swapped to make the date fit: this is month 13, not 13 January.
    QTest::newRow("month 13") << QStringLiteral("01/13/24") << date << QStringLiteral("'01/13/24' is not a valid date");
    // The year must have two or four digits; 024 is not shortened to 24.
    QTest::newRow("three-digit year") << QStringLiteral("01/01/024") << date
                                      << QStringLiteral("'01/01/024' is not a valid date");
}

void FieldTextTest::textThatDoesNotConvertIsRefused()
{
    QFETCH(QString, text);
    QFETCH(int, type);
    QFETCH(QString, message);
    try {
        FieldText::toValue(text, static_cast<FieldType>(type));
        // Reached only if toValue returned, that is, the text was accepted. An exception of
        // another type is not caught below and also fails the test.
        QFAIL("the text was taken");
    } catch (const std::invalid_argument &e) {
        QCOMPARE(QString::fromUtf8(e.what()), message);
    }
}

void FieldTextTest::floatsShowTheirShortestText()
{
    QCOMPARE(FieldText::displayText(Value(13.0), FieldType::Float), QStringLiteral("13"));
    // 19.2 has no exact binary form; printed with 17 digits it would read 19.199999999999999. The
    // shortest text that identifies the value is wanted.
    QCOMPARE(FieldText::displayText(Value(19.2), FieldType::Float), QStringLiteral("19.2"));
    QCOMPARE(FieldText::displayText(Value(-0.5), FieldType::Float), QStringLiteral("-0.5"));
}

void FieldTextTest::textCrossesTheCodePage()
{
    const QString name = QStringLiteral("Первый канал");
    const std::string bytes = FieldText::encode(name);
    // Eleven letters and a space; the same name in UTF-8 would take 23 bytes.
    QCOMPARE(bytes.size(), std::size_t{12});  // one byte a character in Windows-1251
    // char may be signed, and 0xCF would then compare as -49, hence the cast.
    QCOMPARE(static_cast<unsigned char>(bytes[0]), 0xCFu);  // 'П'
    QCOMPARE(FieldText::decode(bytes), name);
    // A character the code page lacks cannot be stored as itself.
    QCOMPARE(FieldText::decode(FieldText::encode(QStringLiteral("A\u4E2D"))), QStringLiteral("A?"));
}

VANTREL_QTEST(FieldTextTest);

#include "fieldtext_test.moc"
