#pragma once

namespace platform::ui {

// Raised at every idle tick with the number of ticks since the last user input.
struct IdleEvent
{
    int idleCount = 0;
};

} // namespace platform::ui
