#pragma once

#include <optional>
#include <vector>

#include <QByteArray>
#include <QFileDevice>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

#include "RemoteCall.h"

namespace gateway::testing {

// trunel-gateway in its own process, as the demo runs it: a fresh store in a temporary folder, the
// test certificate, the build's passphrase in a 0600 file, an ephemeral port on 127.0.0.1. The one
// start-up that every test and benchmark of the executable shares.
class GatewayProcess final
{
public:
    struct Options
    {
        QStringList arguments; // more options for the gateway
        QString leaveOut; // an option not to pass ("--passphrase-file", say), value and all
        QFileDevice::Permissions passphrasePermissions = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
        int maxOpenFiles = 0; // the process's descriptor limit (RLIMIT_NOFILE); 0 leaves it
    };

    explicit GatewayProcess(const QStringList& extraArguments = {});
    explicit GatewayProcess(Options options);
    ~GatewayProcess();
    GatewayProcess(const GatewayProcess&) = delete;
    GatewayProcess& operator=(const GatewayProcess&) = delete;

    [[nodiscard]] bool started() const { return m_port != 0; }
    // Why it did not start, with what it wrote to its standard error.
    [[nodiscard]] const QString& error() const { return m_error; }
    [[nodiscard]] quint16 port() const { return m_port; }
    // The address it printed, which the app is pointed at.
    [[nodiscard]] const QString& url() const { return m_url; }
    // Its exit code once it has stopped by itself; none while it runs.
    [[nodiscard]] std::optional<int> exitCode() const;
    [[nodiscard]] qint64 processId() const { return m_process.processId(); }
    [[nodiscard]] QString dbFile() const { return m_dir.filePath(QStringLiteral("gateway.sqlite")); }
    [[nodiscard]] QString passphraseFile() const { return m_dir.filePath(QStringLiteral("passphrase")); }
    // A figure of the process's /proc/<pid>/status in kB ("VmRSS", "VmHWM"); -1 when unreadable.
    [[nodiscard]] qint64 statusKb(const char* field) const;

    // Points the app's proxies at this gateway (Trunel::ENDPOINT) and has every TLS client of the
    // process trust the test CA, until the gateway goes.
    void serveTheApp();

private:
    QTemporaryDir m_dir;
    QProcess m_process;
    quint16 m_port = 0;
    QString m_url;
    QString m_error;
    std::optional<QString> m_savedEndpoint;
};

// The body of one AMF request packet with one remoting message per call.
QByteArray remotingPacket(const std::vector<RemoteCall>& calls);
// A whole HTTP request posting an AMF body to the gateway's path.
QByteArray amfPost(const QByteArray& body);
// The three arguments of a sign-in, the credentials encrypted as the app sends them.
platform::model::ValueList signInArguments(const QString& user, const QString& password);

} // namespace gateway::testing
