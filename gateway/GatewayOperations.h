#pragma once

#include <functional>
#include <map>
#include <variant>
#include <vector>

#include <QString>

#include "GatewayStore.h"
#include "OperationScript.h"
#include "RemoteCall.h"
#include "platform/model/Value.h"

namespace gateway {

// The five services of the gateway and their 37 operations, answered from the store.
// Replies follow the app's contract: typed records under their aliases, plain result objects with
// `resultado` {codigo, detalle}, or a Boolean. Operations the stand-in does not offer answer a
// plain result with a non-zero codigo.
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

    struct Settings
    {
        std::function<QString(const QString&)> decrypt; // the credential cipher with the shared passphrase
        std::function<qint64()> clock; // ms since the epoch
        qint64 sessionTtlMs = 30 * 60 * 1000;
        qsizetype maxPictureBytes = 2 * 1024 * 1024;
    };

    // Result codes of this gateway.
    static constexpr int kOk = 0;
    static constexpr int kInvalid = -1;
    static constexpr int kWrongCredentials = -2;
    static constexpr int kActiveSession = -4;
    static constexpr int kDeviceNotAuthorised = -5;
    static constexpr int kNotOffered = -9;

    GatewayOperations(GatewayStore& store, Settings settings);

    Outcome call(const RemoteCall& call);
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
};

} // namespace gateway
