#pragma once

#include <QString>

#include "platform/model/Value.h"
#include "platform/remoting/AsyncToken.h"
#include "platform/remoting/RemoteObject.h"

// The whole proxy of the gateway service "Deposito": one method per remote operation, each sending its
// arguments unchanged and answering the call's token at once. Only Deposito derives from it.
class Super_Deposito : public platform::remoting::RemoteObject
{
public:
    platform::remoting::AsyncTokenPtr getDeposito(double arg1, const platform::model::Value& arg2);
    platform::remoting::AsyncTokenPtr getDepositosPendientes(const platform::model::Value& arg1,
        const platform::model::Value& arg2, const platform::model::Value& arg3, const platform::model::Value& arg4,
        const platform::model::Value& arg5, const platform::model::Value& arg6);
    platform::remoting::AsyncTokenPtr guardaDeposito(
        const platform::model::Value& encabezado, const platform::model::Value& parametro);
    platform::remoting::AsyncTokenPtr actualizaEncabezado(
        const platform::model::Value& encabezado, const platform::model::Value& parametro);
    platform::remoting::AsyncTokenPtr actualizaDeposito(
        const platform::model::Value& arg1, const platform::model::Value& arg2, const platform::model::Value& arg3);
    platform::remoting::AsyncTokenPtr aprobarDeposito(double arg1, const platform::model::Value& arg2);
    platform::remoting::AsyncTokenPtr eliminarDeposito(
        const platform::model::Value& arg1, const platform::model::Value& arg2);
    platform::remoting::AsyncTokenPtr recalculaEncabezado(
        const platform::model::Value& arg1, const platform::model::Value& arg2);

protected:
    Super_Deposito();

    // Sets the destination.
    void preInitializeService() override;
};
