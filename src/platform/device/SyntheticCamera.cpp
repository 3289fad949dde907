/*
 * Paints a sample scene at the current mode's size and hands it to the attached sink through the
 * capture backend. A timer tick or a direct call enters deliverFrame(), which reuses the picture
 * in m_scene until a mode change or new conditions clear it. A separate static parser turns demo
 * scene text into such conditions.
 */
#include "platform/device/SyntheticCamera.h"

#include <cmath>

#include <QStringList>

#include "platform/capture/CaptureBackend.h"
#include "platform/capture/CaptureModule.h"

namespace platform::device {

namespace {

// The first entry doubles as the frame size before a mode is set, so the order matters.
const std::vector<CaptureMode> modes {{640, 287, 30}, {1346, 604, 30}, {1920, 862, 30}};

} // namespace

SyntheticCamera::SyntheticCamera(std::optional<std::chrono::milliseconds> frameInterval, const Conditions& conditions)
    : m_conditions(conditions)
{
    if (frameInterval) {
        // Built in place because a QTimer can be neither copied nor moved; it stays idle until
        // applySink() gets a sink.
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

void SyntheticCamera::setConditions(const Conditions& conditions)
{
    m_conditions = conditions;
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
    // A cleared m_scene is a null image of size 0x0, which differs from a frame size such as
    // 640x287, so this one test also covers the first frame and a changed scene.
    if (m_scene.size() != frameSize())
        m_scene = SampleScene::paint(frameSize(), m_conditions).picture;
    if (!backend->sendFrame(target, m_scene))
        return false;
    ++m_delivered;
    return true;
}

QImage SyntheticCamera::sampleCheque(QSize size)
{
    return SampleScene::paint(size).picture;
}

// Words apply from left to right, so "dark,plain" ends as the plain scene. A figure read by the
// lambda that is missing, not finite or out of range matches no branch and refuses the whole text:
// "blurred21" exceeds 20 and gives none.
std::optional<SyntheticCamera::Conditions> SyntheticCamera::conditionsNamed(const QString& text)
{
    Conditions c;
    for (const QString& word : text.split(u',', Qt::SkipEmptyParts)) {
        const QString w = word.trimmed();
        const auto figure = [&w](QStringView name) -> std::optional<double> {
            if (!w.startsWith(name))
                return std::nullopt;
            bool ok = false;
            const double value = w.mid(name.size()).toDouble(&ok);
            return ok && std::isfinite(value) ? std::optional(value) : std::nullopt;
        };
        if (w == u"plain") {
            c = {};
        } else if (w == u"clutter") {
            c = c.onClutter();
        } else if (w == u"nocheque") {
            c = c.withoutCheque();
        } else if (w == u"dark") {
            c = c.exposed(-2);
        } else if (w == u"bright") {
            c = c.exposed(1.5);
        } else if (const auto degrees = figure(u"turned")) {
            c = c.turned(*degrees);
        } else if (const auto sigma = figure(u"blurred"); sigma && *sigma >= 0 && *sigma <= 20) {
            c = c.blurred(*sigma);
        } else if (const auto factor = figure(u"scaled"); factor && *factor > 0 && *factor <= 4) {
            c = c.scaled(*factor);
        } else if (const auto stops = figure(u"exposed"); stops && std::abs(*stops) <= 8) {
            c = c.exposed(*stops);
        } else if (w.startsWith(u"moved") && w.count(u':') == 1) {
            // One colon guarantees two parts, since this split keeps empty ones: "moved0.1:-0.2"
            // gives dx 0.1 and dy -0.2, while "moved:0.1" fails on its empty first part.
            const QStringList xy = w.mid(5).split(u':');
            bool okX = false;
            bool okY = false;
            const double dx = xy[0].toDouble(&okX);
            const double dy = xy[1].toDouble(&okY);
            if (!okX || !okY || std::abs(dx) > 1 || std::abs(dy) > 1)
                return std::nullopt;
            c = c.moved(dx, dy);
        } else {
            return std::nullopt;
        }
    }
    return c;
}

} // namespace platform::device
