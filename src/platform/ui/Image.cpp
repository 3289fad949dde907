#include "platform/ui/Image.h"

#include <QBackingStore>
#include <QPaintEngine>
#include <QPaintEvent>
#include <QPainter>
#include <QWindow>

#include "platform/ui/LayoutUnits.h"

namespace platform::ui {

Image::Image(QWidget* parent)
    : TapArea(parent)
{ }

Image::Image(PictureSource source, QWidget* parent)
    : TapArea(parent)
    , m_source(std::move(source))
{
    resize(sizeHint());
}

void Image::setSource(PictureSource source)
{
    if (source == m_source)
        return;
    m_source = std::move(source);
    m_kept = QRegion();
    updateGeometry();
    update();
}

void Image::setFillMode(FillMode mode)
{
    m_fillMode = mode;
    m_kept = QRegion();
    update();
}

void Image::setOpaque(bool opaque)
{
    m_opaque = opaque;
    m_kept = QRegion();
    setAttribute(Qt::WA_OpaquePaintEvent, opaque);
    update();
}

QPixmap Image::picture() const
{
    return m_source.pixmap(LayoutUnits::of(this).device());
}

QSize Image::sizeHint() const
{
    return m_source.size(LayoutUnits::of(this).device());
}

void Image::paintEvent(QPaintEvent* event)
{
    if (m_source.isNull())
        return;
    QPainter painter(this);
    QBackingStore* store = m_opaque ? backingStore() : nullptr;
    const QPaintEngine* engine = painter.paintEngine();
    if (store && (!engine || engine->paintDevice() != store->paintDevice()))
        store = nullptr; // drawn elsewhere (grab, render): the window's pixels are not these
    const QRect place(mapTo(window(), QPoint(0, 0)), size());
    QRegion toDraw = event->region();
    if (store) {
        watchFrames();
        const QRegion shown = stillShown(store, place);
        const QRegion left = shown & toDraw;
        toDraw -= left;
        keep(shown + toDraw, store, place);
        if (toDraw.isEmpty())
            return;
        if (!left.isEmpty())
            painter.setClipRegion(toDraw);
    }
    m_source.draw(painter, rect(), LayoutUnits::of(this).device(), m_fillMode);
}

// Kept only from one frame of the window to the next in which it is repainted: any frame it sits out
// may have drawn over it.
QRegion Image::stillShown(const QBackingStore* store, const QRect& place) const
{
    if (store != m_keptStore || store->size() != m_keptStoreSize || place != m_keptPlace
        || m_frame != m_keptFrame + 1)
        return {};
    return m_kept;
}

// Whatever shows above it now is drawn over it in this frame.
void Image::keep(const QRegion& drawn, const QBackingStore* store, const QRect& place)
{
    m_kept = drawn - coveredFromAbove();
    m_keptStore = store;
    m_keptStoreSize = store->size();
    m_keptPlace = place;
    m_keptFrame = m_frame;
}

// The visible widgets painted after it in the window (its children, the siblings above it and those of
// its ancestors), in its own coordinates.
QRegion Image::coveredFromAbove() const
{
    QRegion covered;
    for (const QObject* child : children()) {
        if (const auto* widget = qobject_cast<const QWidget*>(child); widget && widget->isVisible() && !widget->isWindow())
            covered += widget->geometry();
    }
    for (const QWidget* level = this; level && !level->isWindow(); level = level->parentWidget()) {
        const QWidget* parent = level->parentWidget();
        if (!parent)
            break;
        const QObjectList& siblings = parent->children();
        for (qsizetype i = siblings.indexOf(const_cast<QWidget*>(level)) + 1; i < siblings.size(); ++i) {
            const auto* widget = qobject_cast<const QWidget*>(siblings.at(i));
            if (widget && widget->isVisible() && !widget->isWindow())
                covered += QRect(mapFrom(parent, widget->pos()), widget->size());
        }
    }
    return covered & rect();
}

// Every frame of the window passes its top-level widget (an update request, repaint() included) or
// its platform window (an expose).
void Image::watchFrames()
{
    QWidget* top = window();
    if (m_framesOf == top)
        return;
    if (m_framesOf) {
        m_framesOf->removeEventFilter(this);
        if (QWindow* handle = m_framesOf->windowHandle())
            handle->removeEventFilter(this);
    }
    m_framesOf = top;
    m_kept = QRegion();
    top->installEventFilter(this);
    if (QWindow* handle = top->windowHandle())
        handle->installEventFilter(this);
}

bool Image::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::UpdateRequest || event->type() == QEvent::Expose)
        ++m_frame;
    return TapArea::eventFilter(watched, event);
}

} // namespace platform::ui
