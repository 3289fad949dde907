#pragma once

#include "platform/model/Value.h"
#include "platform/remoting/Operation.h"
#include "platform/remoting/Result.h"

namespace platform::remoting {

// Turns a decoded reply into the operation's declared type:
// - element type R: an observable list of R records (an array or collection of them, a single
//   object as a list of one; null or undefined stays null, which callers tell from an empty list);
// - record R: the reply itself when it arrived as an R, otherwise a new R filled member by member
//   from a key/value object; null stays null;
// - Boolean: a boolean as it is, a number as "not zero", the texts "true"/"false", null as false;
// - plain object: the reply unchanged.
// A reply that cannot take the declared form answers a failure, which becomes the call's fault.
class StandardResultConverter final
{
public:
    [[nodiscard]] static Result<model::Value> convert(const model::Value& reply, const Operation& operation);
};

} // namespace platform::remoting
