/*
 * Decodes AMF3 from the input into model values by recursive descent: readValue() picks a reader
 * by marker, and containers call back into it for their content. Strings, objects and traits are
 * numbered in tables as they first appear, and later references name those numbers, so what enters
 * a table, and when, must match the writer exactly. The first failure keeps its text and ends the
 * whole read through false results. The string and object tables borrow their memory from a spare
 * set kept per thread.
 */
#include "platform/remoting/Amf3Reader.h"

#include <algorithm>

#include "platform/model/ObservableList.h"
#include "platform/model/RecordBase.h"
#include "platform/remoting/AcknowledgeMessage.h"
#include "platform/remoting/Amf3Markers.h"
#include "platform/remoting/ClassAliasRegistry.h"
#include "platform/remoting/CommandMessage.h"

using namespace Qt::StringLiterals;

namespace platform::remoting {

using namespace amf3;
using model::Value;

namespace {

// The text form of a 16-byte id, as the gateway writes ids in their long form.
QString uuidText(const QByteArray& bytes)
{
    const QByteArray hex = bytes.toHex().toUpper();
    // Only 16 bytes make the dashed form of 8-4-4-4-12 digits; the bytes 01 AB FF come out as
    // 01ABFF, and an empty array as an empty text.
    if (hex.size() != 32)
        return QString::fromLatin1(hex);
    return QString::fromLatin1(
        hex.mid(0, 8) + '-' + hex.mid(8, 4) + '-' + hex.mid(12, 4) + '-' + hex.mid(16, 4) + '-' + hex.mid(20));
}

// The tables of the last reader on this thread, empty but with their room, for the next one: taking
// that room from the system again for every reply costs a page fault for each of its pages.
struct SpareTables
{
    // 65536 entries. Tables that grew past this are freed with their reader, so one large reply
    // does not pin its memory to the thread.
    static constexpr std::size_t kKeptAtMost = std::size_t {1} << 16; // entries of each
    std::vector<TextArena::Text> strings;
    std::vector<Value> objects;
    std::vector<bool> complete;
};
thread_local SpareTables spare;

} // namespace

Amf3Reader::~Amf3Reader()
{
    if (!m_tablesTaken)
        return;
    reset();
    // No room in spare.strings marks the set as vacant. When another reader has handed its tables
    // back first, these are freed instead. The room of m_complete is not tested, as it has one bit
    // per object.
    if (spare.strings.capacity() == 0 && m_strings.capacity() <= SpareTables::kKeptAtMost
        && m_objects.capacity() <= SpareTables::kKeptAtMost) {
        spare.strings.swap(m_strings);
        spare.objects.swap(m_objects);
        spare.complete.swap(m_complete);
    }
}

void Amf3Reader::takeTables()
{
    m_tablesTaken = true;
    if (spare.strings.capacity() != 0) { // another reader of this thread may hold them
        m_strings.swap(spare.strings);
        m_objects.swap(spare.objects);
        m_complete.swap(spare.complete);
    }
    // A new text per 16 bytes, an object per 96.
    m_strings.reserve(std::min<std::size_t>(m_in.remaining() / 16, kReservedAtMost));
    // With 1600 bytes left the estimates are 100 texts and 16 objects. They only spare regrowth:
    // the tables still grow past them, and reserve() never shrinks room taken from the spare set.
    m_objects.reserve(std::min<std::size_t>(m_in.remaining() / 96, kReservedAtMost));
    m_complete.reserve(m_objects.capacity());
}

// Clears the tables together, because the keys of m_movedIntoCollection are places in m_objects.
// The capacity stays, which is what the destructor hands on. m_error and m_texts are left alone.
void Amf3Reader::reset()
{
    m_strings.clear();
    m_objects.clear();
    m_complete.clear();
    m_movedIntoCollection.clear();
    m_traits.clear();
}

bool Amf3Reader::fail(QString error)
{
    if (m_error.isEmpty())
        m_error = std::move(error);
    return false;
}

bool Amf3Reader::failIntegerPastTheEnd()
{
    return fail(u"integer past the end"_s);
}

bool Amf3Reader::failStringReference(std::uint32_t index)
{
    return fail(u"string reference %1 not defined"_s.arg(index));
}

bool Amf3Reader::readNewString(std::uint32_t bytes, const TextArena::Text*& entry)
{
    // An empty text gets no entry and no number, so callers take a null entry as empty. After the
    // texts a, empty and b, b has number 1; counting the empty one would shift every later
    // reference.
    entry = nullptr;
    if (bytes == 0)
        return true;
    const char* data = nullptr;
    if (!m_in.take(bytes, data))
        return fail(u"string of %1 bytes past the end"_s.arg(bytes));
    m_strings.push_back(m_texts.fromUtf8(data, bytes, static_cast<qsizetype>(bytes + m_in.remaining())));
    // Points into m_strings, so it holds only until another string is added and the vector may
    // move its entries. Callers use it at once.
    entry = &m_strings.back();
    return true;
}

bool Amf3Reader::readString(QString& out)
{
    const TextArena::Text* entry = nullptr;
    if (!readStringEntry(entry))
        return false;
    out = textOf(entry);
    return true;
}

bool Amf3Reader::readObjectReference(std::uint32_t header, Value& out)
{
    const std::uint32_t index = header >> 1;
    if (index >= m_objects.size())
        return fail(u"object reference %1 not defined"_s.arg(index));
    // Shared ownership cannot hold a cycle: a value that contains itself is refused.
    if (!m_complete[index])
        return fail(u"object reference %1 from within that object"_s.arg(index));
    // Undefined alone does not prove a move, as an ObjectProxy around undefined leaves the same in
    // its place; the map settles it.
    if (m_objects[index].isUndefined() && !m_movedIntoCollection.empty()) {
        // An array whose elements moved into its collection: a reference to it gets them back.
        if (const auto moved = m_movedIntoCollection.find(index); moved != m_movedIntoCollection.end()) {
            // The collection pointer is still good because the table holds the collection too. The
            // rebuilt list goes back into the table and the entry is erased, so further references
            // share this list.
            m_objects[index] = Value::list(moved->second->items());
            m_movedIntoCollection.erase(moved);
        }
    }
    out = m_objects[index];
    return true;
}

// Tells the caller what to do next: Inline leaves content to read and remember, while for
// Reference out is already filled. Callers then return whether the result was Reference, which
// gives true for that and false for Failed.
Amf3Reader::Header Amf3Reader::readHeader(Value& out, std::uint32_t& header)
{
    if (!readU29(header))
        return Header::Failed;
    if (header & 1u)
        return Header::Inline;
    return readObjectReference(header, out) ? Header::Reference : Header::Failed;
}

bool Amf3Reader::readInlineBytes(std::uint32_t header, const char* what, const char*& data)
{
    return m_in.take(header >> 1, data)
        || fail(u"%1 of %2 bytes past the end"_s.arg(QLatin1StringView(what)).arg(header >> 1));
}

// The two tables grow together, one flag for each object at the same index. Containers come in as
// incomplete, values that nest nothing as complete.
void Amf3Reader::remember(const Value& value, bool complete)
{
    m_objects.push_back(value);
    m_complete.push_back(complete);
}

bool Amf3Reader::readValue(Value& out, int depth)
{
    // A container is remembered at the next free place before its content is read; that place
    // becomes complete when the container is. Its content may not refer back to it.
    const std::size_t slot = m_objects.size();
    const auto complete = [&](bool ok) {
        // A container that turned out to be a reference added no entry, so slot still lies past
        // the end and nothing may be marked.
        if (ok && slot < m_complete.size())
            m_complete[slot] = true;
        return ok;
    };
    // Each level of nesting is a level of recursion, so this also bounds the stack. A value at
    // exactly maxDepth is still read.
    if (depth > m_limits.maxDepth)
        return fail(u"values nested deeper than %1 levels"_s.arg(m_limits.maxDepth));
    std::uint8_t marker = 0;
    if (!m_in.byte(marker))
        return fail(u"value past the end"_s);
    switch (marker) {
    case Undefined:
        out = Value();
        return true;
    case Null:
        out = Value::null();
        return true;
    case False:
        out = Value(false);
        return true;
    case True:
        out = Value(true);
        return true;
    case Integer: {
        std::uint32_t u = 0;
        // The 29 bits arrive unsigned: 0x1FFFFFFF has bit 28 set and becomes -1, 0x10000000
        // becomes -268435456, and 0x0FFFFFFF stays 268435455.
        if (!readU29(u))
            return false;
        // 29 bits, two's complement: bit 28 is the sign.
        const std::int32_t v
            = (u & 0x10000000u) ? static_cast<std::int32_t>(u) - 0x20000000 : static_cast<std::int32_t>(u);
        out = Value(v);
        return true;
    }
    case Double: {
        double d = 0;
        if (!m_in.f64(d))
            return fail(u"double past the end"_s);
        out = Value(d);
        return true;
    }
    case String: {
        const TextArena::Text* entry = nullptr;
        if (!readStringEntry(entry))
            return false;
        out = Value(textOf(entry));
        return true;
    }
    case XmlDocument:
    case Xml: {
        std::uint32_t header = 0;
        if (const Header h = readHeader(out, header); h != Header::Inline)
            return h == Header::Reference;
        const char* data = nullptr;
        if (!readInlineBytes(header, "XML", data))
            return false;
        out = Value(QString::fromUtf8(data, header >> 1));
        // Kept as a plain text, but unlike a string it takes a place in the object table.
        remember(out, true);
        return true;
    }
    case Date: {
        std::uint32_t header = 0;
        if (const Header h = readHeader(out, header); h != Header::Inline)
            return h == Header::Reference;
        double ms = 0;
        if (!m_in.f64(ms))
            return fail(u"date past the end"_s);
        out = Value::date(ms);
        remember(out, true);
        return true;
    }
    case Array:
        return complete(readArray(out, depth));
    case Object:
        return complete(readObject(out, depth));
    case ByteArray: {
        std::uint32_t header = 0;
        if (const Header h = readHeader(out, header); h != Header::Inline)
            return h == Header::Reference;
        const char* data = nullptr;
        if (!readInlineBytes(header, "byte array", data))
            return false;
        out = Value::bytes(QByteArray(data, static_cast<qsizetype>(header >> 1)));
        remember(out, true);
        return true;
    }
    case VectorInt:
    case VectorUint:
    case VectorDouble:
    case VectorObject:
        return complete(readVector(marker, out, depth));
    case Dictionary:
        return complete(readDictionary(out, depth));
    default:
        return fail(u"unknown AMF3 marker 0x%1"_s.arg(int {marker}, 2, 16, QChar(u'0')));
    }
}

bool Amf3Reader::readArray(Value& out, int depth)
{
    std::uint32_t header = 0;
    if (const Header h = readHeader(out, header); h != Header::Inline)
        return h == Header::Reference;
    const std::uint32_t count = header >> 1;
    // Each element takes at least its marker byte, so a larger count cannot be met. Checking it
    // here also keeps a false count from reserving huge room.
    if (count > m_in.remaining())
        return fail(u"array of %1 elements past the end"_s.arg(count));
    QString key;
    if (!readString(key))
        return false;
    if (key.isEmpty()) {
        auto list = std::make_shared<model::ValueList>();
        out = Value(list);
        remember(out);
        // Read in place: the room is reserved, so the elements do not move while the next is read.
        list->reserve(count);
        for (std::uint32_t i = 0; i < count; ++i) {
            if (!readValue(list->emplace_back(), depth + 1))
                return false;
        }
        return true;
    }
    // Named members: a key/value object, with the dense part under its indexes.
    auto object = std::make_shared<model::ValueObject>();
    out = Value(object);
    remember(out);
    while (!key.isEmpty()) {
        Value item;
        if (!readValue(item, depth + 1))
            return false;
        object->insert(key, std::move(item));
        if (!readString(key))
            return false;
    }
    for (std::uint32_t i = 0; i < count; ++i) {
        Value item;
        if (!readValue(item, depth + 1))
            return false;
        // An array with a member total of 7 and the dense elements a and b becomes total: 7, 0: a,
        // 1: b. The dense part follows the named members in the input too.
        object->insert(m_texts.share(m_texts.number(i)), std::move(item));
    }
    return true;
}

bool Amf3Reader::readVector(std::uint8_t marker, Value& out, int depth)
{
    std::uint32_t header = 0;
    if (const Header h = readHeader(out, header); h != Header::Inline)
        return h == Header::Reference;
    const std::uint32_t count = header >> 1;
    std::uint8_t fixed = 0;
    if (!m_in.byte(fixed))
        return fail(u"vector past the end"_s);
    // The fewest bytes one element can take: with 20 left, at most 2 doubles, 5 integers or 20
    // objects pass. For an object that is just its marker.
    const std::size_t width = marker == VectorDouble ? 8 : marker == VectorObject ? 1 : 4;
    if (count > m_in.remaining() / width)
        return fail(u"vector of %1 elements past the end"_s.arg(count));
    auto list = std::make_shared<model::ValueList>();
    out = Value(list);
    remember(out);
    list->reserve(count);
    if (marker == VectorObject) {
        QString typeName;
        // The type name is not kept, but it has to be read, as it may add an entry to the string
        // table.
        if (!readString(typeName))
            return false;
        for (std::uint32_t i = 0; i < count; ++i) {
            Value item;
            if (!readValue(item, depth + 1))
                return false;
            list->push_back(std::move(item));
        }
        return true;
    }
    // The reads below go unchecked because the count was held against the remaining bytes above.
    for (std::uint32_t i = 0; i < count; ++i) {
        if (marker == VectorDouble) {
            double d = 0;
            m_in.f64(d);
            list->push_back(Value(d));
            continue;
        }
        std::uint32_t u = 0;
        m_in.u32(u);
        // The four bytes FF FF FF FF become -1 in a vector of int and 4294967295 in one of uint.
        list->push_back(
            Value(marker == VectorInt ? static_cast<double>(static_cast<std::int32_t>(u)) : static_cast<double>(u)));
    }
    return true;
}

bool Amf3Reader::readDictionary(Value& out, int depth)
{
    std::uint32_t header = 0;
    if (const Header h = readHeader(out, header); h != Header::Inline)
        return h == Header::Reference;
    const std::uint32_t count = header >> 1;
    std::uint8_t weakKeys = 0;
    if (!m_in.byte(weakKeys))
        return fail(u"dictionary past the end"_s);
    if (count > m_in.remaining() / 2)
        return fail(u"dictionary of %1 entries past the end"_s.arg(count));
    auto object = std::make_shared<model::ValueObject>();
    out = Value(object);
    remember(out);
    for (std::uint32_t i = 0; i < count; ++i) {
        Value key;
        Value item;
        if (!readValue(key, depth + 1) || !readValue(item, depth + 1))
            return false;
        // Keys become member names, so the text 1 and the number 1 meet under one name. Seventeen
        // digits tell any two finite doubles apart; 0.1 is written 0.10000000000000001.
        if (key.isText())
            object->insert(key.toText(), std::move(item));
        else if (key.isNumber())
            object->insert(QString::number(key.toNumber(), 'g', 17), std::move(item));
        else
            return fail(u"dictionary key that is no text or number: %1"_s.arg(key.describe(80)));
    }
    return true;
}

// Resolves the class description of an object. Bit 1 clear means a reference to earlier traits, so
// header 5 names traits 1. For new ones bit 2 means externalizable, bit 3 dynamic, and the rest
// counts the sealed members: header 0x2B is a dynamic class with 2 of them.
bool Amf3Reader::readTraits(std::uint32_t header, std::size_t& index)
{
    if (!(header & 2u)) {
        index = header >> 2;
        if (index >= m_traits.size())
            return fail(u"trait reference %1 not defined"_s.arg(index));
        return true;
    }
    Traits traits;
    if (header & 4u) {
        traits.externalizable = true;
        if (!readString(traits.className))
            return false;
        const QString& name = traits.className;
        if (name == QStringView(ArrayCollectionAlias))
            traits.external = External::ArrayCollection;
        else if (name == QStringView(ObjectProxyAlias))
            traits.external = External::ObjectProxy;
        else if (name == QStringView(SmallAcknowledgeAlias))
            traits.external = External::Acknowledge;
        else if (name == QStringView(SmallAsyncAlias))
            traits.external = External::Async;
        else if (name == QStringView(SmallCommandAlias))
            traits.external = External::Command;
    } else {
        traits.dynamic = header & 8u;
        const std::uint32_t count = header >> 4;
        if (count > m_in.remaining())
            return fail(u"traits of %1 members past the end"_s.arg(count));
        if (!readString(traits.className))
            return false;
        traits.sealed.resize(count);
        for (QString& name : traits.sealed) {
            if (!readString(name))
                return false;
        }
        if (!traits.className.isEmpty())
            traits.recordClass = ClassAliasRegistry::instance().lookup(traits.className);
        // Field places are looked up once per traits instead of once per object. members runs
        // parallel to sealed, index for index, which readRecordMembers() relies on. Without a
        // registered class it stays empty.
        if (traits.recordClass) {
            traits.members.reserve(count);
            for (const QString& name : traits.sealed) {
                RecordMember member;
                member.field = traits.recordClass->indexOf(name);
                // textual can be set only for a field the class has; readRecordMembers() uses the
                // index unchecked on the strength of that.
                if (member.field >= 0) {
                    const model::FieldKind kind
                        = traits.recordClass->fields[static_cast<std::size_t>(member.field)].kind;
                    member.textual = kind == model::FieldKind::Text || kind == model::FieldKind::Untyped;
                }
                traits.members.push_back(member);
            }
        }
    }
    index = m_traits.size();
    m_traits.push_back(std::move(traits));
    return true;
}

bool Amf3Reader::readObject(Value& out, int depth)
{
    std::uint32_t header = 0;
    if (const Header h = readHeader(out, header); h != Header::Inline)
        return h == Header::Reference;
    std::size_t index = 0;
    if (!readTraits(header, index))
        return false;
    const Traits& traits = m_traits[index];
    if (traits.externalizable)
        return readExternal(traits, out, depth);

    if (const model::RecordClass* cls = traits.recordClass) {
        std::shared_ptr<model::RecordBase> made;
        bool keepsTexts = false;
        if (cls->createIn) {
            // Done once per reader, before its first record in the arena: the arena then keeps the
            // texts' storage alive, which lets those records hold texts without counting each use.
            if (!m_recordsKeepTexts) {
                m_records.keepWithRecords(m_texts.keepAlive());
                m_recordsKeepTexts = true;
            }
            made = cls->createIn(m_records);
            // True only for a record that lies in m_records; another one could outlive the texts,
            // so its fields get counted ones.
            keepsTexts = made && m_records.madeLast(made.get());
        } else if (cls->create) {
            made = cls->create();
        }
        // The members' places are the class's: a record of another class cannot take them.
        if (!made || &made->recordClass() != cls)
            return fail(u"no record of class %1 could be made"_s.arg(traits.className));
        model::RecordBase* record = made.get(); // owned by out and the table from here on
        out = Value(std::move(made));
        remember(out);
        return readRecordMembers(traits, *record, keepsTexts, depth);
    }

    auto object = std::make_shared<model::ValueObject>(traits.className);
    out = Value(object);
    remember(out);
    object->reserve(traits.sealed.size());
    for (const QString& name : traits.sealed) {
        Value member;
        if (!readSealedMember(member, depth))
            return false;
        object->insert(name, std::move(member));
    }
    return !traits.dynamic || readDynamicMembers(depth, [&](const QString& name, Value&& value) {
        object->insert(name, std::move(value));
        return true;
    });
}

bool Amf3Reader::readSealedMember(Value& out, int depth)
{
    if (m_in.peek() != String)
        return readValue(out, depth + 1);
    m_in.skip(1);
    const TextArena::Text* entry = nullptr;
    if (!readStringEntry(entry))
        return false;
    out = Value(textOf(entry));
    return true;
}

bool Amf3Reader::writeMember(
    const Traits& traits, model::RecordBase& record, int field, const QString& name, Value&& value)
{
    // The value has been read already, so dropping it leaves the input at the next member.
    if (field < 0)
        return true; // a member the record does not have
    if (auto written = record.writeField(static_cast<std::size_t>(field), std::move(value)); !written)
        return fail(u"%1.%2: %3"_s.arg(traits.className, name, written.error()));
    return true;
}

bool Amf3Reader::readRecordMembers(const Traits& traits, model::RecordBase& record, bool keepsTexts, int depth)
{
    // Only this reader reaches the record while it reads its members.
    const model::RecordBase::TextFill fill = record.textFill();
    // Null and undefined on a field that holds null change nothing, whoever listens; past the nesting
    // limit they are refused as any value there is.
    const bool nullsChangeNothing = depth < m_limits.maxDepth;
    const std::size_t count = traits.members.size();
    const RecordMember* const members = traits.members.data();
    for (std::size_t i = 0; i < count; ++i) {
        const RecordMember member = members[i];
        // Becomes a huge number for a member the class lacks, but is used only where textual is
        // set, which implies a real field.
        const auto field = static_cast<std::size_t>(member.field);
        // Most members are texts the reply had before, a marker and a one-byte reference.
        if (m_in.remaining() >= 2) {
            const auto* at = reinterpret_cast<const std::uint8_t*>(m_in.current());
            // The mask tests two bits of the second byte: the top one means that more bytes
            // follow, the low one an inline text. The bytes 06 04 therefore name string 2. An
            // index not yet defined falls through to the general path below.
            if (at[0] == String && !(at[1] & 0x81u) && (at[1] >> 1) < m_strings.size()) {
                m_in.skip(2);
                const TextArena::Text& text = m_strings[at[1] >> 1];
                // An uncounted text goes only to a record whose arena keeps the texts; others get
                // a shared one. Where fill() declines, writeMember() takes over with an ordinary
                // value.
                if (member.textual && (keepsTexts ? fill.fill(field, m_texts.uncounted(text)) : fill.fill(field, [&] {
                        return m_texts.share(text);
                    })))
                    continue;
                if (!writeMember(traits, record, member.field, traits.sealed[i], Value(m_texts.share(text))))
                    return false;
                continue;
            }
        }
        const int marker = m_in.peek();
        if (marker == String) {
            // Texts are most members: read straight into a text field that is still null.
            m_in.skip(1);
            const TextArena::Text* entry = nullptr;
            if (!readStringEntry(entry))
                return false;
            if (member.textual && entry
                && (keepsTexts ? fill.fill(field, m_texts.uncounted(*entry))
                               : fill.fill(field, [&] { return textOf(entry); })))
                continue;
            // A null entry is the empty text. The literal is empty but not null, so the field no
            // longer looks unset.
            if (member.textual && !entry && fill.fill(field, [] { return QStringLiteral(""); }))
                continue;
            if (!writeMember(traits, record, member.field, traits.sealed[i], Value(textOf(entry))))
                return false;
            continue;
        }
        if (member.textual && (marker == Null || marker == Undefined) && nullsChangeNothing
            && record.fieldValue(field).isNull()) {
            m_in.skip(1);
            continue;
        }
        Value value;
        if (!readValue(value, depth + 1)
            || !writeMember(traits, record, member.field, traits.sealed[i], std::move(value)))
            return false;
    }
    return !traits.dynamic || readDynamicMembers(depth, [&](const QString& name, Value&& value) {
        return writeMember(traits, record, traits.recordClass->indexOf(name), name, std::move(value));
    });
}

// Reads name and value pairs until an empty name. store must call fail() before it answers false,
// as writeMember() does, or the read ends without an error text.
template <typename Store> bool Amf3Reader::readDynamicMembers(int depth, Store&& store)
{
    for (;;) {
        QString key;
        if (!readString(key))
            return false;
        if (key.isEmpty())
            return true;
        Value member;
        if (!readValue(member, depth + 1) || !store(key, std::move(member)))
            return false;
    }
}

bool Amf3Reader::readExternal(const Traits& traits, Value& out, int depth)
{
    switch (traits.external) {
    case External::ArrayCollection: {
        auto collection = model::ObservableList::create();
        out = Value(collection);
        remember(out);
        const std::size_t sourceSlot = m_objects.size();
        Value source;
        if (!readValue(source, depth + 1))
            return false;
        if (const auto list = source.asList()) {
            // A source given by reference added no entry here, and its array also belongs to an
            // earlier value, so it is copied.
            if (sourceSlot < m_objects.size() && Value::same(m_objects[sourceSlot], source)) {
                // The array was read for this collection: its elements move in instead of being
                // copied, and the table remembers where they went.
                m_objects[sourceSlot] = Value();
                source = Value();
                collection->reset(std::move(*list));
                // With the collection at 4 and its array at 5, place 5 is now undefined; a later
                // reference to 5 rebuilds a list from the items of collection 4.
                m_movedIntoCollection.emplace(sourceSlot, collection.get());
            } else {
                collection->reset(*list);
            }
        } else if (const auto inner = source.asCollection())
            collection->reset(inner->items());
        else if (!source.isNullish())
            return fail(u"an ArrayCollection that wraps no array"_s);
        return true;
    }
    case External::ObjectProxy: {
        const std::size_t slot = m_objects.size();
        // The proxy is numbered before the object it wraps, so a null holds its place until the
        // wrapped value is known. Afterwards a reference to the proxy yields the wrapped value.
        remember(Value::null());
        if (!readValue(out, depth + 1))
            return false;
        m_objects[slot] = out;
        return true;
    }
    case External::Acknowledge:
    case External::Async:
    case External::Command: {
        const char16_t* alias = traits.external == External::Acknowledge ? AcknowledgeMessage::Alias
            : traits.external == External::Command                       ? CommandMessage::Alias
                                                                         : AsyncMessageAlias;
        auto message = std::make_shared<model::ValueObject>(QString::fromUtf16(alias));
        out = Value(message);
        remember(out);
        return readSmallMessage(traits.external, *message, depth);
    }
    case External::None:
        break;
    }
    // An unknown external form carries no length, so its end cannot be found and the read must
    // stop.
    return fail(u"cannot read the externalizable class %1"_s.arg(traits.className));
}

// The small messages write their members behind flag bytes, one group for each class of their
// hierarchy: the message's, the async message's, then the class's own. A set bit that no member of
// this version knows stands for a member of a later version, read and dropped.
bool Amf3Reader::readFlagGroup(std::span<const FlagMember> members, model::ValueObject& message, int depth)
{
    std::vector<std::uint8_t> flags;
    std::uint8_t b = 0;
    // The top bit of a flag byte says that another follows, and all of them come before the first
    // value. Flags 81 02 among the message members announce body, then messageId as raw bytes.
    do {
        if (!m_in.byte(b))
            return fail(u"message flags past the end"_s);
        flags.push_back(b);
    } while (b & 0x80u);

    for (std::size_t i = 0; i < flags.size(); ++i) {
        for (int bit = 0; bit < 7; ++bit) {
            if (!((flags[i] >> bit) & 1u))
                continue;
            Value value;
            if (!readValue(value, depth + 1))
                return false;
            const auto known = std::find_if(
                members.begin(), members.end(), [&](const FlagMember& m) { return m.flagByte == i && m.bit == bit; });
            if (known == members.end())
                continue;
            // An id written as bytes is turned into its text form. If the value is no byte array,
            // null for one, the member is left out.
            if (!known->idBytes)
                message.insert(QString::fromUtf16(known->name), std::move(value));
            else if (const auto bytes = value.asBytes())
                message.insert(QString::fromUtf16(known->name), uuidText(*bytes));
        }
    }
    return true;
}

bool Amf3Reader::readSmallMessage(External kind, model::ValueObject& message, int depth)
{
    // clientId and messageId have two forms, a plain value in the first flag byte and raw bytes in
    // the second; both end under the same name.
    static constexpr FlagMember messageMembers[] = {
        {0, 0, u"body", false},
        {0, 1, u"clientId", false},
        {0, 2, u"destination", false},
        {0, 3, u"headers", false},
        {0, 4, u"messageId", false},
        {0, 5, u"timestamp", false},
        {0, 6, u"timeToLive", false},
        {1, 0, u"clientId", true},
        {1, 1, u"messageId", true},
    };
    static constexpr FlagMember asyncMembers[] = {{0, 0, u"correlationId", false}, {0, 1, u"correlationId", true}};
    static constexpr FlagMember commandMembers[] = {{0, 0, u"operation", false}};
    if (!readFlagGroup(messageMembers, message, depth) || !readFlagGroup(asyncMembers, message, depth))
        return false;
    if (kind == External::Async)
        return true;
    if (kind == External::Command)
        return readFlagGroup(commandMembers, message, depth);
    // Read even so: a flag byte is there, and leaving it would make the next value start on it.
    return readFlagGroup({}, message, depth); // the acknowledgement has no members of its own yet
}

} // namespace platform::remoting
