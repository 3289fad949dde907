/*
 * Starts the application on its sign-in screen with scripted devices, for tests to drive as a user
 * would. The constructor puts the interface list into a shared state, and the device factories
 * handed to the harness read from it and record the monitors they make. Tests then step frames
 * with settle, type and click through signIn, and wait with waitForTheEnd.
 */
#pragma once

#include <memory>
#include <vector>

#include <QLineEdit>
#include <QPointer>
#include <QTest>

#include "Trunel.h"
#include "platform/device/NetworkInterfaces.h"
#include "platform/device/ReachabilityMonitor.h"
#include "platform/ui/Button.h"
#include "support/UiHarness.h"
#include "views/TrunelHomeView.h"

// The app on its sign-in screen, with the interface list and the reachability monitors in the
// test's hands. Frames are stepped by hand.
class SignInScreen
{
public:
    using Interfaces = std::vector<platform::device::NetworkInterfaceInfo>;

    static Interfaces activeWifi() { return {{QStringLiteral("wifi"), true, QStringLiteral("02:00:5E:10:00:01")}}; }

    explicit SignInScreen(Interfaces interfaces = activeWifi())
        : m_devices(std::make_shared<DeviceState>(DeviceState {std::move(interfaces), {}}))
        , shell(options(m_devices))
    {
        m_home = qobject_cast<TrunelHomeView*>(shell.app->navigator().activeView());
    }

    // Null once the sign-in screen has been destroyed, for example after another screen replaced
    // it.
    [[nodiscard]] TrunelHomeView* home() const { return m_home.data(); }
    // In order of creation; an entry turns null when the application destroys its monitor.
    [[nodiscard]] const std::vector<QPointer<platform::device::ScriptedReachabilityMonitor>>& monitors() const
    {
        return m_devices->monitors;
    }
    [[nodiscard]] platform::ui::View* activeView() const { return shell.app->navigator().activeView(); }

    // Activation, portrait request, placement, controls shown.
    void settle() { shell.stepFrames(3); }

    // Types the text key by key, as a user would (non-ASCII included).
    static void type(QLineEdit* input, const QString& text)
    {
        // The character travels as the event's text with no real key code, so letters such as "é"
        // need no keyboard mapping.
        for (const QChar c : text)
            QTest::sendKeyEvent(QTest::Click, input, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }

    // Returns right after the click, without waiting for the outcome; home() must not be null.
    void signIn(const QString& usuario, const QString& clave)
    {
        type(home()->txUsuario, usuario);
        type(home()->txClave, clave);
        QTest::mouseClick(home()->signInButton(), Qt::LeftButton);
    }

    // Until the screen takes input again or another screen is shown.
    [[nodiscard]] bool waitForTheEnd() const
    {
        // Runs the event loop for up to 15 seconds and gives false on timeout. The null test comes
        // first because the screen may be gone. It is true at once if the screen is still enabled,
        // so call it once the sign-in has begun.
        return QTest::qWaitFor([this] { return !home() || activeView() != home() || home()->isEnabled(); }, 15'000);
    }

private:
    struct DeviceState
    {
        Interfaces interfaces;
        std::vector<QPointer<platform::device::ScriptedReachabilityMonitor>> monitors;
    };

    static platform::ui::ApplicationServices::Options options(const std::shared_ptr<DeviceState>& state)
    {
        auto options = platform::ui::ApplicationServices::Options::manual();
        // The factories hold the shared state by value, so it lives as long as any of them.
        options.devices.networkInterfaces
            = [state] { return std::make_unique<platform::device::GivenNetworkInterfaces>(state->interfaces); };
        options.devices.reachabilityMonitor = [state](const QUrl& url) {
            auto monitor = std::make_unique<platform::device::ScriptedReachabilityMonitor>(url);
            // Only a watching pointer is kept; ownership goes to the caller with the return.
            state->monitors.emplace_back(monitor.get());
            return monitor;
        };
        return options;
    }

    // Must stay declared before shell: members are initialised in this order, and shell's options
    // are built from it.
    std::shared_ptr<DeviceState> m_devices;

public:
    UiHarness<Trunel> shell;

private:
    QPointer<TrunelHomeView> m_home;
};
