#pragma once

#include <memory>

#include <QAbstractButton>

#include "platform/ui/ButtonSkin.h"

namespace platform::ui {

// A button drawn by its skin. A skinned button shows only what the skin draws (no caption); one
// without a skin looks like a plain push button.
class Button final : public QAbstractButton
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(Button)

public:
    explicit Button(QWidget* parent = nullptr);
    ~Button() override;

    void setSkin(std::unique_ptr<ButtonSkin> skin);
    template <typename Skin> void setSkinClass() { setSkin(std::make_unique<Skin>()); }
    [[nodiscard]] ButtonSkin* skin() const { return m_skin.get(); }

    [[nodiscard]] QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void updateSkinState();

    std::unique_ptr<ButtonSkin> m_skin;
};

} // namespace platform::ui
