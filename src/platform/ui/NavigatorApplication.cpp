/*
 * Connects an app's navigator to its stage and to the device's keys. Being placed on a stage
 * reports the first frame, pushes the first view once and then announces the placement; back keys
 * arrive through the services and pop views.
 */
#include "platform/ui/NavigatorApplication.h"

#include <QResizeEvent>

#include "platform/ui/ApplicationServices.h"
#include "platform/ui/KeyDownEvent.h"
#include "platform/ui/Stage.h"

namespace platform::ui {

NavigatorApplication::NavigatorApplication(ApplicationServices& services, QWidget* parent)
    : QWidget(parent)
    , m_services(services)
    , m_navigator(*this)
{
    connect(&m_services, &ApplicationServices::keyDown, this, &NavigatorApplication::onKeyDown);
}

NavigatorApplication::~NavigatorApplication() = default;

NavigatorApplication* NavigatorApplication::of(const QWidget* widget)
{
    // The search starts at the widget itself, so an application finds itself.
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        if (const auto* app = qobject_cast<const NavigatorApplication*>(w))
            return const_cast<NavigatorApplication*>(app);
    }
    return nullptr;
}

LayoutUnits NavigatorApplication::units() const
{
    return {m_applicationDpi, m_services.device().density};
}

QSizeF NavigatorApplication::screenSize() const
{
    // Authored at 160 on a 240 dpi device, the scale is 1.5 and 480 pixels give 320 units.
    return units().toUnits(size());
}

void NavigatorApplication::placeOnStage(Stage* stage)
{
    m_stage = stage;
    if (!stage)
        return;
    // The signal may already have passed; the unique connection keeps a return to the same stage
    // from connecting twice.
    if (stage->hasShownFirstFrame())
        m_services.reportFirstFrame();
    else
        connect(
            stage, &Stage::firstFrameShown, &m_services, &ApplicationServices::reportFirstFrame, Qt::UniqueConnection);
    if (!m_firstViewShown) {
        // Set even without a factory, so one supplied later is never pushed here.
        m_firstViewShown = true;
        if (m_firstView)
            m_navigator.pushView(m_firstView);
    }
    emit addedToStage();
}

void NavigatorApplication::backKeyHandler()
{
    // The last view stays.
    if (m_navigator.length() > 1)
        m_navigator.popView();
}

void NavigatorApplication::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    m_navigator.setGeometry(rect());
}

void NavigatorApplication::onKeyDown(const KeyDownEvent& event)
{
    if (event.isBack() && m_stage)
        backKeyHandler();
}

} // namespace platform::ui
