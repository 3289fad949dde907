#pragma once

#include <QColor>
#include <QTimer>
#include <QWidget>

namespace platform::ui {

// A spinner that shows that a long step is under way. It turns only while it is visible.
class BusyIndicator final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(BusyIndicator)

public:
    static constexpr double unitSize = 80; // layout units, both sides

    explicit BusyIndicator(QWidget* parent = nullptr);

    void setColor(QColor color);
    [[nodiscard]] QColor color() const { return m_color; }
    [[nodiscard]] QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    static constexpr int spokes = 12;

    QTimer m_turn;
    QColor m_color {255, 255, 255};
    int m_step = 0;
};

} // namespace platform::ui
