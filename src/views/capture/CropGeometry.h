#pragma once

#include <QPoint>
#include <QRect>

// The trim of a taken picture, in the coordinates of the capture area (layout units, whole numbers):
// the crop's four edges, which the nudges move inward, and the crop they enclose. It starts at the
// guide, 31 in from the left and right edges of the capture area and 10 in from the top and bottom.
struct CropGeometry
{
    static constexpr int areaW = 31; // inset of the guide from the left and from the right edge
    static constexpr int areaH = 10; // from the top and from the bottom edge

    // The nudges btn_X1, btn_X2, btn_Y1 and btn_Y2: the left edge moves right, the right edge left,
    // the top edge down and the bottom edge up.
    enum class Nudge { Derecha, Izquierda, Abajo, Arriba };

    // The edges at the guide of a capture area W by H; the sizes are cut to whole numbers, so an area
    // 900.5 wide gives the same edges as one 900 wide.
    [[nodiscard]] static CropGeometry forArea(double width, double height);

    // Moves one edge inward by 2.5, stored as a whole number (cut toward zero: +2 on the left and top
    // edges, -3 on the right and bottom ones). A nudge that would leave the crop smaller than 1 by 1
    // changes nothing and answers false.
    bool nudge(Nudge nudge);

    // Sets the edges to a rectangle found in the taken picture (whose pixels are the capture area's
    // units), kept inside the capture area. A rectangle that leaves less than 1 by 1 there changes
    // nothing and answers false, as a refused nudge does.
    bool fitTo(const QRect& found);

    [[nodiscard]] QPoint startPoint() const { return {x1, y1}; }
    [[nodiscard]] int squareW() const { return x2 - x1; }
    [[nodiscard]] int squareH() const { return y2 - y1; }
    // The crop; empty when the capture area is too small to hold a guide.
    [[nodiscard]] QRect crop() const { return {startPoint(), QSize(squareW(), squareH())}; }

    friend bool operator==(const CropGeometry&, const CropGeometry&) = default;

    int sizeWidth = 0; // the capture area, W and H cut to whole numbers
    int sizeHeight = 0;
    int x1 = 0; // left, right, top and bottom edge
    int x2 = 0;
    int y1 = 0;
    int y2 = 0;
};
