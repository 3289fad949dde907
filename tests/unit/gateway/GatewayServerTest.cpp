/*
 * Runs a whole gateway over TLS on loopback and checks what start-up reports, which requests it
 * turns away and what its call log keeps. Most tests let a StandInGateway start the server,
 * require started() first, then talk to its port through a RawHttpsClient. The start-up cases and
 * the call log test build a GatewayServer by hand, since they choose its files or check the result
 * of start() themselves. A client reads one reply after each request it sends, so a status belongs
 * to the request just before it.
 */
#include "GatewayServer.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStringBuilder>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "support/GatewayProcess.h"
#include "support/RawHttpsClient.h"
#include "support/StandInGateway.h"
#include "support/TestCertificates.h"

using gateway::GatewayServer;
using gateway::testing::amfPost;
using gateway::testing::RawHttpsClient;
using gateway::testing::remotingPacket;
using gateway::testing::StandInGateway;
using gateway::testing::TestCertificates;
using namespace Qt::StringLiterals;

namespace {

// Content-Length comes from the size of the body, so a body holding zero bytes is still framed
// whole, as long as the caller built it with an explicit length.
QByteArray post(const QByteArray& body)
{
    return "POST /Kestra/gateway.php HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/x-amf\r\nContent-Length: "
        + QByteArray::number(body.size()) + "\r\n\r\n" + body;
}

} // namespace

TEST(GatewayServer, ServesItsPathOnLoopbackAtAFreePort)
{
    StandInGateway gateway;
    ASSERT_TRUE(gateway.started()) << gateway.error().toStdString();
    const QUrl url = gateway.server().url();
    EXPECT_EQ(url.scheme(), u"https"_s);
    EXPECT_EQ(url.host(), u"127.0.0.1"_s);
    EXPECT_GT(url.port(), 0);
    EXPECT_EQ(url.path(), u"/Kestra/gateway.php"_s);
    EXPECT_EQ(url.toString(), u"https://127.0.0.1:%1/Kestra/gateway.php"_s.arg(url.port()));
}

TEST(GatewayServer, RefusesWhatIsNotAnAmfPacketAndStaysUp)
{
    StandInGateway gateway;
    ASSERT_TRUE(gateway.started()) << gateway.error().toStdString();
    RawHttpsClient client;
    ASSERT_TRUE(client.connectTo(gateway.server().port()));
    // Both bad bodies go over one connection, so the second 400 also shows that the first one left
    // it open.
    client.send(post("<html>not amf</html>"));
    const auto refused = client.read();
    EXPECT_EQ(refused.status, 400);
    EXPECT_TRUE(refused.body.startsWith("Not an AMF packet"));
    // The length 6 must be given: the literal starts with a zero byte, and without a length
    // QByteArray would stop there and the body would be empty.
    client.send(post(QByteArray("\x00\x03\x00\x00\x00\x01", 6)));
    EXPECT_EQ(client.read().status, 400);
    EXPECT_TRUE(gateway.server().receivedCalls().empty());
}

TEST(GatewayServer, RefusesARequestOverTheLargestSize)
{
    GatewayServer::Config config;
    config.maxRequestBytes = 4096;
    StandInGateway gateway(config);
    ASSERT_TRUE(gateway.started()) << gateway.error().toStdString();
    RawHttpsClient client;
    ASSERT_TRUE(client.connectTo(gateway.server().port()));
    // One byte past the limit, 4097 against 4096. The body is mere filler, yet 413 is expected and
    // not 400, so size is judged before content.
    client.send(post(QByteArray(4097, '\x11')));
    const auto refused = client.read();
    EXPECT_EQ(refused.status, 413);
    // Body bytes left unread on an open connection would be taken for the start of the next
    // request, so this refusal has to close it.
    EXPECT_TRUE(refused.closed);
}

// A start-up setup with one thing wrong. A null cert or key stands for the valid test file; other
// values name a file in a fresh, empty folder.
struct StartCase
{
    const char* name;
    QString cert;
    QString key;
    QString db;
    QString passphrase;
};

class GatewayServerStart : public ::testing::TestWithParam<StartCase>
{ };

TEST_P(GatewayServerStart, ReportsWhatItCannotUse)
{
    QTemporaryDir dir;
    const auto& c = GetParam();
    GatewayServer server;
    GatewayServer::Config config;
    // In the NoKey case cert is null and gives the valid certificate, while key becomes
    // missing.key inside dir, so only the key can cause the error.
    config.certFile = c.cert.isNull() ? TestCertificates::certFile() : dir.filePath(c.cert);
    config.keyFile = c.key.isNull() ? TestCertificates::keyFile() : dir.filePath(c.key);
    config.dbFile = dir.filePath(c.db);
    config.passphrase = c.passphrase;
    config.passwordIterations = StandInGateway::kTestPasswordIterations;
    const auto error = server.start(config);
    ASSERT_TRUE(error.has_value());
    EXPECT_FALSE(error->isEmpty());
    // A start that failed must not leave a listening port behind.
    EXPECT_EQ(server.port(), 0);
}

// The name of a case becomes part of the test's name, so it has to be unique and keep to letters
// and digits.
INSTANTIATE_TEST_SUITE_P(Cases, GatewayServerStart,
    ::testing::Values(StartCase {"NoCertificate", u"missing.pem"_s, {}, u"g.sqlite"_s, u"p"_s},
        StartCase {"NoKey", {}, u"missing.key"_s, u"g.sqlite"_s, u"p"_s},
        StartCase {"NoStoreFolder", {}, {}, u"none/g.sqlite"_s, u"p"_s},
        StartCase {"NoPassphrase", {}, {}, u"g.sqlite"_s, QString()}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(GatewayServer, DoesNotListenTwiceOnOnePort)
{
    StandInGateway first;
    ASSERT_TRUE(first.started()) << first.error().toStdString();
    GatewayServer::Config config;
    // The port is known only once first is up. first must also stay alive while second starts, as
    // its socket is what keeps the port taken.
    config.port = first.server().port();
    StandInGateway second(config);
    EXPECT_FALSE(second.started());
}

TEST(GatewayServer, AnswersOnlyAnAmfContentType)
{
    StandInGateway gateway;
    ASSERT_TRUE(gateway.started()) << gateway.error().toStdString();
    RawHttpsClient client;
    ASSERT_TRUE(client.connectTo(gateway.server().port()));
    const QByteArray body = remotingPacket({{u"Cheques"_s, {}, u"getDatos"_s, {}}});
    // application/x-amf-extra rules out a plain prefix match, while the last row differs in letter
    // case and carries a parameter, and neither may matter. The refusals come first on the same
    // connection, so a 415 must leave it usable for the two rows that expect 200.
    const std::pair<QByteArray, int> cases[] = {
        {"", 415},
        {"Content-Type: text/plain\r\n", 415},
        {"Content-Type: application/x-amf-extra\r\n", 415},
        {"Content-Type: application/json\r\n", 415},
        {"Content-Type: application/x-amf\r\n", 200},
        {"Content-Type: Application/X-AMF; charset=binary\r\n", 200},
    };
    for (const auto& [header, status] : cases) {
        client.send("POST /Kestra/gateway.php HTTP/1.1\r\nHost: 127.0.0.1\r\n" + header
            + "Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body);
        EXPECT_EQ(client.read().status, status) << header.toStdString();
    }
}

TEST(GatewayServer, KeepsNoCallLogUnlessAskedAndThenOnlyTheLatest)
{
    for (const std::size_t kept : {std::size_t(0), std::size_t(2)}) {
        GatewayServer server;
        GatewayServer::Config config;
        config.certFile = TestCertificates::certFile();
        config.keyFile = TestCertificates::keyFile();
        QTemporaryDir dir;
        config.dbFile = dir.filePath(u"g.sqlite"_s);
        config.passphrase = u"p"_s;
        config.passwordIterations = StandInGateway::kTestPasswordIterations;
        config.recordedCallsKept = kept;
        // start() gives an optional error, so false means that the server is up.
        ASSERT_FALSE(server.start(config));
        RawHttpsClient client;
        ASSERT_TRUE(client.connectTo(server.port()));
        for (const QString& operation : {u"getDatos"_s, u"getImagen"_s, u"SaveAsJPEG"_s}) {
            client.send(amfPost(remotingPacket({{u"Cheques"_s, {}, operation, {}}})));
            EXPECT_EQ(client.read().status, 200);
        }
        // Three calls are answered in each pass. With 0 kept none is recorded; with 2 the oldest,
        // getDatos, is dropped and the others stay in order of arrival.
        ASSERT_EQ(server.receivedCalls().size(), kept);
        if (kept == 2) {
            EXPECT_EQ(server.receivedCalls()[0].operation, u"getImagen"_s);
            EXPECT_EQ(server.receivedCalls()[1].operation, u"SaveAsJPEG"_s);
        }
    }
}
