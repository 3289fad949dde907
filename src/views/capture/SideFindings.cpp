/*
 * Turns the flags of a side check into one Spanish text, a sentence per raised flag, joined by
 * spaces.
 */
#include "views/capture/SideFindings.h"

#include <QStringList>

#include "platform/vision/SideCheck.h"

QString sideWarning(const platform::vision::SideCheck& check)
{
    // An unreadable picture is reported alone; the other flags are not looked at.
    if (check.unreadable)
        return QStringLiteral("La imagen no se puede leer.");
    QStringList found;
    if (check.chequeTooSmall)
        found << QStringLiteral("El cheque ocupa poco del recorte.");
    if (check.blurred)
        found << QStringLiteral("La imagen parece borrosa.");
    if (check.tooDark)
        found << QStringLiteral("La imagen está muy oscura.");
    if (check.tooBright)
        found << QStringLiteral("La imagen está muy clara.");
    return found.join(u' ');
}
