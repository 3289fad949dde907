/*
 * Declares the calls made through Cheques and the construction steps that class builds on.
 * Parameters typed double or QString need a definite number or text, while Value parameters are
 * passed on whatever they hold. The type of a reply is not visible in these signatures: the
 * operations list in the constructor fixes it.
 */
#pragma once

#include <memory>

#include <QString>

#include "platform/model/Value.h"
#include "platform/remoting/AsyncToken.h"
#include "platform/remoting/RemoteObject.h"

namespace valueObjects {
// The declaration is enough here because shared_ptr may name an incomplete type; code that creates
// a cheque record needs the full class.
class VOCheques;
} // namespace valueObjects

// The whole proxy of the gateway service "Cheques": one method per remote operation, each sending its
// arguments unchanged and answering the call's token at once. Only Cheques derives from it.
class Super_Cheques : public platform::remoting::RemoteObject
{
public:
    // The reply's elements are declared as VOCheques records.
    platform::remoting::AsyncTokenPtr getCheque(double arg1, const QString& arg2, const platform::model::Value& arg3);
    // The reply is declared as a valueObjects::Array record, unlike that of getCheque.
    platform::remoting::AsyncTokenPtr getChequeTodo(const QString& arg1, const QString& arg2, const QString& arg3,
        const QString& arg4, const platform::model::Value& arg5, const QString& arg6, const QString& arg7,
        const QString& arg8);
    // Takes the record itself, where actualizaCheque takes two Values.
    platform::remoting::AsyncTokenPtr guardaCheque(const std::shared_ptr<valueObjects::VOCheques>& cheque,
        const platform::model::Value& imagenAnverso, const platform::model::Value& imagenReverso,
        const QString& parametro);
    platform::remoting::AsyncTokenPtr actualizaCheque(
        const platform::model::Value& arg1, const platform::model::Value& arg2);
    platform::remoting::AsyncTokenPtr actualizaChequeDeposito(double arg1, const platform::model::Value& arg2);
    platform::remoting::AsyncTokenPtr eliminarCheque(double arg1, const platform::model::Value& arg2);
    platform::remoting::AsyncTokenPtr actualizaEstatusCheque(const platform::model::Value& arg1,
        const platform::model::Value& arg2, const platform::model::Value& arg3, const platform::model::Value& arg4,
        const platform::model::Value& arg5, const platform::model::Value& arg6);
    platform::remoting::AsyncTokenPtr getImagen(double arg1, const platform::model::Value& arg2);
    platform::remoting::AsyncTokenPtr SaveAsJPEG(const platform::model::Value& arg1);
    platform::remoting::AsyncTokenPtr actualizaRelacion(
        const platform::model::Value& arg1, const platform::model::Value& arg2, const platform::model::Value& arg3);
    platform::remoting::AsyncTokenPtr getDatos();
    platform::remoting::AsyncTokenPtr getChequeTotales(const platform::model::Value& arg1,
        const platform::model::Value& arg2, const platform::model::Value& arg3, const platform::model::Value& arg4,
        const platform::model::Value& arg5, const platform::model::Value& arg6, const platform::model::Value& arg7,
        const platform::model::Value& arg8);
    // Only a Boolean false in the reply clears the cheque, so test for exactly that and not for an
    // empty or null reply.
    platform::remoting::AsyncTokenPtr validaCheque(const std::shared_ptr<valueObjects::VOCheques>& cheque);

protected:
    // Leaves the destination unset; the derived constructor has to call initializeService, as
    // Cheques does.
    Super_Cheques();

    // Sets the destination.
    void preInitializeService() override;
};
