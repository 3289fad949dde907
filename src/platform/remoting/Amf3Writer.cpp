#include "platform/remoting/Amf3Writer.h"

#include <cmath>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/model/ObservableList.h"
#include "platform/model/RecordBase.h"
#include "platform/remoting/Amf3Markers.h"

using namespace Qt::StringLiterals;

namespace platform::remoting {

using namespace amf3;

namespace {
constexpr qsizetype MaxLength = 0x0FFFFFFF; // the largest length that a U29 with its flag bit can carry
constexpr std::size_t kReserveStringsFrom = 256;

// Copies UTF-16 that is all ASCII into bytes; false as soon as a code unit is not.
bool narrowAscii(const char16_t* units, qsizetype n, char* out)
{
    qsizetype i = 0;
#if defined(__SSE2__)
    const __m128i high = _mm_set1_epi16(static_cast<short>(0xFF80));
    for (; i + 8 <= n; i += 8) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(units + i));
        if (_mm_movemask_epi8(_mm_and_si128(v, high)))
            return false;
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out + i), _mm_packus_epi16(v, v));
    }
#endif
    for (; i < n; ++i) {
        if (units[i] >= 0x80)
            return false;
        out[i] = static_cast<char>(units[i]);
    }
    return true;
}
} // namespace

// m_objectCount is reset on its own because it can run ahead of m_objects: some values take a
// number without having an entry there.
void Amf3Writer::reset()
{
    m_strings.clear();
    m_objects.clear();
    m_objectCount = 0;
    m_traits.clear();
}

// Seven bits go into each byte, with the high bit set while more follow; a fourth byte carries
// eight full bits. 300 becomes 0x82 0x2C. The mask cuts a negative integer to its 29-bit two's
// complement, so -1 goes out as four bytes FF.
void Amf3Writer::writeU29(std::uint32_t v)
{
    v &= 0x1FFFFFFFu;
    if (v < 0x80u) {
        m_out.byte(static_cast<std::uint8_t>(v));
    } else if (v < 0x4000u) {
        const char b[2] = {static_cast<char>((v >> 7) | 0x80u), static_cast<char>(v & 0x7Fu)};
        m_out.raw(b, 2);
    } else if (v < 0x200000u) {
        const char b[3] = {static_cast<char>((v >> 14) | 0x80u), static_cast<char>(((v >> 7) & 0x7Fu) | 0x80u),
            static_cast<char>(v & 0x7Fu)};
        m_out.raw(b, 3);
    } else {
        const char b[4] = {static_cast<char>((v >> 22) | 0x80u), static_cast<char>(((v >> 15) & 0x7Fu) | 0x80u),
            static_cast<char>(((v >> 8) & 0x7Fu) | 0x80u), static_cast<char>(v & 0xFFu)};
        m_out.raw(b, 4);
    }
}

void Amf3Writer::writeString(const QString& text)
{
    if (text.isEmpty()) {
        m_out.byte(0x01); // the empty string is never a reference
        return;
    }
    // One look-up: a new text gets the next number.
    const qsizetype known = m_strings.size();
    int& number = m_strings[text];
    if (m_strings.size() == known) {
        writeU29(static_cast<std::uint32_t>(number) << 1);
        return;
    }
    number = static_cast<int>(known);

    // Most texts are ASCII: written as such in one pass, and written again as UTF-8 when they are not.
    const qsizetype n = text.size();
    const qsizetype start = m_out.mark();
    writeU29((static_cast<std::uint32_t>(n) << 1) | 1u);
    if (narrowAscii(reinterpret_cast<const char16_t*>(text.constData()), n, m_out.extend(n)))
        return;
    m_out.truncate(start);
    const QByteArray utf8 = text.toUtf8();
    writeU29((static_cast<std::uint32_t>(utf8.size()) << 1) | 1u);
    m_out.raw(utf8.constData(), utf8.size());
}

// NaN fails the range comparisons and so travels as a double, as do 0.5 and 268435456.
void Amf3Writer::writeNumber(double d)
{
    // Integral numbers of 29 bits travel as integers; the rest, and minus zero, as doubles.
    if (d >= -268435456.0 && d <= 268435455.0 && std::trunc(d) == d && !(d == 0 && std::signbit(d))) {
        m_out.byte(Integer);
        writeU29(static_cast<std::uint32_t>(static_cast<std::int32_t>(d)));
        return;
    }
    m_out.byte(Double);
    m_out.f64(d);
}

bool Amf3Writer::writeReferenceOrNumber(const void* identity)
{
    const qsizetype known = m_objects.size();
    int& number = m_objects[identity];
    if (m_objects.size() == known) {
        writeU29(static_cast<std::uint32_t>(number) << 1);
        return true;
    }
    number = m_objectCount++;
    return false;
}

void Amf3Writer::writeTraits(Traits traits)
{
    for (std::size_t i = 0; i < m_traits.size(); ++i) {
        const Traits& known = m_traits[i];
        if (known.recordClass == traits.recordClass && known.externalizable == traits.externalizable
            && known.dynamic == traits.dynamic && known.alias == traits.alias && known.sealed == traits.sealed) {
            writeU29((static_cast<std::uint32_t>(i) << 2) | 0x01u);
            return;
        }
    }
    if (traits.externalizable) {
        writeU29(0x07u);
        writeString(traits.alias);
    } else {
        writeU29((static_cast<std::uint32_t>(traits.sealed.size()) << 4) | (traits.dynamic ? 0x08u : 0u) | 0x03u);
        writeString(traits.alias);
        for (const QString& name : traits.sealed)
            writeString(name);
    }
    m_traits.push_back(std::move(traits));
}

Result<void> Amf3Writer::writeRecord(const model::RecordBase& record, int depth)
{
    const model::RecordClass& cls = record.recordClass();
    // Trait reference by class first: the common case of a list of records of one class.
    bool referenced = false;
    for (std::size_t i = 0; i < m_traits.size(); ++i) {
        if (m_traits[i].recordClass == &cls) {
            writeU29((static_cast<std::uint32_t>(i) << 2) | 0x01u);
            referenced = true;
            break;
        }
    }
    if (!referenced) {
        // A record's traits are known by its class: its field names are not kept again.
        Traits traits;
        traits.recordClass = &cls;
        traits.alias = cls.alias;
        writeU29((static_cast<std::uint32_t>(cls.fields.size()) << 4) | 0x03u);
        writeString(traits.alias);
        for (const auto& field : cls.fields)
            writeString(field.name);
        m_traits.push_back(std::move(traits));
    }
    for (std::size_t i = 0; i < cls.fields.size(); ++i) {
        if (auto written = writeValue(record.fieldValue(i), depth + 1); !written)
            return written;
    }
    return {};
}

Result<void> Amf3Writer::writeObject(const model::ValueObject& object, int depth)
{
    if (object.alias().isEmpty()) {
        Traits traits;
        traits.dynamic = true;
        writeTraits(std::move(traits));
        if (object.size() > kReserveStringsFrom) // one growth of the string table instead of many
            m_strings.reserve(m_strings.size() + static_cast<qsizetype>(object.size()));
        for (const auto& [key, value] : object.members()) {
            if (key.isEmpty())
                continue; // the empty name ends the dynamic members
            writeString(key);
            if (auto written = writeValue(value, depth + 1); !written)
                return written;
        }
        m_out.byte(0x01);
        return {};
    }
    Traits traits;
    traits.alias = object.alias();
    traits.sealed.reserve(object.size());
    for (const auto& member : object.members())
        traits.sealed.push_back(member.first);
    writeTraits(std::move(traits));
    for (const auto& member : object.members()) {
        if (auto written = writeValue(member.second, depth + 1); !written)
            return written;
    }
    return {};
}

// Expects that the caller has written the marker and taken the object number. Three items give the
// header 0x07.
Result<void> Amf3Writer::writeDenseArray(const model::ValueList& items, int depth)
{
    writeU29((static_cast<std::uint32_t>(items.size()) << 1) | 1u);
    m_out.byte(0x01); // no named members
    for (const model::Value& item : items) {
        if (auto written = writeValue(item, depth + 1); !written)
            return written;
    }
    return {};
}

Result<void> Amf3Writer::writeValue(const model::Value& value, int depth)
{
    if (depth > MaxDepth)
        return Failure {u"value nested deeper than %1 levels"_s.arg(MaxDepth)};
    switch (value.kind()) {
    case model::Value::Kind::Undefined:
        m_out.byte(Undefined);
        return {};
    case model::Value::Kind::Null:
        m_out.byte(Null);
        return {};
    case model::Value::Kind::Boolean:
        m_out.byte(value.toBool() ? True : False);
        return {};
    case model::Value::Kind::Number:
        writeNumber(value.toNumber());
        return {};
    case model::Value::Kind::Text:
        if (value.toText().size() > MaxLength / 3)
            return Failure {u"text too long for AMF3"_s};
        m_out.byte(String);
        writeString(value.toText());
        return {};
    case model::Value::Kind::Date:
        m_out.byte(Date);
        ++m_objectCount; // a date takes a place in the object table though it has no identity here
        writeU29(0x01u);
        m_out.f64(value.toDate());
        return {};
    case model::Value::Kind::Bytes: {
        m_out.byte(ByteArray);
        const auto bytes = value.asBytes();
        if (bytes->size() > MaxLength)
            return Failure {u"byte array too long for AMF3"_s};
        if (writeReferenceOrNumber(bytes.get()))
            return {};
        writeU29((static_cast<std::uint32_t>(bytes->size()) << 1) | 1u);
        m_out.bytes(bytes);
        return {};
    }
    case model::Value::Kind::List: {
        m_out.byte(Array);
        const auto list = value.asList();
        if (writeReferenceOrNumber(list.get()))
            return {};
        return writeDenseArray(*list, depth);
    }
    case model::Value::Kind::Collection: {
        m_out.byte(Object);
        const auto collection = value.asCollection();
        if (writeReferenceOrNumber(collection.get()))
            return {};
        Traits traits;
        traits.alias = QString::fromUtf16(ArrayCollectionAlias);
        traits.externalizable = true;
        writeTraits(std::move(traits));
        // The wrapped array is an object of its own in the table.
        m_out.byte(Array);
        ++m_objectCount;
        return writeDenseArray(collection->items(), depth + 1);
    }
    case model::Value::Kind::Object: {
        m_out.byte(Object);
        const auto object = value.asObject();
        if (writeReferenceOrNumber(object.get()))
            return {};
        return writeObject(*object, depth);
    }
    case model::Value::Kind::Record: {
        m_out.byte(Object);
        const auto record = value.asRecord();
        if (writeReferenceOrNumber(record.get()))
            return {};
        return writeRecord(*record, depth);
    }
    }
    return {};
}

} // namespace platform::remoting
