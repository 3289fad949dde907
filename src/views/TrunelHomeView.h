#pragma once

#include "platform/ui/Image.h"
#include "platform/ui/View.h"

class CustomPopComponent;

// The first screen. For now it shows the product's title, background and logo; the sign-in form
// comes here.
class TrunelHomeView final : public platform::ui::View
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TrunelHomeView)

public:
    explicit TrunelHomeView(platform::ui::ViewNavigator& navigator);
    ~TrunelHomeView() override;

    CustomPopComponent* alerta = nullptr;

private:
    void place();

    platform::ui::Image* m_background = nullptr;
    platform::ui::Image* m_logoOvrana = nullptr;
    platform::ui::Image* m_makerLogo = nullptr;
};
