/*
 * Shapes a decoded reply to what the operation declares. An element type is looked at first and
 * settles the matter; without one, the kind of the result type decides. Lists pass each item
 * through the same conversion as a single record. The first failure ends the work, so a partly
 * converted list never reaches the caller.
 */
#include "platform/remoting/StandardResultConverter.h"

#include <cmath>

#include "platform/model/ObservableList.h"
#include "platform/model/RecordBase.h"

using namespace Qt::StringLiterals;

namespace platform::remoting {

namespace {

using model::Value;

// A record of the class: the value itself when it already is one, else a new one filled by name.
Result<Value> toRecord(const Value& value, const model::RecordClass& recordClass)
{
    if (value.isNullish())
        return Value::null();
    // Classes are compared by address: a record passes unchanged only if it refers to this very
    // RecordClass object. A record of another class goes on to the copy by field name below.
    if (const auto record = value.asRecord()) {
        if (&record->recordClass() == &recordClass)
            return value;
    }
    // Tested before the value's form is looked at, so for a class without create even an
    // unsuitable reply reports this failure.
    if (!recordClass.create)
        return Failure {u"%1 cannot be created"_s.arg(recordClass.alias)};
    auto record = recordClass.create();
    if (const auto object = value.asObject()) {
        // Keys the class has no field for are skipped, and fields the reply does not mention keep
        // what create gave them.
        for (const auto& [key, member] : object->members()) {
            const int index = recordClass.indexOf(key);
            if (index < 0)
                continue;
            if (auto written = record->writeField(static_cast<std::size_t>(index), member); !written)
                return Failure {written.error()};
        }
        return Value(record);
    }
    if (const auto other = value.asRecord()) {
        const auto& fields = other->recordClass().fields;
        // The two classes may order their fields differently, so each is matched by name: with
        // "id" at 0 in the source and at 2 here, value 0 is written to field 2.
        for (std::size_t i = 0; i < fields.size(); ++i) {
            const int index = recordClass.indexOf(fields[i].name);
            if (index < 0)
                continue;
            if (auto written = record->writeField(static_cast<std::size_t>(index), other->fieldValue(i)); !written)
                return Failure {written.error()};
        }
        return Value(record);
    }
    return Failure {u"the reply is no %1: %2"_s.arg(recordClass.alias, value.describe())};
}

Result<Value> toRecordList(const Value& value, const model::RecordClass& elementType)
{
    // No list at all is not an empty one: the caller tells the two apart.
    if (value.isNullish())
        return Value::null();
    // items only borrows: it points at the items of the collection or list, or at single, which is
    // declared out here to outlive the branch that fills it.
    const model::ValueList* items = nullptr;
    model::ValueList single;
    if (const auto collection = value.asCollection())
        items = &collection->items();
    else if (const auto list = value.asList())
        items = list.get();
    else
        single.push_back(value);
    if (!items)
        items = &single;

    model::ValueList converted;
    converted.reserve(items->size());
    // A null item stays null in the list, because toRecord answers null for it.
    for (const Value& item : *items) {
        auto record = toRecord(item, elementType);
        if (!record)
            return Failure {record.error()};
        converted.push_back(std::move(record).value());
    }
    // A collection of records that already have the type is handed on as it came.
    if (const auto collection = value.asCollection()) {
        // Starts as true, so an empty collection is also returned itself. One item that had to be
        // converted is enough for a new list.
        bool same = true;
        for (std::size_t i = 0; same && i < converted.size(); ++i)
            same = Value::same(converted[i], collection->at(i));
        if (same)
            return value;
    }
    return Value(model::ObservableList::create(std::move(converted)));
}

Result<Value> toBoolean(const Value& value)
{
    switch (value.kind()) {
    case Value::Kind::Boolean:
        return value;
    case Value::Kind::Undefined:
    case Value::Kind::Null:
        return Value(false);
    case Value::Kind::Number:
        // NaN compares unequal to zero and needs its own test: 0 and NaN give false, -1 and 0.5
        // give true.
        return Value(value.toNumber() != 0 && !std::isnan(value.toNumber()));
    case Value::Kind::Text:
        // Only these exact lower-case texts pass; "True" or "1" leaves the switch and ends in the
        // failure.
        if (value.toText() == u"true"_s)
            return Value(true);
        if (value.toText() == u"false"_s)
            return Value(false);
        break;
    default:
        break;
    }
    return Failure {u"the reply is no Boolean: %1"_s.arg(value.describe())};
}

} // namespace

Result<Value> StandardResultConverter::convert(const Value& reply, const Operation& operation)
{
    if (const model::RecordClass* element = operation.resultElementType())
        return toRecordList(reply, *element);
    switch (operation.resultType().kind()) {
    case ResultType::Kind::Boolean:
        return toBoolean(reply);
    case ResultType::Kind::Record:
        return toRecord(reply, *operation.resultType().recordClass());
    case ResultType::Kind::Object:
        break;
    }
    return reply;
}

} // namespace platform::remoting
