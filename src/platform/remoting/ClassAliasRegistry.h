#pragma once

#include "platform/model/ClassAliasRegistry.h"

namespace platform::remoting {

// The registry is the record model's; the remoting client reads it under this name too.
using model::ClassAliasRegistry;

} // namespace platform::remoting
