#pragma once

#include <initializer_list>
#include <memory>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

#include <QByteArray>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariant>

#include "PasswordHash.h"
#include "platform/remoting/Result.h"

namespace gateway {

// The stand-in gateway's SQLite store: users, companies, branches, deposit accounts, sessions,
// deposit headers and cheques with both pictures. Created and filled with the demo data on first
// open. Every statement binds its values; column names come only from the fixed lists below.
// A statement that fails answers its error, never an empty result. The file and its journal are
// readable by their owner only.
class GatewayStore final
{
public:
    template <typename T> using Result = platform::remoting::Result<T>;

    // One row: column names with their values, in the table's column order.
    using Row = std::vector<std::pair<QString, QVariant>>;

    struct User
    {
        QString coUsuar;
        QString coBanco;
        bool deviceAuthorised = true;
        PasswordHash password;
        Row reply; // the columns that go back to the app in the sign-in reply
    };

    enum class UpdateOutcome { Updated, NotFound, Closed, Failed };

    // The text fields of a cheque record that the store keeps, in record order.
    static const std::vector<QString>& chequeTextFields();
    // The text fields of a deposit header that the store keeps, in record order.
    static const std::vector<QString>& depositTextFields();

    GatewayStore() = default;
    ~GatewayStore();
    GatewayStore(const GatewayStore&) = delete;
    GatewayStore& operator=(const GatewayStore&) = delete;

    // Opens (and on first use creates and fills) the database file. The error text when it cannot.
    std::optional<QString> open(const QString& path, int passwordIterations = PasswordHash::kDefaultIterations);
    [[nodiscard]] bool isOpen() const { return m_db.isOpen(); }

    Result<std::optional<User>> findUser(const QString& coUsuar);

    // Sessions: one per user; one older than the time-to-live counts as ended.
    Result<bool> hasActiveSession(const QString& coUsuar, qint64 nowMs, qint64 ttlMs);
    std::optional<QString> openSession(const QString& coUsuar, qint64 nowMs); // the new token
    Result<bool> closeSession(const QString& coUsuar); // whether one was open
    void closeAllSessions();

    Result<std::vector<Row>> branches(const QString& coEmprsa);
    Result<std::optional<Row>> branch(const QString& coEmprsa, const QString& coSucurs);
    Result<std::vector<Row>> accounts(const QString& coBanco, const QString& coEmprsa, const QString& coSucurs);
    Result<bool> accountExists(const QString& coBanco, const QString& coEmprsa, const QString& nuCtaDepost);

    // Deposit headers. `texts` holds depositTextFields() values by name; missing ones are stored as null.
    std::optional<qint64> createDeposit(const Row& texts, double moChequs, double caChequs, qint64 nowMs);
    UpdateOutcome updateDeposit(qint64 nuSeqDepost, const Row& texts, double moChequs, double caChequs, qint64 nowMs);
    bool closeDeposit(qint64 nuSeqDepost);
    Result<std::optional<bool>> depositIsOpen(qint64 nuSeqDepost); // none when there is no such deposit
    Result<std::vector<Row>> deposits(qint64 nuSeqDepost);

    // Cheques. `texts` holds chequeTextFields() values by name.
    std::optional<qint64> storeCheque(
        qint64 nuSeqDepost, const Row& texts, double moCheq, const QByteArray& front, const QByteArray& back);
    Result<bool> chequeOnFile(const Row& key); // by bank, office, check digits, account and serial
    Result<std::vector<Row>> cheques(qint64 nuSeqDepost);

    [[nodiscard]] QString lastError() const { return m_lastError; }

private:
    std::optional<QString> createSchema();
    bool exec(const QString& sql);
    // Runs a prepared statement; its error, kept as the last one, when it fails.
    std::optional<platform::remoting::Failure> run(QSqlQuery& query);
    Result<std::vector<Row>> rows(QSqlQuery& query);
    // Inserts one row; table and column names come only from this class, the values are bound.
    std::optional<qint64> insert(const QString& table, const Row& before, const std::vector<QString>& fields,
        const Row& texts, const Row& after);

    // A statement prepared once and kept for the store's life, its values bound by position on each
    // use: preparing costs more than running one of the small reads. Finish it once read.
    QSqlQuery& statement(const QString& sql, std::initializer_list<QVariant> values);

    QSqlDatabase m_db;
    std::unordered_map<QString, std::unique_ptr<QSqlQuery>> m_statements;
    QString m_connectionName;
    QString m_lastError;
};

} // namespace gateway
