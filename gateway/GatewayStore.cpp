/*
 * Keeps companies, users, sessions, deposits and cheques in one SQLite database, on a connection
 * that each store object names for itself. open() must succeed before the other calls: it creates
 * or recognises the schema, and on a new file also puts in the demo data. The sign-in, session,
 * branch and account lookups reuse prepared statements kept by their SQL text, while deposits and
 * cheques use a query of their own per call. Both kinds hand back rows as ordered name and value
 * pairs. A failed statement generally leaves its text in m_lastError and reaches the caller as a
 * Failure, an empty optional or a Failed outcome, apart from the ordinary answer "nothing found".
 */
#include "GatewayStore.h"

#include <QFile>
#include <QRandomGenerator>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>

#include "DemoData.h"

using namespace Qt::StringLiterals;

namespace gateway {

namespace {

// Written to the file's user_version once the schema stands. It must not be 0, which is what
// SQLite reports for a file that was never set up. open() refuses a file with another number, so
// raising this needs a migration step there.
constexpr int kSchemaVersion = 1;

// The query must already stand on a row, after a successful next(). Pairs come out in the order of
// the SELECT list, and the values are copies that outlive the reset done by Finish.
GatewayStore::Row rowOf(const QSqlQuery& query)
{
    const QSqlRecord record = query.record();
    GatewayStore::Row row;
    row.reserve(static_cast<std::size_t>(record.count()));
    for (int i = 0; i < record.count(); ++i)
        row.emplace_back(record.fieldName(i), query.value(i));
    return row;
}

// Resets a kept statement once it has been read, so that it holds no lock on the store.
struct Finish
{
    QSqlQuery& query;
    ~Finish() { query.finish(); }
};

// Linear search in which the first of two equal names wins. A name the row lacks gives a typed
// null, which is bound as SQL NULL, so a field left out by the caller is stored as NULL instead of
// failing the statement.
QVariant valueIn(const GatewayStore::Row& row, const QString& name)
{
    for (const auto& [key, value] : row) {
        if (key == name)
            return value;
    }
    return QVariant(QMetaType::fromType<QString>()); // null text
}

// Three gives "?, ?, ?"; zero gives an empty text.
QString placeholders(std::size_t n)
{
    QStringList marks;
    for (std::size_t i = 0; i < n; ++i)
        marks << u"?"_s;
    return marks.join(u", "_s);
}

} // namespace

// The single list behind the cheque table's text columns, the INSERT and the SELECT of cheques().
// The names are pasted into SQL, so they must stay plain column names fixed in the code. Adding
// one changes the schema, and a file already set up does not gain the column by itself.
const std::vector<QString>& GatewayStore::chequeTextFields()
{
    static const std::vector<QString> fields {
        u"st_compsc_cheq"_s,
        u"nu_relacn_cheq"_s,
        u"st_cheq"_s,
        u"tx_devolc_cheq"_s,
        u"st_conclc_cheq"_s,
        u"co_modelo_movil"_s,
        u"nu_cmc7_orignl"_s,
        u"co_escaner"_s,
        u"st_captra_cheq"_s,
        u"tx_serial_disco"_s,
        u"fe_depost_cheq"_s,
        u"in_origen_captra"_s,
        u"nu_serial_cheq"_s,
        u"nu_dig_ctrl_cta_cheq"_s,
        u"tx_tipo_cheq"_s,
        u"tx_dna_cheq"_s,
        u"nu_cta_cheq"_s,
        u"st_entrga_cheq"_s,
        u"co_banco"_s,
        u"co_motivo_rechzo"_s,
        u"nu_depost_cheq"_s,
        u"fe_digitl_cheq"_s,
        u"co_ofic_cta_cheq"_s,
        u"tx_motivo_rechzo"_s,
        u"co_devolc_cheq"_s,
    };
    return fields;
}

// Drives the table definition, the INSERT and the UPDATE of a deposit. deposits() spells out its
// own column list, so a field added here has to be added there too if it is to be read back.
const std::vector<QString>& GatewayStore::depositTextFields()
{
    static const std::vector<QString> fields {
        u"nu_matriz_carga"_s,
        u"co_usuar"_s,
        u"nu_cta_depost"_s,
        u"nu_matriz_transm"_s,
        u"co_sucurs"_s,
        u"fe_regist_usuar"_s,
        u"co_banco"_s,
        u"fe_carga_depost"_s,
        u"nu_matriz_relacn"_s,
        u"co_emprsa"_s,
    };
    return fields;
}

// Qt wants no query or handle left on a connection when it is removed. So the kept statements go
// first, then m_db is replaced by an empty handle, and only then is the name removed. An empty
// name means open() never got as far as adding a connection.
GatewayStore::~GatewayStore()
{
    m_statements.clear(); // before their connection goes
    if (m_connectionName.isEmpty())
        return;
    m_db.close();
    m_db = QSqlDatabase();
    QSqlDatabase::removeDatabase(m_connectionName);
}

// Reads the other way round from a bool: an empty result is success, so callers write "if (auto
// failure = run(query))" and return what it holds.
std::optional<platform::remoting::Failure> GatewayStore::run(QSqlQuery& query)
{
    if (query.exec())
        return std::nullopt;
    m_lastError = query.lastError().text();
    return platform::remoting::Failure {m_lastError};
}

// Takes kept and one-off queries alike. No matching row is a success with an empty vector.
GatewayStore::Result<std::vector<GatewayStore::Row>> GatewayStore::rows(QSqlQuery& query)
{
    // Declared before the run, so that the statement is reset on the failing path as well.
    const Finish finish {query};
    if (auto failure = run(query))
        return *failure;
    std::vector<Row> out;
    const QSqlRecord record = query.record(); // the column names, once for all rows
    while (query.next()) {
        Row row;
        row.reserve(static_cast<std::size_t>(record.count()));
        for (int i = 0; i < record.count(); ++i)
            row.emplace_back(record.fieldName(i), query.value(i));
        out.push_back(std::move(row));
    }
    return out;
}

// Hands out one shared statement per SQL text, so a caller has to finish reading it before the
// same text is asked for again. The values are bound by position from 0 and must match the
// question marks in number and order; each call overwrites the bindings of the one before. The
// query lives behind a pointer, so the reference holds when further statements are added.
QSqlQuery& GatewayStore::statement(const QString& sql, std::initializer_list<QVariant> values)
{
    std::unique_ptr<QSqlQuery>& kept = m_statements[sql];
    if (!kept) {
        kept = std::make_unique<QSqlQuery>(m_db);
        // Rows are read once from first to last, so the driver need not cache them. This has to be
        // set before the statement runs.
        kept->setForwardOnly(true);
        kept->prepare(sql); // a statement that cannot be prepared fails when it runs, with the reason
    }
    int position = 0;
    for (const QVariant& value : values)
        kept->bindValue(position++, value);
    return *kept;
}

bool GatewayStore::exec(const QString& sql)
{
    QSqlQuery query(m_db);
    if (!query.exec(sql)) {
        m_lastError = query.lastError().text();
        return false;
    }
    return true;
}

// An empty result means the store is ready. A non-empty connection name marks the store as opened,
// so a second call is turned down before it touches the connection in use.
std::optional<QString> GatewayStore::open(const QString& path, int passwordIterations)
{
    if (!m_connectionName.isEmpty())
        return u"the store is already open"_s;
    // Sixteen hex digits, padded with zeros, so 255 would end the name in 00000000000000ff. Qt's
    // connection names are global to the process, and a random one lets several stores live side
    // by side.
    m_connectionName = u"trunel-gateway-%1"_s.arg(QRandomGenerator::global()->generate64(), 16, 16, QChar(u'0'));
    m_db = QSqlDatabase::addDatabase(u"QSQLITE"_s, m_connectionName);
    if (!m_db.isValid())
        return u"the SQLite driver is not available"_s;
    // SQLite gives its journal the mode of the database file: make the file, owner only, first.
    QFile file(path);
    // NewOnly makes the open fail if the file has appeared since the check. The empty file made
    // here is a valid SQLite database whose version reads 0, so it takes the set-up path below.
    if (!file.exists() && !file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return u"cannot create %1: %2"_s.arg(path, file.errorString());
    file.close();
    if (!file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        return u"cannot restrict %1 to its owner: %2"_s.arg(path, file.errorString());
    // Side files left by an earlier run keep the mode they had, so they are narrowed as well
    // before SQLite opens them.
    for (const QString& suffix : {u"-journal"_s, u"-wal"_s, u"-shm"_s}) {
        if (QFile::exists(path + suffix))
            QFile::setPermissions(path + suffix, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }
    m_db.setDatabaseName(path);
    if (!m_db.open())
        return m_db.lastError().text();
    // SQLite keeps this setting per connection, and it has no effect inside a transaction, so it
    // comes before the set-up begins. Without it the REFERENCES clauses would not be enforced.
    if (!exec(u"PRAGMA foreign_keys = ON"_s))
        return m_lastError;

    QSqlQuery version(m_db);
    if (!version.exec(u"PRAGMA user_version"_s) || !version.next())
        return version.lastError().text();
    const int found = version.value(0).toInt();
    // Ends the read, so that this statement is not still active during the transaction.
    version.finish();
    if (found == kSchemaVersion)
        return std::nullopt;
    if (found != 0)
        return u"unknown store version %1 in %2"_s.arg(found).arg(path);

    // Schema, demo data and version number are committed together. If a step fails, the rollback
    // leaves version 0 and no half-made tables, and the next start can set the file up again.
    if (!m_db.transaction())
        return m_db.lastError().text();
    if (auto error = createSchema()) {
        m_db.rollback();
        return error;
    }
    if (auto error = DemoData::insert(m_db, passwordIterations)) {
        m_db.rollback();
        return error;
    }
    if (!exec(u"PRAGMA user_version = %1"_s.arg(kSchemaVersion)) || !m_db.commit()) {
        m_db.rollback();
        return m_lastError.isEmpty() ? m_db.lastError().text() : m_lastError;
    }
    return std::nullopt;
}

// Runs inside the transaction of open(), which rolls back on an error text. The variable columns
// come from the two field lists, each as nullable TEXT.
std::optional<QString> GatewayStore::createSchema()
{
    QStringList chequeColumns;
    for (const QString& field : chequeTextFields())
        chequeColumns << field + u" TEXT"_s;
    QStringList depositColumns;
    for (const QString& field : depositTextFields())
        depositColumns << field + u" TEXT"_s;

    // Run in this order, with each table after the ones it refers to. AUTOINCREMENT keeps a
    // deposit or cheque number from being given out twice, even after a row is deleted. The index
    // covers the five columns that chequeOnFile() compares.
    const QStringList statements {
        u"CREATE TABLE empresa (co_emprsa TEXT PRIMARY KEY, nb_emprsa TEXT NOT NULL, nu_rif_emprsa TEXT)"_s,
        u"CREATE TABLE sucursal (co_emprsa TEXT NOT NULL REFERENCES empresa(co_emprsa), co_sucurs TEXT NOT NULL,"
        " in_tipo_captra TEXT, co_usuar TEXT, in_relacn_cheq TEXT, fe_regist_usuar TEXT, nb_sucurs TEXT NOT NULL,"
        " fe_creacn_sucurs TEXT, tx_escaner TEXT, in_aprobc_automt TEXT NOT NULL, co_escaner TEXT,"
        " nu_rif_sucurs TEXT, PRIMARY KEY (co_emprsa, co_sucurs))"_s,
        u"CREATE TABLE cuenta_deposito (nu_cta_depost TEXT PRIMARY KEY, tx_alias_cta_depost TEXT,"
        " co_banco TEXT NOT NULL, st_cta_depost TEXT NOT NULL, co_emprsa TEXT NOT NULL, co_sucurs TEXT NOT NULL,"
        " FOREIGN KEY (co_emprsa, co_sucurs) REFERENCES sucursal(co_emprsa, co_sucurs))"_s,
        u"CREATE TABLE usuario (co_usuar TEXT PRIMARY KEY, co_banco TEXT NOT NULL, st_usuar TEXT NOT NULL,"
        " fe_regist_usuar TEXT, co_sucurs TEXT, fe_expirc_clave TEXT, nb_sucurs TEXT, co_rol TEXT, nb_rol TEXT,"
        " co_emprsa TEXT NOT NULL REFERENCES empresa(co_emprsa), in_tipo_usuar TEXT NOT NULL, nb_contct TEXT,"
        " in_dispositivo_autorizado TEXT NOT NULL, clave_sal BLOB NOT NULL, clave_hash BLOB NOT NULL,"
        " clave_iteraciones INTEGER NOT NULL)"_s,
        u"CREATE TABLE sesion (co_usuar TEXT PRIMARY KEY REFERENCES usuario(co_usuar), token TEXT NOT NULL,"
        " inicio_ms INTEGER NOT NULL)"_s,
        u"CREATE TABLE deposito (nu_seq_depost INTEGER PRIMARY KEY AUTOINCREMENT, st_depost TEXT NOT NULL,"
        " mo_chequs REAL NOT NULL, ca_chequs REAL NOT NULL, %1, creado_ms INTEGER NOT NULL,"
        " actualizado_ms INTEGER NOT NULL)"_s.arg(depositColumns.join(u", "_s)),
        u"CREATE TABLE cheque (nu_seq_cheq INTEGER PRIMARY KEY AUTOINCREMENT,"
        " nu_seq_depost INTEGER NOT NULL REFERENCES deposito(nu_seq_depost), mo_cheq REAL NOT NULL, %1,"
        " img_anverso BLOB NOT NULL, img_reverso BLOB NOT NULL)"_s.arg(chequeColumns.join(u", "_s)),
        u"CREATE INDEX cheque_cuenta_serial ON cheque (co_banco, co_ofic_cta_cheq, nu_dig_ctrl_cta_cheq,"
        " nu_cta_cheq, nu_serial_cheq)"_s,
    };
    for (const QString& sql : statements) {
        if (!exec(sql))
            return m_lastError;
    }
    return std::nullopt;
}

// Three answers: a Failure when the statement fails, an empty optional when the name is not on
// file, else the user. The password parts and the device flag go into their own members, and the
// remaining columns form the reply in SELECT order.
GatewayStore::Result<std::optional<GatewayStore::User>> GatewayStore::findUser(const QString& coUsuar)
{
    QSqlQuery& query
        = statement(u"SELECT st_usuar, co_usuar, fe_regist_usuar, co_sucurs, fe_expirc_clave, nb_sucurs, co_rol,"
                    " co_banco, co_emprsa, in_tipo_usuar, nb_contct, nb_rol, in_dispositivo_autorizado, clave_sal,"
                    " clave_hash, clave_iteraciones FROM usuario WHERE co_usuar = ?"_s,
            {coUsuar});
    const Finish finish {query};
    if (auto failure = run(query))
        return *failure;
    if (!query.next())
        return std::optional<User>();
    User user;
    user.coUsuar = query.value(u"co_usuar"_s).toString();
    user.coBanco = query.value(u"co_banco"_s).toString();
    user.deviceAuthorised = query.value(u"in_dispositivo_autorizado"_s).toString() == u"S"_s;
    user.password = {query.value(u"clave_sal"_s).toByteArray(), query.value(u"clave_hash"_s).toByteArray(),
        query.value(u"clave_iteraciones"_s).toInt()};
    const QSqlRecord record = query.record();
    for (int i = 0; i < record.count(); ++i) {
        const QString name = record.fieldName(i);
        // The test is on the start of the name: clave_hash is held back, while fe_expirc_clave
        // passes. A secret column added to the SELECT needs this prefix or a test of its own.
        if (name == u"in_dispositivo_autorizado"_s || name.startsWith(u"clave_"_s))
            continue; // never leaves the store
        user.reply.emplace_back(name, query.value(i));
    }
    return std::optional(std::move(user));
}

// An expired row counts as no session but stays in the table until it is replaced or deleted.
GatewayStore::Result<bool> GatewayStore::hasActiveSession(const QString& coUsuar, qint64 nowMs, qint64 ttlMs)
{
    QSqlQuery& query = statement(u"SELECT inicio_ms FROM sesion WHERE co_usuar = ?"_s, {coUsuar});
    const Finish finish {query};
    if (auto failure = run(query))
        return *failure;
    if (!query.next())
        return false;
    // The end is exclusive. With a ttl of 1800000 ms, a session begun at 1000000 is active at
    // 2799999 and over at 2800000.
    return nowMs - query.value(0).toLongLong() < ttlMs;
}

// Does not look for a session in force, so a caller that wants to refuse a second sign-in asks
// hasActiveSession() first. The user must be on file, or the foreign key makes the insert fail and
// the result is empty.
std::optional<QString> GatewayStore::openSession(const QString& coUsuar, qint64 nowMs)
{
    QByteArray raw(16, Qt::Uninitialized);
    // Four 32-bit numbers from the system's generator fill the 16 bytes, which become 32 hex
    // characters.
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(raw.data()), 4);
    const QString token = QString::fromLatin1(raw.toHex());
    // co_usuar is the primary key, so REPLACE drops the user's former row: one session per user,
    // and the old token is gone.
    QSqlQuery& query = statement(
        u"INSERT OR REPLACE INTO sesion (co_usuar, token, inicio_ms) VALUES (?, ?, ?)"_s, {coUsuar, token, nowMs});
    const Finish finish {query};
    if (!query.exec()) {
        m_lastError = query.lastError().text();
        return std::nullopt;
    }
    return token;
}

GatewayStore::Result<bool> GatewayStore::closeSession(const QString& coUsuar)
{
    QSqlQuery& query = statement(u"DELETE FROM sesion WHERE co_usuar = ?"_s, {coUsuar});
    const Finish finish {query};
    if (auto failure = run(query))
        return *failure;
    // False means there was no session to close, which is not a failure. The count is read before
    // Finish resets the statement.
    return query.numRowsAffected() > 0;
}

void GatewayStore::closeAllSessions()
{
    exec(u"DELETE FROM sesion"_s);
}

// Sorted as text, so a branch "10" comes before "9". An unknown company gives an empty list.
GatewayStore::Result<std::vector<GatewayStore::Row>> GatewayStore::branches(const QString& coEmprsa)
{
    return rows(statement(u"SELECT in_tipo_captra, co_usuar, in_relacn_cheq, co_sucurs, fe_regist_usuar, nb_sucurs,"
                          " fe_creacn_sucurs, tx_escaner, co_emprsa, in_aprobc_automt, co_escaner, nu_rif_sucurs"
                          " FROM sucursal WHERE co_emprsa = ? ORDER BY co_sucurs"_s,
        {coEmprsa}));
}

GatewayStore::Result<std::optional<GatewayStore::Row>> GatewayStore::branch(
    const QString& coEmprsa, const QString& coSucurs)
{
    QSqlQuery& query
        = statement(u"SELECT in_tipo_captra, co_usuar, in_relacn_cheq, co_sucurs, fe_regist_usuar, nb_sucurs,"
                    " fe_creacn_sucurs, tx_escaner, co_emprsa, in_aprobc_automt, co_escaner, nu_rif_sucurs"
                    " FROM sucursal WHERE co_emprsa = ? AND co_sucurs = ?"_s,
            {coEmprsa, coSucurs});
    const Finish finish {query};
    if (auto failure = run(query))
        return *failure;
    if (!query.next())
        return std::optional<Row>();
    return std::optional(rowOf(query));
}

GatewayStore::Result<std::vector<GatewayStore::Row>> GatewayStore::accounts(
    const QString& coBanco, const QString& coEmprsa, const QString& coSucurs)
{
    return rows(statement(u"SELECT tx_alias_cta_depost, co_banco, st_cta_depost, co_emprsa, nu_cta_depost, co_sucurs"
                          " FROM cuenta_deposito WHERE co_banco = ? AND co_emprsa = ? AND co_sucurs = ?"
                          " ORDER BY nu_cta_depost"_s,
        {coBanco, coEmprsa, coSucurs}));
}

// Matches bank, company and account number only; the account's branch and its state play no part
// in the answer.
GatewayStore::Result<bool> GatewayStore::accountExists(
    const QString& coBanco, const QString& coEmprsa, const QString& nuCtaDepost)
{
    QSqlQuery& query
        = statement(u"SELECT 1 FROM cuenta_deposito WHERE co_banco = ? AND co_emprsa = ? AND nu_cta_depost = ?"_s,
            {coBanco, coEmprsa, nuCtaDepost});
    const Finish finish {query};
    if (auto failure = run(query))
        return *failure;
    return query.next();
}

// A new deposit starts in state A, which depositIsOpen() reads as open, with both times equal.
// Names in texts that are not in depositTextFields() are ignored, and listed ones that are absent
// become NULL.
std::optional<qint64> GatewayStore::createDeposit(const Row& texts, double moChequs, double caChequs, qint64 nowMs)
{
    return insert(u"deposito"_s, {{u"st_depost"_s, u"A"_s}, {u"mo_chequs"_s, moChequs}, {u"ca_chequs"_s, caChequs}},
        depositTextFields(), texts, {{u"creado_ms"_s, nowMs}, {u"actualizado_ms"_s, nowMs}});
}

// Replaces the whole header: a listed field absent from texts is set to NULL, not left as it was.
// creado_ms stays untouched.
GatewayStore::UpdateOutcome GatewayStore::updateDeposit(
    qint64 nuSeqDepost, const Row& texts, double moChequs, double caChequs, qint64 nowMs)
{
    const Result<std::optional<bool>> open = depositIsOpen(nuSeqDepost);
    if (!open.ok())
        return UpdateOutcome::Failed;
    // Two levels: *open tells whether the deposit exists, **open whether it is still in state A.
    // The order matters, since the inner value may be read only once the outer test has passed.
    if (!*open)
        return UpdateOutcome::NotFound;
    if (!**open)
        return UpdateOutcome::Closed;
    QStringList assignments;
    for (const QString& field : depositTextFields())
        assignments << field + u" = ?"_s;
    QSqlQuery query(m_db);
    query.prepare(u"UPDATE deposito SET mo_chequs = ?, ca_chequs = ?, %1, actualizado_ms = ?"
                  " WHERE nu_seq_depost = ? AND st_depost = 'A'"_s.arg(assignments.join(u", "_s)));
    // addBindValue() fills the marks from left to right, so this order has to follow the SQL: the
    // two totals, the fields in list order, the time, then the key.
    query.addBindValue(moChequs);
    query.addBindValue(caChequs);
    for (const QString& field : depositTextFields())
        query.addBindValue(valueIn(texts, field));
    query.addBindValue(nowMs);
    query.addBindValue(nuSeqDepost);
    if (!query.exec()) {
        m_lastError = query.lastError().text();
        return UpdateOutcome::Failed;
    }
    return UpdateOutcome::Updated;
}

// Closing a deposit that is already closed still matches its row and answers true. False covers
// both an unknown number and a failed statement.
bool GatewayStore::closeDeposit(qint64 nuSeqDepost)
{
    QSqlQuery query(m_db);
    query.prepare(u"UPDATE deposito SET st_depost = 'C' WHERE nu_seq_depost = ?"_s);
    query.addBindValue(nuSeqDepost);
    return query.exec() && query.numRowsAffected() > 0;
}

// Empty optional for an unknown number, true for state A, false for any other state.
GatewayStore::Result<std::optional<bool>> GatewayStore::depositIsOpen(qint64 nuSeqDepost)
{
    QSqlQuery query(m_db);
    query.prepare(u"SELECT st_depost FROM deposito WHERE nu_seq_depost = ?"_s);
    query.addBindValue(nuSeqDepost);
    if (auto failure = run(query))
        return *failure;
    if (!query.next())
        return std::optional<bool>();
    return std::optional(query.value(0).toString() == u"A"_s);
}

// The number is the primary key, so the list holds one row or none.
GatewayStore::Result<std::vector<GatewayStore::Row>> GatewayStore::deposits(qint64 nuSeqDepost)
{
    QSqlQuery query(m_db);
    query.prepare(u"SELECT nu_matriz_carga, mo_chequs, co_usuar, ca_chequs, nu_cta_depost, nu_matriz_transm,"
                  " co_sucurs, fe_regist_usuar, co_banco, fe_carga_depost, nu_matriz_relacn, co_emprsa,"
                  " nu_seq_depost FROM deposito WHERE nu_seq_depost = ?"_s);
    query.addBindValue(nuSeqDepost);
    return rows(query);
}

// Does not check that the deposit is open; that is up to the caller. A deposit number that does
// not exist breaks the foreign key, and the result is empty.
std::optional<qint64> GatewayStore::storeCheque(
    qint64 nuSeqDepost, const Row& texts, double moCheq, const QByteArray& front, const QByteArray& back)
{
    return insert(u"cheque"_s, {{u"nu_seq_depost"_s, nuSeqDepost}, {u"mo_cheq"_s, moCheq}}, chequeTextFields(), texts,
        {{u"img_anverso"_s, front}, {u"img_reverso"_s, back}});
}

// Joins the fixed columns, the listed text fields and the trailing columns into one INSERT, and
// returns the new row's number. Table and column names go into the SQL as they are, so they must
// come from the code and not from a request; the values are bound.
std::optional<qint64> GatewayStore::insert(
    const QString& table, const Row& before, const std::vector<QString>& fields, const Row& texts, const Row& after)
{
    // Both lists grow in step, so column i belongs to value i. A cheque has 2 + 25 + 2 = 29 of
    // each, a deposit 3 + 10 + 2 = 15.
    QStringList columns;
    QVariantList values;
    for (const auto& [name, value] : before) {
        columns << name;
        values << value;
    }
    for (const QString& field : fields) {
        columns << field;
        values << valueIn(texts, field);
    }
    for (const auto& [name, value] : after) {
        columns << name;
        values << value;
    }
    QSqlQuery query(m_db);
    query.prepare(u"INSERT INTO %1 (%2) VALUES (%3)"_s.arg(
        table, columns.join(u", "_s), placeholders(static_cast<std::size_t>(columns.size()))));
    for (const QVariant& value : values)
        query.addBindValue(value);
    if (!query.exec()) {
        m_lastError = query.lastError().text();
        return std::nullopt;
    }
    // Both tables have an INTEGER PRIMARY KEY, which SQLite uses as the rowid, so this is
    // nu_seq_depost or nu_seq_cheq.
    return query.lastInsertId().toLongLong();
}

// Looks through the cheques of all deposits, open or closed. The five parts must all be present in
// the key: a missing one is bound as NULL, which equals nothing in SQL, and the answer is then
// false.
GatewayStore::Result<bool> GatewayStore::chequeOnFile(const Row& key)
{
    QSqlQuery query(m_db);
    query.prepare(u"SELECT 1 FROM cheque WHERE co_banco = ? AND co_ofic_cta_cheq = ? AND nu_dig_ctrl_cta_cheq = ?"
                  " AND nu_cta_cheq = ? AND nu_serial_cheq = ? LIMIT 1"_s);
    for (const QString& field :
        {u"co_banco"_s, u"co_ofic_cta_cheq"_s, u"nu_dig_ctrl_cta_cheq"_s, u"nu_cta_cheq"_s, u"nu_serial_cheq"_s})
        query.addBindValue(valueIn(key, field));
    if (auto failure = run(query))
        return *failure;
    return query.next();
}

// In the order the cheques were stored. The two images are left out of the SELECT, so listing a
// deposit does not load them. An unknown deposit and one without cheques both give an empty list.
GatewayStore::Result<std::vector<GatewayStore::Row>> GatewayStore::cheques(qint64 nuSeqDepost)
{
    const auto& fields = chequeTextFields();
    QSqlQuery query(m_db);
    query.prepare(u"SELECT nu_seq_cheq, mo_cheq, nu_seq_depost, %1 FROM cheque WHERE nu_seq_depost = ?"
                  " ORDER BY nu_seq_cheq"_s.arg(QStringList(fields.begin(), fields.end()).join(u", "_s)));
    query.addBindValue(nuSeqDepost);
    return rows(query);
}

} // namespace gateway
