#pragma once

#include <functional>

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include "GatewayOperations.h"
#include "RemoteCall.h"

namespace gateway {

// The AMF side of the gateway: reads a request packet, answers the client ping, hands every
// remoting message to the operations, and writes the reply packet. A body that is no AMF packet
// answers HTTP 400; a message inside a packet that cannot be read answers an ErrorMessage.
class AmfEndpoint final
{
public:
    struct Answer
    {
        int status = 200;
        QByteArray body;
        int delayMs = 0; // scripted by a test for one of the operations
    };

    AmfEndpoint(GatewayOperations& operations, std::function<void(const RemoteCall&)> onCall);

    Answer handle(QByteArrayView body);

private:
    GatewayOperations& m_operations;
    std::function<void(const RemoteCall&)> m_onCall;
};

} // namespace gateway
