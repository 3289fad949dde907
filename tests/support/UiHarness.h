#pragma once

#include <memory>

#include "platform/ui/ApplicationServices.h"
#include "platform/ui/NavigatorApplication.h"
#include "platform/ui/Stage.h"

// An application on a shown stage with frames and idle ticks stepped by hand.
template <typename App = platform::ui::NavigatorApplication> struct UiHarness
{
    explicit UiHarness(platform::ui::DeviceProfile device = {})
        : UiHarness(platform::ui::ApplicationServices::Options::manual(device))
    { }
    // Hand-stepped options with stand-in devices of the test's own.
    explicit UiHarness(platform::ui::ApplicationServices::Options options)
        : services(std::move(options))
        , stage(services.device())
    {
        app = stage.setApplication(std::make_unique<App>(services));
        stage.show();
    }

    void stepFrames(int count)
    {
        for (int i = 0; i < count; ++i)
            services.frames().step();
    }

    platform::ui::ApplicationServices services;
    platform::ui::Stage stage;
    App* app = nullptr;
};
