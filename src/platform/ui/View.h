#pragma once

#include <QPointer>
#include <QSizeF>
#include <QString>
#include <QWidget>

#include "platform/model/Value.h"
#include "platform/ui/ApplicationServices.h"
#include "platform/ui/LayoutUnits.h"
#include "platform/ui/ViewNavigator.h"
#include "platform/ui/ViewState.h"

namespace platform::ui {

class NavigatorApplication;
class Stage;
// A screen of the view navigator. The navigator builds it for each showing with the data object it
// was pushed with, raises activated once it shows and deactivated when it is left, and destroys it
// afterwards. Positions and sizes that screens compute are layout units (see units()).
//
// A screen is built with its navigator as parent, so its constructor can already lay out in units:
//     explicit MyScreen(ViewNavigator& n) : View(n) { connect(this, &View::activated, this, &MyScreen::init); }
// Steps for the next frame go through frames().callLater(this, ...); the application's key-down,
// activation and idle events come from services(); stage() is there only while the screen shows.
class View : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(View)

public:
    explicit View(ViewNavigator& navigator);
    ~View() override;

    [[nodiscard]] ViewNavigator& navigator() const { return m_navigator; }
    [[nodiscard]] NavigatorApplication& application() const;
    [[nodiscard]] ApplicationServices& services() const;
    [[nodiscard]] FrameClock& frames() const { return services().frames(); }
    [[nodiscard]] LayoutUnits units() const;
    // The application's full screen area, in layout units.
    [[nodiscard]] QSizeF screenSize() const;
    // The stage, while this view is the one the navigator shows; none otherwise.
    [[nodiscard]] Stage* stage() const;

    [[nodiscard]] const model::Value& data() const { return m_data; }
    void setData(model::Value data) { m_data = std::move(data); }

    [[nodiscard]] const QString& title() const { return m_title; }
    void setTitle(QString title) { m_title = std::move(title); }
    [[nodiscard]] bool actionBarVisible() const { return m_actionBarVisible; }
    void setActionBarVisible(bool visible) { m_actionBarVisible = visible; }

    [[nodiscard]] bool isActive() const { return m_active; }

    // View states. The first state added is not applied until setCurrentState names it.
    void addState(ViewState state);
    [[nodiscard]] const QString& currentState() const { return m_currentState; }
    void setCurrentState(const QString& name);

    // Navigation on behalf of this screen. Only the screen being shown moves the navigator: a reply
    // that reaches a screen already left pushes and pops nothing. Both answer whether they acted.
    bool pushView(ViewFactory factory, const model::Value& data = {});
    template <typename V> bool pushView(const model::Value& data = {}) { return pushView(viewFactory<V>(), data); }
    bool popView();

    // Layout-unit helpers for placing controls.
    void moveTo(QWidget* control, double x, double y) const;
    void setUnitGeometry(QWidget* control, double x, double y, double width, double height) const;
    [[nodiscard]] double unitWidth(const QWidget* control) const;
    [[nodiscard]] double unitHeight(const QWidget* control) const;
    [[nodiscard]] double unitX(const QWidget* control) const;
    [[nodiscard]] double unitY(const QWidget* control) const;

signals:
    void activated();
    void deactivated();
    void resized();
    void currentStateChanged(const QString& state);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    friend class ViewNavigator;
    void setActive(bool active);
    void apply(const ViewState& state, bool enter);
    [[nodiscard]] const ViewState* findState(const QString& name) const;

    ViewNavigator& m_navigator;
    model::Value m_data;
    QString m_title;
    bool m_actionBarVisible = true;
    bool m_active = false;
    std::vector<ViewState> m_states;
    QString m_currentState;
};

} // namespace platform::ui
