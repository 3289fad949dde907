#include "Logging.h"

Q_LOGGING_CATEGORY(lcSession, "ovrana.session", QtCriticalMsg)
Q_LOGGING_CATEGORY(lcSend, "ovrana.send", QtCriticalMsg)
Q_LOGGING_CATEGORY(lcScreens, "ovrana.screens", QtCriticalMsg)
