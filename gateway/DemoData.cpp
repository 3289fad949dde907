/*
 * Fills a new store with related companies, branches, deposit accounts and users. The statements
 * go one by one through an Inserter, which keeps the first error and skips everything after it, so
 * insert can leave the check to the end. Rows written before a failure stay until the caller rolls
 * its transaction back.
 */
#include "DemoData.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include "PasswordHash.h"

using namespace Qt::StringLiterals;

namespace gateway {

namespace {

struct Inserter
{
    QSqlDatabase& db;
    QString error;

    bool run(const QString& sql, const QVariantList& values)
    {
        // Once a statement has failed, nothing more is run, so error keeps the first cause and not
        // one that follows from it.
        if (!error.isEmpty())
            return false;
        QSqlQuery query(db);
        query.prepare(sql);
        // Values are bound to the question marks by position, so each list must follow the order
        // of its SQL text.
        for (const QVariant& value : values)
            query.addBindValue(value);
        if (!query.exec())
            error = query.lastError().text();
        return error.isEmpty();
    }
};

// A null that still carries the string type; it is stored as SQL NULL, where an empty string would
// be stored as text.
const QVariant kNull = QVariant(QMetaType::fromType<QString>());

} // namespace

std::optional<QString> DemoData::insert(QSqlDatabase& db, int passwordIterations)
{
    Inserter in {db, {}};
    const QString banco = QString::fromUtf16(kBanco);

    const QString empresa = u"INSERT INTO empresa (co_emprsa, nb_emprsa, nu_rif_emprsa) VALUES (?, ?, ?)"_s;
    in.run(empresa, {u"0815"_s, u"Distribuidora El Ávila C.A."_s, u"J-30815234-5"_s});
    in.run(empresa, {u"0900"_s, u"Inversiones Sin Sede S.A."_s, u"J-40900111-0"_s});

    const QString sucursal
        = u"INSERT INTO sucursal (co_emprsa, co_sucurs, in_tipo_captra, co_usuar, in_relacn_cheq, fe_regist_usuar,"
          " nb_sucurs, fe_creacn_sucurs, tx_escaner, in_aprobc_automt, co_escaner, nu_rif_sucurs)"
          " VALUES (?, ?, 'M', 'admin', 'N', '2024-01-15', ?, ?, '', ?, '', ?)"_s;
    in.run(sucursal, {u"0815"_s, u"0001"_s, u"Caracas Centro"_s, u"2019-05-02"_s, u"N"_s, u"J-30815234-5"_s});
    in.run(sucursal, {u"0815"_s, u"0002"_s, u"Valencia Norte"_s, u"2020-09-21"_s, u"S"_s, u"J-30815234-5"_s});
    in.run(sucursal, {u"0815"_s, u"0003"_s, u"Maracaibo"_s, u"2023-02-10"_s, u"N"_s, u"J-30815234-5"_s});

    const QString cuenta = u"INSERT INTO cuenta_deposito (nu_cta_depost, tx_alias_cta_depost, co_banco,"
                           " st_cta_depost, co_emprsa, co_sucurs) VALUES (?, ?, ?, 'A', '0815', ?)"_s;
    in.run(cuenta, {u"04570101880000012345"_s, u"Recaudación Caracas"_s, banco, u"0001"_s});
    in.run(cuenta, {u"04570101850000067890"_s, u"Nómina Caracas"_s, banco, u"0001"_s});
    in.run(cuenta, {u"04570210380000024680"_s, u"Recaudación Valencia"_s, banco, u"0002"_s});
    // The bank code differs from the one the users carry, so branch 0003 has no account at their
    // bank.
    in.run(cuenta, {u"04570315190000013579"_s, u"Cuenta cerrada Maracaibo"_s, u"0381"_s, u"0003"_s});

    struct DemoUser
    {
        QString coUsuar;
        QString coEmprsa;
        QString coSucurs;
        QString nbSucurs;
        QString tipo;
        // A QVariant and not a QString, so that it can also hold kNull for a user without an
        // expiry date.
        QVariant expiry;
        QString authorised;
        QString nbContct;
    };
    const QVariant expiry(u"2027-12-31"_s);
    const DemoUser users[] = {
        {u"gerente"_s, u"0815"_s, u"0001"_s, u"Caracas Centro"_s, u"M"_s, expiry, u"S"_s, u"Marta Rivas"_s},
        {u"cajero"_s, u"0815"_s, u"0001"_s, u"Caracas Centro"_s, u"O"_s, expiry, u"S"_s, u"José Pérez"_s},
        {u"cajera"_s, u"0815"_s, u"0002"_s, u"Valencia Norte"_s, u"O"_s, expiry, u"S"_s, u"Ana Núñez"_s},
        {u"sincuenta"_s, u"0815"_s, u"0003"_s, u"Maracaibo"_s, u"O"_s, expiry, u"S"_s, u"Luis Soto"_s},
        {u"sinsucursal"_s, u"0900"_s, u"0001"_s, QString(), u"M"_s, expiry, u"S"_s, u"Eva Lara"_s},
        {u"movil"_s, u"0815"_s, u"0001"_s, u"Caracas Centro"_s, u"O"_s, expiry, u"N"_s, u"Iván Gil"_s},
        {u"sinfecha"_s, u"0815"_s, u"0001"_s, u"Caracas Centro"_s, u"O"_s, kNull, u"S"_s, u"Rosa Díaz"_s},
    };
    const QString usuario
        = u"INSERT INTO usuario (co_usuar, co_banco, st_usuar, fe_regist_usuar, co_sucurs, fe_expirc_clave, nb_sucurs,"
          " co_rol, nb_rol, co_emprsa, in_tipo_usuar, nb_contct, in_dispositivo_autorizado, clave_sal, clave_hash,"
          " clave_iteraciones) VALUES (?, ?, 'A', '2025-03-14 09:30:00', ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"_s;
    for (const DemoUser& user : users) {
        // The derivation runs once for each of the seven users, so the time this takes grows with
        // passwordIterations.
        const PasswordHash hash = PasswordHash::make(QString::fromUtf16(kDemoPassword), passwordIterations);
        // An empty hash means the derivation failed; the user is then not written and the whole
        // insert ends.
        if (hash.hash.isEmpty())
            return u"cannot derive a password hash"_s;
        // The role follows from the type: "M" gives 02 and Gerente, "O" gives 03 and Operador.
        const bool manager = user.tipo == u"M"_s;
        // The branch name is tested with isNull, so the default-made QString() of sinsucursal is
        // stored as NULL.
        in.run(usuario,
            {user.coUsuar, banco, user.coSucurs, user.expiry, user.nbSucurs.isNull() ? kNull : QVariant(user.nbSucurs),
                manager ? u"02"_s : u"03"_s, manager ? u"Gerente"_s : u"Operador"_s, user.coEmprsa, user.tipo,
                user.nbContct, user.authorised, hash.salt, hash.hash, hash.iterations});
    }
    // Reports the first failed statement from any of the groups above.
    if (!in.error.isEmpty())
        return in.error;
    return std::nullopt;
}

} // namespace gateway
