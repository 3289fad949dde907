#pragma once

#include "comp/CustomPopComponent.h"
#include "platform/ui/SkinnableContainer.h"
#include "platform/ui/View.h"

// A plain screen with its own pop-up and a framed container, as the deposit screens have.
class BlankScreen final : public platform::ui::View
{
    Q_OBJECT
public:
    explicit BlankScreen(platform::ui::ViewNavigator& navigator)
        : View(navigator)
    {
        alerta = new CustomPopComponent(this);
        skGrupo = new platform::ui::SkinnableContainer(this);
        skGrupo->setObjectName(QStringLiteral("skGrupo"));
        skGrupo->setGeometry(20, 20, 200, 120);
        skGrupo->show();
    }

    CustomPopComponent* alerta = nullptr;
    platform::ui::SkinnableContainer* skGrupo = nullptr;
};
