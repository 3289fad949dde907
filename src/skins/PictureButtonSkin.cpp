/*
 * Picks one of the stored picture sources on each state change; painting then resolves the current
 * one for the device's density.
 */
#include "skins/PictureButtonSkin.h"

#include "skins/Assets.h"

PictureButtonSkin::PictureButtonSkin(QStringView stem)
    : PictureButtonSkin(Assets::densities(stem, u"_on"), Assets::densities(stem, u"_off"))
{ }

// The later members copy m_upSource, not the parameter, which is already moved from; this relies
// on the header's declaration order.
PictureButtonSkin::PictureButtonSkin(platform::ui::PictureSource upSource, platform::ui::PictureSource downSource)
    : m_upSource(std::move(upSource))
    , m_downSource(std::move(downSource))
    , m_createdSource(m_upSource)
    , m_source(m_createdSource)
{ }

void PictureButtonSkin::enterState(State state)
{
    switch (state) {
    case State::Up:
        m_source = m_upSource;
        break;
    case State::Down:
        m_source = m_downSource;
        break;
    case State::Disabled:
    case State::Over:
        m_source = m_createdSource;
        break;
    }
}

void PictureButtonSkin::paint(QPainter& painter, const QRect& area, const platform::ui::LayoutUnits& units) const
{
    const double opacity = currentState() == State::Disabled ? 0.45 : 1.0;
    platform::ui::drawPicture(painter, area, m_source.pixmap(units.device()), opacity);
}

QSize PictureButtonSkin::sizeHint(const platform::ui::LayoutUnits& units) const
{
    // Measured from the up picture in each state, so a press does not change the hint.
    return m_upSource.size(units.device());
}
