#pragma once

#include <functional>
#include <memory>

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include "GatewayOperations.h"
#include "RemoteCall.h"

namespace gateway {

// The AMF side of the gateway: reads a request packet, answers the client ping, hands every
// remoting message to the operations, and writes the reply packet. A body that is no AMF packet
// answers HTTP 400; a message inside a packet that cannot be read answers an ErrorMessage.
// Messages are answered one after the other, in order; a packet of more than kMaxMessages answers
// HTTP 413 before any of them is worked on, so that one packet cannot buy unbounded work.
class AmfEndpoint final
{
public:
    static constexpr std::size_t kMaxMessages = 16;

    struct Answer
    {
        int status = 200;
        QByteArray body;
        int delayMs = 0; // scripted by a test for one of the operations
    };

    using Done = std::function<void(Answer)>;

    // `onCall` (may be empty) sees every remoting call as it arrives.
    AmfEndpoint(GatewayOperations& operations, std::function<void(const RemoteCall&)> onCall);

    // Answers through `done`, now or later on this thread.
    void handle(QByteArrayView body, Done done);

private:
    struct Packet;
    void resume(const std::shared_ptr<Packet>& packet);
    void finish(const std::shared_ptr<Packet>& packet);

    GatewayOperations& m_operations;
    std::function<void(const RemoteCall&)> m_onCall;
};

} // namespace gateway
