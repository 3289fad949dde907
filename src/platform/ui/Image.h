#pragma once

#include <QPointer>
#include <QRegion>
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

    // An opaque image paints every pixel of its area (a picture without transparency, filled to cover
    // it): nothing under it is painted, and a repaint in the window's next frame leaves as they are the
    // pixels the window still shows of its last drawing, those that nothing has been drawn over since
    // (a widget shown over it repaints only itself).
    void setOpaque(bool opaque);

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    [[nodiscard]] QRegion stillShown(const QBackingStore* store, const QRect& place) const;
    void keep(const QRegion& drawn, const QBackingStore* store, const QRect& place);
    [[nodiscard]] QRegion coveredFromAbove() const;
    void watchFrames();

    PictureSource m_source;
    FillMode m_fillMode = FillMode::Fit;
    bool m_opaque = false;
    // What the window's backing store shows of the last drawing, and where it was made.
    QRegion m_kept;
    const QBackingStore* m_keptStore = nullptr;
    QSize m_keptStoreSize;
    QRect m_keptPlace; // in the window
    unsigned m_keptFrame = 0;
    unsigned m_frame = 0; // the window's frames seen (wrapping)
    QPointer<QWidget> m_framesOf;
};

} // namespace platform::ui
