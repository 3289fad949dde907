#pragma once

#include <memory>

#include <QWidget>

#include "platform/ui/ContainerSkin.h"

namespace platform::ui {

// A container whose look comes from a skin: the skin draws its background, and the container's
// children go into its content group. Without a skin of its own it takes the one that the
// application's style sheet gives it, when it is first shown.
class SkinnableContainer : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SkinnableContainer)

public:
    explicit SkinnableContainer(QWidget* parent = nullptr);
    ~SkinnableContainer() override;

    [[nodiscard]] QWidget* contentGroup() { return &m_contentGroup; }
    void setSkin(std::unique_ptr<ContainerSkin> skin);
    [[nodiscard]] ContainerSkin* skin() const { return m_skin.get(); }

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void adopt(std::unique_ptr<ContainerSkin> skin);
    void layoutContent();
    void updateSkinState();

    std::unique_ptr<ContainerSkin> m_skin;
    QWidget m_contentGroup;
    bool m_styled = false;
};

} // namespace platform::ui
