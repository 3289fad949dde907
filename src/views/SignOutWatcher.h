#pragma once

#include <memory>

#include <QObject>
#include <QString>

#include "platform/model/Value.h"
#include "platform/remoting/CallResponder.h"
#include "platform/remoting/ResultEvent.h"
#include "platform/ui/IdleEvent.h"

class MyLogin;

namespace platform::ui {
class NavigatorApplication;
}

// Signs the user out and closes the app: on the back key of the branch and cheque-data screens,
// and after a long idle stretch once the first of those screens has shown. It belongs to the
// application, not to a screen, because the navigator destroys every screen it leaves while the
// idle sign-out must go on, also with the capture screen on top. Each sign-out shows its text in
// the status line and the pop-up of the screen being shown.
class SignOutWatcher final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SignOutWatcher)

public:
    static constexpr int idleLimit = 1800; // idle ticks

    // The application's watcher, made on first use (the application owns it).
    static SignOutWatcher& of(platform::ui::NavigatorApplication& application);
    ~SignOutWatcher() override;

    // Starts the idle sign-out for the signed-in user; datosUsuario's "usuario" is the name sent.
    void watch(const platform::model::Value& datosUsuario);
    [[nodiscard]] bool watching() const { return m_watching; }

    void signOut(const QString& text);

    platform::remoting::CallResponder logoutUserResult;

private:
    explicit SignOutWatcher(platform::ui::NavigatorApplication& application);

    void userIdle(const platform::ui::IdleEvent& event);
    void logoutUser(const platform::model::Value& usuario);
    void logoutUserResult_resultHandler(const platform::remoting::ResultEvent& event);
    void salir();

    platform::ui::NavigatorApplication& m_application;
    std::unique_ptr<MyLogin> myLogin;
    platform::model::Value m_datosUsuario;
    bool m_watching = false;
    bool m_idleSignOutDone = false; // in the current idle stretch
    bool m_exitRequested = false;
};
