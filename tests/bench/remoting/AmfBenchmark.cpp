#include <variant>

#include <QEventLoop>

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
    QByteArray front(40 * 1024, Qt::Uninitialized);
    QByteArray back(40 * 1024, Qt::Uninitialized);
    for (qsizetype i = 0; i < front.size(); ++i) {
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
        b->set_co_usuar(u"USR%1"_s.arg(i % 40, 4, 10, QChar(u'0')));
        b->set_in_relacn_cheq(u"N"_s);
        b->set_co_sucurs(u"%1"_s.arg(i, 4, 10, QChar(u'0')));
        b->set_fe_regist_usuar(
            u"2024-01-%1 10:%2:00"_s.arg(1 + i % 28, 2, 10, QChar(u'0')).arg(i % 60, 2, 10, QChar(u'0')));
        b->set_nb_sucurs(u"Sucursal Número %1 – Av. Francisco de Miranda, Caracas"_s.arg(i));
        b->set_fe_creacn_sucurs(
            u"2019-%1-%2"_s.arg(1 + i % 12, 2, 10, QChar(u'0')).arg(1 + i % 28, 2, 10, QChar(u'0')));
        b->set_tx_escaner(u"Escáner modelo TS-240"_s);
        b->set_co_emprsa(u"J-30123456-7"_s);
        b->set_in_aprobc_automt(i % 3 ? u"N"_s : u"S"_s);
        b->set_co_escaner(u"ESC%1"_s.arg(i % 50, 3, 10, QChar(u'0')));
        b->set_nu_rif_sucurs(u"J-%1-%2"_s.arg(30000000 + i * 7919).arg(i % 10));
        branches.emplace_back(std::move(b));
    }
    AcknowledgeMessage ack;
    ack.body = Value(model::ObservableList::create(std::move(branches)));
    ack.correlationId = u"6F9619FF-8B86-D011-B42D-00C04FC964FF"_s;
    ack.messageId = u"7A9619FF-8B86-D011-B42D-00C04FC964FF"_s;
    ack.clientId = u"A1B2C3D4-0000-1111-2222-333344445555"_s;
    AmfPacket packet;
    packet.messages.push_back({u"/2/onResult"_s, u""_s, ack.toValue()});
    return AmfPacketCodec::encode(packet).value();
}

void BM_EncodeGuardaChequeRequest(benchmark::State& state)
{
    const RemotingMessage message = guardaChequeRequest();
    std::size_t bytes = 0;
    for (auto _ : state) {
        AmfPacket packet;
        packet.messages.push_back({u"null"_s, u"/2"_s, Value::list({message.toValue()})});
        auto encoded = AmfPacketCodec::encode(packet);
        bytes = static_cast<std::size_t>(encoded->size());
        benchmark::DoNotOptimize(encoded);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
    state.counters["packet_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_EncodeGuardaChequeRequest)->Unit(benchmark::kMicrosecond);

// Read against BM_LoopbackTlsTransferOfTheReply below, the same bytes over a reused loopback TLS
// connection: decoding the reply should cost less than receiving it (aim: 0.3 ms).
void BM_DecodeBranchListReply(benchmark::State& state)
{
    VOSucursal::_initRemoteClassAlias();
    const QByteArray reply = branchListReply();
    for (auto _ : state) {
        auto packet = AmfPacketCodec::decode(reply);
        auto ack = AcknowledgeMessage::fromValue(packet->messages[0].body);
        if (!ack || ack->body.asCollection()->size() != 1000)
            state.SkipWithError("the reply did not decode");
        benchmark::DoNotOptimize(ack);
        // Freeing the records is the screen's business, later: not part of the decoding.
        state.PauseTiming();
        packet = Failure {};
        ack = Failure {};
        state.ResumeTiming();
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
    platform::remoting::ClassAliasRegistry::instance().clear();
    for (auto _ : state) {
        auto packet = AmfPacketCodec::decode(reply);
        benchmark::DoNotOptimize(packet);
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
    const std::uint32_t header = (count << 1) | 1;
    QByteArray reply("\x00\x03\x00\x00\x00\x01\x00\x04null\x00\x02/1\xff\xff\xff\xff\x11\x09", 22);
    reply += static_cast<char>(0x80 | (header >> 14));
    reply += static_cast<char>(0x80 | ((header >> 7) & 0x7F));
    reply += static_cast<char>(header & 0x7F);
    reply += QByteArray("\x03n\x01\x01", 4);
    reply += QByteArray(count, '\x01');
    for (auto _ : state) {
        auto packet = AmfPacketCodec::decode(reply);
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

// For comparison: the same reply carried over a reused TLS connection on loopback, by the
// channel's own HTTP/1.1 connection.
void BM_LoopbackTlsTransferOfTheReply(benchmark::State& state)
{
    const QByteArray reply = branchListReply();
    TestHttpsServer server;
    if (!server.listen()) {
        state.SkipWithError("no loopback port");
        return;
    }
    server.setHandler([&](const TestHttpsServer::Request&) { return TestHttpsServer::Response {200, reply}; });
    platform::net::TrustStore::instance().addCaCertificates(TestHttpsServer::caCertificates());
    HttpClientConnection connection({u"127.0.0.1"_s, server.port(), true});
    const QByteArray request
        = "POST /Kestra/gateway.php HTTP/1.1\r\nHost: 127.0.0.1:" + QByteArray::number(server.port())
        + "\r\nContent-Type: application/x-amf\r\nContent-Length: 4\r\nConnection: keep-alive\r\n\r\nping";
    const auto roundTrip = [&] {
        qsizetype size = -1;
        QEventLoop loop;
        HttpClientConnection::Exchange exchange;
        exchange.request = request;
        connection.start(std::move(exchange), [&](HttpClientConnection::Outcome outcome) {
            if (const auto* answered = std::get_if<HttpClientConnection::Reply>(&outcome))
                size = answered->status == 200 ? answered->body.size() : -1;
            loop.quit();
        });
        loop.exec();
        return size;
    };
    if (roundTrip() != reply.size()) { // opens the connection outside the timing
        state.SkipWithError("the transfer failed");
        return;
    }
    for (auto _ : state) {
        if (roundTrip() != reply.size()) {
            state.SkipWithError("the transfer failed");
            break;
        }
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * reply.size());
    state.counters["connections"] = server.connectionCount();
}
BENCHMARK(BM_LoopbackTlsTransferOfTheReply)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
