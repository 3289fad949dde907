#pragma once

#include <functional>
#include <memory>
#include <optional>

#include <QObject>
#include <QPointer>
#include <QString>

#include "platform/model/Value.h"
#include "platform/remoting/CallResponder.h"

class MyLogin;

namespace platform::ui {
class NavigatorApplication;
struct IdleEvent;
struct KeyDownEvent;
} // namespace platform::ui

// The signed-in session, owned by the application: the user data that the screens of the road work
// with, the session the gateway holds from an accepted sign-in, and the sign-out.
//
// A sign-in that the gateway accepted is closed again (logoutUser with the user name as typed) when
// the app goes back to the sign-in inputs instead of going on, and the next sign-in goes out only
// once the gateway has answered that close: it is then answered on its merits, never "sesión activa".
//
// A sign-out (the back key of the branch and cheque-data screens, or a long idle stretch once one of
// them has shown) ends the session's work for good: the navigator freezes, so no late reply pushes or
// pops a screen and the screen shown takes no more input; the open deposit sends nothing more; and the
// only call that still goes out is the sign-out, one at a time. The app exits one frame after the
// first reply, whatever it says. A sign-out that fails leaves the app open with the closing text, and
// the next back key or idle stretch tries again.
class UserSession final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(UserSession)

public:
    static constexpr int idleLimit = 1800; // idle ticks
    static inline const QString backKeyText = QStringLiteral("Cerrando Aplicación...");
    static inline const QString idleText = QStringLiteral("Cerrando Aplicación por inactividad...");

    // The application's session, made on first use (the application owns it).
    static UserSession& of(platform::ui::NavigatorApplication& application);
    ~UserSession() override;

    // The user data of the app's run: one object, filled in place by the sign-in and handed on to the
    // screens of the road.
    [[nodiscard]] const platform::model::Value& datosUsuario() const { return m_datosUsuario; }

    // Runs `authenticate` now, or once the gateway has answered the close of an earlier sign-in;
    // not at all when `context` is gone by then.
    void signIn(const QObject* context, std::function<void()> authenticate);
    // The gateway accepted the sign-in of this user name, as typed, and holds a session for it.
    void accepted(const QString& usuario);
    // The app goes back to the sign-in inputs: a session the gateway holds for the sign-in is closed.
    void abandonSignIn();
    // A screen of the road shows with this user data: the sign-in went on, and from the first such
    // screen on a long idle stretch signs out.
    void signedIn(const platform::model::Value& datosUsuario);

    // Shows the text in the status line and the pop-up of the screen shown, and signs out unless a
    // sign-out is already on its way.
    void signOut(const QString& text);
    // A sign-out has begun: the session's work is over, whatever the sign-out's outcome.
    [[nodiscard]] bool ended() const { return m_ended; }
    [[nodiscard]] bool signOutInFlight() const { return m_signOutInFlight; }

    platform::remoting::CallResponder logoutUserResult; // the sign-out
    platform::remoting::CallResponder closeSignInResult; // the close of a sign-in the app did not go on with

    static inline const QString falloSalida = QStringLiteral("No se pudo cerrar la sesión"); // then why

signals:
    // For the screen shown: a sign-out is on its way with this text (each back key or idle stretch
    // that tries again says so again); the sign-out failed, and the app stays open.
    void signingOut(const QString& text);
    void signOutFailed(const QString& message);

private:
    explicit UserSession(platform::ui::NavigatorApplication& application);

    void userIdle(const platform::ui::IdleEvent& event);
    void keyDown(const platform::ui::KeyDownEvent& event);
    void logoutUser(const platform::model::Value& usuario);
    void logoutUserResult_resultHandler();
    void logoutUserResult_faultHandler(const platform::remoting::FaultEvent& event);
    void salir();
    void closeSignIn();
    void signInClosed(bool failed);

    platform::ui::NavigatorApplication& m_application;
    std::unique_ptr<MyLogin> myLogin;
    platform::model::Value m_datosUsuario;

    std::optional<QString> m_openFor; // the user name of an accepted sign-in the app has not gone on with
    bool m_closing = false;
    std::function<void()> m_pendingSignIn;
    QPointer<const QObject> m_pendingContext;

    bool m_watchingIdle = false;
    bool m_idleSignOutDone = false; // in the current idle stretch
    bool m_ended = false;
    bool m_signOutInFlight = false;
    bool m_exitRequested = false;
};
