#pragma once

#include <QRectF>
#include <QSize>

class QPainter;

// The dark background of the sign-in, branch, cheque-data and capture screens: a navy-to-ocean sky,
// two soft glows and two faint rings. The screens draw it as they paint; the picture tool saves the
// same drawing as FondoLogin160/240/320.png. A ring that does not cross exposed is left out, so that a
// repaint under a field costs its own pixels alone.
void paintLoginBackground(QPainter& painter, const QSize& size, const QRectF& exposed);

// Its size on the 160, 240 and 320 dpi classes.
inline constexpr QSize loginBackgroundSize160 {320, 480};
inline constexpr QSize loginBackgroundSize240 {480, 800};
inline constexpr QSize loginBackgroundSize320 {720, 1280};
