#include "platform/model/Value.h"

#include <cmath>
#include <limits>

#include "platform/model/ObservableList.h"

namespace platform::model {

namespace {
const QString& emptyText()
{
    static const QString empty;
    return empty;
}
} // namespace

Value::Value(std::shared_ptr<QByteArray> bytes)
{
    if (bytes)
        m_data = std::move(bytes);
    else
        m_data = NullTag{};
}

Value::Value(std::shared_ptr<ValueObject> object)
{
    if (object)
        m_data = std::move(object);
    else
        m_data = NullTag{};
}

Value::Value(std::shared_ptr<ValueList> list)
{
    if (list)
        m_data = std::move(list);
    else
        m_data = NullTag{};
}

Value::Value(std::shared_ptr<ObservableList> collection)
{
    if (collection)
        m_data = std::move(collection);
    else
        m_data = NullTag{};
}

Value Value::date(double msSinceEpoch)
{
    Value v;
    v.m_data = DateTag{msSinceEpoch};
    return v;
}

Value Value::bytes(QByteArray data)
{
    return Value(std::make_shared<QByteArray>(std::move(data)));
}

Value Value::object()
{
    return Value(std::make_shared<ValueObject>());
}

Value Value::list(ValueList items)
{
    return Value(std::make_shared<ValueList>(std::move(items)));
}

bool Value::toBool() const
{
    const bool* b = std::get_if<bool>(&m_data);
    return b && *b;
}

double Value::toNumber() const
{
    const double* d = std::get_if<double>(&m_data);
    return d ? *d : std::numeric_limits<double>::quiet_NaN();
}

double Value::toDate() const
{
    const DateTag* d = std::get_if<DateTag>(&m_data);
    return d ? d->msSinceEpoch : std::numeric_limits<double>::quiet_NaN();
}

const QString& Value::toText() const
{
    const QString* s = std::get_if<QString>(&m_data);
    return s ? *s : emptyText();
}

std::shared_ptr<QByteArray> Value::asBytes() const
{
    const auto* p = std::get_if<std::shared_ptr<QByteArray>>(&m_data);
    return p ? *p : nullptr;
}

std::shared_ptr<ValueObject> Value::asObject() const
{
    const auto* p = std::get_if<std::shared_ptr<ValueObject>>(&m_data);
    return p ? *p : nullptr;
}

std::shared_ptr<ValueList> Value::asList() const
{
    const auto* p = std::get_if<std::shared_ptr<ValueList>>(&m_data);
    return p ? *p : nullptr;
}

std::shared_ptr<ObservableList> Value::asCollection() const
{
    const auto* p = std::get_if<std::shared_ptr<ObservableList>>(&m_data);
    return p ? *p : nullptr;
}

std::shared_ptr<RecordBase> Value::asRecord() const
{
    const auto* p = std::get_if<std::shared_ptr<RecordBase>>(&m_data);
    return p ? *p : nullptr;
}

Value Value::get(QStringView key) const
{
    const auto* p = std::get_if<std::shared_ptr<ValueObject>>(&m_data);
    return p ? (*p)->value(key) : Value();
}

bool Value::same(const Value& a, const Value& b)
{
    if (a.m_data.index() != b.m_data.index())
        return false;
    switch (a.kind()) {
    case Kind::Undefined:
    case Kind::Null:
        return true;
    case Kind::Boolean:
        return std::get<bool>(a.m_data) == std::get<bool>(b.m_data);
    case Kind::Number:
        return std::get<double>(a.m_data) == std::get<double>(b.m_data); // NaN != NaN
    case Kind::Text:
        return std::get<QString>(a.m_data) == std::get<QString>(b.m_data);
    case Kind::Date:
        return std::get<DateTag>(a.m_data).msSinceEpoch == std::get<DateTag>(b.m_data).msSinceEpoch;
    case Kind::Bytes:
        return a.asBytes() == b.asBytes();
    case Kind::Object:
        return a.asObject() == b.asObject();
    case Kind::List:
        return a.asList() == b.asList();
    case Kind::Collection:
        return a.asCollection() == b.asCollection();
    case Kind::Record:
        return a.asRecord() == b.asRecord();
    }
    return false;
}

QString Value::describe() const
{
    switch (kind()) {
    case Kind::Undefined:
        return QStringLiteral("undefined");
    case Kind::Null:
        return QStringLiteral("null");
    case Kind::Boolean:
        return toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case Kind::Number:
        return QString::number(toNumber(), 'g', 17);
    case Kind::Text:
        return u'"' + toText() + u'"';
    case Kind::Date:
        return QStringLiteral("date(%1)").arg(toDate(), 0, 'f', 0);
    case Kind::Bytes:
        return QStringLiteral("bytes[%1]").arg(asBytes()->size());
    case Kind::Object: {
        const auto object = asObject();
        QString out = object->alias().isEmpty() ? QStringLiteral("{") : object->alias() + u'{';
        bool first = true;
        for (const auto& [key, value] : object->members()) {
            if (!first)
                out += QStringLiteral(", ");
            first = false;
            out += key + QStringLiteral(": ") + value.describe();
        }
        return out + u'}';
    }
    case Kind::List: {
        QString out = QStringLiteral("[");
        bool first = true;
        for (const Value& item : *asList()) {
            if (!first)
                out += QStringLiteral(", ");
            first = false;
            out += item.describe();
        }
        return out + u']';
    }
    case Kind::Collection:
        return QStringLiteral("collection[%1]").arg(asCollection()->size());
    case Kind::Record:
        return QStringLiteral("record");
    }
    return {};
}

const Value* ValueObject::find(QStringView key) const
{
    for (const auto& member : m_members) {
        if (member.first == key)
            return &member.second;
    }
    return nullptr;
}

Value ValueObject::value(QStringView key) const
{
    const Value* v = find(key);
    return v ? *v : Value();
}

void ValueObject::insert(const QString& key, Value value)
{
    for (auto& member : m_members) {
        if (member.first == key) {
            member.second = std::move(value);
            return;
        }
    }
    m_members.emplace_back(key, std::move(value));
}

bool ValueObject::remove(QStringView key)
{
    return std::erase_if(m_members, [key](const Member& m) { return m.first == key; }) > 0;
}

} // namespace platform::model
