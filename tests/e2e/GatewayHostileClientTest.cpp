#include <memory>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/ssl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QElapsedTimer>
#include <QFile>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include "AmfEndpoint.h"
#include "DemoData.h"
#include "platform/remoting/AmfPacketCodec.h"
#include "platform/remoting/ErrorMessage.h"
#include "support/GatewayProcess.h"
#include "support/RawHttpsClient.h"
#include "support/TestCertificates.h"

using gateway::RemoteCall;
using gateway::testing::amfPost;
using gateway::testing::GatewayProcess;
using gateway::testing::RawHttpsClient;
using gateway::testing::remotingPacket;
using gateway::testing::signInArguments;
using platform::model::Value;
using namespace Qt::StringLiterals;

namespace {

const QString kPassword = QString::fromUtf16(gateway::DemoData::kDemoPassword);

// A small call used as a probe: sent on a new connection with no sign-in before it, it is expected
// to get status 200.
RemoteCall branches()
{
    return {u"Sucursal"_s, {}, u"getSucursalEmpresa"_s, {Value(u"0815"_s), Value(u"0"_s)}};
}

RemoteCall signIn(const QString& user, const QString& password)
{
    return {u"MyLogin"_s, {}, u"authenticateUser"_s, signInArguments(user, password)};
}

// The gateway still answers a whole request on a fresh connection.
void expectServed(quint16 port)
{
    RawHttpsClient client;
    ASSERT_TRUE(client.connectTo(port));
    client.send(amfPost(remotingPacket({branches()})));
    // Looks at the HTTP status alone; the AMF reply is not decoded.
    EXPECT_EQ(client.read().status, 200);
}

// Connects without starting TLS, so the gateway sees a client whose handshake has not begun. The
// connection stays open as long as the caller keeps the pointer. A failed connect is recorded, but
// the socket is returned all the same.
std::unique_ptr<QTcpSocket> plainConnection(quint16 port)
{
    auto socket = std::make_unique<QTcpSocket>();
    socket->connectToHost(u"127.0.0.1"_s, port);
    EXPECT_TRUE(socket->waitForConnected(10'000));
    return socket;
}

// Served on a fresh connection within a few seconds (the gateway first has to see what freed a place).
bool servedSoon(quint16 port)
{
    return QTest::qWaitFor(
        [&] {
            RawHttpsClient client;
            if (!client.connectTo(port))
                return false;
            client.send(amfPost(remotingPacket({branches()})));
            return client.read(2000).status == 200;
        },
        5'000);
}

// A client on OpenSSL itself: it is served one request, then sends its TLS close_notify and keeps
// the connection open, waiting for the server's close_notify in turn, as a bidirectional TLS
// shutdown does.
class ClosingTlsClient final
{
public:
    explicit ClosingTlsClient(quint16 port)
        : m_context(SSL_CTX_new(TLS_client_method()))
        , m_fd(::socket(AF_INET, SOCK_STREAM, 0))
    {
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (!m_context || m_fd < 0 || ::connect(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
            return;
        SSL_CTX_set_verify(m_context, SSL_VERIFY_PEER, nullptr);
        if (SSL_CTX_load_verify_locations(
                m_context, QFile::encodeName(gateway::testing::TestCertificates::caFile()), nullptr)
            != 1)
            return;
        m_ssl = SSL_new(m_context);
        SSL_set_fd(m_ssl, m_fd);
        if (SSL_connect(m_ssl) != 1)
            return;
        const QByteArray request = amfPost(remotingPacket({branches()}));
        if (SSL_write(m_ssl, request.constData(), static_cast<int>(request.size())) != request.size())
            return;
        QByteArray reply;
        char buffer[4096];
        while (!reply.contains("\r\n\r\n") || reply.size() < replyLength(reply)) {
            const int n = SSL_read(m_ssl, buffer, sizeof buffer);
            if (n <= 0)
                return;
            reply.append(buffer, n);
        }
        m_served = reply.startsWith("HTTP/1.1 200 ");
        m_closeSent = SSL_shutdown(m_ssl) >= 0;
    }
    ~ClosingTlsClient()
    {
        if (m_ssl)
            SSL_free(m_ssl);
        if (m_fd >= 0)
            ::close(m_fd);
        SSL_CTX_free(m_context);
    }
    ClosingTlsClient(const ClosingTlsClient&) = delete;
    ClosingTlsClient& operator=(const ClosingTlsClient&) = delete;

    [[nodiscard]] bool servedAndClosed() const { return m_served && m_closeSent; }

private:
    static qsizetype replyLength(const QByteArray& reply)
    {
        const qsizetype headEnd = reply.indexOf("\r\n\r\n");
        const qsizetype at = reply.indexOf("Content-Length: ");
        return headEnd + 4 + (at < 0 ? 0 : reply.mid(at + 16, reply.indexOf('\r', at) - at - 16).toLongLong());
    }

    SSL_CTX* m_context;
    int m_fd;
    SSL* m_ssl = nullptr;
    bool m_served = false;
    bool m_closeSent = false;
};

// The first bytes of a TLS ClientHello, cut short.
const QByteArray kCutClientHello = QByteArray::fromHex("16030100c8010000c40303") + QByteArray(20, '\x42');

} // namespace

TEST(GatewayHostileClient, KeepsAcceptingAfterManyAbortedHandshakes)
{
    GatewayProcess gateway;
    ASSERT_TRUE(gateway.started()) << gateway.error().toStdString();
    // Well past the 30 pending connections a listening server takes by default.
    for (int i = 0; i < 45; ++i) {
        auto socket = plainConnection(gateway.port());
        socket->write(kCutClientHello);
        // abort() throws away unsent bytes, so without this wait the gateway might see a bare
        // connect instead of a broken handshake.
        ASSERT_TRUE(socket->waitForBytesWritten(10'000));
        socket->abort();
    }
    // If aborted handshakes kept their places in a queue of 30, the 45 above would have filled it
    // and this request would not get through.
    expectServed(gateway.port());
}

TEST(GatewayHostileClient, ServesOthersWhileSilentConnectionsWaitOutTheirHandshake)
{
    // Silent clients hold their slot for the whole handshake deadline: a minute here.
    GatewayProcess gateway({u"--handshake-timeout-ms"_s, u"60000"_s});
    ASSERT_TRUE(gateway.started()) << gateway.error().toStdString();
    std::vector<std::unique_ptr<QTcpSocket>> silent;
    // Forty is again more than 30. The vector keeps them all open while the probe below runs.
    for (int i = 0; i < 40; ++i)
        silent.push_back(plainConnection(gateway.port()));
    expectServed(gateway.port());
    // The probe must have been served beside the silent clients, not because they had been
    // dropped.
    for (const auto& socket : silent)
        EXPECT_EQ(socket->state(), QAbstractSocket::ConnectedState);
}

TEST(GatewayHostileClient, DropsAHandshakeThatDoesNotFinishInTime)
{
    GatewayProcess gateway({u"--handshake-timeout-ms"_s, u"300"_s});
    ASSERT_TRUE(gateway.started()) << gateway.error().toStdString();
    auto socket = plainConnection(gateway.port());
    socket->write(kCutClientHello);
    // The socket notices the close while the event loop runs. Ten seconds leave a slow machine
    // ample room over the 300 ms deadline.
    EXPECT_TRUE(QTest::qWaitFor([&] { return socket->state() == QAbstractSocket::UnconnectedState; }, 10'000));
    expectServed(gateway.port());
}

// A request that begins properly and then drips. At one byte every 50 ms, 4000 bytes would take
// 200 s against a deadline of 800 ms.
struct TrickleCase
{
    // Becomes the end of the test's name, so it must be unique and hold just letters, digits and
    // underscores.
    const char* name;
    QByteArray start; // sent at once
    QByteArray trickle; // then one byte at a time, far more often than the deadline
};

class GatewayTrickle : public ::testing::TestWithParam<TrickleCase>
{ };

TEST_P(GatewayTrickle, CutsARequestThatDoesNotArriveWholeByItsDeadline)
{
    GatewayProcess gateway({u"--request-timeout-ms"_s, u"800"_s});
    ASSERT_TRUE(gateway.started()) << gateway.error().toStdString();
    RawHttpsClient client;
    ASSERT_TRUE(client.connectTo(gateway.port()));
    client.send(GetParam().start);
    qsizetype sent = 0;
    const QByteArray trickle = GetParam().trickle;
    QTimer drip;
    // Fires while read() below waits, which therefore has to run the event loop. About 16 bytes go
    // out in 800 ms, and the drip stops once the gateway has closed the connection.
    QObject::connect(&drip, &QTimer::timeout, [&] {
        if (sent < trickle.size() && client.isConnected())
            client.send(trickle.mid(sent++, 1));
    });
    drip.start(50);
    QElapsedTimer clock;
    clock.start();
    // A deadline that started afresh with each byte would not run out while the drip lasts. A 408
    // therefore shows that the time is counted for the request as a whole.
    const auto refused = client.read(20'000);
    EXPECT_EQ(refused.status, 408);
    EXPECT_TRUE(refused.closed);
    // Each byte came well within the idle time, yet the whole request met its deadline.
    EXPECT_LT(clock.elapsed(), 15'000);
    expectServed(gateway.port());
}

// Head stays inside the request's header lines. Body completes them and then announces 5000 bytes,
// of which 4000 at most could follow, so neither request can become whole.
INSTANTIATE_TEST_SUITE_P(Cases, GatewayTrickle,
    ::testing::Values(TrickleCase {"Head", "POST /Kestra/gateway.php HTTP/1.1\r\n", QByteArray(4000, 'X')},
        TrickleCase {"Body",
            "POST /Kestra/gateway.php HTTP/1.1\r\nContent-Type: application/x-amf\r\nContent-Length: 5000\r\n\r\n",
            QByteArray(4000, 'x')}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(GatewayHostileClient, RefusesConnectionsOverItsCapPolitelyAndServesAgainWhenOneCloses)
{
    GatewayProcess gateway({u"--max-connections"_s, u"2"_s});
    ASSERT_TRUE(gateway.started()) << gateway.error().toStdString();
    std::vector<std::unique_ptr<RawHttpsClient>> held;
    for (int i = 0; i < 2; ++i) {
        held.push_back(std::make_unique<RawHttpsClient>());
        ASSERT_TRUE(held.back()->connectTo(gateway.port()));
        held.back()->send(amfPost(remotingPacket({branches()})));
        ASSERT_EQ(held.back()->read().status, 200); // served, and kept alive
    }
    RawHttpsClient third;
    ASSERT_TRUE(third.connectTo(gateway.port()));
    // The third client has sent nothing: its handshake completes and the 503 comes unasked, so it
    // is the connection that is refused, with a proper HTTP answer instead of a bare close.
    const auto refused = third.read();
    EXPECT_EQ(refused.status, 503);
    EXPECT_TRUE(refused.closed);

    // Destroying the client closes its connection, which leaves one of the two slots in use.
    held.pop_back();
    // The slot frees once the gateway has seen the close.
    bool served = false;
    // Each poll needs a new connection, since a refused one is closed. A connect that fails counts
    // as not yet, and next is destroyed at the end of the poll, so failed tries do not pile up.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            RawHttpsClient next;
            if (!next.connectTo(gateway.port()))
                return false;
            next.send(amfPost(remotingPacket({branches()})));
            served = next.read().status == 200;
            return served;
        },
        20'000));
}

// With room for one connection, a client that closed its TLS session leaves the room to the next
// one at once, not after the minute of the idle time-out.
TEST(GatewayHostileClient, AClientsTlsCloseFreesItsPlaceAtOnce)
{
    GatewayProcess gateway({u"--max-connections"_s, u"1"_s});
    ASSERT_TRUE(gateway.started()) << gateway.error().toStdString();
    for (int round = 0; round < 3; ++round) {
        ClosingTlsClient closing(gateway.port());
        ASSERT_TRUE(closing.servedAndClosed());
        EXPECT_TRUE(servedSoon(gateway.port())) << "round " << round;
    }
}

// Started with few descriptors, the gateway runs out of them under held handshakes; once they are
// let go it accepts again (Qt stops accepting on EMFILE and never resumes by itself).
TEST(GatewayHostileClient, KeepsAcceptingAfterRunningOutOfDescriptors)
{
#ifdef __SANITIZE_ADDRESS__
    // The sanitizers' runtime opens descriptors for its own checks; out of them, it reports type
    // errors that are not there and stops the gateway.
    GTEST_SKIP() << "not under the sanitizers";
#endif
    GatewayProcess::Options options;
    options.maxOpenFiles = 64;
    options.arguments = {u"--handshake-timeout-ms"_s, u"60000"_s};
    GatewayProcess gateway(options);
    ASSERT_TRUE(gateway.started()) << gateway.error().toStdString();
    std::vector<std::unique_ptr<QTcpSocket>> held;
    for (int i = 0; i < 80; ++i) {
        held.push_back(plainConnection(gateway.port()));
        held.back()->write(kCutClientHello);
    }
    QTest::qWait(1000);
    held.clear();
    EXPECT_TRUE(servedSoon(gateway.port()));
}

TEST(GatewayHostileClient, ServesAnotherClientWhileAPacketOfSignInsIsHashed)
{
    GatewayProcess gateway;
    ASSERT_TRUE(gateway.started()) << gateway.error().toStdString();
    // As many sign-ins as one packet may carry, to make the work as long as the gateway allows.
    std::vector<RemoteCall> signIns(gateway::AmfEndpoint::kMaxMessages, signIn(u"cajero"_s, u"mala"_s));
    RawHttpsClient attacker;
    ASSERT_TRUE(attacker.connectTo(gateway.port()));
    RawHttpsClient other;
    // Both clients are connected before either sends, so handshake time has no part in which reply
    // comes first.
    ASSERT_TRUE(other.connectTo(gateway.port()));

    attacker.send(amfPost(remotingPacket(signIns)));
    other.send(amfPost(remotingPacket({branches()})));
    // The other client's reply comes while the sign-ins (each a full password hash) still run:
    // nothing of the sign-ins' reply has arrived yet.
    const auto served = other.read(30'000);
    EXPECT_EQ(served.status, 200);
    // Were requests worked off strictly one after another, the reply to the sign-ins would already
    // be waiting here.
    EXPECT_FALSE(attacker.hasUnreadBytes());
    const auto refused = attacker.read(60'000);
    ASSERT_EQ(refused.status, 200);
    const auto packet = platform::remoting::AmfPacketCodec::decode(refused.body);
    ASSERT_TRUE(packet.ok());
    // The packet succeeds as a whole and must carry one reply for each sign-in, whatever that
    // reply says.
    EXPECT_EQ(packet->messages.size(), signIns.size());

    // One packet cannot buy more: past the cap it is refused before any work.
    signIns.push_back(signIn(u"cajero"_s, u"mala"_s));
    // Goes out on the same connection, which must have stayed open after the first reply. It
    // carries kMaxMessages + 1 calls.
    attacker.send(amfPost(remotingPacket(signIns)));
    EXPECT_EQ(attacker.read().status, 413);
}

TEST(GatewayHostileClient, SpendsTheSameHashOnAnUnknownUserAsOnAWrongPassword)
{
    GatewayProcess gateway;
    ASSERT_TRUE(gateway.started()) << gateway.error().toStdString();
    RawHttpsClient client;
    ASSERT_TRUE(client.connectTo(gateway.port()));
    // Takes the shortest of three rounds, which leaves out rounds slowed by other load. Eight
    // sign-ins in a packet make the hashing weigh more than the transport. A best of -1 means that
    // no round has been timed yet.
    const auto timeOf = [&](const QString& user) {
        const std::vector<RemoteCall> calls(8, signIn(user, u"mala"_s));
        const QByteArray request = amfPost(remotingPacket(calls));
        qint64 best = -1;
        for (int round = 0; round < 3; ++round) {
            QElapsedTimer clock;
            clock.start();
            client.send(request);
            EXPECT_EQ(client.read(60'000).status, 200);
            best = best < 0 ? clock.elapsed() : std::min(best, clock.elapsed());
        }
        return best;
    };
    const qint64 known = timeOf(u"cajero"_s);
    const qint64 unknown = timeOf(u"nadie.conocido"_s);
    // Without a hash an unknown user answers some fifty times faster; the same work is about equal.
    EXPECT_GE(unknown * 3, known) << "known " << known << " ms, unknown " << unknown << " ms";
}

TEST(GatewayHostileClient, KeepsItsMemoryFlatOverManyLargeCheques)
{
    GatewayProcess gateway;
    ASSERT_TRUE(gateway.started()) << gateway.error().toStdString();
    RawHttpsClient client;
    ASSERT_TRUE(client.connectTo(gateway.port()));

    auto header = std::make_shared<platform::model::ValueObject>(u"VODeposito"_s);
    for (const auto& [name, value] : {std::pair {u"co_usuar"_s, u"cajero"_s},
             std::pair {u"nu_cta_depost"_s, u"04570101880000012345"_s}, std::pair {u"co_banco"_s, u"0457"_s},
             std::pair {u"co_emprsa"_s, u"0815"_s}, std::pair {u"co_sucurs"_s, u"0001"_s}})
        header->insert(name, Value(value));
    // The deposit comes first because the cheques below refer to it by nu_seq_depost.
    client.send(amfPost(remotingPacket({{u"Deposito"_s, {}, u"guardaDeposito"_s, {Value(header), Value(QString())}}})));
    const auto created = client.read();
    ASSERT_EQ(created.status, 200);
    const auto reply = platform::remoting::AmfPacketCodec::decode(created.body);
    ASSERT_TRUE(reply.ok());
    // The packet's message body is an acknowledge object, and the method's result lies in that
    // object's own body field, hence the two steps.
    const double deposit = reply->messages[0].body.get(u"body").get(u"nu_seq_depost").toNumber();
    ASSERT_GT(deposit, 0);

    // Two pictures of 1.5 MB each, a different cheque every time.
    const QByteArray picture = QByteArray("\xFF\xD8", 2) + QByteArray(1'500'000, 'p') + QByteArray("\xFF\xD9", 2);
    // The reply code is checked for each cheque, so memory cannot look flat merely because the
    // pictures were refused.
    const auto sendCheque = [&](int serial) {
        auto cheque = std::make_shared<platform::model::ValueObject>(u"VOCheques"_s);
        cheque->insert(u"nu_seq_depost"_s, Value(deposit));
        cheque->insert(u"nu_serial_cheq"_s, Value(QString::number(serial)));
        cheque->insert(u"mo_cheq"_s, Value(10.0));
        client.send(amfPost(remotingPacket({{u"Cheques"_s, {}, u"guardaCheque"_s,
            {Value(cheque), Value::bytes(picture), Value::bytes(picture), Value(QString())}}})));
        const auto answered = client.read(60'000);
        ASSERT_EQ(answered.status, 200);
        ASSERT_EQ(platform::remoting::AmfPacketCodec::decode(answered.body)
                      ->messages[0]
                      .body.get(u"body")
                      .get(u"resultado")
                      .get(u"codigo")
                      .toNumber(),
            0);
    };
    // The first eight let buffers and the allocator reach their working size; measured from the
    // start, that growth would look like pictures being kept.
    for (int i = 0; i < 8; ++i)
        sendCheque(i);
    const qint64 warm = gateway.statusKb("VmRSS");
    for (int i = 8; i < 40; ++i)
        sendCheque(i);
    const qint64 after = gateway.statusKb("VmRSS");
    // Two readings of 0 would differ by 0 and pass the check below, so a real reading is required
    // first.
    ASSERT_GT(warm, 0);
    // 32 more cheques carry 96 MB of pictures; none of it may stay in the process.
    EXPECT_LT(after - warm, 32 * 1024) << "VmRSS " << warm << " kB -> " << after << " kB";
}

TEST(GatewayHostileClient, KeepsItsStoreForItsOwnerOnly)
{
    GatewayProcess gateway;
    ASSERT_TRUE(gateway.started()) << gateway.error().toStdString();
    expectServed(gateway.port());
    struct stat status
    { };
    ASSERT_EQ(::stat(QFile::encodeName(gateway.dbFile()).constData(), &status), 0);
    // The mask drops the file type bits. 0600 lets the owner read and write and gives group and
    // others nothing.
    EXPECT_EQ(status.st_mode & 0777, 0600u);
}
