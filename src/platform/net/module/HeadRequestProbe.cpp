#include "platform/net/module/HeadRequestProbe.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

#include "platform/net/TrustStore.h"

namespace platform::net {

HeadRequestProbe::HeadRequestProbe(QUrl url, std::chrono::milliseconds timeout, QObject* parent)
    : QObject(parent)
    , m_url(std::move(url))
    , m_timeout(timeout)
{ }

HeadRequestProbe::~HeadRequestProbe()
{
    if (m_reply) {
        disconnect(m_reply, nullptr, this, nullptr);
        m_reply->abort();
        delete m_reply;
    }
}

void HeadRequestProbe::ask(Answered answered)
{
    m_answered = std::move(answered);
    if (m_reply || m_waitingForTrust)
        return; // the request in flight answers
    TrustStore& trust = TrustStore::instance();
    if (m_url.scheme() == u"https" && trust.isLoading()) {
        // The system store is still being read: ask once it is, without holding up this thread.
        m_waitingForTrust = true;
        trust.whenLoaded(this, [this] {
            m_waitingForTrust = false;
            send();
        });
        return;
    }
    send();
}

void HeadRequestProbe::send()
{
    if (!m_manager)
        m_manager = std::make_unique<QNetworkAccessManager>();
    QNetworkRequest request(m_url);
    request.setTransferTimeout(static_cast<int>(m_timeout.count()));
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    // A fresh connection per request: a server that answers a HEAD with a body cannot spoil the next answer.
    request.setRawHeader("Connection", "close");
    if (m_url.scheme() == u"https")
        request.setSslConfiguration(TrustStore::instance().configuration());
    m_reply = m_manager->head(request);
    connect(m_reply, &QNetworkReply::finished, this, [this, reply = m_reply.data()] { finished(reply); });
}

void HeadRequestProbe::finished(QNetworkReply* reply)
{
    // Any HTTP status means the address answered; only a failure below HTTP leaves none.
    const bool answered = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid();
    const QString why = answered ? QString() : reply->errorString();
    reply->deleteLater();
    m_reply = nullptr;
    if (m_answered)
        std::exchange(m_answered, {})(answered, why);
}

} // namespace platform::net
