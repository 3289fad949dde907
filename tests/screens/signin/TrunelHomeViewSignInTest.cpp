#include <functional>

#include <QLabel>

#include <gtest/gtest.h>

#include "DemoData.h"
#include "SignInScreen.h"
#include "com/crypto/AES.h"
#include "comp/CustomPopComponent.h"
#include "platform/model/ObservableList.h"
#include "platform/ui/BusyIndicator.h"
#include "platform/ui/SkinnableContainer.h"
#include "services/ParameterManager.h"
#include "support/LogCapture.h"
#include "support/StandInGateway.h"
#include "valueObjects/VOCuentaDeposito.h"
#include "valueObjects/VOSucursal.h"
#include "views/TrunelDatosCheque.h"
#include "views/TrunelSelSucursal.h"

using gateway::GatewayServer;
using gateway::testing::StandInGateway;
using platform::model::Value;
using platform::model::ValueObject;
using namespace Qt::StringLiterals;

namespace {

const QString kPassword = QString::fromUtf16(gateway::DemoData::kDemoPassword);

// Builds an object with its members in the order given. With an alias it stands for a typed record
// of that name, without one for a plain object.
Value object(std::initializer_list<std::pair<QString, Value>> members, const QString& alias = {})
{
    auto o = std::make_shared<ValueObject>(alias);
    for (const auto& [key, value] : members)
        o->insert(key, value);
    return Value(o);
}

// A sign-in reply of the gateway's shape, for the cases the demo users do not show.
Value userReply(const Value& codigo, const Value& tipo = Value(u"O"_s), const Value& expiry = Value(u"2027-12-31"_s))
{
    // The defaults make a complete reply of type "O" with an expiry date, so a case names only the
    // field it changes. The code has no default because the screen decides by it.
    return object({{u"resultado"_s, object({{u"codigo"_s, codigo}, {u"token"_s, Value(u"t0k3n"_s)}})},
                      {u"fe_regist_usuar"_s, Value(u"2025-03-14 09:30:00"_s)}, {u"co_emprsa"_s, Value(u"0815"_s)},
                      {u"co_sucurs"_s, Value(u"0001"_s)}, {u"fe_expirc_clave"_s, expiry}, {u"in_tipo_usuar"_s, tipo}},
        u"VOUsuario"_s);
}

// Gives the keys in the order the object holds them, or an empty list for a value that is no
// object. Tests compare the whole list, so they also fix the order in which the screen fills its
// object.
QStringList keysOf(const Value& v)
{
    QStringList keys;
    if (const auto o = v.asObject())
        for (const auto& [key, value] : o->members())
            keys.push_back(key);
    return keys;
}

// Marks the deposit parameters so that a test sees whether the sign-in reset them.
void markStore()
{
    // Each mark differs from the value a reset leaves: 77 against 0, 5 against 1, 1234.5 against 0
    // and true against false. The "?" is neither the "S" nor the "N" that the branches send.
    ParameterManager& store = ParameterManager::getInstance();
    store.setParameter(u"nroSeqDeposito"_s, Value(77));
    store.setParameter(u"cantCheques"_s, Value(5));
    store.setParameter(u"totMonto"_s, Value(1234.5));
    store.setParameter(u"depUnico"_s, Value(true));
    store.setParameter(u"in_aprobc_automt"_s, Value(u"?"_s));
}

bool storeReset()
{
    // The number of cheques goes back to 1, not 0. The kind of depUnico is checked too, so that a
    // value of another kind that merely reads as false does not pass.
    const ParameterManager& store = ParameterManager::getInstance();
    return store.getParameter(u"nroSeqDeposito"_s).toNumber() == 0
        && store.getParameter(u"cantCheques"_s).toNumber() == 1 && store.getParameter(u"totMonto"_s).toNumber() == 0
        && store.getParameter(u"depUnico"_s).isBool() && !store.getParameter(u"depUnico"_s).toBool();
}

bool storeUntouched()
{
    // None of these marks equals its reset value, so this and storeReset() cannot both be true.
    const ParameterManager& store = ParameterManager::getInstance();
    return store.getParameter(u"nroSeqDeposito"_s).toNumber() == 77
        && store.getParameter(u"cantCheques"_s).toNumber() == 5 && store.getParameter(u"depUnico"_s).toBool();
}

// Holds the gateway and the screen for one test. The parameterised suites below build on it, so
// they start from the same settled screen and marked store.
class SignInTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running, so the tests can use
        // gateway() and home() without checking them again.
        ASSERT_TRUE(m_gateway.started()) << m_gateway.error().toStdString();
        // Set before the screen is built, so that a reset made while it starts up would be noticed
        // as well.
        markStore();
        m_screen = std::make_unique<SignInScreen>();
        m_screen->settle();
        ASSERT_NE(m_screen->home(), nullptr);
    }

    GatewayServer& gateway() { return m_gateway.server(); }
    SignInScreen& screen() { return *m_screen; }
    // Good as long as the sign-in screen exists. After a successful sign-in that is until its
    // deferred deletion has been delivered, so a test may still read its message right after the
    // next screen came.
    TrunelHomeView& home() { return *m_screen->home(); }

    // Declared before the screen and therefore destroyed after it, so the screen does not lose its
    // gateway while it is still there.
    StandInGateway m_gateway;
    std::unique_ptr<SignInScreen> m_screen;
};

// ---- refusals and failures: back to input with a message ----

struct FailureCase
{
    const char* name;
    QString usuario;
    QString clave;
    // Changes the gateway's answers before the sign-in. It is empty where the demo user or the
    // typed password already causes the failure.
    std::function<void(GatewayServer&)> script;
    QString message;
    // True where the bank turned the user down, by a code or an empty list. False where a call
    // failed or the reply lacked something needed, so that the user can try again with what was
    // typed.
    bool inputsEmptied;
    bool storeReset; // the four deposit parameters were reset before the failing step
};

void PrintTo(const FailureCase& c, std::ostream* os)
{
    *os << c.name;
}

// WithParamInterface adds the parameter to an existing fixture. TestWithParam would bring in a
// second ::testing::Test base.
class SignInFailureTest : public SignInTest, public ::testing::WithParamInterface<FailureCase>
{ };

TEST_P(SignInFailureTest, ComesBackToInputWithTheMessage)
{
    const FailureCase& c = GetParam();
    // Calling an empty std::function throws, so cases without a script have to skip this.
    if (c.script)
        c.script(gateway());
    screen().signIn(c.usuario, c.clave);
    // signIn() comes back before the sign-in has ended, so the busy state can be seen here, before
    // the wait lets the replies in.
    EXPECT_FALSE(home().isEnabled()) << "disabled while the sign-in runs";
    EXPECT_TRUE(home().biLogin->isVisibleTo(&home()));
    ASSERT_TRUE(screen().waitForTheEnd());

    // The wait ends in the same way for success and failure; only the active view tells which it
    // was.
    ASSERT_EQ(screen().activeView(), &home()) << "stays on the sign-in screen";
    EXPECT_TRUE(home().isEnabled());
    EXPECT_TRUE(home().biLogin->isHidden());
    EXPECT_TRUE(home().alerta->isOpen());
    EXPECT_EQ(home().alerta->texto->text(), c.message);
    EXPECT_EQ(home().txUsuario->text(), c.inputsEmptied ? QString() : c.usuario);
    EXPECT_EQ(home().txClave->text(), c.inputsEmptied ? QString() : c.clave);
    EXPECT_TRUE(home().txUsuario->isVisibleTo(&home()));
    EXPECT_TRUE(home().skGrupo->isVisibleTo(&home()));
    // One of the two has to hold in full, so a case also fails when only some of the parameters
    // were reset.
    EXPECT_TRUE(c.storeReset ? storeReset() : storeUntouched());
}

const QString wrongUser = u"Usuario o clave incorrecta"_s;
const QString activeSession = u"Se encuentra una sessión activa"_s;

// Among the refusing codes -5 and -4 have messages of their own, while -2 and -9 both end in the
// wrong-user text. A code that cannot be read as a number counts as a broken reply. The store is
// reset after the user's reply has been accepted, its expiry date included, and before the branch
// and account calls. That is why those later failures expect the reset and "no password expiry
// date" does not.
INSTANTIATE_TEST_SUITE_P(Cases, SignInFailureTest,
    ::testing::Values(FailureCase {"code -5", u"movil"_s, kPassword, {},
                          u"Usuario no autorizado para este dispositivo"_s, true, false},
        FailureCase {"code -4", u"cajero"_s, kPassword,
            [](GatewayServer& g) { g.scriptCode(u"authenticateUser"_s, -4, {}); }, activeSession, true, false},
        FailureCase {"code -4 sent as digits", u"cajero"_s, kPassword,
            [](GatewayServer& g) { g.scriptReply(u"authenticateUser"_s, userReply(Value(u"-4"_s))); }, activeSession,
            true, false},
        FailureCase {"code -2, wrong password", u"cajero"_s, u"Ovrana.2025"_s, {}, wrongUser, true, false},
        FailureCase {"code -9, no message of its own", u"cajero"_s, kPassword,
            [](GatewayServer& g) { g.scriptReply(u"authenticateUser"_s, userReply(Value(-9))); }, wrongUser, true,
            false},
        FailureCase {"empty branch list", u"sinsucursal"_s, kPassword, {}, u"No tiene Sucursal Asociada"_s, true, true},
        FailureCase {
            "empty account list", u"sincuenta"_s, kPassword, {}, u"No tiene Cuenta de Depósito Asociada"_s, true, true},
        FailureCase {"account query fault", u"cajero"_s, kPassword,
            [](GatewayServer& g) { g.scriptFault(u"getCuentaDepositoBancoEmpresa"_s, u"Server.Error"_s, u"boom"_s); },
            u"Error cargando Cuenta de Depósito. El servidor del banco tuvo un error."_s, false, true},
        // Failures the screen had no answer for: the same way back to input, the inputs kept.
        FailureCase {"sign-in fault", u"cajero"_s, kPassword,
            [](GatewayServer& g) { g.scriptFault(u"authenticateUser"_s, u"Server.Error"_s, u"boom"_s); },
            u"No se pudo iniciar la sesión. El servidor del banco tuvo un error."_s, false, false},
        FailureCase {"sign-in reply that is no user", u"cajero"_s, kPassword,
            [](GatewayServer& g) { g.scriptReply(u"authenticateUser"_s, Value::null()); },
            TrunelHomeView::signInFailedMessage, false, false},
        // A reply without a code to go by is broken, not a refusal: what was typed stays for another try.
        FailureCase {"a code that is empty text", u"cajero"_s, kPassword,
            [](GatewayServer& g) { g.scriptReply(u"authenticateUser"_s, userReply(Value(QString()))); },
            TrunelHomeView::signInFailedMessage, false, false},
        FailureCase {"a code that is no number", u"cajero"_s, kPassword,
            [](GatewayServer& g) { g.scriptReply(u"authenticateUser"_s, userReply(Value(u"cero"_s))); },
            TrunelHomeView::signInFailedMessage, false, false},
        FailureCase {"no code", u"cajero"_s, kPassword,
            [](GatewayServer& g) { g.scriptReply(u"authenticateUser"_s, userReply(Value())); },
            TrunelHomeView::signInFailedMessage, false, false},
        FailureCase {"resultado that is no object", u"cajero"_s, kPassword,
            [](GatewayServer& g) {
                // A bare 0 stands where the object with the code belongs. It must not pass for the
                // code 0 of an accepted sign-in.
                g.scriptReply(u"authenticateUser"_s,
                    object(
                        {{u"resultado"_s, Value(0)}, {u"fe_expirc_clave"_s, Value(u"2027-12-31"_s)}}, u"VOUsuario"_s));
            },
            TrunelHomeView::signInFailedMessage, false, false},
        FailureCase {
            "no password expiry date", u"sinfecha"_s, kPassword, {}, TrunelHomeView::noExpiryMessage, false, false},
        FailureCase {"branch list fault", u"gerente"_s, kPassword,
            [](GatewayServer& g) { g.scriptFault(u"getSucursalEmpresa"_s, u"Server.Error"_s, u"boom"_s); },
            u"Error cargando Sucursal. El servidor del banco tuvo un error."_s, false, true},
        // No list at all is no empty list: the inputs stay.
        FailureCase {"branch list that is null", u"gerente"_s, kPassword,
            [](GatewayServer& g) { g.scriptReply(u"getSucursalEmpresa"_s, Value::null()); },
            TrunelHomeView::branchFailedMessage, false, true},
        FailureCase {"branch list of the wrong kind", u"gerente"_s, kPassword,
            [](GatewayServer& g) {
                // This is a list, but of numbers where branch records belong. It gets the text
                // about an unreadable reply, while the null list above gets the plain message.
                g.scriptReply(u"getSucursalEmpresa"_s, Value::list({Value(1), Value(2)}));
            },
            u"Error cargando Sucursal. No se pudo leer la respuesta del banco."_s, false, true},
        FailureCase {"branch detail fault", u"cajero"_s, kPassword,
            [](GatewayServer& g) { g.scriptFault(u"getDetalleSucursal"_s, u"Server.Error"_s, u"boom"_s); },
            u"Error cargando Sucursal. El servidor del banco tuvo un error."_s, false, true},
        FailureCase {"account list that is null", u"cajero"_s, kPassword,
            [](GatewayServer& g) { g.scriptReply(u"getCuentaDepositoBancoEmpresa"_s, Value::null()); },
            TrunelHomeView::accountsFailedMessage, false, true}));

TEST_F(SignInTest, ANullExpiryDateKeepsOnlyTheThreeFirstKeys)
{
    // This user's reply has no expiry date. The screen has copied three keys by the time it looks
    // at the date and stops there, so the rest are missing and no branch call goes out.
    screen().signIn(u"sinfecha"_s, kPassword);
    ASSERT_TRUE(screen().waitForTheEnd());
    EXPECT_EQ(keysOf(home().datosUsuario()), (QStringList {u"fe_regist_usuar"_s, u"co_emprsa"_s, u"co_sucurs"_s}));
    QStringList operations;
    for (const auto& call : gateway().receivedCalls())
        operations.push_back(call.operation);
    EXPECT_FALSE(operations.contains(u"getDetalleSucursal"_s)) << operations.join(u',').toStdString();
}

TEST_F(SignInTest, AfterARefusalTheNextSignInStartsOver)
{
    // Both tries run on the same screen, so anything the refusal left behind, such as a form still
    // disabled, would stop the second one.
    screen().signIn(u"cajero"_s, u"mal"_s);
    ASSERT_TRUE(screen().waitForTheEnd());
    ASSERT_EQ(home().alerta->texto->text(), wrongUser);
    screen().signIn(u"cajero"_s, kPassword);
    ASSERT_TRUE(screen().waitForTheEnd());
    EXPECT_NE(qobject_cast<TrunelDatosCheque*>(screen().activeView()), nullptr);
}

// ---- a sign-in the gateway accepted and the app did not go on with ----

QStringList operationsOf(GatewayServer& g)
{
    // The names in the order the calls arrived, so that a test can compare the whole exchange and
    // not just look for one call.
    QStringList out;
    for (const auto& call : g.receivedCalls())
        out.push_back(call.operation);
    return out;
}

// A user whose password the gateway accepts but whom the app then turns away. The gateway has
// opened a session by then, and it has to be closed again.
struct LockOutCase
{
    // Becomes part of the test's name through the generator given with the cases. GoogleTest
    // allows only letters, digits and underscores there, so these names have no spaces, unlike
    // those in the other tables.
    const char* name;
    QString usuario;
    QString message;
    QStringList road; // the calls of one try, up to the one the app stops at
};

void PrintTo(const LockOutCase& c, std::ostream* os)
{
    *os << c.name;
}

class LockOutTest : public SignInTest, public ::testing::WithParamInterface<LockOutCase>
{ };

// The gateway is told at once (logoutUser with the user name), so the same user's next try is
// answered on its merits and not "sesión activa".
TEST_P(LockOutTest, TheSameUserSignsInTwiceInARowAndGetsTheSameMessage)
{
    const LockOutCase& c = GetParam();
    for (int attempt = 0; attempt < 2; ++attempt) {
        SCOPED_TRACE(attempt);
        // The no_expiry_date case leaves the inputs filled, so both are emptied before signIn()
        // types again.
        home().txUsuario->clear();
        home().txClave->clear();
        screen().signIn(c.usuario, kPassword);
        ASSERT_TRUE(screen().waitForTheEnd());
        EXPECT_EQ(home().alerta->texto->text(), c.message);
        // The logout can reach the gateway after the message shows, so the test waits for it
        // before the next try. The list of calls is not emptied in between, hence attempt + 1: one
        // logout after the first round, two after the second.
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return operationsOf(gateway()).count(u"logoutUser"_s) == attempt + 1; }, 15'000));
    }
    // For sinsucursal one round is authenticateUser, getSucursalEmpresa, logoutUser, so six calls
    // are expected in all. Comparing the whole list also shows that no step ran after the one the
    // app stopped at.
    const QStringList once = c.road + QStringList {u"logoutUser"_s};
    EXPECT_EQ(operationsOf(gateway()), once + once);
    for (const auto& call : gateway().receivedCalls()) {
        if (call.operation == u"logoutUser"_s) {
            EXPECT_EQ(call.arguments.at(0).toText(), c.usuario) << "the user name as typed, in clear";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, LockOutTest,
    ::testing::Values(LockOutCase {"no_branches", u"sinsucursal"_s, u"No tiene Sucursal Asociada"_s,
                          {u"authenticateUser"_s, u"getSucursalEmpresa"_s}},
        LockOutCase {"no_deposit_accounts", u"sincuenta"_s, u"No tiene Cuenta de Depósito Asociada"_s,
            {u"authenticateUser"_s, u"getDetalleSucursal"_s, u"getCuentaDepositoBancoEmpresa"_s}},
        LockOutCase {"no_expiry_date", u"sinfecha"_s, TrunelHomeView::noExpiryMessage, {u"authenticateUser"_s}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SignInTest, AfterAFaultedAccountLookupASecondTapSignsIn)
{
    // The password is accepted before this call fails, so a session is open when the message
    // appears.
    gateway().scriptFault(u"getCuentaDepositoBancoEmpresa"_s, u"Server.Error"_s, u"caído"_s);
    screen().signIn(u"cajero"_s, kPassword);
    ASSERT_TRUE(screen().waitForTheEnd());
    ASSERT_EQ(home().alerta->texto->text(),
        TrunelHomeView::accountsFailedMessage + u". El servidor del banco tuvo un error."_s);
    // Takes the fault away, so the second try gets the demo user's accounts.
    gateway().clearScripts();
    QTest::mouseClick(home().signInButton(), Qt::LeftButton); // the inputs were kept
    ASSERT_TRUE(screen().waitForTheEnd());
    EXPECT_NE(qobject_cast<TrunelDatosCheque*>(screen().activeView()), nullptr)
        << home().alerta->texto->text().toStdString();
    // The logoutUser between the two rounds closes the session of the failed try. The round that
    // succeeds is not followed by one, since its session goes on.
    const QStringList once {u"authenticateUser"_s, u"getDetalleSucursal"_s, u"getCuentaDepositoBancoEmpresa"_s};
    EXPECT_EQ(operationsOf(gateway()), once + QStringList {u"logoutUser"_s} + once);
}

// A refusal opened no session, so nothing is closed.
// Return in the user name goes on to the password; Return in the password signs in, as the button does.
TEST_F(SignInTest, ReturnInThePasswordSignsIn)
{
    screen().settle();
    SignInScreen::type(home().txUsuario, u"cajero"_s);
    // This key may only move on to the password. The empty list of calls below shows that it sent
    // nothing.
    QTest::keyClick(home().txUsuario, Qt::Key_Return);
    EXPECT_TRUE(operationsOf(gateway()).isEmpty()) << "not from the user name";
    SignInScreen::type(home().txClave, kPassword);
    QTest::keyClick(home().txClave, Qt::Key_Return);
    // Checked before any waiting, so it is the key press itself that has started the sign-in.
    EXPECT_FALSE(home().isEnabled()) << "signing in";
    EXPECT_TRUE(home().biLogin->isVisibleTo(&home()));
    ASSERT_TRUE(screen().waitForTheEnd());
    EXPECT_NE(qobject_cast<TrunelDatosCheque*>(screen().activeView()), nullptr);
    // Exactly one call: neither Return may start a second sign-in beside the first.
    EXPECT_EQ(operationsOf(gateway()).count(u"authenticateUser"_s), 1);
}

TEST_F(SignInTest, ARefusedSignInClosesNothing)
{
    screen().signIn(u"cajero"_s, u"mal"_s);
    ASSERT_TRUE(screen().waitForTheEnd());
    // The list is compared whole, so a logoutUser after the refusal would fail here.
    EXPECT_EQ(operationsOf(gateway()), QStringList {u"authenticateUser"_s});
}

// A support desk switches the log on to see why a user was told that something failed.
TEST_F(SignInTest, AFaultShownToTheUserIsLoggedWithItsCodeAndDetailAndThePasswordNever)
{
    // Starts before the sign-in, so the password and the passphrase are looked for in everything
    // the try logs and not only in the lines about the fault.
    LogCapture log;
    // The code and the detail are for the log alone. The user's message below has neither of them,
    // just a general sentence about the bank's server.
    gateway().scriptFault(u"getCuentaDepositoBancoEmpresa"_s, u"Server.Processing"_s, u"Base de datos caída"_s);
    screen().signIn(u"cajero"_s, kPassword);
    ASSERT_TRUE(screen().waitForTheEnd());
    ASSERT_EQ(home().alerta->texto->text(),
        TrunelHomeView::accountsFailedMessage + u". El servidor del banco tuvo un error."_s);
    EXPECT_TRUE(log.anyContains(u"Server.Processing")) << log.lines().join(u'\n').toStdString();
    EXPECT_TRUE(log.anyContains(u"Base de datos caída"));
    EXPECT_FALSE(log.anyContains(kPassword));
    EXPECT_FALSE(log.anyContains(Trunel::FRASE_CLAVE));
}

// ---- what the gateway receives ----

TEST_F(SignInTest, SendsTheCredentialsAsTypedEncryptedWithTheSharedPassphrase)
{
    const QString usuario = u" Ñandú.ñoño "_s; // spaces kept: nothing is trimmed
    const QString clave = u"Clave ñ 2026"_s;
    // No demo user has this name, so the try ends in a refusal. That is enough here, since only
    // the arguments sent are of interest, and it empties the inputs for the second try.
    screen().signIn(usuario, clave);
    ASSERT_TRUE(screen().waitForTheEnd());
    ASSERT_EQ(home().alerta->texto->text(), wrongUser);
    // Empty inputs are sent like any other text; the gateway's code decides.
    QTest::mouseClick(home().signInButton(), Qt::LeftButton);
    ASSERT_TRUE(screen().waitForTheEnd());
    EXPECT_EQ(home().alerta->texto->text(), wrongUser);

    // Other calls are left out, so the two entries are the two tries in the order they were made.
    std::vector<platform::model::ValueList> sent;
    for (const auto& call : gateway().receivedCalls())
        if (call.operation == u"authenticateUser"_s)
            sent.push_back(call.arguments);
    ASSERT_EQ(sent.size(), 2U);
    // Reverses the encryption with the passphrase both sides share. Comparing the decrypted texts
    // leaves the test independent of what the encrypted ones look like.
    const auto decrypt = [](const Value& v) { return AES::decrypt(v.toText(), Trunel::FRASE_CLAVE, AES::BIT_KEY_256); };
    // The arguments are the user name, the password and the bank. The first two are encrypted and
    // the bank goes as plain text. The check that the name differs from what was typed rules out
    // one sent in clear.
    ASSERT_EQ(sent[0].size(), 3U);
    EXPECT_NE(sent[0][0].toText(), usuario);
    EXPECT_EQ(decrypt(sent[0][0]), usuario);
    EXPECT_EQ(decrypt(sent[0][1]), clave);
    EXPECT_EQ(sent[0][2].toText(), Trunel::BANCO);
    ASSERT_EQ(sent[1].size(), 3U);
    // Empty inputs go through the encryption as well and come back as empty texts.
    EXPECT_EQ(decrypt(sent[1][0]), QString());
    EXPECT_EQ(decrypt(sent[1][1]), QString());
}

// ---- the two roads to the next screen ----

// What the screen looked like the moment the next screen came.
struct AtPush
{
    bool formFrameHidden = false;
    bool inputsHidden = false;
    QString usuario;
    QString clave;
    bool busyHidden = false;
};

TEST_F(SignInTest, AUserOfTypeMReachesTheBranchScreenWithItsBranches)
{
    // Shared with the lambda and not a local taken by reference, because the screen, and the
    // connection with it, lives on until the fixture is torn down after this function has
    // returned.
    auto seen = std::make_shared<AtPush>();
    QObject::connect(
        &home().navigator(), &platform::ui::ViewNavigator::activeViewChanged, &home(), [home = &home(), seen] {
            // Recorded inside the signal because the screen that was left is deleted soon after,
            // and its state at the moment of the change could not be read later.
            seen->formFrameHidden = home->skGrupo->isHidden();
            seen->inputsHidden = home->txUsuario->isHidden() && home->txClave->isHidden();
            seen->usuario = home->txUsuario->text();
            seen->clave = home->txClave->text();
            seen->busyHidden = home->biLogin->isHidden();
        });
    // Taken before the sign-in. The value refers to the screen's object and does not copy it, so
    // it shows everything filled in later and stays readable after the screen is gone.
    const Value datosUsuario = home().datosUsuario();
    screen().signIn(u"gerente"_s, kPassword);
    ASSERT_TRUE(screen().waitForTheEnd());

    auto* next = qobject_cast<TrunelSelSucursal*>(screen().activeView());
    ASSERT_NE(next, nullptr) << home().alerta->texto->text().toStdString();
    EXPECT_TRUE(Value::same(next->data(), datosUsuario)) << "the screen's own object, not a copy";
    // On this road "sucursales" stands where the cheque road has "cuentas"; the other keys and
    // their order are the same.
    EXPECT_EQ(keysOf(datosUsuario),
        (QStringList {u"fe_regist_usuar"_s, u"co_emprsa"_s, u"co_sucurs"_s, u"tipo_usuar"_s, u"usuario"_s, u"banco"_s,
            u"sucursales"_s, u"macAddress"_s}));
    EXPECT_EQ(datosUsuario.get(u"fe_regist_usuar").toText(), u"2025-03-14 09:30:00"_s);
    EXPECT_EQ(datosUsuario.get(u"co_emprsa").toText(), u"0815"_s);
    EXPECT_EQ(datosUsuario.get(u"co_sucurs").toText(), u"0001"_s);
    EXPECT_EQ(datosUsuario.get(u"tipo_usuar").toText(), u"M"_s);
    EXPECT_EQ(datosUsuario.get(u"usuario").toText(), u"gerente"_s);
    EXPECT_EQ(datosUsuario.get(u"banco").toText(), Trunel::BANCO);
    // The default interfaces of the test screen hold an active wifi, and its address is the last
    // key added before the next screen comes.
    EXPECT_EQ(datosUsuario.get(u"macAddress").toText(), SignInScreen::activeWifi()[0].hardwareAddress);
    const auto sucursales = datosUsuario.get(u"sucursales").asCollection();
    ASSERT_NE(sucursales, nullptr);
    ASSERT_EQ(sucursales->size(), 3U);
    EXPECT_NE(sucursales->at(0).asRecordOf<valueObjects::VOSucursal>(), nullptr);
    EXPECT_TRUE(storeReset());

    // From here on the checks read the record made at the change of screens, not the screen as it
    // is now.
    EXPECT_TRUE(seen->formFrameHidden);
    EXPECT_TRUE(seen->inputsHidden);
    EXPECT_EQ(seen->usuario, u"gerente"_s) << "the inputs keep their texts";
    EXPECT_EQ(seen->clave, kPassword);
    EXPECT_TRUE(seen->busyHidden);
}

TEST_F(SignInTest, TheMonitorStopsWithTheScreenOnceTheNextScreenShows)
{
    // A QPointer becomes null when its object is destroyed, so it can be asked after the screen is
    // gone, where a plain pointer would dangle.
    const QPointer<platform::device::ScriptedReachabilityMonitor> monitor = screen().monitors().at(0);
    ASSERT_FALSE(monitor.isNull());
    screen().signIn(u"gerente"_s, kPassword);
    ASSERT_TRUE(screen().waitForTheEnd());
    ASSERT_NE(qobject_cast<TrunelSelSucursal*>(screen().activeView()), nullptr);
    // Deferred deletions take effect only when their events are delivered. Sending them by hand
    // makes sure the old screen is gone before the checks.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The screen's pointer is asked here because the fixture's home() would dereference null by
    // now.
    EXPECT_EQ(screen().home(), nullptr) << "the navigator drops the screen it left";
    EXPECT_TRUE(monitor.isNull()) << "nothing is left watching for a screen that is gone";
}

// A user who is not of type "M", with what should reach the cheque screen and the store.
struct RoadCase
{
    const char* name;
    QString usuario;
    std::function<void(GatewayServer&)> script;
    // What the next screen is given as the type: the value as the gateway sent it, null included.
    Value tipo;
    std::size_t cuentas;
    Value aprobacion; // what the store holds under "in_aprobc_automt"
};

void PrintTo(const RoadCase& c, std::ostream* os)
{
    *os << c.name;
}

class ChequeRoadTest : public SignInTest, public ::testing::WithParamInterface<RoadCase>
{ };

TEST_P(ChequeRoadTest, OtherUsersReachTheChequeDataScreenWithTheirAccounts)
{
    const RoadCase& c = GetParam();
    if (c.script)
        c.script(gateway());
    // The same object the next screen receives, so everything below can be read through it once
    // the sign-in has ended.
    const Value datosUsuario = home().datosUsuario();
    screen().signIn(c.usuario, kPassword);
    ASSERT_TRUE(screen().waitForTheEnd());

    auto* next = qobject_cast<TrunelDatosCheque*>(screen().activeView());
    ASSERT_NE(next, nullptr) << home().alerta->texto->text().toStdString();
    EXPECT_TRUE(Value::same(next->data(), datosUsuario));
    EXPECT_EQ(keysOf(datosUsuario),
        (QStringList {u"fe_regist_usuar"_s, u"co_emprsa"_s, u"co_sucurs"_s, u"tipo_usuar"_s, u"usuario"_s, u"banco"_s,
            u"cuentas"_s, u"macAddress"_s}));
    // The kind is compared besides the text, since the text alone might not tell a null from an
    // empty string.
    EXPECT_EQ(datosUsuario.get(u"tipo_usuar").kind(), c.tipo.kind());
    EXPECT_EQ(datosUsuario.get(u"tipo_usuar").toText(), c.tipo.toText());
    EXPECT_EQ(datosUsuario.get(u"usuario").toText(), c.usuario);
    const auto cuentas = datosUsuario.get(u"cuentas").asCollection();
    ASSERT_NE(cuentas, nullptr);
    ASSERT_EQ(cuentas->size(), c.cuentas);
    EXPECT_NE(cuentas->at(0).asRecordOf<valueObjects::VOCuentaDeposito>(), nullptr);
    EXPECT_TRUE(storeReset());
    // The fixture left "?" here, so what is read now was written by the sign-in, even in the case
    // where the branch detail has no flag.
    const Value aprobacion = ParameterManager::getInstance().getParameter(u"in_aprobc_automt"_s);
    EXPECT_EQ(aprobacion.kind(), c.aprobacion.kind());
    EXPECT_EQ(aprobacion.toText(), c.aprobacion.toText());
}

INSTANTIATE_TEST_SUITE_P(Cases, ChequeRoadTest,
    ::testing::Values(RoadCase {"cajero, no automatic approval", u"cajero"_s, {}, Value(u"O"_s), 2, Value(u"N"_s)},
        RoadCase {"cajera, automatic approval", u"cajera"_s, {}, Value(u"O"_s), 1, Value(u"S"_s)},
        RoadCase {"type m in lower case, empty expiry date", u"cajero"_s,
            [](GatewayServer& g) {
                // Two borders in one case: a lower-case "m" does not lead to the branch screen,
                // and an expiry date that is empty text lets the sign-in go on, where the null
                // date of sinfecha stops it.
                g.scriptReply(u"authenticateUser"_s, userReply(Value(0), Value(u"m"_s), Value(QString())));
            },
            Value(u"m"_s), 2, Value(u"N"_s)},
        RoadCase {"no type, branch detail without the flag", u"cajero"_s,
            [](GatewayServer& g) {
                // The code comes as the text "0" and is accepted like the number. A null type is
                // simply not "M", so the user takes the cheque road.
                g.scriptReply(u"authenticateUser"_s, userReply(Value(u"0"_s), Value::null()));
                // A detail without any members is no failure. The store then holds an empty Value
                // and not the old mark.
                g.scriptReply(u"getDetalleSucursal"_s, object({}));
            },
            Value::null(), 2, Value()},
        RoadCase {"branch detail sent as a typed branch record", u"cajero"_s,
            [](GatewayServer& g) {
                // The alias makes this a typed branch record instead of a plain object, and the
                // approval flag has to be found in it all the same.
                g.scriptReply(u"getDetalleSucursal"_s,
                    object(
                        {{u"co_sucurs"_s, Value(u"0001"_s)}, {u"in_aprobc_automt"_s, Value(u"S"_s)}}, u"VOSucursal"_s));
            },
            Value(u"O"_s), 2, Value(u"S"_s)}));

} // namespace
