/*
 * Converts between database rows and the values that travel in messages. Incoming records are read
 * through member(), with text() and number() accepting a value only if it already has that type;
 * texts() uses the first two to build store columns. Outgoing rows go through typed(), which lays
 * out the members from recordMembers() and fills them by fromVariant(). An absent or unsuitable
 * value becomes an empty optional or a null, not an error.
 */
#include "WireValues.h"

#include <algorithm>
#include <cmath>
#include <map>

#include <QByteArray>

#include "platform/model/RecordBase.h"

using platform::model::Value;
using platform::model::ValueObject;
using namespace Qt::StringLiterals;

namespace gateway {

Value WireValues::member(const Value& value, QStringView name)
{
    if (value.isObject())
        return value.get(name);
    // A record keeps its fields by position, so the name is first looked up in its class. An
    // unknown name, like a value of any other kind, ends in the default Value below.
    if (const auto record = value.asRecord()) {
        const int index = record->recordClass().indexOf(name);
        if (index >= 0)
            return record->fieldValue(static_cast<std::size_t>(index));
    }
    return {};
}

bool WireValues::isObjectLike(const Value& value)
{
    return value.isObject() || value.isRecord();
}

std::optional<QString> WireValues::text(const Value& value)
{
    if (const QString* s = value.textIf())
        return *s;
    return std::nullopt;
}

std::optional<double> WireValues::number(const Value& value)
{
    // NaN counts as no number, so callers need not test for it; infinity passes.
    if (value.isNumber() && !std::isnan(value.toNumber()))
        return value.toNumber();
    return std::nullopt;
}

Value WireValues::fromVariant(const QVariant& value)
{
    // Must come before the switch: a null of a numeric type still has that type and would go out
    // as 0.
    if (value.isNull())
        return Value::null();
    switch (value.typeId()) {
    case QMetaType::QByteArray:
        return Value::bytes(value.toByteArray());
    case QMetaType::Double:
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return Value(value.toDouble());
    case QMetaType::Bool:
        return Value(value.toBool());
    default:
        // Other types, such as dates, go out in their text form.
        return Value(value.toString());
    }
}

const std::vector<QString>& WireValues::recordMembers(const QString& alias)
{
    // Built once, on the first call, and kept for the life of the process, as is the empty list,
    // so the returned references stay valid. Aliases match exactly, with case.
    static const std::map<QString, std::vector<QString>> members {
        {u"VOUsuario"_s,
            {u"st_usuar"_s, u"co_usuar"_s, u"fe_regist_usuar_creo"_s, u"co_contct"_s, u"co_usuar_baja"_s,
                u"fe_regist_usuar"_s, u"co_sucurs"_s, u"fe_regist_contct"_s, u"ca_intent_fallds"_s,
                u"fe_expirc_clave"_s, u"nb_sucurs"_s, u"co_rol"_s, u"co_modulo"_s, u"co_usuar_creo"_s, u"co_banco"_s,
                u"tx_clave"_s, u"co_emprsa"_s, u"tx_salt"_s, u"resultado"_s, u"in_tipo_usuar"_s,
                u"fe_regist_usuar_baja"_s, u"nb_contct"_s, u"fe_baja_usuar"_s, u"nb_rol"_s}},
        {u"VOSucursal"_s,
            {u"in_tipo_captra"_s, u"co_usuar"_s, u"in_relacn_cheq"_s, u"co_sucurs"_s, u"fe_regist_usuar"_s,
                u"nb_sucurs"_s, u"fe_creacn_sucurs"_s, u"tx_escaner"_s, u"co_emprsa"_s, u"in_aprobc_automt"_s,
                u"co_escaner"_s, u"nu_rif_sucurs"_s, u"resultado"_s}},
        {u"VOCuentaDeposito"_s,
            {u"tx_alias_cta_depost"_s, u"co_banco"_s, u"st_cta_depost"_s, u"co_emprsa"_s, u"nu_cta_depost"_s,
                u"resultado"_s, u"co_sucurs"_s}},
        {u"VODeposito"_s,
            {u"nu_matriz_carga"_s, u"mo_chequs"_s, u"co_usuar"_s, u"ca_chequs"_s, u"nu_cta_depost"_s,
                u"nu_matriz_transm"_s, u"co_sucurs"_s, u"fe_regist_usuar"_s, u"co_banco"_s, u"fe_carga_depost"_s,
                u"nu_matriz_relacn"_s, u"co_emprsa"_s, u"resultado"_s, u"fe_autorz_depost"_s, u"nu_seq_depost"_s}},
        {u"VOCheques"_s,
            {u"st_compsc_cheq"_s, u"nu_seq_cheq"_s, u"nu_relacn_cheq"_s, u"usuario"_s, u"st_cheq"_s, u"deposito"_s,
                u"mo_cheq"_s, u"tx_devolc_cheq"_s, u"st_conclc_cheq"_s, u"co_modelo_movil"_s, u"nu_cmc7_orignl"_s,
                u"co_escaner"_s, u"resultado"_s, u"st_captra_cheq"_s, u"tx_serial_disco"_s, u"fe_depost_cheq"_s,
                u"in_origen_captra"_s, u"nu_serial_cheq"_s, u"nu_dig_ctrl_cta_cheq"_s, u"tx_tipo_cheq"_s,
                u"tx_dna_cheq"_s, u"nu_cta_cheq"_s, u"st_entrga_cheq"_s, u"relacion"_s, u"co_banco"_s,
                u"co_motivo_rechzo"_s, u"nu_depost_cheq"_s, u"fe_digitl_cheq"_s, u"co_ofic_cta_cheq"_s,
                u"tx_motivo_rechzo"_s, u"nu_seq_depost"_s, u"co_devolc_cheq"_s}},
    };
    static const std::vector<QString> none;
    const auto found = members.find(alias);
    return found == members.end() ? none : found->second;
}

Value WireValues::typed(const QString& alias, const GatewayStore::Row& row)
{
    auto object = std::make_shared<ValueObject>(alias);
    const std::vector<QString>& members = recordMembers(alias);
    object->reserve(std::max(row.size(), members.size()));
    // Nulls go in first to fix the member order; the row then fills those it has. A row with only
    // co_banco for VOCuentaDeposito still gives 7 members, 6 of them null.
    for (const QString& name : members)
        object->insert(name, Value::null());
    for (const auto& [name, value] : row)
        object->insert(name, fromVariant(value));
    return Value(object);
}

GatewayStore::Row WireValues::texts(const Value& record, const std::vector<QString>& names)
{
    GatewayStore::Row row;
    row.reserve(names.size());
    for (const QString& name : names) {
        const auto value = text(member(record, name));
        // A missing member still gets its column, so the row has one entry per name, in the order
        // asked. A number is not turned into text but gives null too.
        row.emplace_back(name, value ? QVariant(*value) : QVariant(QMetaType::fromType<QString>()));
    }
    return row;
}

} // namespace gateway
