/*
 * Runs the gateway executable as a child process and builds the bytes that tests send to it. The
 * constructor writes the passphrase file, starts the process and takes the address and port from
 * its output; a failure on the way leaves the port at 0 and the reason in the error text. Pointing
 * the app at the gateway is a separate step that changes process-wide state, which the destructor
 * puts back before it ends the child.
 */
#include "GatewayProcess.h"

#ifdef Q_OS_UNIX
#include <sys/resource.h>
#endif

#include <QFile>
#include <QTest>
#include <QUrl>

#include "TestCertificates.h"
#include "Trunel.h"
#include "com/crypto/AES.h"
#include "platform/net/NetworkModule.h"
#include "platform/remoting/AmfPacketCodec.h"
#include "platform/remoting/RemotingMessage.h"

using platform::model::Value;
using namespace Qt::StringLiterals;

namespace gateway::testing {

GatewayProcess::GatewayProcess(const QStringList& extraArguments)
    : GatewayProcess([&] {
        Options options;
        options.arguments = extraArguments;
        return options;
    }())
{ }

GatewayProcess::GatewayProcess(Options options)
{
    if (!m_dir.isValid()) {
        m_error = u"no temporary folder"_s;
        return;
    }
    QFile file(passphraseFile());
    // The permissions are set while the file is still empty, so the passphrase is written under
    // the ones asked for.
    if (!file.open(QIODevice::WriteOnly) || !file.setPermissions(options.passphrasePermissions)) {
        m_error = file.errorString();
        return;
    }
    file.write(Trunel::FRASE_CLAVE.toUtf8() + '\n');
    file.close();

    // Name and value pairs, so leaving an option out drops two entries: without "--db", eight of
    // the ten remain.
    const QStringList standard {u"--port"_s, u"0"_s, u"--cert"_s, TestCertificates::certFile(), u"--key"_s,
        TestCertificates::keyFile(), u"--db"_s, dbFile(), u"--passphrase-file"_s, passphraseFile()};
    QStringList arguments;
    for (qsizetype i = 0; i + 1 < standard.size(); i += 2) {
        if (standard[i] != options.leaveOut)
            arguments << standard[i] << standard[i + 1];
    }
#ifdef Q_OS_UNIX
    if (options.maxOpenFiles > 0) {
        const rlim_t limit = static_cast<rlim_t>(options.maxOpenFiles);
        // Runs in the child before the executable is loaded, so the test's own descriptor limit is
        // untouched.
        m_process.setChildProcessModifier([limit] {
            const rlimit files {limit, limit};
            ::setrlimit(RLIMIT_NOFILE, &files);
        });
    }
#endif
    m_process.start(QStringLiteral(TRUNEL_GATEWAY_EXECUTABLE), arguments + options.arguments);
    // Output can arrive in pieces, so it is gathered until a line break, the end of the process or
    // 60 seconds.
    QByteArray out;
    (void)QTest::qWaitFor(
        [&] {
            out += m_process.readAllStandardOutput();
            return out.contains('\n') || m_process.state() == QProcess::NotRunning;
        },
        60'000);
    m_url = QString::fromUtf8(out.trimmed());
    const QUrl url(m_url);
    // port() is -1 for an address without one. The short wait lets a dying process finish its
    // error output for the message.
    if (!url.isValid() || url.port() <= 0) {
        (void)m_process.waitForFinished(1000);
        m_error = u"the gateway did not start: %1 %2"_s.arg(
            QString::fromUtf8(out), QString::fromUtf8(m_process.readAllStandardError()));
        m_url.clear();
        return;
    }
    m_port = static_cast<quint16>(url.port());
}

GatewayProcess::~GatewayProcess()
{
    if (m_savedEndpoint) {
        Trunel::ENDPOINT = *m_savedEndpoint;
        platform::net::NetworkModule::clearInstallationCas();
    }
    m_process.kill();
    m_process.waitForFinished(10'000);
}

std::optional<int> GatewayProcess::exitCode() const
{
    // A crash or a kill gives no code either.
    if (m_process.state() != QProcess::NotRunning || m_process.exitStatus() != QProcess::NormalExit)
        return std::nullopt;
    return m_process.exitCode();
}

void GatewayProcess::serveTheApp()
{
    // Kept from the first call alone, since on a second one ENDPOINT already holds this gateway's
    // address.
    if (!m_savedEndpoint)
        m_savedEndpoint = Trunel::ENDPOINT;
    Trunel::ENDPOINT = m_url;
    platform::net::NetworkModule::clearInstallationCas();
    platform::net::NetworkModule::addInstallationCaFile(TestCertificates::caFile());
}

qint64 GatewayProcess::statusKb(const char* field) const
{
    QFile status(u"/proc/%1/status"_s.arg(m_process.processId()));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    // The colon keeps a field from matching a longer name; "VmRSS:   1234 kB" gives 1234.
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
        // The first call gets "MSG-1" and the response target "/1", the second "MSG-2" and "/2",
        // so answers can be matched to calls.
        message.messageId = u"MSG-%1"_s.arg(++n);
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
