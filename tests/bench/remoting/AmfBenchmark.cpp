/*
 * Times the AMF encoding of a cheque save and the decoding of a 1,000-branch reply, and sets them
 * against reference work: a memcpy, a TLS transfer on loopback and a JavaScript decoder. Two
 * builders make the same inputs on every run, and shared helpers do the encoding and the typed
 * decoding, so the figures can be compared. The memcpy and transfer comparisons time both sides in
 * one iteration and report the ratio of their medians. The class registry is process-wide and one
 * benchmark empties it, so those that need typed records register the class first.
 */
#include <algorithm>
#include <chrono>
#include <cstring>
#include <variant>
#include <vector>

#include <QEventLoop>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include "platform/model/ObservableList.h"
#include "platform/net/TrustStore.h"
#include "platform/remoting/AcknowledgeMessage.h"
#include "platform/remoting/AmfPacketCodec.h"
#include "platform/remoting/ClassAliasRegistry.h"
#include "platform/remoting/HttpClientConnection.h"
#include "platform/remoting/RemotingMessage.h"
#include "support/TestHttpsServer.h"
#include "valueObjects/VOCheques.h"
#include "valueObjects/VOSucursal.h"

using namespace Qt::StringLiterals;
using namespace platform;
using namespace platform::remoting;
using model::Value;
using valueObjects::VOCheques;
using valueObjects::VOSucursal;

namespace {

// The request of a cheque save as the capture screen sends it.
RemotingMessage guardaChequeRequest()
{
    auto cheque = VOCheques::create();
    cheque->set_st_cheq(u"P"_s);
    cheque->set_mo_cheq(1234567.5);
    cheque->set_st_captra_cheq(u"A"_s);
    cheque->set_tx_serial_disco(u"02:00:00:00:00:00"_s);
    cheque->set_fe_depost_cheq(u"26/12/2026"_s);
    cheque->set_in_origen_captra(u"M"_s);
    cheque->set_nu_serial_cheq(u"12345678"_s);
    cheque->set_nu_dig_ctrl_cta_cheq(u"57"_s);
    cheque->set_tx_tipo_cheq(u"Cheque de gerencia"_s);
    cheque->set_nu_cta_cheq(u"0123456789"_s);
    cheque->set_co_banco(u"0457"_s);
    cheque->set_nu_depost_cheq(u"1"_s);
    cheque->set_co_ofic_cta_cheq(u"0001"_s);
    cheque->set_nu_seq_depost(4711);
    RemotingMessage message;
    message.operation = u"guardaCheque"_s;
    message.source = u"Cheques"_s;
    message.destination = u"Cheques"_s;
    message.messageId = u"6F9619FF-8B86-D011-B42D-00C04FC964FF"_s;
    message.headers.insert(u"DSEndpoint"_s, Value::null());
    message.headers.insert(u"DSId"_s, u"A1B2C3D4-0000-1111-2222-333344445555"_s);
    // The two 40 KB pictures make up most of the packet. They start uninitialized and have equal
    // sizes, so one loop fills both completely.
    QByteArray front(40 * 1024, Qt::Uninitialized);
    QByteArray back(40 * 1024, Qt::Uninitialized);
    for (qsizetype i = 0; i < front.size(); ++i) {
        // The cast keeps the low byte: index 9 gives 279, stored as the byte 23. The contents are
        // therefore the same on every run and repeat every 256 bytes.
        front[i] = static_cast<char>(i * 31);
        back[i] = static_cast<char>(i * 17);
    }
    message.body = {Value(cheque), Value::bytes(front), Value::bytes(back), Value(u""_s)};
    return message;
}

// A reply of 1,000 branches in a collection, with the repetition of real data.
QByteArray branchListReply()
{
    model::ValueList branches;
    for (int i = 0; i < 1000; ++i) {
        auto b = VOSucursal::create();
        b->set_in_tipo_captra(u"A"_s);
        // The moduli decide how often a text recurs: 40 users over 1,000 records appear 25 times
        // each, and the 50 scanner codes below 20 times each. AMF3 can send a repeated string as a
        // reference, so changing them changes the packet's size and the decoder's work.
        b->set_co_usuar(u"USR%1"_s.arg(i % 40, 4, 10, QChar(u'0')));
        b->set_in_relacn_cheq(u"N"_s);
        b->set_co_sucurs(u"%1"_s.arg(i, 4, 10, QChar(u'0')));
        b->set_fe_regist_usuar(
            u"2024-01-%1 10:%2:00"_s.arg(1 + i % 28, 2, 10, QChar(u'0')).arg(i % 60, 2, 10, QChar(u'0')));
        b->set_nb_sucurs(u"Sucursal Número %1 – Av. Francisco de Miranda, Caracas"_s.arg(i));
        // Index 65 gives month 06 and day 10. The modulo 28 keeps the day valid in any month.
        b->set_fe_creacn_sucurs(
            u"2019-%1-%2"_s.arg(1 + i % 12, 2, 10, QChar(u'0')).arg(1 + i % 28, 2, 10, QChar(u'0')));
        b->set_tx_escaner(u"Escáner modelo TS-240"_s);
        b->set_co_emprsa(u"J-30123456-7"_s);
        b->set_in_aprobc_automt(i % 3 ? u"N"_s : u"S"_s);
        b->set_co_escaner(u"ESC%1"_s.arg(i % 50, 3, 10, QChar(u'0')));
        // The largest number is 30,000,000 + 999 × 7,919 = 37,911,081, so it keeps eight digits
        // for all records.
        b->set_nu_rif_sucurs(u"J-%1-%2"_s.arg(30000000 + i * 7919).arg(i % 10));
        branches.emplace_back(std::move(b));
    }
    AcknowledgeMessage ack;
    ack.body = Value(model::ObservableList::create(std::move(branches)));
    ack.correlationId = u"6F9619FF-8B86-D011-B42D-00C04FC964FF"_s;
    ack.messageId = u"7A9619FF-8B86-D011-B42D-00C04FC964FF"_s;
    ack.clientId = u"A1B2C3D4-0000-1111-2222-333344445555"_s;
    AmfPacket packet;
    // The target is the response address "/2" followed by the suffix for a successful result.
    packet.messages.push_back({u"/2/onResult"_s, u""_s, ack.toValue()});
    return AmfPacketCodec::encode(packet).value();
}

using Clock = std::chrono::steady_clock;

// Keeps fractions of a microsecond, which a cast to whole units would cut off short intervals.
double microseconds(Clock::duration d)
{
    return std::chrono::duration<double, std::micro>(d).count();
}

// A single slow iteration hardly moves a median. An even count takes the upper middle value, index
// 2 of four, and an empty list gives 0.
double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// The reply decoded into its records and freed again, as the branch screen takes it and later drops it.
bool decodeAndFree(const QByteArray& reply)
{
    // The packet and the message taken from it are locals, so they are freed on return and a
    // caller's clock includes that cost.
    auto packet = AmfPacketCodec::decode(reply);
    if (!packet)
        return false;
    // Index 0 relies on the packet holding at least one message, as branchListReply() builds it.
    auto ack = AcknowledgeMessage::fromValue(packet->messages[0].body);
    // Tells a complete collection of 1,000 from a partial or missing one; callers report an error
    // on false.
    const bool whole = ack && ack->body.asCollection() && ack->body.asCollection()->size() == 1000;
    benchmark::DoNotOptimize(ack);
    return whole;
}

// The message travels as the single element of a list. Its conversion by toValue() happens here
// and so counts in the encode times. A failed encode gives an empty array.
QByteArray encodeGuardaCheque(const RemotingMessage& message)
{
    AmfPacket packet;
    packet.messages.push_back({u"null"_s, u"/2"_s, Value::list({message.toValue()})});
    auto encoded = AmfPacketCodec::encode(packet);
    return encoded ? std::move(encoded).value() : QByteArray();
}

void BM_EncodeGuardaChequeRequest(benchmark::State& state)
{
    // Built once before the loop, so filling the record and the pictures is not timed.
    const RemotingMessage message = guardaChequeRequest();
    std::size_t bytes = 0;
    for (auto _ : state) {
        const QByteArray encoded = encodeGuardaCheque(message);
        bytes = static_cast<std::size_t>(encoded.size());
        benchmark::DoNotOptimize(encoded.constData());
    }
    // Each iteration encodes the same message, so the last packet's size stands for all of them.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
    state.counters["packet_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_EncodeGuardaChequeRequest)->Unit(benchmark::kMicrosecond);

// The encode against its anchor in the same iterations: a memcpy of as many bytes into a buffer
// of their size (aim: at most 3 times the memcpy).
void BM_EncodeAgainstMemcpy(benchmark::State& state)
{
    const RemotingMessage message = guardaChequeRequest();
    const QByteArray sample = encodeGuardaCheque(message);
    // The vector is zero-filled on construction, so its memory has been written once before the
    // first timed copy.
    std::vector<char> target(static_cast<std::size_t>(sample.size()));
    std::vector<double> encodeUs;
    std::vector<double> memcpyUs;
    for (auto _ : state) {
        const auto start = Clock::now();
        // The encoded array lives until the iteration ends, so freeing it falls outside both
        // intervals.
        const QByteArray encoded = encodeGuardaCheque(message);
        const auto encodedAt = Clock::now();
        std::memcpy(target.data(), sample.constData(), target.size());
        // A compiler barrier between the copy and the clock reading that ends its interval.
        benchmark::ClobberMemory();
        const auto copiedAt = Clock::now();
        benchmark::DoNotOptimize(encoded.constData());
        encodeUs.push_back(microseconds(encodedAt - start));
        memcpyUs.push_back(microseconds(copiedAt - encodedAt));
    }
    const double encode = median(encodeUs);
    const double copy = median(memcpyUs);
    state.counters["encode_us"] = encode;
    state.counters["memcpy_us"] = copy;
    // 24 µs against 8 µs gives 3. The guard covers a copy too short for the clock to register.
    state.counters["encode_per_memcpy"] = copy > 0 ? encode / copy : 0;
    state.counters["packet_bytes"] = static_cast<double>(sample.size());
}
BENCHMARK(BM_EncodeAgainstMemcpy)->Unit(benchmark::kMicrosecond);

// Decoding the reply of 1,000 branches into records, freeing them included (aim: 0.3 ms, and less than
// receiving the same bytes: BM_DecodeAgainstTransfer).
void BM_DecodeBranchListReply(benchmark::State& state)
{
    // Lets the decoder build VOSucursal records even if the untyped benchmark has emptied the
    // registry earlier in the same process.
    VOSucursal::_initRemoteClassAlias();
    const QByteArray reply = branchListReply();
    for (auto _ : state) {
        if (!decodeAndFree(reply))
            state.SkipWithError("the reply did not decode");
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * reply.size());
    state.counters["packet_bytes"] = static_cast<double>(reply.size());
}
BENCHMARK(BM_DecodeBranchListReply)->Unit(benchmark::kMillisecond);

// The same reply with no class registered: key/value objects instead of records, for the split
// between reading the format and building the records.
void BM_DecodeBranchListReplyUntyped(benchmark::State& state)
{
    const QByteArray reply = branchListReply();
    // This empties the registry for the whole process and nothing here fills it again, which is
    // why the typed benchmarks register the class themselves.
    platform::remoting::ClassAliasRegistry::instance().clear();
    for (auto _ : state) {
        auto packet = AmfPacketCodec::decode(reply);
        benchmark::DoNotOptimize(packet);
        // Assigning a Failure destroys the decoded packet while the clock is paused, so this
        // figure leaves out the freeing that BM_DecodeBranchListReply includes.
        state.PauseTiming();
        packet = Failure {};
        state.ResumeTiming();
    }
}
BENCHMARK(BM_DecodeBranchListReplyUntyped)->Unit(benchmark::kMillisecond);

// A hostile reply: a mixed array of 80,000 one-byte entries (80 KB) behind one named member.
void BM_DecodeMixedArray80k(benchmark::State& state)
{
    constexpr std::uint32_t count = 80000;
    // An AMF3 array header holds the count shifted left by one, with the low bit set for an array
    // written in place: 80,000 becomes 160,001.
    const std::uint32_t header = (count << 1) | 1;
    // The length is given because the data holds zero bytes, at which a plain C string would end.
    QByteArray reply("\x00\x03\x00\x00\x00\x01\x00\x04null\x00\x02/1\xff\xff\xff\xff\x11\x09", 22);
    // The header is written seven bits at a time, highest first, with the top bit set on all but
    // the last byte: 160,001 splits into 9, 98 and 1. Three bytes hold headers up to 2,097,151, so
    // a count above 1,048,575 would need a longer form.
    reply += static_cast<char>(0x80 | (header >> 14));
    reply += static_cast<char>(0x80 | ((header >> 7) & 0x7F));
    reply += static_cast<char>(header & 0x7F);
    reply += QByteArray("\x03n\x01\x01", 4);
    reply += QByteArray(count, '\x01');
    for (auto _ : state) {
        auto packet = AmfPacketCodec::decode(reply);
        // The 80,000 entries and the one named member make 80,001, all read back as members of one
        // object.
        if (!packet || packet->messages[0].body.asObject()->size() != count + 1)
            state.SkipWithError("the array did not decode");
        benchmark::DoNotOptimize(packet);
        state.PauseTiming();
        packet = Failure {};
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * reply.size());
}
BENCHMARK(BM_DecodeMixedArray80k)->Unit(benchmark::kMillisecond);

// The reply carried over a reused TLS connection on loopback, by the channel's own HTTP/1.1 connection.
class ReplyOverTls
{
public:
    explicit ReplyOverTls(const QByteArray& reply)
        : m_reply(reply)
    {
        // When the server cannot listen, m_ready stays false and the benchmarks skip the transfer.
        if (!m_server.listen())
            return;
        m_server.setHandler([this](const TestHttpsServer::Request&) {
            return TestHttpsServer::Response {200, m_reply};
        });
        // Added before the first connection, so that the handshake can accept the test server's
        // certificate.
        platform::net::TrustStore::instance().addCaCertificates(TestHttpsServer::caCertificates());
        m_connection = std::make_unique<HttpClientConnection>(
            HttpClientConnection::Target {u"127.0.0.1"_s, m_server.port(), true});
        // Content-Length 4 is the size of "ping"; the handler ignores the request and gives the
        // same reply each time. Keep-alive asks for the connection to stay open for the next round
        // trip.
        m_request = "POST /Kestra/gateway.php HTTP/1.1\r\nHost: 127.0.0.1:" + QByteArray::number(m_server.port())
            + "\r\nContent-Type: application/x-amf\r\nContent-Length: 4\r\nConnection: keep-alive\r\n\r\nping";
        m_ready = roundTrip(); // opens the connection outside any timing
    }

    [[nodiscard]] bool ready() const { return m_ready; }
    [[nodiscard]] int connections() const { return m_server.connectionCount(); }

    // One request and its whole reply; false when the reply did not come back whole.
    bool roundTrip()
    {
        // -1 stands for a failed exchange or a status other than 200. It equals no reply size, so
        // the one comparison at the end covers every failure.
        qsizetype size = -1;
        QEventLoop loop;
        HttpClientConnection::Exchange exchange;
        exchange.request = m_request;
        // The callback writes to locals by reference, which stay alive because exec() holds this
        // function until quit() is called. It must run after exec() has started, since an earlier
        // quit() has no effect.
        m_connection->start(std::move(exchange), [&](HttpClientConnection::Outcome outcome) {
            if (const auto* answered = std::get_if<HttpClientConnection::Reply>(&outcome))
                size = answered->status == 200 ? answered->body.size() : -1;
            loop.quit();
        });
        loop.exec();
        return size == m_reply.size();
    }

private:
    QByteArray m_reply;
    TestHttpsServer m_server;
    // Declared after the server and so destroyed before it.
    std::unique_ptr<HttpClientConnection> m_connection;
    QByteArray m_request;
    bool m_ready = false;
};

// For comparison: receiving the reply.
void BM_LoopbackTlsTransferOfTheReply(benchmark::State& state)
{
    const QByteArray reply = branchListReply();
    ReplyOverTls transfer(reply);
    if (!transfer.ready()) {
        state.SkipWithError("the transfer failed");
        return;
    }
    for (auto _ : state) {
        if (!transfer.roundTrip()) {
            state.SkipWithError("the transfer failed");
            break;
        }
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * reply.size());
    // A count of 1 shows that all the round trips shared one connection.
    state.counters["connections"] = transfer.connections();
}
// Part of a round trip is spent waiting in the event loop, which CPU time would leave out.
BENCHMARK(BM_LoopbackTlsTransferOfTheReply)->Unit(benchmark::kMillisecond)->UseRealTime();

// The decode with freeing against its anchor in the same iterations: the transfer of the same bytes
// (aim: the decode at most 0.3 ms and below the transfer, a ratio under 1).
void BM_DecodeAgainstTransfer(benchmark::State& state)
{
    VOSucursal::_initRemoteClassAlias();
    const QByteArray reply = branchListReply();
    ReplyOverTls transfer(reply);
    if (!transfer.ready()) {
        state.SkipWithError("the transfer failed");
        return;
    }
    std::vector<double> decodeUs;
    std::vector<double> transferUs;
    for (auto _ : state) {
        const auto start = Clock::now();
        const bool received = transfer.roundTrip();
        // Ends the transfer's interval and begins the decode's. The decode reads the local reply,
        // the same bytes that the server sent.
        const auto receivedAt = Clock::now();
        const bool decoded = decodeAndFree(reply);
        const auto decodedAt = Clock::now();
        // Checked after the last clock reading, so the test itself is not timed.
        if (!received || !decoded) {
            state.SkipWithError("the transfer or the decode failed");
            return;
        }
        transferUs.push_back(microseconds(receivedAt - start));
        decodeUs.push_back(microseconds(decodedAt - receivedAt));
    }
    const double decode = median(decodeUs);
    const double received = median(transferUs);
    state.counters["decode_us"] = decode;
    state.counters["transfer_us"] = received;
    // A decode of 240 µs against a transfer of 800 µs gives 0.3.
    state.counters["decode_per_transfer"] = received > 0 ? decode / received : 0;
}
BENCHMARK(BM_DecodeAgainstTransfer)->Unit(benchmark::kMillisecond)->UseRealTime();

// The decode against a general-purpose JavaScript AMF3 decoder reading the same bytes in Node.js
// (aim: at least 20 times faster). It needs node and the anchor's package, which CI does not have:
//     npm ci --prefix tests/bench/js
void BM_DecodeAgainstJavaScript(benchmark::State& state)
{
    const QString dir = QStringLiteral(TRUNEL_JS_ANCHORS_DIR);
    const QString node = QStandardPaths::findExecutable(u"node"_s);
    if (node.isEmpty() || !QFile::exists(dir + u"/node_modules/amf3-ts/package.json"_s)) {
        state.SkipWithError("no JavaScript anchor: install node and run npm ci --prefix tests/bench/js");
        return;
    }
    VOSucursal::_initRemoteClassAlias();
    const QByteArray reply = branchListReply();
    QTemporaryDir temp;
    QFile file(temp.filePath(u"reply.amf"_s));
    // Comparing the written count keeps the anchor from being run on a shortened file.
    if (!temp.isValid() || !file.open(QIODevice::WriteOnly) || file.write(reply) != reply.size()) {
        state.SkipWithError("cannot write the reply for the anchor");
        return;
    }
    // Closing flushes what is still buffered; the anchor opens the file by name in another process
    // and could otherwise find it incomplete.
    file.close();
    std::vector<double> decodeUs;
    double javaScriptUs = 0;
    for (auto _ : state) {
        // The anchor takes the median of its own runs; ours follow once it is done, so that the two
        // never share the processor.
        QProcess process;
        // The last argument matches the 200 decodes of the loop below.
        process.start(node, {dir + u"/decode-reply.js"_s, file.fileName(), u"200"_s});
        // The exit code means something only once the process has finished, so the wait, at most
        // two minutes, is tested first.
        if (!process.waitForFinished(120'000) || process.exitCode() != 0) {
            state.SkipWithError(
                qPrintable(u"the anchor failed: "_s + QString::fromUtf8(process.readAllStandardError())));
            return;
        }
        for (int i = 0; i < 200; ++i) {
            const auto start = Clock::now();
            if (!decodeAndFree(reply)) {
                state.SkipWithError("the reply did not decode");
                return;
            }
            decodeUs.push_back(microseconds(Clock::now() - start));
        }
        const QJsonObject result = QJsonDocument::fromJson(process.readAllStandardOutput()).object();
        // Output that is not valid JSON gives an empty object, whose count reads as 0 and is
        // caught here too.
        if (result.value(u"branches"_s).toInt() != 1000) {
            state.SkipWithError("the anchor did not read the 1,000 branches");
            return;
        }
        javaScriptUs = result.value(u"median_us"_s).toDouble();
    }
    const double decode = median(decodeUs);
    state.counters["decode_us"] = decode;
    state.counters["javascript_us"] = javaScriptUs;
    // 6,000 µs in JavaScript against 200 µs here gives 30.
    state.counters["times_faster"] = decode > 0 ? javaScriptUs / decode : 0;
}
// The count is fixed because each iteration starts a Node.js process; three of them collect 3 ×
// 200 = 600 decode times for the median.
BENCHMARK(BM_DecodeAgainstJavaScript)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

} // namespace
