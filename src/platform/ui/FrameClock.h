#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <vector>

#include <QObject>
#include <QPointer>
#include <QTimer>

namespace platform::ui {

// Calls deferred to the next frame. Each frame runs the calls that were waiting when it began, in
// the order they were asked for; a call made during a frame waits for the next one. With a frame
// interval the clock steps itself at that fixed rate while calls wait; without one (tests) nothing
// runs until step() is called.
class FrameClock final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FrameClock)

public:
    static constexpr std::chrono::milliseconds productionInterval {16}; // about 60 frames a second

    explicit FrameClock(std::optional<std::chrono::milliseconds> interval, QObject* parent = nullptr);

    // Runs fn on the next frame unless context is gone by then.
    void callLater(const QObject* context, std::function<void()> fn);

    // One frame. Returns how many calls ran.
    int step();

    [[nodiscard]] std::size_t pendingCount() const { return m_pending.size(); }
    [[nodiscard]] bool isTimed() const { return m_timer.has_value(); }

private:
    struct Call
    {
        QPointer<const QObject> context;
        std::function<void()> fn;
    };

    std::vector<Call> m_pending;
    std::optional<QTimer> m_timer;
};

} // namespace platform::ui
