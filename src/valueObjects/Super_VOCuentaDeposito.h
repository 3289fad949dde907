#pragma once

#include "platform/model/RecordFields.h"
#include "platform/model/RecordWith.h"
#include "valueObjects/VOCuentaDepositoEntityMetadata.h"

// clang-format off
#define VOCUENTADEPOSITO_FIELDS(F) \
    F(tx_alias_cta_depost, Text) \
    F(co_banco, Text) \
    F(st_cta_depost, Text) \
    F(co_emprsa, Text) \
    F(nu_cta_depost, Text) \
    F(resultado, Untyped) \
    F(co_sucurs, Text)
// clang-format on

namespace valueObjects {

// One deposit account the company holds at the bank for a branch. Holds the fields and all behaviour; VOCuentaDeposito
// adds the alias.
class Super_VOCuentaDeposito
    : public platform::model::RecordWith<VOCuentaDepositoEntityMetadata, TRUNEL_FIELD_COUNT(VOCUENTADEPOSITO_FIELDS)>
{
public:
    TRUNEL_RECORD_FIELDS(VOCuentaDeposito, VOCUENTADEPOSITO_FIELDS)

protected:
    using RecordWith::RecordWith;
};

} // namespace valueObjects
