#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSslConfiguration>

#include <benchmark/benchmark.h>

#include "platform/model/ObservableList.h"
#include "platform/model/RecordBase.h"
#include "platform/remoting/AcknowledgeMessage.h"
#include "platform/remoting/AmfPacketCodec.h"
#include "platform/remoting/ClassAliasRegistry.h"
#include "platform/remoting/RemotingMessage.h"
#include "support/TestHttpsServer.h"

using namespace Qt::StringLiterals;
using namespace platform;
using namespace platform::remoting;
using model::Value;

namespace {

std::shared_ptr<model::RecordBase> make(const model::RecordClass& cls)
{
    return std::make_shared<model::RecordBase>(cls);
}

model::RecordClass textClass(const QString& alias, std::initializer_list<const char*> names)
{
    model::RecordClass cls;
    cls.alias = alias;
    for (const char* name : names)
        cls.fields.push_back({QString::fromLatin1(name), model::FieldKind::Text});
    return cls;
}

// The shape of the cheque record: 25 texts, 3 untyped, 3 numbers, the relation collection.
const model::RecordClass& chequeClass()
{
    static const model::RecordClass cls = [] {
        model::RecordClass c;
        c.alias = u"VOCheques"_s;
        const std::pair<const char*, model::FieldKind> fields[] = {
            {"st_compsc_cheq", model::FieldKind::Text},
            {"nu_seq_cheq", model::FieldKind::Number},
            {"nu_relacn_cheq", model::FieldKind::Text},
            {"usuario", model::FieldKind::Untyped},
            {"st_cheq", model::FieldKind::Text},
            {"deposito", model::FieldKind::Untyped},
            {"mo_cheq", model::FieldKind::Number},
            {"tx_devolc_cheq", model::FieldKind::Text},
            {"st_conclc_cheq", model::FieldKind::Text},
            {"co_modelo_movil", model::FieldKind::Text},
            {"nu_cmc7_orignl", model::FieldKind::Text},
            {"co_escaner", model::FieldKind::Text},
            {"resultado", model::FieldKind::Untyped},
            {"st_captra_cheq", model::FieldKind::Text},
            {"tx_serial_disco", model::FieldKind::Text},
            {"fe_depost_cheq", model::FieldKind::Text},
            {"in_origen_captra", model::FieldKind::Text},
            {"nu_serial_cheq", model::FieldKind::Text},
            {"nu_dig_ctrl_cta_cheq", model::FieldKind::Text},
            {"tx_tipo_cheq", model::FieldKind::Text},
            {"tx_dna_cheq", model::FieldKind::Text},
            {"nu_cta_cheq", model::FieldKind::Text},
            {"st_entrga_cheq", model::FieldKind::Text},
            {"relacion", model::FieldKind::Collection},
            {"co_banco", model::FieldKind::Text},
            {"co_motivo_rechzo", model::FieldKind::Text},
            {"nu_depost_cheq", model::FieldKind::Text},
            {"fe_digitl_cheq", model::FieldKind::Text},
            {"co_ofic_cta_cheq", model::FieldKind::Text},
            {"tx_motivo_rechzo", model::FieldKind::Text},
            {"nu_seq_depost", model::FieldKind::Number},
            {"co_devolc_cheq", model::FieldKind::Text},
        };
        for (const auto& [name, kind] : fields)
            c.fields.push_back({QString::fromLatin1(name), kind});
        c.create = [] { return make(chequeClass()); };
        return c;
    }();
    return cls;
}

const model::RecordClass& branchClass()
{
    static const model::RecordClass cls = [] {
        model::RecordClass c = textClass(u"VOSucursal"_s,
            {"in_tipo_captra", "co_usuar", "in_relacn_cheq", "co_sucurs", "fe_regist_usuar", "nb_sucurs",
                "fe_creacn_sucurs", "tx_escaner", "co_emprsa", "in_aprobc_automt", "co_escaner", "nu_rif_sucurs"});
        c.fields.push_back({u"resultado"_s, model::FieldKind::Untyped});
        c.create = [] { return make(branchClass()); };
        return c;
    }();
    return cls;
}

void set(model::RecordBase& record, const char* field, const Value& value)
{
    (void)record.writeField(static_cast<std::size_t>(record.recordClass().indexOf(QString::fromLatin1(field))), value);
}

// The request of a cheque save as the capture screen sends it.
RemotingMessage guardaChequeRequest()
{
    auto cheque = chequeClass().create();
    set(*cheque, "st_cheq", u"P"_s);
    set(*cheque, "mo_cheq", 1234567.5);
    set(*cheque, "st_captra_cheq", u"A"_s);
    set(*cheque, "tx_serial_disco", u"02:00:00:00:00:00"_s);
    set(*cheque, "fe_depost_cheq", u"26/12/2026"_s);
    set(*cheque, "in_origen_captra", u"M"_s);
    set(*cheque, "nu_serial_cheq", u"12345678"_s);
    set(*cheque, "nu_dig_ctrl_cta_cheq", u"57"_s);
    set(*cheque, "tx_tipo_cheq", u"Cheque de gerencia"_s);
    set(*cheque, "nu_cta_cheq", u"0123456789"_s);
    set(*cheque, "co_banco", u"0457"_s);
    set(*cheque, "nu_depost_cheq", u"1"_s);
    set(*cheque, "co_ofic_cta_cheq", u"0001"_s);
    set(*cheque, "nu_seq_depost", 4711);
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
        auto b = branchClass().create();
        set(*b, "in_tipo_captra", u"A"_s);
        set(*b, "co_usuar", u"USR%1"_s.arg(i % 40, 4, 10, QChar(u'0')));
        set(*b, "in_relacn_cheq", u"N"_s);
        set(*b, "co_sucurs", u"%1"_s.arg(i, 4, 10, QChar(u'0')));
        set(*b, "fe_regist_usuar",
            u"2024-01-%1 10:%2:00"_s.arg(1 + i % 28, 2, 10, QChar(u'0')).arg(i % 60, 2, 10, QChar(u'0')));
        set(*b, "nb_sucurs", u"Sucursal Número %1 – Av. Francisco de Miranda, Caracas"_s.arg(i));
        set(*b, "fe_creacn_sucurs",
            u"2019-%1-%2"_s.arg(1 + i % 12, 2, 10, QChar(u'0')).arg(1 + i % 28, 2, 10, QChar(u'0')));
        set(*b, "tx_escaner", u"Escáner modelo TS-240"_s);
        set(*b, "co_emprsa", u"J-30123456-7"_s);
        set(*b, "in_aprobc_automt", i % 3 ? u"N"_s : u"S"_s);
        set(*b, "co_escaner", u"ESC%1"_s.arg(i % 50, 3, 10, QChar(u'0')));
        set(*b, "nu_rif_sucurs", u"J-%1-%2"_s.arg(30000000 + i * 7919).arg(i % 10));
        branches.push_back(Value(b));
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

void BM_DecodeBranchListReply(benchmark::State& state)
{
    ClassAliasRegistry::instance().registerClassAlias(branchClass().alias, &branchClass());
    const QByteArray reply = branchListReply();
    for (auto _ : state) {
        auto packet = AmfPacketCodec::decode(reply);
        auto ack = AcknowledgeMessage::fromValue(packet->messages[0].body);
        if (!ack || ack->body.asCollection()->size() != 1000)
            state.SkipWithError("the reply did not decode");
        benchmark::DoNotOptimize(ack);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * reply.size());
    state.counters["packet_bytes"] = static_cast<double>(reply.size());
}
BENCHMARK(BM_DecodeBranchListReply)->Unit(benchmark::kMillisecond);

// For comparison: the same reply carried over a reused TLS connection on loopback.
void BM_LoopbackTlsTransferOfTheReply(benchmark::State& state)
{
    const QByteArray reply = branchListReply();
    TestHttpsServer server;
    if (!server.listen()) {
        state.SkipWithError("no loopback port");
        return;
    }
    server.setHandler([&](const TestHttpsServer::Request&) { return TestHttpsServer::Response {200, reply}; });
    QNetworkAccessManager manager;
    QNetworkRequest request(server.url());
    request.setHeader(QNetworkRequest::ContentTypeHeader, u"application/x-amf"_s);
    QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
    ssl.addCaCertificates(TestHttpsServer::caCertificates());
    request.setSslConfiguration(ssl);
    const auto roundTrip = [&] {
        QNetworkReply* r = manager.post(request, QByteArray("ping"));
        QEventLoop loop;
        QObject::connect(r, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        loop.exec();
        const QByteArray body = r->readAll();
        r->deleteLater();
        return body.size();
    };
    if (roundTrip() != reply.size()) { // opens the connection outside the timing
        state.SkipWithError("the transfer failed");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(roundTrip());
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * reply.size());
    state.counters["connections"] = server.connectionCount();
}
BENCHMARK(BM_LoopbackTlsTransferOfTheReply)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
