#pragma once

#include <vector>

#include <QByteArray>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

#include "RemoteCall.h"

namespace gateway::testing {

// trunel-gateway in its own process, as the demo runs it: a fresh store in a temporary folder, the
// test certificate, the build's passphrase in a 0600 file, an ephemeral port on 127.0.0.1.
class GatewayProcess final
{
public:
    explicit GatewayProcess(const QStringList& extraArguments = {});
    ~GatewayProcess();
    GatewayProcess(const GatewayProcess&) = delete;
    GatewayProcess& operator=(const GatewayProcess&) = delete;

    [[nodiscard]] bool started() const { return m_port != 0; }
    [[nodiscard]] const QString& error() const { return m_error; }
    [[nodiscard]] quint16 port() const { return m_port; }
    [[nodiscard]] qint64 processId() const { return m_process.processId(); }
    [[nodiscard]] QString dbFile() const { return m_dir.filePath(QStringLiteral("gateway.sqlite")); }
    // A figure of the process's /proc/<pid>/status in kB ("VmRSS", "VmHWM"); -1 when unreadable.
    [[nodiscard]] qint64 statusKb(const char* field) const;

private:
    QTemporaryDir m_dir;
    QProcess m_process;
    quint16 m_port = 0;
    QString m_error;
};

// The body of one AMF request packet with one remoting message per call.
QByteArray remotingPacket(const std::vector<RemoteCall>& calls);
// A whole HTTP request posting an AMF body to the gateway's path.
QByteArray amfPost(const QByteArray& body);
// The three arguments of a sign-in, the credentials encrypted as the app sends them.
platform::model::ValueList signInArguments(const QString& user, const QString& password);

} // namespace gateway::testing
