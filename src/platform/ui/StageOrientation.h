/*
 * Names the ways a display can be turned; the two sideways turns count as landscape, the upright
 * and upside-down ones as portrait.
 */
#pragma once

#include <cstdint>

namespace platform::ui {

enum class StageOrientation : std::uint8_t { Default, RotatedRight, RotatedLeft, UpsideDown };

enum class StageAspectRatio : std::uint8_t { Portrait, Landscape };

[[nodiscard]] constexpr bool isLandscape(StageOrientation orientation)
{
    return orientation == StageOrientation::RotatedRight || orientation == StageOrientation::RotatedLeft;
}

} // namespace platform::ui
