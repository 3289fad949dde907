#pragma once

#include <QPointer>
#include <QSizeF>
#include <QWidget>

namespace platform::ui {

// A panel opened over an owner and closed again. It is not modal: outside its own rectangle the
// owner goes on taking input. Its size and position are layout units; the position is its top-left
// corner in the application's full screen area.
class PopUpContainer : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PopUpContainer)

public:
    explicit PopUpContainer(QWidget* parent = nullptr);
    ~PopUpContainer() override;

    void setUnitSize(QSizeF size);
    [[nodiscard]] QSizeF unitSize() const { return m_unitSize; }

    void open(QWidget* owner);
    void close();
    [[nodiscard]] bool isOpen() const { return m_open; }
    [[nodiscard]] QWidget* owner() const { return m_owner.data(); }

    void moveTo(double x, double y);

signals:
    void opened();
    void closed();

private:
    void applySize();

    QSizeF m_unitSize;
    QPointer<QWidget> m_owner;
    bool m_open = false;
};

} // namespace platform::ui
