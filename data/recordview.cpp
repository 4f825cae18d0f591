// Reading field values from record images, including the computed ones.

#include <string>
#include <utility>
#include <variant>

#include "fieldvalue.h"
#include "tableimpl.h"

namespace vantrel
{

namespace
{

// A view of a row that is gone is what a grid still holding an old row count
// reads; it is refused before anything reaches for the table.
void requireRecord(const RecordView &view)
{
    if (view.data() == nullptr || view.table() == nullptr)
        throw TableError("There is no record to read");
}

// Whether v is of the kind a field of this type holds.
bool holdsValueOf(const Value &v, FieldType type)
{
    // The default covers Integer, AutoInc, Time and Date, which all travel as a 32-bit integer.
    switch (type) {
    case FieldType::Float:
        return std::holds_alternative<double>(v);
    case FieldType::Boolean:
        return std::holds_alternative<bool>(v);
    case FieldType::Text:
        return std::holds_alternative<std::string>(v);
    default:
        return std::holds_alternative<std::int32_t>(v);
    }
}

}  // namespace

// Turns the names in a lookup definition into field numbers on first use and keeps them in
// lookups, so later reads skip the name search. The link is built in a local and stored only once
// every check has passed; after a failure the next call tries again and throws again.
const LookupLink &Table::Impl::lookupLink(int field)
{
    LookupLink &link = lookups[static_cast<std::size_t>(field)];
    if (link.resolved)
        return link;
    const FieldDef &def = defs[static_cast<std::size_t>(field)];
    const auto fail = [&](const std::string &what) {
        throw TableError("Lookup field '" + def.name + "' of table '" + name + "': " + what);
    };
    if (def.lookupTable == nullptr)
        fail("no lookup table");
    const Table &other = *def.lookupTable;
    LookupLink resolved;
    resolved.table = &other;
    resolved.keyField = self.fieldIndex(def.keyField);
    resolved.lookupKeyField = other.fieldIndex(def.lookupKeyField);
    resolved.resultField = other.fieldIndex(def.lookupResultField);
    // A lookup keyed on itself would make lookupValue and value call each other without end.
    if (resolved.keyField < 0 || resolved.keyField == field)
        fail("unknown key field '" + def.keyField + "'");
    if (resolved.lookupKeyField < 0)
        fail("table '" + other.name() + "' has no field '" + def.lookupKeyField + "'");
    if (resolved.resultField < 0)
        fail("table '" + other.name() + "' has no field '" + def.lookupResultField + "'");
    resolved.resolved = true;
    link = resolved;
    return link;
}

// Reads the key from this record, finds the matching row in the other table and converts its
// result field to this field's type. The link and the key are obtained outside the try block, so a
// wrong definition still throws, while a failed search or conversion gives the empty value.
Value Table::Impl::lookupValue(const std::byte *data, int field)
{
    const LookupLink &link = lookupLink(field);
    const FieldDef &def = defs[static_cast<std::size_t>(field)];
    const Table &other = *link.table;
    const Value key = RecordView(&self, data).value(link.keyField);

    RecordView match;
    try {
        // Field 0 is the Code, which findByCode searches for directly; any other key field needs
        // the scan below.
        if (link.lookupKeyField == 0) {
            match = other.findByCode(valueToInt(key, def.keyField));
        } else {
            // Value lists are a handful of rows; a scan in stored order finds
            // the first match as the rule requires.
            const Impl &o = *other.d;
            const FieldType keyType = o.layout.slot(link.lookupKeyField).type;
            // Variants holding different alternatives are never equal: integer 3 does not match
            // double 3.0. The key is therefore converted once to the type of the searched field
            // before the scan.
            const Value wanted = convertValue(key, keyType, def.keyField);
            for (const std::uint32_t id : o.stored) {
                const RecordView candidate(&other, o.record(id));
                if (candidate.value(link.lookupKeyField) == wanted) {
                    match = candidate;
                    break;
                }
            }
        }
        if (!match.isNull())
            return convertValue(match.value(link.resultField), def.type, def.name);
    } catch (const TableError &) {
        // A key that cannot be compared with the other table's key matches nothing.
    }
    return emptyValue(def.type);
}

// Goes by the field's kind before its type, because lookup and calculated fields have no bytes:
// reading them at their offset 0 would return part of another field.
Value RecordView::value(int field) const
{
    requireRecord(*this);
    Table::Impl &d = *m_table->d;
    // slot() indexes without a check, so the number must be proved valid first.
    if (!d.layout.isValidField(field))
        throw TableError("Table '" + d.name + "' has no field number " + std::to_string(field));
    const FieldSlot &slot = d.layout.slot(field);
    switch (slot.kind) {
    case FieldKind::Lookup:
        return d.lookupValue(m_data, field);
    case FieldKind::Calculated: {
        const FieldDef &def = d.defs[static_cast<std::size_t>(field)];
        if (!def.calculate)
            return emptyValue(slot.type);
        // The rule gets this same view and may read other fields through it, but reading its own
        // field would recurse without end.
        Value calculated = def.calculate(*this);
        // A value of the field's own type converts to itself; it is handed
        // on instead of copied.
        if (holdsValueOf(calculated, slot.type))
            return calculated;
        return convertValue(calculated, slot.type, def.name);
    }
    case FieldKind::Data:
        break;
    }
    switch (slot.type) {
    case FieldType::Float:
        return RecordLayout::readFloat(m_data, slot.offset);
    case FieldType::Boolean:
        return RecordLayout::readBool(m_data, slot.offset);
    case FieldType::Text:
        // readText points into the record, so the characters are copied into a string that owns
        // them.
        return std::string(RecordLayout::readText(m_data, slot));
    default:
        return RecordLayout::readInt(m_data, slot.offset);
    }
}

std::int32_t RecordView::asIntConverted(int field) const
{
    // The order in which the arguments below are evaluated is not fixed, so the table pointer
    // could be used before value() makes its own check.
    requireRecord(*this);
    return valueToInt(value(field), m_table->fieldDef(field).name);
}

double RecordView::asFloat(int field) const
{
    requireRecord(*this);
    // A stored float is read straight from its bytes. Other fields, such as an integer or a
    // calculated one, take the longer way through value() and a conversion.
    if (const FieldSlot *slot = m_table->d->dataSlot(field); slot != nullptr && slot->type == FieldType::Float)
        return RecordLayout::readFloat(m_data, slot->offset);
    return valueToFloat(value(field), m_table->fieldDef(field).name);
}

bool RecordView::asBool(int field) const
{
    requireRecord(*this);
    if (const FieldSlot *slot = m_table->d->dataSlot(field); slot != nullptr && slot->type == FieldType::Boolean)
        return RecordLayout::readBool(m_data, slot->offset);
    return valueToBool(value(field), m_table->fieldDef(field).name);
}

std::string RecordView::asText(int field) const
{
    requireRecord(*this);
    if (const FieldSlot *slot = m_table->d->dataSlot(field); slot != nullptr && slot->type == FieldType::Text)
        return std::string(RecordLayout::readText(m_data, *slot));
    Value v = value(field);
    // v is a local about to end, so its string can be moved out instead of copied.
    if (std::string *text = std::get_if<std::string>(&v))
        return std::move(*text);
    return valueToText(v);
}

}  // namespace vantrel
