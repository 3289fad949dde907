/*
 * Decodes AMF0 by recursive descent: readValue takes a marker byte and reads what belongs to it,
 * calling itself for list elements and, through readMembers, for object members. Objects, records
 * and lists enter a reference table before their content is read, so that table numbers follow the
 * order in which they begin. Any failure returns false up through all levels, and the first
 * message recorded is kept. The output may by then hold a partly filled object, so callers must
 * check the result before using it.
 */
#include "platform/remoting/Amf0Reader.h"

#include "platform/model/RecordBase.h"
#include "platform/remoting/ClassAliasRegistry.h"

using namespace Qt::StringLiterals;

namespace platform::remoting {

using model::Value;

namespace {

// The byte in front of a value. ObjectEnd is accepted only after an empty member name; where a
// value is expected it fails as an unknown marker.
enum Marker : std::uint8_t {
    Number = 0x00,
    Boolean = 0x01,
    String = 0x02,
    Object = 0x03,
    Null = 0x05,
    Undefined = 0x06,
    Reference = 0x07,
    EcmaArray = 0x08,
    ObjectEnd = 0x09,
    StrictArray = 0x0A,
    Date = 0x0B,
    LongString = 0x0C,
    Unsupported = 0x0D,
    XmlDocument = 0x0F,
    TypedObject = 0x10,
    AvmPlus = 0x11,
};

} // namespace

// Always returns false so that callers can report and leave in one statement.
bool Amf0Reader::fail(QString error)
{
    if (m_error.isEmpty())
        m_error = std::move(error);
    return false;
}

bool Amf0Reader::readText(std::size_t length, QString& out)
{
    const char* data = nullptr;
    if (!m_in.take(length, data))
        return fail(u"text of %1 bytes past the end"_s.arg(length));
    out = QString::fromUtf8(data, static_cast<qsizetype>(length));
    return true;
}

bool Amf0Reader::readShortText(QString& out)
{
    std::uint16_t length = 0;
    if (!m_in.u16(length))
        return fail(u"text length past the end"_s);
    return readText(length, out);
}

// Members up to the empty name and the end marker, into the object or, when given, the record.
bool Amf0Reader::readMembers(
    model::ValueObject& object, const model::RecordClass* recordClass, model::RecordBase* record, int depth)
{
    for (;;) {
        QString key;
        if (!readShortText(key))
            return false;
        // An empty name cannot be a member here: it announces the end marker. A name that occurs
        // twice keeps its place in a key/value object and takes the later value.
        if (key.isEmpty()) {
            std::uint8_t end = 0;
            if (!m_in.byte(end) || end != ObjectEnd)
                return fail(u"object without its end marker"_s);
            return true;
        }
        Value member;
        // The value is read even when the record has no such field, because its bytes must be
        // consumed and its objects must take their numbers in the reference table.
        if (!readValue(member, depth + 1))
            return false;
        if (!record) {
            object.insert(key, std::move(member));
            continue;
        }
        const int field = recordClass->indexOf(key);
        if (field < 0)
            continue;
        if (auto written = record->writeField(static_cast<std::size_t>(field), member); !written)
            return fail(u"%1.%2: %3"_s.arg(recordClass->alias, key, written.error()));
    }
}

// Both tables grow together, so one index serves both. The entry shares the object with the
// caller's value, and members read later show up in both.
void Amf0Reader::remember(const Value& value)
{
    m_objects.push_back(value);
    m_complete.push_back(false);
}

bool Amf0Reader::readValue(Value& out, int depth)
{
    // The number this value gets if it is an object or a list. It is taken before any nested value
    // is read: an outer object gets 0 and the first object inside it 1, and each marks its own
    // slot when done.
    const std::size_t slot = m_objects.size();
    const auto complete = [&](bool ok) {
        if (ok && slot < m_complete.size())
            m_complete[slot] = true;
        return ok;
    };
    // The top-level value has depth 0, so a limit of 2 admits depths 0, 1 and 2 and refuses 3.
    if (depth > m_limits.maxDepth)
        return fail(u"values nested deeper than %1 levels"_s.arg(m_limits.maxDepth));
    std::uint8_t marker = 0;
    if (!m_in.byte(marker))
        return fail(u"value past the end"_s);
    switch (marker) {
    case Number: {
        double d = 0;
        if (!m_in.f64(d))
            return fail(u"number past the end"_s);
        out = Value(d);
        return true;
    }
    case Boolean: {
        std::uint8_t b = 0;
        if (!m_in.byte(b))
            return fail(u"boolean past the end"_s);
        out = Value(b != 0);
        return true;
    }
    case String: {
        QString text;
        if (!readShortText(text))
            return false;
        out = Value(std::move(text));
        return true;
    }
    case LongString:
    case XmlDocument: {
        std::uint32_t length = 0;
        if (!m_in.u32(length))
            return fail(u"text length past the end"_s);
        QString text;
        if (!readText(length, text))
            return false;
        out = Value(std::move(text));
        return true;
    }
    case Null:
        out = Value::null();
        return true;
    case Undefined:
    case Unsupported:
        out = Value();
        return true;
    case Reference: {
        std::uint16_t index = 0;
        if (!m_in.u16(index))
            return fail(u"reference past the end"_s);
        if (index >= m_objects.size())
            return fail(u"object reference %1 not defined"_s.arg(index));
        // Refusing a reference to an object still being read keeps an object from containing
        // itself through this table, which would be a cycle of shared pointers that never frees
        // itself.
        if (!m_complete[index])
            return fail(u"object reference %1 from within that object"_s.arg(index));
        out = m_objects[index];
        return true;
    }
    case Object:
    case EcmaArray: {
        if (marker == EcmaArray) {
            std::uint32_t count = 0; // a hint only: the members end at the end marker
            if (!m_in.u32(count))
                return fail(u"array count past the end"_s);
        }
        auto object = std::make_shared<model::ValueObject>();
        out = Value(object);
        remember(out);
        return complete(readMembers(*object, nullptr, nullptr, depth));
    }
    case TypedObject: {
        QString alias;
        if (!readShortText(alias))
            return false;
        const model::RecordClass* cls = ClassAliasRegistry::instance().lookup(alias);
        // An unknown alias, or a class that creates no record, falls through to a plain object
        // that keeps the alias.
        std::shared_ptr<model::RecordBase> record = cls && cls->create ? cls->create() : nullptr;
        if (record) {
            out = Value(record);
            remember(out);
            model::ValueObject unused;
            return complete(readMembers(unused, cls, record.get(), depth));
        }
        auto object = std::make_shared<model::ValueObject>(alias);
        out = Value(object);
        remember(out);
        return complete(readMembers(*object, nullptr, nullptr, depth));
    }
    case StrictArray: {
        std::uint32_t count = 0;
        if (!m_in.u32(count))
            return fail(u"array count past the end"_s);
        // Each element takes at least its marker byte, so a count of 1000 with 10 bytes left
        // cannot be met. Checking first keeps a false count from reserving memory.
        if (count > m_in.remaining())
            return fail(u"array of %1 elements past the end"_s.arg(count));
        auto list = std::make_shared<model::ValueList>();
        out = Value(list);
        remember(out);
        list->reserve(count);
        for (std::uint32_t i = 0; i < count; ++i) {
            Value item;
            if (!readValue(item, depth + 1))
                return false;
            list->push_back(std::move(item));
        }
        return complete(true);
    }
    case Date: {
        double ms = 0;
        std::uint16_t timeZone = 0; // always written as 0, and ignored by readers
        if (!m_in.f64(ms) || !m_in.u16(timeZone))
            return fail(u"date past the end"_s);
        out = Value::date(ms);
        return true;
    }
    case AvmPlus:
        // The depth reached so far is handed on. A failure leaves m_error empty, so error()
        // returns the AMF3 reader's message.
        return m_amf3.read(out, depth);
    default:
        return fail(u"unknown AMF0 marker 0x%1"_s.arg(int {marker}, 2, 16, QChar(u'0')));
    }
}

} // namespace platform::remoting
