#pragma once

#include <QString>

#include "platform/model/Value.h"

namespace platform::remoting {

// Why a call failed: from the gateway (the members of its error message) or from the client side
// (connection, TLS, HTTP status, time-out, a reply that could not be read).
struct Fault
{
    QString faultCode;
    QString faultString;
    QString faultDetail;
    model::Value rootCause;
    // The request went out and no readable answer came back: the gateway may have acted on it, so
    // a call that changes data is checked on before it is sent again.
    bool mayHaveArrived = false;
};

// The codes of the faults that the client raises itself; a gateway's error message keeps its own code.
namespace faultcodes {
inline constexpr char16_t ConnectFailed[] = u"Channel.Connect.Failed"; // refused, unreachable, TLS
inline constexpr char16_t NetworkUnavailable[] = u"Channel.Network.Unavailable"; // no network module could be loaded
inline constexpr char16_t SecurityError[] = u"Channel.Security.Error"; // the peer's certificate was refused
inline constexpr char16_t CallFailed[] = u"Channel.Call.Failed"; // HTTP status other than 200
inline constexpr char16_t RequestTimeout[] = u"Client.Error.RequestTimeout";
inline constexpr char16_t MalformedReply[] = u"Client.Message.Encoding"; // a reply that could not be decoded
inline constexpr char16_t InvokeFailed[] = u"Client.Error.InvokeFailed"; // no such operation, no endpoint
inline constexpr char16_t ResultConversion[] = u"Client.Error.ResultConversion";
} // namespace faultcodes

} // namespace platform::remoting
