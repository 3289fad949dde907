/*
 * Sets up the client for the Cheques service and turns each public method call into one send with
 * the operation's name and its arguments in declared order. The constructor registers the
 * operations together with the type each reply is declared as; the methods hand back the token
 * from send and leave the reply to the caller. The destination is set apart from that, in
 * preInitializeService, which Cheques extends with its own endpoint.
 */
#include "services/cheques/Super_Cheques.h"

#include "platform/remoting/Operation.h"
#include "services/ProxySetup.h"
#include "valueObjects/Array.h"
#include "valueObjects/VOCheques.h"

using platform::remoting::AsyncTokenPtr;
using platform::remoting::ResultElementType;
using platform::remoting::ResultType;
using namespace Qt::StringLiterals;

Super_Cheques::Super_Cheques()
{
    // Done before the client is given the operations, the first of which names VOCheques as its
    // element type.
    valueObjects::VOCheques::_initRemoteClassAlias();
    // Two replies have a specific type: the elements of getCheque are VOCheques records, and
    // getChequeTodo answers an Array record. The others are declared as plain objects, so their
    // callers have to check what they got.
    services::setUpProxyClient(client(), u"Cheques"_s,
        {
            {u"getCheque"_s, ResultElementType {&valueObjects::VOCheques::recordType()}},
            {u"getChequeTodo"_s, ResultType::record(valueObjects::Array::recordType())},
            {u"guardaCheque"_s, ResultType::object()},
            {u"actualizaCheque"_s, ResultType::object()},
            {u"actualizaChequeDeposito"_s, ResultType::object()},
            {u"eliminarCheque"_s, ResultType::object()},
            {u"actualizaEstatusCheque"_s, ResultType::object()},
            {u"getImagen"_s, ResultType::object()},
            {u"SaveAsJPEG"_s, ResultType::object()},
            {u"actualizaRelacion"_s, ResultType::object()},
            {u"getDatos"_s, ResultType::object()},
            {u"getChequeTotales"_s, ResultType::object()},
            // Passed on as it came: only a Boolean false clears a cheque, so a null, a text or an
            // object must not be turned into false on the way.
            {u"validaCheque"_s, ResultType::object()},
        });
}

// Cheques overrides this and calls it first, so the destination is in place before the endpoint is
// changed.
void Super_Cheques::preInitializeService()
{
    setDestination(u"Cheques"_s);
}

AsyncTokenPtr Super_Cheques::getCheque(double arg1, const QString& arg2, const platform::model::Value& arg3)
{
    return client().send(u"getCheque", {arg1, arg2, arg3});
}

// The fifth argument alone is a Value; the rest are texts, and all eight keep their position in
// the list sent.
AsyncTokenPtr Super_Cheques::getChequeTodo(const QString& arg1, const QString& arg2, const QString& arg3,
    const QString& arg4, const platform::model::Value& arg5, const QString& arg6, const QString& arg7,
    const QString& arg8)
{
    return client().send(u"getChequeTodo", {arg1, arg2, arg3, arg4, arg5, arg6, arg7, arg8});
}

// imagenAnverso and imagenReverso travel as Values, with no conversion here, between the cheque
// record and parametro.
AsyncTokenPtr Super_Cheques::guardaCheque(const std::shared_ptr<valueObjects::VOCheques>& cheque,
    const platform::model::Value& imagenAnverso, const platform::model::Value& imagenReverso, const QString& parametro)
{
    return client().send(u"guardaCheque", {cheque, imagenAnverso, imagenReverso, parametro});
}

AsyncTokenPtr Super_Cheques::actualizaCheque(const platform::model::Value& arg1, const platform::model::Value& arg2)
{
    return client().send(u"actualizaCheque", {arg1, arg2});
}

// A caller must have a number ready for arg1; actualizaCheque accepts a Value in that place.
AsyncTokenPtr Super_Cheques::actualizaChequeDeposito(double arg1, const platform::model::Value& arg2)
{
    return client().send(u"actualizaChequeDeposito", {arg1, arg2});
}

AsyncTokenPtr Super_Cheques::eliminarCheque(double arg1, const platform::model::Value& arg2)
{
    return client().send(u"eliminarCheque", {arg1, arg2});
}

AsyncTokenPtr Super_Cheques::actualizaEstatusCheque(const platform::model::Value& arg1,
    const platform::model::Value& arg2, const platform::model::Value& arg3, const platform::model::Value& arg4,
    const platform::model::Value& arg5, const platform::model::Value& arg6)
{
    return client().send(u"actualizaEstatusCheque", {arg1, arg2, arg3, arg4, arg5, arg6});
}

AsyncTokenPtr Super_Cheques::getImagen(double arg1, const platform::model::Value& arg2)
{
    return client().send(u"getImagen", {arg1, arg2});
}

// The capitals are part of the operation name and match the entry in the constructor's list.
AsyncTokenPtr Super_Cheques::SaveAsJPEG(const platform::model::Value& arg1)
{
    return client().send(u"SaveAsJPEG", {arg1});
}

AsyncTokenPtr Super_Cheques::actualizaRelacion(
    const platform::model::Value& arg1, const platform::model::Value& arg2, const platform::model::Value& arg3)
{
    return client().send(u"actualizaRelacion", {arg1, arg2, arg3});
}

// The only operation here that is sent without an argument list.
AsyncTokenPtr Super_Cheques::getDatos()
{
    return client().send(u"getDatos");
}

AsyncTokenPtr Super_Cheques::getChequeTotales(const platform::model::Value& arg1, const platform::model::Value& arg2,
    const platform::model::Value& arg3, const platform::model::Value& arg4, const platform::model::Value& arg5,
    const platform::model::Value& arg6, const platform::model::Value& arg7, const platform::model::Value& arg8)
{
    return client().send(u"getChequeTotales", {arg1, arg2, arg3, arg4, arg5, arg6, arg7, arg8});
}

// Sends the whole record, as guardaCheque does, but with nothing beside it.
AsyncTokenPtr Super_Cheques::validaCheque(const std::shared_ptr<valueObjects::VOCheques>& cheque)
{
    return client().send(u"validaCheque", {cheque});
}
