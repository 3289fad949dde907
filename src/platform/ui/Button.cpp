/*
 * Runs a button whose look comes from an optional skin. Presses, hovering, enabling and showing
 * all end in updateSkinState, which works the state out afresh from the widget, so no handler
 * depends on the state before. Without a skin the widget style measures and draws the button.
 */
#include "platform/ui/Button.h"

#include <QEnterEvent>
#include <QPainter>
#include <QStyleOptionButton>
#include <QStylePainter>

namespace platform::ui {

Button::Button(QWidget* parent)
    : QAbstractButton(parent)
{
    connect(this, &QAbstractButton::pressed, this, &Button::updateSkinState);
    connect(this, &QAbstractButton::released, this, &Button::updateSkinState);
}

Button::~Button() = default;

void Button::setSkin(std::unique_ptr<ButtonSkin> skin)
{
    // Destroys the previous skin, so pointers obtained earlier from skin() end here. A null skin
    // brings back the plain look.
    m_skin = std::move(skin);
    if (m_skin)
        m_skin->m_host = this;
    updateSkinState();
    // The size hint now comes from another source, so the layout has to ask for it again.
    updateGeometry();
    update();
}

QSize Button::sizeHint() const
{
    if (m_skin)
        return m_skin->sizeHint(LayoutUnits::of(this));
    QStyleOptionButton option;
    option.initFrom(this);
    option.text = text();
    const QSize content = fontMetrics().size(Qt::TextShowMnemonic, text());
    return style()->sizeFromContents(QStyle::CT_PushButton, &option, content, this);
}

void Button::paintEvent(QPaintEvent* /*event*/)
{
    if (m_skin) {
        QPainter painter(this);
        m_skin->paint(painter, rect(), LayoutUnits::of(this));
        return;
    }
    QStylePainter painter(this);
    QStyleOptionButton option;
    option.initFrom(this);
    option.text = text();
    // initFrom fills in only the general widget state, not whether the button is held down.
    if (isDown())
        option.state |= QStyle::State_Sunken;
    painter.drawControl(QStyle::CE_PushButton, option);
}

void Button::changeEvent(QEvent* event)
{
    QAbstractButton::changeEvent(event);
    if (event->type() == QEvent::EnabledChange)
        updateSkinState();
}

void Button::enterEvent(QEnterEvent* event)
{
    QAbstractButton::enterEvent(event);
    updateSkinState();
}

void Button::leaveEvent(QEvent* event)
{
    QAbstractButton::leaveEvent(event);
    updateSkinState();
}

void Button::showEvent(QShowEvent* event)
{
    QAbstractButton::showEvent(event);
    updateSkinState();
}

void Button::updateSkinState()
{
    if (!m_skin)
        return;
    using State = ButtonSkin::State;
    // The order decides when several hold: a button held down under the pointer shows Down, not
    // Over, and a disabled one shows Disabled whatever the mouse does.
    State state = State::Up;
    if (!isEnabled())
        state = State::Disabled;
    else if (isDown())
        state = State::Down;
    else if (underMouse())
        state = State::Over;
    m_skin->setCurrentState(state);
    update();
}

} // namespace platform::ui
