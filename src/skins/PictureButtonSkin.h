#pragma once

#include <QStringView>

#include "platform/ui/ButtonSkin.h"
#include "platform/ui/PictureSource.h"

// A button drawn as one picture and nothing else: the up picture in the "up" state, the down
// picture in the "down" state. "disabled" and "over" bring back the picture the element was created
// with, the up picture (dimmed while disabled).
class PictureButtonSkin : public platform::ui::ButtonSkin
{
public:
    // The <stem><density>_on pictures up and the <stem><density>_off pictures down, per density class.
    explicit PictureButtonSkin(QStringView stem);
    PictureButtonSkin(platform::ui::PictureSource upSource, platform::ui::PictureSource downSource);

    [[nodiscard]] const platform::ui::PictureSource& upSource() const { return m_upSource; }
    [[nodiscard]] const platform::ui::PictureSource& downSource() const { return m_downSource; }
    // What the picture element shows now.
    [[nodiscard]] const platform::ui::PictureSource& source() const { return m_source; }

    void paint(QPainter& painter, const QRect& area, const platform::ui::LayoutUnits& units) const override;
    [[nodiscard]] QSize sizeHint(const platform::ui::LayoutUnits& units) const override;

protected:
    void enterState(State state) override;

private:
    platform::ui::PictureSource m_upSource;
    platform::ui::PictureSource m_downSource;
    platform::ui::PictureSource m_createdSource;
    platform::ui::PictureSource m_source;
};
