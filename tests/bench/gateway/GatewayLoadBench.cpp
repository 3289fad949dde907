/*
 * Measures a gateway process under 32 concurrent TLS clients: latency and throughput over a
 * sign-in sequence, and CPU time per request over a repeated read. Each client sends its next
 * request only once the whole previous reply is in, so at most 32 requests are in flight per
 * server. The clients live on the benchmark's own thread and advance only while qWaitFor runs the
 * event loop, which is why they can share one latency vector without a lock. Connections are
 * opened before any timing and reused by every round.
 */
#include <algorithm>
#include <memory>
#include <vector>

#include <unistd.h>

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSslSocket>
#include <QStandardPaths>
#include <QTest>
#include <QUrl>

#include <benchmark/benchmark.h>

#include "DemoData.h"
#include "support/GatewayProcess.h"
#include "support/TestCertificates.h"

using gateway::RemoteCall;
using gateway::testing::amfPost;
using gateway::testing::GatewayProcess;
using gateway::testing::remotingPacket;
using gateway::testing::signInArguments;
using gateway::testing::TestCertificates;
using platform::model::Value;
using namespace Qt::StringLiterals;

namespace {

// One kept-alive client that sends its requests one after the other and times each.
class LoadClient
{
public:
    // The latency vector is held by reference and must outlive the client. The constructor only
    // starts the handshake, so callers wait for connected() before the first round.
    LoadClient(quint16 port, std::vector<QByteArray> requests, std::vector<double>& latenciesMs)
        : m_requests(std::move(requests))
        , m_latencies(latenciesMs)
    {
        QSslConfiguration config = m_socket.sslConfiguration();
        // Replaces the default list of authorities, so the test CA is the one the server's
        // certificate is checked against.
        config.setCaCertificates(TestCertificates::ca());
        m_socket.setSslConfiguration(config);
        // The class is not a QObject, so the socket serves as the connection's context. The lambda
        // holds this, so the client must stay at its address; its owners keep it behind a
        // unique_ptr.
        QObject::connect(&m_socket, &QSslSocket::readyRead, &m_socket, [this] { onReadyRead(); });
        m_socket.connectToHostEncrypted(u"127.0.0.1"_s, port);
    }

    [[nodiscard]] bool connected() const { return m_socket.isEncrypted(); }
    // Both halves are needed: once the last request is written, m_next already equals the size
    // while its reply is still outstanding.
    [[nodiscard]] bool done() const { return m_next >= m_requests.size() && !m_waiting; }
    [[nodiscard]] int failures() const { return m_failures; }

    // Call it only when the previous round is done, or a second request would go out while one is
    // waiting and restart its clock.
    void startRound()
    {
        m_next = 0;
        sendNext();
    }

private:
    void sendNext()
    {
        if (m_next >= m_requests.size())
            return;
        m_waiting = true;
        // Started before the write, so the latency covers the exchange up to the last byte of the
        // body.
        m_clock.start();
        m_socket.write(m_requests[m_next++]);
    }

    void onReadyRead()
    {
        // One readyRead may bring only part of a reply. The bytes gather here, and the handler
        // returns until the head and then the whole body are present.
        m_buffer += m_socket.readAll();
        const qsizetype headEnd = m_buffer.indexOf("\r\n\r\n");
        if (headEnd < 0)
            return;
        // Header names are case-insensitive, hence the lowered copy. mid(15) skips the 15
        // characters of "content-length:", and trimmed() drops the carriage return that splitting
        // at the newline leaves.
        qsizetype length = 0;
        for (const QByteArray& line : m_buffer.left(headEnd).split('\n')) {
            if (line.toLower().startsWith("content-length:"))
                length = line.mid(15).trimmed().toLongLong();
        }
        // The 4 is the blank line that ends the head: with headEnd at 120 and a length of 500, the
        // reply is complete at 624 bytes.
        if (m_buffer.size() < headEnd + 4 + length)
            return;
        // A reply with another status is counted here, and its latency is still recorded below.
        if (!m_buffer.startsWith("HTTP/1.1 200"))
            ++m_failures;
        m_buffer.remove(0, headEnd + 4 + length);
        m_latencies.push_back(static_cast<double>(m_clock.nsecsElapsed()) / 1e6);
        // Cleared before sendNext(), which sets it again if a request is left; after the last one
        // it stays false and done() becomes true.
        m_waiting = false;
        sendNext();
    }

    QSslSocket m_socket;
    std::vector<QByteArray> m_requests;
    std::vector<double>& m_latencies;
    QByteArray m_buffer;
    QElapsedTimer m_clock;
    std::size_t m_next = 0;
    bool m_waiting = false;
    int m_failures = 0;
};

// Takes the lower rank without interpolating: for 96 values and p = 0.99, 0.99 × 95 = 94.05 gives
// index 94. p must lie between 0 and 1. Sorting works on a copy, so the caller's order is kept.
double percentile(std::vector<double> values, double p)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const auto index = static_cast<std::size_t>(p * static_cast<double>(values.size() - 1));
    return values[index];
}

// 32 clients at once, each signing in (a full password hash) and reading the company's branches.
void BM_GatewayThirtyTwoClientsSignInAndReadBranches(benchmark::State& state)
{
    constexpr int kClients = 32;
    GatewayProcess gateway;
    if (!gateway.started()) {
        state.SkipWithError(gateway.error().toStdString().c_str());
        return;
    }
    // Six users shared by 32 clients: the modulo gives the first two users six clients each and
    // the other four five each, so the same user signs in several times at once.
    const QString users[] = {u"gerente"_s, u"cajero"_s, u"cajera"_s, u"sincuenta"_s, u"sinsucursal"_s, u"sinfecha"_s};
    const QString password = QString::fromUtf16(gateway::DemoData::kDemoPassword);
    // Declared before the clients, which refer to it and are therefore destroyed first.
    std::vector<double> latencies;
    std::vector<std::unique_ptr<LoadClient>> clients;
    for (int i = 0; i < kClients; ++i) {
        const QString& user = users[static_cast<std::size_t>(i) % std::size(users)];
        const QByteArray signIn
            = amfPost(remotingPacket({{u"MyLogin"_s, {}, u"authenticateUser"_s, signInArguments(user, password)}}));
        const QByteArray branches = amfPost(
            remotingPacket({{u"Sucursal"_s, {}, u"getSucursalEmpresa"_s, {Value(u"0815"_s), Value(u"0"_s)}}}));
        const QByteArray logout = amfPost(remotingPacket({{u"MyLogin"_s, {}, u"logoutUser"_s, {Value(user)}}}));
        clients.push_back(std::make_unique<LoadClient>(
            gateway.port(), std::vector<QByteArray> {signIn, branches, logout}, latencies));
    }
    // The handshakes finish here, outside the timed loop.
    if (!QTest::qWaitFor(
            [&] { return std::ranges::all_of(clients, [](const auto& c) { return c->connected(); }); }, 30'000)) {
        state.SkipWithError("the clients could not connect");
        return;
    }
    // Read with the connections already open, so the later figure differs by what the rounds added
    // and not by the handshakes.
    const qint64 rssBefore = gateway.statusKb("VmRSS");
    QElapsedTimer wall;
    qint64 wallNs = 0;
    for (auto _ : state) {
        wall.start();
        for (auto& client : clients)
            client->startRound();
        if (!QTest::qWaitFor(
                [&] { return std::ranges::all_of(clients, [](const auto& c) { return c->done(); }); }, 120'000)) {
            state.SkipWithError("the gateway did not answer every client");
            return;
        }
        wallNs += wall.nsecsElapsed();
    }
    int failures = 0;
    for (const auto& client : clients)
        failures += client->failures();
    // One latency stands for one answered request: 10 rounds of 32 × 3 requests give 960, which
    // over 2 s of wall time is 480 per second.
    state.counters["requests_per_s"] = static_cast<double>(latencies.size()) / (static_cast<double>(wallNs) / 1e9);
    state.counters["p50_ms"] = percentile(latencies, 0.50);
    state.counters["p99_ms"] = percentile(latencies, 0.99);
    state.counters["rss_before_kB"] = static_cast<double>(rssBefore);
    state.counters["rss_after_kB"] = static_cast<double>(gateway.statusKb("VmRSS"));
    state.counters["http_errors"] = failures;
}
// The gateway works in another process, so this process's CPU time would not show its cost; real
// time is used instead.
BENCHMARK(BM_GatewayThirtyTwoClientsSignInAndReadBranches)->Unit(benchmark::kMillisecond)->UseRealTime();

// The gateway process's CPU time so far (user and system, every thread), in microseconds.
double processCpuUs(qint64 pid)
{
    QFile stat(u"/proc/%1/stat"_s.arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray line = stat.readAll();
    // The command name may hold spaces: the fields counted from after its closing parenthesis.
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    // Index 0 is the process state, the third field of the line, so indexes 11 and 12 are the
    // fourteenth and fifteenth: user and system time in clock ticks.
    if (fields.size() < 13)
        return -1;
    const double ticks = static_cast<double>(fields[11].toLongLong() + fields[12].toLongLong());
    // At 100 ticks a second, 250 ticks make 2,500,000 µs. One tick is then 10,000 µs, so the
    // figure is useful only over many requests.
    return ticks * 1e6 / static_cast<double>(::sysconf(_SC_CLK_TCK));
}

// A plain Node.js AMF gateway on the same store, the anchor of the gateway's CPU. It needs node and the
// anchors' packages, which CI does not have: npm ci --prefix tests/bench/js
class NodeGateway
{
public:
    // Leaves port() at 0 when node or a package is absent or the script gives no usable address;
    // callers test the port.
    explicit NodeGateway(const QString& dbFile)
    {
        const QString dir = QStringLiteral(TRUNEL_JS_ANCHORS_DIR);
        const QString node = QStandardPaths::findExecutable(u"node"_s);
        if (node.isEmpty() || !QFile::exists(dir + u"/node_modules/amf3-ts/package.json"_s)
            || !QFile::exists(dir + u"/node_modules/better-sqlite3/package.json"_s))
            return;
        m_process.start(
            node, {dir + u"/gateway.js"_s, TestCertificates::certFile(), TestCertificates::keyFile(), dbFile});
        // The script's first line is read as its URL. Output may come in pieces, so it is gathered
        // until a newline arrives or the process ends.
        QByteArray out;
        (void)QTest::qWaitFor(
            [&] {
                out += m_process.readAllStandardOutput();
                return out.contains('\n') || m_process.state() == QProcess::NotRunning;
            },
            30'000);
        const QUrl url(QString::fromUtf8(out.trimmed()));
        if (url.isValid() && url.port() > 0)
            m_port = static_cast<quint16>(url.port());
    }
    // Waiting after the kill lets the process end before its QProcess is destroyed.
    ~NodeGateway()
    {
        m_process.kill();
        m_process.waitForFinished(10'000);
    }
    NodeGateway(const NodeGateway&) = delete;
    NodeGateway& operator=(const NodeGateway&) = delete;

    [[nodiscard]] quint16 port() const { return m_port; } // 0 when it is not there
    [[nodiscard]] qint64 processId() const { return m_process.processId(); }

private:
    QProcess m_process;
    quint16 m_port = 0;
};

// 32 kept-alive clients reading the same request over and over from one server.
class BranchReaders
{
public:
    static constexpr int kClients = 32;
    static constexpr int kReadsPerRound = 25;

    explicit BranchReaders(quint16 port)
    {
        const QByteArray branches = amfPost(
            remotingPacket({{u"Sucursal"_s, {}, u"getSucursalEmpresa"_s, {Value(u"0815"_s), Value(u"0"_s)}}}));
        for (int i = 0; i < kClients; ++i) {
            m_clients.push_back(
                std::make_unique<LoadClient>(port, std::vector<QByteArray>(kReadsPerRound, branches), m_latencies));
        }
        // The && lets the warm-up round start only after all the clients have connected.
        m_ready = QTest::qWaitFor(
                      [&] { return std::ranges::all_of(m_clients, [](const auto& c) { return c->connected(); }); },
                      30'000)
            && round(); // the first round warms the store's pages and the connections' buffers
        // Drops the warm-up's times, so that the request count and percentiles cover measured
        // rounds alone.
        m_latencies.clear();
    }

    [[nodiscard]] bool ready() const { return m_ready; }

    // One round of every client's reads; the server's CPU time it took is added to cpuUs.
    bool measuredRound(qint64 pid, double& cpuUs)
    {
        // The two readings enclose the whole round, so everything the server process does
        // meanwhile is included. A round that times out adds nothing.
        const double before = processCpuUs(pid);
        if (!round())
            return false;
        cpuUs += processCpuUs(pid) - before;
        return true;
    }

    [[nodiscard]] const std::vector<double>& latencies() const { return m_latencies; }
    [[nodiscard]] int failures() const
    {
        int failures = 0;
        for (const auto& client : m_clients)
            failures += client->failures();
        return failures;
    }

private:
    // Starts all clients before waiting, so they compete for the server: one round is 32 × 25 =
    // 800 requests.
    bool round()
    {
        for (auto& client : m_clients)
            client->startRound();
        return QTest::qWaitFor(
            [&] { return std::ranges::all_of(m_clients, [](const auto& c) { return c->done(); }); }, 120'000);
    }

    // Declared before m_clients, whose members refer to it, so it is destroyed after them.
    std::vector<double> m_latencies;
    std::vector<std::unique_ptr<LoadClient>> m_clients;
    bool m_ready = false;
};

// 32 kept-alive clients reading the company's three branches over and over: the gateway's CPU per
// request, from its own process figures, and, where the anchor is installed, a plain Node.js AMF
// gateway's on the same store in alternate rounds of the same run (aim: below it).
void BM_GatewayThirtyTwoClientsReadBranchesCpu(benchmark::State& state)
{
    GatewayProcess gateway;
    if (!gateway.started()) {
        state.SkipWithError(gateway.error().toStdString().c_str());
        return;
    }
    BranchReaders ours(gateway.port());
    if (!ours.ready()) {
        state.SkipWithError("the gateway did not answer every client");
        return;
    }
    NodeGateway node(gateway.dbFile());
    // Stays null without the anchor, and the gateway is then measured alone.
    std::unique_ptr<BranchReaders> theirs;
    if (node.port())
        theirs = std::make_unique<BranchReaders>(node.port());
    double cpuUs = 0;
    double nodeCpuUs = 0;
    for (auto _ : state) {
        if (!ours.measuredRound(gateway.processId(), cpuUs)) {
            state.SkipWithError("the gateway did not answer every client");
            return;
        }
        // Both servers get a round in the same iteration, so a change in the machine's load
        // affects both. An anchor that never became ready is passed over without ending the run.
        if (theirs && theirs->ready() && !theirs->measuredRound(node.processId(), nodeCpuUs)) {
            state.SkipWithError("the Node.js gateway did not answer every client");
            return;
        }
    }
    // The number of latencies serves as the request count: 40,000 µs over one round of 800
    // requests gives 50 µs each.
    const auto perRequest = [](double us, const BranchReaders& readers) {
        return readers.latencies().empty() ? 0 : us / static_cast<double>(readers.latencies().size());
    };
    state.counters["cpu_us_per_request"] = perRequest(cpuUs, ours);
    state.counters["requests"] = static_cast<double>(ours.latencies().size());
    state.counters["p50_ms"] = percentile(ours.latencies(), 0.50);
    state.counters["http_errors"] = ours.failures();
    if (theirs && theirs->ready()) {
        const double nodePerRequest = perRequest(nodeCpuUs, *theirs);
        state.counters["node_cpu_us_per_request"] = nodePerRequest;
        // Below 1 the gateway uses less CPU per request than the anchor.
        state.counters["cpu_per_node"] = nodePerRequest > 0 ? perRequest(cpuUs, ours) / nodePerRequest : 0;
        state.counters["node_http_errors"] = theirs->failures();
    } else {
        state.counters["node_cpu_us_per_request"] = 0; // not installed: npm ci --prefix tests/bench/js
    }
}
// Two seconds or more of rounds let the CPU figures, which advance in whole ticks, add up to a
// steady average.
BENCHMARK(BM_GatewayThirtyTwoClientsReadBranchesCpu)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);

} // namespace
