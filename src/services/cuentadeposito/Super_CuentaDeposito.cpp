/*
 * Sets up the client for the CuentaDeposito service and sends each operation by name with its
 * arguments in declared order. The operations list fixes how replies are typed, the destination is
 * set in preInitializeService, and CuentaDeposito adds the endpoint there.
 */
#include "services/cuentadeposito/Super_CuentaDeposito.h"

#include "platform/remoting/Operation.h"
#include "services/ProxySetup.h"
#include "valueObjects/VOCuentaDeposito.h"

using platform::remoting::AsyncTokenPtr;
using platform::remoting::ResultElementType;
using platform::remoting::ResultType;
using namespace Qt::StringLiterals;

Super_CuentaDeposito::Super_CuentaDeposito()
{
    // Comes before the set-up, whose list refers to the VOCuentaDeposito record type.
    valueObjects::VOCuentaDeposito::_initRemoteClassAlias();
    // Only getCuentaDepositoBancoEmpresa declares an element type, VOCuentaDeposito; callers of
    // the other operations get a plain object and have to look at its shape themselves.
    services::setUpProxyClient(client(), u"CuentaDeposito"_s,
        {
            {u"getCuentaDeposito"_s, ResultType::object()},
            {u"getCuentaDepositoEmpresaSucursal"_s, ResultType::object()},
            {u"getCuentaDepositoBancoEmpresa"_s, ResultElementType {&valueObjects::VOCuentaDeposito::recordType()}},
            {u"guardaCuentaDesposito"_s, ResultType::object()},
            {u"actualizaCuentaDesposito"_s, ResultType::object()},
            {u"getCuentaDepositoHist"_s, ResultType::object()},
        });
}

void Super_CuentaDeposito::preInitializeService()
{
    setDestination(u"CuentaDeposito"_s);
}

AsyncTokenPtr Super_CuentaDeposito::getCuentaDeposito(const platform::model::Value& arg1,
    const platform::model::Value& arg2, const platform::model::Value& arg3, const platform::model::Value& arg4)
{
    return client().send(u"getCuentaDeposito", {arg1, arg2, arg3, arg4});
}

AsyncTokenPtr Super_CuentaDeposito::getCuentaDepositoEmpresaSucursal(
    const QString& arg1, const QString& arg2, const platform::model::Value& arg3)
{
    return client().send(u"getCuentaDepositoEmpresaSucursal", {arg1, arg2, arg3});
}

// The first three arguments are texts; indicador may hold whatever a Value can.
AsyncTokenPtr Super_CuentaDeposito::getCuentaDepositoBancoEmpresa(
    const QString& coBanco, const QString& coEmprsa, const QString& coSucurs, const platform::model::Value& indicador)
{
    return client().send(u"getCuentaDepositoBancoEmpresa", {coBanco, coEmprsa, coSucurs, indicador});
}

// The operation name is spelled with Desposito both here and in the constructor's list; change
// neither alone.
AsyncTokenPtr Super_CuentaDeposito::guardaCuentaDesposito(
    const platform::model::Value& arg1, const platform::model::Value& arg2)
{
    return client().send(u"guardaCuentaDesposito", {arg1, arg2});
}

AsyncTokenPtr Super_CuentaDeposito::actualizaCuentaDesposito(
    const platform::model::Value& arg1, const platform::model::Value& arg2)
{
    return client().send(u"actualizaCuentaDesposito", {arg1, arg2});
}

// Takes the same four Values as getCuentaDeposito but names another operation, so the compiler
// will not notice if the two are mixed up.
AsyncTokenPtr Super_CuentaDeposito::getCuentaDepositoHist(const platform::model::Value& arg1,
    const platform::model::Value& arg2, const platform::model::Value& arg3, const platform::model::Value& arg4)
{
    return client().send(u"getCuentaDepositoHist", {arg1, arg2, arg3, arg4});
}
