#pragma once

#include <functional>
#include <map>
#include <memory>
#include <unordered_map>
#include <variant>
#include <vector>

#include <QObject>
#include <QString>
#include <QThreadPool>

#include "GatewayStore.h"
#include "OperationScript.h"
#include "RemoteCall.h"
#include "platform/model/Value.h"

namespace gateway {

// The five services of the gateway and their 37 operations, answered from the store.
// Replies follow the app's contract: typed records under their aliases, plain result objects with
// `resultado` {codigo, detalle}, or a Boolean. Operations the stand-in does not offer answer a
// plain result with a non-zero codigo. A failing store statement answers a fault.
//
// A sign-in's password hash is slow on purpose: answer() computes it on a pool of worker threads
// and finishes the sign-in back on the caller's thread, so that other clients are served meanwhile.
// A user name that is not on file costs the same hash, against a stand-in made at start.
class GatewayOperations final
{
public:
    struct Fault
    {
        QString faultCode;
        QString faultString;
        QString faultDetail;
    };
    using Outcome = std::variant<platform::model::Value, Fault>;
    using Done = std::function<void(Outcome)>;

    struct Settings
    {
        std::function<QString(const QString&)> decrypt; // the credential cipher with the shared passphrase
        std::function<qint64()> clock; // ms since the epoch
        qint64 sessionTtlMs = 30 * 60 * 1000;
        qsizetype maxPictureBytes = 2 * 1024 * 1024;
        int passwordIterations = PasswordHash::kDefaultIterations; // of the stand-in hash for unknown users
        int maxSignInsInFlight = 64; // beyond, a sign-in answers a busy fault at once
    };

    // Result codes of this gateway.
    static constexpr int kOk = 0;
    static constexpr int kInvalid = -1;
    static constexpr int kWrongCredentials = -2;
    static constexpr int kActiveSession = -4;
    static constexpr int kDeviceNotAuthorised = -5;
    static constexpr int kNotOffered = -9;

    GatewayOperations(GatewayStore& store, Settings settings);
    ~GatewayOperations();
    GatewayOperations(const GatewayOperations&) = delete;
    GatewayOperations& operator=(const GatewayOperations&) = delete;

    void setSettings(Settings settings);

    // Answers on this thread: now, or for a sign-in once its hash is computed.
    void answer(const RemoteCall& call, Done done);
    // Answers now, a sign-in's hash included.
    Outcome call(const RemoteCall& call);
    [[nodiscard]] int signInsInFlight() const { return static_cast<int>(m_pendingSignIns.size()); }
    [[nodiscard]] bool knows(const QString& destination, const QString& operation) const;
    [[nodiscard]] int delayFor(const QString& operation) const;

    void setScript(const QString& operation, OperationScript script) { m_scripts[operation] = std::move(script); }
    OperationScript& script(const QString& operation) { return m_scripts[operation]; }
    void clearScripts() { m_scripts.clear(); }

    // A plain result object {resultado: {codigo, detalle}}.
    static platform::model::Value result(int codigo, const QString& detalle);

private:
    using Handler = Outcome (GatewayOperations::*)(const platform::model::ValueList&);
    struct Operation
    {
        int arity;
        Handler handler; // nullptr: not offered
    };

    // A sign-in whose password is still to be checked against `hash`.
    struct SignIn
    {
        std::optional<GatewayStore::User> user; // none: not on file
        QString banco;
        QString password;
        PasswordHash hash;
    };
    using SignInStep = std::variant<Outcome, SignIn>;

    // Checks the call against the table and the scripts: the outcome when it ends there.
    std::optional<Outcome> precheck(const RemoteCall& call, const Operation*& op) const;
    SignInStep beginSignIn(const platform::model::ValueList& args);
    Outcome finishSignIn(const SignIn& signIn, bool passwordMatches);
    void signInChecked(quint64 id, bool passwordMatches);
    Outcome authenticateUser(const platform::model::ValueList& args);
    Outcome logoutUser(const platform::model::ValueList& args);
    Outcome getSucursalEmpresa(const platform::model::ValueList& args);
    Outcome getDetalleSucursal(const platform::model::ValueList& args);
    Outcome getCuentaDepositoBancoEmpresa(const platform::model::ValueList& args);
    Outcome validaCheque(const platform::model::ValueList& args);
    Outcome guardaDeposito(const platform::model::ValueList& args);
    Outcome actualizaEncabezado(const platform::model::ValueList& args);
    Outcome guardaCheque(const platform::model::ValueList& args);
    Outcome getCheque(const platform::model::ValueList& args);
    Outcome getDeposito(const platform::model::ValueList& args);

    const Operation* find(const QString& destination, const QString& operation) const;
    qint64 now() const;

    GatewayStore& m_store;
    Settings m_settings;
    std::map<QString, std::map<QString, Operation>> m_services;
    std::map<QString, OperationScript> m_scripts;
    PasswordHash m_unknownUserHash;
    struct PendingSignIn
    {
        SignIn signIn;
        Done done;
    };
    std::unordered_map<quint64, PendingSignIn> m_pendingSignIns;
    quint64 m_nextSignIn = 0;
    // Receives the hash results on this thread. Declared before the pool, which is destroyed first
    // and waits for its jobs, so that no result is ever posted to a receiver that is gone.
    std::unique_ptr<QObject> m_receiver;
    QThreadPool m_hashPool;
};

} // namespace gateway
