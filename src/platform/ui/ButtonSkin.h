#pragma once

#include <array>
#include <cstdint>

#include <QRect>
#include <QSize>
#include <QString>

#include "platform/ui/LayoutUnits.h"
#include "platform/ui/SkinBase.h"

class QPainter;

namespace platform::ui {

class Button;

enum class ButtonSkinState : std::uint8_t { Disabled, Down, Over, Up };

// The look of a button. The button that wears the skin (its host) moves it between its states as
// it is pressed, released, hovered and disabled; the skin draws the button in its current state.
class ButtonSkin : public SkinBase<Button, ButtonSkinState>
{
public:
    using State = ButtonSkinState;
    static constexpr std::array<State, 4> states {State::Disabled, State::Down, State::Over, State::Up};

    ~ButtonSkin() override;

    [[nodiscard]] static QString nameOf(State state);

    virtual void paint(QPainter& painter, const QRect& area, const LayoutUnits& units) const = 0;
    [[nodiscard]] virtual QSize sizeHint(const LayoutUnits& units) const = 0;

protected:
    ButtonSkin() = default;
};

} // namespace platform::ui
