#pragma once

#include <QWidget>

namespace platform::ui {

// A widget that raises clicked when it is tapped: pressed and released inside it.
class TapArea : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TapArea)

public:
    explicit TapArea(QWidget* parent = nullptr)
        : QWidget(parent)
    { }
    ~TapArea() override;

signals:
    void clicked();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    bool m_pressed = false;
};

} // namespace platform::ui
