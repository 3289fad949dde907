#pragma once

#include <QCheckBox>

namespace platform::ui {

// A check box that a finger can hit: the whole of its rectangle toggles it, not only the box and its
// caption, and the box is drawn at a size of its own (in pixels) rather than the desktop's.
class CheckBox final : public QCheckBox
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CheckBox)

public:
    explicit CheckBox(const QString& text, QWidget* parent = nullptr);
    ~CheckBox() override;

    void setIndicatorSize(int pixels);

protected:
    [[nodiscard]] bool hitButton(const QPoint& pos) const override;
};

} // namespace platform::ui
