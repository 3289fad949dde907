#pragma once

#include <optional>

#include <QString>

#include "platform/model/Value.h"

namespace gateway {

// What a test has told the gateway to do for one operation instead of, or before, its own work.
// Set only through the server's C++ interface; nothing in a request reaches it.
struct OperationScript
{
    struct Fault
    {
        QString faultCode;
        QString faultString;
    };

    std::optional<platform::model::Value> reply; // answered as it is, nothing stored
    std::optional<Fault> fault; // answered as an ErrorMessage
    int delayMs = 0; // the reply leaves this much later
};

} // namespace gateway
