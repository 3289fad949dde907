#pragma once

#include <vector>

#include <QString>

#include "platform/model/Value.h"
#include "platform/remoting/Amf3Reader.h"
#include "platform/remoting/AmfInput.h"
#include "platform/remoting/DecodeLimits.h"

namespace platform::remoting {

// Reads one AMF0 value of a packet (a header's or a message's), switching to AMF3 at the 0x11
// marker. The AMF0 and AMF3 reference tables live as long as the reader: one per top-level value.
class Amf0Reader final
{
public:
    Amf0Reader(AmfInput& in, const DecodeLimits& limits)
        : m_in(in)
        , m_limits(limits)
        , m_amf3(in, limits)
    { }

    bool read(model::Value& out) { return readValue(out, 0); }
    [[nodiscard]] QString error() const { return m_error.isEmpty() ? m_amf3.error() : m_error; }

    // A UTF-8 text behind a 16-bit length, as packet names and URIs are written.
    bool readShortText(QString& out);

private:
    bool fail(QString error);
    void remember(const model::Value& value);
    bool readValue(model::Value& out, int depth);
    bool readText(std::size_t length, QString& out);
    bool readMembers(
        model::ValueObject& object, const model::RecordClass* recordClass, model::RecordBase* record, int depth);

    AmfInput& m_in;
    const DecodeLimits& m_limits;
    Amf3Reader m_amf3;
    std::vector<model::Value> m_objects;
    std::vector<bool> m_complete; // per object: read to its end
    QString m_error;
};

} // namespace platform::remoting
