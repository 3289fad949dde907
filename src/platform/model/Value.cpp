#include "platform/model/Value.h"

#include <bit>
#include <cmath>
#include <limits>

#include "platform/model/ObservableList.h"

namespace platform::model {

namespace {
const QString& emptyText()
{
    // One static instance, so that toText can return a reference for kinds that hold no text
    // without that reference dangling.
    static const QString empty;
    return empty;
}
} // namespace

// A null pointer becomes the Null kind, here and in the three constructors below. A value tagged
// with a shared kind therefore has a pointer that get and describe dereference without a check.
// The kind is settled in the initializer list, before the pointer is moved away.
Value::Value(std::shared_ptr<QByteArray> bytes) noexcept
    : m_kind(bytes ? Kind::Bytes : Kind::Null)
{
    if (bytes)
        new (&m_u.bytes) std::shared_ptr<QByteArray>(std::move(bytes));
}

Value::Value(std::shared_ptr<ValueObject> object) noexcept
    : m_kind(object ? Kind::Object : Kind::Null)
{
    if (object)
        new (&m_u.object) std::shared_ptr<ValueObject>(std::move(object));
}

Value::Value(std::shared_ptr<ValueList> list) noexcept
    : m_kind(list ? Kind::List : Kind::Null)
{
    if (list)
        new (&m_u.list) std::shared_ptr<ValueList>(std::move(list));
}

Value::Value(std::shared_ptr<ObservableList> collection) noexcept
    : m_kind(collection ? Kind::Collection : Kind::Null)
{
    if (collection)
        new (&m_u.collection) std::shared_ptr<ObservableList>(std::move(collection));
}

// Expects m_kind to hold the other's kind already and no union member to be alive. Placement new
// is needed because assigning would treat raw storage as an existing shared_ptr. Only the
// reference is copied: both values then see changes to the same object.
void Value::copyShared(const Value& other)
{
    switch (m_kind) {
    case Kind::Bytes:
        new (&m_u.bytes) std::shared_ptr<QByteArray>(other.m_u.bytes);
        break;
    case Kind::Object:
        new (&m_u.object) std::shared_ptr<ValueObject>(other.m_u.object);
        break;
    case Kind::List:
        new (&m_u.list) std::shared_ptr<ValueList>(other.m_u.list);
        break;
    case Kind::Collection:
        new (&m_u.collection) std::shared_ptr<ObservableList>(other.m_u.collection);
        break;
    case Kind::Record:
        new (&m_u.record) std::shared_ptr<RecordBase>(other.m_u.record);
        break;
    default:
        break;
    }
}

// Leaves the other with an emptied pointer but its old kind; the caller must release it right
// after, which ends that pointer's life and makes the other undefined.
void Value::moveShared(Value& other) noexcept
{
    switch (m_kind) {
    case Kind::Bytes:
        new (&m_u.bytes) std::shared_ptr<QByteArray>(std::move(other.m_u.bytes));
        break;
    case Kind::Object:
        new (&m_u.object) std::shared_ptr<ValueObject>(std::move(other.m_u.object));
        break;
    case Kind::List:
        new (&m_u.list) std::shared_ptr<ValueList>(std::move(other.m_u.list));
        break;
    case Kind::Collection:
        new (&m_u.collection) std::shared_ptr<ObservableList>(std::move(other.m_u.collection));
        break;
    case Kind::Record:
        new (&m_u.record) std::shared_ptr<RecordBase>(std::move(other.m_u.record));
        break;
    default:
        break;
    }
}

void Value::destroyShared()
{
    switch (m_kind) {
    case Kind::Bytes:
        m_u.bytes.~shared_ptr();
        break;
    case Kind::Object:
        m_u.object.~shared_ptr();
        break;
    case Kind::List:
        m_u.list.~shared_ptr();
        break;
    case Kind::Collection:
        m_u.collection.~shared_ptr();
        break;
    case Kind::Record:
        m_u.record.~shared_ptr();
        break;
    default:
        break;
    }
    // Without this reset a later destroy, such as the one in the destructor, would run the
    // pointer's destructor a second time.
    m_kind = Kind::Undefined;
}

Value Value::date(double msSinceEpoch)
{
    // Set by hand because the constructor from double would tag the value as a Number; both kinds
    // share the number field.
    Value v;
    v.m_kind = Kind::Date;
    v.m_u.number = msSinceEpoch;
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
    // No conversion takes place: a Number 1 or a Text "true" reads as false.
    return m_kind == Kind::Boolean && m_u.boolean;
}

double Value::toNumber() const
{
    return m_kind == Kind::Number ? m_u.number : std::numeric_limits<double>::quiet_NaN();
}

double Value::toDate() const
{
    // A Number gives NaN here and a Date gives NaN in toNumber, although both are stored in the
    // same field.
    return m_kind == Kind::Date ? m_u.number : std::numeric_limits<double>::quiet_NaN();
}

const QString& Value::toText() const
{
    return m_kind == Kind::Text ? m_u.text : emptyText();
}

std::shared_ptr<QByteArray> Value::asBytes() const
{
    return m_kind == Kind::Bytes ? m_u.bytes : nullptr;
}

std::shared_ptr<ValueObject> Value::asObject() const
{
    return m_kind == Kind::Object ? m_u.object : nullptr;
}

std::shared_ptr<ValueList> Value::asList() const
{
    return m_kind == Kind::List ? m_u.list : nullptr;
}

std::shared_ptr<ObservableList> Value::asCollection() const
{
    return m_kind == Kind::Collection ? m_u.collection : nullptr;
}

std::shared_ptr<RecordBase> Value::asRecord() const
{
    return m_kind == Kind::Record ? m_u.record : nullptr;
}

Value Value::get(QStringView key) const
{
    // The undefined fallback lets calls be chained: get(u"a").get(u"b") is undefined when a is
    // missing or is no object.
    return m_kind == Kind::Object ? m_u.object->value(key) : Value();
}

bool Value::same(const Value& a, const Value& b)
{
    // Kinds are never converted for the comparison: the number 5 and the date 5 differ, and so do
    // undefined and null.
    if (a.m_kind != b.m_kind)
        return false;
    switch (a.m_kind) {
    case Kind::Undefined:
    case Kind::Null:
        return true;
    case Kind::Boolean:
        return a.m_u.boolean == b.m_u.boolean;
    case Kind::Number:
    case Kind::Date:
        return a.m_u.number == b.m_u.number; // NaN != NaN
    case Kind::Text:
        return a.m_u.text == b.m_u.text;
    case Kind::Bytes:
        // From here on pointers are compared, so two byte arrays with equal content but separate
        // storage are not the same.
        return a.m_u.bytes == b.m_u.bytes;
    case Kind::Object:
        return a.m_u.object == b.m_u.object;
    case Kind::List:
        return a.m_u.list == b.m_u.list;
    case Kind::Collection:
        return a.m_u.collection == b.m_u.collection;
    case Kind::Record:
        return a.m_u.record == b.m_u.record;
    }
    return false;
}

QString Value::describe() const
{
    return describe(std::numeric_limits<qsizetype>::max());
}

QString Value::describe(qsizetype atMost) const
{
    QString out;
    describeInto(out, atMost);
    if (out.size() > atMost)
        out.truncate(atMost);
    return out;
}

void Value::describeInto(QString& out, qsizetype atMost) const
{
    if (out.size() >= atMost)
        return;
    switch (kind()) {
    case Kind::Undefined:
        out += QStringLiteral("undefined");
        return;
    case Kind::Null:
        out += QStringLiteral("null");
        return;
    case Kind::Boolean:
        out += toBool() ? QStringLiteral("true") : QStringLiteral("false");
        return;
    case Kind::Number:
        out += QString::number(toNumber(), 'g', 17);
        return;
    case Kind::Text:
        out += u'"' + toText().left(atMost - out.size()) + u'"';
        return;
    case Kind::Date:
        out += QStringLiteral("date(%1)").arg(toDate(), 0, 'f', 0);
        return;
    case Kind::Bytes:
        out += QStringLiteral("bytes[%1]").arg(asBytes()->size());
        return;
    case Kind::Object: {
        const auto object = asObject();
        out += object->alias().isEmpty() ? QStringLiteral("{") : object->alias() + u'{';
        bool first = true;
        for (const auto& [key, value] : object->members()) {
            if (out.size() >= atMost)
                return;
            if (!first)
                out += QStringLiteral(", ");
            first = false;
            out += key + QStringLiteral(": ");
            value.describeInto(out, atMost);
        }
        out += u'}';
        return;
    }
    case Kind::List: {
        out += QStringLiteral("[");
        bool first = true;
        for (const Value& item : *asList()) {
            if (out.size() >= atMost)
                return;
            if (!first)
                out += QStringLiteral(", ");
            first = false;
            item.describeInto(out, atMost);
        }
        out += u']';
        return;
    }
    case Kind::Collection:
        out += QStringLiteral("collection[%1]").arg(asCollection()->size());
        return;
    case Kind::Record:
        out += QStringLiteral("record");
        return;
    }
}

std::size_t ValueObject::indexOf(QStringView key) const
{
    if (!m_index.empty()) {
        const std::size_t mask = m_index.size() - 1;
        for (std::size_t slot = qHash(key) & mask;; slot = (slot + 1) & mask) {
            const std::uint32_t member = m_index[slot];
            if (member == kEmptySlot)
                return m_members.size();
            if (m_members[member].first == key)
                return member;
        }
    }
    for (std::size_t i = 0; i < m_members.size(); ++i) {
        if (m_members[i].first == key)
            return i;
    }
    return m_members.size();
}

void ValueObject::addToIndex(std::size_t member)
{
    const std::size_t mask = m_index.size() - 1;
    std::size_t slot = qHash(QStringView(m_members[member].first)) & mask;
    while (m_index[slot] != kEmptySlot)
        slot = (slot + 1) & mask;
    m_index[slot] = static_cast<std::uint32_t>(member);
}

void ValueObject::rebuildIndex()
{
    m_index.clear();
    if (m_members.size() < kIndexedFrom)
        return;
    m_index.assign(std::bit_ceil(m_members.size() * 2), kEmptySlot);
    for (std::size_t i = 0; i < m_members.size(); ++i)
        addToIndex(i);
}

// The pointer leads into the member vector, so it must not be kept across a remove or an insert
// that adds a member.
const Value* ValueObject::find(QStringView key) const
{
    const std::size_t i = indexOf(key);
    return i < m_members.size() ? &m_members[i].second : nullptr;
}

Value ValueObject::value(QStringView key) const
{
    const Value* v = find(key);
    return v ? *v : Value();
}

void ValueObject::insert(const QString& key, Value value)
{
    if (const std::size_t i = indexOf(key); i < m_members.size()) {
        m_members[i].second = std::move(value);
        return;
    }
    m_members.emplace_back(key, std::move(value));
    if (m_members.size() * 2 > m_index.size())
        rebuildIndex(); // doubles it: the index stays at most half full
    else
        addToIndex(m_members.size() - 1);
}

bool ValueObject::remove(QStringView key)
{
    const std::size_t i = indexOf(key);
    if (i == m_members.size())
        return false;
    m_members.erase(m_members.begin() + static_cast<std::ptrdiff_t>(i));
    // Every member behind the erased one has moved down a place, so the stored positions are
    // stale. Going from 16 to 15 members drops the index, and lookups scan again.
    if (!m_index.empty())
        rebuildIndex();
    return true;
}

} // namespace platform::model
