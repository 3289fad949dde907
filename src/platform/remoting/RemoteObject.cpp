/*
 * Runs a proxy's two initialisation steps behind a flag.
 */
#include "platform/remoting/RemoteObject.h"

namespace platform::remoting {

RemoteObject::RemoteObject() = default;
RemoteObject::~RemoteObject() = default;

void RemoteObject::initializeService()
{
    if (m_initialized)
        return;
    // Set first, so a step that calls back in here returns at once.
    m_initialized = true;
    preInitializeService();
    initialize();
}

} // namespace platform::remoting
