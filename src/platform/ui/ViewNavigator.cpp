#include "platform/ui/ViewNavigator.h"

#include <QResizeEvent>

#include "platform/ui/NavigatorApplication.h"
#include "platform/ui/PopUpContainer.h"
#include "platform/ui/View.h"

namespace platform::ui {

ViewNavigator::ViewNavigator(NavigatorApplication& application)
    : QWidget(&application)
    , m_application(application)
{ }

ViewNavigator::~ViewNavigator() = default;

View* ViewNavigator::activeView() const
{
    return m_active.data();
}

bool ViewNavigator::pushView(ViewFactory factory, const model::Value& data)
{
    if (!factory || m_frozen)
        return false;
    dropActive();
    m_stack.push_back({std::move(factory), data});
    showTop();
    return true;
}

bool ViewNavigator::popView()
{
    if (m_stack.empty() || m_frozen)
        return false;
    dropActive();
    m_stack.pop_back();
    if (!m_stack.empty())
        showTop();
    else
        emit activeViewChanged();
    return true;
}

void ViewNavigator::freeze()
{
    if (m_frozen)
        return;
    m_frozen = true;
    View* view = m_active.data();
    if (!view)
        return;
    // It stays shown, but its late replies find it no longer the active screen.
    view->setActive(false);
    // Pop-ups are children of the screen they open over; they stay usable, so a message can be closed.
    for (QWidget* child : view->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (!qobject_cast<PopUpContainer*>(child))
            child->setEnabled(false);
}

void ViewNavigator::dropActive()
{
    View* view = m_active.data();
    if (!view)
        return;
    // Cleared first, so handlers of deactivated find no active view, and View::pushView and
    // View::popView refuse to act.
    m_active = nullptr;
    view->setActive(false);
    view->hide();
    view->deleteLater(); // it may be the caller, in the middle of one of its own steps
}

void ViewNavigator::showTop()
{
    const Entry& top = m_stack.back();
    View* view = top.factory(*this);
    if (!view)
        return;
    if (view->parentWidget() != this)
        view->setParent(this);
    view->setData(top.data);
    view->setGeometry(rect());
    // Set before activated is raised, so a handler of that signal can already navigate.
    m_active = view;
    view->show();
    if (QWidget* window = this->window(); window && !view->title().isEmpty())
        window->setWindowTitle(view->title());
    view->setActive(true);
    emit activeViewChanged();
}

void ViewNavigator::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (View* view = m_active.data())
        view->setGeometry(rect());
}

} // namespace platform::ui
