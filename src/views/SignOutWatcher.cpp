#include "views/SignOutWatcher.h"

#include <QLabel>

#include "comp/CustomPopComponent.h"
#include "platform/ui/ApplicationServices.h"
#include "platform/ui/NavigatorApplication.h"
#include "platform/ui/View.h"
#include "services/mylogin/MyLogin.h"

SignOutWatcher& SignOutWatcher::of(platform::ui::NavigatorApplication& application)
{
    if (auto* existing = application.findChild<SignOutWatcher*>(QString(), Qt::FindDirectChildrenOnly))
        return *existing;
    return *new SignOutWatcher(application); // parented to the application
}

SignOutWatcher::SignOutWatcher(platform::ui::NavigatorApplication& application)
    : QObject(&application)
    , m_application(application)
    , myLogin(std::make_unique<MyLogin>())
{
    logoutUserResult.onResult().subscribe(
        [this](const platform::remoting::ResultEvent& e) { logoutUserResult_resultHandler(e); });
}

SignOutWatcher::~SignOutWatcher() = default;

void SignOutWatcher::watch(const platform::model::Value& datosUsuario)
{
    m_datosUsuario = datosUsuario;
    if (m_watching)
        return;
    m_watching = true;
    connect(&m_application.services(), &platform::ui::ApplicationServices::userIdle, this, &SignOutWatcher::userIdle);
}

// Once per idle stretch, at the first tick that reaches the limit: a tick that is skipped or
// coalesced does not miss it, and later ticks of the same stretch do not sign out again.
void SignOutWatcher::userIdle(const platform::ui::IdleEvent& event)
{
    if (event.idleCount < idleLimit) {
        m_idleSignOutDone = false;
        return;
    }
    if (m_idleSignOutDone)
        return;
    m_idleSignOutDone = true;
    signOut(QStringLiteral("Cerrando Aplicación por inactividad..."));
}

void SignOutWatcher::signOut(const QString& text)
{
    if (platform::ui::View* shown = m_application.navigator().activeView()) {
        if (auto* infoL = shown->findChild<QLabel*>(QStringLiteral("infoL"))) {
            infoL->setText(text);
            infoL->setVisible(true);
        }
        if (auto* alerta = shown->findChild<CustomPopComponent*>())
            alerta->showMessage(*shown, text);
    }
    logoutUser(m_datosUsuario.get(u"usuario"));
}

void SignOutWatcher::logoutUser(const platform::model::Value& usuario)
{
    logoutUserResult.setToken(myLogin->logoutUser(usuario));
}

// The reply's content is not read: an error status closes the app as well.
void SignOutWatcher::logoutUserResult_resultHandler(const platform::remoting::ResultEvent&)
{
    if (m_exitRequested)
        return; // several sign-outs may be in flight; the first reply decides
    m_exitRequested = true;
    m_application.services().frames().callLater(this, [this] { salir(); });
}

void SignOutWatcher::salir()
{
    m_application.services().exit();
}
