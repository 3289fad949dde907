/*
 * Drives the cheque-data form from typed text to the data handed to the capture screen. The shared
 * fixture pushes the form with two deposit accounts, fills its fields and presses next; the tests
 * then read the alert, the active view, the parameter store and the calls the gateway received.
 * The store and the bank code have to be set before the form is shown, because it takes its
 * switches and layout from them, and gateway replies have to be scripted before next is pressed.
 * Parameterized suites cover the account, amount, switch and probe rules, and single tests cover
 * whole sequences.
 */
#include <cmath>

#include <QApplication>
#include <QClipboard>
#include <QPointer>
#include <QTest>

#include <gtest/gtest.h>

#include "WireValues.h"
#include "platform/ui/BusyIndicator.h"
#include "support/DepositScreenFixture.h"
#include "views/TrunelDatosCheque.h"
#include "views/TrunelGetCheque.h"
#include "views/cheque/AmountRules.h"

using platform::model::ObservableList;
using platform::model::Value;
using namespace Qt::StringLiterals;

namespace {

const QString kValid = u"12345678500123456789"_s;
const QString kDeposito = u"04570101880000012345"_s; // a valid number too
const QString kAproboAutomatico = u"S"_s;

// The bank code for one test.
struct BancoSetting
{
    // Replaces the static Trunel::BANCO for the lifetime of this object. Create it before
    // showForm, so that the form is built under the new bank; saved is initialised before the body
    // overwrites the value.
    explicit BancoSetting(const QString& banco)
        : saved(Trunel::BANCO)
    {
        Trunel::BANCO = banco;
    }
    // Runs on an early return from a failed ASSERT too, so the changed bank doesn't leak into
    // later tests.
    ~BancoSetting() { Trunel::BANCO = saved; }
    BancoSetting(const BancoSetting&) = delete;
    BancoSetting& operator=(const BancoSetting&) = delete;
    QString saved;
};

class ChequeScreenTest : public DepositScreenFixture
{
protected:
    // Pushes the form with kDeposito at index 0 of the account list and a second account at index
    // 1. It checks with EXPECT because the ASSERT macros can't be used in a function that returns
    // a value.
    TrunelDatosCheque* showForm(const QString& tipo = u"O"_s)
    {
        datos = userData(tipo, {}, ObservableList::create({account(kDeposito), account(u"04570101850000067890"_s)}));
        auto* screen = push<TrunelDatosCheque>(datos);
        EXPECT_NE(screen, nullptr);
        shell->stepFrames(4);
        return screen;
    }
    // Sets the text directly, without the handling that typed keys get. That is how a period can
    // remain in an amount here, while a typed one becomes a comma.
    static void fill(TrunelDatosCheque& s, const QString& cuenta, const QString& serial, const QString& monto)
    {
        s.txCuenta->setText(cuenta);
        s.txSerial->setText(serial);
        s.txMonto->setText(monto);
    }
    void next(TrunelDatosCheque& s) { QTest::mouseClick(s.btnSiguiente, Qt::LeftButton); }
    static QString shown(const TrunelDatosCheque& s)
    {
        // A closed alert gives a null QString, which compares equal to an empty one, so cases that
        // expect no message can compare with an empty text.
        return s.alerta->isOpen() ? s.alerta->texto->text() : QString();
    }
    void focusStage()
    {
        // setFocus gives a widget the keyboard focus only in the active window, so tests that
        // check focus call this first.
        shell->stage.activateWindow();
        QApplication::setActiveWindow(&shell->stage);
    }
    // The deposit values as a press of next with the box off leaves them.
    static void expectDepositReset()
    {
        EXPECT_EQ(stored("nroSeqDeposito").toNumber(), 0);
        EXPECT_EQ(stored("cantCheques").toNumber(), 1);
        EXPECT_EQ(stored("totMonto").toNumber(), 0);
    }

    // The user data given to the form, kept so that a test can check that the same object is
    // passed on.
    Value datos;
};

struct AccountCase
{
    const char* name;
    // nullopt stands for no text at all, which has a message of its own, different from the one
    // for an empty string.
    std::optional<QString> cuenta;
    const char16_t* message; // empty: valid
};

// Uses WithParamInterface instead of TestWithParam, because the fixture already brings in
// testing::Test and a second copy of that base would be ambiguous.
class AccountRuleTest : public ChequeScreenTest, public ::testing::WithParamInterface<AccountCase>
{ };

TEST_P(AccountRuleTest, ChecksLengthAndCheckDigits)
{
    const AccountCase c = GetParam();
    auto* screen = showForm();
    const QString message = QString::fromUtf16(c.message);
    // The silent call comes first: an alert opened by the call with true would still be open and
    // spoil the check between them.
    EXPECT_EQ(screen->valida_dc_cuenta(c.cuenta), message.isEmpty());
    EXPECT_FALSE(screen->alerta->isOpen()) << "no message unless asked for";
    EXPECT_EQ(screen->valida_dc_cuenta(c.cuenta, true), message.isEmpty());
    EXPECT_EQ(shown(*screen), message);
}

const char16_t* const kDigitRule = u"La cuenta no cumple con el algoritmo de cálculo del dígito de control";
// Expected for any length other than 20, so 21 digits get this text as well.
const char16_t* const kLength = u"Número de cuenta no puede ser menor a 20 dígitos";

// Trimming comes before the length check, so the 23 characters of blanks_around_trimmed count as
// 20. Length comes before content: letter_among_20 has 20 characters and therefore gets the
// check-digit message. Blanks alone trim to nothing and are reported as empty.
INSTANTIATE_TEST_SUITE_P(Cases, AccountRuleTest,
    ::testing::Values(AccountCase {"valid", kValid, u""}, AccountCase {"all_zeros", u"00000000110000000000"_s, u""},
        AccountCase {"demo_deposit_account", kDeposito, u""},
        AccountCase {"blanks_around_trimmed", u"  12345678500123456789 "_s, u""},
        AccountCase {"wrong_check_digits", u"12345678510123456789"_s, kDigitRule},
        AccountCase {"letter_among_20", u"1234567850012345678A"_s, kDigitRule},
        AccountCase {"letter_in_check_digits", u"123456785X0123456789"_s, kDigitRule},
        AccountCase {"digits_19", u"1234567850012345678"_s, kLength},
        AccountCase {"digits_21", u"123456785001234567890"_s, kLength},
        AccountCase {"empty", u""_s, u"Número de cuenta no puede estar vacía"},
        AccountCase {"blanks_only", u"   "_s, u"Número de cuenta no puede estar vacía"},
        AccountCase {"no_text", std::nullopt, u"Número de cuenta no puede estar en nulo"}),
    [](const auto& info) { return std::string(info.param.name); });

// The clerk picks an account by the name the company gave it, shown beside its number.
TEST_F(ChequeScreenTest, EachDepositAccountShowsItsAliasBesideItsNumber)
{
    auto named = std::make_shared<valueObjects::VOCuentaDeposito>();
    named->set_nu_cta_depost(u"04570101850000067890"_s);
    named->set_tx_alias_cta_depost(u"Nómina Caracas"_s);
    datos = userData(u"O"_s, {}, ObservableList::create({account(kDeposito), Value(named)}));
    auto* screen = push<TrunelDatosCheque>(datos);
    shell->stepFrames(4);
    ASSERT_EQ(screen->spinnerList->count(), 2);
    EXPECT_EQ(screen->spinnerList->item(0)->text(), kDeposito) << "no alias, the number alone";
    EXPECT_EQ(screen->spinnerList->item(1)->text(), u"04570101850000067890\nNómina Caracas"_s);
    // Picks the account that has an alias, whose list text differs from the number that must be
    // sent.
    screen->spinnerList->setSelectedIndex(1);
    fill(*screen, kValid, u"00001234"_s, u"12,50"_s);
    next(*screen);
    ASSERT_NE(active<TrunelGetCheque>(), nullptr);
    EXPECT_EQ(active<TrunelGetCheque>()->data().get(u"ctaDeposito").toText(), u"04570101850000067890"_s)
        << "the number goes on, not the name";
}

TEST_F(ChequeScreenTest, TheAccountFieldTakesTwentyDigitsAndNothingElse)
{
    auto* screen = showForm();
    QTest::keyClicks(screen->txCuenta, u" 12 34a5-6\t"_s);
    EXPECT_EQ(screen->txCuenta->text(), u"123456"_s);
    // Six digits are in the field already and 17 more are typed. The first 14 complete the 20 of
    // kValid, and the last three 9s are dropped.
    QTest::keyClicks(screen->txCuenta, u"78500123456789999"_s);
    EXPECT_EQ(screen->txCuenta->text(), kValid);
}

struct CheckCase
{
    const char* name;
    QString cuenta;
    QString serial;
    QString monto;
    // Sets the stored approval flag to S, with which next asks the gateway before it goes on.
    bool automatica;
    const char16_t* message; // empty: the capture screen is pushed
};

class ChecksTest : public ChequeScreenTest, public ::testing::WithParamInterface<CheckCase>
{ };

TEST_P(ChecksTest, TheFirstFailingCheckShowsItsMessageAndStoresNothing)
{
    const CheckCase c = GetParam();
    // Starts from 5, 2 and 10, which differ from the reset values 0, 1 and 0, so that a reset
    // shows in the store.
    resetStore(5, 2, 10, false, c.automatica ? Value(kAproboAutomatico) : Value(u"N"_s));
    gateway.server().scriptReply(u"validaCheque"_s, Value(false));
    auto* screen = showForm();
    fill(*screen, c.cuenta, c.serial, c.monto);
    next(*screen);
    const QString message = QString::fromUtf16(c.message);
    if (!message.isEmpty()) {
        EXPECT_EQ(shown(*screen), message);
        EXPECT_EQ(active<TrunelDatosCheque>(), screen);
        EXPECT_EQ(stored("nroSeqDeposito").toNumber(), 5) << "nothing stored";
        // Undefined means that no cheque data were built, not merely that no screen was pushed.
        EXPECT_TRUE(screen->datosChequeSiguiente().isUndefined());
        return;
    }
    // With automatic approval the capture screen comes only after the gateway's reply; otherwise
    // it's pushed within the click.
    if (c.automatica) {
        ASSERT_TRUE(waitFor([&] { return active<TrunelGetCheque>() != nullptr; }));
    }
    EXPECT_NE(active<TrunelGetCheque>(), nullptr) << shown(*screen).toStdString();
    expectDepositReset();
}

// The rows follow the order of the checks: account, then serial, then amount. One filled field is
// enough to make the account required. Eight is a minimum for the serial, since nine digits pass.
// A lone comma reads as zero, 1.234,50 is accepted with its thousands mark, and 12.34 is refused
// because its period doesn't mark thousands.
INSTANTIATE_TEST_SUITE_P(Cases, ChecksTest,
    ::testing::Values(
        CheckCase {"automatic_approval_all_empty", {}, {}, {}, true, u"Número de cuenta no puede estar vacía"},
        CheckCase {"only_a_serial", {}, u"12345678"_s, {}, false, u"Número de cuenta no puede estar vacía"},
        CheckCase {"wrong_check_digits", u"12345678510123456789"_s, u"12345678"_s, u"1"_s, false, kDigitRule},
        CheckCase {"account_19", u"1234567850012345678"_s, u"12345678"_s, u"1"_s, false, kLength},
        CheckCase {"serial_7", kValid, u"1234567"_s, u"1"_s, false, u"Debe ingresar 8 dígitos para el serial"},
        CheckCase {"amount_empty", kValid, u"12345678"_s, {}, false, u"Debe ingresar un monto"},
        CheckCase {"amount_two_commas", kValid, u"12345678"_s, u"1,2,3"_s, false, u"Debe ingresar un monto correcto"},
        CheckCase {
            "amount_period_after_comma", kValid, u"12345678"_s, u"12,3,"_s, false, u"Debe ingresar un monto correcto"},
        CheckCase {"amount_three_decimals", kValid, u"12345678"_s, u"1,234"_s, false,
            u"Puede indicar un máximo dos decimales"},
        CheckCase {"amount_0", kValid, u"12345678"_s, u"0"_s, false, u"Debe ingresar un monto mayor a 0"},
        CheckCase {"amount_0_00", kValid, u"12345678"_s, u"0,00"_s, false, u"Debe ingresar un monto mayor a 0"},
        CheckCase {"amount_lone_comma", kValid, u"12345678"_s, u","_s, false, u"Debe ingresar un monto mayor a 0"},
        CheckCase {"amount_unreadable", kValid, u"12345678"_s, u"12.34"_s, false, u"Debe ingresar un monto correcto"},
        CheckCase {"serial_8_amount_1_23", kValid, u"12345678"_s, u"1,23"_s, false, u""},
        CheckCase {"serial_9_formatted_amount", kValid, u"123456789"_s, u"1.234,50"_s, false, u""},
        CheckCase {"automatic_approval_cleared", kValid, u"12345678"_s, u"1,23"_s, true, u""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ChequeScreenTest, TheChequeDataCarryWhatWasTypedAndTheUserData)
{
    resetStore(5, 2, 10);
    auto* screen = showForm();
    screen->spinnerList->setSelectedIndex(1);
    fill(*screen, kValid, u"00001234"_s, u"1.234,50"_s);
    // The box gives cheque type 96 here because an account was typed; the next test ticks it
    // without an account and gets 90.
    screen->chbGerencia->setChecked(true);
    next(*screen);
    auto* capture = active<TrunelGetCheque>();
    ASSERT_NE(capture, nullptr) << shown(*screen).toStdString();
    const Value& d = capture->data();
    // The form keeps the object it handed over, so this compares identity and not just equal
    // contents.
    EXPECT_TRUE(Value::same(d, screen->datosChequeSiguiente()));
    EXPECT_EQ(d.get(u"cuenta").toText(), kValid);
    EXPECT_EQ(d.get(u"serial").toText(), u"00001234"_s);
    // The text 1.234,50 loses its thousands mark and its comma becomes the decimal point, which
    // gives 1234.5.
    EXPECT_DOUBLE_EQ(d.get(u"monto").toNumber(), 1234.5);
    EXPECT_EQ(d.get(u"banco").toText(), u"0457"_s);
    EXPECT_EQ(d.get(u"ctaDeposito").toText(), u"04570101850000067890"_s);
    EXPECT_EQ(d.get(u"tx_tipo_cheq").toText(), u"96"_s);
    EXPECT_TRUE(d.get(u"tx_dna_cheq").isText());
    EXPECT_EQ(d.get(u"tx_dna_cheq").toText(), QString());
    EXPECT_TRUE(Value::same(d.get(u"param"), datos)) << "the user data itself";
    expectDepositReset();
    EXPECT_EQ(shell->services.reclaimMemoryRequests(), 1);
}

TEST_F(ChequeScreenTest, WithNothingTypedTheCaptureGetsAnEmptyAccountAndNoAmount)
{
    resetStore(5, 2, 10);
    auto* screen = showForm();
    screen->chbGerencia->setChecked(true);
    next(*screen);
    auto* capture = active<TrunelGetCheque>();
    ASSERT_NE(capture, nullptr);
    EXPECT_EQ(capture->data().get(u"cuenta").toText(), QString());
    EXPECT_TRUE(capture->data().get(u"cuenta").isText());
    // A missing amount travels as NaN, which is still a number, and not as zero or undefined. NaN
    // is unequal to itself, so EXPECT_EQ couldn't test for it.
    EXPECT_TRUE(std::isnan(capture->data().get(u"monto").toNumber()));
    EXPECT_TRUE(capture->data().get(u"monto").isNumber());
    EXPECT_EQ(capture->data().get(u"tx_tipo_cheq").toText(), u"90"_s) << "a manager's cheque needs an account";
    expectDepositReset();
}

TEST_F(ChequeScreenTest, AChequeDrawnOnTheDepositAccountIsRefusedAfterTheReset)
{
    for (const bool unico : {false, true}) {
        SCOPED_TRACE(unico ? "box on" : "box off");
        // Automatic approval is on so that the missing validaCheque call below means something:
        // without it next wouldn't ask the gateway anyway.
        resetStore(5, 2, 10, unico, Value(kAproboAutomatico));
        auto* screen = showForm();
        EXPECT_EQ(screen->chbDeposito->isChecked(), unico);
        fill(*screen, kDeposito, u"12345678"_s, u"10"_s);
        next(*screen);
        EXPECT_EQ(shown(*screen), u"La cuenta del cheque no puede ser igual a la cuenta de depósito"_s);
        EXPECT_EQ(active<TrunelDatosCheque>(), screen);
        // With the box off the reset has already happened when the refusal comes, so the store
        // holds 0, 1 and 0. With the box on the open deposit keeps 5, 2 and 10.
        EXPECT_EQ(stored("nroSeqDeposito").toNumber(), unico ? 5 : 0);
        EXPECT_EQ(stored("cantCheques").toNumber(), unico ? 2 : 1);
        EXPECT_EQ(stored("totMonto").toNumber(), unico ? 10 : 0);
        EXPECT_EQ(callsOf(u"validaCheque"_s), 0) << "refused before any probe";
        // Removes this form so that the next pass pushes a new one, which reads the changed store.
        navigator().popView();
    }
}

struct SwitchCase
{
    const char* name;
    bool depUnico;
    double nroSeqDeposito;
    Value aprobacion;
    // What the form must show: the box's tick, its visibility, whether it can be changed, and
    // whether the new-deposit link is visible.
    bool ticked, boxShown, boxEnabled, linkShown;
};

class SwitchesTest : public ChequeScreenTest, public ::testing::WithParamInterface<SwitchCase>
{ };

TEST_P(SwitchesTest, AreSetFromTheStoreWithoutWritingBack)
{
    const SwitchCase c = GetParam();
    resetStore(c.nroSeqDeposito, 1, 0, c.depUnico, c.aprobacion);
    auto* screen = showForm();
    EXPECT_EQ(screen->chbDeposito->isChecked(), c.ticked);
    EXPECT_EQ(screen->chbDeposito->isVisible(), c.boxShown);
    EXPECT_EQ(screen->chbDeposito->isEnabled(), c.boxEnabled);
    EXPECT_EQ(screen->lbReinicia->isVisible(), c.linkShown);
    // Ticking the box by hand writes depUnico, so this makes sure that setting it from the store
    // while the form opens leaves the stored value unchanged.
    EXPECT_EQ(stored("depUnico").toBool(), c.depUnico);
}

// The box is hidden when it's ticked and a deposit number other than 0 is stored, as with true and
// 12; the link then takes its place. Approval S disables the box and also keeps the link hidden,
// so in the last row neither is visible. A flag that was never stored behaves like N.
INSTANTIATE_TEST_SUITE_P(Cases, SwitchesTest,
    ::testing::Values(SwitchCase {"after_sign_in", false, 0, Value(u"N"_s), false, true, true, false},
        SwitchCase {"saved_cheque_box_on", true, 12, Value(u"N"_s), true, false, true, true},
        SwitchCase {"saved_cheque_box_off", false, 12, Value(u"N"_s), false, true, true, false},
        SwitchCase {"box_on_no_deposit_yet", true, 0, Value(u"N"_s), true, true, true, false},
        SwitchCase {"flag_never_stored", false, 0, Value(), false, true, true, false},
        SwitchCase {"automatic_approval", false, 0, Value(u"S"_s), false, true, false, false},
        SwitchCase {"automatic_approval_deposit_open", true, 12, Value(u"S"_s), true, false, false, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ChequeScreenTest, TheLinkStartsANewDepositAndTheBoxStaysTicked)
{
    // Deposit number 12 with the box on is the state in which the link is shown.
    resetStore(12, 3, 40, true);
    auto* screen = showForm();
    ASSERT_TRUE(screen->lbReinicia->isVisible());
    QTest::mouseClick(screen->lbReinicia, Qt::LeftButton);
    EXPECT_FALSE(screen->lbReinicia->isVisible());
    // The box comes back because the deposit number is 0 again, although depUnico is still true.
    EXPECT_TRUE(screen->chbDeposito->isVisible());
    EXPECT_TRUE(screen->chbDeposito->isChecked());
    EXPECT_TRUE(stored("depUnico").toBool());
    EXPECT_EQ(stored("nroSeqDeposito").toNumber(), 0);
    EXPECT_EQ(stored("cantCheques").toNumber(), 1);
    EXPECT_EQ(stored("totMonto").toNumber(), 0);
}

TEST_F(ChequeScreenTest, TickingTheBoxAfterASavedChequeJoinsTheOpenDeposit)
{
    resetStore(12, 2, 40, false);
    auto* screen = showForm();
    // Clicks 8 pixels from the left edge at mid height, since the widget's centre may lie to the
    // right of the box and its text.
    QTest::mouseClick(screen->chbDeposito, Qt::LeftButton, {}, QPoint(8, screen->chbDeposito->height() / 2));
    ASSERT_TRUE(screen->chbDeposito->isChecked());
    // The tick is stored at once, before next is pressed, and this is what spares the open deposit
    // from the reset.
    EXPECT_TRUE(stored("depUnico").toBool());
    fill(*screen, kValid, u"12345678"_s, u"5"_s);
    next(*screen);
    ASSERT_NE(active<TrunelGetCheque>(), nullptr);
    EXPECT_EQ(stored("nroSeqDeposito").toNumber(), 12) << "left alone while the box is on";
    EXPECT_EQ(stored("cantCheques").toNumber(), 2);
}

struct EditionCase
{
    const char* name;
    const char16_t* banco;
};

class EditionTest : public ChequeScreenTest, public ::testing::WithParamInterface<EditionCase>
{ };

TEST_P(EditionTest, LaysTheFormOutForTheBank)
{
    const BancoSetting banco(QString::fromUtf16(GetParam().banco));
    // Read after BancoSetting has taken effect, so it follows the bank of this case.
    const bool dna = Trunel::BANCO == u"0381";
    auto* screen = showForm();
    EXPECT_EQ(screen->txDNA->isVisible(), dna);
    EXPECT_EQ(screen->lbDNA->isVisible(), dna) << "a field shows with its caption";
    EXPECT_DOUBLE_EQ(screen->unitHeight(screen->grupo), 520);
    EXPECT_DOUBLE_EQ(screen->unitY(screen->logo), 0);
    // Holds for both banks: the DNA field keeps its place even when it's hidden.
    EXPECT_DOUBLE_EQ(screen->unitY(screen->txDNA), screen->unitY(screen->txSerial)) << "beside the serial";
    EXPECT_EQ(screen->chbDeposito->text(), u"Depósito Único?"_s);
    EXPECT_EQ(screen->lbReinicia->text(), u"Nuevo Depósito?"_s);
    EXPECT_EQ(screen->unitY(screen->lbReinicia), screen->unitY(screen->chbDeposito))
        << "the link takes the box's place";
    fill(*screen, kValid, u"00001234"_s, u"1.234,50"_s);
    screen->txDNA->setText(u"DNA12345"_s);
    // The bank code in the file name keeps the two cases from overwriting each other's picture.
    EXPECT_TRUE(saveScreenshot(shell->stage.grab().toImage(), u"cheque-"_s + Trunel::BANCO + u".png"_s));
}

INSTANTIATE_TEST_SUITE_P(Cases, EditionTest,
    ::testing::Values(EditionCase {"bank_0457", u"0457"}, EditionCase {"bank_0381", u"0381"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ChequeScreenTest, TheDnaEditionChecksTheDnaAndHandsItOn)
{
    const BancoSetting banco(u"0381"_s);
    auto* screen = showForm();
    fill(*screen, kValid, u"12345678"_s, u"1"_s);
    // Seven characters, one short, with the other fields valid, so the DNA check is the one that
    // answers.
    screen->txDNA->setText(u"1234567"_s);
    next(*screen);
    EXPECT_EQ(shown(*screen), u"Debe ingresar 8 dígitos para el DNA"_s);

    // Clearing account, serial and amount turns the length check of the DNA off: the three
    // characters set next are accepted and handed on.
    fill(*screen, {}, {}, {});
    screen->txDNA->setText(u"ABC"_s); // only the DNA: the no-data capture
    next(*screen);
    auto* capture = active<TrunelGetCheque>();
    ASSERT_NE(capture, nullptr);
    EXPECT_EQ(capture->data().get(u"tx_dna_cheq").toText(), u"ABC"_s);
    EXPECT_EQ(capture->data().get(u"banco").toText(), datos.get(u"banco").toText()) << "the user data's bank";
}

TEST_F(ChequeScreenTest, TheAmountOfTheWorkedExampleKeystrokeByKeystroke)
{
    auto* screen = showForm();
    focusStage();
    screen->txMonto->setFocus();
    ASSERT_TRUE(screen->txMonto->hasFocus());
    // Each key is paired with the whole text expected after it; the typed period has to appear as
    // a comma.
    const std::pair<char, const char16_t*> steps[]
        = {{'1', u"1"}, {'2', u"12"}, {'3', u"123"}, {'4', u"1234"}, {'.', u"1234,"}, {'5', u"1234,5"}};
    for (const auto& [key, text] : steps) {
        QTest::keyClick(screen->txMonto, key);
        EXPECT_EQ(screen->txMonto->text(), QString::fromUtf16(text)) << "after " << key;
    }
    screen->txSerial->setFocus();
    EXPECT_EQ(screen->txMonto->text(), u"1234,5"_s) << "formatted one frame later";
    shell->stepFrames(1);
    EXPECT_EQ(screen->txMonto->text(), u"1.234,50"_s);
    // Coming back to the field removes the thousands mark but keeps the zero that formatting
    // added: 1.234,50 becomes 1234,50.
    screen->txMonto->setFocus();
    EXPECT_EQ(screen->txMonto->text(), u"1234,50"_s);

    screen->txMonto->clear();
    // The conversion of the period doesn't look for a comma already present, so a second one can
    // get in.
    QTest::keyClicks(screen->txMonto, u"12,3."_s);
    EXPECT_EQ(screen->txMonto->text(), u"12,3,"_s) << "refused later by the checks";

    screen->txMonto->clear();
    QApplication::clipboard()->setText(u"1.2.3"_s);
    // A paste arrives as a single change, so one period is converted and the other stays, unlike
    // periods typed one by one.
    screen->txMonto->paste();
    EXPECT_EQ(screen->txMonto->text(), u"1,2.3"_s) << "only the first period";

    screen->txMonto->clear();
    screen->txSerial->setFocus();
    shell->stepFrames(1);
    EXPECT_EQ(screen->txMonto->text(), QString()) << "an empty amount stays empty";
}

// What the user typed (key by key, or pasted), what the field shows once it is left, what next says,
// and the amount the capture screen is handed.
struct AmountCase
{
    const char* name;
    QString typed;
    bool pasted;
    QString shownAfterLeaving;
    // Points at the AmountRules constant itself, so the expected wording follows the form's.
    const QString* message; // none: the cheque goes on
    // Read only when message is null; the refused cases leave it at 0.
    double sent = 0;
};

void PrintTo(const AmountCase& c, std::ostream* os)
{
    *os << c.name;
}

class AmountEntryTest : public ChequeScreenTest, public ::testing::WithParamInterface<AmountCase>
{ };

TEST_P(AmountEntryTest, LeavingTheFieldFormatsOnlyAnAmountAndNextSendsWhatIsShown)
{
    const AmountCase& c = GetParam();
    auto* screen = showForm();
    focusStage();
    screen->txCuenta->setText(kValid);
    screen->txSerial->setText(u"00001234"_s);
    screen->txMonto->setFocus();
    ASSERT_TRUE(screen->txMonto->hasFocus());
    // The two ways in give different texts: typing converts period by period, while a paste
    // converts just the first.
    if (c.pasted) {
        QApplication::clipboard()->setText(c.typed);
        screen->txMonto->paste();
    } else {
        QTest::keyClicks(screen->txMonto, c.typed);
    }
    // Moving the focus away starts the formatting, which is done one frame later, hence the step
    // before the text is read.
    screen->txSerial->setFocus();
    shell->stepFrames(1);
    EXPECT_EQ(screen->txMonto->text(), c.shownAfterLeaving);

    // Twice: a second tap on a refused amount sends nothing either.
    for (int tap = 0; tap < 2 && active<TrunelDatosCheque>() == screen; ++tap) {
        // An accepted amount pushes the capture screen on the first pass, and the loop condition
        // then ends the loop.
        next(*screen);
        shell->stepFrames(1);
        if (c.message) {
            EXPECT_EQ(shown(*screen), *c.message);
            EXPECT_EQ(screen->txMonto->text(), c.shownAfterLeaving) << "nothing the user typed is changed or lost";
        }
    }
    if (c.message) {
        EXPECT_EQ(active<TrunelDatosCheque>(), screen);
        return;
    }
    auto* capture = active<TrunelGetCheque>();
    ASSERT_NE(capture, nullptr) << shown(*screen).toStdString();
    // Compared exactly, without a tolerance, so the largest amount must arrive with its cents
    // intact.
    EXPECT_EQ(capture->data().get(u"monto").toNumber(), c.sent);
}

// Typing 1.234,567 turns the period into a comma, and the two commas are refused. Pasting 1.234,50
// ends the same way, as 1,234,50. The field holds 20 characters, so 25 typed digits are cut to 20.
// The largest amount fits exactly once formatted: 13 digits, 4 thousands marks, a comma and 2
// decimals make 20.
INSTANTIATE_TEST_SUITE_P(Cases, AmountEntryTest,
    ::testing::Values(AmountCase {"three_decimals", u"1234,567"_s, false, u"1234,567"_s, &AmountRules::decimales},
        AmountCase {"two_commas", u"1,234,567"_s, false, u"1,234,567"_s, &AmountRules::incorrecto},
        AmountCase {"a_period_typed_becomes_a_comma", u"1.234,567"_s, false, u"1,234,567"_s, &AmountRules::incorrecto},
        AmountCase {"letters_never_get_in", u"abc1"_s, false, u"1,00"_s, nullptr, 1},
        AmountCase {"one_decimal", u"1234,5"_s, false, u"1.234,50"_s, nullptr, 1234.5},
        AmountCase {"a_thousandth", u"0,001"_s, false, u"0,001"_s, &AmountRules::decimales},
        AmountCase {"formatted_amount_pasted", u"1.234,50"_s, true, u"1,234,50"_s, &AmountRules::incorrecto},
        AmountCase {
            "twenty_digits", u"12345678901234567890"_s, false, u"12345678901234567890"_s, &AmountRules::muyGrande},
        AmountCase {"longer_than_the_field", u"1234567890123456789012345"_s, false, u"12345678901234567890"_s,
            &AmountRules::muyGrande},
        AmountCase {
            "the_largest_amount", u"9999999999999,99"_s, false, u"9.999.999.999.999,99"_s, nullptr, 9999999999999.99},
        AmountCase {"a_lone_comma", u","_s, false, u","_s, &AmountRules::mayorACero}),
    [](const auto& info) { return std::string(info.param.name); });

struct DecimalCase
{
    const char* name;
    QString text;
    // A position in the text as it stands before the button removes any marks.
    int caret;
    QString result;
};

class DecimalButtonTest : public ChequeScreenTest, public ::testing::WithParamInterface<DecimalCase>
{ };

TEST_P(DecimalButtonTest, WritesOneCommaAtTheCaretAndPutsTheCaretAtTheEnd)
{
    const DecimalCase c = GetParam();
    auto* screen = showForm();
    focusStage();
    screen->txMonto->setFocus();
    // Set after the focus has arrived, because gaining focus removes thousands marks and would
    // change the text under test.
    screen->txMonto->setText(c.text);
    screen->txMonto->setCursorPosition(c.caret);
    QTest::mouseClick(screen->btnDec, Qt::LeftButton);
    EXPECT_EQ(screen->txMonto->text(), c.result);
    // The click must leave the focus in the amount field, so that typing can go on there.
    EXPECT_TRUE(screen->txMonto->hasFocus());
    EXPECT_EQ(screen->txMonto->cursorPosition(), c.result.size());
    // Selected text would be replaced by the next key typed.
    EXPECT_FALSE(screen->txMonto->hasSelectedText());
}

// The marks are removed first, then the comma goes in at the old caret number, without a shift for
// what was removed. From 1.234,5 with the caret at 3, the digits 12345 become 123,45. A caret at 7
// lies beyond the five digits left, so the comma goes to the end.
INSTANTIATE_TEST_SUITE_P(Cases, DecimalButtonTest,
    ::testing::Values(DecimalCase {"caret_middle", u"1234"_s, 2, u"12,34"_s},
        DecimalCase {"caret_start", u"1234"_s, 0, u",1234"_s}, DecimalCase {"caret_end", u"1234"_s, 4, u"1234,"_s},
        DecimalCase {"marks_removed", u"1.234,5"_s, 7, u"12345,"_s},
        DecimalCase {"marks_removed_caret_inside", u"1.234,5"_s, 3, u"123,45"_s},
        DecimalCase {"empty", QString(), 0, u","_s}),
    [](const auto& info) { return std::string(info.param.name); });

struct ProbeCase
{
    const char* name;
    Value reply;
    // True when the form must stay and report the cheque as already on file.
    bool onFile;
};

class ProbeTest : public ChequeScreenTest, public ::testing::WithParamInterface<ProbeCase>
{ };

// Only a Boolean false lets the cheque through; any other reply means the gateway could not vouch for it.
TEST_P(ProbeTest, OnlyFalseGoesOnToCapture)
{
    const ProbeCase c = GetParam();
    // Approval S is what makes next send validaCheque.
    resetStore(0, 1, 0, false, Value(kAproboAutomatico));
    gateway.server().scriptReply(u"validaCheque"_s, c.reply);
    auto* screen = showForm();
    fill(*screen, kValid, u"00001234"_s, u"12,50"_s);
    next(*screen);
    EXPECT_EQ(active<TrunelDatosCheque>(), screen) << "nothing pushed before the reply";
    // Waits for either outcome, so a wrong one fails in the checks below and not by running out of
    // time.
    ASSERT_TRUE(waitFor([&] { return active<TrunelGetCheque>() != nullptr || screen->alerta->isOpen(); }));
    if (c.onFile) { // the screen stays, so it is still there to look at
        EXPECT_EQ(shown(*screen), u"Cheque existe en Base de Datos. Serial: 00001234"_s);
        EXPECT_EQ(active<TrunelDatosCheque>(), screen);
    } else {
        ASSERT_NE(active<TrunelGetCheque>(), nullptr);
        EXPECT_EQ(active<TrunelGetCheque>()->data().get(u"serial").toText(), u"00001234"_s);
    }
    const auto& calls = gateway.server().receivedCalls();
    ASSERT_FALSE(calls.empty());
    // The probe is the latest call received, as nothing is sent after it here.
    const Value& probe = calls.back().arguments.at(0);
    using gateway::WireValues;
    // The 20 digits are cut into 4, 4, 2 and 10: 1234, 5678, 50 and 0123456789 from kValid. The
    // four parts and the serial travel as separate members.
    EXPECT_EQ(WireValues::member(probe, u"co_banco").toText(), u"1234"_s);
    EXPECT_EQ(WireValues::member(probe, u"co_ofic_cta_cheq").toText(), u"5678"_s);
    EXPECT_EQ(WireValues::member(probe, u"nu_dig_ctrl_cta_cheq").toText(), u"50"_s);
    EXPECT_EQ(WireValues::member(probe, u"nu_cta_cheq").toText(), u"0123456789"_s);
    EXPECT_EQ(WireValues::member(probe, u"nu_serial_cheq").toText(), u"00001234"_s);
}

// An object whose one member is false; the reply as a whole is not a Boolean false, so it must not
// let the cheque through.
Value objectReply()
{
    Value o = Value::object();
    o.asObject()->insert(u"existe"_s, false);
    return o;
}

INSTANTIATE_TEST_SUITE_P(Cases, ProbeTest,
    ::testing::Values(ProbeCase {"false", Value(false), false}, ProbeCase {"true", Value(true), true},
        ProbeCase {"null", Value::null(), true}, ProbeCase {"text_false", Value(u"false"_s), true},
        ProbeCase {"number_0", Value(0), true}, ProbeCase {"object", objectReply(), true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ChequeScreenTest, AFaultOfTheProbeIsShownAndTheScreenStaysUsable)
{
    resetStore(0, 1, 0, false, Value(kAproboAutomatico));
    gateway.server().scriptFault(u"validaCheque"_s, u"Server.Processing"_s, u"sin conexión a la base"_s);
    auto* screen = showForm();
    fill(*screen, kValid, u"00001234"_s, u"12,50"_s);
    next(*screen);
    ASSERT_TRUE(waitFor([&] { return screen->alerta->isOpen(); }));
    // The fault's own text, sin conexión a la base, doesn't reach the user; the alert has a
    // general sentence instead.
    EXPECT_EQ(
        shown(*screen), u"No se pudo verificar el cheque en la Base de Datos. El servidor del banco tuvo un error."_s);
    EXPECT_EQ(active<TrunelDatosCheque>(), screen);

    // Drops the scripted fault before the new reply is set, so that the same form can be shown to
    // work on a second press.
    gateway.server().clearScripts();
    gateway.server().scriptReply(u"validaCheque"_s, Value(false));
    next(*screen);
    ASSERT_TRUE(waitFor([&] { return active<TrunelGetCheque>() != nullptr; }));
}

// Taps while the cheque check is out send no second check: next waits for the reply.
TEST_F(ChequeScreenTest, TapsWhileTheProbeRunsSendOneProbeAndPushOneCaptureScreen)
{
    resetStore(0, 1, 0, false, Value(kAproboAutomatico));
    gateway.server().scriptReply(u"validaCheque"_s, Value(false));
    // Holds the reply for 400 ms, so that the edit and the two further presses fall within the
    // wait.
    gateway.server().scriptDelay(u"validaCheque"_s, 400);
    auto* screen = showForm();
    fill(*screen, kValid, u"00001234"_s, u"12,50"_s);
    next(*screen);
    // Changes the serial while the check is out. The capture screen must still get 00001234, the
    // value that was checked, so the form may not read the field again when the reply comes.
    screen->txSerial->setText(u"00005678"_s);
    next(*screen);
    next(*screen);
    EXPECT_FALSE(screen->btnSiguiente->isEnabled());
    EXPECT_TRUE(screen->biCarga->isVisible());
    ASSERT_TRUE(waitFor([&] { return active<TrunelGetCheque>() != nullptr; }));
    EXPECT_EQ(active<TrunelGetCheque>()->data().get(u"serial").toText(), u"00001234"_s) << "the press that went out";
    EXPECT_EQ(callsOf(u"validaCheque"_s), 1);
    // A later call's reply comes after the replies of the probe.
    emit shell->services.userIdle(platform::ui::IdleEvent {UserSession::idleLimit});
    ASSERT_TRUE(waitFor([&] { return session().logoutUserResult.token()->isComplete(); }));
    // A second capture screen pushed by a repeated reply would make this 4.
    EXPECT_EQ(navigator().length(), 3) << "sign-in, cheque data, one capture screen";
    EXPECT_EQ(callsOf(u"validaCheque"_s), 1);
}

} // namespace
