#pragma once

#include <memory>

#include "platform/model/Value.h"

namespace platform::remoting {

class AsyncToken;

// The converted reply of one call.
struct ResultEvent
{
    model::Value result;
    std::shared_ptr<AsyncToken> token;
};

} // namespace platform::remoting
