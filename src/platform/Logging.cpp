#include "platform/Logging.h"

// Only critical messages pass until a rule switches a category on.
namespace platform {
Q_LOGGING_CATEGORY(lcRemoting, "ovrana.remoting", QtCriticalMsg)
Q_LOGGING_CATEGORY(lcDevice, "ovrana.device", QtCriticalMsg)
} // namespace platform
