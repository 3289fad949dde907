#pragma once

#include <QLoggingCategory>
#include <QString>

namespace platform::remoting {
struct Fault;
}

// The app's log categories; off by default, switched on with QT_LOGGING_RULES (see platform/Logging.h).
// Every fault shown to a user is logged here with its code and detail, never with a password, a
// passphrase or picture bytes.
Q_DECLARE_LOGGING_CATEGORY(lcSession) // ovrana.session: sign-in, sign-out, the signed-in session
Q_DECLARE_LOGGING_CATEGORY(lcSend) // ovrana.send: the open deposit, the header and the cheque sent
Q_DECLARE_LOGGING_CATEGORY(lcScreens) // ovrana.screens: what the screens show the user

// A fault as the log gives it: its code, text and detail, and whether the gateway may have acted on
// the call.
[[nodiscard]] QString faultForLog(const platform::remoting::Fault& fault);
