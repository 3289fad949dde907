#include "platform/remoting/Amf3.h"

using namespace Qt::StringLiterals;

namespace platform::remoting {

Result<QByteArray> Amf3::encode(const model::Value&)
{
    return Failure {u"AMF3 encoding is not available yet"_s};
}

Result<model::Value> Amf3::decode(QByteArrayView, const DecodeLimits&)
{
    return Failure {u"AMF3 decoding is not available yet"_s};
}

} // namespace platform::remoting
