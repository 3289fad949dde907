#pragma once

#include <memory>

#include "platform/ui/ApplicationServices.h"
#include "platform/ui/NavigatorApplication.h"
#include "platform/ui/Stage.h"

// An application on a shown stage with frames and idle ticks stepped by hand.
template <typename App = platform::ui::NavigatorApplication> struct UiHarness
{
    explicit UiHarness(platform::ui::DeviceProfile device = {})
        : services(platform::ui::ApplicationServices::Options::manual(device))
        , stage(device)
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
