/*
 * Launches the gateway executable as a child process and builds the requests that tests post to
 * it. The constructor prepares the passphrase file, starts the process and waits for the URL it
 * prints; the port in that URL is what makes started() true, while a failure leaves the port at 0
 * and a text in error(). The free functions feed one another: signInArguments fills the arguments
 * of a call, remotingPacket encodes calls into AMF bytes, and amfPost puts an HTTP head before
 * them.
 */
#include "GatewayProcess.h"

#include <QFile>
#include <QTest>
#include <QUrl>

#include "TestCertificates.h"
#include "Trunel.h"
#include "com/crypto/AES.h"
#include "platform/remoting/AmfPacketCodec.h"
#include "platform/remoting/RemotingMessage.h"

using platform::model::Value;
using namespace Qt::StringLiterals;

namespace gateway::testing {

GatewayProcess::GatewayProcess(const QStringList& extraArguments)
{
    if (!m_dir.isValid()) {
        m_error = u"no temporary folder"_s;
        return;
    }
    const QString passphrase = m_dir.filePath(u"passphrase"_s);
    QFile file(passphrase);
    if (!file.open(QIODevice::WriteOnly)) {
        m_error = file.errorString();
        return;
    }
    // The mode is narrowed while the file is still empty, so the passphrase is not written under
    // wider default permissions.
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    file.write(Trunel::FRASE_CLAVE.toUtf8() + '\n');
    file.close();

    m_process.start(QStringLiteral(TRUNEL_GATEWAY_EXECUTABLE),
        QStringList {u"--port"_s, u"0"_s, u"--cert"_s, TestCertificates::certFile(), u"--key"_s,
            TestCertificates::keyFile(), u"--db"_s, dbFile(), u"--passphrase-file"_s, passphrase}
            + extraArguments);
    // Output can arrive in pieces, so it is gathered until a newline completes the URL line. A
    // process that exits early ends the wait at once instead of using up the full minute.
    QByteArray out;
    (void)QTest::qWaitFor(
        [&] {
            out += m_process.readAllStandardOutput();
            return out.contains('\n') || m_process.state() == QProcess::NotRunning;
        },
        60'000);
    // Empty output gives an invalid URL, and a URL without a port answers -1; port 0 is refused
    // too, because m_port uses 0 for "not started".
    const QUrl url(QString::fromUtf8(out.trimmed()));
    if (!url.isValid() || url.port() <= 0) {
        m_error = u"the gateway did not start: %1 %2"_s.arg(
            QString::fromUtf8(out), QString::fromUtf8(m_process.readAllStandardError()));
        return;
    }
    m_port = static_cast<quint16>(url.port());
}

GatewayProcess::~GatewayProcess()
{
    // This body runs before the members are destroyed, so the child is given time to end before
    // m_dir removes the folder holding its database.
    m_process.kill();
    m_process.waitForFinished(10'000);
}

qint64 GatewayProcess::statusKb(const char* field) const
{
    QFile status(u"/proc/%1/status"_s.arg(m_process.processId()));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    // The colon stops a field from matching a longer name that begins the same way. A line "VmRSS:
    // 1234 kB" loses its prefix, is trimmed to "1234 kB" and yields 1234.
    const QByteArray prefix = QByteArray(field) + ':';
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(prefix))
            return line.mid(prefix.size()).trimmed().split(' ').constFirst().toLongLong();
    }
    return -1;
}

QByteArray remotingPacket(const std::vector<RemoteCall>& calls)
{
    platform::remoting::AmfPacket packet;
    packet.version = 3;
    int n = 0;
    for (const RemoteCall& call : calls) {
        platform::remoting::RemotingMessage message;
        message.destination = call.destination;
        message.source = call.source.isEmpty() ? call.destination : call.source;
        message.operation = call.operation;
        message.body = call.arguments;
        message.messageId = u"MSG-%1"_s.arg(++n);
        // Numbering starts at 1: the first call carries MSG-1 and /1, the second MSG-2 and /2,
        // which keeps calls of one packet distinguishable.
        packet.messages.push_back({u"null"_s, u"/%1"_s.arg(n), Value::list({message.toValue()})});
    }
    auto bytes = platform::remoting::AmfPacketCodec::encode(packet);
    return bytes.ok() ? std::move(bytes).value() : QByteArray();
}

QByteArray amfPost(const QByteArray& body)
{
    return "POST /Kestra/gateway.php HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/x-amf\r\n"
           "Content-Length: "
        + QByteArray::number(body.size()) + "\r\n\r\n" + body;
}

platform::model::ValueList signInArguments(const QString& user, const QString& password)
{
    return {Value(AES::encrypt(user, Trunel::FRASE_CLAVE, AES::BIT_KEY_256)),
        Value(AES::encrypt(password, Trunel::FRASE_CLAVE, AES::BIT_KEY_256)), Value(Trunel::BANCO)};
}

} // namespace gateway::testing
