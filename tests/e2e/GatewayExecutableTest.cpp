/*
 * Runs the gateway as a process of its own and judges it from outside: by its URL, its exit code
 * and error text, its open descriptors, and its answers to the app's own service classes. Tests
 * that make such calls first assert that the process started, then call serveTheApp, and only then
 * build the services. The calls are asynchronous, and await turns each token into a value or a
 * test failure. The other tests never reach a call: they look at a refused start or at the running
 * process itself.
 */
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTest>

#include <gtest/gtest.h>

#include "DemoData.h"
#include "Trunel.h"
#include "com/crypto/AES.h"
#include "platform/remoting/FaultEvent.h"
#include "services/deposito/Deposito.h"
#include "services/mylogin/MyLogin.h"
#include "support/GatewayProcess.h"
#include "support/RawHttpsClient.h"
#include "valueObjects/VODeposito.h"
#include "valueObjects/VOUsuario.h"

using gateway::testing::GatewayProcess;
using platform::model::Value;
using namespace Qt::StringLiterals;

namespace {

// Processes events until the token answers, for 15 s at most. A fault or a time-out is recorded as
// a failure that does not stop the test, and the Value is returned as it began, so callers still
// check what they got.
Value await(const platform::remoting::AsyncTokenPtr& token)
{
    Value result;
    bool done = false;
    token->addResponder([&](const platform::remoting::ResultEvent& e) { result = e.result, done = true; },
        [&](const platform::remoting::FaultEvent& e) {
            ADD_FAILURE() << e.fault.faultString.toStdString();
            // A fault ends the wait too; otherwise it would run the full 15 s and report a
            // time-out on top.
            done = true;
        });
    EXPECT_TRUE(QTest::qWaitFor([&] { return done; }, 15'000));
    return result;
}

} // namespace

TEST(GatewayExecutable, PrintsItsUrlAndServesTheApp)
{
    GatewayProcess gateway;
    ASSERT_TRUE(gateway.started()) << gateway.error().toStdString();
    const QString& url = gateway.url();
    ASSERT_TRUE(url.startsWith(u"https://127.0.0.1:"_s) && url.endsWith(u"/Kestra/gateway.php"_s)) << url.toStdString();
    // The passphrase is nowhere in what the gateway prints.
    EXPECT_FALSE(url.contains(Trunel::FRASE_CLAVE));

    gateway.serveTheApp();
    MyLogin myLogin;
    // The service is handed ciphertext, so the test encrypts the name and password itself;
    // Trunel::BANCO goes as it is.
    const Value user = await(myLogin.authenticateUser(AES::encrypt(u"cajera"_s, Trunel::FRASE_CLAVE, AES::BIT_KEY_256),
        AES::encrypt(QString::fromUtf16(gateway::DemoData::kDemoPassword), Trunel::FRASE_CLAVE, AES::BIT_KEY_256),
        Trunel::BANCO));
    // Not null only if the reply was decoded as the typed class, which also makes the dereferences
    // below valid.
    ASSERT_NE(user.asRecordOf<valueObjects::VOUsuario>(), nullptr) << user.describe().toStdString();
    EXPECT_EQ(user.asRecordOf<valueObjects::VOUsuario>()->resultado().get(u"codigo").toNumber(), 0);
    EXPECT_EQ(user.asRecordOf<valueObjects::VOUsuario>()->co_sucurs(), u"0002"_s);

    // Records reach a gateway that does not know their classes as typed objects all the same.
    auto header = valueObjects::VODeposito::create();
    header->set_co_usuar(u"cajera"_s);
    header->set_nu_cta_depost(u"04570210380000024680"_s);
    header->set_co_banco(Trunel::BANCO);
    header->set_co_emprsa(u"0815"_s);
    // The branch the sign-in has just reported for this user.
    header->set_co_sucurs(u"0002"_s);
    header->set_mo_chequs(10);
    Deposito deposito;
    const Value created = await(deposito.guardaDeposito(Value(header), Value(QString())));
    // await fails only on a fault or a time-out, so the result code needs a check of its own.
    EXPECT_EQ(created.get(u"resultado").get(u"codigo").toNumber(), 0) << created.describe().toStdString();
    EXPECT_GT(created.get(u"nu_seq_depost").toNumber(), 0);
}

// The gateway says how long it keeps an idle connection, and the app's calls around that moment are
// all answered: none is written on a connection the gateway is closing.
TEST(GatewayExecutable, TellsTheAppHowLongAnIdleConnectionLasts)
{
    GatewayProcess gateway({u"--idle-timeout-ms"_s, u"1500"_s});
    ASSERT_TRUE(gateway.started()) << gateway.error().toStdString();
    gateway.serveTheApp();
    // A raw client, because the response head has to be read here, which the calls through the
    // services do not return.
    gateway::testing::RawHttpsClient raw;
    ASSERT_TRUE(raw.connectTo(gateway.port()));
    raw.send(gateway::testing::amfPost(gateway::testing::remotingPacket(
        {{u"Sucursal"_s, {}, u"getSucursalEmpresa"_s, {Value(u"0815"_s), Value(u"0"_s)}}})));
    // The header counts whole seconds: 1500 ms is announced as 1, rounded down, so a client that
    // obeys it gives the connection up before the gateway closes it.
    EXPECT_TRUE(raw.read().head.contains("\r\nKeep-Alive: timeout=1"));

    Deposito deposito;
    // Gaps at once, just before, at and just after the 1500 ms limit, each counted from the reply
    // before it. A call lost on a closing connection would show as a failure in await.
    for (const int gapMs : {0, 1490, 1500, 1510}) {
        QTest::qWait(gapMs);
        const Value created
            = await(deposito.guardaDeposito(Value(valueObjects::VODeposito::create()), Value(QString())));
        EXPECT_FALSE(created.isUndefined()) << "after a gap of " << gapMs << " ms";
    }
}

// For the demo's slow road: every call the app makes is answered, that much later.
TEST(GatewayExecutable, HoldsTheRepliesAsLongAsAskedTo)
{
    GatewayProcess gateway({u"--reply-delay-ms"_s, u"400"_s});
    ASSERT_TRUE(gateway.started()) << gateway.error().toStdString();
    gateway.serveTheApp();
    Deposito deposito;
    QElapsedTimer clock;
    // Started before the call, so the time includes connecting; that is why only the lower bound
    // of 400 ms is checked.
    clock.start();
    const Value created = await(deposito.guardaDeposito(Value(valueObjects::VODeposito::create()), Value(QString())));
    EXPECT_FALSE(created.isUndefined());
    EXPECT_GE(clock.elapsed(), 400);

    // A value that is not a number must stop the start with a message naming the option, not be
    // taken as no delay.
    GatewayProcess refused({u"--reply-delay-ms"_s, u"soon"_s});
    EXPECT_FALSE(refused.started());
    EXPECT_TRUE(refused.error().contains(u"--reply-delay-ms"_s)) << refused.error().toStdString();
}

TEST(GatewayExecutable, StopsWithAMessageWhenAnOptionIsMissing)
{
    GatewayProcess::Options options;
    // Keeps this one option off the command line; the rest stays as the helper sets it.
    options.leaveOut = u"--passphrase-file"_s;
    GatewayProcess gateway(options);
    EXPECT_FALSE(gateway.started());
    EXPECT_EQ(gateway.exitCode(), 1);
    EXPECT_TRUE(gateway.error().contains(u"--passphrase-file"_s)) << gateway.error().toStdString();
}

// The passphrase file is the gateway's secret: it starts only from one that no one else can read.
TEST(GatewayExecutable, RefusesAPassphraseFileOthersCanRead)
{
    using P = QFileDevice::Permission;
    // As file modes these are 0600, 0400, 0640 and 0404: a single read bit for the group or for
    // others is enough to be refused.
    const struct
    {
        QFileDevice::Permissions permissions;
        bool starts;
    } cases[] = {
        {P::ReadOwner | P::WriteOwner, true},
        {P::ReadOwner, true},
        {P::ReadOwner | P::WriteOwner | P::ReadGroup, false},
        {P::ReadOwner | P::ReadOther, false},
    };
    for (const auto& c : cases) {
        GatewayProcess::Options options;
        options.passphrasePermissions = c.permissions;
        GatewayProcess gateway(options);
        EXPECT_EQ(gateway.started(), c.starts) << std::oct << c.permissions.toInt() << gateway.error().toStdString();
        // A gateway that started is still running, so only a refused one has an exit code and a
        // message to look at.
        if (!c.starts) {
            EXPECT_EQ(gateway.exitCode(), 1);
            // The message has to name the mode that would be accepted, without quoting the secret.
            EXPECT_TRUE(gateway.error().contains(u"0600"_s)) << gateway.error().toStdString();
            EXPECT_FALSE(gateway.error().contains(Trunel::FRASE_CLAVE));
        }
    }
}

// Once read, the passphrase file is closed: no descriptor of the running gateway names it.
TEST(GatewayExecutable, ClosesThePassphraseFileOnceRead)
{
    GatewayProcess gateway;
    ASSERT_TRUE(gateway.started()) << gateway.error().toStdString();
    // On Linux this directory holds one symbolic link for each descriptor the process has open.
    const QDir fds(u"/proc/%1/fd"_s.arg(gateway.processId()));
    // QDir::System keeps the links to sockets, pipes and devices in the list, which QDir::Files
    // alone would drop.
    const QStringList entries = fds.entryList(QDir::Files | QDir::System | QDir::NoDotAndDotDot);
    // With an empty list the loop below would pass without having compared anything.
    ASSERT_FALSE(entries.isEmpty());
    // The kernel's links show resolved paths, so the passphrase file's path is made canonical
    // first; reached through a linked directory, the plain path would never match and the check
    // would prove nothing.
    for (const QString& fd : entries)
        EXPECT_NE(QFileInfo(fds.filePath(fd)).symLinkTarget(), QFileInfo(gateway.passphraseFile()).canonicalFilePath());
}
