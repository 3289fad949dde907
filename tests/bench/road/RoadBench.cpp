#include <algorithm>
#include <chrono>
#include <map>
#include <memory>

#include <QCoreApplication>
#include <QTest>
#include <QTimer>

#include <benchmark/benchmark.h>

#include "Trunel.h"
#include "platform/device/NetworkInterfaces.h"
#include "platform/device/ReachabilityMonitor.h"
#include "platform/device/SyntheticCamera.h"
#include "platform/remoting/AcknowledgeMessage.h"
#include "platform/remoting/AmfPacketCodec.h"
#include "platform/remoting/Channel.h"
#include "platform/remoting/RemotingClient.h"
#include "platform/ui/ApplicationServices.h"
#include "platform/ui/Stage.h"
#include "platform/ui/ViewNavigator.h"
#include "services/ParameterManager.h"
#include "support/CaptureControls.h"
#include "views/TrunelDatosCheque.h"
#include "views/TrunelGetCheque.h"

// The app's own CPU for the road of one cheque from the cheque-data screen, network excluded: the
// capture screen built, the camera started, both sides taken and accepted (two smooth scales and JPEG encodes each),
// the header and the cheque sent and their replies read, the cheque-data screen shown again. The channel encodes each
// request as an AMF packet and decodes a reply packet made beforehand, as the HTTPS channel would,
// but sends nothing. Camera frames are the camera's work and are left out of the timing.

namespace {

using platform::model::Value;
using namespace platform::remoting;

Value replyOf(int codigo, std::optional<double> nuSeqDepost)
{
    Value resultado = Value::object();
    resultado.asObject()->insert(QStringLiteral("codigo"), codigo);
    Value r = Value::object();
    r.asObject()->insert(QStringLiteral("resultado"), resultado);
    if (nuSeqDepost)
        r.asObject()->insert(QStringLiteral("nu_seq_depost"), *nuSeqDepost);
    return r;
}

// Answers on the next turn of the event loop with a reply packet decoded from its bytes.
class EncodingChannel final : public Channel
{
public:
    EncodingChannel()
    {
        for (const auto& [op, reply] : std::map<QString, Value> {{QStringLiteral("guardaDeposito"), replyOf(0, 41)},
                 {QStringLiteral("actualizaEncabezado"), replyOf(0, 41)},
                 {QStringLiteral("guardaCheque"), replyOf(0, {})}}) {
            AcknowledgeMessage ack;
            ack.body = reply;
            ack.correlationId = QStringLiteral("0");
            AmfPacket packet;
            packet.messages.push_back({QStringLiteral("/1/onResult"), QStringLiteral("null"), ack.toValue()});
            m_replies[op] = AmfPacketCodec::encode(packet).value();
        }
    }

    void call(RemotingMessage message, Done done) override
    {
        AmfPacket request;
        request.messages.push_back({QStringLiteral("null"), QStringLiteral("/1"), Value::list({message.toValue()})});
        const auto bytes = AmfPacketCodec::encode(request);
        benchmark::DoNotOptimize(bytes);
        requestBytes += bytes ? bytes.value().size() : 0;
        const QByteArray reply = m_replies[message.operation];
        QTimer::singleShot(0, [reply, done = std::move(done)] {
            auto packet = AmfPacketCodec::decode(reply);
            done(AcknowledgeMessage::fromValue(packet.value().messages.at(0).body).value());
        });
    }

    static inline qsizetype requestBytes = 0;

private:
    std::map<QString, QByteArray> m_replies;
};

Value datosCheque()
{
    Value u = Value::object();
    for (const auto& [k, v] :
        {std::pair {u"usuario", u"gerente"}, {u"fe_regist_usuar", u"2026-01-15"}, {u"co_emprsa", u"0815"},
            {u"co_sucurs", u"0001"}, {u"tipo_usuar", u"M"}, {u"banco", u"0457"}, {u"macAddress", u"02:00:5e:10:00:01"}})
        u.asObject()->insert(QString::fromUtf16(k), QString::fromUtf16(v));
    Value d = Value::object();
    for (const auto& [k, v] :
        {std::pair {u"cuenta", u"01020304551234567890"}, {u"serial", u"12345678"}, {u"banco", u"0457"},
            {u"ctaDeposito", u"04570101880000012345"}, {u"tx_tipo_cheq", u"90"}, {u"tx_dna_cheq", u""}})
        d.asObject()->insert(QString::fromUtf16(k), QString::fromUtf16(v));
    d.asObject()->insert(QStringLiteral("monto"), 100.5);
    d.asObject()->insert(QStringLiteral("param"), u);
    return d;
}

void tap(QWidget* w)
{
    QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
}

void BM_OneChequeRoad(benchmark::State& state)
{
    RemotingClient::setDefaultChannelFactory([](const QString&) { return std::make_unique<EncodingChannel>(); });
    platform::device::SyntheticCamera* camera = nullptr;
    auto options = platform::ui::ApplicationServices::Options::manual();
    // Nothing leaves the machine: the sign-in screen below sees a given interface and a scripted monitor.
    options.devices.networkInterfaces = [] {
        return std::make_unique<platform::device::GivenNetworkInterfaces>(
            std::vector<platform::device::NetworkInterfaceInfo> {
                {QStringLiteral("wifi"), true, QStringLiteral("02:00:5E:10:00:01")}});
    };
    options.devices.reachabilityMonitor
        = [](const QUrl& url) { return std::make_unique<platform::device::ScriptedReachabilityMonitor>(url); };
    options.devices.camera = [&camera] {
        auto c = std::make_unique<platform::device::SyntheticCamera>();
        camera = c.get();
        return c;
    };
    platform::ui::ApplicationServices services(std::move(options));
    platform::ui::Stage stage(services.device());
    Trunel* app = stage.setApplication(std::make_unique<Trunel>(services));
    stage.show();
    const Value datos = datosCheque();
    // The road starts and ends on the cheque-data screen.
    app->navigator().pushView<TrunelDatosCheque>(datos.get(u"param"));
    QCoreApplication::processEvents();
    ParameterManager& store = ParameterManager::getInstance();

    double longestStepMs = 0;
    auto step = [&longestStepMs](auto&& fn) {
        const auto start = std::chrono::steady_clock::now();
        fn();
        QCoreApplication::processEvents(); // paints what the step changed
        const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
        longestStepMs = std::max(longestStepMs, took.count());
    };
    for (auto _ : state) {
        store.setParameter(QStringLiteral("nroSeqDeposito"), 0);
        store.setParameter(QStringLiteral("cantCheques"), 1);
        store.setParameter(QStringLiteral("totMonto"), 0);
        step([&] {
            app->navigator().pushView<TrunelGetCheque>(datos);
            services.frames().step();
            services.frames().step();
        });
        auto* screen = qobject_cast<TrunelGetCheque*>(app->navigator().activeView());
        state.PauseTiming();
        const CaptureControls controls(screen);
        state.ResumeTiming();
        for (int side = 0; side < 2; ++side) {
            step([&] {
                tap(controls.imgEnfocar);
                services.frames().step();
            });
            state.PauseTiming();
            camera->deliverFrame();
            QCoreApplication::processEvents();
            state.ResumeTiming();
            step([&] { tap(controls.imgTomar); });
            step([&] { tap(controls.imgCortar); });
        }
        QPointer<TrunelGetCheque> open(screen);
        step([&] { tap(controls.btnGuardar); });
        while (open && open->isActive())
            step([] { QCoreApplication::processEvents(QEventLoop::AllEvents); });
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    if (store.getParameter(QStringLiteral("cantCheques")).toNumber() != 2)
        state.SkipWithError("the cheque was not saved");
    state.counters["longest_step_ms"] = longestStepMs;
    RemotingClient::setDefaultChannelFactory({});
}
BENCHMARK(BM_OneChequeRoad)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

} // namespace
