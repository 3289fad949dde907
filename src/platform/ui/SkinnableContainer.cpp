/*
 * Delegates background, content area and enabled look to a skin, which is either set by hand or
 * fetched once from the application's style manager when Qt polishes the widget. Each change of
 * skin, size or enabled state is passed on to the skin or the content group.
 */
#include "platform/ui/SkinnableContainer.h"

#include <QEvent>
#include <QPainter>

#include "platform/ui/NavigatorApplication.h"

namespace platform::ui {

// The content group is a member as well as a child: it is destroyed before the QWidget base, which
// removes it from the child list, so Qt does not delete it a second time.
SkinnableContainer::SkinnableContainer(QWidget* parent)
    : QWidget(parent)
    , m_contentGroup(this)
{
    m_contentGroup.setObjectName(QStringLiteral("contentGroup"));
}

SkinnableContainer::~SkinnableContainer() = default;

void SkinnableContainer::setSkin(std::unique_ptr<ContainerSkin> skin)
{
    m_styled = true; // a skin set by hand is not replaced by the style sheet's
    adopt(std::move(skin));
}

void SkinnableContainer::adopt(std::unique_ptr<ContainerSkin> skin)
{
    m_skin = std::move(skin);
    // The host is set before the state, so that a skin can reach its container in enterState.
    if (m_skin)
        m_skin->m_host = this;
    updateSkinState();
    layoutContent();
    update();
}

bool SkinnableContainer::event(QEvent* event)
{
    if (event->type() == QEvent::Polish && !m_styled) {
        // Marked before the lookup, so a container polished outside an application is not styled
        // later on.
        m_styled = true;
        if (NavigatorApplication* app = NavigatorApplication::of(this))
            adopt(app->styleManager().createSkinFor(*this));
    }
    return QWidget::event(event);
}

void SkinnableContainer::paintEvent(QPaintEvent* /*event*/)
{
    if (!m_skin)
        return;
    QPainter painter(this);
    m_skin->paintBackground(painter, rect(), LayoutUnits::of(this));
}

void SkinnableContainer::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    layoutContent();
}

void SkinnableContainer::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::EnabledChange)
        updateSkinState();
}

void SkinnableContainer::layoutContent()
{
    // Without a skin the content fills the whole container.
    m_contentGroup.setGeometry(m_skin ? m_skin->contentArea(rect(), LayoutUnits::of(this)) : rect());
}

void SkinnableContainer::updateSkinState()
{
    if (m_skin)
        m_skin->setCurrentState(isEnabled() ? ContainerSkin::State::Normal : ContainerSkin::State::Disabled);
}

} // namespace platform::ui
