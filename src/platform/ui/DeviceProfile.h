#pragma once

#include <QSize>

#include "platform/ui/DensityClass.h"

namespace platform::ui {

// The device the app runs on: its density class and its screen in portrait, in pixels. On a desktop
// the app shows in a window of this size.
struct DeviceProfile
{
    DensityClass density = DensityClass::Dpi240;
    QSize portraitPixels {480, 800};
};

} // namespace platform::ui
