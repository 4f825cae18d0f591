#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "fielddef.h"

namespace vantrel
{

// Conversions between field values of different types, as a field read or
// written through an accessor of another type sees them. Text that is not a
// number raises TableError naming the field.

// The value of a field that holds nothing: 0, 0.0, false or "".
Value emptyValue(FieldType type);

std::int32_t valueToInt(const Value &value, std::string_view fieldName);
double valueToFloat(const Value &value, std::string_view fieldName);
bool valueToBool(const Value &value, std::string_view fieldName);
std::string valueToText(const Value &value);

// The value converted to what a field of this type holds.
Value convertValue(const Value &value, FieldType type, std::string_view fieldName);

}  // namespace vantrel
