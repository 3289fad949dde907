#include "platform/ui/SkinnableContainer.h"

#include <QEvent>
#include <QPaintEvent>
#include <QPainter>

#include "platform/ui/NavigatorApplication.h"

namespace platform::ui {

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
    m_background = {};
    if (m_skin)
        m_skin->m_host = this;
    updateSkinState();
    layoutContent();
    update();
}

bool SkinnableContainer::event(QEvent* event)
{
    if (event->type() == QEvent::Polish && !m_styled) {
        m_styled = true;
        if (NavigatorApplication* app = NavigatorApplication::of(this))
            adopt(app->styleManager().createSkinFor(*this));
    }
    return QWidget::event(event);
}

void SkinnableContainer::paintEvent(QPaintEvent* event)
{
    if (!m_skin)
        return;
    const qreal ratio = devicePixelRatioF();
    if (m_background.isNull() || m_background.deviceIndependentSize() != QSizeF(size())
        || !qFuzzyCompare(m_background.devicePixelRatio(), ratio)) {
        m_background = QImage((QSizeF(size()) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
        m_background.setDevicePixelRatio(ratio);
        m_background.fill(Qt::transparent);
        QPainter painter(&m_background);
        m_skin->paintBackground(painter, rect(), LayoutUnits::of(this));
    }
    QPainter painter(this);
    const QRect exposed = event->rect();
    painter.drawImage(exposed, m_background, QRectF(QRectF(exposed).topLeft() * ratio, QSizeF(exposed.size()) * ratio));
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
    m_contentGroup.setGeometry(m_skin ? m_skin->contentArea(rect(), LayoutUnits::of(this)) : rect());
}

void SkinnableContainer::updateSkinState()
{
    m_background = {}; // a skin may look different in its other state
    if (m_skin)
        m_skin->setCurrentState(isEnabled() ? ContainerSkin::State::Normal : ContainerSkin::State::Disabled);
}

} // namespace platform::ui
