#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include "platform/remoting/AmfPacket.h"
#include "platform/remoting/DecodeLimits.h"
#include "platform/remoting/Result.h"

namespace platform::remoting {

// AMF0 packets with AMF3 values, for both sides of a call. Values are written in AMF3 behind the
// AMF0 switch marker, as a Flash client with AMF3 object encoding writes them; a body that is a
// list is written as the AMF0 array of its elements (the argument array of a request). The
// decoder reads AMF0 values too and refuses malformed input with an error text.
class AmfPacketCodec final
{
public:
    [[nodiscard]] static Result<QByteArray> encode(const AmfPacket& packet);
    [[nodiscard]] static Result<AmfPacket> decode(QByteArrayView bytes, const DecodeLimits& limits = {});
};

} // namespace platform::remoting
