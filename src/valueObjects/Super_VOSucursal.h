#pragma once

#include "platform/model/RecordFields.h"
#include "platform/model/RecordWith.h"
#include "valueObjects/VOSucursalEntityMetadata.h"

// clang-format off
#define VOSUCURSAL_FIELDS(F) \
    F(in_tipo_captra, Text) \
    F(co_usuar, Text) \
    F(in_relacn_cheq, Text) \
    F(co_sucurs, Text) \
    F(fe_regist_usuar, Text) \
    F(nb_sucurs, Text) \
    F(fe_creacn_sucurs, Text) \
    F(tx_escaner, Text) \
    F(co_emprsa, Text) \
    F(in_aprobc_automt, Text) \
    F(co_escaner, Text) \
    F(nu_rif_sucurs, Text) \
    F(resultado, Untyped)
// clang-format on

namespace valueObjects {

// One branch of the user's company. Holds the fields and all behaviour; VOSucursal adds the alias.
class Super_VOSucursal
    : public platform::model::RecordWith<VOSucursalEntityMetadata, TRUNEL_FIELD_COUNT(VOSUCURSAL_FIELDS)>
{
public:
    TRUNEL_RECORD_FIELDS(VOSucursal, VOSUCURSAL_FIELDS)

protected:
    using RecordWith::RecordWith;
};

} // namespace valueObjects
