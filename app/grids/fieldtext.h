#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include <QString>
#include <QStringView>
#include <QVariant>

#include "fielddef.h"

// Field values as the editor's controls show and take them. Table text is
// Windows-1251 bytes and Qt text is UTF-16: the code page changes here and
// nowhere else, so a control never sees raw table bytes.
//
// Text a user typed that does not fit the field's type raises
// std::invalid_argument with a message fit to show to the user.
namespace FieldText
{

// Windows-1251 bytes of a table to Qt text.
QString decode(std::string_view cp1251);
// Qt text to Windows-1251; a character the code page lacks becomes '?'.
std::string encode(QStringView text);
// The first character of text that Windows-1251 lacks (which encode would
// turn into '?'); empty when every character has its byte.
QString firstOutsideCodePage(QStringView text);

// A time field as the grids show it: "HH:MM", or "HH:MM:SS" when the value is
// not a whole minute (a timer started from the clock). A whole day is "24:00".
QString formatTime(std::int32_t seconds);
// "H:MM", "HH:MM" or "HH:MM:SS"; hours up to 24, and 24 only as "24:00" (a
// duration of a whole day). Throws std::invalid_argument otherwise.
std::int32_t parseTime(QStringView text);

// A date field as "dd/mm/yy".
QString formatDate(std::int32_t days);
// "d/m/yy" or "d/m/yyyy" ('.' also separates); a two-digit year 70..99 is of
// the 1900s, 00..69 of the 2000s, so every shown date reads back as itself.
// Throws std::invalid_argument for anything else or a day the month lacks.
std::int32_t parseDate(QStringView text);

// Display text of a value held by a field of this type: text decoded, whole
// numbers in decimal, floats as their shortest exact text ("13", "19.2"),
// times and dates as above. Booleans have none (grids show a check box).
QString displayText(const vantrel::Value &value, vantrel::FieldType type);

// The raw value as item data: int, double, bool, or decoded text.
QVariant toVariant(const vantrel::Value &value);

// A value for a field of this type from item data. Text is read as a user
// types it (parsed by the field type, encoded for Text fields); numbers and
// booleans are taken as they are. Throws std::invalid_argument for text that
// does not convert.
vantrel::Value toValue(const QVariant &data, vantrel::FieldType type);

}  // namespace FieldText
