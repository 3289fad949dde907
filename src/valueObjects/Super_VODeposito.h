#pragma once

#include "platform/model/RecordFields.h"
#include "platform/model/RecordWith.h"
#include "valueObjects/VODepositoEntityMetadata.h"

// clang-format off
#define VODEPOSITO_FIELDS(F) \
    F(nu_matriz_carga, Text) \
    F(mo_chequs, Number) \
    F(co_usuar, Text) \
    F(ca_chequs, Number) \
    F(nu_cta_depost, Text) \
    F(nu_matriz_transm, Text) \
    F(co_sucurs, Text) \
    F(fe_regist_usuar, Text) \
    F(co_banco, Text) \
    F(fe_carga_depost, Text) \
    F(nu_matriz_relacn, Text) \
    F(co_emprsa, Text) \
    F(resultado, Untyped) \
    F(fe_autorz_depost, Untyped) \
    F(nu_seq_depost, Number)
// clang-format on

namespace valueObjects {

// The deposit header sent to create or update a deposit. Holds the fields and all behaviour; VODeposito adds the alias.
class Super_VODeposito
    : public platform::model::RecordWith<VODepositoEntityMetadata, TRUNEL_FIELD_COUNT(VODEPOSITO_FIELDS)>
{
public:
    TRUNEL_RECORD_FIELDS(VODeposito, VODEPOSITO_FIELDS)

protected:
    using RecordWith::RecordWith;
};

} // namespace valueObjects
