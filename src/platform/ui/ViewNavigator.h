#pragma once

#include <functional>
#include <vector>

#include <QPointer>
#include <QWidget>

#include "platform/model/Value.h"

namespace platform::ui {

class NavigatorApplication;
class View;
class ViewNavigator;

// Builds a view; the view's parent is the navigator, which owns it.
using ViewFactory = std::function<View*(ViewNavigator&)>;

template <typename V> ViewFactory viewFactory()
{
    return [](ViewNavigator& navigator) -> View* { return new V(navigator); };
}

// A stack of screens of which only the top one exists and shows. Each time a screen comes to the
// top (pushed, or uncovered by a pop) the navigator builds it anew with the data it was pushed with;
// a screen that leaves the top is destroyed, so what must outlive a screen belongs to the application.
class ViewNavigator final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ViewNavigator)

public:
    explicit ViewNavigator(NavigatorApplication& application);
    ~ViewNavigator() override;

    [[nodiscard]] NavigatorApplication& application() const { return m_application; }

    // Both answer whether they acted: nothing moves once the navigator is frozen.
    bool pushView(ViewFactory factory, const model::Value& data = {});
    template <typename V> bool pushView(const model::Value& data = {}) { return pushView(viewFactory<V>(), data); }
    // Drops the top screen and shows the one below; popping the last one leaves the stack empty.
    bool popView();

    // For an app that is closing: from now on no screen is pushed or popped, whoever asks, and the
    // screen shown takes no more input, except in its pop-ups, and is no longer active (it is
    // deactivated). Key events still reach the application. There is no way back.
    void freeze();
    [[nodiscard]] bool frozen() const { return m_frozen; }

    [[nodiscard]] int length() const { return static_cast<int>(m_stack.size()); }
    [[nodiscard]] View* activeView() const;

signals:
    void activeViewChanged();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    struct Entry
    {
        ViewFactory factory;
        model::Value data;
    };

    void dropActive();
    void showTop();

    NavigatorApplication& m_application;
    std::vector<Entry> m_stack;
    QPointer<View> m_active;
    bool m_frozen = false;
};

} // namespace platform::ui
