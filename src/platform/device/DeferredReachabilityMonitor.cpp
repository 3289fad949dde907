/*
 * Holds back the wrapped monitor's start until the gate opens and repeats its findings through
 * found(), so available() and status() work here too.
 */
#include "platform/device/DeferredReachabilityMonitor.h"

namespace platform::device {

// The base is initialised first, so the address is read before release() empties the pointer.
DeferredReachabilityMonitor::DeferredReachabilityMonitor(
    std::unique_ptr<ReachabilityMonitor> monitor, Gate gate, QObject* parent)
    : ReachabilityMonitor(monitor->url(), parent)
    , m_monitor(monitor.release())
    , m_gate(std::move(gate))
{
    m_monitor->setParent(this);
    connect(m_monitor, &ReachabilityMonitor::status, this, [this](bool available) { found(available); });
}

DeferredReachabilityMonitor::~DeferredReachabilityMonitor() = default;

void DeferredReachabilityMonitor::start()
{
    if (m_started)
        return;
    m_started = true;
    m_gate(m_monitor, [monitor = m_monitor] { monitor->start(); });
}

} // namespace platform::device
