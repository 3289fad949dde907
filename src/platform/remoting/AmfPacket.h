#pragma once

#include <cstdint>
#include <vector>

#include <QString>

#include "platform/model/Value.h"

namespace platform::remoting {

// A packet header: a named value, and whether the receiver must understand it.
struct AmfHeader
{
    QString name;
    bool mustUnderstand = false;
    model::Value value;
};

// A packet message: a request targets "null" and answers to "/N"; a reply targets "/N/onResult"
// or "/N/onStatus". The body of a request is the AMF0 array of its arguments (one remoting message).
struct AmfMessage
{
    QString targetUri;
    QString responseUri;
    model::Value body;
};

// The AMF0 envelope of one HTTP request or reply. Every header and message value carries its own
// reference tables.
struct AmfPacket
{
    std::uint16_t version = 3;
    std::vector<AmfHeader> headers;
    std::vector<AmfMessage> messages;
};

} // namespace platform::remoting
