#pragma once

#include <chrono>
#include <memory>
#include <optional>

#include <QObject>
#include <QTimer>
#include <QUrl>

namespace platform::net {
class NetworkBackend;
class UrlProbe;
} // namespace platform::net

namespace platform::device {

struct Devices;

// Watches whether one web address can be reached. Once started it reports its first finding and
// then every change, on the thread it lives on; it never blocks. An empty address is not watched:
// the monitor reports nothing and asks nobody.
class ReachabilityMonitor : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ReachabilityMonitor)

public:
    explicit ReachabilityMonitor(QUrl url, QObject* parent = nullptr);
    ~ReachabilityMonitor() override;

    [[nodiscard]] const QUrl& url() const { return m_url; }
    virtual void start() = 0;
    // None until the first finding.
    [[nodiscard]] std::optional<bool> available() const { return m_available; }

    // The side the devices name, for the address; the polling monitor when they name none.
    [[nodiscard]] static std::unique_ptr<ReachabilityMonitor> create(const Devices& devices, const QUrl& url);

signals:
    void status(bool available);

protected:
    // Records a finding and reports it when it differs from the last one.
    void found(bool available);

private:
    QUrl m_url;
    std::optional<bool> m_available;
};

// Asks the address with a HEAD request at a fixed interval, through the network module, over TLS
// verified against the process's trust store (the system's CAs and the installation's). Any HTTP
// answer counts as reachable; a refused connection or certificate, a failed look-up, no answer within
// the request time-out or no network module does not.
class UrlMonitor final : public ReachabilityMonitor
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(UrlMonitor)

public:
    static constexpr std::chrono::milliseconds defaultInterval {5000};
    static constexpr std::chrono::milliseconds requestTimeout {4000};

    explicit UrlMonitor(QUrl url, std::chrono::milliseconds interval = defaultInterval, QObject* parent = nullptr);
    ~UrlMonitor() override;

    // The first request leaves on the next turn of the event loop, never during the caller's step.
    void start() override;
    [[nodiscard]] std::chrono::milliseconds interval() const { return m_interval; }

private:
    void poll();
    void moduleReady(net::NetworkBackend* backend);
    void answered(bool answered, const QString& why);

    std::chrono::milliseconds m_interval;
    QTimer m_timer;
    std::unique_ptr<net::UrlProbe> m_probe; // made once the network module is there
    bool m_waitingForModule = false;
    bool m_asking = false; // a request is in flight
};

// A monitor whose findings the test or the demo gives: setAvailable() before start() is reported
// when it starts, after it at once (changes only, like the real one).
class ScriptedReachabilityMonitor final : public ReachabilityMonitor
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ScriptedReachabilityMonitor)

public:
    using ReachabilityMonitor::ReachabilityMonitor;

    void start() override;
    [[nodiscard]] bool isStarted() const { return m_started; }
    void setAvailable(bool available);

private:
    bool m_started = false;
    std::optional<bool> m_given;
};

} // namespace platform::device
