#include "views/TrunelHomeView.h"

#include <cmath>
#include <limits>

#include <QLabel>
#include <QLineEdit>
#include <QUrl>

#include "AppSettings.h"
#include "Logging.h"
#include "com/crypto/AES.h"
#include "comp/CustomPopComponent.h"
#include "platform/device/NetworkInterfaces.h"
#include "platform/device/ReachabilityMonitor.h"
#include "platform/model/ObservableList.h"
#include "platform/model/RecordBase.h"
#include "platform/model/RecordClass.h"
#include "platform/remoting/FaultEvent.h"
#include "platform/remoting/ResultEvent.h"
#include "platform/ui/BusyIndicator.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/PictureSource.h"
#include "platform/ui/SkinnableContainer.h"
#include "platform/ui/Stage.h"
#include "services/FaultMessages.h"
#include "services/ParameterManager.h"
#include "services/cuentadeposito/CuentaDeposito.h"
#include "services/mylogin/MyLogin.h"
#include "services/session/OpenDeposit.h"
#include "services/session/UserSession.h"
#include "services/sucursal/Sucursal.h"
#include "skins/Assets.h"
#include "skins/BrandColours.h"
#include "skins/SkinButtonIngresar.h"
#include "valueObjects/VOUsuario.h"
#include "views/TrunelDatosCheque.h"
#include "views/TrunelSelSucursal.h"

using namespace Qt::StringLiterals;
using platform::model::Value;
using valueObjects::VOUsuario;

namespace {

// Layout units of the 320-dpi authoring density.
constexpr double formWidth = 520;
// Has to contain the lowest child that layOut places: lbVersion starts at 432 and is 44 high, so
// it ends at 476.
constexpr double formHeight = 500;
constexpr double fontSize = 28;

// An unset text becomes an explicit null, so the key is still written to the user data.
Value optionalText(const std::optional<QString>& text)
{
    return text ? Value(*text) : Value::null();
}

// The sign-in code, compared by numeric value: the gateway may send it as a number or as its digits.
// None when the reply carries no number there: that is a broken reply, not a refusal.
std::optional<double> numericCode(const Value& codigo)
{
    // NaN stands for "no number" until the check below, so a value that is neither number nor text
    // ends as none.
    double n = std::numeric_limits<double>::quiet_NaN();
    if (codigo.isNumber()) {
        n = codigo.toNumber();
    } else if (const QString* digits = codigo.textIf()) {
        bool ok = false;
        // Surrounding blanks are tolerated: " -5 " gives -5, while an empty or non-numeric text
        // fails the conversion.
        n = digits->trimmed().toDouble(&ok);
        if (!ok)
            return std::nullopt;
    }
    // Also needed after a successful conversion, because the text "nan" parses as a number.
    if (std::isnan(n))
        return std::nullopt;
    return n;
}

// A member of a reply read by name, whether it came as a plain object or as a typed record.
Value member(const Value& reply, QStringView key)
{
    // A typed record is read by field position. A key its class does not have gives an empty Value
    // instead of an access with a negative index.
    if (const auto record = reply.asRecord()) {
        const int index = record->recordClass().indexOf(key);
        return index < 0 ? Value() : record->fieldValue(static_cast<std::size_t>(index));
    }
    return reply.get(key);
}

// Called with a nonzero code only. Small whole numbers are exact in a double, so comparing with ==
// is reliable here; a code such as -1 falls through to the general message.
QString refusalMessage(double code)
{
    if (code == -5)
        return u"Usuario no autorizado para este dispositivo"_s;
    if (code == -4)
        return u"Se encuentra una sessión activa"_s;
    return u"Usuario o clave incorrecta"_s;
}

// How many records a list reply holds; none when the reply is no list.
std::optional<std::size_t> listLength(const Value& reply)
{
    // Zero and none must stay apart: handOver reports an empty list as "nothing associated" but a
    // reply of another kind as a loading failure.
    if (const auto collection = reply.asCollection())
        return collection->size();
    if (const auto list = reply.asList())
        return list->size();
    return std::nullopt;
}

} // namespace

TrunelHomeView::TrunelHomeView(platform::ui::ViewNavigator& navigator)
    : View(navigator)
    , m_datosUsuario(UserSession::of(navigator.application()).datosUsuario())
    , myLogin(std::make_unique<MyLogin>())
    , sucursal(std::make_unique<Sucursal>())
    , cuentaDeposito(std::make_unique<CuentaDeposito>())
{
    setObjectName(u"TrunelHomeView"_s);
    setTitle(u"Ovrana"_s);
    setActionBarVisible(false);

    // The screen's pictures are read on a worker while its widgets are made (the first line edit reads
    // the font configuration) and its first frame paints.
    const platform::ui::DensityClass density = units().device();
    platform::ui::readAhead({Assets::path(u"LOGO_MIRELT_SMALL"), Assets::path(u"LogoMovilClaro160"),
        Assets::path(u"Logo_Ovrana"), Assets::densities(u"Ingresar", u"_on").path(density)});

    QFont font = this->font();
    font.setPixelSize(std::max(1, units().toPixels(fontSize)));
    setFont(font);

    m_background = new platform::ui::Image(Assets::loginBackground(), this);
    m_background->setFillMode(platform::ui::Image::FillMode::Cover);
    m_background->setOpaque(true); // the form and the logos show over what the first frame drew

    logo = new platform::ui::Image(Assets::path(u"LogoMovilClaro160"), this); // light: it lies on the dark background
    logo->setObjectName(u"logo"_s);
    logo->hide();
    logoOvrana = new platform::ui::Image(Assets::path(u"Logo_Ovrana"), this);
    logoOvrana->setObjectName(u"logoOvrana"_s);
    logoOvrana->hide();

    grupo = new QWidget(this);
    grupo->setObjectName(u"grupo"_s);
    grupo->hide();
    skGrupo = new platform::ui::SkinnableContainer(grupo);
    skGrupo->setObjectName(u"skGrupo"_s);
    skGrupo->hide();
    lbUsuario = new QLabel(u"Usuario"_s, grupo);
    lbUsuario->setObjectName(u"lbUsuario"_s);
    txUsuario = new QLineEdit(grupo);
    txUsuario->setObjectName(u"txUsuario"_s);
    lbClave = new QLabel(u"Clave"_s, grupo);
    lbClave->setObjectName(u"lbClave"_s);
    txClave = new QLineEdit(grupo);
    txClave->setObjectName(u"txClave"_s);
    txClave->setEchoMode(QLineEdit::Password);
    m_signIn = new platform::ui::Button(grupo);
    m_signIn->setObjectName(u"btnIngresar"_s);
    m_signIn->setSkinClass<SkinButtonIngresar>();
    m_signIn->setText(u"Ingresar"_s);
    m_signIn->setAccessibleName(u"Ingresar"_s);
    lbConexion = new QLabel(grupo);
    lbConexion->setObjectName(u"lbConexion"_s);
    lbConexion->setAlignment(Qt::AlignCenter);
    lbVersion = new QLabel(grupo);
    lbVersion->setObjectName(u"lbVersion"_s);
    lbVersion->setAlignment(Qt::AlignCenter);
    for (QLabel* label : {lbUsuario, lbClave, lbConexion, lbVersion}) {
        label->setTextFormat(Qt::PlainText);
        brand::setTextColour(label, brand::caption);
    }

    m_makerLink = new platform::ui::Image(Assets::path(u"LOGO_MIRELT_SMALL"), this);
    m_makerLink->setObjectName(u"lnkMirelt"_s);
    m_makerLink->setCursor(Qt::PointingHandCursor);

    // Beside the sign-in button, where the user's eyes are after the tap.
    biLogin = new platform::ui::BusyIndicator(grupo);
    biLogin->setObjectName(u"biLogin"_s);
    biLogin->setColor(brand::ocean);
    biLogin->hide();

    alerta = new CustomPopComponent(this);

    layOut();

    connect(this, &View::activated, this, &TrunelHomeView::init);
    connect(this, &View::deactivated, this, &TrunelHomeView::destruir);
    connect(this, &View::resized, this, [this] {
        layOut();
        frames().callLater(this, [this] { mover(); });
    });
    connect(m_makerLink, &platform::ui::Image::clicked, this, &TrunelHomeView::mireltURL);
    connect(m_signIn, &QAbstractButton::clicked, this, &TrunelHomeView::clickSiguiente);
    // Return goes from the user name to the password, and from the password signs in.
    connect(txUsuario, &QLineEdit::returnPressed, txClave, [this] { txClave->setFocus(); });
    connect(txClave, &QLineEdit::returnPressed, this, &TrunelHomeView::clickSiguiente);

    authenticateUserResult.onResult().subscribe(
        [this](const platform::remoting::ResultEvent& e) { authenticateUserResult_resultHandler(e); });
    authenticateUserResult.onFault().subscribe([this](const platform::remoting::FaultEvent& e) {
        logFault(u"the sign-in", e);
        ready(faultMessage(signInFaultWords, e.fault), false);
    });
    getSucursalEmpresaResult.onResult().subscribe(
        [this](const platform::remoting::ResultEvent& e) { getSucursalEmpresaResult_resultHandler(e); });
    getSucursalEmpresaResult.onFault().subscribe([this](const platform::remoting::FaultEvent& e) {
        logFault(u"the branch list", e);
        ready(faultMessage(branchFailedMessage, e.fault), false);
    });
    getDetalleSucursalResult.onResult().subscribe(
        [this](const platform::remoting::ResultEvent& e) { getDetalleSucursalResult_resultHandler(e); });
    getDetalleSucursalResult.onFault().subscribe([this](const platform::remoting::FaultEvent& e) {
        logFault(u"the branch detail", e);
        ready(faultMessage(branchFailedMessage, e.fault), false);
    });
    getCuentaDepositoBancoEmpresaResult.onResult().subscribe(
        [this](const platform::remoting::ResultEvent& e) { getCuentaDepositoBancoEmpresaResult_resultHandler(e); });
    getCuentaDepositoBancoEmpresaResult.onFault().subscribe(
        [this](const platform::remoting::FaultEvent& e) { getCuentaDepositoBancoEmpresaResult_faultHandler(e); });
}

// Defined here, where MyLogin, Sucursal and CuentaDeposito are complete types; the header only
// declares them, and unique_ptr needs the full type to delete.
TrunelHomeView::~TrunelHomeView() = default;

// Sizes and the positions that the placement does not own; the placement centres the rest.
void TrunelHomeView::layOut()
{
    const QSizeF area = screenSize();
    m_background->setGeometry(rect());
    setUnitGeometry(logo, unitX(logo), 40, 240, 72);
    setUnitGeometry(logoOvrana, unitX(logoOvrana), 130, 440, 132);
    setUnitGeometry(grupo, unitX(grupo), unitY(grupo), formWidth, formHeight);
    setUnitGeometry(skGrupo, 0, 0, formWidth, formHeight);
    // Inputs and the button 96 units high at least: 48 dp, what a finger can hit.
    setUnitGeometry(lbUsuario, 40, 14, 440, 38);
    setUnitGeometry(txUsuario, 40, 52, 440, 96);
    setUnitGeometry(lbClave, 40, 154, 440, 38);
    setUnitGeometry(txClave, 40, 192, 440, 96);
    setUnitGeometry(m_signIn, 140, 300, 240, 96);
    const double busy = platform::ui::BusyIndicator::unitSize;
    setUnitGeometry(biLogin, 400, 300 + (96 - busy) / 2, busy, busy);
    setUnitGeometry(lbConexion, 20, 404, 480, 44);
    setUnitGeometry(lbVersion, 20, 448, 480, 44);
    setUnitGeometry(m_makerLink, area.width() / 2 - 110, area.height() - 120, 220, 96);
}

void TrunelHomeView::init()
{
    frames().callLater(this, [this] { iniciar(); });
    scanInterfaces();
    m_keyListener = connect(&services(), &platform::ui::ApplicationServices::keyDown, this, &TrunelHomeView::keyDown);
    // Earlier monitors are not stopped: they go on watching for as long as the screen lives.
    m_monitor
        = platform::device::ReachabilityMonitor::create(services().devices(), QUrl(AppSettings::URL_MONITOR)).release();
    m_monitor->setParent(this);
    connect(m_monitor, &platform::device::ReachabilityMonitor::status, this, &TrunelHomeView::announceStatus);
    m_monitor->start();
}

// Active WiFi takes precedence. An active mobile interface sets the text but the loop goes on, so
// with mobile first and active WiFi second the label ends as "Conexión WiFi". If the WiFi entry is
// inactive, an active mobile one found before or after it decides the text.
void TrunelHomeView::scanInterfaces()
{
    const auto interfaces = platform::device::NetworkInterfaces::create(services().devices())->findInterfaces();
    bool found = false;
    for (const auto& interface : interfaces) {
        const QString name = interface.name.toLower();
        if (name == u"wifi") {
            // Stored even when WiFi is inactive, because handOver passes the address on whichever
            // connection is in use.
            m_macAddress = interface.hardwareAddress;
            if (interface.active) {
                lbConexion->setText(u"Conexión WiFi"_s);
                getVersion();
                found = true;
            }
            // Also true when an earlier mobile entry was active: the WiFi address is now known and
            // nothing more is needed.
            if (found)
                break;
        } else if (name == u"mobile" && interface.active) {
            lbConexion->setText(u"Conexión Móvil"_s);
            found = true;
        }
    }
    if (!found)
        lbConexion->setText(u"Sin conexión"_s);
}

void TrunelHomeView::getVersion()
{
    lbVersion->setText(u"Versión: "_s + services().version());
}

// Asks for portrait before queueing mover, so the screen size used for centring is read after that
// request. A view without a stage skips only the orientation.
void TrunelHomeView::iniciar()
{
    if (platform::ui::Stage* s = stage())
        s->setAspectRatio(platform::ui::StageAspectRatio::Portrait);
    frames().callLater(this, [this] { mover(); });
}

void TrunelHomeView::mover()
{
    const QSizeF area = screenSize();
    moveTo(logo, area.width() / 2 - unitWidth(logo) / 2, unitY(logo));
    moveTo(grupo, area.width() / 2 - unitWidth(grupo) / 2, area.height() / 2 - unitHeight(grupo) / 2);
    moveTo(logoOvrana, area.width() / 2 - unitWidth(logoOvrana) / 2, unitY(logoOvrana));
    frames().callLater(this, [this] { verGrupo(); });
}

void TrunelHomeView::verGrupo()
{
    skGrupo->show();
    logoOvrana->show();
    logo->show();
    grupo->show();
}

void TrunelHomeView::announceStatus(bool available)
{
    if (available)
        return; // nothing turns the colour back
    brand::setTextColour(lbConexion, unreachableColor);
}

void TrunelHomeView::mireltURL()
{
    services().openUrl(QUrl(AppSettings::URL_MIRELT), u"_blank"_s);
}

void TrunelHomeView::keyDown(const platform::ui::KeyDownEvent& /*event*/) { }

// Ends only the key listener of this activation, the counterpart of the connect in init.
void TrunelHomeView::destruir()
{
    disconnect(m_keyListener);
}

void TrunelHomeView::clickSiguiente()
{
    if (!isEnabled())
        return; // a sign-in is on its way
    biLogin->show();
    biLogin->raise();
    setEnabled(false);
    // A sign-in the gateway accepted before and the app did not go on with is closed first.
    UserSession::of(application()).signIn(this, [this] {
        const QString usuario = txUsuario->text();
        const QString clave = txClave->text();
        const QString usuarioCifrado = AES::encrypt(usuario, AppSettings::FRASE_CLAVE, AES::BIT_KEY_256);
        const QString claveCifrada = AES::encrypt(clave, AppSettings::FRASE_CLAVE, AES::BIT_KEY_256);
        authenticateUser(usuarioCifrado, claveCifrada, AppSettings::BANCO);
    });
}

// The token ties this call to the responder, so its reply or fault reaches the handlers subscribed
// in the constructor.
void TrunelHomeView::authenticateUser(const QString& usuario, const QString& clave, const QString& banco)
{
    authenticateUserResult.setToken(myLogin->authenticateUser(usuario, clave, banco));
}

void TrunelHomeView::getSucursalEmpresa(const QString& coEmprsa, const Value& indicador)
{
    getSucursalEmpresaResult.setToken(sucursal->getSucursalEmpresa(coEmprsa, indicador));
}

void TrunelHomeView::getDetalleSucursal(const Value& coEmprsa, const Value& coSucurs, const Value& indicador)
{
    getDetalleSucursalResult.setToken(sucursal->getDetalleSucursal(coEmprsa, coSucurs, indicador));
}

void TrunelHomeView::getCuentaDeposito()
{
    getCuentaDepositoBancoEmpresaResult.setToken(cuentaDeposito->getCuentaDepositoBancoEmpresa(
        AppSettings::BANCO, userText(u"co_emprsa"), userText(u"co_sucurs"), Value(u"0"_s)));
}

void TrunelHomeView::authenticateUserResult_resultHandler(const platform::remoting::ResultEvent& event)
{
    const auto usuario = event.result.asRecordOf<VOUsuario>();
    if (!usuario) {
        ready(signInFailedMessage, false); // a reply that is no user record tells nothing
        return;
    }
    const std::optional<double> code = numericCode(usuario->resultado().get(u"codigo"));
    if (!code) {
        ready(signInFailedMessage, false); // no code to go by: keep what was typed for another try
        return;
    }
    if (*code != 0) {
        ready(refusalMessage(*code), true);
        return;
    }
    UserSession::of(application()).accepted(txUsuario->text());
    setUserKey(u"fe_regist_usuar"_s, optionalText(usuario->fe_regist_usuar()));
    setUserKey(u"co_emprsa"_s, optionalText(usuario->co_emprsa()));
    setUserKey(u"co_sucurs"_s, optionalText(usuario->co_sucurs()));
    usuarioValidoSeguir(usuario->resultado().get(u"token"), *usuario);
}

void TrunelHomeView::usuarioValidoSeguir(const Value& /*token*/, const VOUsuario& usuario)
{
    if (!usuario.fe_expirc_clave()) {
        ready(noExpiryMessage, false);
        return;
    }
    OpenDeposit::of(application()).startNew();
    ParameterManager::getInstance().setParameter(u"depUnico"_s, Value(false));
    setUserKey(u"tipo_usuar"_s, optionalText(usuario.in_tipo_usuar()));
    if (usuario.in_tipo_usuar() == u"M"_s)
        getSucursalEmpresa(userText(u"co_emprsa"), Value(u"0"_s));
    else
        getDetalleSucursal(m_datosUsuario.get(u"co_emprsa"), m_datosUsuario.get(u"co_sucurs"), Value(u"0"_s));
}

void TrunelHomeView::getSucursalEmpresaResult_resultHandler(const platform::remoting::ResultEvent& event)
{
    handOver<TrunelSelSucursal>({u"sucursales"_s, branchFailedMessage, u"No tiene Sucursal Asociada"_s}, event.result);
}

void TrunelHomeView::getDetalleSucursalResult_resultHandler(const platform::remoting::ResultEvent& event)
{
    // A reply without this member stores an empty Value and the road continues. The indicator
    // stays visible and the screen locked until the accounts request is answered.
    ParameterManager::getInstance().setParameter(u"in_aprobc_automt"_s, member(event.result, u"in_aprobc_automt"));
    getCuentaDeposito();
}

void TrunelHomeView::getCuentaDepositoBancoEmpresaResult_resultHandler(const platform::remoting::ResultEvent& event)
{
    handOver<TrunelDatosCheque>(
        {u"cuentas"_s, accountsFailedMessage, u"No tiene Cuenta de Depósito Asociada"_s}, event.result);
}

void TrunelHomeView::getCuentaDepositoBancoEmpresaResult_faultHandler(const platform::remoting::FaultEvent& event)
{
    logFault(u"the deposit-account list", event);
    ready(faultMessage(accountsFailedMessage, event.fault), false);
}

void TrunelHomeView::logFault(QStringView what, const platform::remoting::FaultEvent& event)
{
    qCWarning(lcSession).noquote() << what << "failed:" << faultForLog(event.fault);
}

// The last reply of either road: a list of the user's branches or of the branch's deposit accounts.
template <typename Next> void TrunelHomeView::handOver(const ListReply& reply, const Value& list)
{
    const std::optional<std::size_t> length = listLength(list);
    if (!length) {
        ready(reply.failedMessage, false);
        return;
    }
    if (*length == 0) {
        ready(reply.emptyMessage, true);
        return;
    }
    biLogin->hide();
    setEnabled(true);
    setUserKey(u"usuario"_s, txUsuario->text());
    setUserKey(u"banco"_s, AppSettings::BANCO);
    setUserKey(reply.key, list);
    setUserKey(u"macAddress"_s, optionalText(m_macAddress));
    skGrupo->hide();
    txUsuario->hide();
    txClave->hide();
    UserSession::of(application()).signedIn(m_datosUsuario);
    navigator().pushView<Next>(m_datosUsuario);
}

// The gateway is told at once when it had accepted the sign-in: the next try is not "sesión activa".
void TrunelHomeView::ready(const QString& text, bool emptyInputs)
{
    UserSession::of(application()).abandonSignIn();
    qCInfo(lcSession).noquote() << "back to the sign-in inputs:" << text;
    biLogin->hide();
    setEnabled(true);
    message(text);
    if (emptyInputs) {
        txUsuario->clear();
        txClave->clear();
    }
}

// The screen's messages go straight to its pop-up: opened over the screen, centred, the text set.
void TrunelHomeView::message(const QString& text)
{
    alerta->showMessage(*this, text);
}

// Requires m_datosUsuario to be an object, which the constructor ensures; the insert goes through
// the handle into that same object.
void TrunelHomeView::setUserKey(const QString& key, Value value)
{
    m_datosUsuario.asObject()->insert(key, std::move(value));
}

QString TrunelHomeView::userText(QStringView key) const
{
    return m_datosUsuario.get(key).toText();
}
