#pragma once

#include <QString>

#include "platform/model/Value.h"

namespace gateway {

// One remoting request as the gateway received it, kept for the tests that check what a client sent.
struct RemoteCall
{
    QString destination;
    QString source;
    QString operation;
    platform::model::ValueList arguments;
};

} // namespace gateway
