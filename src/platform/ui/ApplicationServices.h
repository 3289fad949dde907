#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <vector>

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QUrl>

#include "platform/device/Devices.h"
#include "platform/ui/DeviceProfile.h"
#include "platform/ui/FrameClock.h"
#include "platform/ui/IdleEvent.h"
#include "platform/ui/KeyDownEvent.h"

namespace platform::ui {

// What the application asks of its runtime: application-wide key and activation events, idle ticks,
// the frame clock, the first frame, exit, its version, the browser and memory reclaim. The production
// options run the clocks by themselves and keep the network side (the network module with TLS and
// the trust store, the real reachability monitors) until the first frame is on the screen; the manual
// options leave frames and idle ticks to be stepped by hand and put stand-ins in place of the network
// devices.
class ApplicationServices final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ApplicationServices)

public:
    static constexpr std::chrono::milliseconds idleTickInterval {100};

    struct Options
    {
        DeviceProfile device;
        device::Devices devices; // empty factories: the real devices
        std::optional<std::chrono::milliseconds> frameInterval; // none: frames stepped by hand
        bool idleTimer = false; // false: idle ticks stepped by hand
        bool quitOnExit = false; // false: exit() is only recorded
        // The network module and its trust store load on a worker thread after the first frame, and
        // the real reachability monitors ask nothing before it; false: they load when first used.
        bool networkAfterFirstFrame = false;

        [[nodiscard]] static Options production();
        [[nodiscard]] static Options manual(DeviceProfile device = {});
    };

    explicit ApplicationServices(Options options, QObject* parent = nullptr);
    ~ApplicationServices() override;

    [[nodiscard]] FrameClock& frames() { return m_frames; }
    [[nodiscard]] const DeviceProfile& device() const { return m_options.device; }
    [[nodiscard]] const device::Devices& devices() const { return m_options.devices; }

    // The application's version, as its build declares it.
    [[nodiscard]] const QString& version() const { return m_version; }
    void setVersion(QString version) { m_version = std::move(version); }

    // The application came to the foreground (the platform calls this; tests may too).
    void activate();

    // The application's first frame is on the screen (its stage says so; tests may too). Only the
    // first report counts.
    void reportFirstFrame();
    [[nodiscard]] bool hasShownFirstFrame() const { return m_firstFrameShown; }
    // Runs fn after the first frame, once the steps deferred to the frames that follow it have run
    // and been painted (the first screen has settled, within settleLimit), so that it holds up none
    // of that screen's frames; at the next turn of the event loop when that moment has passed.
    // Nothing runs once the context is gone.
    void afterFirstFrame(QObject* context, std::function<void()> fn);
    static constexpr std::chrono::milliseconds settleLimit {500};

    // One idle tick: counts it and raises userIdle with the count since the last user input.
    void tickIdle();
    [[nodiscard]] int idleCount() const { return m_idleCount; }

    void exit(int code = 0);
    [[nodiscard]] int exitRequests() const { return m_exitRequests; }

    // Opens the address in the browser; false when no browser took it.
    bool openUrl(const QUrl& url, const QString& target = QStringLiteral("_blank"));

    // Nothing to give back on this platform; the requests are only counted.
    void reclaimMemory() { ++m_reclaimRequests; }
    [[nodiscard]] int reclaimMemoryRequests() const { return m_reclaimRequests; }

signals:
    void keyDown(const platform::ui::KeyDownEvent& event);
    void activated();
    void userIdle(const platform::ui::IdleEvent& event);
    void exitRequested(int code);

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void onKeyPress(QObject* receiver, QEvent* event);
    void runWhenSettled();
    void runAfterFirstFrame();

    struct Deferred
    {
        QPointer<QObject> context;
        std::function<void()> fn;
    };

    Options m_options;
    FrameClock m_frames;
    QTimer m_idleTimer;
    QString m_version;
    int m_idleCount = 0;
    int m_exitRequests = 0;
    int m_reclaimRequests = 0;
    bool m_firstFrameShown = false;
    bool m_settled = false; // after the first frame, the event loop has had nothing left to do
    std::vector<Deferred> m_afterFirstFrame;
    // A key press travels up the parents of its first receiver until one accepts it; the filter sees
    // each step and reports the press only once.
    const QEvent* m_lastKeyPress = nullptr;
    QPointer<QObject> m_lastKeyReceiver; // may be deleted by the time the next press comes
};

} // namespace platform::ui
