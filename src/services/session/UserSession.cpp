#include "services/session/UserSession.h"

#include "Logging.h"
#include "platform/ui/ApplicationServices.h"
#include "platform/ui/NavigatorApplication.h"
#include "services/FaultMessages.h"
#include "services/mylogin/MyLogin.h"

using platform::model::Value;

UserSession& UserSession::of(platform::ui::NavigatorApplication& application)
{
    if (auto* existing = application.findChild<UserSession*>(QString(), Qt::FindDirectChildrenOnly))
        return *existing;
    return *new UserSession(application); // parented to the application
}

UserSession::UserSession(platform::ui::NavigatorApplication& application)
    : QObject(&application)
    , m_application(application)
    , myLogin(std::make_unique<MyLogin>())
    , m_datosUsuario(Value::object())
{
    logoutUserResult.onResult().subscribe([this](const auto&) { logoutUserResult_resultHandler(); });
    logoutUserResult.onFault().subscribe([this](const auto& e) { logoutUserResult_faultHandler(e); });
    closeSignInResult.onResult().subscribe([this](const auto&) { signInClosed(false); });
    closeSignInResult.onFault().subscribe([this](const platform::remoting::FaultEvent& e) {
        qCWarning(lcSession).noquote() << "closing an abandoned sign-in failed:" << faultForLog(e.fault);
        signInClosed(true);
    });
}

UserSession::~UserSession() = default;

// ---- sign-in

void UserSession::signIn(const QObject* context, std::function<void()> authenticate)
{
    if (m_ended)
        return;
    if (!m_closing && !m_openFor) {
        authenticate();
        return;
    }
    m_pendingSignIn = std::move(authenticate);
    m_pendingContext = context;
    if (!m_closing)
        closeSignIn(); // the close before failed: once more, then the sign-in whatever the answer
}

void UserSession::accepted(const QString& usuario)
{
    m_openFor = usuario;
}

void UserSession::abandonSignIn()
{
    if (m_openFor && !m_closing)
        closeSignIn();
}

void UserSession::closeSignIn()
{
    m_closing = true;
    qCInfo(lcSession) << "closing the gateway's session of a sign-in the app did not go on with";
    closeSignInResult.setToken(myLogin->logoutUser(Value(*m_openFor)));
}

void UserSession::signInClosed(bool failed)
{
    m_closing = false;
    std::function<void()> next = std::exchange(m_pendingSignIn, {});
    // A failed close is tried again before the next sign-in, but only once: the sign-in then goes out
    // and the gateway says what it thinks.
    if (!failed || next)
        m_openFor.reset();
    if (next && m_pendingContext && !m_ended)
        next();
}

void UserSession::signedIn(const Value& datosUsuario)
{
    if (m_ended)
        return;
    m_openFor.reset(); // from here on the session ends with a sign-out
    m_datosUsuario = datosUsuario;
    if (m_watchingIdle)
        return;
    m_watchingIdle = true;
    connect(&m_application.services(), &platform::ui::ApplicationServices::userIdle, this, &UserSession::userIdle);
}

// ---- sign-out

// Once per idle stretch, at the first tick that reaches the limit: a tick that is skipped or
// coalesced does not miss it, and later ticks of the same stretch do not sign out again.
void UserSession::userIdle(const platform::ui::IdleEvent& event)
{
    if (event.idleCount < idleLimit) {
        m_idleSignOutDone = false;
        return;
    }
    if (m_idleSignOutDone)
        return;
    m_idleSignOutDone = true;
    signOut(idleText);
}

void UserSession::signOut(const QString& text)
{
    if (m_exitRequested)
        return;
    if (!m_ended) {
        m_ended = true;
        qCInfo(lcSession) << "signing out:" << text;
        m_application.navigator().freeze();
        // The frozen navigator deactivated the screen shown, so the back key is the session's now:
        // each press tries the sign-out again.
        connect(&m_application.services(), &platform::ui::ApplicationServices::keyDown, this, &UserSession::keyDown);
    }
    emit signingOut(text);
    if (!m_signOutInFlight)
        logoutUser(m_datosUsuario.get(u"usuario"));
}

void UserSession::keyDown(const platform::ui::KeyDownEvent& event)
{
    if (event.isBack())
        signOut(backKeyText);
}

void UserSession::logoutUser(const Value& usuario)
{
    m_signOutInFlight = true;
    logoutUserResult.setToken(myLogin->logoutUser(usuario));
}

// The reply's content is not read: an error status closes the app as well.
void UserSession::logoutUserResult_resultHandler()
{
    m_signOutInFlight = false;
    if (m_exitRequested)
        return;
    m_exitRequested = true;
    m_application.services().frames().callLater(this, [this] { salir(); });
}

void UserSession::logoutUserResult_faultHandler(const platform::remoting::FaultEvent& event)
{
    m_signOutInFlight = false;
    qCWarning(lcSession).noquote() << "the sign-out failed; the app stays open:" << faultForLog(event.fault);
    emit signOutFailed(faultMessage(falloSalida, event.fault));
}

void UserSession::salir()
{
    m_application.services().exit();
}
