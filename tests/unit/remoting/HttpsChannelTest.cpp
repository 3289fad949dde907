/*
 * Sends calls through a RemotingClient and an HttpsChannel to a server run by the test, and checks
 * both what the caller gets and what the server saw. A call goes out as an AMF packet after a
 * ping; the Gateway decodes and records it and makes a response, and the answer comes back through
 * the CallResponder into the fixture's results or faults. Tests wait by running the event loop
 * until enough answers have come. The TrustStore is shared by the whole process, so the test CA is
 * added before a channel is made and removed after each test. A channel's limits are set before it
 * is moved into the client.
 */
#include <QSslSocket>
#include <QTcpServer>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include "platform/net/TrustStore.h"
#include "platform/remoting/AmfPacketCodec.h"
#include "platform/remoting/CallResponder.h"
#include "platform/remoting/CommandMessage.h"
#include "platform/remoting/ErrorMessage.h"
#include "platform/remoting/HttpClientConnection.h"
#include "platform/remoting/HttpsChannel.h"
#include "platform/remoting/RemotingClient.h"
#include "support/InProcessNetwork.h"
#include "support/TestHttpsServer.h"

using namespace Qt::StringLiterals;
using namespace platform::remoting;
using platform::model::Value;
using platform::net::TrustStore;

namespace {

// An upper bound, not a delay: a wait ends as soon as its condition holds, so a large value costs
// time only when a test fails.
constexpr int kWaitMs = 10000;

// The target is the caller's own response URI with the kind added, such as "/1/onResult" for "/1".
// The channel matches the reply to its call by it: the row ReplyForAnotherCall answers to "/99"
// and becomes a fault.
QByteArray replyPacket(const QString& responseUri, const QString& kind, const Value& message)
{
    AmfPacket packet;
    packet.messages.push_back({responseUri + u'/' + kind, u"null"_s, message});
    return AmfPacketCodec::encode(packet).value();
}

// A reply head, for replies the tests frame by hand.
QByteArray head(const QByteArray& fields)
{
    // The fields must each end in CRLF, since the final CRLF here is the blank line. They also
    // choose the framing: with neither a length nor chunked coding, the body runs until the
    // connection closes.
    return "HTTP/1.1 200 OK\r\nContent-Type: application/x-amf\r\n" + fields + "\r\n";
}

// Writes `head` and then `total` body bytes as fast as the client reads them, holding little.
void stream(QSslSocket& socket, const QByteArray& head, qint64 total, bool chunked)
{
    socket.write(head);
    // The count is shared because the lambda is copied into the connection below and also called
    // directly, and it must outlive this function.
    auto sent = std::make_shared<qint64>(0);
    const auto more = [&socket, sent, total, chunked] {
        const QByteArray block(64 * 1024, 'x');
        // Tops up only while less than 256 KiB is waiting, counting both plain and encrypted
        // bytes, so about 320 KiB is the most that queues up. Without this check the whole 64 MiB
        // would be buffered in the test's own process.
        while (*sent < total && socket.encryptedBytesToWrite() + socket.bytesToWrite() < 256 * 1024) {
            // In chunked form the size line is hexadecimal, "10000" for 65,536 bytes. The closing
            // zero chunk is never written, so a chunked reply does not end by itself.
            socket.write(chunked ? QByteArray::number(block.size(), 16) + "\r\n" + block + "\r\n" : block);
            *sent += block.size();
        }
    };
    QObject::connect(&socket, &QSslSocket::encryptedBytesWritten, &socket, more);
    // The first round fills the buffer at once; the later ones run from the signal, as encrypted
    // bytes leave the socket.
    more();
}

// Writes `head` and then one byte of the body every 20 ms, for ever.
void drip(QSslSocket& socket, const QByteArray& head)
{
    socket.write(head);
    // The socket owns the timer, so the dripping stops when the socket is destroyed.
    auto* timer = new QTimer(&socket);
    QObject::connect(timer, &QTimer::timeout, &socket, [&socket] { socket.write("x"); });
    timer->start(20);
}

// The gateway's side: answers the ping with an id, and a call with what `answer` makes of it.
class Gateway
{
public:
    // Tests replace this to make calls fail. The default acknowledges the call and describes it in
    // the body, so "echo" with two arguments gives "echo of 2 arguments", which shows that the
    // operation and its arguments arrived.
    std::function<TestHttpsServer::Response(const RemotingMessage&, const QString& responseUri)> answer
        = [](const RemotingMessage& call, const QString& responseUri) {
              AcknowledgeMessage ack;
              ack.correlationId = call.messageId;
              // The client repeats this id in its later calls; the first call cannot have it yet.
              ack.clientId = u"CLIENT-7"_s;
              ack.body = Value(u"%1 of %2 arguments"_s.arg(call.operation).arg(call.body.size()));
              return TestHttpsServer::Response {200, replyPacket(responseUri, u"onResult"_s, ack.toValue())};
          };
    // A call is recorded before it is answered, so it counts even when the answer is a hang or a
    // closed connection.
    std::vector<RemotingMessage> calls;
    std::vector<CommandMessage> pings;

    TestHttpsServer::Response operator()(const TestHttpsServer::Request& request)
    {
        // A packet that does not decode, or does not hold exactly one message with a list as its
        // body, gets status 400. The order of the checks matters, as each one relies on the one
        // before.
        auto packet = AmfPacketCodec::decode(request.body);
        if (!packet || packet->messages.size() != 1 || !packet->messages[0].body.asList())
            return {400, "bad request", "text/plain"};
        const AmfMessage& message = packet->messages[0];
        const Value body = message.body.asList()->at(0);
        // The ping is tried first and does not pass through `answer`, so a test that makes calls
        // fail still gets a good ping and its failure falls on the call.
        if (auto ping = CommandMessage::fromValue(body)) {
            pings.push_back(*ping);
            AcknowledgeMessage ack;
            ack.correlationId = ping->messageId;
            // The channel takes its id from this header and sends it with the calls that follow.
            ack.headers.insert(u"DSId"_s, u"DS-1"_s);
            return {200, replyPacket(message.responseUri, u"onResult"_s, ack.toValue())};
        }
        auto call = RemotingMessage::fromValue(body);
        if (!call)
            return {400, "bad request", "text/plain"};
        calls.push_back(*call);
        return answer(*call, message.responseUri);
    }
};

// Members are destroyed in reverse order, so the client goes before the gateway and the server
// that it talks to.
class HttpsChannelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        useInProcessNetwork();
        // Read the system's CAs now: the tests time the calls, not the first read of the store.
        (void)TrustStore::instance().configuration();
        ASSERT_TRUE(server.listen());
        // The handler goes through the member at each request, so a test may replace
        // gateway.answer at any time, even between two calls.
        server.setHandler([this](const TestHttpsServer::Request& r) { return gateway(r); });
        client.setOperations({{u"echo"_s, ResultType::object()}});
        client.setDestination(u"Svc"_s);
        client.setSource(u"Svc"_s);
        responder.onResult().subscribe([this](const ResultEvent& e) { results.push_back(e.result); });
        responder.onFault().subscribe([this](const FaultEvent& e) { faults.push_back(e.fault); });
    }
    // Added CAs would otherwise stay for the next test in the process, and the test of an
    // untrusted issuer would then connect instead of being refused.
    void TearDown() override { TrustStore::instance().clearInstallationCaCertificates(); }

    // A channel of a process whose installation trusts the test CA.
    std::unique_ptr<HttpsChannel> trustingChannel(const QUrl& url)
    {
        // Tests that open two channels come here twice; the CA is added only the first time. It
        // must be in the store before the channel connects.
        if (TrustStore::instance().installationCaCertificates().isEmpty())
            TrustStore::instance().addCaCertificates(TestHttpsServer::caCertificates());
        return std::make_unique<HttpsChannel>(url);
    }

    // Counts results and faults together from the start of the test, not since the last wait:
    // after one answer, the next wait asks for 2. A fault also ends the wait, so tests check
    // afterwards which of the two came.
    bool waitForAnswers(std::size_t count)
    {
        return QTest::qWaitFor([&] { return results.size() + faults.size() >= count; }, kWaitMs);
    }

    TestHttpsServer server;
    Gateway gateway;
    RemotingClient client;
    CallResponder responder;
    std::vector<Value> results;
    std::vector<Fault> faults;
};

TEST_F(HttpsChannelTest, PingsOnceThenPostsEachCallOverOneVerifiedConnection)
{
    auto channel = trustingChannel(server.url());
    // The client takes ownership of the channel, so this pointer is good only while the client
    // keeps it.
    HttpsChannel* raw = channel.get();
    client.setChannel(std::move(channel));

    responder.setToken(client.send(u"echo", {Value(u"a"_s), Value(1)}));
    ASSERT_TRUE(waitForAnswers(1));
    // The streamed text is evaluated only when the assertion fails, so faults[0] is not touched
    // while the list is empty.
    ASSERT_TRUE(faults.empty()) << faults[0].faultString.toStdString() << faults[0].faultDetail.toStdString();
    EXPECT_EQ(results[0].toText(), u"echo of 2 arguments"_s);
    EXPECT_EQ(raw->dsId(), u"DS-1"_s);

    responder.setToken(client.send(u"echo"));
    ASSERT_TRUE(waitForAnswers(2));
    ASSERT_EQ(results.size(), 2u);

    ASSERT_EQ(gateway.pings.size(), 1u);
    EXPECT_EQ(gateway.pings[0].operation, CommandMessage::ClientPingOperation);
    // Before a server has given an id, the ping says "nil"; the calls after it carry the id from
    // the ping's answer.
    EXPECT_EQ(gateway.pings[0].headers.value(u"DSId").toText(), u"nil"_s);
    ASSERT_EQ(gateway.calls.size(), 2u);
    const RemotingMessage& first = gateway.calls[0];
    EXPECT_EQ(first.operation, u"echo"_s);
    EXPECT_EQ(first.destination, u"Svc"_s);
    EXPECT_EQ(first.source, u"Svc"_s);
    EXPECT_EQ(first.headers.value(u"DSId").toText(), u"DS-1"_s);
    EXPECT_TRUE(first.headers.contains(u"DSEndpoint"));
    // The client id comes with the first call's answer, so the first call goes without one and the
    // second has it.
    EXPECT_FALSE(first.clientId.has_value());
    EXPECT_EQ(gateway.calls[1].clientId, u"CLIENT-7"_s);

    // One ping and two calls make three requests, and a single connection carried them.
    ASSERT_EQ(server.requests().size(), 3u);
    for (const auto& request : server.requests()) {
        EXPECT_EQ(request.method, "POST");
        EXPECT_EQ(request.path, "/Kestra/gateway.php");
        EXPECT_EQ(request.headers.value("content-type"), "application/x-amf");
    }
    EXPECT_EQ(server.connectionCount(), 1);

    // Another channel to the same gateway introduces itself with the id this process was given.
    RemotingClient second;
    second.setOperations({{u"echo"_s, ResultType::object()}});
    second.setChannel(trustingChannel(server.url()));
    responder.setToken(second.send(u"echo"));
    // The third answer overall. This second channel sends its own ping, which makes two pings in
    // the list.
    ASSERT_TRUE(waitForAnswers(3));
    ASSERT_EQ(gateway.pings.size(), 2u);
    EXPECT_EQ(gateway.pings[1].headers.value(u"DSId").toText(), u"DS-1"_s);
}

TEST_F(HttpsChannelTest, ACertificateFromAnUntrustedIssuerIsRefused)
{
    // Built directly, not with trustingChannel(), so the store does not hold the test CA.
    client.setChannel(std::make_unique<HttpsChannel>(server.url()));
    responder.setToken(client.send(u"echo"));
    ASSERT_TRUE(waitForAnswers(1));
    ASSERT_EQ(faults.size(), 1u);
    EXPECT_EQ(faults[0].faultCode, QString::fromUtf16(faultcodes::SecurityError));
    // The handshake fails before any HTTP is sent, so not even the ping reaches the handler.
    EXPECT_TRUE(server.requests().empty());
}

TEST_F(HttpsChannelTest, TheDefaultCaSettingIsTrustedByNewChannels)
{
    // The function returns an error if there is one, so an empty return means that the file was
    // loaded.
    ASSERT_FALSE(platform::net::TrustStore::instance().addCaCertificatesFromFile(TestHttpsServer::caFile()));
    // A file that cannot be read reports an error and leaves the CA loaded above in place, as the
    // call below shows.
    EXPECT_TRUE(platform::net::TrustStore::instance().addCaCertificatesFromFile(u"/nonexistent/ca.pem"_s).has_value());
    // With an endpoint in place of a channel, the client gets its channel without the test's help,
    // so the trust must come from the store.
    client.setEndpoint(server.url().toString());
    responder.setToken(client.send(u"echo"));
    ASSERT_TRUE(waitForAnswers(1));
    EXPECT_TRUE(faults.empty());
    EXPECT_EQ(results.size(), 1u);
}

// Each way a call can fail reaches the token as a fault with its code.
struct FailureCase
{
    const char* name;
    std::function<TestHttpsServer::Response(const RemotingMessage&, const QString&)> answer;
    // Also compared as a pointer in the test, so a row must use the constant from faultcodes and
    // not a literal with the same text.
    const char16_t* code;
};

void PrintTo(const FailureCase& c, std::ostream* os)
{
    *os << c.name;
}

// WithParamInterface adds only the parameter. TestWithParam would bring in a second
// ::testing::Test base beside the one from HttpsChannelTest.
class HttpsChannelFailureTest : public HttpsChannelTest, public ::testing::WithParamInterface<FailureCase>
{ };

TEST_P(HttpsChannelFailureTest, BecomesAFault)
{
    gateway.answer = GetParam().answer;
    auto channel = trustingChannel(server.url());
    // Short, so that the row which never answers fails after 300 ms and not after the channel's
    // usual time-out.
    channel->setTransferTimeout(std::chrono::milliseconds(300));
    DecodeLimits limits;
    // 64 KiB lets the ping and small replies through, while the row with a 200 KiB body goes over
    // it.
    limits.maxPacketBytes = 64 * 1024;
    channel->setDecodeLimits(limits);
    // After the move `channel` is empty, so the settings have to come before this line.
    client.setChannel(std::move(channel));
    responder.setToken(client.send(u"echo"));
    ASSERT_TRUE(waitForAnswers(1));
    ASSERT_EQ(faults.size(), 1u);
    EXPECT_EQ(faults[0].faultCode, QString::fromUtf16(GetParam().code)) << faults[0].faultDetail.toStdString();
    EXPECT_FALSE(faults[0].faultString.isEmpty());
    // A transfer given up closes its connection; let that finish before the test ends.
    if (GetParam().code == faultcodes::RequestTimeout) {
        EXPECT_TRUE(QTest::qWaitFor([&] { return server.openConnections() == 0; }, kWaitMs));
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, HttpsChannelFailureTest,
    ::testing::Values(FailureCase {"HttpStatus500",
                          [](const RemotingMessage&, const QString&) {
                              return TestHttpsServer::Response {500, "oops", "text/plain"};
                          },
                          faultcodes::CallFailed},
        FailureCase {"MalformedReply",
            [](const RemotingMessage&, const QString&) {
                // The HTTP status is 200, so it is the body that has to make the call fail.
                return TestHttpsServer::Response {200, QByteArray::fromHex("0003000000010004")};
            },
            faultcodes::MalformedReply},
        FailureCase {"ReplyForAnotherCall",
            [](const RemotingMessage&, const QString&) {
                // A valid acknowledgement with the wrong target: it decodes, but belongs to no
                // waiting call.
                AcknowledgeMessage ack;
                return TestHttpsServer::Response {200, replyPacket(u"/99"_s, u"onResult"_s, ack.toValue())};
            },
            faultcodes::MalformedReply},
        FailureCase {"ReplyLargerThanTheLimit",
            [](const RemotingMessage&, const QString& uri) {
                AcknowledgeMessage ack;
                ack.body = Value::bytes(QByteArray(200 * 1024, 'x'));
                return TestHttpsServer::Response {200, replyPacket(uri, u"onResult"_s, ack.toValue())};
            },
            faultcodes::MalformedReply},
        // Read at once as malformed: the reply never ends, and the stall time-out would say "timed out".
        FailureCase {"BareLineFeedHead",
            [](const RemotingMessage&, const QString&) {
                TestHttpsServer::Response r;
                r.send = [](QSslSocket& socket) { socket.write("HTTP/1.1 200 OK\nContent-Length: 5\n\nhello"); };
                return r;
            },
            faultcodes::MalformedReply},
        FailureCase {"NoAnswerInTime",
            [](const RemotingMessage&, const QString&) {
                TestHttpsServer::Response r;
                r.hang = true;
                return r;
            },
            faultcodes::RequestTimeout},
        FailureCase {"ConnectionClosed",
            [](const RemotingMessage&, const QString&) {
                TestHttpsServer::Response r;
                r.close = true;
                return r;
            },
            faultcodes::ConnectFailed}),
    [](const auto& info) { return std::string(info.param.name); });

// The reply has HTTP status 200; what makes it a fault is the error message sent to "onStatus".
// The code, text, detail and root cause must reach the caller unchanged, accented letters
// included.
TEST_F(HttpsChannelTest, AnErrorMessageBecomesTheGatewaysFault)
{
    gateway.answer = [](const RemotingMessage& call, const QString& uri) {
        ErrorMessage error;
        error.correlationId = call.messageId;
        error.faultCode = u"Server.Processing"_s;
        error.faultString = u"Operación fallida"_s;
        error.faultDetail = u"detalle"_s;
        error.rootCause = Value(u"causa"_s);
        return TestHttpsServer::Response {200, replyPacket(uri, u"onStatus"_s, error.toValue())};
    };
    client.setChannel(trustingChannel(server.url()));
    responder.setToken(client.send(u"echo"));
    ASSERT_TRUE(waitForAnswers(1));
    ASSERT_EQ(faults.size(), 1u);
    EXPECT_EQ(faults[0].faultCode, u"Server.Processing"_s);
    EXPECT_EQ(faults[0].faultString, u"Operación fallida"_s);
    EXPECT_EQ(faults[0].faultDetail, u"detalle"_s);
    EXPECT_EQ(faults[0].rootCause.toText(), u"causa"_s);
}

TEST_F(HttpsChannelTest, ARefusedConnectionIsAFaultForEveryWaitingCall)
{
    // Listening on port 0 makes the system pick a free port. Once the server is closed again
    // nothing accepts connections there, so connecting is refused.
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost, 0));
    QUrl url = server.url();
    url.setPort(closed.serverPort());
    closed.close();
    client.setChannel(trustingChannel(url));
    // Both calls are sent before the event loop runs, so both are waiting when the connection
    // fails. The responder still reports the first call after it is given the second token.
    responder.setToken(client.send(u"echo"));
    responder.setToken(client.send(u"echo"));
    ASSERT_TRUE(waitForAnswers(2));
    ASSERT_EQ(faults.size(), 2u);
    EXPECT_EQ(faults[0].faultCode, QString::fromUtf16(faultcodes::ConnectFailed));
    EXPECT_EQ(faults[1].faultCode, QString::fromUtf16(faultcodes::ConnectFailed));
}

TEST_F(HttpsChannelTest, AClientDestroyedMidCallStopsItsTransfer)
{
    gateway.answer = [](const RemotingMessage&, const QString&) {
        TestHttpsServer::Response r;
        r.hang = true;
        return r;
    };
    {
        RemotingClient shortLived;
        shortLived.setOperations({{u"echo"_s, ResultType::object()}});
        shortLived.setChannel(trustingChannel(server.url()));
        responder.setToken(shortLived.send(u"echo"));
        // Waits until the gateway has the call, so that the client is destroyed with its transfer
        // really under way and not before it was sent.
        ASSERT_TRUE(QTest::qWaitFor([&] { return gateway.calls.size() == 1; }, kWaitMs));
    }
    // The aborted transfer closes its connection.
    EXPECT_TRUE(QTest::qWaitFor([&] { return server.openConnections() == 0; }, kWaitMs));
    // A call whose client is gone ends in silence: its token gets neither a result nor a fault.
    EXPECT_TRUE(results.empty());
    EXPECT_TRUE(faults.empty());
}

// The caller learns it twice: from the flag a screen reads, and from the text the log keeps.
bool mayHaveBeenReceived(const Fault& fault)
{
    // A mismatch is reported here but does not stop the test; the caller still gets the flag and
    // checks it against what it expects.
    EXPECT_EQ(fault.mayHaveArrived, fault.faultString.contains(u"may have received"_s))
        << fault.faultString.toStdString();
    return fault.mayHaveArrived;
}

// A gateway that read the call and closed: the call is not posted again, whether it went out on the
// connection the ping opened or on a new one, and the caller learns that it may have been received.
TEST_F(HttpsChannelTest, ACallCutOffAfterItWentOutIsPostedOnce)
{
    // The handler records the call before this closes the connection, so the gateway has read it
    // although the client gets no reply.
    gateway.answer = [](const RemotingMessage&, const QString&) {
        TestHttpsServer::Response r;
        r.close = true;
        return r;
    };
    client.setChannel(trustingChannel(server.url()));
    responder.setToken(client.send(u"echo"));
    ASSERT_TRUE(waitForAnswers(1));
    EXPECT_EQ(server.connectionCount(), 1); // the ping's, reused
    responder.setToken(client.send(u"echo"));
    ASSERT_TRUE(waitForAnswers(2));
    EXPECT_EQ(server.connectionCount(), 2); // a new one

    ASSERT_EQ(faults.size(), 2u);
    // Both calls, on the reused connection and on the new one, must report the same doubt.
    for (const Fault& fault : faults) {
        EXPECT_EQ(fault.faultCode, QString::fromUtf16(faultcodes::ConnectFailed));
        EXPECT_TRUE(mayHaveBeenReceived(fault)) << fault.faultString.toStdString();
    }
    // A later call is the next request: nothing was sent in between.
    gateway.answer = Gateway().answer;
    responder.setToken(client.send(u"echo"));
    ASSERT_TRUE(waitForAnswers(3));
    EXPECT_EQ(results.size(), 1u);
    // Three calls and one ping make four requests. A repeated post would raise both counts, and a
    // ping for each new connection would raise the second.
    ASSERT_EQ(gateway.calls.size(), 3u);
    EXPECT_EQ(server.requests().size(), 4u);
    EXPECT_NE(gateway.calls[0].messageId, gateway.calls[1].messageId);
}

// The server closed the kept-alive connection between two calls: the next call goes out once, on a
// new connection, and is answered.
TEST_F(HttpsChannelTest, AConnectionTheServerClosedWhileIdleIsNotUsedAgain)
{
    gateway.answer = [](const RemotingMessage& call, const QString& uri) {
        // The default answer from a fresh Gateway, sent in full; only then does the server close
        // the connection.
        TestHttpsServer::Response r = Gateway().answer(call, uri);
        r.closeAfter = true;
        return r;
    };
    client.setChannel(trustingChannel(server.url()));
    responder.setToken(client.send(u"echo"));
    ASSERT_TRUE(waitForAnswers(1));
    // The close must have happened before the next call, or that call could still be written to
    // the old connection.
    ASSERT_TRUE(QTest::qWaitFor([&] { return server.openConnections() == 0; }, kWaitMs));

    responder.setToken(client.send(u"echo"));
    ASSERT_TRUE(waitForAnswers(2));
    EXPECT_TRUE(faults.empty()) << faults[0].faultString.toStdString();
    EXPECT_EQ(results.size(), 2u);
    EXPECT_EQ(gateway.calls.size(), 2u);
    // One ping and two calls: the new connection does not bring a second ping.
    EXPECT_EQ(server.requests().size(), 3u);
    EXPECT_EQ(server.connectionCount(), 2);
}

TEST_F(HttpsChannelTest, ChunkedRepliesAreReadAndTheConnectionKept)
{
    gateway.answer = [](const RemotingMessage& call, const QString& uri) {
        // Takes only the packet from the default answer, because the head and the framing are
        // written by hand below.
        const QByteArray packet = Gateway().answer(call, uri).body;
        TestHttpsServer::Response r;
        // The packet is captured by value, since `send` is used after this handler has returned
        // and its locals are gone.
        r.send = [packet](QSslSocket& socket) {
            QByteArray out = head("Transfer-Encoding: chunked\r\n");
            // Cuts the packet into chunks of 7 bytes with a shorter last one, so 16 bytes go as 7,
            // 7 and 2. The ";piece" after each size is a chunk extension, which the client has to
            // skip.
            for (qsizetype at = 0; at < packet.size(); at += 7) {
                const QByteArray piece = packet.mid(at, 7);
                out += QByteArray::number(piece.size(), 16) + ";piece\r\n" + piece + "\r\n";
            }
            // The zero chunk and the blank line end the body without closing, so the second call
            // can use the same connection.
            socket.write(out + "0\r\n\r\n");
        };
        return r;
    };
    client.setChannel(trustingChannel(server.url()));
    responder.setToken(client.send(u"echo"));
    ASSERT_TRUE(waitForAnswers(1));
    responder.setToken(client.send(u"echo", {Value(1)}));
    ASSERT_TRUE(waitForAnswers(2));
    ASSERT_TRUE(faults.empty()) << faults[0].faultDetail.toStdString();
    ASSERT_EQ(results.size(), 2u);
    EXPECT_EQ(results[1].toText(), u"echo of 1 arguments"_s);
    EXPECT_EQ(server.connectionCount(), 1);
}

// The stall time-out never fires on a reply that keeps moving; the call's deadline ends it.
TEST_F(HttpsChannelTest, AReplyThatTricklesEndsAtTheCallDeadline)
{
    gateway.answer = [](const RemotingMessage&, const QString&) {
        TestHttpsServer::Response r;
        // At one byte every 20 ms, 100,000 bytes would take 2,000 seconds, so the reply cannot
        // complete within the deadline of 500 ms.
        r.send = [](QSslSocket& socket) { drip(socket, head("Content-Length: 100000\r\n")); };
        return r;
    };
    auto channel = trustingChannel(server.url());
    channel->setCallDeadline(std::chrono::milliseconds(500));
    client.setChannel(std::move(channel));
    responder.setToken(client.send(u"echo"));
    ASSERT_TRUE(waitForAnswers(1));
    ASSERT_EQ(faults.size(), 1u);
    EXPECT_EQ(faults[0].faultCode, QString::fromUtf16(faultcodes::RequestTimeout));
    EXPECT_TRUE(faults[0].faultDetail.contains(u"within 500 ms"_s)) << faults[0].faultDetail.toStdString();
    // The call went out in full and part of the reply came back, so the fault must not suggest
    // that the call can simply be repeated.
    EXPECT_TRUE(mayHaveBeenReceived(faults[0]));
    EXPECT_TRUE(QTest::qWaitFor([&] { return server.openConnections() == 0; }, kWaitMs));
}

// A reply far over the limit is given up as soon as it passes it: the client reads about the limit,
// not the 64 MB the server would send, however the reply is framed.
struct OversizeCase
{
    const char* name;
    QByteArray fields;
    // Must agree with `fields`: it tells stream() whether to put size lines around the blocks that
    // it writes.
    bool chunked;
};

void PrintTo(const OversizeCase& c, std::ostream* os)
{
    *os << c.name;
}

class HttpsChannelOversizeTest : public HttpsChannelTest, public ::testing::WithParamInterface<OversizeCase>
{ };

TEST_P(HttpsChannelOversizeTest, IsCutOffWithBoundedMemory)
{
    // The server has 64 times the client's limit to send. The bound checked below is 1,048,576 +
    // 65,536 + 4,096 = 1,118,208 bytes, so a client that read the reply to its end, or far past
    // the limit, would fail it.
    constexpr qint64 kServerBytes = 64 * 1024 * 1024;
    constexpr qint64 kLimit = 1024 * 1024;
    // A copy, which the nested lambdas copy again, because the reply is streamed after the handler
    // has returned.
    const OversizeCase c = GetParam();
    gateway.answer = [c](const RemotingMessage&, const QString&) {
        TestHttpsServer::Response r;
        r.send = [c](QSslSocket& socket) { stream(socket, head(c.fields), kServerBytes, c.chunked); };
        return r;
    };
    auto channel = trustingChannel(server.url());
    DecodeLimits limits;
    limits.maxPacketBytes = kLimit;
    channel->setDecodeLimits(limits);
    // Kept to ask for the byte count after the client has taken over the channel.
    HttpsChannel* raw = channel.get();
    client.setChannel(std::move(channel));
    responder.setToken(client.send(u"echo"));
    ASSERT_TRUE(waitForAnswers(1));
    ASSERT_EQ(faults.size(), 1u);
    EXPECT_EQ(faults[0].faultCode, QString::fromUtf16(faultcodes::MalformedReply));
    EXPECT_EQ(faults[0].faultString, u"The reply is too large"_s);
    // The limit, one read of the socket, and the ping's reply.
    EXPECT_LE(raw->bytesRead(), kLimit + 64 * 1024 + 4096);
    // Giving up must also close the connection; otherwise the rest of the reply would still be on
    // its way.
    EXPECT_TRUE(QTest::qWaitFor([&] { return server.openConnections() == 0; }, kWaitMs));
}

// The declared length equals kServerBytes, 64 * 1024 * 1024 = 67108864, and already shows in the
// head that the reply is too large. The other two framings announce no total, so there the client
// has to count what arrives.
INSTANTIATE_TEST_SUITE_P(Framings, HttpsChannelOversizeTest,
    ::testing::Values(OversizeCase {"DeclaredLength", "Content-Length: 67108864\r\n", false},
        OversizeCase {"Chunked", "Transfer-Encoding: chunked\r\n", true},
        OversizeCase {"UntilTheConnectionCloses", "Connection: close\r\n", false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(HttpsChannelTest, AReplyHeadOverItsLimitSaysSo)
{
    gateway.answer = [](const RemotingMessage&, const QString&) {
        TestHttpsServer::Response r;
        // The padding alone is 17 * 1024 = 17,408 bytes, over the 16,384 allowed for a head.
        r.send = [](QSslSocket& socket) { socket.write(head("X-Pad: " + QByteArray(17 * 1024, 'p') + "\r\n")); };
        return r;
    };
    client.setChannel(trustingChannel(server.url()));
    responder.setToken(client.send(u"echo"));
    ASSERT_TRUE(waitForAnswers(1));
    ASSERT_EQ(faults.size(), 1u);
    EXPECT_EQ(faults[0].faultString, u"The reply is too large"_s);
    EXPECT_TRUE(faults[0].faultDetail.contains(u"head over 16384 bytes"_s)) << faults[0].faultDetail.toStdString();
    // The detail must name the limit that was passed, the one for the head, and not this other
    // number.
    EXPECT_FALSE(faults[0].faultDetail.contains(u"33554432"_s));
}

// A server that answers a TLS hello in plain HTTP has no certificate to refuse: the connection failed.
TEST_F(HttpsChannelTest, AServerThatDoesNotSpeakTlsIsNoRefusedCertificate)
{
    QTcpServer plain;
    ASSERT_TRUE(plain.listen(QHostAddress::LocalHost, 0));
    QObject::connect(&plain, &QTcpServer::newConnection, &plain, [&] {
        QTcpSocket* socket = plain.nextPendingConnection();
        // Whatever the client sends first, here its TLS hello, is thrown away and answered in
        // plain text.
        QObject::connect(socket, &QIODevice::readyRead, socket, [socket] {
            socket->readAll();
            socket->write("HTTP/1.1 400 Bad Request\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
            socket->disconnectFromHost();
        });
    });
    QUrl url = server.url();
    url.setPort(plain.serverPort());
    client.setChannel(trustingChannel(url));
    responder.setToken(client.send(u"echo"));
    ASSERT_TRUE(waitForAnswers(1));
    ASSERT_EQ(faults.size(), 1u);
    EXPECT_EQ(faults[0].faultCode, QString::fromUtf16(faultcodes::ConnectFailed))
        << faults[0].faultDetail.toStdString();
    // Without a finished handshake no request was written, so the call cannot have arrived.
    EXPECT_FALSE(faults[0].mayHaveArrived);
}

// A server closes a connection that waited for its next request past its keep-alive time-out; a call
// written at that moment is lost unread, and its user cannot tell whether it went. So the client
// never writes on a connection idle for longer than its limit (its own, or short of what the server
// announced), and gives the connection up instead: the next call goes out on a new one.
struct KeepAliveCase
{
    const char* name;
    int serverClosesAfterMs; // 0: never
    // In seconds, as in the header, while the field above is in milliseconds.
    int serverAnnounces; // Keep-Alive: timeout=N; 0: nothing said
    std::chrono::milliseconds clientLimit;
    // The connections are counted from the start of the test, so a reused connection leaves the
    // number unchanged. With 0 the count is not checked.
    std::vector<std::pair<int, int>> gaps; // the wait before a call, and the connections opened by then (0: any)
};

void PrintTo(const KeepAliveCase& c, std::ostream* os)
{
    *os << c.name;
}

class HttpsChannelKeepAliveTest : public HttpsChannelTest, public ::testing::WithParamInterface<KeepAliveCase>
{ };

TEST_P(HttpsChannelKeepAliveTest, NoCallIsWrittenOnAConnectionIdlePastItsLimit)
{
    const KeepAliveCase& c = GetParam();
    server.setKeepAlive(c.serverClosesAfterMs, c.serverAnnounces);
    auto channel = trustingChannel(server.url());
    channel->setIdleLimit(c.clientLimit);
    client.setChannel(std::move(channel));
    responder.setToken(client.send(u"echo"));
    ASSERT_TRUE(waitForAnswers(1));
    std::size_t answers = 1;
    // The gap starts once the previous answer is in, so it is close to the time for which the
    // connection was idle.
    for (const auto& [gapMs, connections] : c.gaps) {
        QTest::qWait(gapMs);
        responder.setToken(client.send(u"echo"));
        ASSERT_TRUE(waitForAnswers(++answers));
        if (connections > 0) {
            EXPECT_EQ(server.connectionCount(), connections) << "after a gap of " << gapMs << " ms";
        }
    }
    // Puts the text of each fault in the test's output, which the counts below would not show.
    for (const Fault& fault : faults)
        ADD_FAILURE() << fault.faultString.toStdString() << " " << fault.faultDetail.toStdString();
    // The gaps and the first call before them. Equal counts on both sides mean that no call was
    // lost and none was posted twice.
    EXPECT_EQ(results.size(), c.gaps.size() + 1);
    EXPECT_EQ(gateway.calls.size(), c.gaps.size() + 1);
}

// AnnouncedTimeOut: 150 ms is under the limit of 500, so the first connection is reused; 700 is
// over it, so a second is opened; 100 reuses that one. OwnLimit does the same around 150 ms. In
// the last row the client's limit of 500 ms has passed well before the server closes at 1,000, so
// gaps just before, at and after that moment must all give results.
INSTANTIATE_TEST_SUITE_P(Servers, HttpsChannelKeepAliveTest,
    ::testing::Values(
        // timeout=1 leaves the client half a second.
        KeepAliveCase {"AnnouncedTimeOut", 0, 1, std::chrono::milliseconds(4000), {{150, 1}, {700, 2}, {100, 2}}},
        KeepAliveCase {"OwnLimit", 0, 0, std::chrono::milliseconds(150), {{50, 1}, {300, 2}}},
        // A server that closes exactly at its time-out, called around it.
        KeepAliveCase {
            "CallsAroundTheServersClose", 1000, 1, std::chrono::milliseconds(4000), {{990, 0}, {1000, 0}, {1010, 0}}}),
    [](const auto& info) { return std::string(info.param.name); });

// The smaller limit wins. A server that says 3 seconds gives 2,000 ms and one that says 2 gives
// 1,000, a second less each time; 1 second gives 500 ms, and 0 leaves no idle time at all. When
// the server says nothing, the client's own limit stands, as it does when it is already the
// shorter one. The last row checks that a huge number of seconds does not overflow on its way to
// milliseconds.
TEST(HttpClientConnectionIdleLimitTest, StopsShortOfWhatTheServerAnnounced)
{
    using std::chrono::milliseconds;
    const struct
    {
        milliseconds ours;
        std::optional<qint64> serverSeconds;
        milliseconds limit;
    } cases[] = {
        {milliseconds(4000), std::nullopt, milliseconds(4000)},
        {milliseconds(4000), 60, milliseconds(4000)},
        {milliseconds(4000), 5, milliseconds(4000)},
        {milliseconds(4000), 3, milliseconds(2000)},
        {milliseconds(4000), 2, milliseconds(1000)},
        {milliseconds(4000), 1, milliseconds(500)},
        {milliseconds(4000), 0, milliseconds(0)},
        {milliseconds(300), 2, milliseconds(300)},
        {milliseconds(4000), std::numeric_limits<qint64>::max() / 1000, milliseconds(4000)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(HttpClientConnection::idleLimitFor(c.ours, c.serverSeconds), c.limit)
            << c.ours.count() << " " << c.serverSeconds.value_or(-1);
}

// Clients of one endpoint share the process's channel: one ping, one connection.
TEST_F(HttpsChannelTest, ClientsOfOneEndpointShareOneChannel)
{
    // Added directly, because this test names endpoints and never calls trustingChannel().
    platform::net::TrustStore::instance().addCaCertificates(TestHttpsServer::caCertificates());
    RemotingClient other;
    other.setOperations({{u"echo"_s, ResultType::object()}});
    client.setEndpoint(server.url().toString());
    other.setEndpoint(server.url().toString());
    responder.setToken(client.send(u"echo"));
    const bool first = waitForAnswers(1);
    responder.setToken(other.send(u"echo"));
    const bool second = waitForAnswers(2);
    ASSERT_TRUE(first && second);
    EXPECT_EQ(results.size(), 2u);
    // The second client's call goes out without another ping, since the channel that both use has
    // already made one.
    EXPECT_EQ(gateway.pings.size(), 1u);
    EXPECT_EQ(server.connectionCount(), 1);
}

// The built-in endpoint is plain HTTP: the same request goes out on a TCP connection.
TEST_F(HttpsChannelTest, PostsOverPlainHttpToAnHttpEndpoint)
{
    QTcpServer plain;
    ASSERT_TRUE(plain.listen(QHostAddress::LocalHost, 0));
    QByteArray received;
    QObject::connect(&plain, &QTcpServer::newConnection, &plain, [&] {
        QTcpSocket* socket = plain.nextPendingConnection();
        // A request may arrive in several pieces, so the bytes are collected and checked again
        // after each one.
        QObject::connect(socket, &QIODevice::readyRead, socket, [&received, socket] {
            received += socket->readAll();
            const qsizetype end = received.indexOf("\r\n\r\n");
            // The 16 is the length of "Content-Length: ", and the value runs up to the next CR.
            // Before that header has arrived the number means nothing, but then `end` is still -1
            // and the check below fails.
            const qsizetype length
                = received.mid(received.indexOf("Content-Length: ") + 16).split('\r').value(0).toLongLong();
            // Answers once the body is complete: with the blank line found at 200 and a length of
            // 300, the request is whole at 200 + 4 + 300 = 504 bytes.
            if (end > 0 && received.size() == end + 4 + length)
                socket->write("HTTP/1.1 503 Service Unavailable\r\nContent-Length: 0\r\n\r\n");
        });
    });
    client.setChannel(
        std::make_unique<HttpsChannel>(QUrl(u"http://127.0.0.1:%1/Trunel/gateway.php"_s.arg(plain.serverPort()))));
    responder.setToken(client.send(u"echo"));
    ASSERT_TRUE(waitForAnswers(1));
    ASSERT_EQ(faults.size(), 1u);
    EXPECT_EQ(faults[0].faultCode, QString::fromUtf16(faultcodes::CallFailed));
    // This server refuses the very first request, the ping, and the waiting call gets that status
    // as its fault.
    EXPECT_EQ(faults[0].faultString, u"HTTP status 503"_s);
    EXPECT_TRUE(received.startsWith("POST /Trunel/gateway.php HTTP/1.1\r\n")) << received.left(200).toStdString();
    // The port belongs in the Host field because it is not the default one for HTTP.
    EXPECT_TRUE(
        received.contains(QByteArray("\r\nHost: 127.0.0.1:" + QByteArray::number(plain.serverPort()) + "\r\n")));
    EXPECT_TRUE(received.contains("\r\nContent-Type: application/x-amf\r\n"));
}

} // namespace
