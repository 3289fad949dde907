#include "platform/remoting/HttpsChannel.h"

#include <QMetaObject>

using namespace Qt::StringLiterals;

namespace platform::remoting {

namespace {
struct Defaults
{
    QList<QSslCertificate> cas;
    std::chrono::milliseconds timeout {60000};
};
Defaults& defaults()
{
    static Defaults d;
    return d;
}
} // namespace

struct HttpsChannel::Pending
{ };

HttpsChannel::HttpsChannel(QUrl endpoint, QObject* parent)
    : QObject(parent)
    , m_endpoint(std::move(endpoint))
    , m_extraCas(defaults().cas)
    , m_timeout(defaults().timeout)
{ }

HttpsChannel::~HttpsChannel() = default;

void HttpsChannel::call(RemotingMessage, Done done)
{
    QMetaObject::invokeMethod(
        this,
        [done = std::move(done)] {
            done(Fault {
                QString::fromUtf16(faultcodes::ConnectFailed), u"The HTTPS channel is not available yet"_s, {}, {}});
        },
        Qt::QueuedConnection);
}

void HttpsChannel::addCaCertificates(const QList<QSslCertificate>& certificates)
{
    m_extraCas += certificates;
}

void HttpsChannel::addDefaultCaCertificates(const QList<QSslCertificate>& certificates)
{
    defaults().cas += certificates;
}

std::optional<QString> HttpsChannel::addDefaultCaCertificatesFromFile(const QString& path)
{
    const auto certificates = QSslCertificate::fromPath(path, QSsl::Pem);
    if (certificates.isEmpty())
        return u"no certificate could be read from %1"_s.arg(path);
    addDefaultCaCertificates(certificates);
    return std::nullopt;
}

void HttpsChannel::clearDefaultCaCertificates()
{
    defaults().cas.clear();
}

void HttpsChannel::setDefaultTransferTimeout(std::chrono::milliseconds timeout)
{
    defaults().timeout = timeout;
}

std::chrono::milliseconds HttpsChannel::defaultTransferTimeout()
{
    return defaults().timeout;
}

} // namespace platform::remoting
