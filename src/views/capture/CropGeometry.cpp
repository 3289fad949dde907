/*
 * Computes the crop's edges; a change that would leave no crop is refused whole.
 */
#include "views/capture/CropGeometry.h"

CropGeometry CropGeometry::forArea(double width, double height)
{
    // An area of 900 by 400 gives x1 31, x2 869, y1 10 and y2 390.
    CropGeometry g;
    g.sizeWidth = static_cast<int>(width);
    g.sizeHeight = static_cast<int>(height);
    g.x1 = areaW;
    g.x2 = g.sizeWidth - areaW;
    g.y1 = areaH;
    g.y2 = g.sizeHeight - areaH;
    return g;
}

bool CropGeometry::nudge(Nudge nudge)
{
    // Worked out on a copy, so a refused nudge leaves the edges untouched.
    CropGeometry moved = *this;
    switch (nudge) {
    case Nudge::Derecha:
        moved.x1 = static_cast<int>(x1 + 2.5);
        break;
    case Nudge::Izquierda:
        moved.x2 = static_cast<int>(x2 - 2.5);
        break;
    case Nudge::Abajo:
        moved.y1 = static_cast<int>(y1 + 2.5);
        break;
    case Nudge::Arriba:
        moved.y2 = static_cast<int>(y2 - 2.5);
        break;
    }
    if (moved.squareW() < 1 || moved.squareH() < 1)
        return false;
    *this = moved;
    return true;
}

bool CropGeometry::fitTo(const QRect& found)
{
    const QRect inside = found.intersected(QRect(0, 0, sizeWidth, sizeHeight));
    if (inside.width() < 1 || inside.height() < 1)
        return false;
    x1 = inside.left();
    // Not QRect::right(), which is one less: left 40 and width 800 give 840, so squareW() is again
    // 800.
    x2 = inside.left() + inside.width();
    y1 = inside.top();
    y2 = inside.top() + inside.height();
    return true;
}
