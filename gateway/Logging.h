#pragma once

#include <QLoggingCategory>

// The stand-in gateway's log category; off by default, switched on with QT_LOGGING_RULES
// ("ovrana.gateway=true"). Store errors, dropped connections and refused handshakes are logged here,
// never a password, the passphrase or picture bytes.
Q_DECLARE_LOGGING_CATEGORY(lcGateway) // ovrana.gateway
