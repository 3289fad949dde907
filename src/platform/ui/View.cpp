/*
 * Gives a screen its access to the navigator, the application and the layout units, and switches
 * it between named states. A state is a list of overrides that add or remove widgets; changing
 * state undoes the old one's overrides before applying the new one's. Widgets that are out of the
 * layout are kept as hidden children of the view.
 */
#include "platform/ui/View.h"

#include <algorithm>

#include <QBoxLayout>
#include <QResizeEvent>

#include "platform/ui/NavigatorApplication.h"
#include "platform/ui/SkinnableContainer.h"
#include "platform/ui/ViewNavigator.h"

namespace platform::ui {

namespace {

// Items meant for a skinnable container belong in its content group, not beside it.
QWidget* contentOf(QWidget* target)
{
    if (auto* container = qobject_cast<SkinnableContainer*>(target))
        return container->contentGroup();
    return target;
}

// The index counts only in a box layout, where -1 appends; elsewhere the item is just reparented.
void putInto(QWidget* target, QWidget* item, int index)
{
    QWidget* content = contentOf(target);
    if (auto* box = qobject_cast<QBoxLayout*>(content->layout())) {
        box->insertWidget(index, item);
    } else {
        item->setParent(content);
    }
    // Needed because takeOut() hides the item explicitly, and reparenting hides a widget as well.
    item->show();
}

void takeOut(QWidget* item, QWidget* holder)
{
    if (QWidget* parent = item->parentWidget(); parent && parent->layout())
        parent->layout()->removeWidget(item);
    item->hide();
    item->setParent(holder);
}

} // namespace

View::View(ViewNavigator& navigator)
    : QWidget(&navigator)
    , m_navigator(navigator)
{
    // An explicit hide keeps the view from appearing along with its parent navigator.
    hide();
}

View::~View() = default;

NavigatorApplication& View::application() const
{
    return m_navigator.application();
}

ApplicationServices& View::services() const
{
    return application().services();
}

LayoutUnits View::units() const
{
    return application().units();
}

QSizeF View::screenSize() const
{
    return application().screenSize();
}

Stage* View::stage() const
{
    // Null while the view is inactive, even if the application is on a stage.
    return m_active ? application().stage() : nullptr;
}

bool View::pushView(ViewFactory factory, const model::Value& data)
{
    // Only the active view may navigate; from any other the call returns false without reaching
    // the navigator.
    if (m_navigator.activeView() != this)
        return false;
    return m_navigator.pushView(std::move(factory), data);
}

bool View::popView()
{
    if (m_navigator.activeView() != this)
        return false;
    return m_navigator.popView();
}

void View::addState(ViewState state)
{
    m_states.push_back(std::move(state));
}

void View::setCurrentState(const QString& name)
{
    if (name == m_currentState)
        return;
    // An unknown name leaves the current state in place. Among states with the same name, the one
    // added first is found.
    const ViewState* next = findState(name);
    if (!next)
        return;
    if (const ViewState* current = findState(m_currentState))
        apply(*current, false);
    m_currentState = name;
    apply(*next, true);
    emit currentStateChanged(m_currentState);
}

const ViewState* View::findState(const QString& name) const
{
    const auto it = std::find_if(m_states.begin(), m_states.end(), [&](const ViewState& s) { return s.name == name; });
    return it == m_states.end() ? nullptr : &*it;
}

void View::apply(const ViewState& state, bool enter)
{
    for (const ViewState::Override& o : state.overrides) {
        if (!o.target)
            continue;
        // Entering an AddItems override or leaving a removing one puts the items in; the other two
        // cases take them out.
        const bool add = (o.action == ViewState::Action::AddItems) == enter;
        for (std::size_t i = 0; i < o.items.size(); ++i) {
            QWidget* item = o.items[i];
            if (!item)
                continue;
            // For First, three items go to indexes 0, 1 and 2, which keeps their order. An item
            // put back on leaving also goes to the start or the end, not to a remembered place.
            if (add)
                putInto(o.target, item, o.position == ViewState::Position::First ? static_cast<int>(i) : -1);
            else
                takeOut(item, this);
        }
    }
}

void View::moveTo(QWidget* control, double x, double y) const
{
    control->move(units().toPixels(QPointF(x, y)));
}

void View::setUnitGeometry(QWidget* control, double x, double y, double width, double height) const
{
    control->setGeometry(units().toPixels(QRectF(x, y, width, height)));
}

double View::unitWidth(const QWidget* control) const
{
    // The widget holds whole pixels, so a value read back can differ slightly from the units that
    // were set.
    return units().toUnits(control->width());
}

double View::unitHeight(const QWidget* control) const
{
    return units().toUnits(control->height());
}

double View::unitX(const QWidget* control) const
{
    return units().toUnits(control->x());
}

double View::unitY(const QWidget* control) const
{
    return units().toUnits(control->y());
}

void View::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    emit resized();
}

void View::setActive(bool active)
{
    if (m_active == active)
        return;
    // Set before the signals, so stage() already answers for the new state in their handlers: it
    // is null during deactivated.
    m_active = active;
    if (active)
        emit activated();
    else
        emit deactivated();
}

} // namespace platform::ui
