/*
 * Builds a message panel whose measures are kept in layout units and turned into pixels by
 * LayoutUnits. The constructor makes the label and the button once, then applyUnits gives them
 * their pixel sizes; event runs applyUnits again on a change of parent. showMessage opens the
 * panel, sets the text, lets fitText choose the height and centres the panel last.
 */
#include "comp/CustomPopComponent.h"

#include <algorithm>

#include <QEvent>
#include <QPainter>
#include <QVBoxLayout>

#include "platform/ui/LayoutUnits.h"
#include "platform/ui/View.h"
#include "skins/SkinButtonAceptarPeq.h"

CustomPopComponent::CustomPopComponent(QWidget* parent)
    : PopUpContainer(parent)
{
    setObjectName(QStringLiteral("alerta"));
    // Verdana where the device has it; a close sans-serif where it does not.
    QFont font;
    font.setFamilies({QStringLiteral("Verdana"), QStringLiteral("DejaVu Sans"), QStringLiteral("sans-serif")});
    setFont(font);
    QPalette colours = palette();
    colours.setColor(QPalette::WindowText, textColor);
    colours.setColor(QPalette::Window, backgroundColor);
    setPalette(colours);

    auto* layout = new QVBoxLayout(this);
    texto = new QLabel(this);
    texto->setObjectName(QStringLiteral("texto"));
    texto->setAlignment(Qt::AlignCenter);
    texto->setWordWrap(true);
    texto->setTextFormat(Qt::PlainText); // messages carry server text, never markup
    layout->addWidget(texto, 1);

    m_closeButton = new platform::ui::Button(this);
    m_closeButton->setSkinClass<SkinButtonAceptarPeq>();
    m_closeButton->setText(QStringLiteral("Cerrar"));
    // A press on the button leaves the keyboard focus where it was.
    m_closeButton->setFocusPolicy(Qt::NoFocus);
    layout->addWidget(m_closeButton, 0, Qt::AlignHCenter);
    connect(m_closeButton, &QAbstractButton::clicked, this, &CustomPopComponent::close);

    // Set before applyUnits, which reads unitSize() back at its end.
    setUnitSize({popWidth, popHeight});
    applyUnits();
}

void CustomPopComponent::showMessage(platform::ui::View& owner, const QString& message)
{
    open(&owner);
    texto->setText(message);
    const QSizeF area = owner.screenSize();
    fitText(area.height());
    // Centring halves unitSize(), so it must follow fitText: on an area 1000 units high, a panel
    // of 216 goes to 392.
    moveTo(area.width() / 2 - unitSize().width() / 2, area.height() / 2 - unitSize().height() / 2);
}

// A message longer than the panel holds makes it taller, up to the screen's height: it is read whole.
void CustomPopComponent::fitText(double screenHeight)
{
    const platform::ui::LayoutUnits units = platform::ui::LayoutUnits::of(this);
    const QMargins margins = layout()->contentsMargins();
    // Worked out from the fixed width, not from the label, whose geometry may not be laid out yet.
    const int textWidth = units.toPixels(popWidth) - margins.left() - margins.right();
    const int needed = margins.top() + texto->heightForWidth(textWidth) + layout()->spacing() + m_closeButton->height()
        + margins.bottom();
    // On a screen of 800 units a need of 150 gives 216, 300 stays 300 and 900 gives 780. The inner
    // max keeps the upper bound from falling below popHeight, which std::clamp does not allow.
    const double height = std::clamp(units.toUnits(needed), popHeight, std::max(popHeight, screenHeight - 20));
    setUnitSize({popWidth, height});
}

bool CustomPopComponent::event(QEvent* event)
{
    if (event->type() == QEvent::ParentChange)
        applyUnits(); // the new parent may belong to an application of another density
    return PopUpContainer::event(event);
}

void CustomPopComponent::applyUnits()
{
    const platform::ui::LayoutUnits units = platform::ui::LayoutUnits::of(this);
    QFont font = this->font();
    // QFont takes only pixel sizes above 0, hence the floor of 1.
    font.setPixelSize(std::max(1, units.toPixels(fontSize)));
    texto->setFont(font);
    const int margin = units.toPixels(18);
    layout()->setContentsMargins(margin, margin, margin, units.toPixels(14));
    layout()->setSpacing(units.toPixels(10));
    // The small accept picture, in a tap area a finger can hit.
    const int tap = units.toPixels(tapSize);
    // The larger value wins in each direction: a hint of 120 by 40 with a tap of 96 gives 120 by
    // 96.
    m_closeButton->setFixedSize(m_closeButton->sizeHint().expandedTo(QSize(tap, tap)));
    setUnitSize(unitSize());
}

void CustomPopComponent::paintEvent(QPaintEvent* /*event*/)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double radius = platform::ui::LayoutUnits::of(this).toPixels(14);
    painter.setPen(QPen(QColor(255, 255, 255, 70), 1));
    painter.setBrush(backgroundColor);
    // The one-pixel pen is centred on the path, so half a pixel inwards keeps the whole outline
    // within the widget.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
}
