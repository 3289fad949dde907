#include <algorithm>
#include <array>
#include <chrono>
#include <ctime>
#include <memory>
#include <optional>
#include <sys/resource.h>
#include <type_traits>

#include <QCoreApplication>
#include <QLineEdit>
#include <QPointer>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <benchmark/benchmark.h>

#include "DemoData.h"
#include "Trunel.h"
#include "platform/device/NetworkInterfaces.h"
#include "platform/device/ReachabilityMonitor.h"
#include "platform/device/SyntheticCamera.h"
#include "platform/device/VideoDisplay.h"
#include "platform/net/TrustStore.h"
#include "platform/ui/ApplicationServices.h"
#include "platform/ui/Button.h"
#include "platform/ui/SpinnerList.h"
#include "platform/ui/Stage.h"
#include "platform/ui/ViewNavigator.h"
#include "services/ParameterManager.h"
#include "support/CaptureControls.h"
#include "support/StandInGateway.h"
#include "views/TrunelDatosCheque.h"
#include "views/TrunelGetCheque.h"
#include "views/TrunelHomeView.h"
#include "views/TrunelSelSucursal.h"

// The app's own CPU for the road of one cheque, as a manager goes it: sign in, take the branch, pick
// the deposit account, type the cheque, film, take and accept each side, send, and sign out with the
// back key. The stand-in gateway answers over TLS on 127.0.0.1 from a thread of its own, so that the
// UI thread's CPU time is the app's: its work, its paints, its side of the connection. What the
// synthetic camera does to make a frame is a camera's work and stays out; what the app does with the
// frame (the paint of the live view) is counted. Every road's cheque is read back from the gateway's
// store, and the run fails unless both pictures arrived byte for byte as the app encoded them.

namespace {

using gateway::testing::StandInGateway;

double threadCpuMs()
{
    timespec t {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

long threadPageFaults()
{
    rusage usage {};
    getrusage(RUSAGE_THREAD, &usage);
    return usage.ru_minflt + usage.ru_majflt;
}

double processCpuMs()
{
    timespec t {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

// The stand-in gateway on a thread of its own, made and ended there.
class GatewayThread final
{
public:
    GatewayThread()
    {
        platform::net::TrustStore::instance(); // made on the UI thread, which its queued calls go to
        m_thread.start();
        m_anchor.moveToThread(&m_thread);
        run([this] { m_gateway = std::make_unique<StandInGateway>(); });
    }
    ~GatewayThread()
    {
        run([this] { m_gateway.reset(); });
        m_thread.quit();
        m_thread.wait();
    }
    GatewayThread(const GatewayThread&) = delete;
    GatewayThread& operator=(const GatewayThread&) = delete;

    template <typename F> void run(F fn) { QMetaObject::invokeMethod(&m_anchor, fn, Qt::BlockingQueuedConnection); }
    StandInGateway& gateway() { return *m_gateway; }

private:
    QThread m_thread;
    QObject m_anchor;
    std::unique_ptr<StandInGateway> m_gateway;
};

// Counts the paints a widget gets.
class PaintCounter final : public QObject
{
public:
    int paints = 0;

protected:
    bool eventFilter(QObject* /*watched*/, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

void tap(QWidget* w)
{
    QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
}

// Where one road's CPU goes, in ms of the UI thread.
struct RoadSteps
{
    double signIn = 0;
    double branch = 0;
    double account = 0;
    double chequeData = 0;
    std::array<double, 2> liveView {};
    std::array<double, 2> frames {}; // the paints of the camera's frames
    std::array<double, 2> take {};
    std::array<double, 2> accept {}; // the crop accepted and its picture encoded
    double send = 0;
    double signOut = 0;
    int framesPainted = 0;
    long pageFaults = 0; // of the UI thread, a fresh picture's pages each
};

// One road of one cheque through a fresh app. The app is built and shown, and the sign-in screen
// placed, before the road's first key; it goes after the sign-out's reply. Neither is timed.
class Road final
{
public:
    Road(benchmark::State* state, int framesPerSide)
        : m_state(state)
        , m_framesPerSide(framesPerSide)
    { }

    // The error, when the road could not be gone to its end.
    std::optional<const char*> go(const QString& serial, RoadSteps& steps, QByteArray& front, QByteArray& back)
    {
        pause();
        platform::device::SyntheticCamera* camera = nullptr;
        auto options = platform::ui::ApplicationServices::Options::manual();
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
        ParameterManager& store = ParameterManager::getInstance();
        store.setParameter(QStringLiteral("nroSeqDeposito"), 0);
        store.setParameter(QStringLiteral("cantCheques"), 1);
        store.setParameter(QStringLiteral("totMonto"), 0);
        platform::ui::ApplicationServices services(std::move(options));
        m_services = &services;
        platform::ui::Stage stage(services.device());
        Trunel* app = stage.setApplication(std::make_unique<Trunel>(services));
        m_app = app;
        stage.show();
        settle();
        auto* home = active<TrunelHomeView>();
        if (!home)
            return "the sign-in screen did not show";
        resume();

        auto* branch = measure(steps.signIn, [&] {
            QTest::keyClicks(home->txUsuario, QStringLiteral("gerente"));
            QTest::keyClicks(home->txClave, QString::fromUtf16(gateway::DemoData::kDemoPassword));
            tap(home->signInButton());
            return waitFor<TrunelSelSucursal>();
        });
        if (!branch)
            return "the branch screen did not show";
        auto* datos = measure(steps.branch, [&] {
            tap(branch->btnSiguiente);
            return waitFor<TrunelDatosCheque>();
        });
        if (!datos)
            return "the cheque-data screen did not show";
        const bool picked = measure(steps.account, [&] {
            platform::ui::SpinnerList* accounts = datos->spinnerList;
            const int last = accounts->count() - 1;
            if (last < 0)
                return false;
            const QRect row = accounts->visualItemRect(accounts->item(last));
            QTest::mouseClick(accounts->viewport(), Qt::LeftButton, {}, row.center());
            idle();
            return accounts->selectedIndex() == last;
        });
        if (!picked)
            return "no deposit account could be picked";
        auto* capture = measure(steps.chequeData, [&] {
            QTest::keyClicks(datos->txCuenta, QStringLiteral("12345678500123456789"));
            QTest::keyClicks(datos->txSerial, serial);
            QTest::keyClicks(datos->txMonto, QStringLiteral("100.5"));
            tap(datos->btnSiguiente);
            return waitFor<TrunelGetCheque>();
        });
        if (!capture)
            return "the capture screen did not show";
        pause();
        const CaptureControls controls(capture);
        resume();

        for (std::size_t side = 0; side < 2; ++side) {
            const bool filming = measure(steps.liveView[side], [&] {
                if (side == 0)
                    tap(controls.imgEnfocar); // the back's live view comes with the front's accept
                for (int i = 0; i < 2 && !(capture->liveView() && capture->liveView()->video()->isVisible()); ++i)
                    frame();
                return capture->liveView() != nullptr;
            });
            if (!filming || !camera)
                return "the live view did not start";
            PaintCounter paints;
            platform::device::VideoDisplay* video = capture->liveView()->video();
            video->installEventFilter(&paints);
            for (int i = 0; i < m_framesPerSide; ++i) {
                pause();
                const bool delivered = camera->deliverFrame();
                resume();
                if (!delivered)
                    return "the camera gave no frame";
                measure(steps.frames[side], [&] { idle(); });
            }
            video->removeEventFilter(&paints);
            steps.framesPainted += paints.paints;
            measure(steps.take[side], [&] {
                tap(controls.imgTomar);
                idle();
            });
            measure(steps.accept[side], [&] {
                tap(controls.imgCortar);
                idle();
            });
        }
        if (!controls.btnGuardar->isVisible())
            return "the cheque was not ready to send";

        pause();
        front = capture->pictures().front().value_or(QByteArray());
        back = capture->pictures().back().value_or(QByteArray());
        const QPointer<TrunelGetCheque> open(capture);
        resume();
        datos = measure(steps.send, [&] {
            tap(controls.btnGuardar);
            return waitFor<TrunelDatosCheque>([&] { return !open || !open->isActive(); });
        });
        if (!datos)
            return "the cheque was not saved";

        const bool signedOut = measure(steps.signOut, [&] {
            QTest::keyClick(datos, Qt::Key_Back);
            branch = waitFor<TrunelSelSucursal>();
            if (!branch)
                return false;
            QTest::keyClick(branch, Qt::Key_Back);
            return until([&] { return services.exitRequests() > 0; });
        });
        pause();
        m_app = nullptr;
        m_services = nullptr;
        steps.pageFaults = m_pageFaults;
        // The app goes with the stage here, untimed: the caller resumes the timer.
        return signedOut ? std::nullopt : std::optional("the sign-out did not end");
    }

private:
    template <typename F> auto measure(double& into, F fn) -> std::invoke_result_t<F>
    {
        const double start = threadCpuMs();
        const long faults = threadPageFaults();
        if constexpr (std::is_void_v<decltype(fn())>) {
            fn();
            into += threadCpuMs() - start;
            m_pageFaults += threadPageFaults() - faults;
        } else {
            auto result = fn();
            into += threadCpuMs() - start;
            m_pageFaults += threadPageFaults() - faults;
            return result;
        }
    }

    // The warm-up road runs before the benchmark's loop, where its timer cannot be paused.
    void pause()
    {
        if (m_state)
            m_state->PauseTiming();
    }
    void resume()
    {
        if (m_state)
            m_state->ResumeTiming();
    }

    // Everything that is due now, paints included.
    static void idle() { QCoreApplication::processEvents(); }

    // One frame of the display: the calls deferred to it, then what they changed.
    void frame()
    {
        m_services->frames().step();
        idle();
    }

    // Frames at the display's rate until the condition holds; the UI thread sleeps between them, as
    // it does while a reply is on its way. False after a minute.
    template <typename C> bool until(C done)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!done()) {
            if (std::chrono::steady_clock::now() > end)
                return false;
            QTimer tick;
            tick.setSingleShot(true);
            tick.start(16);
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
            frame();
        }
        frame(); // the screen's own placement, one frame after it shows
        return true;
    }

    template <typename V> V* active() const { return qobject_cast<V*>(m_app->navigator().activeView()); }

    template <typename V, typename C> V* waitFor(C also)
    {
        return until([&] { return active<V>() != nullptr && also(); }) ? active<V>() : nullptr;
    }
    template <typename V> V* waitFor()
    {
        return waitFor<V>([] { return true; });
    }

    void settle()
    {
        for (int i = 0; i < 4; ++i)
            frame();
    }

    benchmark::State* m_state;
    int m_framesPerSide;
    long m_pageFaults = 0;
    platform::ui::ApplicationServices* m_services = nullptr;
    Trunel* m_app = nullptr;
};

// Whether the gateway stored the cheque of this serial with both pictures as they were encoded.
bool storedAsSent(const QString& dbFile, const QString& serial, const QByteArray& front, const QByteArray& back)
{
    const QString name = QStringLiteral("bench-road-check");
    bool same = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(dbFile);
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        if (db.open()) {
            QSqlQuery q(db);
            q.prepare(QStringLiteral("SELECT img_anverso, img_reverso FROM cheque WHERE nu_serial_cheq = ?"));
            q.addBindValue(serial);
            same = q.exec() && q.next() && !front.isEmpty() && !back.isEmpty() && q.value(0).toByteArray() == front
                && q.value(1).toByteArray() == back && !q.next();
        }
    }
    QSqlDatabase::removeDatabase(name);
    return same;
}

void BM_ChequeRoad(benchmark::State& state)
{
    const int framesPerSide = static_cast<int>(state.range(0));
    GatewayThread gatewayThread;
    StandInGateway& gateway = gatewayThread.gateway();
    if (!gateway.started()) {
        state.SkipWithError("the stand-in gateway did not start");
        return;
    }
    int serial = 10'000'000;
    RoadSteps steps;
    qint64 pictureBytes = 0;
    double longestRoadMs = 0;
    auto oneRoad = [&](RoadSteps& into, bool timed) -> bool {
        const QString number = QString::number(++serial);
        QByteArray front;
        QByteArray back;
        if (const auto error = Road(timed ? &state : nullptr, framesPerSide).go(number, into, front, back)) {
            state.SkipWithError(*error);
            return false;
        }
        if (!storedAsSent(gateway.dbFile(), number, front, back)) {
            state.SkipWithError("the gateway did not store both pictures as the app encoded them");
            return false;
        }
        pictureBytes += front.size() + back.size();
        return true;
    };

    // A first road, not counted: the capture module loads, the connection opens, caches fill.
    {
        RoadSteps warmUp;
        if (!oneRoad(warmUp, false))
            return;
        pictureBytes = 0;
    }
    const double processStart = processCpuMs();
    double uiThreadMs = 0;
    for (auto _ : state) {
        RoadSteps road;
        const double start = threadCpuMs();
        if (!oneRoad(road, true))
            break;
        state.ResumeTiming();
        const double roadMs = road.signIn + road.branch + road.account + road.chequeData + road.liveView[0]
            + road.liveView[1] + road.frames[0] + road.frames[1] + road.take[0] + road.take[1] + road.accept[0]
            + road.accept[1] + road.send + road.signOut;
        longestRoadMs = std::max(longestRoadMs, roadMs);
        uiThreadMs += threadCpuMs() - start;
        steps.signIn += road.signIn;
        steps.branch += road.branch;
        steps.account += road.account;
        steps.chequeData += road.chequeData;
        for (std::size_t s = 0; s < 2; ++s) {
            steps.liveView[s] += road.liveView[s];
            steps.frames[s] += road.frames[s];
            steps.take[s] += road.take[s];
            steps.accept[s] += road.accept[s];
        }
        steps.send += road.send;
        steps.signOut += road.signOut;
        steps.framesPainted += road.framesPainted;
        steps.pageFaults += road.pageFaults;
    }
    const double otherThreadsMs = processCpuMs() - processStart - uiThreadMs;

    using benchmark::Counter;
    auto perRoad
        = [&](const char* name, double value) { state.counters[name] = Counter(value, Counter::kAvgIterations); };
    perRoad("1_sign_in_ms", steps.signIn);
    perRoad("2_branch_ms", steps.branch);
    perRoad("3_account_ms", steps.account);
    perRoad("4_cheque_data_ms", steps.chequeData);
    perRoad("5_front_live_ms", steps.liveView[0]);
    perRoad("5_front_take_ms", steps.take[0]);
    perRoad("5_front_accept_ms", steps.accept[0]);
    perRoad("6_back_live_ms", steps.liveView[1]);
    perRoad("6_back_take_ms", steps.take[1]);
    perRoad("6_back_accept_ms", steps.accept[1]);
    perRoad("7_send_ms", steps.send);
    perRoad("8_sign_out_ms", steps.signOut);
    perRoad("frames_painted", steps.framesPainted);
    perRoad("frames_ms", steps.frames[0] + steps.frames[1]);
    perRoad("sides_ms",
        steps.liveView[0] + steps.liveView[1] + steps.frames[0] + steps.frames[1] + steps.take[0] + steps.take[1]
            + steps.accept[0] + steps.accept[1]);
    perRoad("page_faults", static_cast<double>(steps.pageFaults));
    perRoad("picture_bytes", static_cast<double>(pictureBytes));
    // The gateway's thread, its password hashes and Qt's own threads, for comparison: not the road.
    perRoad("other_threads_ms", otherThreadsMs);
    state.counters["longest_road_ms"] = longestRoadMs;
}
// The CPU column is the UI thread's; one frame per side is the quickest take, ten a short framing.
BENCHMARK(BM_ChequeRoad)->ArgName("frames_per_side")->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond);

} // namespace
