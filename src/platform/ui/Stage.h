#pragma once

#include <memory>

#include <QWidget>

#include "platform/ui/DeviceProfile.h"
#include "platform/ui/StageOrientation.h"

namespace platform::ui {

class NavigatorApplication;

// The device's display: a window of the device's size that shows one application filling it. A
// change of orientation between portrait and landscape swaps the window's width and height.
class Stage final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(Stage)

public:
    explicit Stage(DeviceProfile device, QWidget* parent = nullptr);
    ~Stage() override;

    [[nodiscard]] const DeviceProfile& device() const { return m_device; }

    // Puts the application on this stage (the stage owns it from now on) and returns it.
    template <typename App> App* setApplication(std::unique_ptr<App> app)
    {
        App* raw = app.get();
        attach(std::move(app));
        return raw;
    }
    // Takes the application off the stage and hands it back.
    std::unique_ptr<NavigatorApplication> takeApplication();
    [[nodiscard]] NavigatorApplication* application() const { return m_application; }

    [[nodiscard]] StageOrientation orientation() const { return m_orientation; }
    void setOrientation(StageOrientation orientation);
    // Turns the display so that it matches the ratio, when it does not already.
    void setAspectRatio(StageAspectRatio ratio);

    // Whether the display's first frame has gone to the screen.
    [[nodiscard]] bool hasShownFirstFrame() const { return m_firstFrameShown; }

signals:
    void resized();
    void orientationChanged(platform::ui::StageOrientation orientation);
    // Once, right after the display's first frame went to the screen.
    void firstFrameShown();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void attach(std::unique_ptr<NavigatorApplication> app);
    [[nodiscard]] QSize sizeFor(StageOrientation orientation) const;

    DeviceProfile m_device;
    StageOrientation m_orientation = StageOrientation::Default;
    NavigatorApplication* m_application = nullptr; // owned as a child widget
    bool m_firstFrameShown = false;
    bool m_firstFrameComing = false;
};

} // namespace platform::ui
