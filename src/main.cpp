/*
 * Starts Qt, prepares the services, hands the application to a stage and runs the event loop.
 */
#include <memory>

#include <QApplication>

#include "Trunel.h"
#include "platform/device/SyntheticCamera.h"
#include "platform/ui/ApplicationServices.h"
#include "platform/ui/Stage.h"

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    auto options = platform::ui::ApplicationServices::Options::production();
    // An installation without a camera (the demo) films a sample cheque instead.
    if (QString::fromUtf16(TRUNEL_SETTING_CAMERA) == u"synthetic") {
        // Has to be replaced before the options are moved into the services below.
        options.devices.camera
            = [] { return std::make_unique<platform::device::SyntheticCamera>(std::chrono::milliseconds(66)); };
    }
    platform::ui::ApplicationServices services(std::move(options));
    // Declared after the services, so it is destroyed before them.
    platform::ui::Stage stage(services.device());
    stage.setApplication(std::make_unique<Trunel>(services));
    stage.show();
    return app.exec();
}
