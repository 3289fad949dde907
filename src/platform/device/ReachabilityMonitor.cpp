#include "platform/device/ReachabilityMonitor.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

#include "platform/Logging.h"
#include "platform/device/Devices.h"
#include "platform/net/TrustStore.h"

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

UrlMonitor::~UrlMonitor()
{
    if (m_reply) {
        disconnect(m_reply, nullptr, this, nullptr);
        m_reply->abort();
        delete m_reply;
    }
}

void UrlMonitor::start()
{
    if (m_timer.isActive() || url().isEmpty())
        return;
    m_timer.start();
    QTimer::singleShot(0, this, &UrlMonitor::poll);
}

void UrlMonitor::poll()
{
    if (m_reply)
        return; // the last request has not ended yet
    if (!url().isValid() || (url().scheme() != u"https" && url().scheme() != u"http")) {
        found(false);
        return;
    }
    net::TrustStore& trust = net::TrustStore::instance();
    if (url().scheme() == u"https" && trust.isLoading()) {
        // preload() is still reading the system store: ask once it is, without holding up this thread.
        trust.whenLoaded(this, [this] { poll(); });
        return;
    }
    if (!m_manager)
        m_manager = std::make_unique<QNetworkAccessManager>();
    QNetworkRequest request(url());
    request.setTransferTimeout(static_cast<int>(requestTimeout.count()));
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    // A fresh connection per poll: a server that answers a HEAD with a body cannot spoil the next answer.
    request.setRawHeader("Connection", "close");
    if (url().scheme() == u"https")
        request.setSslConfiguration(trust.configuration());
    m_reply = m_manager->head(request);
    connect(m_reply, &QNetworkReply::finished, this, [this, reply = m_reply.data()] { finished(reply); });
}

void UrlMonitor::finished(QNetworkReply* reply)
{
    // Any HTTP status means the address answered; only a failure below HTTP leaves none.
    const bool answered = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid();
    if (!answered)
        qCInfo(lcDevice).noquote() << "reachability of" << url().toString(QUrl::RemoveUserInfo) << ":"
                                   << reply->errorString();
    reply->deleteLater();
    m_reply = nullptr;
    found(answered);
}

void ScriptedReachabilityMonitor::start()
{
    m_started = true;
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
