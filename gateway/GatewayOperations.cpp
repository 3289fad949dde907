/*
 * Carries out the remoting calls of the gateway. A table maps service and operation name to an
 * argument count and a handler; precheck settles what needs no handler, and the handlers check
 * their arguments, use the store and build the reply. Sign-in is the exception in answer:
 * beginSignIn looks the user up, a pool thread checks the password, and finishSignIn decides back
 * on the receiver's thread. The store is used from the calls and never from the pool job. Refusals
 * travel as a `resultado` with a code, while failures travel as a Fault.
 */
#include "GatewayOperations.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include <QDateTime>
#include <QThread>
#include <QUuid>

#include "Logging.h"
#include "WireValues.h"

using platform::model::Value;
using platform::model::ValueList;
using platform::model::ValueObject;
using namespace Qt::StringLiterals;

namespace gateway {

namespace {

const QString kDetalleNoOfrecida = u"Operación no ofrecida por este servicio"_s;

// Builds an untyped object unless an alias is given. The object is held by shared pointer, which
// is how callers can still add members through asObject() after it is wrapped.
Value object(std::initializer_list<std::pair<QString, Value>> members, const QString& alias = {})
{
    auto o = std::make_shared<ValueObject>(alias);
    for (const auto& [name, value] : members)
        o->insert(name, value);
    return Value(o);
}

Value status(int codigo, const QString& detalle)
{
    return object({{u"codigo"_s, Value(codigo)}, {u"detalle"_s, Value(detalle)}});
}

// The statement's error stays in the gateway's log; the client learns only that the call failed.
GatewayOperations::Fault storeFault(const QString& error)
{
    qCWarning(lcGateway).noquote() << "store error:" << error;
    return {u"Server.Processing"_s, u"Error del almacén del servidor"_s, {}};
}

// A list of typed records, or the store's error as a fault.
GatewayOperations::Outcome listOr(
    const GatewayStore::Result<std::vector<GatewayStore::Row>>& rows, const QString& alias);

// An empty row set gives an empty list, which the handlers also use to answer unreadable
// arguments.
Value list(const std::vector<GatewayStore::Row>& rows, const QString& alias)
{
    ValueList items;
    items.reserve(rows.size());
    for (const auto& row : rows)
        items.push_back(WireValues::typed(alias, row));
    return Value::list(std::move(items));
}

GatewayOperations::Outcome listOr(
    const GatewayStore::Result<std::vector<GatewayStore::Row>>& rows, const QString& alias)
{
    if (!rows.ok())
        return storeFault(rows.error());
    return list(*rows, alias);
}

// A deposit or cheque number sent as a number: a positive whole number.
std::optional<qint64> sequenceNumber(const Value& value)
{
    const auto n = WireValues::number(value);
    // The upper limit lies below 2^53, so a double still holds each whole number exactly. 0, -3
    // and 12.5 are refused, and so is NaN: it passes both comparisons but does not equal its own
    // floor.
    if (!n || *n < 1 || *n > 9.0e15 || std::floor(*n) != *n)
        return std::nullopt;
    return static_cast<qint64>(*n);
}

// The reply {resultado: {codigo: 0}, <name>: n} of an operation that made or found a numbered thing.
Value numbered(const QString& name, qint64 n)
{
    Value reply = GatewayOperations::result(GatewayOperations::kOk, {});
    reply.asObject()->insert(name, Value(n));
    return reply;
}

struct DepositFigures
{
    double monto = 0;
    double cantidad = 0;
};

// A missing or unreadable figure counts as 0 and does not refuse the deposit.
DepositFigures figuresOf(const Value& header)
{
    return {WireValues::number(WireValues::member(header, u"mo_chequs")).value_or(0),
        WireValues::number(WireValues::member(header, u"ca_chequs")).value_or(0)};
}

// Looks at the start and end markers alone and does not decode the picture. Four bytes are the
// least in which the two markers do not overlap. Bytes after the end marker make the check fail.
bool isJpeg(const QByteArray& bytes)
{
    return bytes.size() >= 4 && static_cast<uchar>(bytes[0]) == 0xFF && static_cast<uchar>(bytes[1]) == 0xD8
        && static_cast<uchar>(bytes[bytes.size() - 2]) == 0xFF && static_cast<uchar>(bytes[bytes.size() - 1]) == 0xD9;
}

} // namespace

// The number in each row is the exact argument count. A null handler marks an operation that is
// known but not offered: precheck still checks its arguments and then replies kNotOffered, whereas
// a name absent from the table gives a fault.
GatewayOperations::GatewayOperations(GatewayStore& store, Settings settings)
    : m_store(store)
{
    using G = GatewayOperations;
    m_services[u"MyLogin"_s] = {
        {u"crearUsuario"_s, {2, nullptr}},
        {u"getSession"_s, {1, nullptr}},
        {u"logoutUser"_s, {1, &G::logoutUser}},
        {u"authenticateUser"_s, {3, &G::authenticateUser}},
    };
    m_services[u"Sucursal"_s] = {
        {u"getSucursal"_s, {1, nullptr}},
        {u"getDetalleSucursal"_s, {3, &G::getDetalleSucursal}},
        {u"getSucursalEmpresa"_s, {2, &G::getSucursalEmpresa}},
        {u"getSucursalEmpresaBanco"_s, {3, nullptr}},
        {u"guardaSucursal"_s, {2, nullptr}},
        {u"actualizaSucursal"_s, {2, nullptr}},
    };
    m_services[u"CuentaDeposito"_s] = {
        {u"getCuentaDeposito"_s, {4, nullptr}},
        {u"getCuentaDepositoEmpresaSucursal"_s, {3, nullptr}},
        {u"getCuentaDepositoBancoEmpresa"_s, {4, &G::getCuentaDepositoBancoEmpresa}},
        {u"guardaCuentaDesposito"_s, {2, nullptr}},
        {u"actualizaCuentaDesposito"_s, {2, nullptr}},
        {u"getCuentaDepositoHist"_s, {4, nullptr}},
    };
    m_services[u"Cheques"_s] = {
        {u"getCheque"_s, {3, &G::getCheque}},
        {u"getChequeTodo"_s, {8, nullptr}},
        {u"guardaCheque"_s, {4, &G::guardaCheque}},
        {u"actualizaCheque"_s, {2, nullptr}},
        {u"actualizaChequeDeposito"_s, {2, nullptr}},
        {u"eliminarCheque"_s, {2, nullptr}},
        {u"actualizaEstatusCheque"_s, {6, nullptr}},
        {u"getImagen"_s, {2, nullptr}},
        {u"SaveAsJPEG"_s, {1, nullptr}},
        {u"actualizaRelacion"_s, {3, nullptr}},
        {u"getDatos"_s, {0, nullptr}},
        {u"getChequeTotales"_s, {8, nullptr}},
        {u"validaCheque"_s, {1, &G::validaCheque}},
    };
    m_services[u"Deposito"_s] = {
        {u"getDeposito"_s, {2, &G::getDeposito}},
        {u"getDepositosPendientes"_s, {6, nullptr}},
        {u"guardaDeposito"_s, {2, &G::guardaDeposito}},
        {u"actualizaEncabezado"_s, {2, &G::actualizaEncabezado}},
        {u"actualizaDeposito"_s, {3, nullptr}},
        {u"aprobarDeposito"_s, {2, nullptr}},
        {u"eliminarDeposito"_s, {2, nullptr}},
        {u"recalculaEncabezado"_s, {2, nullptr}},
    };
    // Belongs to the thread that builds this object, and so decides where the results of the
    // password checks are delivered.
    m_receiver = std::make_unique<QObject>();
    // At least two threads, so that one slow hash does not hold up the next on a single-core
    // machine.
    m_hashPool.setMaxThreadCount(std::max(2, QThread::idealThreadCount()));
    setSettings(std::move(settings));
}

GatewayOperations::~GatewayOperations()
{
    // Hash jobs still running post nothing once the receiver is gone; wait for them first.
    m_hashPool.waitForDone();
    // Qt drops the calls still queued for a deleted object, so a sign-in pending at this point is
    // not answered any more.
    m_receiver.reset();
}

void GatewayOperations::setSettings(Settings settings)
{
    // Compared with the hash that exists, not with the previous settings: if the count changes
    // while no cipher is set, the difference is still seen once a cipher arrives. Read before the
    // settings are moved away.
    const bool iterationsChanged = settings.passwordIterations != m_unknownUserHash.iterations;
    m_settings = std::move(settings);
    if (!m_settings.clock)
        m_settings.clock = [] { return QDateTime::currentMSecsSinceEpoch(); };
    // Made once, when sign-ins become possible: a sign-in needs the cipher.
    if (m_settings.decrypt && iterationsChanged) {
        // A random text serves as the password. The hash uses the same iteration count as the
        // settings ask for, which keeps its cost in step with them.
        const QByteArray noise = QUuid::createUuid().toRfc4122();
        m_unknownUserHash = PasswordHash::make(QString::fromLatin1(noise.toHex()), m_settings.passwordIterations);
    }
}

Value GatewayOperations::result(int codigo, const QString& detalle)
{
    return object({{u"resultado"_s, status(codigo, detalle)}});
}

qint64 GatewayOperations::now() const
{
    return m_settings.clock();
}

// Null when either the service or the operation is missing. The pointer leads into m_services, so
// it holds as long as that table is not changed.
const GatewayOperations::Operation* GatewayOperations::find(const QString& destination, const QString& operation) const
{
    const auto service = m_services.find(destination);
    if (service == m_services.end())
        return nullptr;
    const auto op = service->second.find(operation);
    return op == service->second.end() ? nullptr : &op->second;
}

bool GatewayOperations::knows(const QString& destination, const QString& operation) const
{
    return find(destination, operation) != nullptr;
}

// Scripts are keyed by the operation's name alone, so one applies to that name under any
// destination.
int GatewayOperations::delayFor(const QString& operation) const
{
    const auto it = m_scripts.find(operation);
    return it == m_scripts.end() ? 0 : it->second.delayMs;
}

// Returns an outcome when the call is already settled. An empty result promises that `op` is set
// and has a handler, which both callers rely on without checking. The order counts: a script is
// consulted after the name and argument count but before the missing handler, so it can answer an
// operation that is otherwise not offered.
std::optional<GatewayOperations::Outcome> GatewayOperations::precheck(
    const RemoteCall& call, const Operation*& op) const
{
    op = find(call.destination, call.operation);
    if (!op) {
        return Fault {u"Server.ResourceUnavailable"_s,
            u"No existe la operación %1.%2"_s.arg(call.destination, call.operation), {}};
    }
    if (static_cast<int>(call.arguments.size()) != op->arity) {
        return Fault {u"Server.Processing"_s,
            u"%1 espera %2 argumentos y recibió %3"_s.arg(call.operation).arg(op->arity).arg(call.arguments.size()),
            {}};
    }
    if (const auto script = m_scripts.find(call.operation); script != m_scripts.end()) {
        if (script->second.fault)
            return Fault {script->second.fault->faultCode, script->second.fault->faultString, {}};
        if (script->second.reply)
            return *script->second.reply;
    }
    if (!op->handler)
        return result(kNotOffered, kDetalleNoOfrecida);
    return std::nullopt;
}

// Answers in place, sign-in included, so the caller's thread bears the cost of the hash and the
// limit on sign-ins does not apply.
GatewayOperations::Outcome GatewayOperations::call(const RemoteCall& call)
{
    const Operation* op = nullptr;
    if (auto early = precheck(call, op))
        return std::move(*early);
    return (this->*(op->handler))(call.arguments);
}

// Everything but a sign-in that reaches the password check is answered through `done` before this
// returns. That one is answered later, from signInChecked.
void GatewayOperations::answer(const RemoteCall& call, Done done)
{
    const Operation* op = nullptr;
    if (auto early = precheck(call, op)) {
        done(std::move(*early));
        return;
    }
    if (op->handler != &GatewayOperations::authenticateUser) {
        done((this->*(op->handler))(call.arguments));
        return;
    }
    SignInStep step = beginSignIn(call.arguments);
    if (auto* outcome = std::get_if<Outcome>(&step)) {
        done(std::move(*outcome));
        return;
    }
    // Tested after beginSignIn, so a request refused without hashing gets its real answer even
    // under load. The limit covers just the sign-ins that would occupy the pool.
    if (signInsInFlight() >= m_settings.maxSignInsInFlight) {
        done(Fault {u"Server.Busy"_s, u"El servidor está ocupado; intente de nuevo en unos segundos"_s, {}});
        return;
    }
    const quint64 id = ++m_nextSignIn;
    // Stored before the job starts, so the entry is there when the result arrives. The callback
    // stays here and does not travel to the pool thread.
    auto& pending = m_pendingSignIns[id] = PendingSignIn {std::get<SignIn>(std::move(step)), std::move(done)};
    // The job holds copies only: nothing it touches is shared with this thread.
    m_hashPool.start(
        [receiver = m_receiver.get(), hash = pending.signIn.hash, password = pending.signIn.password, id, this] {
            const bool matches = hash.matches(password);
            // The queued call moves the result to the receiver's thread, where signInChecked may
            // use the store and the pending table without locks.
            QMetaObject::invokeMethod(
                receiver, [this, id, matches] { signInChecked(id, matches); }, Qt::QueuedConnection);
        });
}

void GatewayOperations::signInChecked(quint64 id, bool passwordMatches)
{
    auto found = m_pendingSignIns.find(id);
    if (found == m_pendingSignIns.end())
        return;
    // Taken out of the table before `done` runs, since that callback may start another sign-in and
    // change the table.
    PendingSignIn pending = std::move(found->second);
    m_pendingSignIns.erase(found);
    pending.done(finishSignIn(pending.signIn, passwordMatches));
}

namespace {

// A refusal has the same type as an accepted sign-in, so the client finds `resultado` in the same
// place either way. It carries no token.
Value refusedSignIn(int codigo, const QString& detalle)
{
    Value reply = WireValues::typed(u"VOUsuario"_s, {});
    reply.asObject()->insert(u"resultado"_s, status(codigo, detalle));
    return reply;
}

} // namespace

// The part before the hash: it yields either a final outcome or what the check needs. Unreadable
// arguments and a missing cipher get the same reply as a wrong password.
GatewayOperations::SignInStep GatewayOperations::beginSignIn(const ValueList& args)
{
    const auto userWire = WireValues::text(args[0]);
    const auto passwordWire = WireValues::text(args[1]);
    const auto banco = WireValues::text(args[2]);
    if (!userWire || !passwordWire || !banco || !m_settings.decrypt)
        return Outcome(refusedSignIn(kWrongCredentials, u"Usuario o clave incorrecta"_s));
    const QString userName = m_settings.decrypt(*userWire);
    auto user = m_store.findUser(userName);
    if (!user.ok())
        return Outcome(storeFault(user.error()));
    // An unknown user is not refused here: the optional stays empty, the check runs against the
    // substitute hash and finishSignIn refuses. The hash is filled in afterwards because it
    // depends on the user just moved in.
    SignIn signIn {std::move(*user), *banco, m_settings.decrypt(*passwordWire), {}};
    // An unknown user costs the same hash as a known one, so that the answer's time tells nothing.
    signIn.hash = signIn.user ? signIn.user->password : m_unknownUserHash;
    return signIn;
}

// The order of the checks decides what a caller learns. Unknown user, wrong bank and wrong
// password share one reply; the device and the active session are mentioned once the password has
// matched.
GatewayOperations::Outcome GatewayOperations::finishSignIn(const SignIn& signIn, bool passwordMatches)
{
    const auto& user = signIn.user;
    if (!user || user->coBanco != signIn.banco || !passwordMatches)
        return refusedSignIn(kWrongCredentials, u"Usuario o clave incorrecta"_s);
    if (!user->deviceAuthorised)
        return refusedSignIn(kDeviceNotAuthorised, u"Usuario no autorizado para este dispositivo"_s);
    // One reading of the clock serves both the check for an active session and the start of the
    // new one.
    const qint64 at = now();
    const auto active = m_store.hasActiveSession(user->coUsuar, at, m_settings.sessionTtlMs);
    if (!active.ok())
        return storeFault(active.error()); // a session check that cannot run lets nobody in
    if (*active)
        return refusedSignIn(kActiveSession, u"Se encuentra una sesión activa"_s);
    const auto token = m_store.openSession(user->coUsuar, at);
    if (!token)
        return Fault {u"Server.Processing"_s, u"No se pudo iniciar la sesión"_s, {}};

    Value reply = WireValues::typed(u"VOUsuario"_s, user->reply);
    // The token is handed out here and nowhere else, inside `resultado` beside the code.
    reply.asObject()->insert(u"resultado"_s,
        object({{u"codigo"_s, Value(kOk)}, {u"detalle"_s, Value(QString())}, {u"token"_s, Value(*token)}}));
    return reply;
}

// Used by call. answer recognises this handler by its address and takes the split route instead,
// so a change to the sign-in rules belongs in beginSignIn or finishSignIn, which both routes
// share.
GatewayOperations::Outcome GatewayOperations::authenticateUser(const ValueList& args)
{
    SignInStep step = beginSignIn(args);
    if (auto* outcome = std::get_if<Outcome>(&step))
        return std::move(*outcome);
    const SignIn& signIn = std::get<SignIn>(step);
    return finishSignIn(signIn, signIn.hash.matches(signIn.password));
}

// An unreadable name and a user without an open session get the same reply; a store error becomes
// a fault.
GatewayOperations::Outcome GatewayOperations::logoutUser(const ValueList& args)
{
    const auto userName = WireValues::text(args[0]);
    if (!userName)
        return result(kInvalid, u"No hay una sesión activa para el usuario"_s);
    const auto closed = m_store.closeSession(*userName);
    if (!closed.ok())
        return storeFault(closed.error());
    if (*closed)
        return result(kOk, u"Sesión finalizada"_s);
    return result(kInvalid, u"No hay una sesión activa para el usuario"_s);
}

GatewayOperations::Outcome GatewayOperations::getSucursalEmpresa(const ValueList& args)
{
    const auto empresa = WireValues::text(args[0]);
    // An unreadable company gives an empty list and not an error, so the reply keeps the list
    // form.
    if (!empresa)
        return list({}, u"VOSucursal"_s);
    return listOr(m_store.branches(*empresa), u"VOSucursal"_s);
}

GatewayOperations::Outcome GatewayOperations::getDetalleSucursal(const ValueList& args)
{
    const auto empresa = WireValues::text(args[0]);
    const auto sucursal = WireValues::text(args[1]);
    if (!empresa || !sucursal)
        return result(kInvalid, u"Sucursal no encontrada"_s);
    const auto row = m_store.branch(*empresa, *sucursal);
    if (!row.ok())
        return storeFault(row.error());
    if (!*row)
        return result(kInvalid, u"Sucursal no encontrada"_s);
    // The first star opens the store's result, the second the optional row; both were checked
    // above. The branch is sent without an alias, with `resultado` added among its own members.
    Value reply = WireValues::typed({}, **row);
    reply.asObject()->insert(u"resultado"_s, status(kOk, {}));
    return reply;
}

GatewayOperations::Outcome GatewayOperations::getCuentaDepositoBancoEmpresa(const ValueList& args)
{
    const auto banco = WireValues::text(args[0]);
    const auto empresa = WireValues::text(args[1]);
    const auto sucursal = WireValues::text(args[2]);
    if (!banco || !empresa || !sucursal)
        return list({}, u"VOCuentaDeposito"_s);
    return listOr(m_store.accounts(*banco, *empresa, *sucursal), u"VOCuentaDeposito"_s);
}

// The five texts together identify a cheque. The reply is the bare value from the store, without a
// `resultado`, so bad input has to be reported as a fault.
GatewayOperations::Outcome GatewayOperations::validaCheque(const ValueList& args)
{
    if (!WireValues::isObjectLike(args[0]))
        return Fault {u"Server.Processing"_s, u"validaCheque espera un cheque"_s, {}};
    const auto key = WireValues::texts(args[0],
        {u"co_banco"_s, u"co_ofic_cta_cheq"_s, u"nu_dig_ctrl_cta_cheq"_s, u"nu_cta_cheq"_s, u"nu_serial_cheq"_s});
    const auto onFile = m_store.chequeOnFile(key);
    if (!onFile.ok())
        return storeFault(onFile.error());
    return Value(*onFile);
}

GatewayOperations::Outcome GatewayOperations::guardaDeposito(const ValueList& args)
{
    const Value& header = args[0];
    if (!WireValues::isObjectLike(header))
        return result(kInvalid, u"Encabezado de depósito no válido"_s);
    const auto texts = WireValues::texts(header, GatewayStore::depositTextFields());
    // Each of these must be a non-empty text. The three reads after the loop dereference without a
    // check because of it.
    for (const QString& required : {u"co_usuar"_s, u"nu_cta_depost"_s, u"co_banco"_s, u"co_emprsa"_s, u"co_sucurs"_s}) {
        const auto value = WireValues::text(WireValues::member(header, required));
        if (!value || value->isEmpty())
            return result(kInvalid, u"Falta %1 en el encabezado del depósito"_s.arg(required));
    }
    const QString banco = *WireValues::text(WireValues::member(header, u"co_banco"));
    const QString empresa = *WireValues::text(WireValues::member(header, u"co_emprsa"));
    const QString cuenta = *WireValues::text(WireValues::member(header, u"nu_cta_depost"));
    // Looked up by bank, company and account number; the branch is required above but takes no
    // part in this check.
    const auto accountExists = m_store.accountExists(banco, empresa, cuenta);
    if (!accountExists.ok())
        return storeFault(accountExists.error());
    if (!*accountExists)
        return result(kInvalid, u"Cuenta de depósito no válida"_s);
    const DepositFigures figures = figuresOf(header);
    const auto created = m_store.createDeposit(texts, figures.monto, figures.cantidad, now());
    if (!created)
        return Fault {u"Server.Processing"_s, u"No se pudo guardar el depósito"_s, {}};
    return numbered(u"nu_seq_depost"_s, *created);
}

// Updates an open deposit or, when it has been closed, opens a new one from the same header. The
// reply's number may therefore differ from the one sent, and a client has to go on with the number
// it receives.
GatewayOperations::Outcome GatewayOperations::actualizaEncabezado(const ValueList& args)
{
    const Value& header = args[0];
    if (!WireValues::isObjectLike(header))
        return result(kInvalid, u"Encabezado de depósito no válido"_s);
    const auto number = sequenceNumber(WireValues::member(header, u"nu_seq_depost"));
    if (!number)
        return result(kInvalid, u"Número de depósito no válido"_s);
    const auto texts = WireValues::texts(header, GatewayStore::depositTextFields());
    const DepositFigures figures = figuresOf(header);
    switch (m_store.updateDeposit(*number, texts, figures.monto, figures.cantidad, now())) {
    case GatewayStore::UpdateOutcome::Updated:
        return numbered(u"nu_seq_depost"_s, *number);
    case GatewayStore::UpdateOutcome::Closed: {
        // The bank closed the deposit meanwhile: the cheque goes into a new one.
        Outcome created = guardaDeposito(args);
        // guardaDeposito may itself refuse or fail, and such a reply has no number and passes
        // unchanged. Otherwise the code stays as it is and `detalle` tells of the switch: with 12
        // closed and 15 created, it names both.
        if (const Value* reply = std::get_if<Value>(&created); reply && reply->get(u"nu_seq_depost").isNumber()) {
            reply->get(u"resultado")
                .asObject()
                ->insert(u"detalle"_s,
                    Value(u"El depósito %1 está cerrado; se abrió el depósito %2"_s.arg(*number).arg(
                        reply->get(u"nu_seq_depost").toNumber())));
        }
        return created;
    }
    case GatewayStore::UpdateOutcome::NotFound:
        return result(kInvalid, u"Depósito no encontrado"_s);
    case GatewayStore::UpdateOutcome::Failed:
        break;
    }
    return Fault {u"Server.Processing"_s, u"No se pudo actualizar el depósito"_s, {}};
}

// Pictures are checked before the store is asked, and nothing is written until all checks have
// passed. Both sides are required, and the first one that fails decides the message.
GatewayOperations::Outcome GatewayOperations::guardaCheque(const ValueList& args)
{
    const Value& cheque = args[0];
    if (!WireValues::isObjectLike(cheque))
        return result(kInvalid, u"Cheque no válido"_s);
    const std::pair<const Value*, QString> sides[] = {{&args[1], u"anverso"_s}, {&args[2], u"reverso"_s}};
    for (const auto& [picture, side] : sides) {
        const auto bytes = picture->asBytes();
        if (!bytes)
            return result(kInvalid, u"Falta la imagen del %1"_s.arg(side));
        // A picture of exactly the limit is still accepted.
        if (bytes->size() > m_settings.maxPictureBytes)
            return result(kInvalid,
                u"La imagen del %1 excede el tamaño máximo de %2 bytes"_s.arg(side).arg(m_settings.maxPictureBytes));
        if (!isJpeg(*bytes))
            return result(kInvalid, u"La imagen del %1 no es un archivo JPEG"_s.arg(side));
    }
    const auto deposit = sequenceNumber(WireValues::member(cheque, u"nu_seq_depost"));
    if (!deposit)
        return result(kInvalid, u"El cheque no pertenece a un depósito abierto"_s);
    const auto open = m_store.depositIsOpen(*deposit);
    if (!open.ok())
        return storeFault(open.error());
    // Both an empty optional and false differ from true, so either is refused with the same
    // message as an invalid number.
    if (*open != std::optional<bool>(true))
        return result(kInvalid, u"El cheque no pertenece a un depósito abierto"_s);
    const double monto = WireValues::number(WireValues::member(cheque, u"mo_cheq")).value_or(0);
    // The pictures can be dereferenced here because the loop above returned for a side without
    // bytes.
    const auto stored = m_store.storeCheque(*deposit, WireValues::texts(cheque, GatewayStore::chequeTextFields()),
        monto, *args[1].asBytes(), *args[2].asBytes());
    if (!stored)
        return Fault {u"Server.Processing"_s, u"No se pudo guardar el cheque"_s, {}};
    return numbered(u"nu_seq_cheq"_s, *stored);
}

// A number that is not positive and whole, such as 0 or 2.5, gives an empty list without asking
// the store.
GatewayOperations::Outcome GatewayOperations::getCheque(const ValueList& args)
{
    const auto deposit = sequenceNumber(args[0]);
    if (!deposit)
        return list({}, u"VOCheques"_s);
    return listOr(m_store.cheques(*deposit), u"VOCheques"_s);
}

// Replies with a list, like getCheque, although it is asked for a single number; an invalid number
// gives an empty one.
GatewayOperations::Outcome GatewayOperations::getDeposito(const ValueList& args)
{
    const auto deposit = sequenceNumber(args[0]);
    if (!deposit)
        return list({}, u"VODeposito"_s);
    return listOr(m_store.deposits(*deposit), u"VODeposito"_s);
}

} // namespace gateway
