#pragma once

#include <QWidget>

#include "platform/ui/TapArea.h"

#include "platform/ui/PictureSource.h"

namespace platform::ui {

// A picture on a screen, from one file, one per density class, or drawn as it shows. A tap on it raises clicked.
class Image final : public TapArea
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(Image)

public:
    using FillMode = PictureFill;

    explicit Image(QWidget* parent = nullptr);
    Image(PictureSource source, QWidget* parent);

    [[nodiscard]] const PictureSource& source() const { return m_source; }
    void setSource(PictureSource source);
    void setFillMode(FillMode mode);
    // The picture the device's density picks, decoded on first use.
    [[nodiscard]] QPixmap picture() const;

    [[nodiscard]] QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    PictureSource m_source;
    FillMode m_fillMode = FillMode::Fit;
};

} // namespace platform::ui
