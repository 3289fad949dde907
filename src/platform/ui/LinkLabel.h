#pragma once

#include <QLabel>

namespace platform::ui {

// A label that acts as a link: drawn underlined in the link colour, it raises clicked on a tap.
class LinkLabel final : public QLabel
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(LinkLabel)

public:
    explicit LinkLabel(QWidget* parent = nullptr);

signals:
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
};

} // namespace platform::ui
