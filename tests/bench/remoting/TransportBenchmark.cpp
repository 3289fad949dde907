#include <algorithm>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <benchmark/benchmark.h>

#ifdef Q_OS_UNIX
#include <sys/resource.h>
#endif

#include "platform/net/TrustStore.h"
#include "platform/remoting/AmfPacketCodec.h"
#include "platform/remoting/HttpsChannel.h"
#include "platform/remoting/MessageFields.h"
#include "support/GatewayProcess.h"
#include "support/InProcessNetwork.h"
#include "support/TestCertificates.h"

using namespace Qt::StringLiterals;
using namespace platform::remoting;
using gateway::testing::GatewayProcess;
using gateway::testing::TestCertificates;
using platform::model::Value;

// A call of about 100 KB (a cheque's two pictures) to trunel-gateway on loopback, sent by the app's
// channel and, for comparison, by curl posting the same bytes.

namespace {

constexpr qsizetype kPictureBytes = 50 * 1024;

// trunel-gateway in its own process, started once for all the benchmarks.
const GatewayProcess& gatewayProcess()
{
    static const GatewayProcess gateway;
    return gateway;
}

// Byte i is the low 8 bits of i * seed: i = 20 with seed 17 gives 340, stored as 84. Different
// seeds give two different pictures of the same size.
QByteArray picture(int seed)
{
    QByteArray bytes(kPictureBytes, Qt::Uninitialized);
    for (qsizetype i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>(i * seed);
    return bytes;
}

// A cheque save whose record the gateway refuses at once: the transport is measured, not the store.
RemotingMessage chequeCall()
{
    RemotingMessage message;
    message.operation = u"guardaCheque"_s;
    message.source = u"Cheques"_s;
    message.destination = u"Cheques"_s;
    message.messageId = u"6F9619FF-8B86-D011-B42D-00C04FC964FF"_s;
    message.body = {Value::null(), Value::bytes(picture(31)), Value::bytes(picture(17)), Value(u""_s)};
    return message;
}

// The bytes the channel posts for that call, for curl.
QByteArray chequeCallPacket()
{
    RemotingMessage message = chequeCall();
    // chequeCall() sets neither of these headers, so they are added here to give curl's packet the
    // same form.
    message.headers.insert(QString::fromUtf16(messagefields::DSEndpoint), Value::null());
    message.headers.insert(QString::fromUtf16(messagefields::DSId), u"A1B2C3D4-0000-1111-2222-333344445555"_s);
    AmfPacket packet;
    packet.messages.push_back({u"null"_s, u"/2"_s, Value::list({message.toValue()})});
    return AmfPacketCodec::encode(packet).value();
}

// The message is built beforehand, as curl's bytes are: its encoding, part of every call, is timed.
bool callOnce(HttpsChannel& channel, const RemotingMessage& message)
{
    bool done = false;
    bool ok = false;
    QEventLoop loop;
    channel.call(message, [&](Channel::Outcome outcome) {
        ok = std::holds_alternative<AcknowledgeMessage>(outcome);
        done = true;
        loop.quit();
    });
    if (!done)
        loop.exec();
    return ok;
}

// Closes the channel's kept connection and lets its end run out, as it has long before a call that
// needs a new connection in the app (the idle limit closed it seconds ago); curl's figure leaves its
// closing out too.
void closeConnections(HttpsChannel& channel)
{
    channel.closeIdleConnections();
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

std::unique_ptr<HttpsChannel> gatewayChannel(benchmark::State& state)
{
    const GatewayProcess& gateway = gatewayProcess();
    if (!gateway.started()) {
        state.SkipWithError(qPrintable(gateway.error()));
        return nullptr;
    }
    useInProcessNetwork(); // the trust store whose shared context the connections use
    if (platform::net::TrustStore::instance().installationCaCertificates().isEmpty())
        platform::net::TrustStore::instance().addCaCertificates(TestCertificates::ca());
    auto channel = std::make_unique<HttpsChannel>(QUrl(gateway.url()));
    // The ping and the first handshake happen outside the timing.
    if (!callOnce(*channel, chequeCall())) {
        state.SkipWithError("the call failed");
        return nullptr;
    }
    return channel;
}

void BM_ChannelCallReusedConnection(benchmark::State& state)
{
    auto channel = gatewayChannel(state);
    if (!channel)
        return;
    const RemotingMessage message = chequeCall();
    for (auto _ : state) {
        if (!callOnce(*channel, message)) {
            state.SkipWithError("the call failed");
            return;
        }
    }
    state.counters["request_bytes"] = static_cast<double>(chequeCallPacket().size());
}
BENCHMARK(BM_ChannelCallReusedConnection)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ChannelCallNewConnection(benchmark::State& state)
{
    auto channel = gatewayChannel(state);
    if (!channel)
        return;
    const RemotingMessage message = chequeCall();
    for (auto _ : state) {
        state.PauseTiming();
        closeConnections(*channel);
        state.ResumeTiming();
        if (!callOnce(*channel, message)) {
            state.SkipWithError("the call failed");
            return;
        }
    }
}
BENCHMARK(BM_ChannelCallNewConnection)->Unit(benchmark::kMillisecond)->UseRealTime();

// What the first call of a process waits for on its own thread: reading the system's CAs there
// (the anchor), or only taking the configuration once preload() has read them on a worker.
void BM_TrustStoreReadOnTheCallingThread(benchmark::State& state)
{
    platform::net::TrustStore& store = platform::net::TrustStore::instance();
    bool flip = false;
    for (auto _ : state) {
        state.PauseTiming();
        // A change of source makes the store read the system set anew.
        store.setSystemStore((flip = !flip) ? u"/etc/ssl/certs/ca-certificates.crt"_s : QString());
        state.ResumeTiming();
        benchmark::DoNotOptimize(store.clientContext());
    }
    store.setSystemStore({});
    state.counters["trusted_cas"] = static_cast<double>(store.configuration().caCertificates().size());
}
BENCHMARK(BM_TrustStoreReadOnTheCallingThread)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_TrustStoreAfterPreload(benchmark::State& state)
{
    platform::net::TrustStore& store = platform::net::TrustStore::instance();
    bool flip = false;
    for (auto _ : state) {
        state.PauseTiming();
        store.setSystemStore((flip = !flip) ? u"/etc/ssl/certs/ca-certificates.crt"_s : QString());
        store.preload();
        while (!store.isLoaded())
            QThread::msleep(1);
        state.ResumeTiming();
        benchmark::DoNotOptimize(store.clientContext());
    }
    store.setSystemStore({});
}
BENCHMARK(BM_TrustStoreAfterPreload)->Unit(benchmark::kMillisecond)->Iterations(10);

// What a change of the installation's CAs costs the thread that makes it once the system set is read:
// the shared TLS context is made anew from the decoded set.
void BM_TrustStoreInstallationCaChange(benchmark::State& state)
{
    platform::net::TrustStore& store = platform::net::TrustStore::instance();
    (void)store.clientContext();
    const QList<QSslCertificate> installation = store.installationCaCertificates();
    const QList<QSslCertificate> ca = TestCertificates::ca();
    for (auto _ : state) {
        store.clearInstallationCaCertificates();
        store.addCaCertificates(ca);
    }
    store.clearInstallationCaCertificates();
    store.addCaCertificates(installation);
    state.counters["trusted_cas"] = static_cast<double>(store.configuration().caCertificates().size());
}
BENCHMARK(BM_TrustStoreInstallationCaChange)->Unit(benchmark::kMillisecond)->Iterations(20);

#ifdef Q_OS_UNIX
// CPU seconds of the children that ended and were waited for (curl's; the gateway runs on).
double endedChildrenCpuSeconds()
{
    rusage usage {};
    ::getrusage(RUSAGE_CHILDREN, &usage);
    const auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}
#endif

// curl posts the packet `transfers` times in one run and prints each transfer's total time; the
// first one (connection set-up, or a warm-up) is left out. Answers the times in seconds, and
// curl's CPU time per transfer in `cpuSeconds` where it can be told.
std::vector<double> curlTimes(benchmark::State& state, int transfers, bool newConnections, double& cpuSeconds)
{
    const GatewayProcess& gateway = gatewayProcess();
    if (!gateway.started()) {
        state.SkipWithError(qPrintable(gateway.error()));
        return {};
    }
    const QString curl = QStandardPaths::findExecutable(u"curl"_s);
    if (curl.isEmpty()) {
        state.SkipWithError("no curl on this machine");
        return {};
    }
    static QTemporaryDir dir;
    const QString body = dir.filePath(u"call.amf"_s);
    if (!QFile::exists(body)) {
        QFile file(body);
        if (!file.open(QIODevice::WriteOnly) || file.write(chequeCallPacket()) < 0) {
            state.SkipWithError("cannot write the request file");
            return {};
        }
    }
    QStringList args;
    for (int i = 0; i < transfers; ++i) {
        if (i > 0)
            args << u"--next"_s;
        args << u"--silent"_s << u"--show-error"_s << u"--cacert"_s << TestCertificates::caFile() << u"-o"_s
             << u"/dev/null"_s << u"-H"_s << u"Content-Type: application/x-amf"_s << u"--data-binary"_s << u"@"_s + body
             << u"-w"_s << u"%{time_total}\\n"_s;
        if (newConnections)
            args << u"-H"_s << u"Connection: close"_s;
        args << gateway.url();
    }
    QProcess process;
#ifdef Q_OS_UNIX
    const double cpuBefore = endedChildrenCpuSeconds();
#endif
    process.start(curl, args);
    if (!process.waitForFinished(120'000) || process.exitCode() != 0) {
        state.SkipWithError(QByteArray("curl failed: " + process.readAllStandardError()).constData());
        return {};
    }
#ifdef Q_OS_UNIX
    cpuSeconds = (endedChildrenCpuSeconds() - cpuBefore) / transfers;
#else
    cpuSeconds = 0;
#endif
    std::vector<double> times;
    for (const QByteArray& line : process.readAllStandardOutput().split('\n')) {
        if (!line.trimmed().isEmpty())
            times.push_back(line.trimmed().toDouble());
    }
    if (times.size() != static_cast<std::size_t>(transfers)) {
        state.SkipWithError("curl printed no time per transfer");
        return {};
    }
    times.erase(times.begin());
    return times;
}

void runCurl(benchmark::State& state, bool newConnections)
{
    double cpuSeconds = 0;
    const std::vector<double> times = curlTimes(state, 201, newConnections, cpuSeconds);
    if (times.empty())
        return;
    // Beside the channel's CPU column: what the client's own work costs of the call.
    state.counters["curl_cpu_ms"] = cpuSeconds * 1000;
    std::size_t next = 0;
    for (auto _ : state) {
        state.SetIterationTime(times[next]);
        next = (next + 1) % times.size();
    }
}

void BM_CurlPostReusedConnection(benchmark::State& state)
{
    runCurl(state, false);
}
// Manual time makes the benchmark report curl's figures instead of the duration of this nearly
// empty loop.
BENCHMARK(BM_CurlPostReusedConnection)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(200);

void BM_CurlPostNewConnection(benchmark::State& state)
{
    runCurl(state, true);
}
BENCHMARK(BM_CurlPostNewConnection)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(200);

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// The two figures above are taken seconds apart, and this machine's load drifts between them. Here
// each iteration is a round of curl's transfers and then as many of the channel's calls, each on a
// new connection; the counters are the medians over all rounds, and the median of the rounds' gaps.
void BM_NewConnectionAgainstCurlInRounds(benchmark::State& state)
{
    constexpr int kPerRound = 20;
    auto channel = gatewayChannel(state);
    if (!channel)
        return;
    const RemotingMessage message = chequeCall();
    std::vector<double> channelAll;
    std::vector<double> curlAll;
    std::vector<double> gaps;
    for (auto _ : state) {
        double cpuSeconds = 0;
        const std::vector<double> curl = curlTimes(state, kPerRound + 1, true, cpuSeconds);
        if (curl.empty())
            return;
        std::vector<double> ours;
        for (int i = 0; i < kPerRound; ++i) {
            closeConnections(*channel);
            QElapsedTimer timer;
            timer.start();
            if (!callOnce(*channel, message)) {
                state.SkipWithError("the call failed");
                return;
            }
            ours.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e9);
        }
        gaps.push_back(median(ours) - median(curl));
        channelAll.insert(channelAll.end(), ours.begin(), ours.end());
        curlAll.insert(curlAll.end(), curl.begin(), curl.end());
    }
    state.counters["channel_ms"] = median(channelAll) * 1000;
    state.counters["curl_ms"] = median(curlAll) * 1000;
    state.counters["gap_ms"] = median(gaps) * 1000;
}
BENCHMARK(BM_NewConnectionAgainstCurlInRounds)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

} // namespace
