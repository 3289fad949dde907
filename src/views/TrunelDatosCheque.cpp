#include "views/TrunelDatosCheque.h"

#include <array>

#include <QEvent>
#include <QRegularExpressionValidator>

#include "AppSettings.h"
#include "Logging.h"
#include "platform/ui/ApplicationServices.h"
#include "platform/ui/CheckBox.h"
#include "services/FaultMessages.h"
#include "services/ParameterManager.h"
#include "services/cheques/Cheques.h"
#include "services/session/OpenDeposit.h"
#include "services/session/UserSession.h"
#include "skins/BrandColours.h"
#include "valueObjects/VOCheques.h"
#include "valueObjects/VOCuentaDeposito.h"
#include "views/TrunelGetCheque.h"
#include "views/cheque/AmountRules.h"

using platform::model::Value;
using valueObjects::VOCuentaDeposito;

namespace {

// The array lengths decide how many characters checkDigit() reads: 8 for bank and office, 14 for
// the 4 office digits followed by the 10 account digits.
constexpr std::array<int, 8> firstWeights {3, 2, 7, 6, 5, 4, 3, 2};
constexpr std::array<int, 14> secondWeights {3, 2, 7, 6, 5, 4, 3, 2, 7, 6, 5, 4, 3, 2};

// One check digit of an account number, or none when a character is not a decimal digit.
template <std::size_t N> std::optional<QChar> checkDigit(QStringView digits, const std::array<int, N>& weights)
{
    // The text must hold at least N characters, as the loop does not test its length;
    // valida_dc_cuenta() makes sure of the 20 digits before it calls.
    int sum = 0;
    for (std::size_t i = 0; i < N; ++i) {
        const QChar c = digits[static_cast<qsizetype>(i)];
        if (c < u'0' || c > u'9')
            return std::nullopt;
        sum += (c.unicode() - u'0') * weights[i];
    }
    // For "12345678" the sum is 3+4+21+24+25+24+21+16 = 138, the remainder 6, and the digit 11 - 6
    // = 5. A remainder of 0 gives r = 11 and one of 1 gives r = 10; neither fits in one digit, so
    // they become 1 and 0.
    const int r = 11 - sum % 11;
    return QChar(u'0' + (r == 11 ? 1 : r == 10 ? 0 : r));
}

bool isBanco0381()
{
    return AppSettings::BANCO == u"0381";
}

void hideAndShow(QWidget* hide, QWidget* show)
{
    hide->setVisible(false);
    show->setVisible(true);
}

} // namespace

// The form's content, 800 by 480 layout units, in two columns. Left: the cheque as the user reads it
// off the paper (account, serial and in the "0381" edition the DNA, amount), then the single-deposit
// switch. Right: the deposit account, the manager's-cheque switch, the status line, and next with the
// busy indicator beside it. Every field keeps a caption over it, and everything a finger taps is at
// least tapSize high.
TrunelDatosCheque::TrunelDatosCheque(platform::ui::ViewNavigator& navigator)
    : TrunelFormView(navigator, formWidth)
    , cheques(std::make_unique<Cheques>())
{
    setObjectName(QStringLiteral("TrunelDatosCheque"));
    QFont big = font();
    big.setPixelSize(units().toPixels(fieldFont));
    const auto input = [&](const char* name, const QString& hint, double x, double y, double width) {
        auto* field = new QLineEdit(form());
        field->setObjectName(QString::fromLatin1(name));
        field->setPlaceholderText(hint);
        field->setFont(big);
        setUnitGeometry(field, x, y, width, tapSize);
        return field;
    };
    constexpr double left = 0;
    constexpr double right = 410;
    constexpr double column = 390;
    constexpr double row = captionHeight + tapSize + 4; // a caption and its field

    // Digits only, at most 20: the check trims the text but the parts sent are cut from it as typed,
    // so a blank must never get in.
    addCaption(QStringLiteral("Cuenta del cheque"), QStringLiteral("lbCuenta"), left, 0, column);
    txCuenta = input("txCuenta", QStringLiteral("20 dígitos"), left, captionHeight, column);
    txCuenta->setMaxLength(accountLength);
    txCuenta->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,20}")), txCuenta));
    addCaption(QStringLiteral("Serial"), QStringLiteral("lbSerial"), left, row, 190);
    txSerial = input("txSerial", QStringLiteral("8 dígitos"), left, row + captionHeight, 190);
    lbDNA = addCaption(QStringLiteral("DNA"), QStringLiteral("lbDNA"), left + 200, row, 190);
    lbDNA->hide();
    txDNA = input("txDNA", QStringLiteral("8 caracteres"), left + 200, row + captionHeight, 190);
    txDNA->hide();
    addCaption(QStringLiteral("Monto"), QStringLiteral("lbMonto"), left, 2 * row, column);
    txMonto = input("txMonto", QStringLiteral("0,00"), left, 2 * row + captionHeight, column - tapSize - 10);
    txMonto->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9.,]*")), txMonto));
    txMonto->setMaxLength(AmountRules::maxLength);
    txMonto->installEventFilter(this);
    btnDec = new platform::ui::Button(form());
    btnDec->setObjectName(QStringLiteral("btnDec"));
    btnDec->setText(QStringLiteral(","));
    QFont comma = big;
    comma.setPixelSize(units().toPixels(40));
    comma.setBold(true);
    btnDec->setFont(comma);
    btnDec->setFocusPolicy(Qt::NoFocus); // the caret stays where the user left it
    setUnitGeometry(btnDec, left + column - tapSize, 2 * row + captionHeight, tapSize, tapSize);

    const auto checkBox = [&](const char* name, const QString& text, double x, double y) {
        auto* box = new platform::ui::CheckBox(text, form());
        box->setObjectName(QString::fromLatin1(name));
        box->setFont(big);
        box->setIndicatorSize(units().toPixels(36));
        brand::setDisabledTextColour(box);
        setUnitGeometry(box, x, y, column, tapSize);
        return box;
    };
    chbDeposito = checkBox("chbDeposito", QStringLiteral("Depósito Único?"), left, 3 * row);
    lbReinicia = new platform::ui::LinkLabel(form());
    lbReinicia->setObjectName(QStringLiteral("lbReinicia"));
    lbReinicia->setText(QStringLiteral("Nuevo Depósito?"));
    lbReinicia->setFont(big);
    setUnitGeometry(lbReinicia, left, 3 * row, column, tapSize);
    lbReinicia->hide();

    addCaption(QStringLiteral("Cuenta de depósito"), QStringLiteral("lbCtaDeposito"), right, 0, column);
    QFont listFont = big;
    listFont.setPixelSize(units().toPixels(captionFont));
    spinnerList = addSpinner(spinCta, QStringLiteral("spinCta"), {right, captionHeight, column, 2 * tapSize + 6});
    spinnerList->setFont(listFont);
    chbGerencia = checkBox("chbGerencia", QStringLiteral("Cheque de Gerencia"), right, 234);

    // What the bank received with the last cheque, until the next one is typed; the status line takes
    // the same place while a call is awaited.
    lbRecibido = new QLabel(form());
    lbRecibido->setObjectName(QStringLiteral("lbRecibido"));
    lbRecibido->setTextFormat(Qt::PlainText);
    lbRecibido->setWordWrap(true);
    QFont receipt = listFont;
    receipt.setBold(true);
    lbRecibido->setFont(receipt);
    brand::setTextColour(lbRecibido, brand::navy);
    setUnitGeometry(lbRecibido, right, 332, column, 50);
    lbRecibido->hide();
    placeStatus({right, 332, column, 50}, {right + column - 250, 392});
    btnSiguiente = addNextButton(right + column - 240, 384);

    validaChequeResult.onResult().subscribe(
        [this](const platform::remoting::ResultEvent& e) { validaChequeResult_resultHandler(e); });
    validaChequeResult.onFault().subscribe(
        [this](const platform::remoting::FaultEvent& e) { validaChequeResult_faultHandler(e); });

    connect(btnSiguiente, &QAbstractButton::clicked, this, &TrunelDatosCheque::clickSiguiente);
    connect(btnDec, &QAbstractButton::clicked, this, &TrunelDatosCheque::button1_clickHandler);
    connect(chbDeposito, &QCheckBox::clicked, this, &TrunelDatosCheque::changeDeposito);
    connect(lbReinicia, &platform::ui::LinkLabel::clicked, this, &TrunelDatosCheque::reiniciaDeposito);
    connect(txMonto, &QLineEdit::textEdited, this, &TrunelDatosCheque::onChangeNumberTextInput);
    // The next cheque is being typed: what the bank received with the last one goes.
    for (QLineEdit* field : {txCuenta, txSerial, txMonto, txDNA})
        connect(field, &QLineEdit::textEdited, lbRecibido, &QWidget::hide);
    // The status line takes its place for a sign-out.
    connect(&UserSession::of(application()), &UserSession::signingOut, lbRecibido, &QWidget::hide);
    connect(this, &View::activated, this, &TrunelDatosCheque::init);
}

// Defined here because the header only declares Cheques, and the unique_ptr needs the complete
// type to delete it.
TrunelDatosCheque::~TrunelDatosCheque() = default;

void TrunelDatosCheque::init()
{
    TrunelFormView::init();
    cargarCuentas();
    frames().callLater(this, [this] { cambioHalvo(); });

    const ParameterManager& store = ParameterManager::getInstance();
    chbDeposito->setChecked(store.getParameter(QStringLiteral("depUnico")).toBool());
    if (store.getParameter(QStringLiteral("nroSeqDeposito")).toNumber() > 0 && chbDeposito->isChecked())
        hideAndShow(chbDeposito, lbReinicia);
    else
        hideAndShow(lbReinicia, chbDeposito);
    if (store.getParameter(QStringLiteral("in_aprobc_automt")).toText() == u"S") {
        chbDeposito->setEnabled(false);
        lbReinicia->setVisible(false);
    }
    OpenDeposit& deposit = OpenDeposit::of(application());
    if (const auto draft = deposit.takeDraft())
        restore(*draft); // back from the capture screen without a saved cheque
    if (const auto receipt = deposit.takeReceipt())
        showReceipt(*receipt);
    // The cheque the capture screen found already on file: it was counted once, and the user is told here.
    if (const auto notice = deposit.takeNotice())
        msj(*notice);
}

void TrunelDatosCheque::restore(const OpenDeposit::Draft& draft)
{
    txCuenta->setText(draft.cuenta);
    txSerial->setText(draft.serial);
    txMonto->setText(draft.monto);
    txDNA->setText(draft.dna);
    chbGerencia->setChecked(draft.gerencia);
    if (!acCtaDep)
        return;
    for (std::size_t i = 0; i < acCtaDep->size(); ++i) {
        const auto cuenta = acCtaDep->at(i).asRecordOf<VOCuentaDeposito>();
        if (cuenta && cuenta->nu_cta_depost().value_or(QString()) == draft.ctaDeposito) {
            spinnerList->setSelectedIndex(static_cast<int>(i));
            return;
        }
    }
}

OpenDeposit::Draft TrunelDatosCheque::draft() const
{
    const auto deposito = spinnerList->selectedItem().asRecordOf<VOCuentaDeposito>();
    return {txCuenta->text(), txSerial->text(), txMonto->text(), txDNA->text(), chbGerencia->isChecked(),
        deposito ? deposito->nu_cta_depost().value_or(QString()) : QString()};
}

void TrunelDatosCheque::showReceipt(const OpenDeposit::Receipt& receipt)
{
    lbRecibido->setText(OpenDeposit::recibido(receipt));
    lbRecibido->show();
}

// The data object arrives after construction, so the list is filled when the screen shows (once:
// the navigator builds the screen anew for each showing). Each account shows its number and, beside
// it, the name the company gave it.
void TrunelDatosCheque::cargarCuentas()
{
    acCtaDep = datosUsuario().get(u"cuentas").asCollection();
    spinnerList->setDataProvider(acCtaDep, [](const Value& item) -> QString {
        const auto cuenta = item.asRecordOf<VOCuentaDeposito>();
        if (!cuenta)
            return QString();
        const QString alias = cuenta->tx_alias_cta_depost().value_or(QString()).trimmed();
        const QString number = cuenta->nu_cta_depost().value_or(QString());
        return alias.isEmpty() ? number : number + u'\n' + alias;
    });
}

// The edition's differences: the "0381" edition asks for the DNA beside the serial. The layout is
// otherwise the same in both, so that every control keeps its caption and its size.
void TrunelDatosCheque::cambioHalvo()
{
    moveTo(logo, unitX(logo), 0);
    grupo->resize(grupo->width(), units().toPixels(formHeight));
    if (isBanco0381()) {
        txDNA->setVisible(true);
        lbDNA->setVisible(true);
        return;
    }
    chbDeposito->setText(QStringLiteral("Depósito Único?"));
    lbReinicia->setText(QStringLiteral("Nuevo Depósito?"));
}

// mover() calls this before mover2() reads the height of grupo to centre it, so the height has to
// be right by now.
void TrunelDatosCheque::beforePlacement()
{
    if (isBanco0381())
        grupo->resize(grupo->width(), units().toPixels(formHeight));
}

void TrunelDatosCheque::changeDeposito()
{
    // Reached through clicked, which setChecked() does not emit; restoring the switch in init()
    // therefore writes nothing back.
    ParameterManager::getInstance().setParameter(QStringLiteral("depUnico"), chbDeposito->isChecked());
}

void TrunelDatosCheque::reiniciaDeposito()
{
    OpenDeposit::of(application()).startNew();
    hideAndShow(lbReinicia, chbDeposito);
}

bool TrunelDatosCheque::valida_dc_cuenta(const std::optional<QString>& cuenta, bool mensajes)
{
    const auto fails = [&](const QString& message) {
        if (mensajes)
            msj(message);
        return false;
    };
    // Null, empty and wrong length are told apart for the message, and the length test must come
    // before the fixed positions below are read.
    if (!cuenta)
        return fails(QStringLiteral("Número de cuenta no puede estar en nulo"));
    const QString text = cuenta->trimmed();
    if (text.isEmpty())
        return fails(QStringLiteral("Número de cuenta no puede estar vacía"));
    if (text.size() != accountLength)
        return fails(QStringLiteral("Número de cuenta no puede ser menor a 20 dígitos"));
    // Positions 0-3 are the bank, 4-7 the office, 8-9 the two check digits and 10-19 the account.
    // "12345678580000000000" passes: "12345678" gives 5, and "5678" followed by ten zeros sums to
    // 124, remainder 3, which gives 8.
    const QStringView digits(text);
    const auto first = checkDigit(digits.mid(0, 8), firstWeights);
    const QString officeAndAccount = digits.mid(4, 4) + digits.mid(10, 10);
    const auto second = checkDigit(officeAndAccount, secondWeights);
    // A missing digit means that a character was not decimal; it is tested first because the
    // optionals are dereferenced right after.
    if (!first || !second || digits[8] != *first || digits[9] != *second)
        return fails(QStringLiteral("La cuenta no cumple con el algoritmo de cálculo del dígito de control"));
    return true;
}

std::optional<QString> TrunelDatosCheque::firstFailedCheck() const
{
    if (txSerial->text().size() < 8)
        return QStringLiteral("Debe ingresar 8 dígitos para el serial");
    if (isBanco0381() && txDNA->isEnabled() && txDNA->text().size() < 8)
        return QStringLiteral("Debe ingresar 8 dígitos para el DNA");
    return AmountRules::problem(txMonto->text());
}

// The keys are a contract with TrunelGetCheque, which reads them by name in fillCheque() and
// guardar(). "param" carries the whole user data along, because that screen takes the user,
// company and branch of the header from it.
Value TrunelDatosCheque::datosCheque() const
{
    const QString cuenta = txCuenta->text();
    const auto deposito = spinnerList->selectedItem().asRecordOf<VOCuentaDeposito>();
    Value datos = Value::object();
    const auto o = datos.asObject();
    o->insert(QStringLiteral("cuenta"), cuenta);
    o->insert(QStringLiteral("serial"), txSerial->text());
    o->insert(QStringLiteral("monto"), formatNumberES.parse(txMonto->text()));
    o->insert(QStringLiteral("banco"), datosUsuario().get(u"banco"));
    o->insert(QStringLiteral("ctaDeposito"), deposito ? deposito->nu_cta_depost().value_or(QString()) : QString());
    // "96" needs both the tick and an account number; a ticked box with an empty account still
    // gives "90".
    o->insert(QStringLiteral("tx_tipo_cheq"),
        chbGerencia->isChecked() && !cuenta.isEmpty() ? QStringLiteral("96") : QStringLiteral("90"));
    o->insert(QStringLiteral("tx_dna_cheq"), txDNA->isEnabled() ? txDNA->text() : QString());
    o->insert(QStringLiteral("param"), datosUsuario());
    return datos;
}

void TrunelDatosCheque::clickSiguiente()
{
    if (waiting())
        return; // the cheque check of an earlier tap is out
    ParameterManager& store = ParameterManager::getInstance();
    const bool automatica = store.getParameter(QStringLiteral("in_aprobc_automt")).toText() == u"S";
    const QString cuenta = txCuenta->text();
    if (!cuenta.isEmpty() || !txSerial->text().isEmpty() || !txMonto->text().isEmpty() || automatica) {
        if (!valida_dc_cuenta(cuenta, true))
            return;
        if (const auto message = firstFailedCheck()) {
            msj(*message);
            return;
        }
    }
    const Value datos = datosCheque();
    services().reclaimMemory();
    if (!chbDeposito->isChecked())
        OpenDeposit::of(application()).startNew();
    m_datosChequeSiguiente = datos;
    auto probe = std::make_shared<valueObjects::VOCheques>();
    probe->set_co_banco(cuenta.mid(0, 4));
    probe->set_co_ofic_cta_cheq(cuenta.mid(4, 4));
    probe->set_nu_dig_ctrl_cta_cheq(cuenta.mid(8, 2));
    probe->set_nu_cta_cheq(cuenta.mid(10, 10));
    probe->set_nu_serial_cheq(txSerial->text());
    if (cuenta == datos.get(u"ctaDeposito").toText()) {
        msj(QStringLiteral("La cuenta del cheque no puede ser igual a la cuenta de depósito"));
        return;
    }
    m_draftSiguiente = draft();
    if (automatica)
        validaCheque(probe);
    else
        toCapture();
}

void TrunelDatosCheque::toCapture()
{
    OpenDeposit::of(application()).keepDraft(m_draftSiguiente);
    pushView<TrunelGetCheque>(m_datosChequeSiguiente);
}

void TrunelDatosCheque::validaCheque(const std::shared_ptr<valueObjects::VOCheques>& cheque)
{
    beginWait(btnSiguiente, QStringLiteral("Verificando el cheque en la Base de Datos..."));
    validaChequeResult.setToken(cheques->validaCheque(cheque));
}

// Only a Boolean false clears the cheque: whatever else the gateway says, it could not vouch for it.
void TrunelDatosCheque::validaChequeResult_resultHandler(const platform::remoting::ResultEvent& event)
{
    if (!isActive()) {
        // A later press's cheque went on already, or the user signed out meanwhile.
        qCDebug(lcScreens) << "a cheque check for a screen no longer active: nothing changes";
        return;
    }
    endWait();
    if (event.result.isBool() && !event.result.toBool()) {
        toCapture();
        return;
    }
    msj(QStringLiteral("Cheque existe en Base de Datos. Serial: ") + m_datosChequeSiguiente.get(u"serial").toText());
}

void TrunelDatosCheque::validaChequeResult_faultHandler(const platform::remoting::FaultEvent& event)
{
    qCWarning(lcScreens).noquote() << "the cheque could not be checked:" << faultForLog(event.fault);
    if (!isActive())
        return;
    endWait();
    msj(faultMessage(OpenDeposit::falloVerificarPorque, event.fault));
}

void TrunelDatosCheque::onChangeNumberTextInput()
{
    if (!quitarPunto)
        return;
    QString text = txMonto->text();
    const qsizetype period = text.indexOf(u'.');
    if (period < 0)
        return; // nothing to write back
    // One character replaces another, so the saved caret still fits: "12.5" with the caret at 3
    // becomes "12,5" with the caret at 3. It has to be put back because setText() moves it to the
    // end.
    text[period] = u',';
    const int caret = txMonto->cursorPosition();
    txMonto->setText(text);
    txMonto->setCursorPosition(caret);
}

// The grouping periods are the field's own, written when the user left it: only an amount loses them.
// Any other text is the user's, and stays as it is.
void TrunelDatosCheque::onFocusIn()
{
    QString text = txMonto->text();
    if (AmountRules::amount(text))
        txMonto->setText(text.remove(u'.'));
}

// Only an amount is written in the formatted way: a text the checks refuse stays as typed, so that the
// check's message speaks of what the user sees and nothing else is ever sent.
void TrunelDatosCheque::formatearMonto()
{
    const auto amount = AmountRules::amount(txMonto->text());
    if (!amount)
        return;
    quitarPunto = false;
    txMonto->setText(formatNumberES.format(*amount));
    quitarPunto = true;
}

void TrunelDatosCheque::button1_clickHandler()
{
    // Old separators go first, so the text ends up with exactly one comma: "1234" with the caret
    // at 2 becomes "12,34". The caret then goes to the end with nothing selected, and the next key
    // adds to the text instead of replacing it.
    const int p = txMonto->cursorPosition();
    QString cleaned = txMonto->text();
    cleaned.remove(u',').remove(u'.');
    txMonto->setText(cleaned.left(p) + u',' + cleaned.mid(p));
    txMonto->setFocus();
    txMonto->deselect();
    txMonto->end(false);
}

bool TrunelDatosCheque::eventFilter(QObject* watched, QEvent* event)
{
    // The filter runs before the field handles the event itself. Formatting on focus-out is put
    // off, so the text is not replaced in the middle of that handling; the event is passed on in
    // either case.
    if (watched == txMonto) {
        if (event->type() == QEvent::FocusIn)
            onFocusIn();
        else if (event->type() == QEvent::FocusOut)
            frames().callLater(this, [this] { formatearMonto(); });
    }
    return TrunelFormView::eventFilter(watched, event);
}

void TrunelDatosCheque::backKey()
{
    if (datosUsuario().get(u"tipo_usuar").toText() == u"M") {
        if (popView())
            services().reclaimMemory();
        return;
    }
    signOut(UserSession::backKeyText);
}
