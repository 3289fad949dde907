#pragma once

#include "platform/model/RecordFields.h"
#include "platform/model/RecordWith.h"
#include "valueObjects/VOChequesEntityMetadata.h"

// clang-format off
#define VOCHEQUES_FIELDS(F) \
    F(st_compsc_cheq, Text) \
    F(nu_seq_cheq, Number) \
    F(nu_relacn_cheq, Text) \
    F(usuario, Untyped) \
    F(st_cheq, Text) \
    F(deposito, Untyped) \
    F(mo_cheq, Number) \
    F(tx_devolc_cheq, Text) \
    F(st_conclc_cheq, Text) \
    F(co_modelo_movil, Text) \
    F(nu_cmc7_orignl, Text) \
    F(co_escaner, Text) \
    F(resultado, Untyped) \
    F(st_captra_cheq, Text) \
    F(tx_serial_disco, Text) \
    F(fe_depost_cheq, Text) \
    F(in_origen_captra, Text) \
    F(nu_serial_cheq, Text) \
    F(nu_dig_ctrl_cta_cheq, Text) \
    F(tx_tipo_cheq, Text) \
    F(tx_dna_cheq, Text) \
    F(nu_cta_cheq, Text) \
    F(st_entrga_cheq, Text) \
    F(relacion, Collection) \
    F(co_banco, Text) \
    F(co_motivo_rechzo, Text) \
    F(nu_depost_cheq, Text) \
    F(fe_digitl_cheq, Text) \
    F(co_ofic_cta_cheq, Text) \
    F(tx_motivo_rechzo, Text) \
    F(nu_seq_depost, Number) \
    F(co_devolc_cheq, Text)
// clang-format on

namespace valueObjects {

// One cheque on its way to the cheque service, with its relation list. Holds the fields and all behaviour; VOCheques
// adds the alias.
class Super_VOCheques
    : public platform::model::RecordWith<VOChequesEntityMetadata, TRUNEL_FIELD_COUNT(VOCHEQUES_FIELDS)>
{
public:
    TRUNEL_RECORD_FIELDS(VOCheques, VOCHEQUES_FIELDS)

    // Registers the cheque-relation record, whose records the relation list holds.
    static void initRemoteClassAliasAllRelated();

protected:
    using RecordWith::RecordWith;
};

} // namespace valueObjects
