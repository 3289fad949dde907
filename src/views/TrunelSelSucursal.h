#pragma once

#include "platform/ui/View.h"

class CustomPopComponent;

// The branch choice screen. For now a placeholder that the road can push; its form comes here.
class TrunelSelSucursal final : public platform::ui::View
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TrunelSelSucursal)

public:
    explicit TrunelSelSucursal(platform::ui::ViewNavigator& navigator);
    ~TrunelSelSucursal() override;

    CustomPopComponent* alerta = nullptr;
};
