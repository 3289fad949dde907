/*
 * Sets critical as the lowest level lcGateway logs by default.
 */
#include "Logging.h"

Q_LOGGING_CATEGORY(lcGateway, "ovrana.gateway", QtCriticalMsg)
