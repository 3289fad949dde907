/*
 * Collects calls and runs them one batch a frame. The timer is single-shot and started only when
 * calls wait, so an idle clock causes no wake-ups.
 */
#include "platform/ui/FrameClock.h"

#include <utility>

namespace platform::ui {

FrameClock::FrameClock(std::optional<std::chrono::milliseconds> interval, QObject* parent)
    : QObject(parent)
{
    if (interval) {
        m_timer.emplace();
        m_timer->setInterval(*interval);
        m_timer->setSingleShot(true);
        m_timer->setTimerType(Qt::PreciseTimer);
        connect(&*m_timer, &QTimer::timeout, this, [this] { step(); });
    }
}

void FrameClock::callLater(const QObject* context, std::function<void()> fn)
{
    m_pending.push_back({context, std::move(fn)});
    if (m_timer && !m_timer->isActive())
        m_timer->start();
}

int FrameClock::step()
{
    std::vector<Call> frame;
    // Taken out first, because a running call may use callLater, which would otherwise grow the
    // vector being walked.
    frame.swap(m_pending);
    int ran = 0;
    for (Call& call : frame) {
        // A null context given to callLater is dropped just like a deleted one.
        if (call.context && call.fn) {
            call.fn();
            ++ran;
        }
    }
    if (m_timer && !m_pending.empty() && !m_timer->isActive())
        m_timer->start();
    return ran;
}

} // namespace platform::ui
