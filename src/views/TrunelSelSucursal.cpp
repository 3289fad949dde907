/*
 * Runs from a list of branches to a remote call for the chosen one's deposit accounts. Each
 * activation fills the spinner from the user data, and a tap on next writes the chosen branch code
 * back into that same record before sending the call. The reply comes back through the call
 * responder to one of two handlers, and both leave the screen alone once it is no longer active. A
 * non-empty reply is stored in the user data, which then travels on to the next screen.
 */
#include "views/TrunelSelSucursal.h"

#include "AppSettings.h"
#include "Logging.h"
#include "platform/ui/ApplicationServices.h"
#include "services/FaultMessages.h"
#include "services/ParameterManager.h"
#include "services/cuentadeposito/CuentaDeposito.h"
#include "services/session/OpenDeposit.h"
#include "services/session/UserSession.h"
#include "skins/BrandColours.h"
#include "valueObjects/VOSucursal.h"
#include "views/TrunelDatosCheque.h"

using platform::model::Value;
using valueObjects::VOSucursal;

namespace {

// An absent text becomes an explicit null, so it stays distinct from a text that is present but
// empty.
Value textOrNull(const std::optional<QString>& text)
{
    return text ? Value(*text) : Value::null();
}

} // namespace

// The form's content, in layout units: a caption, three branches in sight, the status line, and next
// with the busy indicator beside it.
TrunelSelSucursal::TrunelSelSucursal(platform::ui::ViewNavigator& navigator)
    : TrunelFormView(navigator, formWidth)
    , cuentaDeposito(std::make_unique<CuentaDeposito>())
{
    setObjectName(QStringLiteral("TrunelSelSucursal"));

    auto* caption = new QLabel(QStringLiteral("Seleccione la Sucursal"), form());
    caption->setObjectName(QStringLiteral("lbSucursal"));
    setUnitGeometry(caption, 0, 0, 560, 40);
    QFont big = caption->font();
    big.setPixelSize(units().toPixels(28));
    caption->setFont(big);
    brand::setTextColour(caption, brand::caption); // also once a sign-out has stopped the screen

    spinnerList = addSpinner(spinSucursal, QStringLiteral("spinSucursal"), {0, 44, 560, 3 * tapSize + 6});
    big.setPixelSize(units().toPixels(fieldFont));
    spinnerList->setFont(big);
    placeStatus({0, 338, 560, 44}, {310, 392});
    btnSiguiente = addNextButton(320, 384);

    // Subscribed once here, before any call can be made; each later call only hands its token to
    // this responder.
    getCuentaDepositoBancoEmpresaResult.onResult().subscribe(
        [this](const platform::remoting::ResultEvent& e) { getCuentaDepositoBancoEmpresaResult_resultHandler(e); });
    getCuentaDepositoBancoEmpresaResult.onFault().subscribe(
        [this](const platform::remoting::FaultEvent& e) { getCuentaDepositoBancoEmpresaResult_faultHandler(e); });

    connect(btnSiguiente, &QAbstractButton::clicked, this, &TrunelSelSucursal::clickSiguiente);
    connect(this, &View::activated, this, &TrunelSelSucursal::init);
}

// Defaulted here and not in the header, because destroying the unique_ptr needs the complete
// CuentaDeposito type, which the header only forward-declares.
TrunelSelSucursal::~TrunelSelSucursal() = default;

void TrunelSelSucursal::init()
{
    TrunelFormView::init();
    cargarSucursales();
}

// The data object arrives after construction, so the list is filled when the screen shows (once:
// the navigator builds the screen anew for each showing).
void TrunelSelSucursal::cargarSucursales()
{
    acSucursal = datosUsuario().get(u"sucursales").asCollection();
    // An item reads as code, dash, name, such as "012 - Centro"; a missing code leaves " -
    // Centro", and an item that is no branch record shows as an empty text.
    spinnerList->setDataProvider(acSucursal, [](const Value& item) -> QString {
        const auto branch = item.asRecordOf<VOSucursal>();
        if (!branch)
            return QString();
        return branch->co_sucurs().value_or(QString()) + QStringLiteral(" - ")
            + branch->nb_sucurs().value_or(QString());
    });
    // The spinner has already been given the null list by now; only the preselection is skipped.
    if (!acSucursal)
        return;
    const QString own = datosUsuario().get(u"co_sucurs").toText();
    for (std::size_t i = 0; i < acSucursal->size(); ++i) {
        const auto branch = acSucursal->at(i).asRecordOf<VOSucursal>();
        // A branch without a code never matches, since an empty optional is unequal to every text.
        // The first match wins, and with no match the spinner's selection is not touched.
        if (branch && branch->co_sucurs() == own) {
            const int index = static_cast<int>(i);
            // The selection is handed to callLater and not made in this pass, so the index is
            // captured by value: the loop is over when it runs.
            frames().callLater(this, [this, index] { selectSucursal(index); });
            return;
        }
    }
}

void TrunelSelSucursal::selectSucursal(int index)
{
    spinnerList->setSelectedIndex(index);
}

void TrunelSelSucursal::clickSiguiente()
{
    // Further taps while a call is pending are ignored, so the branch stored in the user data
    // stays the one being asked about.
    if (waiting())
        return;
    services().reclaimMemory();
    getCuentaDeposito();
}

void TrunelSelSucursal::getCuentaDeposito()
{
    const auto branch = spinnerList->selectedItem().asRecordOf<VOSucursal>();
    const auto datos = datosUsuario().asObject();
    // Checked before beginWait, so leaving here does not strand the screen in its waiting state.
    if (!branch || !datos)
        return; // nothing to choose from
    beginWait(btnSiguiente, QStringLiteral("Cargando Cuentas de Depósito..."));
    // Must come before the call below, which reads the code back from this record. The choice
    // stays there even if the call fails, and cargarSucursales preselects by it.
    datos->insert(QStringLiteral("co_sucurs"), textOrNull(branch->co_sucurs()));
    ParameterManager::getInstance().setParameter(
        QStringLiteral("in_aprobc_automt"), textOrNull(branch->in_aprobc_automt()));
    getCuentaDepositoBancoEmpresaResult.setToken(cuentaDeposito->getCuentaDepositoBancoEmpresa(AppSettings::BANCO,
        datos->value(u"co_emprsa").toText(), datos->value(u"co_sucurs").toText(), QStringLiteral("0")));
}

void TrunelSelSucursal::getCuentaDepositoBancoEmpresaResult_resultHandler(const platform::remoting::ResultEvent& event)
{
    if (!isActive()) {
        // A late reply for a screen already left, or after a sign-out, changes nothing.
        qCDebug(lcScreens) << "deposit accounts for a screen no longer active: nothing changes";
        return;
    }
    // Ended before the reply is examined, so the user can pick another branch after the message
    // about missing accounts.
    endWait();
    const auto cuentas = event.result.asCollection();
    if (!cuentas || cuentas->empty()) {
        msj(QStringLiteral("No tiene Cuenta de Depósito Asociada a la sucursal"));
        return;
    }
    // The accounts, the new deposit and the parameter are all set before the push, so they are in
    // place when the next screen is built.
    datosUsuario().asObject()->insert(QStringLiteral("cuentas"), event.result);
    OpenDeposit::of(application()).startNew();
    ParameterManager::getInstance().setParameter(QStringLiteral("depUnico"), false);
    pushView<TrunelDatosCheque>(datosUsuario());
}

void TrunelSelSucursal::getCuentaDepositoBancoEmpresaResult_faultHandler(const platform::remoting::FaultEvent& event)
{
    // Logged ahead of the activity check, so a fault that arrives after the user has left still
    // leaves a trace.
    qCWarning(lcScreens).noquote() << "the branch's deposit accounts could not be loaded:" << faultForLog(event.fault);
    if (!isActive())
        return;
    endWait();
    msj(faultMessage(u"Error cargando Cuentas de Depósito", event.fault));
}

void TrunelSelSucursal::backKey()
{
    signOut(UserSession::backKeyText);
}
