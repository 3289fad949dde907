#pragma once

#include <chrono>
#include <memory>

#include <QObject>
#include <QPointer>
#include <QUrl>

#include "platform/net/NetworkBackend.h"

class QNetworkAccessManager;
class QNetworkReply;

namespace platform::net {

// A HEAD request to one address, over TLS verified against the process's trust store. Any HTTP
// answer counts; a refused connection or certificate, a failed look-up or no answer within the
// time-out does not.
class HeadRequestProbe final : public QObject, public UrlProbe
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(HeadRequestProbe)

public:
    HeadRequestProbe(QUrl url, std::chrono::milliseconds timeout, QObject* parent = nullptr);
    ~HeadRequestProbe() override;

    void ask(Answered answered) override;

private:
    void send();
    void finished(QNetworkReply* reply);

    QUrl m_url;
    std::chrono::milliseconds m_timeout;
    Answered m_answered;
    bool m_waitingForTrust = false;
    std::unique_ptr<QNetworkAccessManager> m_manager; // made with the first request
    QPointer<QNetworkReply> m_reply; // the request in flight
};

} // namespace platform::net
