#pragma once

#include <optional>
#include <vector>

#include <QColor>
#include <QImage>
#include <QPen>
#include <QRectF>
#include <QWidget>

#include "platform/ui/TapArea.h"

namespace platform::ui {

// A group of controls with a vector drawing of its own, placed in layout units. Its drawing is a list
// of rectangles, each with the line style and the fill in force when it was drawn; a bitmap fill
// starts at the group's origin, one bitmap pixel to a layout unit. The group is at least as large
// as its drawing, and a tap on it raises clicked.
class Group : public TapArea
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(Group)

public:
    explicit Group(QWidget* parent = nullptr);
    ~Group() override;

    // Drawing.
    void clear();
    void lineStyle(double thickness, QRgb color, double alpha = 1.0);
    void beginFill(QRgb color, double alpha = 1.0);
    void beginBitmapFill(QImage bitmap);
    void endFill();
    void drawRect(double x, double y, double width, double height);
    [[nodiscard]] bool hasDrawing() const { return !m_shapes.empty(); }
    // The bitmap of the last bitmap-filled rectangle, if any.
    [[nodiscard]] QImage bitmapFill() const;
    // The rectangles drawn, in layout units, in drawing order.
    [[nodiscard]] std::vector<QRectF> drawnRects() const;

    // Place and size in layout units, kept exactly (pixels are whole numbers).
    void setUnitPosition(double x, double y);
    void setUnitSize(double width, double height);
    [[nodiscard]] double unitX() const { return m_x; }
    [[nodiscard]] double unitY() const { return m_y; }
    [[nodiscard]] double unitWidth() const { return m_width; }
    [[nodiscard]] double unitHeight() const { return m_height; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    struct Shape
    {
        QRectF rect;
        std::optional<QPen> pen;
        std::optional<QColor> fill;
        QImage bitmap;
        mutable QImage shown; // the bitmap at the size it was last painted, so a repaint only copies it
    };

    void updatePixelGeometry();

    std::vector<Shape> m_shapes;
    std::optional<QPen> m_pen;
    std::optional<QColor> m_fill;
    QImage m_bitmapFill;
    double m_x = 0;
    double m_y = 0;
    double m_width = 0;
    double m_height = 0;
};

} // namespace platform::ui
