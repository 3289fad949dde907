#pragma once

#include <memory>

#include "platform/model/ObservableList.h"
#include "platform/ui/SpinnerList.h"
#include "views/TrunelFormView.h"

// The cheque-data screen: the deposit account and the data of one cheque.
class TrunelDatosCheque final : public TrunelFormView
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TrunelDatosCheque)

public:
    explicit TrunelDatosCheque(platform::ui::ViewNavigator& navigator);
    ~TrunelDatosCheque() override;

    QWidget* spinCta = nullptr;
    platform::ui::SpinnerList* spinnerList = nullptr;
    std::shared_ptr<platform::model::ObservableList> acCtaDep;

protected:
    void backKey() override;

private:
    void init();
    void cargarCuentas();
};
