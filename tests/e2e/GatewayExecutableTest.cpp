/*
 * Runs the gateway executable as a child process and judges it from outside, by its output, its
 * exit code and calls made through the app's own service proxies. The fixture writes the
 * passphrase file and builds a complete argument list, which one test uses whole and the other
 * with an option taken out. To reach the gateway, a test reads the URL it prints, stores it in
 * Trunel::ENDPOINT and registers the test CA before calling. Both settings are shared by the whole
 * test process, so TearDown undoes them.
 */
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include "DemoData.h"
#include "Trunel.h"
#include "com/crypto/AES.h"
#include "platform/remoting/FaultEvent.h"
#include "platform/remoting/HttpsChannel.h"
#include "services/deposito/Deposito.h"
#include "services/mylogin/MyLogin.h"
#include "support/TestCertificates.h"
#include "valueObjects/VODeposito.h"
#include "valueObjects/VOUsuario.h"

using gateway::testing::TestCertificates;
using platform::model::Value;
using namespace Qt::StringLiterals;

namespace {

// trunel-gateway as the demo runs it: its own process, the passphrase in a 0600 file.
class GatewayProcess : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_passphraseFile = m_dir.filePath(u"passphrase"_s);
        QFile file(m_passphraseFile);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The permissions are narrowed while the file is still empty; the passphrase goes in
        // afterwards.
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        // The text may stay in QFile's buffer until the local file object closes at the end of
        // SetUp, which is before a test starts the process.
        file.write(Trunel::FRASE_CLAVE.toUtf8() + '\n');
        m_savedEndpoint = Trunel::ENDPOINT;
    }

    // Also runs after a failed ASSERT, so the child does not outlive its test. Waiting for its end
    // lets go of the database before the temporary directory is removed.
    void TearDown() override
    {
        m_process.kill();
        m_process.waitForFinished(5000);
        Trunel::ENDPOINT = m_savedEndpoint;
        platform::remoting::HttpsChannel::clearDefaultCaCertificates();
    }

    // Port 0 asks the system for a free port, so parallel runs do not collide; the number is
    // learnt from the printed URL.
    QStringList arguments() const
    {
        return {u"--port"_s, u"0"_s, u"--cert"_s, TestCertificates::certFile(), u"--key"_s, TestCertificates::keyFile(),
            u"--db"_s, m_dir.filePath(u"gateway.sqlite"_s), u"--passphrase-file"_s, m_passphraseFile};
    }

    QTemporaryDir m_dir;
    QString m_passphraseFile;
    QString m_savedEndpoint;
    QProcess m_process;
};

// Runs the event loop until the token brings a result or a fault, for 15 s at most. A fault or a
// timeout is recorded as a failure and an unset Value is returned, so the caller's checks still
// run.
Value await(const platform::remoting::AsyncTokenPtr& token)
{
    Value result;
    bool done = false;
    token->addResponder([&](const platform::remoting::ResultEvent& e) { result = e.result, done = true; },
        [&](const platform::remoting::FaultEvent& e) {
            ADD_FAILURE() << e.fault.faultString.toStdString();
            done = true;
        });
    EXPECT_TRUE(QTest::qWaitFor([&] { return done; }, 15'000));
    return result;
}

} // namespace

TEST_F(GatewayProcess, PrintsItsUrlAndServesTheApp)
{
    m_process.start(QStringLiteral(TRUNEL_GATEWAY_EXECUTABLE), arguments());
    QByteArray out;
    // Output may come in pieces, so it is gathered until a line is complete. A process that stops
    // early ends the wait at once instead of after 30 s.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            out += m_process.readAllStandardOutput();
            return out.contains('\n') || m_process.state() == QProcess::NotRunning;
        },
        30'000));
    const QString url = QString::fromUtf8(out.trimmed());
    // The port between the two ends differs from run to run and is left out of the comparison.
    ASSERT_TRUE(url.startsWith(u"https://127.0.0.1:"_s) && url.endsWith(u"/Kestra/gateway.php"_s))
        << url.toStdString() << m_process.readAllStandardError().toStdString();
    // The passphrase is nowhere in what the gateway prints.
    EXPECT_FALSE(out.contains(Trunel::FRASE_CLAVE.toUtf8()));

    // Set before the proxies are created and the first call is made.
    Trunel::ENDPOINT = url;
    platform::remoting::HttpsChannel::addDefaultCaCertificates(TestCertificates::ca());
    MyLogin myLogin;
    const Value user = await(myLogin.authenticateUser(AES::encrypt(u"cajera"_s, Trunel::FRASE_CLAVE, AES::BIT_KEY_256),
        AES::encrypt(QString::fromUtf16(gateway::DemoData::kDemoPassword), Trunel::FRASE_CLAVE, AES::BIT_KEY_256),
        Trunel::BANCO));
    // The reply has to arrive as a VOUsuario and not as a plain object; the checks below
    // dereference it.
    ASSERT_NE(user.asRecordOf<valueObjects::VOUsuario>(), nullptr) << user.describe().toStdString();
    EXPECT_EQ(user.asRecordOf<valueObjects::VOUsuario>()->resultado().get(u"codigo").toNumber(), 0);
    EXPECT_EQ(user.asRecordOf<valueObjects::VOUsuario>()->co_sucurs(), u"0002"_s);

    // Records reach a gateway that does not know their classes as typed objects all the same.
    auto header = valueObjects::VODeposito::create();
    header->set_co_usuar(u"cajera"_s);
    header->set_nu_cta_depost(u"04570210380000024680"_s);
    header->set_co_banco(Trunel::BANCO);
    header->set_co_emprsa(u"0815"_s);
    header->set_co_sucurs(u"0002"_s);
    header->set_mo_chequs(10);
    Deposito deposito;
    const Value created = await(deposito.guardaDeposito(Value(header), Value(QString())));
    EXPECT_EQ(created.get(u"resultado").get(u"codigo").toNumber(), 0) << created.describe().toStdString();
    EXPECT_GT(created.get(u"nu_seq_depost").toNumber(), 0);
}

TEST_F(GatewayProcess, StopsWithAMessageWhenAnOptionIsMissing)
{
    QStringList args = arguments();
    // The value sits right behind its option, so it is removed first, while the option's name can
    // still be used to find it.
    args.removeAt(args.indexOf(u"--passphrase-file"_s) + 1);
    args.removeAll(u"--passphrase-file"_s);
    m_process.start(QStringLiteral(TRUNEL_GATEWAY_EXECUTABLE), args);
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_process.state() == QProcess::NotRunning; }, 30'000));
    // The exit code alone would not tell what is missing, so the message must name the option.
    EXPECT_EQ(m_process.exitCode(), 1);
    EXPECT_TRUE(m_process.readAllStandardError().contains("--passphrase-file"));
}
