#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <vector>

#include <QEvent>
#include <QObject>
#include <QPointer>
#include <QTimer>

namespace platform::ui {

// Calls deferred to the next frame. Each frame runs the calls that were waiting when it began, in
// the order they were asked for; a call made during a frame waits for the next one. A self-stepping
// clock (one given a frame interval) runs the next frame as soon as the event loop has handled what
// the last one caused, its repaint included, so a chain of steps settles a screen in as many frames
// but never waits for a timer while nothing else is to be painted. Steps that keep asking for more
// steps go at the fixed interval after burstFrames frames in a row, until the clock falls idle.
// Without an interval (tests) nothing runs until step() is called.
class FrameClock final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FrameClock)

public:
    static constexpr std::chrono::milliseconds productionInterval {16}; // about 60 frames a second
    static constexpr int burstFrames = 12;

    explicit FrameClock(std::optional<std::chrono::milliseconds> interval, QObject* parent = nullptr);

    // Runs fn on the next frame unless context is gone by then.
    void callLater(const QObject* context, std::function<void()> fn);

    // One frame. Returns how many calls ran.
    int step();

    [[nodiscard]] std::size_t pendingCount() const { return m_pending.size(); }
    [[nodiscard]] bool isTimed() const { return m_timer.has_value(); }

signals:
    // After a frame that leaves no call waiting.
    void settled();

protected:
    bool event(QEvent* event) override;

private:
    struct Call
    {
        QPointer<const QObject> context;
        std::function<void()> fn;
    };

    void schedule();

    std::vector<Call> m_pending;
    std::optional<QTimer> m_timer;
    bool m_stepping = false;
    bool m_framePosted = false;
    int m_framesInARow = 0;
};

} // namespace platform::ui
