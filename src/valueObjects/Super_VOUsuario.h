#pragma once

#include "platform/model/RecordFields.h"
#include "platform/model/RecordWith.h"
#include "valueObjects/VOUsuarioEntityMetadata.h"

// clang-format off
#define VOUSUARIO_FIELDS(F) \
    F(st_usuar, Text) \
    F(co_usuar, Text) \
    F(fe_regist_usuar_creo, Text) \
    F(co_contct, Text) \
    F(co_usuar_baja, Text) \
    F(fe_regist_usuar, Text) \
    F(co_sucurs, Text) \
    F(fe_regist_contct, Text) \
    F(ca_intent_fallds, Text) \
    F(fe_expirc_clave, Text) \
    F(nb_sucurs, Text) \
    F(co_rol, Text) \
    F(co_modulo, Text) \
    F(co_usuar_creo, Text) \
    F(co_banco, Text) \
    F(tx_clave, Text) \
    F(co_emprsa, Text) \
    F(tx_salt, Text) \
    F(resultado, Untyped) \
    F(in_tipo_usuar, Text) \
    F(fe_regist_usuar_baja, Text) \
    F(nb_contct, Text) \
    F(fe_baja_usuar, Text) \
    F(nb_rol, Text)
// clang-format on

namespace valueObjects {

// The signed-in user, as the sign-in reply carries it. Holds the fields and all behaviour; VOUsuario adds the alias.
class Super_VOUsuario
    : public platform::model::RecordWith<VOUsuarioEntityMetadata, TRUNEL_FIELD_COUNT(VOUSUARIO_FIELDS)>
{
public:
    TRUNEL_RECORD_FIELDS(VOUsuario, VOUSUARIO_FIELDS)

protected:
    using RecordWith::RecordWith;
};

} // namespace valueObjects
