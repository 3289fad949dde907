#pragma once

#include <cstdint>
#include <vector>

#include <QString>

class QWidget;

namespace platform::ui {

// A named state of a view: controls that are put into, or taken out of, a container while the
// state is current. Leaving the state undoes it. A skinnable container's items go into its content.
struct ViewState
{
    enum class Action : std::uint8_t { AddItems, RemoveItems };
    enum class Position : std::uint8_t { First, Last };

    struct Override
    {
        Action action = Action::AddItems;
        QWidget* target = nullptr;
        std::vector<QWidget*> items;
        Position position = Position::Last;
    };

    QString name;
    std::vector<Override> overrides;
};

} // namespace platform::ui
