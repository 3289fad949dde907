#pragma once

#include <QString>

#include "platform/model/Value.h"
#include "platform/remoting/AsyncToken.h"
#include "platform/remoting/RemoteObject.h"

// The whole proxy of the gateway service "CuentaDeposito": one method per remote operation, each sending its
// arguments unchanged and answering the call's token at once. Only CuentaDeposito derives from it.
class Super_CuentaDeposito : public platform::remoting::RemoteObject
{
public:
    platform::remoting::AsyncTokenPtr getCuentaDeposito(const platform::model::Value& arg1,
        const platform::model::Value& arg2, const platform::model::Value& arg3, const platform::model::Value& arg4);
    platform::remoting::AsyncTokenPtr getCuentaDepositoEmpresaSucursal(
        const QString& arg1, const QString& arg2, const platform::model::Value& arg3);
    platform::remoting::AsyncTokenPtr getCuentaDepositoBancoEmpresa(const QString& coBanco, const QString& coEmprsa,
        const QString& coSucurs, const platform::model::Value& indicador);
    platform::remoting::AsyncTokenPtr guardaCuentaDesposito(
        const platform::model::Value& arg1, const platform::model::Value& arg2);
    platform::remoting::AsyncTokenPtr actualizaCuentaDesposito(
        const platform::model::Value& arg1, const platform::model::Value& arg2);
    platform::remoting::AsyncTokenPtr getCuentaDepositoHist(const platform::model::Value& arg1,
        const platform::model::Value& arg2, const platform::model::Value& arg3, const platform::model::Value& arg4);

protected:
    Super_CuentaDeposito();

    // Sets the destination.
    void preInitializeService() override;
};
