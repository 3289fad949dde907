#include <memory>

#include <QApplication>

#include "Trunel.h"
#include "platform/ui/ApplicationServices.h"
#include "platform/ui/Stage.h"

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    platform::ui::ApplicationServices services(platform::ui::ApplicationServices::Options::production());
    platform::ui::Stage stage(services.device());
    stage.setApplication(std::make_unique<Trunel>(services));
    stage.show();
    return app.exec();
}
