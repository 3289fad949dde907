#include "WireValues.h"

#include <cmath>

#include <QByteArray>

#include "platform/model/RecordBase.h"

using platform::model::Value;
using platform::model::ValueObject;

namespace gateway {

Value WireValues::member(const Value& value, QStringView name)
{
    if (value.isObject())
        return value.get(name);
    if (const auto record = value.asRecord()) {
        const int index = record->recordClass().indexOf(name);
        if (index >= 0)
            return record->fieldValue(static_cast<std::size_t>(index));
    }
    return {};
}

bool WireValues::isObjectLike(const Value& value)
{
    return value.isObject() || value.isRecord();
}

std::optional<QString> WireValues::text(const Value& value)
{
    if (const QString* s = value.textIf())
        return *s;
    return std::nullopt;
}

std::optional<double> WireValues::number(const Value& value)
{
    if (value.isNumber() && !std::isnan(value.toNumber()))
        return value.toNumber();
    return std::nullopt;
}

Value WireValues::fromVariant(const QVariant& value)
{
    if (value.isNull())
        return Value::null();
    switch (value.typeId()) {
    case QMetaType::QByteArray:
        return Value::bytes(value.toByteArray());
    case QMetaType::Double:
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return Value(value.toDouble());
    case QMetaType::Bool:
        return Value(value.toBool());
    default:
        return Value(value.toString());
    }
}

Value WireValues::typed(const QString& alias, const GatewayStore::Row& row)
{
    auto object = std::make_shared<ValueObject>(alias);
    object->reserve(row.size());
    for (const auto& [name, value] : row)
        object->insert(name, fromVariant(value));
    return Value(object);
}

GatewayStore::Row WireValues::texts(const Value& record, const std::vector<QString>& names)
{
    GatewayStore::Row row;
    row.reserve(names.size());
    for (const QString& name : names) {
        const auto value = text(member(record, name));
        row.emplace_back(name, value ? QVariant(*value) : QVariant(QMetaType::fromType<QString>()));
    }
    return row;
}

} // namespace gateway
