#include "platform/ui/ApplicationServices.h"

#include <utility>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <QCoreApplication>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QWidget>

#include "platform/device/DeferredReachabilityMonitor.h"
#include "platform/device/NetworkInterfaces.h"
#include "platform/device/ReachabilityMonitor.h"
#include "platform/net/NetworkModule.h"

namespace platform::ui {

namespace {

const QEvent::Type settledEvent = static_cast<QEvent::Type>(QEvent::registerEventType());

// Each step of a cheque's road makes pictures of a megabyte or so (bitmaps, their scaled copies,
// JPEG files) and frees them soon after. The C library maps every block that large afresh and
// unmaps it when it is freed, and the first touch of each new page faults: some 800 faults, about a
// quarter of the app's CPU per cheque. Kept in the heap, a freed picture's pages serve the next one.
void keepPicturePagesInTheHeap()
{
#if defined(__GLIBC__)
    static const bool once = [] {
        mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024); // the largest the library takes
        mallopt(M_TRIM_THRESHOLD, 64 * 1024 * 1024);
        return true;
    }();
    Q_UNUSED(once);
#endif
}

} // namespace

ApplicationServices::Options ApplicationServices::Options::production()
{
    Options options;
    options.frameInterval = FrameClock::productionInterval;
    options.idleTimer = true;
    options.quitOnExit = true;
    options.networkAfterFirstFrame = true;
    return options;
}

ApplicationServices::Options ApplicationServices::Options::manual(DeviceProfile device)
{
    // The options not set here keep their defaults, so no timer runs and exit() does not end the
    // process.
    Options options;
    options.device = device;
    // Hand-stepped runs never reach out: no interfaces, and an address that is never asked.
    options.devices.networkInterfaces
        = [] { return std::make_unique<device::GivenNetworkInterfaces>(std::vector<device::NetworkInterfaceInfo> {}); };
    options.devices.reachabilityMonitor
        = [](const QUrl& url) { return std::make_unique<device::ScriptedReachabilityMonitor>(url); };
    return options;
}

ApplicationServices::ApplicationServices(Options options, QObject* parent)
    : QObject(parent)
    , m_options(std::move(options))
    , m_frames(m_options.frameInterval)
{
    keepPicturePagesInTheHeap();
    if (m_options.idleTimer) {
        m_idleTimer.setInterval(idleTickInterval);
        connect(&m_idleTimer, &QTimer::timeout, this, &ApplicationServices::tickIdle);
        m_idleTimer.start();
    }
    if (auto* gui = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        connect(gui, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
            if (state == Qt::ApplicationActive)
                activate();
        });
    }
    if (QCoreApplication* app = QCoreApplication::instance())
        app->installEventFilter(this);
    if (m_options.networkAfterFirstFrame) {
        // The network module brings Qt Network and TLS, and its trust store reads the system's CAs
        // for over a hundred milliseconds: never before the first frame, and never on this thread.
        afterFirstFrame(this, [] { net::NetworkModule::loadInBackground(); });
        if (!m_options.devices.reachabilityMonitor) {
            m_options.devices.reachabilityMonitor = [this](const QUrl& url) {
                return std::make_unique<device::DeferredReachabilityMonitor>(
                    std::make_unique<device::UrlMonitor>(url), [this](QObject* context, std::function<void()> open) {
                        afterFirstFrame(context, std::move(open));
                    });
            };
        }
    }
}

ApplicationServices::~ApplicationServices()
{
    if (QCoreApplication* app = QCoreApplication::instance())
        app->removeEventFilter(this);
}

void ApplicationServices::activate()
{
    emit activated();
}

void ApplicationServices::reportFirstFrame()
{
    if (m_firstFrameShown)
        return;
    m_firstFrameShown = true;
    QTimer::singleShot(settleLimit, this, &ApplicationServices::runAfterFirstFrame); // a screen that never settles
    runWhenSettled();
}

// The widgets post their repaints at low priority as they change; an event posted after the last
// step at that priority comes once it is painted.
void ApplicationServices::runWhenSettled()
{
    if (m_frames.pendingCount() > 0) {
        connect(&m_frames, &FrameClock::settled, this, &ApplicationServices::runWhenSettled, Qt::SingleShotConnection);
        return;
    }
    QCoreApplication::postEvent(this, new QEvent(settledEvent), Qt::LowEventPriority);
}

bool ApplicationServices::event(QEvent* event)
{
    if (event->type() != settledEvent)
        return QObject::event(event);
    runAfterFirstFrame();
    return true;
}

void ApplicationServices::afterFirstFrame(QObject* context, std::function<void()> fn)
{
    if (!context)
        return;
    if (m_settled)
        QMetaObject::invokeMethod(context, std::move(fn), Qt::QueuedConnection);
    else
        m_afterFirstFrame.push_back({context, std::move(fn)});
}

void ApplicationServices::runAfterFirstFrame()
{
    if (m_settled)
        return;
    m_settled = true;
    std::vector<Deferred> waiting;
    waiting.swap(m_afterFirstFrame);
    for (Deferred& d : waiting) {
        if (d.context)
            d.fn();
    }
}

void ApplicationServices::tickIdle()
{
    // Counted before the signal, so the first tick after input reports 1. With a tick each 100 ms,
    // a count of 600 means about a minute without input.
    ++m_idleCount;
    emit userIdle(IdleEvent {m_idleCount});
}

void ApplicationServices::exit(int code)
{
    ++m_exitRequests;
    emit exitRequested(code);
    if (m_options.quitOnExit)
        QCoreApplication::exit(code);
}

bool ApplicationServices::openUrl(const QUrl& url, const QString& target)
{
    Q_UNUSED(target) // the desktop browser decides where a page opens
    if (!url.isValid())
        return false;
    return QDesktopServices::openUrl(url);
}

bool ApplicationServices::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
        m_idleCount = 0;
        onKeyPress(watched, event);
        break;
    case QEvent::ShortcutOverride:
    case QEvent::KeyRelease:
        // Only the address of the last event is kept, and a later event may reuse it. Without this
        // reset a new press could pass for a further step of the old one.
        m_lastKeyPress = nullptr; // a new press begins after these
        m_lastKeyReceiver = nullptr;
        break;
    case QEvent::MouseButtonPress:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
        m_idleCount = 0;
        break;
    default:
        break;
    }
    // The base class answers false, so the filter only watches and every event still reaches its
    // receiver.
    return QObject::eventFilter(watched, event);
}

void ApplicationServices::onKeyPress(QObject* receiver, QEvent* event)
{
    const auto* widget = qobject_cast<const QWidget*>(receiver);
    const auto* lastWidget = qobject_cast<const QWidget*>(m_lastKeyReceiver.data());
    // Take a press in a line edit inside a panel. The line edit comes first and is reported. If it
    // ignores the event, the panel receives the same event object and is the line edit's parent,
    // so this is true and nothing more is emitted. The receiver is updated at each step, which
    // lets the panel's own parent be recognised next.
    const bool propagating = event == m_lastKeyPress && widget && lastWidget && widget == lastWidget->parentWidget();
    m_lastKeyPress = event;
    m_lastKeyReceiver = receiver;
    if (propagating || !widget)
        return; // key events for windows and other objects reach a widget as well
    const auto* key = static_cast<const QKeyEvent*>(event);
    // Escape is reported as BACK; other keys keep their Qt key code.
    const int code = key->key() == Qt::Key_Escape ? KeyDownEvent::BACK : key->key();
    emit keyDown(KeyDownEvent {code, key->modifiers()});
}

} // namespace platform::ui
