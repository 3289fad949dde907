#pragma once

#include "platform/model/Value.h"

namespace platform::model {

// Appends the entries of one message list to another, in order.
inline void appendMessageList(ValueList& to, const ValueList& from)
{
    to.insert(to.end(), from.begin(), from.end());
}

} // namespace platform::model
