#pragma once

#include <algorithm>
#include <cstdint>
#include <deque>
#include <span>
#include <unordered_map>
#include <vector>

#include <QString>

#include "platform/model/RecordArena.h"
#include "platform/model/Value.h"
#include "platform/remoting/AmfInput.h"
#include "platform/remoting/DecodeLimits.h"
#include "platform/remoting/TextArena.h"

namespace platform::model {
class ObservableList;
class RecordBase;
struct RecordClass;
} // namespace platform::model

namespace platform::remoting {

// Reads AMF3 values with the reference tables of one top-level value (see Amf3 for the mapping).
// Every length, count and reference is checked against the input and the tables; the first
// problem stops the reading and is kept as the error text.
class Amf3Reader final
{
public:
    Amf3Reader(AmfInput& in, const DecodeLimits& limits)
        : m_in(in)
        , m_limits(limits)
        , m_texts(in.remaining())
    { }
    ~Amf3Reader();
    Amf3Reader(const Amf3Reader&) = delete;
    Amf3Reader& operator=(const Amf3Reader&) = delete;

    // Reads one value; false with error() set when the input is malformed. depth is the nesting of
    // the value in what the caller is reading.
    bool read(model::Value& out, int depth = 0)
    {
        if (!m_tablesTaken)
            takeTables();
        return readValue(out, depth);
    }
    [[nodiscard]] const QString& error() const { return m_error; }

    // Forgets the reference tables, for the next top-level value.
    void reset();

private:
    static constexpr std::size_t kReservedAtMost = 1 << 14;
    enum class External : std::uint8_t { None, ArrayCollection, ObjectProxy, Acknowledge, Async, Command };

    // A sealed member of a record class, matched with its field once per traits.
    struct RecordMember
    {
        int field = -1; // -1: the record has no such field
        bool textual = false; // a text or untyped field, which a text member fills in place
    };

    struct Traits
    {
        QString className;
        std::vector<QString> sealed;
        bool dynamic = false;
        External external = External::None;
        bool externalizable = false;
        const model::RecordClass* recordClass = nullptr;
        std::vector<RecordMember> members; // of a record class: where each sealed member goes
    };

    enum class Header : std::uint8_t { Inline, Reference, Failed };

    // Room for the tables of a typical reply at once, taken at the first value: a reader that reads
    // none takes nothing.
    void takeTables();
    bool fail(QString error);
    void remember(const model::Value& value, bool complete = false);
    // The U29 header of a value that may be a reference: Reference when out now holds the value.
    Header readHeader(model::Value& out, std::uint32_t& header);
    bool readInlineBytes(std::uint32_t header, const char* what, const char*& data);
    bool readValue(model::Value& out, int depth);
    bool readU29(std::uint32_t& out) { return m_in.u29(out) || failIntegerPastTheEnd(); }
    [[gnu::cold]] bool failIntegerPastTheEnd();
    bool readString(QString& out);
    // The next string's entry in the table; null for the empty string, which is never in the table.
    bool readStringEntry(const TextArena::Text*& entry)
    {
        std::uint32_t header = 0;
        if (!readU29(header))
            return false;
        const std::uint32_t n = header >> 1;
        if (header & 1u)
            return readNewString(n, entry);
        if (n >= m_strings.size())
            return failStringReference(n);
        entry = &m_strings[n];
        return true;
    }
    bool readNewString(std::uint32_t bytes, const TextArena::Text*& entry);
    [[gnu::cold]] bool failStringReference(std::uint32_t index);
    QString textOf(const TextArena::Text* entry) { return entry ? m_texts.share(*entry) : QStringLiteral(""); }
    bool readObjectReference(std::uint32_t header, model::Value& out);
    bool readTraits(std::uint32_t header, std::size_t& index);
    bool readObject(model::Value& out, int depth);
    // keepsTexts: the record keeps this reader's texts alive, so that its fields may hold them uncounted.
    bool readRecordMembers(const Traits& traits, model::RecordBase& record, bool keepsTexts, int depth);
    // A sealed member's value; a text there is read without the nesting check.
    bool readSealedMember(model::Value& out, int depth);
    // Stores a member through the field's write rule; a member the record does not have is dropped.
    bool writeMember(
        const Traits& traits, model::RecordBase& record, int field, const QString& name, model::Value&& value);
    bool readArray(model::Value& out, int depth);
    bool readVector(std::uint8_t marker, model::Value& out, int depth);
    bool readDictionary(model::Value& out, int depth);
    // The dynamic members up to the empty name, to store(name, value).
    template <typename Store> bool readDynamicMembers(int depth, Store&& store);
    bool readExternal(const Traits& traits, model::Value& out, int depth);
    bool readSmallMessage(External kind, model::ValueObject& message, int depth);
    struct FlagMember
    {
        std::size_t flagByte;
        int bit;
        const char16_t* name;
        bool idBytes; // the 16-byte form of an id
    };
    bool readFlagGroup(std::span<const FlagMember> members, model::ValueObject& message, int depth);

    AmfInput& m_in;
    const DecodeLimits& m_limits;
    QString m_error;
    TextArena m_texts;
    model::RecordArena m_records;
    bool m_recordsKeepTexts = false; // the records made in m_records keep m_texts alive
    std::vector<TextArena::Text> m_strings;
    std::vector<model::Value> m_objects;
    std::vector<bool> m_complete; // per object: read to its end
    bool m_tablesTaken = false;
    // The arrays (by place in the table) whose elements moved into a collection; the place is undefined.
    std::unordered_map<std::size_t, const model::ObservableList*> m_movedIntoCollection;

    std::deque<Traits> m_traits; // a deque: nested objects add traits while a reader holds one
};

} // namespace platform::remoting
