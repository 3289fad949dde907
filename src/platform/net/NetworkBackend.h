#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <variant>

#include <QByteArray>
#include <QString>
#include <QUrl>

// The network side of the app (Qt Network with TLS: the HTTP/1.1 client, its connections, the trust
// store, the reachability probe) lives in a module of its own that the program loads on a worker
// thread right after its first frame, so that starting the app loads none of it. These interfaces are
// all that passes between the two, in Qt Core types only: the program hands over the bytes of a POST
// and gets back the status and body, or a transport error.
namespace platform::net {

struct PostRequest
{
    QByteArray body;
    std::chrono::milliseconds stallTimeout {60000}; // with no byte moving either way
    std::chrono::milliseconds deadline {120000}; // from the start to the last byte of the reply
    // The longest a connection may then wait idle for its next request (shortened to what the
    // server announces with Keep-Alive: timeout=N).
    std::chrono::milliseconds idleLimit {4000};
    qsizetype maxBodyBytes = 32 * 1024 * 1024; // a larger reply is cut off as it passes this
};

struct HttpReply
{
    int status = 0;
    QByteArray reason;
    QByteArray body;
};

enum class TransportFailure { Connect, Certificate, Lost, Stalled, DeadlinePassed, TooLarge, Malformed };

struct TransportError
{
    TransportFailure failure;
    bool requestWritten; // the server may have received the request
    QString detail;
};

using TransportOutcome = std::variant<HttpReply, TransportError>;

// POSTs to one endpoint (https, or http), one request at a time on each of a few connections kept
// open between requests. A request is written at most once: whatever happens after it went out is
// reported, never retried. Certificates are always verified against the process's trust store.
class HttpPoster
{
public:
    // Runs exactly once, later, on the poster's thread, unless the poster is destroyed first; it may
    // destroy the poster. bytesRead counts what the server sent for this request.
    using Posted = std::function<void(TransportOutcome outcome, qint64 bytesRead)>;

    virtual ~HttpPoster() = default;
    virtual void post(PostRequest request, Posted posted) = 0;
    // Closes the connections kept open between requests; the next request opens a new one.
    virtual void closeIdleConnections() = 0;
};

// Asks one address with a HEAD request, over a fresh connection each time.
class UrlProbe
{
public:
    // answered: any HTTP status came back; otherwise `why` says what failed. Runs once, later, on
    // the probe's thread, unless the probe is destroyed first.
    using Answered = std::function<void(bool answered, QString why)>;

    virtual ~UrlProbe() = default;
    // A request still running when ask() is called again is left to end: only its answer counts.
    virtual void ask(Answered answered) = 0;
};

class NetworkBackend
{
public:
    // Both live on the calling thread, which needs an event loop.
    [[nodiscard]] virtual std::unique_ptr<HttpPoster> newPoster(const QUrl& endpoint, const QByteArray& contentType)
        = 0;
    [[nodiscard]] virtual std::unique_ptr<UrlProbe> newUrlProbe(const QUrl& url, std::chrono::milliseconds timeout) = 0;

    // The trust store. The installation's own CAs from a PEM file: an error text when none can be read.
    [[nodiscard]] virtual std::optional<QString> addInstallationCaFile(const QString& path) = 0;
    virtual void clearInstallationCas() = 0;
    // Reads the system CAs from this PEM file instead of the system's store; empty for the system's.
    virtual void setSystemCaFile(const QString& path) = 0;
    // Reads the system CAs on the calling thread, when they are not read yet.
    virtual void loadTrustStore() = 0;

protected:
    ~NetworkBackend() = default; // the module's own, for the life of the process
};

// Raised whenever these interfaces change, so that a module built for others is refused.
inline constexpr int networkBackendVersion = 1;

// The module's one exported function, extern "C": its backend, or nullptr when the version asked
// for is not the one it was built for.
using NetworkBackendEntry = NetworkBackend* (*)(int version);
inline constexpr char networkBackendEntryName[] = "ovrana_network_backend";

} // namespace platform::net
