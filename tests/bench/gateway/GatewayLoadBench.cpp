#include <algorithm>
#include <memory>
#include <vector>

#include <unistd.h>

#include <QElapsedTimer>
#include <QFile>
#include <QSslSocket>
#include <QTest>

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
    LoadClient(quint16 port, std::vector<QByteArray> requests, std::vector<double>& latenciesMs)
        : m_requests(std::move(requests))
        , m_latencies(latenciesMs)
    {
        QSslConfiguration config = m_socket.sslConfiguration();
        config.setCaCertificates(TestCertificates::ca());
        m_socket.setSslConfiguration(config);
        QObject::connect(&m_socket, &QSslSocket::readyRead, &m_socket, [this] { onReadyRead(); });
        m_socket.connectToHostEncrypted(u"127.0.0.1"_s, port);
    }

    [[nodiscard]] bool connected() const { return m_socket.isEncrypted(); }
    [[nodiscard]] bool done() const { return m_next >= m_requests.size() && !m_waiting; }
    [[nodiscard]] int failures() const { return m_failures; }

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
        m_clock.start();
        m_socket.write(m_requests[m_next++]);
    }

    void onReadyRead()
    {
        m_buffer += m_socket.readAll();
        const qsizetype headEnd = m_buffer.indexOf("\r\n\r\n");
        if (headEnd < 0)
            return;
        qsizetype length = 0;
        for (const QByteArray& line : m_buffer.left(headEnd).split('\n')) {
            if (line.toLower().startsWith("content-length:"))
                length = line.mid(15).trimmed().toLongLong();
        }
        if (m_buffer.size() < headEnd + 4 + length)
            return;
        if (!m_buffer.startsWith("HTTP/1.1 200"))
            ++m_failures;
        m_buffer.remove(0, headEnd + 4 + length);
        m_latencies.push_back(static_cast<double>(m_clock.nsecsElapsed()) / 1e6);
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
    const QString users[] = {u"gerente"_s, u"cajero"_s, u"cajera"_s, u"sincuenta"_s, u"sinsucursal"_s, u"sinfecha"_s};
    const QString password = QString::fromUtf16(gateway::DemoData::kDemoPassword);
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
    if (!QTest::qWaitFor(
            [&] { return std::ranges::all_of(clients, [](const auto& c) { return c->connected(); }); }, 30'000)) {
        state.SkipWithError("the clients could not connect");
        return;
    }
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
    state.counters["requests_per_s"] = static_cast<double>(latencies.size()) / (static_cast<double>(wallNs) / 1e9);
    state.counters["p50_ms"] = percentile(latencies, 0.50);
    state.counters["p99_ms"] = percentile(latencies, 0.99);
    state.counters["rss_before_kB"] = static_cast<double>(rssBefore);
    state.counters["rss_after_kB"] = static_cast<double>(gateway.statusKb("VmRSS"));
    state.counters["http_errors"] = failures;
}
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
    if (fields.size() < 13)
        return -1;
    const double ticks = static_cast<double>(fields[11].toLongLong() + fields[12].toLongLong());
    return ticks * 1e6 / static_cast<double>(::sysconf(_SC_CLK_TCK));
}

// 32 kept-alive clients reading the company's three branches over and over: the gateway's CPU per
// request, from its own process figures.
void BM_GatewayThirtyTwoClientsReadBranchesCpu(benchmark::State& state)
{
    constexpr int kClients = 32;
    constexpr int kReadsPerRound = 25;
    GatewayProcess gateway;
    if (!gateway.started()) {
        state.SkipWithError(gateway.error().toStdString().c_str());
        return;
    }
    const QByteArray branches
        = amfPost(remotingPacket({{u"Sucursal"_s, {}, u"getSucursalEmpresa"_s, {Value(u"0815"_s), Value(u"0"_s)}}}));
    std::vector<double> latencies;
    std::vector<std::unique_ptr<LoadClient>> clients;
    for (int i = 0; i < kClients; ++i) {
        clients.push_back(
            std::make_unique<LoadClient>(gateway.port(), std::vector<QByteArray>(kReadsPerRound, branches), latencies));
    }
    if (!QTest::qWaitFor(
            [&] { return std::ranges::all_of(clients, [](const auto& c) { return c->connected(); }); }, 30'000)) {
        state.SkipWithError("the clients could not connect");
        return;
    }
    const auto round = [&] {
        for (auto& client : clients)
            client->startRound();
        return QTest::qWaitFor(
            [&] { return std::ranges::all_of(clients, [](const auto& c) { return c->done(); }); }, 120'000);
    };
    if (!round()) { // the first round warms the store's pages and the connections' buffers
        state.SkipWithError("the gateway did not answer every client");
        return;
    }
    latencies.clear();
    double cpuUs = 0;
    for (auto _ : state) {
        const double before = processCpuUs(gateway.processId());
        if (!round()) {
            state.SkipWithError("the gateway did not answer every client");
            return;
        }
        cpuUs += processCpuUs(gateway.processId()) - before;
    }
    int failures = 0;
    for (const auto& client : clients)
        failures += client->failures();
    state.counters["cpu_us_per_request"] = cpuUs / static_cast<double>(latencies.size());
    state.counters["requests"] = static_cast<double>(latencies.size());
    state.counters["p50_ms"] = percentile(latencies, 0.50);
    state.counters["http_errors"] = failures;
}
BENCHMARK(BM_GatewayThirtyTwoClientsReadBranchesCpu)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);

} // namespace
