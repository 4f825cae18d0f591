/*
 * Turns field values into the text and item data that controls show, and turns typed text or item
 * data back into values. On the way in, toValue sorts by the kind of variant: numbers and booleans
 * go through convertValue, everything else through fromText, which picks a parser by field type.
 * On the way out, displayText formats by field type, while toVariant hands over the stored value
 * with only strings decoded. Times are held as seconds and dates as days counted from 1 January
 * 1970. Refused text ends in invalid, which throws.
 */
#include "fieldtext.h"

#include <chrono>
#include <cmath>
#include <limits>
#include <stdexcept>

#include <QLocale>
#include <QStringList>

#include "fieldvalue.h"
#include "text1251.h"

namespace FieldText
{

namespace
{

constexpr std::int32_t SecondsPerDay = 24 * 60 * 60;

// Quotes the text as the caller got it, before trimming. Being noreturn, it lets parseBool end on
// a call to it without a return value.
[[noreturn]] void invalid(QStringView text, const char *what)
{
    throw std::invalid_argument("'" + text.toString().toStdString() + "' is not a valid " + what);
}

// A run of 1..maxDigits decimal digits, nothing else.
bool readNumber(QStringView piece, int maxDigits, int &value)
{
    // The cap on digits also keeps the sum below from overflowing: callers ask for at most 4, so
    // 9999 is the largest result.
    if (piece.isEmpty() || piece.size() > maxDigits)
        return false;
    value = 0;
    for (const QChar c : piece) {
        // Comparing with the ASCII digits refuses signs, inner spaces and the digits of other
        // scripts, so "-1" or "+5" never gets through as a part of a time or date.
        if (c < u'0' || c > u'9')
            return false;
        value = value * 10 + (c.unicode() - u'0');
    }
    return true;
}

std::int32_t parseInteger(QStringView text)
{
    const QString trimmed = text.trimmed().toString();
    if (trimmed.isEmpty())
        return 0;  // an emptied cell holds nothing, as the core reads it
    bool ok = false;
    // Base 10 is fixed, so "010" reads as 10 and "0x10" is refused; a number beyond the range of
    // int also clears ok.
    const int value = trimmed.toInt(&ok, 10);
    if (!ok)
        invalid(text, "integer value");
    return value;
}

double parseFloat(QStringView text)
{
    QString trimmed = text.trimmed().toString();
    if (trimmed.isEmpty())
        return 0.0;
    // Positions are typed with either decimal mark, whatever the locale.
    trimmed.replace(u',', u'.');
    bool ok = false;
    // With commas already turned into points, "19,2" gives 19.2, and "1,234.5" has two points and
    // is refused instead of being read as thousands.
    const double value = QLocale::c().toDouble(trimmed, &ok);
    // The conversion accepts words such as "inf" and "nan", which no field should hold, hence the
    // extra test.
    if (!ok || !std::isfinite(value))
        invalid(text, "floating point value");
    return value;
}

bool parseBool(QStringView text)
{
    const QStringView trimmed = text.trimmed();
    if (trimmed.isEmpty() || trimmed == u"0" || trimmed.compare(u"false", Qt::CaseInsensitive) == 0)
        return false;
    if (trimmed == u"1" || trimmed.compare(u"true", Qt::CaseInsensitive) == 0)
        return true;
    invalid(text, "boolean value");
}

// Empty text is not treated alike by all types: numbers become 0 and booleans false, but times and
// dates throw, since their parsers need at least two and exactly three parts.
vantrel::Value fromText(const QString &text, vantrel::FieldType type)
{
    switch (type) {
    case vantrel::FieldType::Text:
        return encode(text);
    case vantrel::FieldType::Float:
        return parseFloat(text);
    case vantrel::FieldType::Boolean:
        return parseBool(text);
    case vantrel::FieldType::Time:
        return parseTime(text);
    case vantrel::FieldType::Date:
        return parseDate(text);
    case vantrel::FieldType::AutoInc:
    case vantrel::FieldType::Integer:
        break;
    }
    return parseInteger(text);
}

}  // namespace

QString decode(std::string_view cp1251)
{
    return QString::fromStdString(vantrel::cp1251ToUtf8(cp1251));
}

std::string encode(QStringView text)
{
    const QByteArray utf8 = text.toUtf8();
    return vantrel::utf8ToCp1251(std::string_view(utf8.constData(), static_cast<std::size_t>(utf8.size())));
}

QString firstOutsideCodePage(QStringView text)
{
    for (qsizetype i = 0; i < text.size();) {
        // A character outside the basic plane takes two UTF-16 units; both must go to encode
        // together, and be returned together, to stay one character.
        const qsizetype width = text[i].isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        const QStringView one = text.mid(i, width);
        // A question mark typed by the user encodes to itself, so it is ruled out before "?" is
        // taken as the sign of a missing character.
        if (one != u"?" && encode(one) == "?")
            return one.toString();
        i += width;
    }
    return {};
}

QString formatTime(std::int32_t seconds)
{
    // Widened before abs because the lowest 32-bit value has no positive counterpart in 32 bits.
    const std::int64_t magnitude = std::abs(static_cast<std::int64_t>(seconds));
    const std::int64_t hours = magnitude / 3600;
    // Hours are not wrapped at a day, minutes are wrapped at the hour: 86400 gives "24:00", and
    // 3661 gives 1 hour, 61 % 60 = 1 minute and 1 second, "01:01:01".
    const std::int64_t minutes = magnitude / 60 % 60;
    const std::int64_t rest = magnitude % 60;
    QString text = QStringLiteral("%1%2:%3")
                       .arg(seconds < 0 ? QStringLiteral("-") : QString())
                       .arg(hours, 2, 10, QLatin1Char('0'))
                       .arg(minutes, 2, 10, QLatin1Char('0'));
    if (rest != 0)
        text += QStringLiteral(":%1").arg(rest, 2, 10, QLatin1Char('0'));
    return text;
}

std::int32_t parseTime(QStringView text)
{
    const QStringView trimmed = text.trimmed();
    const QList<QStringView> pieces = trimmed.split(u':');
    if (pieces.size() < 2 || pieces.size() > 3)
        invalid(text, "time");
    int hours = 0;
    int minutes = 0;
    int seconds = 0;
    if (!readNumber(pieces[0], 2, hours) || !readNumber(pieces[1], 2, minutes)
        || (pieces.size() == 3 && !readNumber(pieces[2], 2, seconds)))
        invalid(text, "time");
    const std::int32_t total = hours * 3600 + minutes * 60 + seconds;
    // Minutes and seconds need their own limits, or "1:75" would pass as 8100 seconds. The limit
    // on the total lets "24:00" (86400) in and keeps "24:01" (86460) out.
    if (minutes > 59 || seconds > 59 || total > SecondsPerDay)
        invalid(text, "time");
    return total;
}

QString formatDate(std::int32_t days)
{
    const std::chrono::year_month_day ymd{std::chrono::sys_days{std::chrono::days{days}}};
    const int year = static_cast<int>(ymd.year());
    // Adding 100 before the second remainder keeps the two digits positive for years below zero:
    // -5 gives 95.
    return QStringLiteral("%1/%2/%3")
        .arg(static_cast<unsigned>(ymd.day()), 2, 10, QLatin1Char('0'))
        .arg(static_cast<unsigned>(ymd.month()), 2, 10, QLatin1Char('0'))
        .arg((year % 100 + 100) % 100, 2, 10, QLatin1Char('0'));
}

std::int32_t parseDate(QStringView text)
{
    const QStringView trimmed = text.trimmed();
    // One separator serves the whole text, so a mix such as "1/2.24" splits at the point into two
    // parts and is refused.
    const QChar separator = trimmed.contains(u'.') ? u'.' : u'/';
    const QList<QStringView> pieces = trimmed.split(separator);
    // readNumber only caps the length, so a year of one or three digits has to be turned away
    // here.
    if (pieces.size() != 3 || (pieces[2].size() != 2 && pieces[2].size() != 4))
        invalid(text, "date");
    int day = 0;
    int month = 0;
    int year = 0;
    if (!readNumber(pieces[0], 2, day) || !readNumber(pieces[1], 2, month) || !readNumber(pieces[2], 4, year))
        invalid(text, "date");
    // Decided by the digits typed, not by the number: "70" becomes 1970 and "69" becomes 2069,
    // while "0024" stays the year 24.
    if (pieces[2].size() == 2)
        year += year >= 70 ? 1900 : 2000;
    const std::chrono::year_month_day ymd{std::chrono::year{year}, std::chrono::month{static_cast<unsigned>(month)},
                                          std::chrono::day{static_cast<unsigned>(day)}};
    // Must come before the conversion to days, which would accept a day the month lacks, such as
    // 31/02, and yield some other date.
    if (!ymd.ok())
        invalid(text, "date");
    return static_cast<std::int32_t>(std::chrono::sys_days{ymd}.time_since_epoch().count());
}

QString displayText(const vantrel::Value &value, vantrel::FieldType type)
{
    switch (type) {
    case vantrel::FieldType::Boolean:
        return {};
    case vantrel::FieldType::Text:
        return decode(vantrel::valueToText(value));
    case vantrel::FieldType::Float:
        return QString::fromStdString(vantrel::valueToText(vantrel::valueToFloat(value, "")));
    case vantrel::FieldType::Time:
        return formatTime(vantrel::valueToInt(value, ""));
    case vantrel::FieldType::Date:
        return formatDate(vantrel::valueToInt(value, ""));
    case vantrel::FieldType::AutoInc:
    case vantrel::FieldType::Integer:
        break;
    }
    return QString::number(vantrel::valueToInt(value, ""));
}

// Works from the type held, not the field's type, so times and dates come out as bare integers. A
// string is the one alternative left at the end.
QVariant toVariant(const vantrel::Value &value)
{
    if (const auto *i = std::get_if<std::int32_t>(&value))
        return QVariant(static_cast<int>(*i));
    if (const auto *d = std::get_if<double>(&value))
        return QVariant(*d);
    if (const auto *b = std::get_if<bool>(&value))
        return QVariant(*b);
    return QVariant(decode(std::get<std::string>(value)));
}

vantrel::Value toValue(const QVariant &data, vantrel::FieldType type)
{
    vantrel::Value value;
    switch (data.typeId()) {
    case QMetaType::UnknownType:
        // An invalid variant stands for no data and gives the field type's empty value.
        return vantrel::emptyValue(type);
    case QMetaType::Bool:
        value = data.toBool();
        break;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::SChar:
    case QMetaType::UChar: {
        bool ok = false;
        // Every integer type is widened first and then checked, so 3000000000 is refused instead
        // of wrapping to a negative number.
        const qlonglong number = data.toLongLong(&ok);
        if (!ok || number < std::numeric_limits<std::int32_t>::min()
            || number > std::numeric_limits<std::int32_t>::max())
            invalid(data.toString(), "integer value");
        value = static_cast<std::int32_t>(number);
        break;
    }
    case QMetaType::Double:
    case QMetaType::Float:
        value = data.toDouble();
        break;
    default:
        // Strings and all remaining variant types are read as typed text; the result already has
        // the field's type and skips convertValue.
        return fromText(data.toString(), type);
    }
    // Numbers put into a Text field are their digits, which need no encoding.
    return vantrel::convertValue(value, type, "");
}

}  // namespace FieldText
