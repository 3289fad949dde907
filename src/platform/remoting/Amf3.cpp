/*
 * Turns a single value into AMF3 bytes and back, with a new writer or reader for each call, so no
 * reader or writer state carries over between calls.
 */
#include "platform/remoting/Amf3.h"

#include "platform/remoting/Amf3Reader.h"
#include "platform/remoting/Amf3Writer.h"

using namespace Qt::StringLiterals;

namespace platform::remoting {

Result<QByteArray> Amf3::encode(const model::Value& value)
{
    AmfOutput out;
    Amf3Writer writer(out);
    if (auto written = writer.write(value); !written)
        return Failure {written.error()};
    return out.finish();
}

Result<model::Value> Amf3::decode(QByteArrayView bytes, const DecodeLimits& limits)
{
    // Checked before any byte is decoded; input of exactly the limit still passes.
    if (static_cast<std::size_t>(bytes.size()) > limits.maxPacketBytes)
        return Failure {u"%1 bytes exceed the limit of %2"_s.arg(bytes.size()).arg(limits.maxPacketBytes)};
    AmfInput in(bytes);
    Amf3Reader reader(in, limits);
    model::Value value;
    if (!reader.read(value))
        return Failure {reader.error()};
    return value;
}

} // namespace platform::remoting
