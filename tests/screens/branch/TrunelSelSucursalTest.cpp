/*
 * Exercises the branch selection screen against a scripted gateway: placing the form, preselecting
 * the user's branch, asking for its deposit accounts, and leaving by back key or idleness. Tests
 * push the screen with a user data object, step frames by hand because the screen finishes its
 * layout and selection over several of them, then click or press keys and wait for the gateway's
 * reply. The user data object and the stored deposit values outlast a single screen, so tests
 * check both what an answer changes and what a failed one leaves alone.
 */
#include <QPointer>
#include <QTest>

#include <gtest/gtest.h>

#include "skins/ImagenFondo.h"
#include "support/DepositScreenFixture.h"
#include "views/TrunelDatosCheque.h"
#include "views/TrunelGetCheque.h"
#include "views/TrunelSelSucursal.h"

using platform::model::ObservableList;
using platform::model::Value;
using platform::ui::IdleEvent;
using namespace Qt::StringLiterals;

namespace {

class BranchScreenTest : public DepositScreenFixture
{
protected:
    TrunelSelSucursal* showBranches(const Value& datos)
    {
        auto* screen = push<TrunelSelSucursal>(datos);
        EXPECT_NE(screen, nullptr);
        shell->stepFrames(3); // placed, and the user's branch selected
        return screen;
    }
    // A press of next and the gateway's reply.
    void pressNext(TrunelSelSucursal& screen)
    {
        // The count is taken before the click so that calls from earlier presses do not satisfy
        // the wait.
        const int before = callsOf(u"getCuentaDepositoBancoEmpresa"_s);
        QPointer<TrunelSelSucursal> alive = &screen; // gone once the next screen is pushed
        QTest::mouseClick(screen.btnSiguiente, Qt::LeftButton);
        // Done means that a new call has arrived and the screen is either gone or has hidden its
        // progress text. A failed ASSERT here returns only from this helper, so callers still
        // check which screen is active.
        ASSERT_TRUE(waitFor([&] {
            return callsOf(u"getCuentaDepositoBancoEmpresa"_s) > before && (!alive || !alive->infoL->isVisible());
        }));
    }
};

struct PlacementCase
{
    const char* name;
    QSize portrait; // the screen area in layout units, before the turn to landscape
    // Expected top left corner of the form, in layout units after the turn.
    QPointF grupo;
};

class PlacementTest : public DepositScreenFixture, public ::testing::WithParamInterface<PlacementCase>
{ };

// The form is centred on the longer side three frames after the screen shows, whatever the
// orientation the screen area is reported in; a form that would sit at 100 or higher moves down 50.
TEST_P(PlacementTest, TheFormIsCentredOnTheLongerSide)
{
    const PlacementCase c = GetParam();
    shell = std::make_unique<UiHarness<Trunel>>(device(c.portrait));
    auto* screen = push<TrunelSelSucursal>(userData(u"M"_s, demoBranches()));
    ASSERT_NE(screen, nullptr);
    EXPECT_FALSE(screen->skGgrupo->isVisible()) << "hidden until the display has turned";
    // Two frames turn the display and show the form; its final position comes with the third.
    shell->stepFrames(2);
    EXPECT_TRUE(screen->skGgrupo->isVisible());
    EXPECT_GT(shell->stage.width(), shell->stage.height()) << "landscape asked for";
    shell->stepFrames(1);
    EXPECT_DOUBLE_EQ(screen->unitWidth(screen->grupo), 600);
    EXPECT_DOUBLE_EQ(screen->unitHeight(screen->grupo), 520);
    EXPECT_NEAR(screen->unitX(screen->grupo), c.grupo.x(), 0.5);
    EXPECT_NEAR(screen->unitY(screen->grupo), c.grupo.y(), 0.5);
    const double longer = std::max(c.portrait.width(), c.portrait.height());
    EXPECT_NEAR(screen->unitX(screen->logo), longer / 2 - screen->unitWidth(screen->logo) / 2, 0.5);

    // Told a screen area directly, in either orientation, the last step gives the same place.
    screen->mover2(longer, std::min(c.portrait.width(), c.portrait.height()));
    // The position follows from the area passed in and not from where the form already is, so the
    // extra 50 is not added twice: phone_480x854 stays at 30.
    EXPECT_NEAR(screen->unitY(screen->grupo), c.grupo.y(), 0.5);
}

// For 480x854, x is (854 - 600) / 2 = 127 and y is (480 - 520) / 2 = -20, which becomes 30. A
// shorter side of 720 gives exactly 100 and still moves, to 150, while 721 gives 100.5 and stays.
INSTANTIATE_TEST_SUITE_P(Cases, PlacementTest,
    ::testing::Values(PlacementCase {"tablet_800x960", {800, 960}, {180, 140}},
        PlacementCase {"phone_480x854", {480, 854}, {127, 30}},
        PlacementCase {"y_exactly_100", {720, 1280}, {340, 150}},
        PlacementCase {"y_100_and_a_half", {721, 1280}, {340, 100.5}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(BranchScreenTest, WithoutAStageTheDisplayIsNotTurnedButTheFormIsStillPlaced)
{
    auto* screen = push<TrunelSelSucursal>(userData(u"M"_s, demoBranches()));
    std::unique_ptr<platform::ui::NavigatorApplication> app = shell->stage.takeApplication();
    shell->stepFrames(3);
    // isVisibleTo disregards whether the screen itself is showing, so the result reflects the
    // form's own state with the application off the stage.
    EXPECT_FALSE(screen->skGgrupo->isVisibleTo(screen));
    EXPECT_NE(screen->unitY(screen->grupo), 110) << "moved from where the layout put it";
    // The local pointer owns the application meanwhile and would destroy it at the end of the
    // test, so it is handed back to the stage.
    shell->stage.setApplication(std::move(app));
}

struct PreselectionCase
{
    const char* name;
    QString own;
    std::vector<QString> codes;
    int selected;
};

class PreselectionTest : public DepositScreenFixture, public ::testing::WithParamInterface<PreselectionCase>
{ };

TEST_P(PreselectionTest, TheFirstBranchWithTheUsersCodeIsSelectedOneFrameLater)
{
    const PreselectionCase c = GetParam();
    auto list = ObservableList::create();
    for (const QString& code : c.codes)
        list->append(branch(code, u"Sucursal "_s + code));
    Value datos = userData(u"M"_s, list);
    // Sets the user's own branch code, which the screen looks for among the list's codes.
    datos.asObject()->insert(u"co_sucurs"_s, c.own);

    auto* screen = push<TrunelSelSucursal>(datos);
    EXPECT_TRUE(screen->acSucursal == list) << "the user's list itself, not a copy";
    EXPECT_EQ(screen->spinnerList->count(), static_cast<int>(c.codes.size()));
    EXPECT_EQ(screen->spinnerList->selectedIndex(), 0) << "the spinner always holds a selection";
    shell->stepFrames(1);
    EXPECT_EQ(screen->spinnerList->selectedIndex(), c.selected);

    // Two ways of emptying a Qt list selection are tried, and the chosen row has to survive them.
    screen->spinnerList->clearSelection();
    EXPECT_EQ(screen->spinnerList->selectedItems().size(), 1) << "a selection cannot be taken away";
    screen->spinnerList->setCurrentRow(-1);
    EXPECT_EQ(screen->spinnerList->selectedIndex(), c.selected);
}

// 0009 is not in the list, so the selection stays at row 0; 0002 occurs in rows 1 and 2, and the
// first of them wins.
INSTANTIATE_TEST_SUITE_P(Cases, PreselectionTest,
    ::testing::Values(PreselectionCase {"own_branch_third", u"0003"_s, {u"0001"_s, u"0002"_s, u"0003"_s}, 2},
        PreselectionCase {"own_branch_missing", u"0009"_s, {u"0001"_s, u"0002"_s}, 0},
        PreselectionCase {"two_with_the_users_code", u"0002"_s, {u"0001"_s, u"0002"_s, u"0002"_s}, 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(BranchScreenTest, ABranchWithoutAccountsKeepsTheOpenDepositAndNamesTheChosenBranch)
{
    // Starts the store with nroSeqDeposito 7, cantCheques 3, totMonto 50 and depUnico true, values
    // that a new deposit would replace, so keeping them can be told from resetting them.
    resetStore(7, 3, 50, true);
    auto list = ObservableList::create({branch(u"0001"_s, u"Caracas Centro"_s),
        branch(u"0003"_s, u"Maracaibo"_s, u"S"_s)}); // at the gateway, 0003 has no account of this bank
    const Value datos = userData(u"M"_s, list);
    auto* screen = showBranches(datos);
    screen->spinnerList->setSelectedIndex(1);

    // Clicked directly rather than through pressNext, because the progress text and the early
    // writes have to be seen before the reply is processed.
    QTest::mouseClick(screen->btnSiguiente, Qt::LeftButton);
    EXPECT_TRUE(screen->infoL->isVisible());
    EXPECT_EQ(screen->infoL->text(), u"Cargando Cuentas de Depósito..."_s);
    EXPECT_EQ(stored("in_aprobc_automt").toText(), u"S"_s) << "stored before the query is answered";
    EXPECT_EQ(datos.get(u"co_sucurs").toText(), u"0003"_s);
    EXPECT_EQ(shell->services.reclaimMemoryRequests(), 1);
    ASSERT_TRUE(waitFor([&] { return !screen->infoL->isVisible(); }));

    EXPECT_EQ(screen->infoL->text(), QString());
    EXPECT_TRUE(screen->alerta->isOpen());
    EXPECT_EQ(screen->alerta->texto->text(), u"No tiene Cuenta de Depósito Asociada a la sucursal"_s);
    EXPECT_EQ(active<TrunelSelSucursal>(), screen) << "the screen stays";
    // The approval flag written on the press is not rolled back when no accounts come, while the
    // deposit's own values below stay as they were.
    EXPECT_EQ(stored("in_aprobc_automt").toText(), u"S"_s);
    EXPECT_EQ(stored("nroSeqDeposito").toNumber(), 7);
    EXPECT_EQ(stored("cantCheques").toNumber(), 3);
    EXPECT_EQ(stored("totMonto").toNumber(), 50);
    EXPECT_EQ(stored("depUnico").toBool(), true);
    EXPECT_FALSE(datos.get(u"cuentas").isCollection());

    const auto& call = gateway.server().receivedCalls().back();
    // The size is asserted first because the lines below index the arguments: bank, 0815, chosen
    // branch and "0".
    ASSERT_EQ(call.arguments.size(), 4U);
    EXPECT_EQ(call.arguments[0].toText(), Trunel::BANCO);
    EXPECT_EQ(call.arguments[1].toText(), u"0815"_s);
    EXPECT_EQ(call.arguments[2].toText(), u"0003"_s);
    EXPECT_EQ(call.arguments[3].toText(), u"0"_s);
}

TEST_F(BranchScreenTest, ABranchWithAccountsStartsANewDepositAndGoesOnWithTheSameUserData)
{
    resetStore(7, 3, 50, true);
    const Value datos = userData(u"M"_s, demoBranches());
    auto* screen = showBranches(datos);
    screen->spinnerList->setSelectedIndex(1); // 0002, automatic approval
    pressNext(*screen);

    auto* cheque = active<TrunelDatosCheque>();
    ASSERT_NE(cheque, nullptr);
    // Same object, not an equal copy: what the branch screen writes into the user data is what the
    // next screen reads.
    EXPECT_TRUE(Value::same(cheque->data(), datos));
    EXPECT_EQ(datos.get(u"co_sucurs").toText(), u"0002"_s);
    const auto cuentas = datos.get(u"cuentas").asCollection();
    ASSERT_NE(cuentas, nullptr);
    ASSERT_EQ(cuentas->size(), 1U);
    EXPECT_EQ(cuentas->at(0).asRecordOf<valueObjects::VOCuentaDeposito>()->nu_cta_depost(), u"04570210380000024680"_s);
    EXPECT_EQ(stored("in_aprobc_automt").toText(), u"S"_s);
    // The old deposit is dropped: 7 becomes 0, 3 cheques become 1, 50 becomes 0 and depUnico turns
    // from true to false.
    EXPECT_EQ(stored("nroSeqDeposito").toNumber(), 0);
    EXPECT_EQ(stored("cantCheques").toNumber(), 1);
    EXPECT_EQ(stored("totMonto").toNumber(), 0);
    // The kind is checked too, so that false has to be stored as a Boolean and not merely convert
    // to one.
    EXPECT_EQ(stored("depUnico").kind(), Value::Kind::Boolean);
    EXPECT_FALSE(stored("depUnico").toBool());
    // One screen lies below the branch screen, so branch and cheque data make three.
    EXPECT_EQ(navigator().length(), 3);
}

TEST_F(BranchScreenTest, AFaultOfTheAccountQueryShowsItsMessageAndTheScreenStays)
{
    // The fault's own text, "SQL roto", does not reach the user; the alert expected below words
    // the server error for them instead.
    gateway.server().scriptFault(u"getCuentaDepositoBancoEmpresa"_s, u"Server.Error"_s, u"SQL roto"_s);
    auto* screen = showBranches(userData(u"M"_s, demoBranches()));
    pressNext(*screen);
    EXPECT_EQ(
        screen->alerta->texto->text(), u"Error cargando Cuentas de Depósito. El servidor del banco tuvo un error."_s);
    EXPECT_EQ(screen->infoL->text(), QString());
    EXPECT_EQ(active<TrunelSelSucursal>(), screen);
}

struct BadReplyCase
{
    const char* name;
    Value reply;
    const char16_t* message;
};

// Used for replies of the wrong shape, as opposed to a well-formed answer that holds no accounts.
const char16_t* const kUnreadable = u"Error cargando Cuentas de Depósito. No se pudo leer la respuesta del banco.";

class BadReplyTest : public DepositScreenFixture, public ::testing::WithParamInterface<BadReplyCase>
{ };

// A reply that is no list of deposit accounts leaves everything as it was and says so.
TEST_P(BadReplyTest, ShowsAMessageAndChangesNothing)
{
    const BadReplyCase c = GetParam();
    resetStore(7, 3, 50, true);
    gateway.server().scriptReply(u"getCuentaDepositoBancoEmpresa"_s, c.reply);
    const Value datos = userData(u"M"_s, demoBranches());
    auto* screen = push<TrunelSelSucursal>(datos);
    shell->stepFrames(3);
    QTest::mouseClick(screen->btnSiguiente, Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return !screen->infoL->isVisible(); }));
    EXPECT_EQ(screen->alerta->texto->text(), QString::fromUtf16(c.message));
    EXPECT_EQ(active<TrunelSelSucursal>(), screen);
    // The user data was built without accounts, and a refused reply must not add even an empty
    // list.
    EXPECT_TRUE(datos.get(u"cuentas").isUndefined());
    EXPECT_EQ(stored("nroSeqDeposito").toNumber(), 7);
    EXPECT_TRUE(stored("depUnico").toBool());
}

// null and an empty list both mean a branch without accounts. The last case is a list, but its
// element is text and not an account record, so the elements are checked as well as the container.
INSTANTIATE_TEST_SUITE_P(Cases, BadReplyTest,
    ::testing::Values(BadReplyCase {"null", Value::null(), u"No tiene Cuenta de Depósito Asociada a la sucursal"},
        BadReplyCase {"empty_list", Value::list({}), u"No tiene Cuenta de Depósito Asociada a la sucursal"},
        BadReplyCase {"a_number", Value(42), kUnreadable}, BadReplyCase {"a_text", Value(u"cuentas"_s), kUnreadable},
        BadReplyCase {"a_list_of_texts", Value::list({Value(u"0457"_s)}), kUnreadable}),
    [](const auto& info) { return std::string(info.param.name); });

// A second back key while the sign-out is on its way adds no second call.
TEST_F(BranchScreenTest, TwoBackKeysSendOneSignOutAndCloseTheAppOnce)
{
    // The delay keeps the first sign-out unanswered while the second key arrives.
    gateway.server().scriptDelay(u"logoutUser"_s, 200);
    auto* screen = showBranches(userData(u"M"_s, demoBranches()));
    QTest::keyClick(screen, Qt::Key_Back);
    // The token identifies the pending call; an unchanged token after the second key shows that no
    // new call replaced it.
    const auto first = session().logoutUserResult.token();
    QTest::keyClick(screen, Qt::Key_Back);
    EXPECT_EQ(session().logoutUserResult.token(), first);
    ASSERT_TRUE(waitFor([&] { return first->isComplete(); }));
    EXPECT_EQ(callsOf(u"logoutUser"_s), 1);
    // Extra frames give a second exit request the chance to appear before the count is checked.
    shell->stepFrames(3);
    EXPECT_EQ(shell->services.exitRequests(), 1);
}

TEST_F(BranchScreenTest, TwoPressesOfNextGoOnToOneChequeDataScreen)
{
    auto* screen = showBranches(userData(u"M"_s, demoBranches()));
    QTest::mouseClick(screen->btnSiguiente, Qt::LeftButton);
    QTest::mouseClick(screen->btnSiguiente, Qt::LeftButton);
    // The second query may still go out, or be dropped with the screen that asked it.
    ASSERT_TRUE(waitFor([&] { return active<TrunelDatosCheque>() != nullptr; }));
    // A later call's reply comes after the replies of the account query.
    auto* cheque = active<TrunelDatosCheque>();
    QTest::keyClick(cheque, Qt::Key_Back); // type "M": back to the branches
    ASSERT_NE(active<TrunelSelSucursal>(), nullptr);
    QTest::keyClick(active<TrunelSelSucursal>(), Qt::Key_Back);
    ASSERT_TRUE(waitFor([&] { return session().logoutUserResult.token()->isComplete(); }));
    // The branch screen and the one below it remain: a reply to the second press that pushed
    // another cheque data screen would make the length 3.
    EXPECT_EQ(navigator().length(), 2);
}

TEST_F(BranchScreenTest, ComingBackFromTheChequeDataScreenPreselectsTheBranchChosenLast)
{
    auto* screen = showBranches(userData(u"M"_s, demoBranches()));
    QPointer<TrunelSelSucursal> first = screen;
    EXPECT_EQ(screen->spinnerList->selectedIndex(), 0) << "the user's own branch";
    screen->spinnerList->setSelectedIndex(1);
    pressNext(*screen);
    auto* cheque = active<TrunelDatosCheque>();
    ASSERT_NE(cheque, nullptr);
    QTest::keyClick(cheque, Qt::Key_Back);
    auto* again = active<TrunelSelSucursal>();
    ASSERT_NE(again, nullptr);
    // Screens are deleted through the event loop, so the pending deletions are run before the
    // pointer is tested.
    flushDeletes();
    EXPECT_TRUE(first.isNull()) << "built anew";
    shell->stepFrames(1);
    // Pressing next wrote 0002 into co_sucurs of the shared user data, and the new screen
    // preselects from that value.
    EXPECT_EQ(again->spinnerList->selectedIndex(), 1);
}

struct BackKeyCase
{
    const char* name;
    bool chequeScreen;
    const char16_t* tipo;
    // True if the key returns to the previous screen, false if it signs the user out.
    bool pops;
};

class BackKeyTest : public DepositScreenFixture, public ::testing::WithParamInterface<BackKeyCase>
{ };

TEST_P(BackKeyTest, PopsBackForTypeMOnTheChequeDataScreenAndSignsOutOtherwise)
{
    const BackKeyCase c = GetParam();
    const QString tipo = QString::fromUtf16(c.tipo);
    const Value datos = userData(tipo, demoBranches(), ObservableList::create({account(u"04570101880000012345"_s)}));
    push<TrunelSelSucursal>(datos);
    if (c.chequeScreen)
        push<TrunelDatosCheque>(datos);
    shell->stepFrames(3);
    QPointer<platform::ui::View> screen = navigator().activeView();
    // Compared relatively, since the starting length differs between the cases with one and two
    // pushed screens.
    const int length = navigator().length();
    const int reclaims = shell->services.reclaimMemoryRequests();

    QTest::keyClick(screen, Qt::Key_Back);
    if (c.pops) {
        EXPECT_EQ(navigator().length(), length - 1);
        EXPECT_NE(active<TrunelSelSucursal>(), nullptr);
        EXPECT_EQ(shell->services.reclaimMemoryRequests(), reclaims + 1);
        EXPECT_EQ(callsOf(u"logoutUser"_s), 0);
        return;
    }
    EXPECT_EQ(navigator().length(), length);
    // expectSignOut takes the screen by reference, so it must still exist.
    ASSERT_FALSE(screen.isNull());
    expectSignOut(*screen, u"Cerrando Aplicación..."_s, datos.get(u"usuario").toText());
}

// Among these cases only the cheque data screen with an upper-case M goes back; a lower-case m
// signs out, so the comparison is case-sensitive.
INSTANTIATE_TEST_SUITE_P(Cases, BackKeyTest,
    ::testing::Values(BackKeyCase {"branch_type_M", false, u"M", false},
        BackKeyCase {"branch_type_O", false, u"O", false}, BackKeyCase {"cheque_type_M", true, u"M", true},
        BackKeyCase {"cheque_type_O", true, u"O", false}, BackKeyCase {"cheque_type_m", true, u"m", false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(BranchScreenTest, TheBackKeyBelongsToTheActiveScreenOnly)
{
    const Value datos = userData(u"M"_s, demoBranches());
    push<TrunelSelSucursal>(datos);
    push<TrunelGetCheque>(Value::object()); // the capture screen's back key is its own
    QTest::keyClick(navigator().activeView(), Qt::Key_Back);
    EXPECT_EQ(callsOf(u"logoutUser"_s), 0);
    flushDeletes();
    // A null token shows that no sign-out was started, not just that none has reached the gateway
    // yet.
    EXPECT_EQ(session().logoutUserResult.token(), nullptr);
}

struct IdleCase
{
    const char* name;
    // Idle counts reported in this order; a drop to a lower number starts a new stretch.
    std::vector<int> counts;
    int signOuts;
};

class IdleTest : public DepositScreenFixture, public ::testing::WithParamInterface<IdleCase>
{ };

TEST_P(IdleTest, SignsOutOnceWhenAStretchReachesTheLimit)
{
    const IdleCase c = GetParam();
    push<TrunelSelSucursal>(userData(u"M"_s, demoBranches()));
    shell->stepFrames(3); // placed
    int signOuts = 0;
    platform::remoting::AsyncTokenPtr last;
    for (int count : c.counts) {
        emit shell->services.userIdle(IdleEvent {count});
        // A new sign-out call brings a new token, so counting the changes counts the calls sent
        // without waiting for replies.
        if (session().logoutUserResult.token() != last) {
            last = session().logoutUserResult.token();
            ++signOuts;
        }
    }
    EXPECT_EQ(signOuts, c.signOuts);
    auto* screen = active<TrunelSelSucursal>();
    EXPECT_EQ(screen->infoL->isVisible(), c.signOuts > 0);
    EXPECT_EQ(screen->alerta->isOpen(), c.signOuts > 0);
}

// 1800 is the first count that signs out. Going from 1799 to 1802 signs out too, so what matters
// is crossing the limit and not equality with it, and 1801 after 1800 does not repeat it.
INSTANTIATE_TEST_SUITE_P(Cases, IdleTest,
    ::testing::Values(IdleCase {"count_1799", {1798, 1799}, 0}, IdleCase {"count_1800", {1799, 1800}, 1},
        IdleCase {"count_1801_after_1800", {1799, 1800, 1801}, 1}, IdleCase {"jump_1799_to_1802", {1799, 1802}, 1},
        // The first sign-out is still on its way: the second stretch shows the text and sends nothing.
        IdleCase {"a_new_stretch_while_the_first_is_on_its_way", {1800, 1801, 1, 2, 1800}, 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(BranchScreenTest, IdleTicksCountedByTheApplicationSignOutAtTheLimitWithTheText)
{
    const Value datos = userData(u"M"_s, demoBranches());
    auto* screen = push<TrunelSelSucursal>(datos);
    shell->stepFrames(3); // placed
    // Starts at 1, so the loop makes idleLimit - 1 ticks and the single tick after it reaches the
    // limit.
    for (int i = 1; i < UserSession::idleLimit; ++i)
        shell->services.tickIdle();
    EXPECT_FALSE(screen->infoL->isVisible());
    shell->services.tickIdle();
    // No sign-in was made, so the gateway answers with an error status: the app closes all the same.
    expectSignOut(*screen, u"Cerrando Aplicación por inactividad..."_s, u"gerente"_s);
    EXPECT_NE(session().logoutUserResult.lastResult().get(u"resultado").get(u"codigo").toNumber(), 0)
        << "the reply was an error status";
}

TEST_F(BranchScreenTest, TheIdleSignOutOutlivesTheScreensAndActsOnTheOneShown)
{
    const Value datos = userData(u"M"_s, demoBranches(), ObservableList::create({account(u"04570101880000012345"_s)}));
    push<TrunelSelSucursal>(datos);
    push<TrunelDatosCheque>(datos);
    auto* capture = push<TrunelGetCheque>(Value::object());
    flushDeletes();
    // Covered screens are destroyed, so only the capture screen exists when the idle signal
    // arrives.
    ASSERT_EQ(navigator().findChildren<platform::ui::View*>().size(), 1);

    emit shell->services.userIdle(IdleEvent {UserSession::idleLimit});
    EXPECT_TRUE(capture->findChild<CustomPopComponent*>()->isOpen());
    EXPECT_EQ(capture->findChild<CustomPopComponent*>()->texto->text(), u"Cerrando Aplicación por inactividad..."_s);
    ASSERT_TRUE(waitFor([&] { return session().logoutUserResult.token()->isComplete(); }));
    EXPECT_EQ(callsOf(u"logoutUser"_s), 1);
    shell->stepFrames(1);
    EXPECT_EQ(shell->services.exitRequests(), 1);
}

TEST_F(BranchScreenTest, NoScreenLeftStaysAliveAfterTwentyRoundTrips)
{
    const Value datos = userData(u"M"_s, demoBranches());
    push<TrunelSelSucursal>(datos);
    std::vector<QPointer<platform::ui::View>> seen;
    for (int i = 0; i < 20; ++i) {
        shell->stepFrames(3); // placed
        auto* screen = active<TrunelSelSucursal>();
        ASSERT_NE(screen, nullptr);
        seen.emplace_back(screen);
        pressNext(*screen);
        auto* cheque = active<TrunelDatosCheque>();
        ASSERT_NE(cheque, nullptr);
        seen.emplace_back(cheque);
        QTest::keyClick(cheque, Qt::Key_Back);
    }
    flushDeletes();
    // Holds 40 pointers, two per round trip. The branch screen built by the last back key is not
    // among them, which is why one view is still alive below.
    for (const auto& view : seen)
        EXPECT_TRUE(view.isNull());
    EXPECT_EQ(shell->app->findChildren<platform::ui::View*>().size(), 1);
    EXPECT_NE(active<TrunelSelSucursal>(), nullptr);
    emit shell->services.userIdle(IdleEvent {UserSession::idleLimit});
    EXPECT_EQ(active<TrunelSelSucursal>()->infoL->text(), u"Cerrando Aplicación por inactividad..."_s)
        << "one sign-out, on the screen shown";
}

TEST_F(BranchScreenTest, ScreenshotsInBothOrientations)
{
    shell = std::make_unique<UiHarness<Trunel>>(platform::ui::DeviceProfile {});
    push<TrunelSelSucursal>(userData(u"M"_s, demoBranches()));
    shell->stepFrames(4);
    const QImage landscape = shell->stage.grab().toImage();
    EXPECT_GT(landscape.width(), landscape.height());
    EXPECT_TRUE(saveScreenshot(landscape, u"branch-landscape.png"_s));
}

// The shell turns any screen past the sign-in back to landscape, so the portrait look is taken on a
// plain navigator application dressed with the same style sheet.
TEST_F(BranchScreenTest, ScreenshotInPortrait)
{
    UiHarness<> plain(platform::ui::DeviceProfile {});
    plain.app->setApplicationDpi(Trunel::authoringDpi);
    plain.app->styleManager().setSkinClass(
        QStringLiteral("platform::ui::SkinnableContainer"), [] { return std::make_unique<ImagenFondo>(); });
    plain.app->navigator().pushView<TrunelSelSucursal>(userData(u"M"_s, demoBranches()));
    plain.stepFrames(4);
    // The screen asks for landscape itself during its first frames, so portrait is restored only
    // after those have run.
    plain.stage.setOrientation(platform::ui::StageOrientation::Default);
    plain.stepFrames(3);
    auto* screen = qobject_cast<TrunelSelSucursal*>(plain.app->navigator().activeView());
    ASSERT_NE(screen, nullptr);
    EXPECT_TRUE(screen->skGgrupo->isVisible());
    const QImage portrait = plain.stage.grab().toImage();
    EXPECT_LT(portrait.width(), portrait.height());
    EXPECT_TRUE(saveScreenshot(portrait, u"branch-portrait.png"_s));
}

} // namespace
