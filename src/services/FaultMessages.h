#pragma once

#include <QString>
#include <QStringView>

namespace platform::remoting {
struct Fault;
}

// What the user is told of a failed call: one Spanish sentence per kind of failure, whatever the
// layer that raised it said (the platform's texts are English and technical, and go to the log).
// Every screen and the open deposit word their faults through here.
enum class FaultKind {
    NoConnection, // the gateway could not be reached: nothing was sent
    ConnectionLost, // the connection broke during the call
    TimedOut, // no answer in time
    UnreadableReply, // an answer that cannot be read
    CertificateRefused, // the server's certificate is not trusted: nothing was sent
    ServerError, // the gateway, or the web server in front of it, reported an error
    NotSent, // the app could not make the request
    AppIncomplete, // the installation lacks its network module: no call can leave the device
};

[[nodiscard]] FaultKind faultKind(const platform::remoting::Fault& fault);

// The kind's sentence, and where the call may have reached the bank, a sentence saying so.
[[nodiscard]] QString faultMessage(const platform::remoting::Fault& fault);

// What failed, then why: "Error cargando Sucursal. No hay conexión con el banco…". Words that end in
// ": " ("Error Guardando Cheque: ") are followed by the reason directly.
[[nodiscard]] QString faultMessage(QStringView what, const platform::remoting::Fault& fault);
