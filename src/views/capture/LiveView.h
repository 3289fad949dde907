#pragma once

#include <memory>

#include <QSizeF>

#include "platform/ui/Group.h"

namespace platform::device {
class Camera;
struct Devices;
class VideoDisplay;
} // namespace platform::device

// The camera's live view over the capture area (the component "compUI"): the video display in its
// container, and over it the guide, a red outline around the first crop (31 in from the left and
// right edges and 10 in from the top and bottom) filled with a faint green. Taps go through the guide.
// It films with the device's default camera, if there is one, asked for ten times the picture that is
// sent at 60 frames a second and the best quality; it lets go of the camera when it goes.
class LiveView final : public platform::ui::Group
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(LiveView)

public:
    LiveView(QWidget* parent, QSizeF area, const platform::device::Devices& devices);
    ~LiveView() override;

    // None when the device has no camera: the view then stays empty.
    [[nodiscard]] platform::device::Camera* camera() const { return m_camera.get(); }
    [[nodiscard]] platform::device::VideoDisplay* video() const { return m_video; }
    [[nodiscard]] platform::ui::Group* guide() const { return m_guide; }
    [[nodiscard]] platform::ui::Group* videoHolder() const { return m_videoHolder; }

private:
    platform::ui::Group* m_videoHolder = nullptr;
    platform::ui::Group* m_guide = nullptr;
    platform::device::VideoDisplay* m_video = nullptr;
    std::unique_ptr<platform::device::Camera> m_camera;
};
