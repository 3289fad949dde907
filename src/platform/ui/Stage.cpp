/*
 * Holds one application as a child widget and keeps it as large as the window. Ownership passes
 * from a unique_ptr to Qt's parent link on attaching and back again on taking; turning the display
 * resizes both.
 */
#include "platform/ui/Stage.h"

#include <QResizeEvent>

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
    // The previous application is taken off and destroyed before the new one moves in.
    if (m_application)
        takeApplication().reset();
    m_application = app.release();
    m_application->setParent(this);
    m_application->setGeometry(rect());
    m_application->show();
    // Comes last, so the first screen is pushed into an application that already has its parent
    // and size.
    m_application->placeOnStage(this);
}

std::unique_ptr<NavigatorApplication> Stage::takeApplication()
{
    NavigatorApplication* app = std::exchange(m_application, nullptr);
    if (!app)
        return nullptr;
    app->hide();
    // Cutting the parent link leaves the returned pointer as sole owner; otherwise the stage would
    // delete the application too.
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
    // A display already turned left counts as landscape and is not turned right.
    if (isLandscape(m_orientation) == wantLandscape)
        return;
    setOrientation(wantLandscape ? StageOrientation::RotatedRight : StageOrientation::Default);
}

void Stage::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (m_application)
        m_application->setGeometry(rect());
    emit resized();
}

QSize Stage::sizeFor(StageOrientation orientation) const
{
    const QSize portrait = m_device.portraitPixels;
    // A 480x800 device measures 800x480 when turned sideways.
    return isLandscape(orientation) ? portrait.transposed() : portrait;
}

} // namespace platform::ui
