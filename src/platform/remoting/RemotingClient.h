#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <QObject>
#include <QString>

#include "platform/model/Value.h"
#include "platform/remoting/AsyncToken.h"
#include "platform/remoting/Channel.h"
#include "platform/remoting/Operation.h"
#include "platform/remoting/Result.h"

namespace platform::remoting {

// The remoting client of one service: its operations, result converter, source, destination and
// endpoint, and the channel to that endpoint. send() answers a token at once; the reply, converted
// to the operation's declared type, or the fault reaches the token later on the UI thread.
// Destroying the client drops the calls still in flight without delivering them.
class RemotingClient final
{
public:
    using ResultConverter = std::function<Result<model::Value>(const model::Value& reply, const Operation& operation)>;
    using ChannelFactory = std::function<std::unique_ptr<Channel>(const QString& endpoint)>;

    RemotingClient();
    ~RemotingClient();
    RemotingClient(const RemotingClient&) = delete;
    RemotingClient& operator=(const RemotingClient&) = delete;

    // The operations map, in the service's order; looked up by name.
    void setOperations(std::vector<Operation> operations);
    [[nodiscard]] const std::vector<Operation>& operations() const { return m_operations; }
    [[nodiscard]] const Operation* operation(QStringView name) const;

    // Without a converter the reply reaches the token unchanged.
    void setResultConverter(ResultConverter converter) { m_converter = std::move(converter); }

    void setSource(QString source) { m_source = std::move(source); }
    [[nodiscard]] const QString& source() const { return m_source; }
    void setDestination(QString destination) { m_destination = std::move(destination); }
    [[nodiscard]] const QString& destination() const { return m_destination; }
    // A new endpoint gets a new channel at the next call; calls in flight keep the old one.
    void setEndpoint(QString endpoint);
    [[nodiscard]] const QString& endpoint() const { return m_endpoint; }

    // Sends the arguments positionally and unchanged. An unknown operation, or no endpoint, answers
    // a token whose fault follows on the event loop.
    AsyncTokenPtr send(QStringView operationName, model::ValueList arguments = {});

    // How channels are made: unless a test or the installation says otherwise, the process's shared
    // HTTPS channel to the endpoint, so that every client of one gateway shares its ping and connections.
    static void setDefaultChannelFactory(ChannelFactory factory);
    // Uses this channel for the next calls instead of making one (a test's stand-in).
    void setChannel(std::unique_ptr<Channel> channel);

private:
    void deliver(const AsyncTokenPtr& token, const Operation& operation, Channel::Outcome outcome);
    static void deliverFaultLater(const AsyncTokenPtr& token, Fault fault);

    std::vector<Operation> m_operations;
    ResultConverter m_converter;
    QString m_source;
    QString m_destination;
    QString m_endpoint;
    std::optional<QString> m_clientId; // given by the gateway in its first acknowledgement
    std::shared_ptr<Channel> m_channel;
    std::vector<std::shared_ptr<Channel>> m_retiredChannels; // still answering their calls
    // Tells a channel's late answer whether this client still exists.
    std::shared_ptr<RemotingClient*> m_alive;
};

} // namespace platform::remoting
