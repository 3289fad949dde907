/*
 * Declares the result type of each remote operation to the client, then forwards every call to it
 * by operation name. The constructor does the declaring; the destination is set later, in
 * preInitializeService, once a derived constructor calls initializeService.
 */
#include "services/sucursal/Super_Sucursal.h"

#include "platform/remoting/Operation.h"
#include "services/ProxySetup.h"
#include "valueObjects/VOSucursal.h"

using platform::remoting::AsyncTokenPtr;
using platform::remoting::ResultElementType;
using platform::remoting::ResultType;
using namespace Qt::StringLiterals;

Super_Sucursal::Super_Sucursal()
{
    valueObjects::VOSucursal::_initRemoteClassAlias();
    // Nothing at compile time ties these names to the ones passed to send() below, so a rename has
    // to touch both. Only getSucursalEmpresa declares an element type, VOSucursal's record; the
    // others declare a plain object.
    services::setUpProxyClient(client(), u"Sucursal"_s,
        {
            {u"getSucursal"_s, ResultType::object()},
            {u"getDetalleSucursal"_s, ResultType::object()},
            {u"getSucursalEmpresa"_s, ResultElementType {&valueObjects::VOSucursal::recordType()}},
            {u"getSucursalEmpresaBanco"_s, ResultType::object()},
            {u"guardaSucursal"_s, ResultType::object()},
            {u"actualizaSucursal"_s, ResultType::object()},
        });
}

void Super_Sucursal::preInitializeService()
{
    setDestination(u"Sucursal"_s);
}

AsyncTokenPtr Super_Sucursal::getSucursal(const platform::model::Value& arg1)
{
    return client().send(u"getSucursal", {arg1});
}

AsyncTokenPtr Super_Sucursal::getDetalleSucursal(const platform::model::Value& coEmprsa,
    const platform::model::Value& coSucurs, const platform::model::Value& indicador)
{
    return client().send(u"getDetalleSucursal", {coEmprsa, coSucurs, indicador});
}

// Takes coEmprsa as a QString, where getDetalleSucursal takes a Value.
AsyncTokenPtr Super_Sucursal::getSucursalEmpresa(const QString& coEmprsa, const platform::model::Value& indicador)
{
    return client().send(u"getSucursalEmpresa", {coEmprsa, indicador});
}

AsyncTokenPtr Super_Sucursal::getSucursalEmpresaBanco(
    const platform::model::Value& arg1, const platform::model::Value& arg2, const platform::model::Value& arg3)
{
    return client().send(u"getSucursalEmpresaBanco", {arg1, arg2, arg3});
}

AsyncTokenPtr Super_Sucursal::guardaSucursal(const platform::model::Value& arg1, const platform::model::Value& arg2)
{
    return client().send(u"guardaSucursal", {arg1, arg2});
}

// Has the same signature as guardaSucursal, so only the operation name tells the two calls apart.
AsyncTokenPtr Super_Sucursal::actualizaSucursal(const platform::model::Value& arg1, const platform::model::Value& arg2)
{
    return client().send(u"actualizaSucursal", {arg1, arg2});
}
