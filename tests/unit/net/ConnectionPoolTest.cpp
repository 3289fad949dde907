#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include "platform/net/TrustStore.h"
#include "platform/net/module/ConnectionPool.h"
#include "platform/remoting/HttpClientConnection.h"
#include "support/TestHttpsServer.h"

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using platform::net::ConnectionPool;
using platform::net::HttpReply;
using platform::net::PostRequest;
using platform::net::TransportError;
using platform::net::TransportFailure;
using platform::net::TransportOutcome;
using platform::net::TrustStore;
using platform::remoting::HttpClientConnection;

namespace {

constexpr int kWaitMs = 10'000;

// A plain HTTP server that answers every request with `reply`, and can then close the connection
// after `closeAfter`.
class Server
{
public:
    QByteArray reply = "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok";
    std::optional<std::chrono::milliseconds> closeAfter;
    int connections = 0;

    Server()
    {
        EXPECT_TRUE(m_server.listen(QHostAddress::LocalHost, 0));
        QObject::connect(&m_server, &QTcpServer::newConnection, &m_server, [this] {
            QTcpSocket* socket = m_server.nextPendingConnection();
            ++connections;
            auto buffer = std::make_shared<QByteArray>();
            QObject::connect(socket, &QIODevice::readyRead, socket, [this, socket, buffer] {
                *buffer += socket->readAll();
                if (!buffer->endsWith("\r\n\r\nhi"))
                    return;
                buffer->clear();
                socket->write(reply);
                if (closeAfter)
                    QTimer::singleShot(*closeAfter, socket, [socket] { socket->disconnectFromHost(); });
            });
        });
    }

    [[nodiscard]] QUrl url() const { return QUrl(u"http://127.0.0.1:%1/gateway"_s.arg(m_server.serverPort())); }

private:
    QTcpServer m_server;
};

PostRequest request(std::chrono::milliseconds idleLimit = 4000ms)
{
    PostRequest r;
    r.body = "hi";
    r.idleLimit = idleLimit;
    r.stallTimeout = 5000ms;
    return r;
}

// Posts and waits for the answer; counts how often it came.
struct Post
{
    std::vector<TransportOutcome> outcomes;

    Post(ConnectionPool& pool, PostRequest r)
    {
        pool.post(std::move(r), [this](TransportOutcome outcome, qint64) { outcomes.push_back(std::move(outcome)); });
        EXPECT_TRUE(QTest::qWaitFor([&] { return !outcomes.empty(); }, kWaitMs));
    }
};

qsizetype openConnections(const ConnectionPool& pool)
{
    return pool.findChildren<HttpClientConnection*>().size();
}

struct IdleEndCase
{
    const char* name;
    std::chrono::milliseconds idleLimit;
    std::optional<std::chrono::milliseconds> serverCloses;
    bool ownerCloses;
};

class ConnectionPoolIdleEndTest : public ::testing::TestWithParam<IdleEndCase>
{ };

// However a kept connection ends while idle, the pool lets it go then, not when the next request
// comes; that request opens a new connection.
TEST_P(ConnectionPoolIdleEndTest, LetsTheConnectionGoWhenItEnds)
{
    const IdleEndCase& c = GetParam();
    Server server;
    server.closeAfter = c.serverCloses;
    ConnectionPool pool(server.url(), "application/x-amf");

    Post first(pool, request(c.idleLimit));
    ASSERT_EQ(first.outcomes.size(), 1u);
    ASSERT_TRUE(std::holds_alternative<HttpReply>(first.outcomes[0]));
    if (c.ownerCloses)
        pool.closeIdleConnections();
    EXPECT_TRUE(QTest::qWaitFor([&] { return openConnections(pool) == 0; }, kWaitMs));

    Post second(pool, request(c.idleLimit));
    ASSERT_EQ(second.outcomes.size(), 1u);
    ASSERT_TRUE(std::holds_alternative<HttpReply>(second.outcomes[0]));
    EXPECT_EQ(std::get<HttpReply>(second.outcomes[0]).body, "ok");
    EXPECT_EQ(server.connections, 2);
    EXPECT_EQ(openConnections(pool), 1);
}

INSTANTIATE_TEST_SUITE_P(Ends, ConnectionPoolIdleEndTest,
    ::testing::Values(IdleEndCase {"ClosedByItsOwner", 4000ms, std::nullopt, true},
        IdleEndCase {"ClosedByTheServer", 4000ms, 50ms, false},
        IdleEndCase {"PastItsIdleLimit", 100ms, std::nullopt, false}),
    [](const ::testing::TestParamInfo<IdleEndCase>& info) { return std::string(info.param.name); });

// A connection that fails is let go too, once its one answer is out, and the next request is
// answered over a new one.
TEST(ConnectionPoolTest, AFailedConnectionAnswersOnceAndIsLetGo)
{
    struct Case
    {
        const char* name;
        QByteArray reply;
        bool refused;
        TransportFailure failure;
        bool written;
    };
    const Case cases[] = {
        {"refused", {}, true, TransportFailure::Connect, false},
        {"closed mid-reply", "HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nok", false, TransportFailure::Lost, true},
        {"malformed", "HTTP/1.1 200 OK\nContent-Length: 2\n\nok", false, TransportFailure::Malformed, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Server server;
        server.reply = c.reply;
        server.closeAfter = 0ms;
        QUrl url = server.url();
        if (c.refused) {
            QTcpServer probe; // a port nothing listens on
            ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
            url.setPort(probe.serverPort());
        }
        ConnectionPool pool(url, "application/x-amf");
        Post post(pool, request());
        QTest::qWait(50);
        ASSERT_EQ(post.outcomes.size(), 1u);
        const auto* error = std::get_if<TransportError>(&post.outcomes[0]);
        ASSERT_NE(error, nullptr);
        EXPECT_EQ(error->failure, c.failure);
        EXPECT_EQ(error->requestWritten, c.written);
        EXPECT_TRUE(QTest::qWaitFor([&] { return openConnections(pool) == 0; }, kWaitMs));
        if (c.refused)
            continue;
        server.reply = "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok";
        Post next(pool, request());
        ASSERT_EQ(next.outcomes.size(), 1u);
        EXPECT_TRUE(std::holds_alternative<HttpReply>(next.outcomes[0]));
    }
}

// A peer that fails verification is refused before anything is sent, and that connection is let go
// too; once its CA is trusted, the next request goes over a new, verified connection.
TEST(ConnectionPoolTest, APeerThatFailsVerificationIsRefusedAndItsConnectionLetGo)
{
    TestHttpsServer server;
    ASSERT_TRUE(server.listen());
    server.setHandler([](const TestHttpsServer::Request&) { return TestHttpsServer::Response {200, "ok"}; });
    TrustStore::instance().clearInstallationCaCertificates();
    ConnectionPool pool(server.url(), "application/x-amf");

    Post refused(pool, request());
    ASSERT_EQ(refused.outcomes.size(), 1u);
    const auto* error = std::get_if<TransportError>(&refused.outcomes[0]);
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->failure, TransportFailure::Certificate);
    EXPECT_FALSE(error->requestWritten);
    EXPECT_TRUE(QTest::qWaitFor([&] { return openConnections(pool) == 0; }, kWaitMs));
    EXPECT_TRUE(server.requests().empty());

    TrustStore::instance().addCaCertificates(TestHttpsServer::caCertificates());
    Post trusted(pool, request());
    TrustStore::instance().clearInstallationCaCertificates();
    ASSERT_EQ(trusted.outcomes.size(), 1u);
    ASSERT_TRUE(std::holds_alternative<HttpReply>(trusted.outcomes[0]));
    EXPECT_EQ(std::get<HttpReply>(trusted.outcomes[0]).body, "ok");
    EXPECT_EQ(server.requests().size(), 1u);
}

// A pool destroyed while its idle connection's end is still on its way takes the connection with it
// (and nothing queued for it runs after; the sanitizer build sees any use after the end).
TEST(ConnectionPoolTest, ADestroyedPoolTakesAClosingConnectionWithIt)
{
    Server server;
    auto pool = std::make_unique<ConnectionPool>(server.url(), "application/x-amf");
    Post first(*pool, request());
    ASSERT_EQ(first.outcomes.size(), 1u);
    pool->closeIdleConnections();
    pool.reset();
    QTest::qWait(20);
}

} // namespace
