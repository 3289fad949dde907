#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include "platform/model/Value.h"
#include "platform/remoting/DecodeLimits.h"
#include "platform/remoting/Result.h"

namespace platform::remoting {

// One AMF3 value with fresh reference tables (the body of an AMF0 switch marker).
//
// Mapping: undefined, null, booleans, numbers (integers of 29 bits as integers, others as
// doubles), texts, dates and byte arrays map one to one; a list is a dense array; a key/value
// object without alias is an anonymous dynamic object, with an alias a typed object whose members
// are sealed; a record is a typed object under its class's alias with its fields as sealed members;
// an observable list is the externalizable flex.messaging.io.ArrayCollection. On reading, a typed
// object whose alias is registered becomes a record of that class; an array with named members
// becomes a key/value object holding them and then its dense part under "0", "1", ...;
// flex.messaging.io.ObjectProxy becomes the object it wraps; the small messages DSK, DSA and DSC
// become key/value objects under the full message aliases.
class Amf3 final
{
public:
    [[nodiscard]] static Result<QByteArray> encode(const model::Value& value);
    [[nodiscard]] static Result<model::Value> decode(QByteArrayView bytes, const DecodeLimits& limits = {});
};

} // namespace platform::remoting
