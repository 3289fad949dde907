#include "views/capture/ChequeRecord.h"

#include "valueObjects/VOCheques.h"

using platform::model::Value;

namespace {

// JavaScript's substr on the account text: a shorter text gives a shorter or an empty part, never null.
QString part(const QString& text, qsizetype from, qsizetype count)
{
    QString p = text.mid(from, count);
    return p.isNull() ? QStringLiteral("") : p;
}

// A text value, or null for any other kind.
Q_NEVER_INLINE std::optional<QString> optionalText(const Value& value)
{
    if (value.isText())
        return value.toText();
    return std::nullopt;
}

} // namespace

std::shared_ptr<valueObjects::VOCheques> chequeRecord(const Value& datosCheque, bool aprobacionAutomatica)
{
    const QString cuenta = datosCheque.get(u"cuenta").toText();
    const auto text = [&datosCheque](QStringView key) { return optionalText(datosCheque.get(key)); };
    auto c = std::make_shared<valueObjects::VOCheques>();
    c->set_fe_depost_cheq(QStringLiteral(""));
    c->set_nu_serial_cheq(text(u"serial"));
    c->set_nu_relacn_cheq(std::nullopt);
    c->set_nu_dig_ctrl_cta_cheq(part(cuenta, 8, 2));
    c->set_mo_cheq(datosCheque.get(u"monto").toNumber()); // not a number (no data) leaves it at 0
    c->set_tx_devolc_cheq(std::nullopt);
    c->set_nu_cta_cheq(part(cuenta, 10, 10));
    c->set_co_banco(part(cuenta, 0, 4));
    c->set_nu_depost_cheq(std::nullopt);
    c->set_nu_cmc7_orignl(QStringLiteral("000"));
    c->set_co_ofic_cta_cheq(part(cuenta, 4, 4));
    c->set_tx_tipo_cheq(text(u"tx_tipo_cheq"));
    c->set_st_captra_cheq(QStringLiteral("M"));
    c->set_st_cheq(aprobacionAutomatica ? QStringLiteral("3") : QStringLiteral("2"));
    c->set_tx_dna_cheq(text(u"tx_dna_cheq"));
    c->set_st_conclc_cheq(QStringLiteral("0"));
    c->set_st_entrga_cheq(QStringLiteral("0"));
    c->set_co_devolc_cheq(std::nullopt);
    c->set_tx_serial_disco(optionalText(datosCheque.get(u"param").get(u"macAddress")));
    return c;
}
