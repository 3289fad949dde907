/*
 * Polls an address and reports changes in whether it answers. A timer drives poll(), which first
 * waits for the network module, then reuses one probe; each outcome reaches found(), which drops
 * repeats. Two flags keep a tick from overlapping a pending wait or request.
 */
#include "platform/device/ReachabilityMonitor.h"

#include "platform/Logging.h"
#include "platform/device/Devices.h"
#include "platform/net/NetworkBackend.h"
#include "platform/net/NetworkModule.h"

using namespace Qt::StringLiterals;

namespace platform::device {

ReachabilityMonitor::ReachabilityMonitor(QUrl url, QObject* parent)
    : QObject(parent)
    , m_url(std::move(url))
{ }

ReachabilityMonitor::~ReachabilityMonitor() = default;

std::unique_ptr<ReachabilityMonitor> ReachabilityMonitor::create(const Devices& devices, const QUrl& url)
{
    if (devices.reachabilityMonitor)
        return devices.reachabilityMonitor(url);
    return std::make_unique<UrlMonitor>(url);
}

void ReachabilityMonitor::found(bool available)
{
    // An empty optional equals neither value, so a first finding of false is reported too.
    if (m_available == available)
        return;
    m_available = available;
    emit status(available);
}

UrlMonitor::UrlMonitor(QUrl url, std::chrono::milliseconds interval, QObject* parent)
    : ReachabilityMonitor(std::move(url), parent)
    , m_interval(interval)
{
    m_timer.setInterval(m_interval);
    connect(&m_timer, &QTimer::timeout, this, &UrlMonitor::poll);
}

UrlMonitor::~UrlMonitor() = default;

void UrlMonitor::start()
{
    if (m_timer.isActive() || url().isEmpty())
        return;
    m_timer.start();
    // The timer's own first tick comes only after a whole interval.
    QTimer::singleShot(0, this, &UrlMonitor::poll);
}

void UrlMonitor::poll()
{
    if (m_asking || m_waitingForModule)
        return; // the last request has not ended yet
    // An address that cannot be asked over HTTP counts as unreachable without loading the module.
    if (!url().isValid() || (url().scheme() != u"https" && url().scheme() != u"http")) {
        found(false);
        return;
    }
    if (!m_probe) {
        // Set before the call: were moduleReady() to run at once, setting it afterwards would
        // block every later poll.
        m_waitingForModule = true;
        net::NetworkModule::whenReady(this, [this](net::NetworkBackend* backend) { moduleReady(backend); });
        return;
    }
    m_asking = true;
    m_probe->ask([this](bool ok, const QString& why) { answered(ok, why); });
}

void UrlMonitor::moduleReady(net::NetworkBackend* backend)
{
    m_waitingForModule = false;
    // The probe stays null here, so the next tick asks for the module again.
    if (!backend) {
        answered(false, u"no network module: "_s + net::NetworkModule::loadError());
        return;
    }
    m_probe = backend->newUrlProbe(url(), requestTimeout);
    poll();
}

void UrlMonitor::answered(bool ok, const QString& why)
{
    m_asking = false;
    // Logged at every failed attempt, even when found() has no change to report.
    if (!ok)
        qCInfo(lcDevice).noquote() << "reachability of" << url().toString(QUrl::RemoveUserInfo) << ":" << why;
    found(ok);
}

void ScriptedReachabilityMonitor::start()
{
    m_started = true;
    // Without a given value, nothing is reported until setAvailable() is called.
    if (m_given)
        found(*m_given);
}

void ScriptedReachabilityMonitor::setAvailable(bool available)
{
    m_given = available;
    if (m_started)
        found(available);
}

} // namespace platform::device
