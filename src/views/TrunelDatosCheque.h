#pragma once

#include "platform/ui/View.h"

class CustomPopComponent;

// The cheque-data screen. For now a placeholder that the road can push; its form comes here.
class TrunelDatosCheque final : public platform::ui::View
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TrunelDatosCheque)

public:
    explicit TrunelDatosCheque(platform::ui::ViewNavigator& navigator);
    ~TrunelDatosCheque() override;

    CustomPopComponent* alerta = nullptr;
};
