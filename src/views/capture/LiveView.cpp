#include "views/capture/LiveView.h"

#include "platform/device/Camera.h"
#include "platform/device/VideoDisplay.h"
#include "platform/ui/LayoutUnits.h"
#include "views/capture/CropGeometry.h"

namespace {

// The camera mode asked for: ten times the picture that is sent.
constexpr int requestWidth = 6730;
constexpr int requestHeight = 3020;
constexpr double requestFps = 60;

} // namespace

LiveView::LiveView(QWidget* parent, QSizeF area, const platform::device::Devices& devices)
    : Group(parent)
{
    setObjectName(QStringLiteral("compUI"));
    const double w = area.width();
    const double h = area.height();
    constexpr int aw = CropGeometry::areaW;
    constexpr int ah = CropGeometry::areaH;
    setUnitSize(w, h);
    m_videoHolder = new Group(this);
    m_videoHolder->setObjectName(QStringLiteral("videoHolder"));
    m_videoHolder->setUnitSize(w, h);
    m_video = new platform::device::VideoDisplay(m_videoHolder);
    m_video->setObjectName(QStringLiteral("video"));
    m_video->setGeometry(platform::ui::LayoutUnits::of(this).toPixels(QRectF(0, 0, w, h)));

    // On the video display itself: an opaque widget with nothing of its siblings over it repaints
    // alone, so that a camera frame does not repaint the screen's background and panels beneath it.
    m_guide = new Group(m_video);
    m_guide->setObjectName(QStringLiteral("guia"));
    m_guide->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_guide->setUnitSize(w - aw, h - ah);
    m_guide->lineStyle(2, 0xFF0000, 1);
    m_guide->drawRect(aw, ah, w - 2 * aw, h - 2 * ah);
    m_guide->beginFill(0x00F000, 0.2);
    m_guide->drawRect(aw, ah, w - 2 * aw, h - 2 * ah);
    m_guide->endFill();

    m_camera = platform::device::Camera::getCamera(devices);
    if (m_camera) {
        m_camera->setMode(requestWidth, requestHeight, requestFps);
        m_camera->setQuality(0, 100);
    }
    m_video->attachCamera(m_camera.get());
}

LiveView::~LiveView()
{
    delete m_videoHolder; // the display lets go of the camera before the camera goes
}
