/*
 * Builds the calls of the "MyLogin" service: the constructor lists the operations with their
 * result kinds, and each method sends its arguments in order under the matching name. A name
 * changed in one place has to be changed in the other.
 */
#include "services/mylogin/Super_MyLogin.h"

#include "platform/remoting/Operation.h"
#include "services/ProxySetup.h"
#include "valueObjects/VOUsuario.h"

using platform::remoting::AsyncTokenPtr;
using platform::remoting::ResultElementType;
using platform::remoting::ResultType;
using namespace Qt::StringLiterals;

Super_MyLogin::Super_MyLogin()
{
    // authenticateUser is the only operation whose reply becomes a typed record, one VOUsuario;
    // the others answer plain objects.
    services::setUpProxyClient(client(), u"MyLogin"_s,
        {
            {u"crearUsuario"_s, ResultType::object()},
            {u"getSession"_s, ResultType::object()},
            {u"logoutUser"_s, ResultType::object()},
            {u"authenticateUser"_s, ResultType::record(valueObjects::VOUsuario::recordType())},
        });
}

void Super_MyLogin::preInitializeService()
{
    setDestination(u"MyLogin"_s);
}

AsyncTokenPtr Super_MyLogin::crearUsuario(const platform::model::Value& arg1, const platform::model::Value& arg2)
{
    return client().send(u"crearUsuario", {arg1, arg2});
}

AsyncTokenPtr Super_MyLogin::getSession(const platform::model::Value& arg1)
{
    return client().send(u"getSession", {arg1});
}

AsyncTokenPtr Super_MyLogin::logoutUser(const platform::model::Value& usuario)
{
    return client().send(u"logoutUser", {usuario});
}

// The arguments travel by position, so user, password and bank must keep this order.
AsyncTokenPtr Super_MyLogin::authenticateUser(const QString& usuario, const QString& clave, const QString& banco)
{
    return client().send(u"authenticateUser", {usuario, clave, banco});
}
