/*
 * Runs an HttpsServer on a free port and talks to it over TLS, checking the order of replies,
 * refusals, the shared limit on bodies still arriving and the pause in reading when a client
 * leaves its replies unread. A request that passes the server's checks goes to a handler together
 * with a Respond callback, which may be called at once or kept for later. Waits go through
 * QTest::qWaitFor, which keeps the event loop running so that the sockets can make progress
 * meanwhile.
 */
#include "HttpsServer.h"

#include <memory>
#include <optional>
#include <vector>

#include <QTest>

#include <QStringBuilder>

#include <gtest/gtest.h>

#include "support/RawHttpsClient.h"
#include "support/TestCertificates.h"

using gateway::HttpConnection;
using gateway::HttpReply;
using gateway::HttpRequest;
using gateway::HttpsServer;
using gateway::testing::RawHttpsClient;
using gateway::testing::TestCertificates;

namespace {

// Lines in extra must each end in \r\n, since Content-Length follows them directly.
QByteArray post(const QByteArray& path, const QByteArray& body, const QByteArray& extra = {})
{
    return "POST " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" + extra
        + "Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body;
}

// For tests outside the fixture. A failed load is recorded and comes back as an empty optional, so
// callers must assert the result before they dereference it.
std::optional<QSslConfiguration> testIdentity()
{
    QString error;
    auto tls = HttpsServer::loadIdentity(TestCertificates::certFile(), TestCertificates::keyFile(), error);
    EXPECT_TRUE(tls) << error.toStdString();
    return tls;
}

// The path served and small limits.
HttpsServer::Options testOptions()
{
    HttpsServer::Options options;
    options.path = "/Kestra/gateway.php";
    options.limits = {.maxHeaderBytes = 4096, .maxBodyBytes = 1024};
    return options;
}

class HttpsServerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QString error;
        auto tls = HttpsServer::loadIdentity(TestCertificates::certFile(), TestCertificates::keyFile(), error);
        ASSERT_TRUE(tls) << error.toStdString();
        const HttpsServer::Options options = testOptions();
        m_server = std::make_unique<HttpsServer>(
            *tls, options, [this](const HttpRequest& request, HttpConnection::Respond respond) {
                // Noted before any reply, so an empty m_bodies proves that a refused request never
                // reached the handler.
                m_bodies.push_back(request.body);
                // Read anew for each request, so a test has to set it before it sends.
                if (m_holdReplies)
                    m_held.push_back(std::move(respond));
                else
                    respond({200, "application/x-amf", "echo:" + request.body});
            });
        // Port 0 lets the system choose a free port, which port() gives afterwards; listen()
        // returns an error only on failure.
        ASSERT_FALSE(m_server->listen(0).has_value());
        ASSERT_NE(m_server->port(), 0);
    }

    std::unique_ptr<RawHttpsClient> connected()
    {
        auto client = std::make_unique<RawHttpsClient>();
        EXPECT_TRUE(client->connectTo(m_server->port()));
        return client;
    }

    // Declared first and so destroyed last: callbacks still in m_held go away while the server
    // exists.
    std::unique_ptr<HttpsServer> m_server;
    std::vector<QByteArray> m_bodies;
    bool m_holdReplies = false;
    std::vector<HttpConnection::Respond> m_held;
};

} // namespace

TEST_F(HttpsServerTest, AnswersSeveralRequestsOnOneConnection)
{
    auto client = connected();
    client->send(post("/Kestra/gateway.php", "one"));
    auto first = client->read();
    // The query is dropped before the path is compared, so this request is served as well.
    client->send(post("/Kestra/gateway.php?x", "two"));
    auto second = client->read();
    EXPECT_EQ(first.status, 200);
    EXPECT_EQ(first.body, "echo:one");
    EXPECT_FALSE(first.closed);
    EXPECT_EQ(second.body, "echo:two");
    EXPECT_TRUE(client->isConnected());
    // Still one connection after two requests, so the second did not open its own.
    EXPECT_EQ(m_server->openConnections(), 1);
}

TEST_F(HttpsServerTest, AnswersPipelinedRequestsInOrderEvenWhenRepliesComeLater)
{
    m_holdReplies = true;
    auto client = connected();
    // Both requests leave in a single send, so the server has the second at hand while the first
    // is unanswered.
    client->send(post("/Kestra/gateway.php", "a") + post("/Kestra/gateway.php", "b"));
    ASSERT_TRUE(QTest::qWaitFor([this] { return !m_held.empty(); }, 10'000));
    // The second request is not read before the first is answered.
    EXPECT_EQ(m_bodies.size(), 1u);
    m_held[0]({200, {}, "A"});
    EXPECT_EQ(client->read().body, "A");
    ASSERT_TRUE(QTest::qWaitFor([this] { return m_held.size() == 2; }, 10'000));
    // Once this is sent, both requests have their answers, so the repeated call on the first
    // callback has no request left to belong to.
    m_held[1]({200, {}, "B"});
    m_held[0]({200, {}, "late duplicate"}); // ignored
    EXPECT_EQ(client->read().body, "B");
}

TEST_F(HttpsServerTest, RefusesOtherPathsAndMethodsButKeepsTheConnection)
{
    auto client = connected();
    // The server has to read past the refused body "x"; otherwise that byte would become the start
    // of the next request on this connection.
    client->send(post("/Trunel/gateway.php", "x"));
    EXPECT_EQ(client->read().status, 404);
    client->send("GET /Kestra/gateway.php HTTP/1.1\r\nHost: a\r\n\r\n");
    const auto got = client->read();
    EXPECT_EQ(got.status, 405);
    // HTTP asks a 405 reply to name the methods that are allowed.
    EXPECT_TRUE(got.head.contains("Allow: POST"));
    EXPECT_TRUE(m_bodies.empty());
    client->send(post("/Kestra/gateway.php", "ok"));
    EXPECT_EQ(client->read().status, 200);
}

TEST_F(HttpsServerTest, RefusesAnOversizeRequestBeforeItsBodyAndStaysUp)
{
    auto client = connected();
    // The body is announced but never sent, so the refusal must rest on the length alone, 1025
    // against a limit of 1024.
    client->send("POST /Kestra/gateway.php HTTP/1.1\r\nContent-Length: 1025\r\n\r\n");
    const auto refused = client->read();
    EXPECT_EQ(refused.status, 413);
    EXPECT_TRUE(refused.closed);
    EXPECT_TRUE(m_bodies.empty());

    auto next = connected();
    // Exactly at the limit, which still passes.
    next->send(post("/Kestra/gateway.php", QByteArray(1024, 'x')));
    EXPECT_EQ(next->read().status, 200);
}

TEST_F(HttpsServerTest, ClosesAfterAMalformedRequestAndStaysUp)
{
    auto client = connected();
    // The length is given because the text starts with a zero byte: 2 + 7 + 4 = 13.
    client->send(QByteArray("\x00\x03garbage\r\n\r\n", 13));
    const auto refused = client->read();
    EXPECT_EQ(refused.status, 400);
    EXPECT_TRUE(refused.closed);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !client->isConnected(); }, 10'000));
    // The server must also forget the connection, not just close it; otherwise its count would
    // grow with each bad client.
    EXPECT_TRUE(QTest::qWaitFor([this] { return m_server->openConnections() == 0; }, 10'000));

    auto next = connected();
    next->send(post("/Kestra/gateway.php", "still here", "Connection: close\r\n"));
    const auto answered = next->read();
    EXPECT_EQ(answered.body, "echo:still here");
    EXPECT_TRUE(answered.closed);
}

TEST_F(HttpsServerTest, ClientWithoutTheCaCannotConnect)
{
    QSslSocket socket;
    socket.connectToHostEncrypted(QStringLiteral("127.0.0.1"), m_server->port());
    bool failed = false;
    // The slot only notes the error. As it does not call ignoreSslErrors(), QSslSocket gives up
    // the handshake. Nothing is missed by connecting it this late, since the errors arrive once
    // the event loop runs.
    QObject::connect(&socket, &QSslSocket::sslErrors, &socket, [&failed](const QList<QSslError>&) { failed = true; });
    EXPECT_TRUE(QTest::qWaitFor([&] { return failed || socket.isEncrypted(); }, 10'000));
    EXPECT_TRUE(failed);
    EXPECT_FALSE(socket.isEncrypted());
}

TEST(HttpsServerBudget, RefusesABodyThatWouldGoPastWhatAllArrivingRequestsMayHold)
{
    const auto tls = testIdentity();
    ASSERT_TRUE(tls);
    HttpsServer::Options options = testOptions();
    // Room for one body of 1000 bytes but not for two, although each is under the limit of 1024
    // for a single request.
    options.maxHeldBodyBytes = 1500;
    HttpsServer server(*tls, options, [](const HttpRequest& request, HttpConnection::Respond respond) {
        respond({200, {}, QByteArray::number(request.body.size())});
    });
    ASSERT_FALSE(server.listen(0).has_value());
    const QByteArray head = "POST /Kestra/gateway.php HTTP/1.1\r\nContent-Length: 1000\r\n\r\n";

    RawHttpsClient first;
    ASSERT_TRUE(first.connectTo(server.port()));
    first.send(head + QByteArray(10, 'a'));
    // Only 10 body bytes were sent, yet 1000 are counted: the announced length is reserved as soon
    // as the head is read.
    ASSERT_TRUE(QTest::qWaitFor([&] { return server.heldBodyBytes() == 1000; }, 10'000));

    RawHttpsClient second;
    ASSERT_TRUE(second.connectTo(server.port()));
    second.send(head);
    const auto refused = second.read();
    EXPECT_EQ(refused.status, 503);
    EXPECT_TRUE(refused.closed);

    // Once the first body is whole, its share is free again.
    first.send(QByteArray(990, 'a'));
    EXPECT_EQ(first.read().body, "1000");
    EXPECT_EQ(server.heldBodyBytes(), 0);
    // Asks for the same 1000 bytes that the second client was refused, and now gets them.
    RawHttpsClient third;
    ASSERT_TRUE(third.connectTo(server.port()));
    third.send(head + QByteArray(1000, 'c'));
    EXPECT_EQ(third.read().status, 200);
}

TEST(HttpsServerBackPressure, StopsReadingFromAClientThatLeavesItsRepliesUnreadAndGoesOnWhenItReads)
{
    const auto tls = testIdentity();
    ASSERT_TRUE(tls);
    HttpsServer::Options options = testOptions();
    // Declared before the server, whose handler holds a reference to it, so it outlives the
    // server.
    int handled = 0;
    HttpsServer server(*tls, options, [&handled](const HttpRequest& request, HttpConnection::Respond respond) {
        ++handled;
        // Far more reply than request, so that unread replies pile up past every buffer on the way.
        respond({200, {}, request.body + QByteArray(256 * 1024, '.')});
    });
    ASSERT_FALSE(server.listen(0).has_value());

    // A plain QSslSocket is used here because the test has to limit how much the client reads.
    QSslSocket client;
    QSslConfiguration config = client.sslConfiguration();
    config.setCaCertificates(TestCertificates::ca());
    client.setSslConfiguration(config);
    client.setReadBufferSize(16 * 1024); // reads nothing more until the test takes it
    client.connectToHostEncrypted(QStringLiteral("127.0.0.1"), server.port());
    ASSERT_TRUE(QTest::qWaitFor([&] { return client.isEncrypted(); }, 10'000));
    constexpr int kRequests = 100; // 25 MB of replies
    // Numbers are padded to four digits, so that all replies have the same size and each can be
    // matched with its request.
    for (int i = 0; i < kRequests; ++i)
        client.write(post("/Kestra/gateway.php", QByteArray::number(i).rightJustified(4, '0')));
    // Waits for something that must not happen: if the server went on reading while no reply is
    // taken, all 100 requests would be handled within these two seconds.
    EXPECT_FALSE(QTest::qWaitFor([&] { return handled == kRequests; }, 2'000));
    EXPECT_LT(handled, kRequests);

    // 0 lifts the limit, so the client takes data from the network again and the server can go on.
    client.setReadBufferSize(0);
    QByteArray received;
    int replies = 0;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            received += client.readAll();
            // Cuts off one whole reply per turn. The body is 4 + 262144 bytes, and end + 4 skips
            // the blank line after the head. If part of the body is still due, the loop stops and
            // the next poll tries again with more data. The filler is all dots, so it cannot be
            // taken for the end of a head.
            for (qsizetype end; (end = received.indexOf("\r\n\r\n")) >= 0;) {
                constexpr qsizetype kBody = 4 + 256 * 1024;
                if (received.size() < end + 4 + kBody)
                    break;
                EXPECT_EQ(received.mid(end + 4, 4), QByteArray::number(replies).rightJustified(4, '0'));
                received.remove(0, end + 4 + kBody);
                ++replies;
            }
            return replies == kRequests;
        },
        60'000));
    // The pause lost no request and handled none twice.
    EXPECT_EQ(handled, kRequests);
}
