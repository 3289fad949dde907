#include "platform/remoting/AmfPacketCodec.h"

using namespace Qt::StringLiterals;

namespace platform::remoting {

Result<QByteArray> AmfPacketCodec::encode(const AmfPacket&)
{
    return Failure {u"AMF packets are not available yet"_s};
}

Result<AmfPacket> AmfPacketCodec::decode(QByteArrayView, const DecodeLimits&)
{
    return Failure {u"AMF packets are not available yet"_s};
}

} // namespace platform::remoting
