#pragma once

#include <functional>
#include <memory>

#include "platform/device/ReachabilityMonitor.h"

namespace platform::device {

// A monitor that starts watching only once a gate opens (the app's first frame is on the screen, so
// that nothing of TLS loads before it) and is the monitor it wraps in every other respect: the same
// address, the same findings.
class DeferredReachabilityMonitor final : public ReachabilityMonitor
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DeferredReachabilityMonitor)

public:
    // Calls open, on the context's thread, once the gate is open; nothing once the context is gone.
    using Gate = std::function<void(QObject* context, std::function<void()> open)>;

    DeferredReachabilityMonitor(std::unique_ptr<ReachabilityMonitor> monitor, Gate gate, QObject* parent = nullptr);
    ~DeferredReachabilityMonitor() override;

    // The wrapped monitor starts when the gate opens.
    void start() override;
    [[nodiscard]] ReachabilityMonitor* monitor() const { return m_monitor; }

private:
    ReachabilityMonitor* m_monitor; // a child
    Gate m_gate;
    bool m_started = false;
};

} // namespace platform::device
