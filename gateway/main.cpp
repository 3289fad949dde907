/*
 * Starts the gateway from the command line and runs it until it is stopped. Options and the
 * passphrase file are checked first, and the first problem ends the program with a message and
 * exit code 1. Only then are the reply delays set, the server started and its URL printed.
 */
#include <cstdio>

#include <sys/prctl.h>
#include <sys/stat.h>

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>

#include "GatewayServer.h"

using namespace Qt::StringLiterals;

namespace {

// Returns the exit code so that main can report and leave in one statement. Messages go to stderr,
// which leaves stdout to the URL.
int fail(const QString& message)
{
    std::fprintf(stderr, "trunel-gateway: %s\n", qUtf8Printable(message));
    return 1;
}

} // namespace

// The stand-in gateway for the demo: serves until it is stopped.
int main(int argc, char** argv)
{
    // It holds the passphrase in memory: a crash must not write it to a core file, and no other
    // process of the same user may read its memory.
    ::prctl(PR_SET_DUMPABLE, 0);
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(u"trunel-gateway"_s);

    QCommandLineParser parser;
    parser.setApplicationDescription(u"Stand-in for the bank's gateway: AMF remoting over HTTPS on 127.0.0.1."_s);
    parser.addHelpOption();
    const QCommandLineOption port(u"port"_s, u"Port on 127.0.0.1 (0 for a free one)."_s, u"N"_s, u"0"_s);
    const QCommandLineOption cert(u"cert"_s, u"Server certificate (PEM)."_s, u"file"_s);
    const QCommandLineOption key(u"key"_s, u"Server private key (PEM, unencrypted)."_s, u"file"_s);
    const QCommandLineOption db(u"db"_s, u"SQLite store, created with the demo data when missing."_s, u"file"_s);
    const QCommandLineOption passphraseFile(
        u"passphrase-file"_s, u"File holding the sign-in passphrase shared with the app."_s, u"file"_s);
    const QCommandLineOption handshakeTimeout(
        u"handshake-timeout-ms"_s, u"Time a client has for its TLS handshake (default 5000)."_s, u"ms"_s, u"5000"_s);
    const QCommandLineOption requestTimeout(u"request-timeout-ms"_s,
        u"Time a request has to arrive whole once it has begun (default 30000)."_s, u"ms"_s, u"30000"_s);
    const QCommandLineOption idleTimeout(u"idle-timeout-ms"_s,
        u"Time a kept-alive connection may wait for its next request (default 60000)."_s, u"ms"_s, u"60000"_s);
    const QCommandLineOption maxConnections(
        u"max-connections"_s, u"Connections served at once; more get 503 (default 128)."_s, u"N"_s, u"128"_s);
    const QCommandLineOption replyDelay(u"reply-delay-ms"_s,
        u"Holds the reply of every call the app makes this long, to watch the app wait (default 0)."_s, u"ms"_s,
        u"0"_s);
    parser.addOptions({port, cert, key, db, passphraseFile, handshakeTimeout, requestTimeout, idleTimeout,
        maxConnections, replyDelay});
    // Ends the program itself for --help or an unknown option, so the code below sees only options
    // declared above.
    parser.process(app);
    // The store and anything else this process writes is for its owner only.
    ::umask(077);

    for (const auto* required : {&cert, &key, &db, &passphraseFile}) {
        if (!parser.isSet(*required))
            return fail(u"--%1 is required (see --help)"_s.arg(required->names().constFirst()));
    }
    bool portOk = false;
    const uint portNumber = parser.value(port).toUInt(&portOk);
    // Text and negative numbers fail to parse, while 70000 parses and is stopped by the range. The
    // later cast to quint16 therefore loses nothing.
    if (!portOk || portNumber > 65535)
        return fail(u"--port must be a number from 0 to 65535"_s);

    // The passphrase is read from a file so that it never shows in a process list or a log, and
    // only from one that no one but its owner can read.
    QFile secret(parser.value(passphraseFile));
    if (!secret.open(QIODevice::ReadOnly))
        return fail(u"cannot read the passphrase file: %1"_s.arg(secret.errorString()));
    struct stat status
    { };
    // Asks about the open descriptor, not the path, so the file checked is the one read even if
    // the path is replaced meanwhile.
    if (::fstat(secret.handle(), &status) != 0 || !S_ISREG(status.st_mode))
        return fail(u"the passphrase file is not a plain file"_s);
    // Mode 0640 leaves the group's read bit and is refused; 0600 leaves none and passes. The
    // message shows the mode in octal.
    if ((status.st_mode & (S_IRGRP | S_IROTH)) != 0)
        return fail(u"the passphrase file %1 can be read by others (mode %2): make it 0600"_s.arg(
            parser.value(passphraseFile), QString::number(status.st_mode & 07777, 8)));
    // Reads 4096 bytes at most; whatever follows is not part of the passphrase.
    QString passphrase = QString::fromUtf8(secret.read(4096));
    secret.close();
    // Editors often end a file with a line break: "abc\r\n" becomes "abc". Spaces and inner line
    // breaks stay, and a file of line breaks alone counts as empty.
    while (passphrase.endsWith(u'\n') || passphrase.endsWith(u'\r'))
        passphrase.chop(1);
    if (passphrase.isEmpty())
        return fail(u"the passphrase file is empty"_s);

    // Writes out even when it returns false (0 for text that is no number), so the caller must not
    // go on with the value then.
    const auto positive = [&parser](const QCommandLineOption& option, int& out) {
        bool ok = false;
        out = parser.value(option).toInt(&ok);
        return ok && out > 0;
    };
    gateway::GatewayServer::Config config;
    // Pairs each option with the config field it fills. Defaults are parsed the same way, so every
    // field is set here.
    for (const auto& [option, field] : {std::pair {&handshakeTimeout, &config.handshakeTimeoutMs},
             std::pair {&requestTimeout, &config.requestTimeoutMs}, std::pair {&idleTimeout, &config.idleTimeoutMs},
             std::pair {&maxConnections, &config.maxConnections}}) {
        if (!positive(*option, *field))
            return fail(u"--%1 must be a positive number"_s.arg(option->names().constFirst()));
    }

    bool delayOk = false;
    const int delayMs = parser.value(replyDelay).toInt(&delayOk);
    // Zero is allowed here and means no delay, which is why the check above does not fit.
    if (!delayOk || delayMs < 0)
        return fail(u"--reply-delay-ms must be a number of milliseconds, 0 or more"_s);

    // Declared after app and so destroyed before it, while Qt's application object still exists.
    gateway::GatewayServer server;
    if (delayMs > 0) {
        // Set before start, so that even the first call is delayed.
        for (const char16_t* operation : {u"authenticateUser", u"logoutUser", u"getSucursalEmpresa",
                 u"getDetalleSucursal", u"getCuentaDepositoBancoEmpresa", u"validaCheque", u"guardaDeposito",
                 u"actualizaEncabezado", u"guardaCheque"})
            server.scriptDelay(QString::fromUtf16(operation), delayMs);
    }
    config.certFile = parser.value(cert);
    config.keyFile = parser.value(key);
    config.dbFile = parser.value(db);
    config.passphrase = passphrase;
    config.port = static_cast<quint16>(portNumber);
    if (const auto error = server.start(std::move(config)))
        return fail(*error);

    std::printf("%s\n", qUtf8Printable(server.url().toString()));
    // Output to a pipe is buffered and exec does not return while serving, so without the flush a
    // program waiting for the URL would not get it.
    std::fflush(stdout);
    return QCoreApplication::exec();
}
