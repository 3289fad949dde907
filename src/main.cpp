/*
 * Sets up the platform options, the services and the stage that holds the application, then runs
 * the event loop, whose exit code becomes the program's.
 */
#include <memory>

#include <QApplication>
#include <QDebug>

#include "Trunel.h"
#include "platform/device/SyntheticCamera.h"
#include "platform/ui/ApplicationServices.h"
#include "platform/ui/Stage.h"

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    auto options = platform::ui::ApplicationServices::Options::production();
    // An installation without a camera (the demo) films a sample cheque instead, under the conditions
    // TRUNEL_DEMO_SCENE names (see SyntheticCamera::conditionsNamed).
    if (QString::fromUtf16(TRUNEL_SETTING_CAMERA) == u"synthetic") {
        const QString named = qEnvironmentVariable("TRUNEL_DEMO_SCENE");
        auto conditions = platform::device::SyntheticCamera::conditionsNamed(named);
        if (!conditions) {
            qWarning().noquote() << "TRUNEL_DEMO_SCENE" << named
                                 << "names no filming conditions; filming the plain scene";
            // Default conditions fill the empty optional, so the dereference below holds for an
            // unknown name too.
            conditions.emplace();
        }
        // The factory keeps its own copy of the conditions, as it outlives this block.
        options.devices.camera = [conditions = *conditions] {
            return std::make_unique<platform::device::SyntheticCamera>(std::chrono::milliseconds(66), conditions);
        };
    }
    // Declared before the stage, which is therefore destroyed first, while the services Trunel was
    // given still exist.
    platform::ui::ApplicationServices services(std::move(options));
    platform::ui::Stage stage(services.device());
    stage.setApplication(std::make_unique<Trunel>(services));
    stage.show();
    return app.exec();
}
