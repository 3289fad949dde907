#pragma once

#include "platform/ui/View.h"

class CustomPopComponent;

// The capture and send screen. For now a placeholder that the road can push; its form comes here.
class TrunelGetCheque final : public platform::ui::View
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TrunelGetCheque)

public:
    explicit TrunelGetCheque(platform::ui::ViewNavigator& navigator);
    ~TrunelGetCheque() override;

    CustomPopComponent* alerta = nullptr;
};
