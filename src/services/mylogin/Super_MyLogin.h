#pragma once

#include <QString>

#include "platform/model/Value.h"
#include "platform/remoting/AsyncToken.h"
#include "platform/remoting/RemoteObject.h"

// The whole proxy of the gateway service "MyLogin": one method per remote operation, each sending its
// arguments unchanged and answering the call's token at once. Only MyLogin derives from it.
class Super_MyLogin : public platform::remoting::RemoteObject
{
public:
    platform::remoting::AsyncTokenPtr crearUsuario(
        const platform::model::Value& arg1, const platform::model::Value& arg2);
    platform::remoting::AsyncTokenPtr getSession(const platform::model::Value& arg1);
    platform::remoting::AsyncTokenPtr logoutUser(const platform::model::Value& usuario);
    platform::remoting::AsyncTokenPtr authenticateUser(
        const QString& usuario, const QString& clave, const QString& banco);

protected:
    Super_MyLogin();

    // Sets the destination.
    void preInitializeService() override;
};
