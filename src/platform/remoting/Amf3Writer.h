#pragma once

#include <cstdint>
#include <vector>

#include <QHash>
#include <QString>

#include "platform/model/Value.h"
#include "platform/remoting/AmfOutput.h"
#include "platform/remoting/Result.h"

namespace platform::model {
struct RecordClass;
}

namespace platform::remoting {

// Writes AMF3 values with the string, object and trait reference tables of one top-level value
// (see Amf3 for the mapping). Objects, lists, collections, records and byte arrays written twice
// are written once and referenced after, so shared and cyclic values keep their shape.
class Amf3Writer final
{
public:
    static constexpr int MaxDepth = 256;

    explicit Amf3Writer(AmfOutput& out)
        : m_out(out)
    {
        m_strings.reserve(64); // a call's names and texts, without growing the table on the way
    }

    // Fails when the value nests deeper than MaxDepth or a text or byte array is too long for the format.
    Result<void> write(const model::Value& value) { return writeValue(value, 0); }

    // Forgets the reference tables, for the next top-level value.
    void reset();

    void writeU29(std::uint32_t value);
    void writeString(const QString& text);

private:
    struct Traits
    {
        const model::RecordClass* recordClass = nullptr; // for records
        QString alias;
        std::vector<QString> sealed; // for typed key/value objects
        bool dynamic = false;
        bool externalizable = false;
    };

    Result<void> writeValue(const model::Value& value, int depth);
    void writeNumber(double d);
    // Writes the reference and answers true when the object was written before; else numbers it.
    bool writeReferenceOrNumber(const void* identity);
    void writeTraits(Traits traits);
    Result<void> writeRecord(const model::RecordBase& record, int depth);
    Result<void> writeObject(const model::ValueObject& object, int depth);
    Result<void> writeDenseArray(const model::ValueList& items, int depth);

    AmfOutput& m_out;
    QHash<QString, int> m_strings;
    QHash<const void*, int> m_objects;
    int m_objectCount = 0;
    std::vector<Traits> m_traits;
};

} // namespace platform::remoting
