/*
 * Keeps one application as a child widget sized to the display, and passes resizes and turns on to
 * it. From the first show, an event filter on the native window waits for the first expose and
 * reports the first frame once.
 */
#include "platform/ui/Stage.h"

#include <QResizeEvent>
#include <QWindow>

#include "platform/ui/NavigatorApplication.h"

namespace platform::ui {

Stage::Stage(DeviceProfile device, QWidget* parent)
    : QWidget(parent)
    , m_device(device)
{
    resize(sizeFor(m_orientation));
}

Stage::~Stage() = default;

void Stage::attach(std::unique_ptr<NavigatorApplication> app)
{
    if (!app)
        return;
    // An application already here is taken off in the usual way and then destroyed.
    if (m_application)
        takeApplication().reset();
    m_application = app.release();
    m_application->setParent(this);
    m_application->setGeometry(rect());
    m_application->show();
    m_application->placeOnStage(this);
}

std::unique_ptr<NavigatorApplication> Stage::takeApplication()
{
    // The member is cleared first, so nothing that runs during the removal finds the departing
    // application through the stage.
    NavigatorApplication* app = std::exchange(m_application, nullptr);
    if (!app)
        return nullptr;
    app->hide();
    // Without a parent the widget is no longer deleted with the stage, so the returned pointer can
    // be its sole owner.
    app->setParent(nullptr);
    app->placeOnStage(nullptr);
    return std::unique_ptr<NavigatorApplication>(app);
}

void Stage::setOrientation(StageOrientation orientation)
{
    if (orientation == m_orientation)
        return;
    m_orientation = orientation;
    resize(sizeFor(orientation));
    if (m_application)
        m_application->setGeometry(rect()); // a hidden stage gets its resize event only when shown
    emit orientationChanged(orientation);
}

void Stage::setAspectRatio(StageAspectRatio ratio)
{
    const bool wantLandscape = ratio == StageAspectRatio::Landscape;
    if (isLandscape(m_orientation) == wantLandscape)
        return;
    // Reached only when the ratio differs; a display already in landscape keeps the rotation it
    // has.
    setOrientation(wantLandscape ? StageOrientation::RotatedRight : StageOrientation::Default);
}

void Stage::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (m_application)
        m_application->setGeometry(rect());
    emit resized();
}

void Stage::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The native window exists by the time the widget is shown, which is why the filter is
    // installed here and not in the constructor.
    if (QWindow* window = windowHandle(); window && !m_firstFrameShown)
        window->installEventFilter(this);
}

// A window paints and flushes its frame while it handles its expose event; what is queued from
// the filter runs once that frame has gone out.
bool Stage::eventFilter(QObject* watched, QEvent* event)
{
    QWindow* window = windowHandle();
    // An expose event also arrives when a window stops being exposed, hence isExposed().
    // m_firstFrameComing covers the gap before the queued call runs, when another show could
    // install the filter again.
    if (watched == window && event->type() == QEvent::Expose && !m_firstFrameComing && window->isExposed()) {
        m_firstFrameComing = true;
        window->removeEventFilter(this);
        QMetaObject::invokeMethod(
            this,
            [this] {
                m_firstFrameShown = true;
                emit firstFrameShown();
            },
            Qt::QueuedConnection);
    }
    // The expose event is passed on, since the window still has to paint from it.
    return QWidget::eventFilter(watched, event);
}

QSize Stage::sizeFor(StageOrientation orientation) const
{
    // A 480×800 device gives 800×480 in landscape.
    const QSize portrait = m_device.portraitPixels;
    return isLandscape(orientation) ? portrait.transposed() : portrait;
}

} // namespace platform::ui
