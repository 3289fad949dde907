#include "platform/ui/FrameClock.h"

#include <utility>

#include <QCoreApplication>

namespace platform::ui {

namespace {

const QEvent::Type frameEvent = static_cast<QEvent::Type>(QEvent::registerEventType());

} // namespace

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
    if (!m_stepping)
        schedule(); // a frame schedules its successor once it has run
}

int FrameClock::step()
{
    std::vector<Call> frame;
    frame.swap(m_pending);
    int ran = 0;
    const bool nested = std::exchange(m_stepping, true);
    for (Call& call : frame) {
        if (call.context && call.fn) {
            call.fn();
            ++ran;
        }
    }
    m_stepping = nested;
    if (m_pending.empty()) {
        m_framesInARow = 0;
        if (!frame.empty())
            emit settled();
    } else {
        ++m_framesInARow;
        schedule();
    }
    return ran;
}

// The widgets post their repaints at low priority as they change; a frame posted after them at the
// same priority comes once they are painted, and at once when nothing changed.
void FrameClock::schedule()
{
    if (!m_timer || m_framePosted || m_timer->isActive())
        return;
    if (m_framesInARow < burstFrames) {
        m_framePosted = true;
        QCoreApplication::postEvent(this, new QEvent(frameEvent), Qt::LowEventPriority);
    } else {
        m_timer->start();
    }
}

bool FrameClock::event(QEvent* event)
{
    if (event->type() != frameEvent)
        return QObject::event(event);
    m_framePosted = false;
    step();
    return true;
}

} // namespace platform::ui
