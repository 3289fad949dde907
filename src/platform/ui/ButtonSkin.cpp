/*
 * Gives the states of a button skin their text names; a value outside the enum would be named "up"
 * too.
 */
#include "platform/ui/ButtonSkin.h"

namespace platform::ui {

ButtonSkin::~ButtonSkin() = default;

QString ButtonSkin::nameOf(State state)
{
    switch (state) {
    case State::Disabled:
        return QStringLiteral("disabled");
    case State::Down:
        return QStringLiteral("down");
    case State::Over:
        return QStringLiteral("over");
    case State::Up:
        break;
    }
    return QStringLiteral("up");
}

} // namespace platform::ui
