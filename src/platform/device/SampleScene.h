#pragma once

#include <QImage>
#include <QPointF>
#include <QPolygonF>
#include <QRectF>
#include <QSize>

namespace platform::device {

// The sample cheque lying on a desk, as the synthetic camera films it, painted under conditions a
// clerk's photograph meets: the cheque moved, smaller or larger, turned, on a busy desk, out of focus,
// under- or over-exposed. It also says where the cheque truly lies, so that what is found in the
// picture can be measured against it. Qt Gui only.
struct SampleScene
{
    struct Conditions
    {
        QPointF shift; // the cheque moved by these shares of the picture's width and height
        double scale = 1; // the cheque's size about its centre
        double turnDegrees = 0; // clockwise, about the cheque's centre
        bool cluttered = false; // papers, a pen, a cup and a phone on the desk around it
        bool cheque = true; // false: the desk alone
        double blurSigma = 0; // a Gaussian blur of the whole picture, in its pixels
        double exposureStops = 0; // every channel times 2^stops, clipped

        // For tables of conditions: each returns a copy with one condition changed.
        [[nodiscard]] Conditions moved(double dx, double dy) const { return with(&Conditions::shift, QPointF(dx, dy)); }
        [[nodiscard]] Conditions scaled(double factor) const { return with(&Conditions::scale, factor); }
        [[nodiscard]] Conditions turned(double degrees) const { return with(&Conditions::turnDegrees, degrees); }
        [[nodiscard]] Conditions onClutter() const { return with(&Conditions::cluttered, true); }
        [[nodiscard]] Conditions withoutCheque() const { return with(&Conditions::cheque, false); }
        [[nodiscard]] Conditions blurred(double sigma) const { return with(&Conditions::blurSigma, sigma); }
        [[nodiscard]] Conditions exposed(double stops) const { return with(&Conditions::exposureStops, stops); }

    private:
        template <typename T> [[nodiscard]] Conditions with(T Conditions::*member, T value) const
        {
            Conditions changed = *this;
            changed.*member = value;
            return changed;
        }
    };

    QImage picture; // Format_RGB32
    QRectF cheque; // where the cheque lies before it is turned, in the picture's pixels; empty without one
    QPolygonF corners; // its four corners as painted, clockwise from the top left
    QRectF bounds; // the bounding rectangle of the corners: the cheque itself when it is not turned

    // The plain conditions give the picture the synthetic camera has always filmed.
    [[nodiscard]] static SampleScene paint(QSize size, const Conditions& conditions);
    [[nodiscard]] static SampleScene paint(QSize size) { return paint(size, Conditions {}); }
};

} // namespace platform::device
