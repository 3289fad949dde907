/*
 * Exercises GatewayStore on database files in temporary folders: the demo rows of a new file,
 * password hashes, sessions, deposits, cheques, and opening a file that exists already or cannot
 * be used. The fixture opens a fresh store for each of its tests, so nothing written by one is
 * seen by another. Many reads give a Result that stored() unwraps, and rows are lists of name and
 * value pairs that column() searches. Session times are passed in as numbers and not read from a
 * clock, so expiry is tested without waiting.
 */
#include "GatewayStore.h"

#include <sys/stat.h>

#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "DemoData.h"

using gateway::DemoData;
using gateway::GatewayStore;
using namespace Qt::StringLiterals;

namespace {

// The value of a store call that must not fail.
template <typename T> T stored(gateway::GatewayStore::Result<T> result)
{
    // EXPECT is used because gtest's ASSERT macros need a function that returns void. After a
    // failure the caller therefore goes on with a default T, such as an empty list.
    EXPECT_TRUE(result.ok()) << result.error().toStdString();
    return result.ok() ? std::move(result).value() : T {};
}

// A name the row lacks gives an invalid QVariant. Its isNull() is true as well, so a null check
// alone does not tell an absent column from an empty one.
QVariant column(const GatewayStore::Row& row, const QString& name)
{
    for (const auto& [key, value] : row) {
        if (key == name)
            return value;
    }
    return {};
}

// Only the account varies between deposits. The numbers of a deposit are not part of this row;
// they go to createDeposit() and updateDeposit() as arguments of their own.
GatewayStore::Row depositTexts(const QString& cuenta)
{
    return {{u"co_usuar"_s, u"cajero"_s}, {u"nu_cta_depost"_s, cuenta}, {u"co_banco"_s, u"0457"_s},
        {u"co_emprsa"_s, u"0815"_s}, {u"co_sucurs"_s, u"0001"_s}, {u"nu_matriz_transm"_s, u"mov"_s}};
}

class GatewayStoreTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_path = m_dir.filePath(u"gateway.sqlite"_s);
        auto error = m_store.open(m_path, 1000);
        ASSERT_FALSE(error) << error->toStdString();
    }

    // Members are destroyed in reverse order, so the store goes before the folder that holds its
    // file is removed. Keep m_dir ahead of m_store.
    QTemporaryDir m_dir;
    QString m_path;
    GatewayStore m_store;
};

} // namespace

TEST_F(GatewayStoreTest, StartsWithTheDemoCompanyBranchesAndAccounts)
{
    // The rows are checked by index, so branches() has to return them in a steady order, with 0002
    // second.
    const auto branches = stored(m_store.branches(u"0815"_s));
    ASSERT_EQ(branches.size(), 3u);
    EXPECT_EQ(column(branches[1], u"co_sucurs"_s).toString(), u"0002"_s);
    EXPECT_EQ(column(branches[1], u"in_aprobc_automt"_s).toString(), u"S"_s);
    EXPECT_EQ(column(branches[0], u"in_aprobc_automt"_s).toString(), u"N"_s);
    // An unknown company is not an error: stored() would report a failed Result, so the query must
    // succeed and find no rows.
    EXPECT_TRUE(stored(m_store.branches(u"0900"_s)).empty());

    EXPECT_EQ(stored(m_store.accounts(u"0457"_s, u"0815"_s, u"0001"_s)).size(), 2u);
    EXPECT_EQ(stored(m_store.accounts(u"0457"_s, u"0815"_s, u"0002"_s)).size(), 1u);
    EXPECT_TRUE(stored(m_store.accounts(u"0457"_s, u"0815"_s, u"0003"_s)).empty());
    EXPECT_TRUE(stored(m_store.accountExists(u"0457"_s, u"0815"_s, u"04570101880000012345"_s)));
    // The same account number is found under 0815 just above, so the company has to take part in
    // the lookup.
    EXPECT_FALSE(stored(m_store.accountExists(u"0457"_s, u"0900"_s, u"04570101880000012345"_s)));
}

TEST_F(GatewayStoreTest, KeepsDemoUsersOfEveryKind)
{
    const auto manager = stored(m_store.findUser(u"gerente"_s));
    ASSERT_TRUE(manager);
    EXPECT_EQ(column(manager->reply, u"in_tipo_usuar"_s).toString(), u"M"_s);
    EXPECT_TRUE(manager->deviceAuthorised);
    EXPECT_EQ(column(stored(m_store.findUser(u"cajero"_s))->reply, u"in_tipo_usuar"_s).toString(), u"O"_s);
    EXPECT_FALSE(stored(m_store.findUser(u"movil"_s))->deviceAuthorised);
    const auto noExpiry = stored(m_store.findUser(u"sinfecha"_s));
    ASSERT_TRUE(noExpiry);
    EXPECT_TRUE(column(noExpiry->reply, u"fe_expirc_clave"_s).isNull());
    // The password and its hash never travel in a reply.
    for (const auto& [name, value] : manager->reply)
        EXPECT_FALSE(name.contains(u"clave_"_s)) << name.toStdString();
}

TEST_F(GatewayStoreTest, KeepsPasswordsOnlyAsSaltedHashes)
{
    const auto a = stored(m_store.findUser(u"cajero"_s));
    const auto b = stored(m_store.findUser(u"cajera"_s));
    EXPECT_TRUE(a->password.matches(QString::fromUtf16(DemoData::kDemoPassword)));
    EXPECT_FALSE(a->password.matches(u"ovrana.2026"_s));
    // With separate salts even equal passwords give different hashes, so users who share one
    // cannot be told from the stored values.
    EXPECT_NE(a->password.salt, b->password.salt);
    EXPECT_NE(a->password.hash, b->password.hash);

    // The raw file is searched too, because a plain password kept in some other table or column
    // would not show up through findUser().
    QFile file(m_path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    EXPECT_FALSE(bytes.contains(QByteArrayView("Ovrana.2026")));
}

TEST_F(GatewayStoreTest, TakesHostileTextsAsPlainValues)
{
    // Pasted into SQL, the first text would match every user and the third would drop a table.
    // Finding nothing shows that they are compared as plain values, and the last check that the
    // three branches are still there.
    EXPECT_FALSE(stored(m_store.findUser(u"x' OR '1'='1"_s)));
    EXPECT_TRUE(stored(m_store.branches(u"0815' OR 1=1 --"_s)).empty());
    EXPECT_FALSE(stored(m_store.branch(u"0815"_s, u"0001'; DROP TABLE sucursal; --"_s)));
    EXPECT_EQ(stored(m_store.branches(u"0815"_s)).size(), 3u);
}

TEST_F(GatewayStoreTest, SessionsEndOnLogoutOrAfterTheirTimeToLive)
{
    EXPECT_FALSE(stored(m_store.hasActiveSession(u"cajero"_s, 1000, 500)));
    const auto token = m_store.openSession(u"cajero"_s, 1000);
    ASSERT_TRUE(token);
    EXPECT_EQ(token->size(), 32);
    // Opened at 1000 with 500 to live, the session is active at 1499, after 499, and over at 1500,
    // so the limit itself no longer counts as active.
    EXPECT_TRUE(stored(m_store.hasActiveSession(u"cajero"_s, 1499, 500)));
    EXPECT_FALSE(stored(m_store.hasActiveSession(u"cajero"_s, 1500, 500)));
    EXPECT_TRUE(stored(m_store.closeSession(u"cajero"_s)));
    // closeSession() tells whether there was a session to close. A second logout gives false but
    // is still a successful call.
    EXPECT_FALSE(stored(m_store.closeSession(u"cajero"_s)));
    // At 1001 the session would be well within its time, so only the logout can have ended it.
    EXPECT_FALSE(stored(m_store.hasActiveSession(u"cajero"_s, 1001, 500)));
}

TEST_F(GatewayStoreTest, CreatesUpdatesAndClosesDepositHeaders)
{
    const auto first = m_store.createDeposit(depositTexts(u"04570101880000012345"_s), 150.5, 1, 10);
    const auto second = m_store.createDeposit(depositTexts(u"04570101850000067890"_s), 20, 1, 11);
    ASSERT_TRUE(first && second);
    EXPECT_GT(*second, *first);

    EXPECT_EQ(m_store.updateDeposit(*first, depositTexts(u"04570101880000012345"_s), 300.75, 2, 12),
        GatewayStore::UpdateOutcome::Updated);
    const auto rows = stored(m_store.deposits(*first));
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_DOUBLE_EQ(column(rows[0], u"mo_chequs"_s).toDouble(), 300.75);
    EXPECT_DOUBLE_EQ(column(rows[0], u"ca_chequs"_s).toDouble(), 2);
    // An update alone leaves this column null; the deposit has not been closed yet at this point.
    EXPECT_TRUE(column(rows[0], u"fe_carga_depost"_s).isNull());

    // The deposit must be closed before the next update, which has to be told apart from an update
    // of an id that was never given out, 9999.
    EXPECT_TRUE(m_store.closeDeposit(*first));
    EXPECT_EQ(m_store.updateDeposit(*first, depositTexts(u"x"_s), 1, 3, 13), GatewayStore::UpdateOutcome::Closed);
    EXPECT_EQ(m_store.updateDeposit(9999, depositTexts(u"x"_s), 1, 3, 13), GatewayStore::UpdateOutcome::NotFound);
}

TEST_F(GatewayStoreTest, StoresChequesWithBothPicturesAndFindsThemByAccountAndSerial)
{
    const auto deposit = m_store.createDeposit(depositTexts(u"04570101880000012345"_s), 10, 1, 10);
    ASSERT_TRUE(deposit);
    // These five texts together identify a cheque. The serial has to stay last, because
    // otherSerial below is made by changing back().
    const GatewayStore::Row key {{u"co_banco"_s, u"0102"_s}, {u"co_ofic_cta_cheq"_s, u"0345"_s},
        {u"nu_dig_ctrl_cta_cheq"_s, u"12"_s}, {u"nu_cta_cheq"_s, u"0123456789"_s},
        {u"nu_serial_cheq"_s, u"00001234"_s}};
    EXPECT_FALSE(stored(m_store.chequeOnFile(key)));
    // The literal is split because a hex escape takes in every hex digit that follows, and the f
    // of "front" is one. The length counts 2 + 5 + 4 = 11 bytes and keeps the zero byte from
    // cutting the picture short.
    const QByteArray front("\xFF\xD8"
                           "front\x00\x01\xFF\xD9",
        11);
    // Split for the same reason, as b, a and c are hex digits too; 2 + 4 + 2 = 8 bytes.
    const QByteArray back("\xFF\xD8"
                          "back\xFF\xD9",
        8);
    ASSERT_TRUE(m_store.storeCheque(*deposit, key, 10, front, back));
    EXPECT_TRUE(stored(m_store.chequeOnFile(key)));
    GatewayStore::Row otherSerial = key;
    otherSerial.back().second = u"00001235"_s;
    EXPECT_FALSE(stored(m_store.chequeOnFile(otherSerial)));

    // Foreign keys hold: a cheque needs its deposit.
    EXPECT_FALSE(m_store.storeCheque(424242, key, 1, front, back));
    EXPECT_EQ(stored(m_store.cheques(*deposit)).size(), 1u);
}

TEST(GatewayStoreReopen, KeepsItsDataAndDoesNotFillItTwice)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"g.sqlite"_s);
    qint64 deposit = 0;
    {
        // The inner scope destroys this store before the file is opened again, so the second one
        // has to read everything from disk.
        GatewayStore store;
        ASSERT_FALSE(store.open(path, 1000));
        // A failed create leaves the id at 0, and the row count checked after reopening then shows
        // it.
        deposit = store.createDeposit(depositTexts(u"a"_s), 1, 1, 1).value_or(0);
    }
    GatewayStore store;
    ASSERT_FALSE(store.open(path, 1000));
    EXPECT_EQ(stored(store.deposits(deposit)).size(), 1u);
    // Three and not six: opening a file that is already filled must not add the demo rows again.
    EXPECT_EQ(stored(store.branches(u"0815"_s)).size(), 3u);
}

TEST(GatewayStoreOpen, ReportsAFileItCannotUse)
{
    QTemporaryDir dir;
    GatewayStore store;
    // The folders in this path do not exist, and open() must report that instead of creating them.
    const auto error = store.open(dir.filePath(u"missing/dir/g.sqlite"_s));
    EXPECT_TRUE(error.has_value());
}

TEST(PasswordHash, UsesTheDefaultWorkFactorAndAFreshSalt)
{
    const auto hash = gateway::PasswordHash::make(u"clave ñ"_s);
    EXPECT_EQ(hash.iterations, gateway::PasswordHash::kDefaultIterations);
    EXPECT_EQ(hash.salt.size(), 16);
    EXPECT_TRUE(hash.matches(u"clave ñ"_s));
    // ñ and n must give different hashes, so the text may not be reduced to plain ASCII before it
    // is hashed.
    EXPECT_FALSE(hash.matches(u"clave n"_s));
    EXPECT_NE(gateway::PasswordHash::make(u"clave ñ"_s, 1000).salt, hash.salt);
    // With 0 iterations even the right password must not match, although salt and hash are
    // unchanged.
    gateway::PasswordHash broken = hash;
    broken.iterations = 0;
    EXPECT_FALSE(broken.matches(u"clave ñ"_s));
}

TEST(GatewayStoreFile, IsReadableByItsOwnerOnlyNewOrOld)
{
    // Keeps just the nine permission bits. When stat() fails the result is 0777, which never
    // equals 0600, so a file that is not there fails the check.
    const auto mode = [](const QString& path) {
        // The struct keyword is needed, since stat is also the name of the function called below.
        struct stat status
        { };
        return ::stat(QFile::encodeName(path).constData(), &status) == 0 ? status.st_mode & 0777 : 0777u;
    };
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString fresh = dir.filePath(u"new.sqlite"_s);
    {
        GatewayStore store;
        ASSERT_FALSE(store.open(fresh, 1000));
        EXPECT_EQ(mode(fresh), 0600u);
    }
    // A store left world-readable by an older gateway is narrowed when it is opened.
    ASSERT_TRUE(QFile::setPermissions(
        fresh, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther));
    // The file stands at 0644 here, so the 0600 found afterwards can only come from this open().
    GatewayStore store;
    ASSERT_FALSE(store.open(fresh, 1000));
    EXPECT_EQ(mode(fresh), 0600u);
}
