#pragma once

#include <memory>
#include <optional>

#include <QColor>
#include <QMetaObject>
#include <QString>

#include "platform/model/Value.h"
#include "platform/remoting/CallResponder.h"
#include "platform/ui/View.h"

class CustomPopComponent;
class CuentaDeposito;
class MyLogin;
class QLabel;
class QLineEdit;
class Sucursal;

namespace platform::device {
class ReachabilityMonitor;
}
namespace platform::remoting {
struct FaultEvent;
struct ResultEvent;
} // namespace platform::remoting
namespace platform::ui {
class BusyIndicator;
class Button;
class Image;
class SkinnableContainer;
struct KeyDownEvent;
} // namespace platform::ui
namespace valueObjects {
class VOUsuario;
}

// The sign-in screen, the app's first and only portrait screen: the user-name and password form,
// how the device is connected, the app's version and the maker's link. A successful sign-in fills
// datosUsuario and pushes the branch screen (users of type "M") or the cheque-data screen.
class TrunelHomeView final : public platform::ui::View
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TrunelHomeView)

public:
    // Messages of failures that have no message of their own.
    static inline const QString signInFailedMessage = QStringLiteral("No se pudo iniciar la sesión. Intente de nuevo.");
    static inline const QString signInFaultWords = QStringLiteral("No se pudo iniciar la sesión"); // then why
    static inline const QString noExpiryMessage
        = QStringLiteral("Su clave no tiene fecha de vencimiento. Comuníquese con el banco.");
    static inline const QString branchFailedMessage = QStringLiteral("Error cargando Sucursal");
    static inline const QString accountsFailedMessage = QStringLiteral("Error cargando Cuenta de Depósito");

    explicit TrunelHomeView(platform::ui::ViewNavigator& navigator);
    ~TrunelHomeView() override;

    QLineEdit* txUsuario = nullptr;
    QLineEdit* txClave = nullptr;
    QLabel* lbUsuario = nullptr;
    QLabel* lbClave = nullptr;
    platform::ui::BusyIndicator* biLogin = nullptr;
    QLabel* lbConexion = nullptr;
    QLabel* lbVersion = nullptr;
    QWidget* grupo = nullptr;
    platform::ui::SkinnableContainer* skGrupo = nullptr;
    platform::ui::Image* logo = nullptr;
    platform::ui::Image* logoOvrana = nullptr;
    CustomPopComponent* alerta = nullptr;

    [[nodiscard]] platform::ui::Button* signInButton() const { return m_signIn; }
    [[nodiscard]] platform::ui::Image* makerLink() const { return m_makerLink; }
    [[nodiscard]] const std::optional<QString>& macAddress() const { return m_macAddress; }
    [[nodiscard]] platform::device::ReachabilityMonitor* monitor() const { return m_monitor; }
    [[nodiscard]] const platform::model::Value& datosUsuario() const { return m_datosUsuario; }

    // Red that still reads 4.5:1 on the light panel (pure red reaches 3.9:1 there).
    static inline const QColor unreachableColor {190, 0, 0};

private:
    void init();
    void scanInterfaces();
    void getVersion();
    void iniciar();
    void mover();
    void verGrupo();
    void layOut();
    void announceStatus(bool available);
    void mireltURL();
    void keyDown(const platform::ui::KeyDownEvent& event);
    void destruir();

    void clickSiguiente();
    void authenticateUser(const QString& usuario, const QString& clave, const QString& banco);
    void getSucursalEmpresa(const QString& coEmprsa, const platform::model::Value& indicador);
    void getDetalleSucursal(const platform::model::Value& coEmprsa, const platform::model::Value& coSucurs,
        const platform::model::Value& indicador);
    void getCuentaDeposito();
    void usuarioValidoSeguir(const platform::model::Value& token, const valueObjects::VOUsuario& usuario);
    void authenticateUserResult_resultHandler(const platform::remoting::ResultEvent& event);
    void getSucursalEmpresaResult_resultHandler(const platform::remoting::ResultEvent& event);
    void getDetalleSucursalResult_resultHandler(const platform::remoting::ResultEvent& event);
    void getCuentaDepositoBancoEmpresaResult_resultHandler(const platform::remoting::ResultEvent& event);
    void getCuentaDepositoBancoEmpresaResult_faultHandler(const platform::remoting::FaultEvent& event);

    // Back to input after a refusal or a failure: the indicator hidden, the screen enabled, the message shown.
    void ready(const QString& message, bool emptyInputs);
    static void logFault(QStringView what, const platform::remoting::FaultEvent& event);
    void message(const QString& text);
    void setUserKey(const QString& key, platform::model::Value value);
    [[nodiscard]] QString userText(QStringView key) const;
    struct ListReply
    {
        QString key; // where datosUsuario keeps the list
        QString failedMessage; // the reply is no list
        QString emptyMessage;
    };
    // Fills the keys every push hands on and goes to the next screen, or refuses an empty list.
    template <typename Next> void handOver(const ListReply& reply, const platform::model::Value& list);

    platform::ui::Button* m_signIn = nullptr;
    platform::ui::Image* m_background = nullptr;
    platform::ui::Image* m_makerLink = nullptr;

    std::optional<QString> m_macAddress;
    platform::device::ReachabilityMonitor* m_monitor = nullptr; // owned as a child, one per activation
    platform::model::Value m_datosUsuario;
    QMetaObject::Connection m_keyListener;

    std::unique_ptr<MyLogin> myLogin;
    std::unique_ptr<Sucursal> sucursal;
    std::unique_ptr<CuentaDeposito> cuentaDeposito;
    platform::remoting::CallResponder authenticateUserResult;
    platform::remoting::CallResponder getSucursalEmpresaResult;
    platform::remoting::CallResponder getDetalleSucursalResult;
    platform::remoting::CallResponder getCuentaDepositoBancoEmpresaResult;
};
