#pragma once

#include <cstdint>

#include <QSizeF>
#include <QWidget>

#include "platform/ui/LayoutUnits.h"
#include "platform/ui/StyleManager.h"
#include "platform/ui/ViewNavigator.h"

namespace platform::ui {

class ApplicationServices;
class Stage;
struct KeyDownEvent;

enum class SplashScreenScaleMode : std::uint8_t { None, Letterbox, Stretch, Zoom };

// The top of an app made of screens on a view navigator. It lays its screens out in the layout units
// of its authoring density, shows its first screen when it first goes on a stage, and runs its
// back-key step when the device's back key is pressed.
class NavigatorApplication : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(NavigatorApplication)

public:
    explicit NavigatorApplication(ApplicationServices& services, QWidget* parent = nullptr);
    ~NavigatorApplication() override;

    // The application that holds a widget, if any.
    [[nodiscard]] static NavigatorApplication* of(const QWidget* widget);

    [[nodiscard]] ApplicationServices& services() const { return m_services; }
    [[nodiscard]] ViewNavigator& navigator() { return m_navigator; }
    [[nodiscard]] const ViewNavigator& navigator() const { return m_navigator; }
    [[nodiscard]] StyleManager& styleManager() { return m_styles; }
    [[nodiscard]] const StyleManager& styleManager() const { return m_styles; }

    // The stage the application is on; none before it is put on one.
    [[nodiscard]] Stage* stage() const { return m_stage; }

    [[nodiscard]] int applicationDpi() const { return m_applicationDpi; }
    void setApplicationDpi(int dpi) { m_applicationDpi = dpi; }
    [[nodiscard]] LayoutUnits units() const;
    // The application's full screen area, in layout units.
    [[nodiscard]] QSizeF screenSize() const;

    void setFirstView(ViewFactory factory) { m_firstView = std::move(factory); }
    void setSplashScreenScaleMode(SplashScreenScaleMode mode) { m_splashScaleMode = mode; }
    [[nodiscard]] SplashScreenScaleMode splashScreenScaleMode() const { return m_splashScaleMode; }

    // Called by the stage when it takes or gives up the application.
    void placeOnStage(Stage* stage);

signals:
    void addedToStage();

protected:
    // The reaction to the device's back key: going back one screen, unless an app replaces it.
    virtual void backKeyHandler();

    void resizeEvent(QResizeEvent* event) override;

private:
    void onKeyDown(const KeyDownEvent& event);

    ApplicationServices& m_services;
    StyleManager m_styles;
    ViewNavigator m_navigator;
    Stage* m_stage = nullptr;
    ViewFactory m_firstView;
    int m_applicationDpi = 0;
    SplashScreenScaleMode m_splashScaleMode = SplashScreenScaleMode::None;
    bool m_firstViewShown = false;
};

} // namespace platform::ui
