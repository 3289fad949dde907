#pragma once

#include <functional>
#include <memory>
#include <ostream>

#include <QTest>

#include "Trunel.h"
#include "platform/device/NetworkInterfaces.h"
#include "platform/device/ReachabilityMonitor.h"
#include "platform/device/SyntheticCamera.h"
#include "platform/model/Value.h"
#include "platform/ui/ApplicationServices.h"
#include "platform/ui/Stage.h"
#include "platform/ui/ViewNavigator.h"
#include "services/ParameterManager.h"
#include "support/CaptureControls.h"
#include "views/TrunelGetCheque.h"

namespace capture {

using platform::model::Value;

// A scripted reply this much later leaves room for a back key, a sign-out or a cut connection to come
// first, also under the sanitizers on a busy machine.
inline constexpr int slowReplyMs = 1'000;

// A datosUsuario as the sign-in hands it on.
inline Value datosUsuario()
{
    Value u = Value::object();
    auto o = u.asObject();
    o->insert(QStringLiteral("fe_regist_usuar"), QStringLiteral("2026-01-15"));
    o->insert(QStringLiteral("co_emprsa"), QStringLiteral("12"));
    o->insert(QStringLiteral("co_sucurs"), QStringLiteral("3"));
    o->insert(QStringLiteral("tipo_usuar"), QStringLiteral("M"));
    o->insert(QStringLiteral("usuario"), QStringLiteral("gerente"));
    o->insert(QStringLiteral("banco"), QStringLiteral("0457"));
    o->insert(QStringLiteral("macAddress"), QStringLiteral("02:00:5e:10:00:01"));
    return u;
}

// A datosCheque as the cheque-data screen hands it over; an empty account is the no-data capture.
inline Value datosCheque(const QString& cuenta = QStringLiteral("01020304551234567890"),
    const QString& serial = QStringLiteral("12345678"), double monto = 100.5,
    const QString& tipo = QStringLiteral("90"))
{
    Value d = Value::object();
    auto o = d.asObject();
    o->insert(QStringLiteral("cuenta"), cuenta);
    o->insert(QStringLiteral("serial"), serial);
    o->insert(QStringLiteral("monto"), monto);
    o->insert(QStringLiteral("banco"), QStringLiteral("0457"));
    o->insert(QStringLiteral("ctaDeposito"), QStringLiteral("04570001120000000001"));
    o->insert(QStringLiteral("tx_tipo_cheq"), tipo);
    o->insert(QStringLiteral("tx_dna_cheq"), QStringLiteral(""));
    o->insert(QStringLiteral("param"), datosUsuario());
    return d;
}

inline Value noDataCheque()
{
    return datosCheque(QStringLiteral(""), QStringLiteral(""), std::numeric_limits<double>::quiet_NaN());
}

inline void resetStore(const QString& aprobacion = QStringLiteral("N"))
{
    ParameterManager& p = ParameterManager::getInstance();
    p.setParameter(QStringLiteral("nroSeqDeposito"), 0);
    p.setParameter(QStringLiteral("cantCheques"), 1);
    p.setParameter(QStringLiteral("totMonto"), 0);
    p.setParameter(QStringLiteral("depUnico"), false);
    p.setParameter(QStringLiteral("in_aprobc_automt"), aprobacion);
}

// The open deposit's number, count and total: as the parameter store holds them, or as the gateway
// stored a deposit.
struct Stored
{
    double nro;
    double cant;
    double tot;
    friend bool operator==(const Stored&, const Stored&) = default;
};

inline std::ostream& operator<<(std::ostream& os, const Stored& s)
{
    return os << "{" << s.nro << ", " << s.cant << ", " << s.tot << "}";
}

inline Stored stored()
{
    ParameterManager& p = ParameterManager::getInstance();
    return {p.getParameter(QStringLiteral("nroSeqDeposito")).toNumber(),
        p.getParameter(QStringLiteral("cantCheques")).toNumber(),
        p.getParameter(QStringLiteral("totMonto")).toNumber()};
}

// The sign-in screen below the capture screen looks at the network: here it sees a wifi interface and
// a monitor that reports what it is told, and nothing leaves the machine.
inline void standInNetwork(platform::device::Devices& devices)
{
    devices.networkInterfaces = [] {
        return std::make_unique<platform::device::GivenNetworkInterfaces>(
            std::vector<platform::device::NetworkInterfaceInfo> {
                {QStringLiteral("wifi"), true, QStringLiteral("02:00:5E:10:00:01")}});
    };
    devices.reachabilityMonitor
        = [](const QUrl& url) { return std::make_unique<platform::device::ScriptedReachabilityMonitor>(url); };
}

// The camera of the screen's live view; none without a live view or a camera.
inline platform::device::Camera* camera(const TrunelGetCheque* s)
{
    return s->liveView() ? s->liveView()->camera() : nullptr;
}

// The whole app on a shown stage, frames stepped by hand, with a synthetic camera (or none) whose
// frames are also sent by hand, filming the scene under the conditions the test sets.
struct CaptureHarness
{
    using CameraFactory = std::function<std::unique_ptr<platform::device::Camera>()>;

    explicit CaptureHarness(bool withCamera = true)
        : CaptureHarness(withCamera ? CameraFactory {} : CameraFactory {[] { return nullptr; }})
    { }
    // The installation's camera is what the factory makes; without one, a synthetic camera.
    explicit CaptureHarness(CameraFactory makeCamera)
        : services(options(std::move(makeCamera), this))
        , stage(services.device())
    {
        app = stage.setApplication(std::make_unique<Trunel>(services));
        stage.show();
    }

    static platform::ui::ApplicationServices::Options options(CameraFactory makeCamera, CaptureHarness* self)
    {
        auto o = platform::ui::ApplicationServices::Options::manual();
        standInNetwork(o.devices);
        o.devices.camera = [makeCamera = std::move(makeCamera), self]() -> std::unique_ptr<platform::device::Camera> {
            ++self->camerasLookedUp;
            if (makeCamera)
                return makeCamera();
            auto c = std::make_unique<platform::device::SyntheticCamera>(std::nullopt, self->filming);
            self->camera = c.get();
            return c;
        };
        return o;
    }

    void stepFrames(int count = 1)
    {
        for (int i = 0; i < count; ++i)
            services.frames().step();
    }

    TrunelGetCheque* push(const Value& datos = datosCheque())
    {
        app->navigator().pushView<TrunelGetCheque>(datos);
        stepFrames(2);
        return screen();
    }

    [[nodiscard]] TrunelGetCheque* screen() const
    {
        return qobject_cast<TrunelGetCheque*>(app->navigator().activeView());
    }

    // Camera start, one frame for the live view, one camera frame in it.
    void startCamera()
    {
        tap(ui(screen()).imgEnfocar);
        stepFrames();
        if (capture::camera(screen()))
            camera->deliverFrame();
    }

    void take() { tap(ui(screen()).imgTomar); }
    void accept() { tap(ui(screen()).imgCortar); }
    // Accepts, and keeps the side whatever the look at it found.
    void acceptKeeping()
    {
        accept();
        if (screen()->warningShown())
            tap(ui(screen()).btnConservar);
    }

    static void tap(QWidget* w) { QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center()); }

    // Camera start, take and accept of one side.
    void captureSide()
    {
        startCamera();
        take();
        accept();
    }

    platform::ui::ApplicationServices services;
    platform::ui::Stage stage;
    Trunel* app = nullptr;
    platform::device::SyntheticCamera* camera = nullptr; // the last one made
    platform::device::SampleScene::Conditions filming; // what each synthetic camera made from now on films
    int camerasLookedUp = 0;
};

} // namespace capture
