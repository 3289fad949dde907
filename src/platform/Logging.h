#pragma once

#include <QLoggingCategory>

// The platform layer's log categories, one per layer. Each is off by default and is switched on with
// QT_LOGGING_RULES (for example "ovrana.*=true"), so that a support desk can see the code and the
// detail behind a message a user was shown. Nothing logged may hold a password, a passphrase or
// picture bytes.
namespace platform {
Q_DECLARE_LOGGING_CATEGORY(lcRemoting) // ovrana.remoting: calls, faults, dropped connections, refused handshakes
Q_DECLARE_LOGGING_CATEGORY(lcDevice) // ovrana.device: camera, network interfaces, reachability
} // namespace platform
