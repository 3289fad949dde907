#pragma once

#include "platform/Result.h"

namespace platform::remoting {

using platform::Failure;
using platform::Result;

} // namespace platform::remoting
