#pragma once

#include "platform/model/RecordFields.h"
#include "platform/model/RecordWith.h"
#include "valueObjects/VORelacionChequeEntityMetadata.h"

// clang-format off
#define VORELACIONCHEQUE_FIELDS(F) \
    F(mo_monto_relacn, Number) \
    F(nu_seq_cheq, Number) \
    F(co_client_relacn, Text) \
    F(tx_factura_relacn, Text) \
    F(nu_consct_relacn, Text)
// clang-format on

namespace valueObjects {

// One entry of a cheque's relation list. Holds the fields and all behaviour; VORelacionCheque adds the alias.
class Super_VORelacionCheque
    : public platform::model::RecordWith<VORelacionChequeEntityMetadata, TRUNEL_FIELD_COUNT(VORELACIONCHEQUE_FIELDS)>
{
public:
    TRUNEL_RECORD_FIELDS(VORelacionCheque, VORELACIONCHEQUE_FIELDS)

protected:
    using RecordWith::RecordWith;
};

} // namespace valueObjects
