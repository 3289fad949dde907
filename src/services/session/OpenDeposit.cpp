/*
 * Runs the send of one cheque as a chain of asynchronous calls, each reply handler starting the
 * next step. The send method goes straight to the header, or first asks about a cheque whose last
 * call ended unclear; the accepted header leads to the cheque call, and its acknowledgement to the
 * count. m_send holds the cheque for the whole chain and is what makes a send "running"; finish
 * clears it and reports the outcome, so no step may touch it afterwards. Counters go through the
 * parameter store, and store drops writes from a send older than the latest startNew.
 */
#include "services/session/OpenDeposit.h"

#include <cmath>
#include <limits>

#include "Logging.h"
#include "platform/format/DecimalCommaFormat.h"
#include "platform/ui/NavigatorApplication.h"
#include "services/FaultMessages.h"
#include "services/ParameterManager.h"
#include "services/session/UserSession.h"
#include "valueObjects/VOCheques.h"
#include "valueObjects/VODeposito.h"

using platform::model::Value;

namespace {

const QString kNro = QStringLiteral("nroSeqDeposito");
const QString kCant = QStringLiteral("cantCheques");
const QString kTot = QStringLiteral("totMonto");

// Amounts have at most two decimals: the running total is kept to cents so that no binary drift adds up.
double toCents(double amount)
{
    // For example 0.1 + 0.2 is 0.30000000000000004 in binary; times 100 it rounds to 30, which
    // gives 0.3 again.
    return std::round(amount * 100) / 100;
}

// A number as the status line writes it: whole numbers without a decimal part.
QString digits(double n)
{
    // 41.0 gives "41" and 41.5 gives "41.5". The finite and size tests come before the cast, which
    // is undefined for a value outside the range of qint64.
    if (std::isfinite(n) && n == std::trunc(n) && std::abs(n) < 1e15)
        return QString::number(static_cast<qint64>(n));
    return QString::number(n, 'g', 15);
}

// resultado.codigo is 0, given as a number or as its digits.
bool succeeded(const Value& reply)
{
    const Value codigo = reply.get(u"resultado").get(u"codigo");
    if (codigo.isNumber())
        return codigo.toNumber() == 0;
    bool ok = false;
    return codigo.isText() && codigo.toText().trimmed().toDouble(&ok) == 0 && ok;
}

// Empty when the reply gives no detail, so that it can be appended to a message prefix as it is.
QString detalle(const Value& reply)
{
    const Value d = reply.get(u"resultado").get(u"detalle");
    if (d.isText())
        return d.toText();
    return d.isNumber() ? digits(d.toNumber()) : QString();
}

// The deposit number of a header reply: a number above 0, or none.
std::optional<double> depositNumber(const Value& reply)
{
    const Value n = reply.get(u"nu_seq_depost");
    double v = std::numeric_limits<double>::quiet_NaN();
    if (n.isNumber()) {
        v = n.toNumber();
    } else if (n.isText()) {
        bool ok = false;
        v = n.toText().trimmed().toDouble(&ok);
        if (!ok)
            return std::nullopt;
    }
    // A field that is neither number nor text left v as NaN and ends here too, along with
    // infinity, zero and negatives. Zero must not pass, because the store uses it for "no deposit
    // open".
    if (!std::isfinite(v) || v <= 0)
        return std::nullopt;
    return v;
}

// A text value, or null for any other kind.
Q_NEVER_INLINE std::optional<QString> optionalText(const Value& value)
{
    if (value.isText())
        return value.toText();
    return std::nullopt;
}

// What names a cheque at the bank: its account parts and serial. None for the no-data capture, which
// the gateway cannot tell from another.
QString chequeKey(const OpenDeposit::Cheque& c)
{
    // An empty key keeps the cheque out of the unclear check altogether: faultListener records no
    // unclear send for it.
    if (c.datosCheque.get(u"cuenta").toText().isEmpty())
        return {};
    const auto& r = *c.record;
    // A missing part stays as an empty place between the separators, so a, none, c, d, e gives
    // "a||c|d|e" and the parts cannot shift into each other.
    return QStringList {r.co_banco().value_or(QString()), r.co_ofic_cta_cheq().value_or(QString()),
        r.nu_dig_ctrl_cta_cheq().value_or(QString()), r.nu_cta_cheq().value_or(QString()),
        r.nu_serial_cheq().value_or(QString())}
        .join(u'|');
}

} // namespace

// The send under way. Its deposit field is the value of m_deposit at the start, not the gateway's
// number, which is still 0 for a deposit whose header has not been accepted.
struct OpenDeposit::Send
{
    Cheque cheque;
    QString key;
    quint64 deposit = 0; // the deposit it was started for
};

OpenDeposit& OpenDeposit::of(platform::ui::NavigatorApplication& application)
{
    // The empty name matches any OpenDeposit, and only direct children are searched, which is
    // where the constructor puts it. Later calls therefore find the same object.
    if (auto* existing = application.findChild<OpenDeposit*>(QString(), Qt::FindDirectChildrenOnly))
        return *existing;
    return *new OpenDeposit(application, UserSession::of(application)); // parented to the application
}

OpenDeposit::OpenDeposit(platform::ui::NavigatorApplication& application, UserSession& session)
    : QObject(&application)
    , m_session(session)
{
    guardaDepositoResult.onResult().subscribe([this](const auto& e) { guardaDepositoResult_resultHandler(e); });
    actualizaEncabezadoResult.onResult().subscribe(
        [this](const auto& e) { actualizaEncabezadoResult_resultHandler(e); });
    guardaChequeResult.onResult().subscribe([this](const auto& e) { guardaChequeResult_resultHandler(e); });
    validaChequeResult.onResult().subscribe([this](const auto& e) { validaChequeResult_resultHandler(e); });
    // One fault listener serves all four calls; it tells them apart by the operation name in the
    // event's token.
    for (platform::remoting::CallResponder* r :
        {&guardaDepositoResult, &actualizaEncabezadoResult, &guardaChequeResult, &validaChequeResult})
        r->onFault().subscribe([this](const auto& e) { faultListener(e); });
}

// Defined here because destroying m_send needs the complete Send type, which the header only
// declares.
OpenDeposit::~OpenDeposit() = default;

OpenDeposit::Counters OpenDeposit::counters() const
{
    const ParameterManager& p = ParameterManager::getInstance();
    Counters c;
    // A value that is no number leaves the field at its default, so an untouched store reads as 0,
    // 1 and 0.
    const auto read = [&p](const QString& key, double& field) {
        if (const Value v = p.getParameter(key); v.isNumber())
            field = v.toNumber();
    };
    read(kNro, c.nroSeqDeposito);
    read(kCant, c.cantCheques);
    read(kTot, c.totMonto);
    return c;
}

void OpenDeposit::startNew()
{
    // This does not cancel a running send: m_send stays, and sending() stays true until its
    // replies are in. m_unclear is kept as well, so a cheque in doubt is still checked before it
    // goes out again.
    ++m_deposit;
    m_receipt.reset();
    m_draft.reset();
    ParameterManager& p = ParameterManager::getInstance();
    p.setParameter(kNro, 0);
    p.setParameter(kCant, 1);
    p.setParameter(kTot, 0);
}

bool OpenDeposit::store(const Counters& c)
{
    // Needs a send under way. A send started when m_deposit was 3 finds 4 here after a startNew,
    // and leaves the new deposit's numbers alone.
    if (m_send->deposit != m_deposit)
        return false; // a new deposit was started meanwhile: this send no longer speaks for the open one
    ParameterManager& p = ParameterManager::getInstance();
    p.setParameter(kNro, c.nroSeqDeposito);
    p.setParameter(kCant, c.cantCheques);
    p.setParameter(kTot, c.totMonto);
    return true;
}

bool OpenDeposit::count(double monto)
{
    // With 41, 2 and 80.25 in the store, a cheque of 40.25 makes them 41, 3 and 120.5. It must run
    // before finish, since store reads m_send.
    Counters c = counters();
    c.cantCheques += 1;
    c.totMonto = toCents(c.totMonto + monto);
    if (!store(c))
        return false;
    // cantCheques already stands for the next cheque, so the number saved is one less: 2 in the
    // example above.
    m_receipt = Receipt {c.nroSeqDeposito, c.cantCheques - 1, c.totMonto};
    return true;
}

QString OpenDeposit::recibido(const Receipt& receipt)
{
    const auto cheques = static_cast<qint64>(receipt.cheques);
    return QStringLiteral("Actualización Exitosa. Depósito %1: %2 %3, total %4")
        .arg(digits(receipt.nroSeqDeposito))
        .arg(cheques)
        .arg(cheques == 1 ? QStringLiteral("cheque") : QStringLiteral("cheques"),
            platform::format::DecimalCommaFormat::format(receipt.totMonto));
}

QString OpenDeposit::matrizCarga(const QDateTime& at, const QString& coEmprsa, const QString& coSucurs)
{
    // "7" becomes "0007", "12345" becomes "2345" and an empty code becomes "0000", so the two
    // codes always take eight characters.
    const auto last4 = [](const QString& code) { return QString(u"0000" + code).right(4); };
    return QString::number(at.date().year()) + at.toString(QStringLiteral("MMddHHmmsszzz")) + last4(coEmprsa)
        + last4(coSucurs);
}

bool OpenDeposit::send(Cheque cheque)
{
    // A refused call emits no finished signal; the caller learns it from the return value alone.
    if (m_send || m_session.ended() || !cheque.record)
        return false;
    m_send = std::make_unique<Send>(Send {std::move(cheque), {}, m_deposit});
    // Taken from the stored cheque, because the parameter has just been moved from.
    m_send->key = chequeKey(m_send->cheque);
    // Only the latest unclear cheque is remembered. A different cheque goes straight to its header
    // and leaves that memory in place.
    if (!m_unclear || m_unclear->key != m_send->key) {
        sendHeader();
        return true;
    }
    // Its last send went out and came back unclear: ask first whether the bank has it.
    const auto& r = *m_send->cheque.record;
    // The probe carries just the five fields that make up the key; amount and pictures play no
    // part in the question.
    auto probe = std::make_shared<valueObjects::VOCheques>();
    probe->set_co_banco(r.co_banco());
    probe->set_co_ofic_cta_cheq(r.co_ofic_cta_cheq());
    probe->set_nu_dig_ctrl_cta_cheq(r.nu_dig_ctrl_cta_cheq());
    probe->set_nu_cta_cheq(r.nu_cta_cheq());
    probe->set_nu_serial_cheq(r.nu_serial_cheq());
    qCInfo(lcSend) << "asking whether the bank has the cheque of an unclear send before sending it again";
    emit progress(QStringLiteral("Verificando Cheque..."));
    validaChequeResult.setToken(m_cheques.validaCheque(probe));
    return true;
}

void OpenDeposit::sendHeader()
{
    if (m_session.ended()) {
        finish(Outcome::Stopped); // the user signed out while the cheque was being checked
        return;
    }
    const Counters c = counters();
    const Value& datos = m_send->cheque.datosCheque;
    const Value param = datos.get(u"param");
    auto encabezado = std::make_shared<valueObjects::VODeposito>();
    encabezado->set_nu_cta_depost(optionalText(datos.get(u"ctaDeposito")));
    encabezado->set_co_banco(optionalText(datos.get(u"banco")));
    // The count already includes the cheque being sent, while the stored total does not, so only
    // the total is added to: 80.25 stored and a cheque of 40.25 give a header with 2 cheques and
    // 120.5. The store itself changes only once the cheque is acknowledged.
    encabezado->set_ca_chequs(c.cantCheques);
    encabezado->set_mo_chequs(toCents(c.totMonto + m_send->cheque.record->mo_cheq()));
    encabezado->set_co_usuar(optionalText(param.get(u"usuario")));
    encabezado->set_fe_regist_usuar(optionalText(param.get(u"fe_regist_usuar")));
    encabezado->set_co_emprsa(optionalText(param.get(u"co_emprsa")));
    encabezado->set_co_sucurs(optionalText(param.get(u"co_sucurs")));
    encabezado->set_nu_matriz_transm(QStringLiteral("mov"));
    encabezado->set_nu_matriz_carga(matrizCarga(QDateTime::currentDateTime(),
        encabezado->co_emprsa().value_or(QString()), encabezado->co_sucurs().value_or(QString())));
    encabezado->set_nu_matriz_relacn(QStringLiteral(""));
    emit progress(QStringLiteral("Enviando Cheque..."));
    // Without an open deposit the header creates one and the gateway chooses its number; otherwise
    // the open one is updated under its own number.
    if (c.nroSeqDeposito == 0) {
        guardaDepositoResult.setToken(m_deposito.guardaDeposito(Value(encabezado), QStringLiteral("")));
    } else {
        encabezado->set_nu_seq_depost(c.nroSeqDeposito);
        actualizaEncabezadoResult.setToken(m_deposito.actualizaEncabezado(Value(encabezado), QStringLiteral("")));
    }
}

// An empty result means finish has already run and m_send is gone, so the caller has to return at
// once.
std::optional<double> OpenDeposit::acceptedDeposit(const Value& reply, const QString& fallo)
{
    if (!succeeded(reply)) {
        qCWarning(lcSend).noquote() << "the header was refused: code"
                                    << reply.get(u"resultado").get(u"codigo").describe() << detalle(reply);
        finish(Outcome::Failed, fallo + detalle(reply));
        return std::nullopt;
    }
    const std::optional<double> n = depositNumber(reply);
    if (!n) {
        qCWarning(lcSend).noquote() << "the header reply names no deposit:" << reply.get(u"nu_seq_depost").describe();
        finish(Outcome::Failed, fallo + sinNumero);
    }
    return n;
}

void OpenDeposit::guardaDepositoResult_resultHandler(const platform::remoting::ResultEvent& event)
{
    // No send is under way, so the reply has nothing to act on.
    if (!m_send)
        return;
    const std::optional<double> n = acceptedDeposit(event.result, falloInsertar);
    if (!n)
        return;
    // The number is stored before the cheque goes out: if the cheque then fails, the retry updates
    // this deposit instead of creating a second one. Count and total stay as they were.
    Counters c = counters();
    c.nroSeqDeposito = *n;
    store(c);
    emit progress(u"Guardando Depósito: " + digits(*n));
    sendCheque(*n);
}

void OpenDeposit::actualizaEncabezadoResult_resultHandler(const platform::remoting::ResultEvent& event)
{
    if (!m_send)
        return;
    const std::optional<double> n = acceptedDeposit(event.result, falloActualizar);
    if (!n)
        return;
    const Counters c = counters();
    emit progress(u"Actualizando Depósito: " + digits(c.nroSeqDeposito));
    // With 41, 3 and 120.5 in the store and a reply naming 42, the store becomes 42, 1 and 0; a
    // cheque of 10 saved next makes it 42, 2 and 10.
    if (*n != c.nroSeqDeposito) {
        // The gateway put the cheque into another deposit: that one is open now, with this cheque first.
        store({*n, 1, 0});
        emit progress(u"Guardando Depósito: " + digits(*n));
    }
    sendCheque(*n);
}

void OpenDeposit::sendCheque(double deposit)
{
    // Checked again because the session may have ended while the header was on its way.
    if (m_session.ended()) {
        finish(Outcome::Stopped);
        return;
    }
    const auto& record = m_send->cheque.record;
    // The record is shared with the caller, who sees these fields change; a retry simply sets them
    // again.
    record->set_nu_seq_depost(deposit);
    record->set_in_origen_captra(QStringLiteral("M"));
    // A side without a picture is sent as null, not as empty bytes.
    const auto bytes = [](const std::optional<QByteArray>& b) { return b ? Value::bytes(*b) : Value::null(); };
    guardaChequeResult.setToken(
        m_cheques.guardaCheque(record, bytes(m_send->cheque.front), bytes(m_send->cheque.back), QStringLiteral("")));
}

void OpenDeposit::guardaChequeResult_resultHandler(const platform::remoting::ResultEvent& event)
{
    if (!m_send)
        return;
    // A refusal is a clear answer, so the cheque is not marked as unclear and a retry sends it
    // without asking first.
    if (!succeeded(event.result)) {
        qCWarning(lcSend).noquote() << "the cheque was refused: code"
                                    << event.result.get(u"resultado").get(u"codigo").describe()
                                    << detalle(event.result);
        finish(Outcome::Failed, falloCheque + detalle(event.result));
        return;
    }
    // The only place a newly sent cheque is counted, after the gateway's acknowledgement.
    count(m_send->cheque.record->mo_cheq());
    if (m_unclear && m_unclear->key == m_send->key)
        m_unclear.reset();
    finish(Outcome::Saved);
}

void OpenDeposit::validaChequeResult_resultHandler(const platform::remoting::ResultEvent& event)
{
    if (!m_send)
        return;
    const Value& onFile = event.result;
    // m_unclear is left set here, so the next try asks the bank again.
    if (!onFile.isBool()) {
        // Neither yes nor no: the cheque may be there, so it is not sent again yet.
        qCWarning(lcSend).noquote() << "the cheque check answered neither true nor false:" << onFile.describe();
        finish(Outcome::Failed, falloVerificar);
        return;
    }
    // m_unclear is set, since the question is asked only when it matches the cheque. It is copied
    // because the deposit is needed below, and cleared because the answer settles the doubt; a
    // resend that ends unclear records it anew.
    const Unclear unclear = *m_unclear;
    m_unclear.reset();
    if (!onFile.toBool()) {
        sendHeader();
        return;
    }
    // Stored by the send that seemed to fail: counted now, once, in the deposit it went into.
    if (counters().nroSeqDeposito == unclear.deposit)
        count(m_send->cheque.record->mo_cheq());
    const QString serial = m_send->cheque.record->nu_serial_cheq().value_or(QString());
    // Kept besides the signal so that the screen shown next can still fetch it with takeNotice.
    m_notice = yaEnElBanco + serial;
    finish(Outcome::AlreadyOnFile, *m_notice);
}

void OpenDeposit::faultListener(const platform::remoting::FaultEvent& event)
{
    if (!m_send)
        return;
    // An event without a token gives an empty name, which falls through to the cheque prefix
    // below.
    const QString operation = event.token ? event.token->operationName() : QString();
    qCWarning(lcSend).noquote() << operation << "failed:" << faultForLog(event.fault);
    // The doubt about the cheque remains, as m_unclear is untouched and a retry repeats the
    // question.
    if (operation == u"validaCheque") {
        finish(Outcome::Failed, faultMessage(falloVerificarPorque, event.fault));
        return;
    }
    const QString& prefix = operation == u"guardaDeposito" ? falloInsertar
        : operation == u"actualizaEncabezado"              ? falloActualizar
                                                           : falloCheque;
    QString message = faultMessage(prefix, event.fault);
    // Only the cheque call can leave a cheque in doubt, and only a cheque with a key can be asked
    // about. The open deposit's number is kept with it, so that a cheque found later is counted in
    // the right deposit.
    if (operation == u"guardaCheque" && event.fault.mayHaveArrived && !m_send->key.isEmpty()) {
        m_unclear = Unclear {m_send->key, counters().nroSeqDeposito};
        message += verificaAntes;
    }
    finish(Outcome::Failed, message);
}

void OpenDeposit::finish(Outcome outcome, const QString& message)
{
    // Cleared before the signal, so that a listener of finished sees sending() as false and may
    // start the next send right away.
    m_send.reset();
    // After Failed or Stopped the draft stays, and the user can return to what was typed.
    if (outcome == Outcome::Saved || outcome == Outcome::AlreadyOnFile)
        m_draft.reset(); // the next cheque starts from an empty form
    emit finished(outcome, message);
}
