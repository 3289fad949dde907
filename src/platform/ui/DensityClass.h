#pragma once

#include <cstdint>

namespace platform::ui {

// The screen density classes pictures are made for. The value is the class's dots per inch.
enum class DensityClass : std::uint16_t { Dpi160 = 160, Dpi240 = 240, Dpi320 = 320 };

[[nodiscard]] constexpr int dpiOf(DensityClass density)
{
    return static_cast<int>(density);
}

// The class a screen of the given dots per inch belongs to.
[[nodiscard]] constexpr DensityClass densityClassFor(double dpi)
{
    if (dpi < 200)
        return DensityClass::Dpi160;
    if (dpi < 280)
        return DensityClass::Dpi240;
    return DensityClass::Dpi320;
}

} // namespace platform::ui
