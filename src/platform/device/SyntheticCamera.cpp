#include "platform/device/SyntheticCamera.h"

#include <QFont>
#include <QPainter>

#include "platform/capture/CaptureBackend.h"
#include "platform/capture/CaptureModule.h"

namespace platform::device {

namespace {

const std::vector<CaptureMode> modes {{640, 287, 30}, {1346, 604, 30}, {1920, 862, 30}};

} // namespace

SyntheticCamera::SyntheticCamera(std::optional<std::chrono::milliseconds> frameInterval)
{
    if (frameInterval) {
        m_timer.emplace();
        m_timer->setInterval(*frameInterval);
        connect(&*m_timer, &QTimer::timeout, this, &SyntheticCamera::deliverFrame);
    }
}

SyntheticCamera::~SyntheticCamera() = default;

std::vector<CaptureMode> SyntheticCamera::offeredModes() const
{
    return modes;
}

QSize SyntheticCamera::frameSize() const
{
    const CaptureMode m = mode().width > 0 ? mode() : modes.front();
    return {m.width, m.height};
}

void SyntheticCamera::applyMode(CaptureMode /*mode*/)
{
    m_scene = {};
}

void SyntheticCamera::applySink(QVideoSink* sink)
{
    if (!m_timer)
        return;
    if (sink)
        m_timer->start();
    else
        m_timer->stop();
}

bool SyntheticCamera::deliverFrame()
{
    QVideoSink* target = sink();
    if (!target)
        return false;
    capture::CaptureBackend* backend = capture::CaptureModule::backend();
    if (!backend)
        return false;
    if (m_scene.size() != frameSize())
        m_scene = sampleCheque(frameSize());
    if (!backend->sendFrame(target, m_scene))
        return false;
    ++m_delivered;
    return true;
}

QImage SyntheticCamera::sampleCheque(QSize size)
{
    QImage scene(size, QImage::Format_RGB32); // BGRX in memory, as the frames carry it
    scene.fill(QColor(58, 52, 46));
    QPainter p(&scene);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(size.width() / 1000.0, size.height() / 449.0);
    // The cheque fills about the guide: a little inside the frame on every side.
    const QRectF cheque(40, 14, 920, 421);
    p.setPen(QPen(QColor(90, 110, 100), 2));
    p.setBrush(QColor(226, 240, 228));
    p.drawRoundedRect(cheque, 6, 6);
    p.save();
    p.setClipRect(cheque.adjusted(4, 4, -4, -4));
    p.setPen(QPen(QColor(200, 222, 206), 1));
    for (int x = 20; x < 960; x += 24)
        p.drawLine(QPointF(x, 14), QPointF(x + 40, 435));
    p.restore();
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(30);
    font.setBold(true);
    p.setFont(font);
    p.setPen(QColor(20, 60, 40));
    p.drawText(QPointF(70, 70), QStringLiteral("BANCO OVRANA"));
    font.setPixelSize(20);
    font.setBold(false);
    p.setFont(font);
    p.drawText(QPointF(70, 150), QStringLiteral("Páguese a la orden de:"));
    p.drawText(QPointF(70, 220), QStringLiteral("La cantidad de:"));
    p.drawText(QPointF(70, 340), QStringLiteral("Caracas, 26 de diciembre de 2026"));
    p.setPen(QPen(QColor(20, 60, 40), 1.5));
    p.drawLine(QPointF(300, 152), QPointF(920, 152));
    p.drawLine(QPointF(240, 222), QPointF(920, 222));
    p.drawLine(QPointF(600, 340), QPointF(920, 340));
    p.drawRect(QRectF(700, 40, 220, 50));
    font.setPixelSize(26);
    p.setFont(font);
    p.drawText(QRectF(700, 40, 220, 50), Qt::AlignCenter, QStringLiteral("Bs. 1.234,50"));
    font.setFamily(QStringLiteral("DejaVu Sans Mono"));
    font.setPixelSize(24);
    p.setFont(font);
    p.drawText(QPointF(120, 410), QStringLiteral("|:04570001|: 0012345678|| 00000042"));
    return scene;
}

} // namespace platform::device
