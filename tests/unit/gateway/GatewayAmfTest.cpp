/*
 * Sends AMF packets over a real HTTPS connection to a gateway running in the test and checks the
 * packets that come back. request and remoting build the messages, and exchange encodes a packet,
 * posts it and decodes the reply. Each request carries a number that returns in the reply's
 * target, followed by onResult for an acknowledgement or onStatus for an error. Faults and delays
 * are scripted on the server before the exchange they should affect.
 */
#include "GatewayServer.h"

#include <QElapsedTimer>
#include <QStringBuilder>

#include <gtest/gtest.h>

#include "platform/remoting/AcknowledgeMessage.h"
#include "platform/remoting/AmfPacketCodec.h"
#include "platform/remoting/CommandMessage.h"
#include "platform/remoting/ErrorMessage.h"
#include "platform/remoting/RemotingMessage.h"
#include "support/RawHttpsClient.h"
#include "support/StandInGateway.h"

using gateway::testing::RawHttpsClient;
using gateway::testing::StandInGateway;
using platform::model::Value;
using platform::model::ValueObject;
using namespace platform::remoting;
using namespace Qt::StringLiterals;

namespace {

// The second field is the address the reply goes to: with n = 2 the answer's target is
// "/2/onResult" or "/2/onStatus". The message itself travels as the single element of a list.
AmfMessage request(const Value& message, int n)
{
    return {u"null"_s, u"/%1"_s.arg(n), Value::list({message})};
}

// The message id is made from the operation, for example "MSG-getDatos", so a test can predict the
// reply's correlationId. Two calls of one operation in the same packet would share an id.
RemotingMessage remoting(const QString& destination, const QString& operation, platform::model::ValueList body)
{
    RemotingMessage m;
    m.destination = destination;
    m.source = destination;
    m.operation = operation;
    m.body = std::move(body);
    m.messageId = u"MSG-"_s + operation;
    return m;
}

class GatewayAmf : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The gateway must be listening first, because the client connects to the port it reports.
        ASSERT_TRUE(m_gateway.started()) << m_gateway.error().toStdString();
        ASSERT_TRUE(m_client.connectTo(m_gateway.server().port()));
    }

    // Posts the packet and reads the reply packet back.
    AmfPacket exchange(const AmfPacket& packet)
    {
        const auto bytes = AmfPacketCodec::encode(packet);
        EXPECT_TRUE(bytes.ok()) << bytes.error().toStdString();
        // The request is written by hand, so the length must be that of the encoded bytes, and the
        // empty line must separate the headers from them.
        m_client.send("POST /Kestra/gateway.php HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/x-amf\r\n"
                      "Content-Length: "
            + QByteArray::number(bytes->size()) + "\r\n\r\n" + *bytes);
        const auto response = m_client.read();
        EXPECT_EQ(response.status, 200) << response.body.toStdString();
        EXPECT_TRUE(response.head.contains("application/x-amf"));
        auto reply = AmfPacketCodec::decode(response.body);
        EXPECT_TRUE(reply.ok()) << reply.error().toStdString();
        // ASSERT macros need a void function, so a failed decode is recorded above and an empty
        // packet returned. The caller's check of the message count then stops the test.
        return reply.ok() ? *reply : AmfPacket {};
    }

    // Declared before the client so that it is destroyed after it, and the connection ends while
    // the gateway still exists.
    StandInGateway m_gateway;
    RawHttpsClient m_client;
};

} // namespace

TEST_F(GatewayAmf, AnswersThePingWithTheClientsId)
{
    AmfPacket packet;
    packet.messages.push_back(request(CommandMessage::clientPing(u"PING-1"_s).toValue(), 1));
    const AmfPacket reply = exchange(packet);
    ASSERT_EQ(reply.messages.size(), 1u);
    EXPECT_EQ(reply.messages[0].targetUri, u"/1/onResult"_s);
    const auto ack = AcknowledgeMessage::fromValue(reply.messages[0].body);
    ASSERT_TRUE(ack.ok()) << ack.error().toStdString();
    EXPECT_EQ(ack->correlationId, u"PING-1"_s);
    ASSERT_TRUE(ack->clientId.has_value());
    EXPECT_FALSE(ack->clientId->isEmpty());
    // The client's id comes back twice, as a field and as the DSId header, and both must agree.
    EXPECT_EQ(ack->headers.value(u"DSId").toText(), *ack->clientId);
}

TEST_F(GatewayAmf, AnswersEachRemotingMessageOfAPacketAndRecordsIt)
{
    AmfPacket packet;
    // The two calls differ in destination, operation and argument count, so swapped replies or
    // records would show.
    packet.messages.push_back(
        request(remoting(u"Sucursal"_s, u"getSucursalEmpresa"_s, {Value(u"0815"_s), Value(u"0"_s)}).toValue(), 1));
    packet.messages.push_back(request(remoting(u"Cheques"_s, u"getDatos"_s, {}).toValue(), 2));
    const AmfPacket reply = exchange(packet);
    ASSERT_EQ(reply.messages.size(), 2u);
    EXPECT_EQ(reply.messages[0].targetUri, u"/1/onResult"_s);
    // GatewayOperationsTest lists getDatos as not offered. That is still a result and not a fault,
    // hence onResult.
    EXPECT_EQ(reply.messages[1].targetUri, u"/2/onResult"_s);
    const auto branches = AcknowledgeMessage::fromValue(reply.messages[0].body);
    ASSERT_TRUE(branches.ok());
    EXPECT_EQ(branches->correlationId, u"MSG-getSucursalEmpresa"_s);
    // The list is fetched after a type check, so an answer of another type fails at the assertion
    // with its description rather than at the size check.
    const auto list = branches->body.isList() ? branches->body.asList() : nullptr;
    ASSERT_NE(list, nullptr) << branches->body.describe().toStdString();
    EXPECT_EQ(list->size(), 3u);

    const auto& calls = m_gateway.server().receivedCalls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].destination, u"Sucursal"_s);
    EXPECT_EQ(calls[0].operation, u"getSucursalEmpresa"_s);
    ASSERT_EQ(calls[0].arguments.size(), 2u);
    EXPECT_EQ(calls[0].arguments[0].toText(), u"0815"_s);
    EXPECT_EQ(calls[1].operation, u"getDatos"_s);
}

TEST_F(GatewayAmf, AnswersAnErrorMessageForWhatItCannotReadAndGoesOn)
{
    // Three messages fail at different depths: an object of an unknown class, a body that is no
    // message, and a proper message for an unknown destination. The fourth is valid and must be
    // answered although the others failed.
    auto stranger = std::make_shared<ValueObject>(u"com.example.Unknown"_s);
    stranger->insert(u"x"_s, Value(1));
    AmfPacket packet;
    packet.messages.push_back(request(Value(stranger), 1));
    packet.messages.push_back(request(Value(u"just text"_s), 2));
    packet.messages.push_back(request(remoting(u"Nada"_s, u"nada"_s, {}).toValue(), 3));
    // Nobody is signed in as this user, but a refused logout is a result code and not a fault, so
    // onResult is expected.
    packet.messages.push_back(request(remoting(u"MyLogin"_s, u"logoutUser"_s, {Value(u"nadie"_s)}).toValue(), 4));
    const AmfPacket reply = exchange(packet);
    ASSERT_EQ(reply.messages.size(), 4u);
    // Index 0 belongs to request 1, so the targets run from "/1/onStatus" to "/3/onStatus".
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(reply.messages[i].targetUri, u"/%1/onStatus"_s.arg(i + 1));
        const auto error = ErrorMessage::fromValue(reply.messages[i].body);
        ASSERT_TRUE(error.ok()) << error.error().toStdString();
        EXPECT_FALSE(error->faultCode.isEmpty());
        EXPECT_FALSE(error->faultString.isEmpty());
    }
    EXPECT_EQ(ErrorMessage::fromValue(reply.messages[2].body)->faultCode, u"Server.ResourceUnavailable"_s);
    EXPECT_EQ(reply.messages[3].targetUri, u"/4/onResult"_s);
}

TEST_F(GatewayAmf, SendsAScriptedFaultAsAnErrorMessage)
{
    // The script is keyed by the operation's name alone, without the destination, and must be set
    // before the packet is sent.
    m_gateway.server().scriptFault(u"getDatos"_s, u"Server.Busy"_s, u"Ocupado"_s);
    AmfPacket packet;
    packet.messages.push_back(request(remoting(u"Cheques"_s, u"getDatos"_s, {}).toValue(), 1));
    const AmfPacket reply = exchange(packet);
    ASSERT_EQ(reply.messages.size(), 1u);
    const auto error = ErrorMessage::fromValue(reply.messages[0].body);
    ASSERT_TRUE(error.ok());
    EXPECT_EQ(error->faultCode, u"Server.Busy"_s);
    EXPECT_EQ(error->faultString, u"Ocupado"_s);
    // Even a scripted fault must name the request it answers, or a client could not match the two.
    EXPECT_EQ(error->correlationId, u"MSG-getDatos"_s);
}

TEST_F(GatewayAmf, HoldsAScriptedDelayBeforeTheReply)
{
    m_gateway.server().scriptDelay(u"getDatos"_s, 150);
    AmfPacket packet;
    packet.messages.push_back(request(remoting(u"Cheques"_s, u"getDatos"_s, {}).toValue(), 1));
    // The clock starts before the request is sent, so the measured time includes the whole delay.
    // There is no upper bound, since that would depend on the machine's load.
    QElapsedTimer clock;
    clock.start();
    const AmfPacket reply = exchange(packet);
    EXPECT_GE(clock.elapsed(), 150);
    EXPECT_EQ(reply.messages.size(), 1u);
}
