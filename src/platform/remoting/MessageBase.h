#pragma once

#include <optional>

#include <QString>

#include "platform/model/Value.h"

namespace platform::remoting {

// The members that every remoting message carries besides its body.
struct MessageBase
{
    std::optional<QString> clientId; // null until the gateway has given one
    QString destination;
    model::ValueObject headers; // DSEndpoint and DSId on requests
    QString messageId;
    double timestamp = 0;
    double timeToLive = 0;
};

} // namespace platform::remoting
