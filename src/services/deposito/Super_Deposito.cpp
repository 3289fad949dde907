/*
 * Builds the calls of the "Deposito" service. The constructor lists the operations with the kind
 * of result each one answers, and every public method packs its arguments in order and hands them
 * to the shared client under its operation's name. That name is written twice, in the list and in
 * the method, and the two have to stay identical. Replies reach the caller through the returned
 * token.
 */
#include "services/deposito/Super_Deposito.h"

#include "platform/remoting/Operation.h"
#include "services/ProxySetup.h"
#include "valueObjects/VODeposito.h"

using platform::remoting::AsyncTokenPtr;
using platform::remoting::ResultElementType;
using platform::remoting::ResultType;
using namespace Qt::StringLiterals;

Super_Deposito::Super_Deposito()
{
    // Done before the client is set up, so the record type's alias exists before a call can carry
    // a VODeposito.
    valueObjects::VODeposito::_initRemoteClassAlias();
    // Only getDeposito answers elements typed as VODeposito; the other replies are plain objects
    // whose fields the caller reads by name, such as nu_seq_depost.
    services::setUpProxyClient(client(), u"Deposito"_s,
        {
            {u"getDeposito"_s, ResultElementType {&valueObjects::VODeposito::recordType()}},
            {u"getDepositosPendientes"_s, ResultType::object()},
            {u"guardaDeposito"_s, ResultType::object()},
            {u"actualizaEncabezado"_s, ResultType::object()},
            {u"actualizaDeposito"_s, ResultType::object()},
            {u"aprobarDeposito"_s, ResultType::object()},
            {u"eliminarDeposito"_s, ResultType::object()},
            {u"recalculaEncabezado"_s, ResultType::object()},
        });
}

void Super_Deposito::preInitializeService()
{
    setDestination(u"Deposito"_s);
}

AsyncTokenPtr Super_Deposito::getDeposito(double arg1, const platform::model::Value& arg2)
{
    return client().send(u"getDeposito", {arg1, arg2});
}

AsyncTokenPtr Super_Deposito::getDepositosPendientes(const platform::model::Value& arg1,
    const platform::model::Value& arg2, const platform::model::Value& arg3, const platform::model::Value& arg4,
    const platform::model::Value& arg5, const platform::model::Value& arg6)
{
    return client().send(u"getDepositosPendientes", {arg1, arg2, arg3, arg4, arg5, arg6});
}

// OpenDeposit uses this while its deposit number is 0, so the header goes out without one and the
// reply has to name it.
AsyncTokenPtr Super_Deposito::guardaDeposito(
    const platform::model::Value& encabezado, const platform::model::Value& parametro)
{
    return client().send(u"guardaDeposito", {encabezado, parametro});
}

// The header must already carry its nu_seq_depost; the reply may name a different deposit, which
// OpenDeposit then adopts.
AsyncTokenPtr Super_Deposito::actualizaEncabezado(
    const platform::model::Value& encabezado, const platform::model::Value& parametro)
{
    return client().send(u"actualizaEncabezado", {encabezado, parametro});
}

AsyncTokenPtr Super_Deposito::actualizaDeposito(
    const platform::model::Value& arg1, const platform::model::Value& arg2, const platform::model::Value& arg3)
{
    return client().send(u"actualizaDeposito", {arg1, arg2, arg3});
}

AsyncTokenPtr Super_Deposito::aprobarDeposito(double arg1, const platform::model::Value& arg2)
{
    return client().send(u"aprobarDeposito", {arg1, arg2});
}

AsyncTokenPtr Super_Deposito::eliminarDeposito(const platform::model::Value& arg1, const platform::model::Value& arg2)
{
    return client().send(u"eliminarDeposito", {arg1, arg2});
}

AsyncTokenPtr Super_Deposito::recalculaEncabezado(
    const platform::model::Value& arg1, const platform::model::Value& arg2)
{
    return client().send(u"recalculaEncabezado", {arg1, arg2});
}
