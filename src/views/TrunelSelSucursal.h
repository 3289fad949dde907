#pragma once

#include <memory>

#include "platform/model/ObservableList.h"
#include "platform/remoting/CallResponder.h"
#include "platform/remoting/FaultEvent.h"
#include "platform/remoting/ResultEvent.h"
#include "platform/ui/Button.h"
#include "platform/ui/SpinnerList.h"
#include "views/TrunelFormView.h"

class CuentaDeposito;

// The branch choice of a user who deposits for several branches of the company: the user's own
// branch (or the one chosen last) is preselected; next loads the chosen branch's deposit accounts
// and goes on to the cheque-data screen with the same user data.
class TrunelSelSucursal final : public TrunelFormView
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TrunelSelSucursal)

public:
    static constexpr double formWidth = 600; // layout units

    explicit TrunelSelSucursal(platform::ui::ViewNavigator& navigator);
    ~TrunelSelSucursal() override;

    QWidget* spinSucursal = nullptr;
    platform::ui::SpinnerList* spinnerList = nullptr;
    platform::ui::Button* btnSiguiente = nullptr;
    std::shared_ptr<platform::model::ObservableList> acSucursal;

    void selectSucursal(int index);
    void clickSiguiente();

protected:
    void getCuentaDeposito();
    void getCuentaDepositoBancoEmpresaResult_resultHandler(const platform::remoting::ResultEvent& event);
    void getCuentaDepositoBancoEmpresaResult_faultHandler(const platform::remoting::FaultEvent& event);

    void backKey() override;

private:
    void init();
    void cargarSucursales();

    std::unique_ptr<CuentaDeposito> cuentaDeposito;
    platform::remoting::CallResponder getCuentaDepositoBancoEmpresaResult;
};
