/*
 * Sorts a failed call by its fault code into a FaultKind and words that kind in Spanish for the
 * user. The one-argument faultMessage takes its sentence from faultKind, and the overload with a
 * leading text builds on that result. The fault's mayHaveArrived flag counts twice: it separates
 * two kinds that share a code, and it decides whether a second sentence follows.
 */
#include "services/FaultMessages.h"

#include "platform/remoting/Fault.h"

namespace codes = platform::remoting::faultcodes;

namespace {

// The view measures expected up to its terminating null, so the constant must have one. The match
// is exact, case included.
bool is(const QString& code, const char16_t* expected)
{
    return code == QStringView(expected);
}

} // namespace

FaultKind faultKind(const platform::remoting::Fault& fault)
{
    const QString& code = fault.faultCode;
    if (is(code, codes::ConnectFailed)) {
        // A refused connect and a broken connection share the code. One that broke before the request
        // was written is, to the user, no connection at all: the bank received nothing.
        return fault.mayHaveArrived ? FaultKind::ConnectionLost : FaultKind::NoConnection;
    }
    if (is(code, codes::SecurityError))
        return FaultKind::CertificateRefused;
    if (is(code, codes::RequestTimeout))
        return FaultKind::TimedOut;
    if (is(code, codes::MalformedReply) || is(code, codes::ResultConversion))
        return FaultKind::UnreadableReply;
    if (is(code, codes::InvokeFailed))
        return FaultKind::NotSent;
    if (is(code, codes::NetworkUnavailable))
        return FaultKind::AppIncomplete;
    // Any code not matched above ends here, so a new code without its own test is told to the user
    // as a server error.
    return FaultKind::ServerError; // an HTTP status, or the gateway's own fault
}

QString faultMessage(const platform::remoting::Fault& fault)
{
    QString text;
    // There is no default case: a kind added to FaultKind without a case here would leave the text
    // empty.
    switch (faultKind(fault)) {
    case FaultKind::NoConnection:
        text = QStringLiteral("No hay conexión con el banco. Revise la red e intente de nuevo.");
        break;
    case FaultKind::ConnectionLost:
        text = QStringLiteral("Se perdió la conexión con el banco.");
        break;
    case FaultKind::TimedOut:
        text = QStringLiteral("El banco no respondió a tiempo.");
        break;
    case FaultKind::UnreadableReply:
        text = QStringLiteral("No se pudo leer la respuesta del banco.");
        break;
    case FaultKind::CertificateRefused:
        text = QStringLiteral(
            "No se pudo verificar la identidad del servidor del banco; por seguridad no se envió nada.");
        break;
    case FaultKind::ServerError:
        text = QStringLiteral("El servidor del banco tuvo un error.");
        break;
    case FaultKind::NotSent:
        text = QStringLiteral("La aplicación no pudo enviar la solicitud.");
        break;
    case FaultKind::AppIncomplete:
        text
            = QStringLiteral("La aplicación no puede conectarse: falta su componente de red. Reinstale la aplicación.");
        break;
    }
    // The flag is read for every kind, not just a lost connection: a timeout with it set reads "El
    // banco no respondió a tiempo. Es posible que el banco la haya recibido." NoConnection never
    // gets the addition, since faultKind picks it only when the flag is false.
    if (fault.mayHaveArrived)
        text += QStringLiteral(" Es posible que el banco la haya recibido.");
    return text;
}

QString faultMessage(QStringView what, const platform::remoting::Fault& fault)
{
    const QString reason = faultMessage(fault);
    // Colon and space must both be there. Other words get a full stop added, so they should not
    // bring their own.
    if (what.endsWith(u": "))
        return what + reason;
    return what + u". " + reason;
}
