#pragma once

#include <memory>
#include <optional>

#include <QCheckBox>
#include <QLineEdit>

#include "platform/format/DecimalCommaFormat.h"
#include "platform/model/ObservableList.h"
#include "platform/remoting/CallResponder.h"
#include "platform/remoting/FaultEvent.h"
#include "platform/remoting/ResultEvent.h"
#include "platform/ui/Button.h"
#include "platform/ui/LinkLabel.h"
#include "platform/ui/SpinnerList.h"
#include "services/session/OpenDeposit.h"
#include "views/TrunelFormView.h"

class Cheques;

namespace valueObjects {
class VOCheques;
}

// The cheque-data screen: the deposit account and the data of one cheque (account number, serial,
// amount with a decimal comma, in the "0381" edition its DNA text), the single-deposit switch and
// the link that starts a new deposit. Next checks the data and goes on to the capture screen with
// the cheque data, after asking the gateway whether the cheque is on file at branches whose
// deposits are approved automatically.
class TrunelDatosCheque final : public TrunelFormView
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TrunelDatosCheque)

public:
    static constexpr int accountLength = 20;
    static constexpr double formWidth = 840; // layout units: fits a landscape screen from 854 units wide

    explicit TrunelDatosCheque(platform::ui::ViewNavigator& navigator);
    ~TrunelDatosCheque() override;

    QWidget* spinCta = nullptr;
    platform::ui::SpinnerList* spinnerList = nullptr;
    std::shared_ptr<platform::model::ObservableList> acCtaDep;
    QLineEdit* txCuenta = nullptr;
    QLineEdit* txSerial = nullptr;
    QLineEdit* txDNA = nullptr;
    QLabel* lbDNA = nullptr; // its caption
    QLineEdit* txMonto = nullptr;
    platform::ui::Button* btnDec = nullptr;
    QCheckBox* chbGerencia = nullptr;
    QCheckBox* chbDeposito = nullptr;
    platform::ui::LinkLabel* lbReinicia = nullptr;
    platform::ui::Button* btnSiguiente = nullptr;
    QLabel* lbRecibido = nullptr; // what the bank received with the last cheque
    platform::format::DecimalCommaFormat formatNumberES; // the amount as shown and as read

    // The cheque data of the last press of next that got past the checks; undefined before.
    [[nodiscard]] const platform::model::Value& datosChequeSiguiente() const { return m_datosChequeSiguiente; }

    // True when the text, trimmed, is a 20-digit account number whose check digits are right; the
    // failure's message is shown only when asked for.
    bool valida_dc_cuenta(const std::optional<QString>& cuenta, bool mensajes = false);

    void clickSiguiente();
    void cambioHalvo();
    void changeDeposito();
    void reiniciaDeposito();
    void onChangeNumberTextInput();
    void onFocusIn();
    void formatearMonto();
    void button1_clickHandler();

protected:
    void validaCheque(const std::shared_ptr<valueObjects::VOCheques>& cheque);
    void validaChequeResult_resultHandler(const platform::remoting::ResultEvent& event);
    void validaChequeResult_faultHandler(const platform::remoting::FaultEvent& event);

    void backKey() override;
    void beforePlacement() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void init();
    void cargarCuentas();
    [[nodiscard]] platform::model::Value datosCheque() const;
    [[nodiscard]] std::optional<QString> firstFailedCheck() const;
    [[nodiscard]] OpenDeposit::Draft draft() const;
    void restore(const OpenDeposit::Draft& draft);
    void showReceipt(const OpenDeposit::Receipt& receipt);
    // On to the capture screen with the cheque of the last press; the open deposit keeps what was
    // typed, for a return without a saved cheque.
    void toCapture();

    std::unique_ptr<Cheques> cheques;
    platform::remoting::CallResponder validaChequeResult;
    platform::model::Value m_datosChequeSiguiente;
    OpenDeposit::Draft m_draftSiguiente; // what was typed for it
    bool quitarPunto = true;
};
