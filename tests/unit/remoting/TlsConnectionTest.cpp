#include <QEventLoop>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include "platform/net/TrustStore.h"
#include "platform/remoting/HttpClientConnection.h"
#include "support/MintedCertificates.h"
#include "support/TestHttpsServer.h"

using namespace Qt::StringLiterals;
using platform::net::TrustStore;
using platform::remoting::HttpClientConnection;
using Failure = HttpClientConnection::Failure;

// The connection's own TLS: what it accepts of a peer, and how it meets a peer that breaks the
// handshake (in pieces, with garbage, by going away).

namespace {

constexpr int kWaitMs = 10'000;

HttpClientConnection::Exchange exchange()
{
    HttpClientConnection::Exchange e;
    e.request = "POST / HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 2\r\n\r\nhi";
    return e;
}

// Runs the event loop until `done`, without the pause between turns that QTest::qWaitFor takes:
// the relay moves one byte a turn.
bool spinUntil(const std::function<bool()>& done)
{
    QEventLoop loop;
    QTimer check;
    QObject::connect(&check, &QTimer::timeout, &loop, [&] {
        if (done())
            loop.quit();
    });
    check.start(0);
    QTimer::singleShot(kWaitMs, &loop, &QEventLoop::quit);
    if (!done())
        loop.exec();
    return done();
}

// Starts an exchange and waits for its answer.
std::optional<HttpClientConnection::Outcome> run(HttpClientConnection& connection)
{
    std::optional<HttpClientConnection::Outcome> outcome;
    connection.start(exchange(), [&](HttpClientConnection::Outcome o) { outcome = std::move(o); });
    if (!spinUntil([&] { return outcome.has_value(); }))
        return std::nullopt;
    return outcome;
}

const HttpClientConnection::Error* errorOf(const std::optional<HttpClientConnection::Outcome>& outcome)
{
    return outcome ? std::get_if<HttpClientConnection::Error>(&*outcome) : nullptr;
}

// A TCP relay between the client and the test server that can cut what the server sends into
// one-byte segments, hold it back, stop it after some bytes, or answer with garbage instead.
class Relay
{
public:
    enum class Mode { Forward, OneByteSegments, Hold, CloseAfter, Garbage };

    Relay(quint16 upstream, Mode mode, qsizetype closeAfter = 0)
        : m_upstream(upstream)
        , m_mode(mode)
        , m_closeAfter(closeAfter)
    {
        EXPECT_TRUE(m_server.listen(QHostAddress::LocalHost, 0));
        QObject::connect(&m_server, &QTcpServer::newConnection, &m_server, [this] { accept(); });
    }

    [[nodiscard]] quint16 port() const { return m_server.serverPort(); }
    // Everything the client sent, and whether it has closed its side.
    QByteArray fromClient;
    bool clientClosed = false;
    qsizetype forwardedToClient = 0;

private:
    void accept()
    {
        QTcpSocket* client = m_server.nextPendingConnection();
        client->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        QObject::connect(client, &QAbstractSocket::disconnected, client, [this] { clientClosed = true; });
        if (m_mode == Mode::Garbage) {
            QObject::connect(client, &QIODevice::readyRead, client, [this, client] {
                fromClient += client->readAll();
                client->write(QByteArray(64, '\xab'));
            });
            return;
        }
        auto* upstream = new QTcpSocket(client);
        upstream->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        auto pending = std::make_shared<QByteArray>();
        auto* drip = new QTimer(client);
        drip->setInterval(0); // a turn of the event loop each: the client reads between two bytes
        QObject::connect(drip, &QTimer::timeout, client, [client, pending, drip, this] {
            if (pending->isEmpty()) {
                drip->stop();
                return;
            }
            client->write(pending->left(1));
            client->flush();
            pending->remove(0, 1);
            ++forwardedToClient;
        });
        QObject::connect(upstream, &QIODevice::readyRead, client, [this, client, upstream, pending, drip] {
            const QByteArray bytes = upstream->readAll();
            switch (m_mode) {
            case Mode::Forward:
                client->write(bytes);
                forwardedToClient += bytes.size();
                break;
            case Mode::OneByteSegments:
                *pending += bytes;
                drip->start();
                break;
            case Mode::Hold:
                break;
            case Mode::CloseAfter: {
                const QByteArray part = bytes.left(std::max<qsizetype>(0, m_closeAfter - forwardedToClient));
                client->write(part);
                forwardedToClient += part.size();
                if (forwardedToClient >= m_closeAfter)
                    client->disconnectFromHost();
                break;
            }
            case Mode::Garbage:
                break;
            }
        });
        QObject::connect(client, &QIODevice::readyRead, upstream, [this, client, upstream] {
            const QByteArray bytes = client->readAll();
            fromClient += bytes;
            upstream->write(bytes);
        });
        QObject::connect(upstream, &QAbstractSocket::disconnected, client, [client] { client->disconnectFromHost(); });
        upstream->connectToHost(QHostAddress::LocalHost, m_upstream);
    }

    QTcpServer m_server;
    quint16 m_upstream;
    Mode m_mode;
    qsizetype m_closeAfter;
};

class TlsConnectionTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        TrustStore::instance().addCaCertificates(TestHttpsServer::caCertificates());
        ASSERT_TRUE(server.listen());
        server.setHandler([](const TestHttpsServer::Request&) { return TestHttpsServer::Response {200, "ok"}; });
    }
    void TearDown() override { TrustStore::instance().clearInstallationCaCertificates(); }

    TestHttpsServer server;
};

// What the peer's certificate must be, besides chaining to a trusted CA: issued for the name or the
// address asked for, and within its validity.
struct PeerCase
{
    const char* name;
    QStringList names; // in the server's certificate
    QString host; // what the client connects to
    int fromDays;
    int untilDays;
    bool trusted; // the minting CA is an installation CA
    const char* refusal; // part of the reason; null: answered
};

void PrintTo(const PeerCase& c, std::ostream* os)
{
    *os << c.name;
}

class TlsPeerTest : public TlsConnectionTest, public ::testing::WithParamInterface<PeerCase>
{ };

TEST_P(TlsPeerTest, IsVerifiedBeforeAnythingIsSent)
{
    const PeerCase& c = GetParam();
    const MintedCa ca(u"Minted Test CA"_s);
    const MintedCa::Identity identity = ca.issue(c.names, c.fromDays, c.untilDays);
    server.setIdentity(identity.certificate, identity.key);
    if (c.trusted)
        TrustStore::instance().addCaCertificates({ca.certificate()});

    HttpClientConnection connection({c.host, server.port(), true});
    const auto outcome = run(connection);
    ASSERT_TRUE(outcome);
    if (!c.refusal) {
        const auto* reply = std::get_if<HttpClientConnection::Reply>(&*outcome);
        ASSERT_NE(reply, nullptr) << errorOf(outcome)->detail.toStdString();
        EXPECT_EQ(reply->body, "ok");
        return;
    }
    const auto* error = errorOf(outcome);
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->failure, Failure::Certificate) << error->detail.toStdString();
    EXPECT_TRUE(error->detail.contains(QLatin1String(c.refusal))) << error->detail.toStdString();
    EXPECT_FALSE(error->requestWritten);
    EXPECT_TRUE(server.requests().empty());
}

INSTANTIATE_TEST_SUITE_P(Peers, TlsPeerTest,
    ::testing::Values(PeerCase {"TrustedForItsDnsName", {u"localhost"_s}, u"localhost"_s, -1, 30, true, nullptr},
        PeerCase {"TrustedForItsAddress", {u"127.0.0.1"_s}, u"127.0.0.1"_s, -1, 30, true, nullptr},
        PeerCase {"ForAnotherName", {u"other.invalid"_s}, u"localhost"_s, -1, 30, true, "hostname mismatch"},
        PeerCase {"ForAnotherAddress", {u"other.invalid"_s, u"127.0.0.2"_s}, u"127.0.0.1"_s, -1, 30, true,
            "IP address mismatch"},
        PeerCase {"Expired", {u"127.0.0.1"_s}, u"127.0.0.1"_s, -60, -1, true, "expired"},
        PeerCase {"NotYetValid", {u"127.0.0.1"_s}, u"127.0.0.1"_s, 1, 30, true, "not yet valid"},
        PeerCase {"FromAnUnknownCa", {u"127.0.0.1"_s}, u"127.0.0.1"_s, -1, 30, false, "local issuer"}),
    [](const auto& info) { return std::string(info.param.name); });

// The server's flight arrives a byte at a time, each in its own segment: the handshake and the
// reply are put together whatever the pieces.
TEST_F(TlsConnectionTest, AHandshakeInOneByteSegmentsIsCompleted)
{
    Relay relay(server.port(), Relay::Mode::OneByteSegments);
    HttpClientConnection connection({u"127.0.0.1"_s, relay.port(), true});
    const auto outcome = run(connection);
    ASSERT_TRUE(outcome);
    const auto* reply = std::get_if<HttpClientConnection::Reply>(&*outcome);
    ASSERT_NE(reply, nullptr) << errorOf(outcome)->detail.toStdString();
    EXPECT_EQ(reply->body, "ok");
    EXPECT_GT(relay.forwardedToClient, 500);
}

// A server that answers the ClientHello with garbage, or goes away in the middle of its flight, has
// no certificate to refuse: the connection failed, and nothing was sent.
TEST_F(TlsConnectionTest, AServerThatBreaksTheHandshakeIsAFailedConnection)
{
    for (const auto& [mode, name] : {std::pair {Relay::Mode::Garbage, "garbage instead of a ServerHello"},
             std::pair {Relay::Mode::CloseAfter, "closed in the middle of its flight"}}) {
        Relay relay(server.port(), mode, 100);
        HttpClientConnection connection({u"127.0.0.1"_s, relay.port(), true});
        const auto outcome = run(connection);
        const auto* error = errorOf(outcome);
        ASSERT_NE(error, nullptr) << name;
        EXPECT_EQ(error->failure, Failure::Connect) << name << ": " << error->detail.toStdString();
        EXPECT_FALSE(error->requestWritten) << name;
        EXPECT_FALSE(relay.fromClient.contains("POST")) << name;
    }
    EXPECT_TRUE(server.requests().empty());
}

// Destroyed while the handshake waits for the server, or while it is halfway through its flight:
// nothing of the connection is touched afterwards (the sanitizer build sees it).
TEST_F(TlsConnectionTest, AConnectionDestroyedMidHandshakeLeavesNothingBehind)
{
    for (const Relay::Mode mode : {Relay::Mode::Hold, Relay::Mode::OneByteSegments}) {
        Relay relay(server.port(), mode);
        auto connection
            = std::make_unique<HttpClientConnection>(HttpClientConnection::Target {u"127.0.0.1"_s, relay.port(), true});
        bool answered = false;
        connection->start(exchange(), [&](HttpClientConnection::Outcome) { answered = true; });
        if (mode == Relay::Mode::Hold)
            ASSERT_TRUE(spinUntil([&] { return !relay.fromClient.isEmpty(); }));
        else
            ASSERT_TRUE(spinUntil([&] { return relay.forwardedToClient > 200; }));
        connection.reset();
        QTest::qWait(50);
        EXPECT_FALSE(answered);
        EXPECT_TRUE(relay.clientClosed);
    }
    EXPECT_TRUE(server.requests().empty());
}

// A server that never sends its flight: the handshake ends at the stall time-out, with nothing sent.
TEST_F(TlsConnectionTest, AHandshakeThatStallsEndsAtTheStallTimeOut)
{
    Relay relay(server.port(), Relay::Mode::Hold);
    HttpClientConnection connection({u"127.0.0.1"_s, relay.port(), true});
    std::optional<HttpClientConnection::Outcome> outcome;
    HttpClientConnection::Exchange e = exchange();
    e.stallTimeout = std::chrono::milliseconds(200);
    connection.start(e, [&](HttpClientConnection::Outcome o) { outcome = std::move(o); });
    ASSERT_TRUE(spinUntil([&] { return outcome.has_value(); }));
    const auto* error = errorOf(outcome);
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->failure, Failure::Stalled) << error->detail.toStdString();
    EXPECT_FALSE(error->requestWritten);
    EXPECT_TRUE(server.requests().empty());
}

// A CA the installation adds while a connection is open is trusted by the connections opened after
// it; the open one goes on with what it started with.
TEST_F(TlsConnectionTest, AnInstallationCaAddedLaterIsTrustedByTheNextConnections)
{
    HttpClientConnection first({u"127.0.0.1"_s, server.port(), true});
    auto outcome = run(first);
    ASSERT_TRUE(outcome && std::holds_alternative<HttpClientConnection::Reply>(*outcome));

    const MintedCa ca(u"Minted Later CA"_s);
    TestHttpsServer other;
    ASSERT_TRUE(other.listen());
    other.setHandler([](const TestHttpsServer::Request&) { return TestHttpsServer::Response {200, "other"}; });
    const MintedCa::Identity identity = ca.issue({u"127.0.0.1"_s});
    other.setIdentity(identity.certificate, identity.key);
    {
        HttpClientConnection refused({u"127.0.0.1"_s, other.port(), true});
        const auto before = run(refused);
        ASSERT_NE(errorOf(before), nullptr);
        EXPECT_EQ(errorOf(before)->failure, Failure::Certificate);
    }
    TrustStore::instance().addCaCertificates({ca.certificate()});
    HttpClientConnection second({u"127.0.0.1"_s, other.port(), true});
    outcome = run(second);
    ASSERT_TRUE(outcome && std::holds_alternative<HttpClientConnection::Reply>(*outcome))
        << errorOf(outcome)->detail.toStdString();
    EXPECT_EQ(std::get<HttpClientConnection::Reply>(*outcome).body, "other");

    ASSERT_TRUE(first.reusable());
    outcome = run(first);
    ASSERT_TRUE(outcome && std::holds_alternative<HttpClientConnection::Reply>(*outcome));
    EXPECT_EQ(server.connectionCount(), 1);
}

// The host name goes out as SNI; an address does not.
TEST_F(TlsConnectionTest, NamesTheHostInTheHelloButNotAnAddress)
{
    for (const QString& host : {u"localhost"_s, u"127.0.0.1"_s}) {
        Relay relay(server.port(), Relay::Mode::Forward);
        HttpClientConnection connection({host, relay.port(), true});
        const auto outcome = run(connection);
        ASSERT_TRUE(outcome && std::holds_alternative<HttpClientConnection::Reply>(*outcome));
        EXPECT_EQ(relay.fromClient.contains(host.toLatin1()), host == u"localhost"_s) << host.toStdString();
    }
}

// An idle connection closed by its owner says so to the server (close_notify) before its end; one
// given up at once sends nothing more.
TEST_F(TlsConnectionTest, ACleanCloseSendsTheCloseNotify)
{
    Relay relay(server.port(), Relay::Mode::Forward);
    HttpClientConnection connection({u"127.0.0.1"_s, relay.port(), true});
    const auto outcome = run(connection);
    ASSERT_TRUE(outcome && std::holds_alternative<HttpClientConnection::Reply>(*outcome));
    QTest::qWait(20);
    const qsizetype sent = relay.fromClient.size();
    connection.close();
    ASSERT_TRUE(QTest::qWaitFor([&] { return relay.clientClosed; }, kWaitMs));
    // One alert record: a record head and at least the two bytes of the alert.
    EXPECT_GE(relay.fromClient.size() - sent, 7);
    const char type = relay.fromClient.at(sent);
    EXPECT_TRUE(type == '\x15' || type == '\x17') << "an alert, or under TLS 1.3 an encrypted record";
}

} // namespace
