#pragma once

#include <array>
#include <cstdint>

#include <QRect>
#include <QString>

#include "platform/ui/LayoutUnits.h"
#include "platform/ui/SkinBase.h"

class QPainter;

namespace platform::ui {

class SkinnableContainer;

enum class ContainerSkinState : std::uint8_t { Disabled, Normal };

// The look of a skinnable container: what it draws behind its content, and where the content area
// (the container's content group) lies.
class ContainerSkin : public SkinBase<SkinnableContainer, ContainerSkinState>
{
public:
    using State = ContainerSkinState;
    static constexpr std::array<State, 2> states {State::Disabled, State::Normal};

    ~ContainerSkin() override;

    [[nodiscard]] static QString nameOf(State state);

    // The background, drawn first.
    virtual void paintBackground(QPainter& painter, const QRect& area, const LayoutUnits& units) const = 0;
    // The content area inside the container's rectangle.
    [[nodiscard]] virtual QRect contentArea(const QRect& area, const LayoutUnits& units) const;

protected:
    ContainerSkin() = default;
};

} // namespace platform::ui
