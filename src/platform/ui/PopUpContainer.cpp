/*
 * Shows and hides a panel over an owner widget, turning its unit size and position into pixels by
 * the scale of the application around it.
 */
#include "platform/ui/PopUpContainer.h"

#include "platform/ui/LayoutUnits.h"
#include "platform/ui/NavigatorApplication.h"

namespace platform::ui {

PopUpContainer::PopUpContainer(QWidget* parent)
    : QWidget(parent)
{
    hide();
}

PopUpContainer::~PopUpContainer() = default;

void PopUpContainer::setUnitSize(QSizeF size)
{
    m_unitSize = size;
    applySize();
}

void PopUpContainer::applySize()
{
    if (!m_unitSize.isEmpty())
        resize(LayoutUnits::of(this).toPixels(m_unitSize));
}

void PopUpContainer::open(QWidget* owner)
{
    // Reparenting hides the panel and moves it to the new parent's origin, so moveTo has to follow
    // open when the owner changes.
    if (owner && owner != parentWidget())
        setParent(owner);
    m_owner = owner ? owner : parentWidget();
    // Applied again because the new parent may bring another scale.
    applySize();
    raise();
    show();
    if (!m_open) {
        m_open = true;
        emit opened();
    }
}

void PopUpContainer::close()
{
    hide();
    if (m_open) {
        m_open = false;
        emit closed();
    }
}

void PopUpContainer::moveTo(double x, double y)
{
    QPoint position = LayoutUnits::of(this).toPixels(QPointF(x, y));
    QWidget* parent = parentWidget();
    // The position is relative to the application, but move takes parent coordinates: with a
    // parent at (0, 40), (10, 100) becomes (10, 60).
    if (NavigatorApplication* app = NavigatorApplication::of(parent); app && parent != app)
        position = parent->mapFrom(app, position);
    move(position);
    raise();
}

} // namespace platform::ui
