/*
 * Defines the app's log categories and formats a fault as log text.
 */
#include "Logging.h"

#include "platform/remoting/Fault.h"

Q_LOGGING_CATEGORY(lcSession, "ovrana.session", QtCriticalMsg)
Q_LOGGING_CATEGORY(lcSend, "ovrana.send", QtCriticalMsg)
Q_LOGGING_CATEGORY(lcScreens, "ovrana.screens", QtCriticalMsg)

QString faultForLog(const platform::remoting::Fault& fault)
{
    // One arg call fills all places together, so a "%2" within the fault's own text is left alone.
    return QStringLiteral("[%1] %2 (%3)%4")
        .arg(fault.faultCode, fault.faultString, fault.faultDetail,
            fault.mayHaveArrived ? QStringLiteral(", the gateway may have acted on it") : QString());
}
