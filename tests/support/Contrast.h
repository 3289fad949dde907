#pragma once

#include <algorithm>
#include <cmath>

#include <QColor>
#include <QImage>
#include <QRect>

// Contrast as WCAG 2 measures it: the relative luminance of each colour (sRGB, linearised), and the
// ratio (L1 + 0.05) / (L2 + 0.05) of the lighter to the darker, from 1:1 to 21:1.
namespace contrast {

inline double luminance(const QColor& colour)
{
    const auto linear = [](double c) { return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); };
    const QColor rgb = colour.toRgb();
    return 0.2126 * linear(rgb.redF()) + 0.7152 * linear(rgb.greenF()) + 0.0722 * linear(rgb.blueF());
}

inline double ratio(const QColor& a, const QColor& b)
{
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The worst ratio of a colour against the pixels of an area of a rendered picture: text in that colour
// must read against each of them.
inline double worstAgainst(const QColor& colour, const QImage& picture, const QRect& area)
{
    double worst = 21;
    const QRect inside = area.intersected(picture.rect());
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
            worst = std::min(worst, ratio(colour, picture.pixelColor(x, y)));
    return worst;
}

} // namespace contrast
