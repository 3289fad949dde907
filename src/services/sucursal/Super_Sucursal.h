#pragma once

#include <QString>

#include "platform/model/Value.h"
#include "platform/remoting/AsyncToken.h"
#include "platform/remoting/RemoteObject.h"

// The whole proxy of the gateway service "Sucursal": one method per remote operation, each sending its
// arguments unchanged and answering the call's token at once. Only Sucursal derives from it.
class Super_Sucursal : public platform::remoting::RemoteObject
{
public:
    platform::remoting::AsyncTokenPtr getSucursal(const platform::model::Value& arg1);
    platform::remoting::AsyncTokenPtr getDetalleSucursal(const platform::model::Value& coEmprsa,
        const platform::model::Value& coSucurs, const platform::model::Value& indicador);
    platform::remoting::AsyncTokenPtr getSucursalEmpresa(
        const QString& coEmprsa, const platform::model::Value& indicador);
    platform::remoting::AsyncTokenPtr getSucursalEmpresaBanco(
        const platform::model::Value& arg1, const platform::model::Value& arg2, const platform::model::Value& arg3);
    platform::remoting::AsyncTokenPtr guardaSucursal(
        const platform::model::Value& arg1, const platform::model::Value& arg2);
    platform::remoting::AsyncTokenPtr actualizaSucursal(
        const platform::model::Value& arg1, const platform::model::Value& arg2);

protected:
    Super_Sucursal();

    // Sets the destination.
    void preInitializeService() override;
};
