/*
 * Turns a capture step and the current side into the Spanish hint shown to the user, with no state
 * of its own.
 */
#include "views/capture/CaptureSteps.h"

QString captureHint(CaptureStep step, bool front)
{
    // Filled into the Start, Trimming and Checked texts; the last four steps read the same for
    // both sides.
    const QString side = front ? QStringLiteral("FRENTE") : QStringLiteral("DORSO");
    switch (step) {
    case CaptureStep::Start:
        return QStringLiteral("Toque el botón de enfoque para encender la cámara y fotografiar el %1.").arg(side);
    case CaptureStep::Framing:
        // Two whole sentences, because the back also needs the cheque turned over.
        return front ? QStringLiteral("Encuadre el FRENTE del cheque en la guía roja y tome la foto.")
                     : QStringLiteral("Ahora el DORSO: voltee el cheque, encuádrelo en la guía roja y tome la foto.");
    case CaptureStep::Trimming:
        return QStringLiteral("Toque Ajustar bordes o recorte a mano, y acepte el %1.").arg(side);
    case CaptureStep::Checked:
        return QStringLiteral("Revise la foto del %1: tómela de nuevo o consérvela.").arg(side);
    case CaptureStep::Preview:
        return QStringLiteral("Toque la imagen para volver.");
    case CaptureStep::Ready:
        return QStringLiteral("Revise los datos del cheque y toque Enviar.");
    case CaptureStep::Sending:
        return QStringLiteral("Enviando el cheque al banco...");
    case CaptureStep::CameraFailed:
        return QStringLiteral("La cámara no funciona: reinicie la aplicación.");
    }
    // Reached only by a value outside the enumerators, which gives an empty hint.
    return {};
}
