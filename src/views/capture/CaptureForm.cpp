#include "views/capture/CaptureForm.h"

#include <QLabel>

#include "comp/CustomPopComponent.h"
#include "platform/ui/BusyIndicator.h"
#include "platform/ui/Button.h"
#include "platform/ui/Group.h"
#include "platform/ui/Image.h"
#include "platform/ui/SkinnableContainer.h"
#include "platform/ui/View.h"
#include "skins/Assets.h"
#include "skins/BrandColours.h"
#include "skins/SkinButtonCortar.h"
#include "skins/SkinButtonDeshacer.h"
#include "skins/SkinButtonEnfocar.h"
#include "skins/SkinButtonEnviar.h"
#include "skins/SkinButtonTomar.h"

using platform::ui::Button;
using platform::ui::Group;
using platform::ui::View;

namespace {

template <typename W> W* named(W* widget, const char16_t* name)
{
    widget->setObjectName(QString::fromUtf16(name));
    return widget;
}

} // namespace

void CaptureForm::setupUi(View& screen)
{
    auto* fondo = new platform::ui::Image(Assets::loginBackground(), &screen);
    fondo->setFillMode(platform::ui::Image::FillMode::Cover);
    fondo->lower();
    QObject::connect(&screen, &View::resized, fondo, [&screen, fondo] { fondo->setGeometry(screen.rect()); });
    skGrupo = named(new platform::ui::SkinnableContainer(&screen), u"skGrupo");
    screen.setUnitGeometry(skGrupo, 6, 6, 1054, 628);
    QWidget* content = skGrupo->contentGroup();
    const auto group = [](QWidget* parent, const char16_t* name, QRectF at) {
        auto* g = named(new Group(parent), name);
        g->setUnitPosition(at.x(), at.y());
        g->setUnitSize(at.width(), at.height());
        return g;
    };
    const auto place = [&screen](auto* widget, const char16_t* name, QRectF at) {
        screen.setUnitGeometry(named(widget, name), at.x(), at.y(), at.width(), at.height());
        return widget;
    };
    QFont font;
    font.setFamilies({QStringLiteral("Verdana"), QStringLiteral("DejaVu Sans")});
    font.setPixelSize(screen.units().toPixels(24));
    font.setBold(true);

    // The form: the capture area, then the side and the hint of the next step, then the status line.
    // After both sides the capture area holds the cheque being sent and the send button, the busy
    // indicator beside it.
    grupo = group(content, u"grupo", {0, 0, 906, 488});
    imageHolder = group(grupo, u"imageHolder", {0, 0, 900, 400});
    imageView = group(grupo, u"imageView", {});
    imageCrop = group(grupo, u"imageCrop", {});
    imageCrop->setAttribute(Qt::WA_TransparentForMouseEvents); // a tap goes to the picture under the outline
    QFont summary = font;
    summary.setBold(false);
    summary.setPixelSize(screen.units().toPixels(26));
    lbResumen = place(new QLabel(grupo), u"lbResumen", {0, 40, 900, 180});
    lbResumen->setTextFormat(Qt::PlainText);
    lbResumen->setAlignment(Qt::AlignCenter);
    lbResumen->setFont(summary);
    brand::setTextColour(lbResumen, brand::navy);
    btnGuardar = place(new Button(grupo), u"btnGuardar", {330, 240, 240, 96});
    btnGuardar->setSkinClass<SkinButtonEnviar>();
    const double busy = platform::ui::BusyIndicator::unitSize;
    biProceso = place(new platform::ui::BusyIndicator(grupo), u"biProceso", {590, 248, busy, busy});
    biProceso->setColor(brand::ocean);
    lbCheque = place(new QLabel(QStringLiteral("FRENTE"), grupo), u"lbCheque", {0, 404, 150, 40});
    lbCheque->setFont(font);
    brand::setTextColour(lbCheque, brand::navy);
    QFont small = font;
    small.setBold(false);
    small.setPixelSize(screen.units().toPixels(20));
    lbPaso = place(new QLabel(grupo), u"lbPaso", {150, 404, 756, 40});
    lbPaso->setTextFormat(Qt::PlainText);
    lbPaso->setWordWrap(true);
    QFont hint = small;
    hint.setBold(true);
    lbPaso->setFont(hint);
    brand::setTextColour(lbPaso, brand::navy);
    lbMsj = place(new QLabel(grupo), u"lbMsj", {0, 446, 680, 42});
    lbMsj->setTextFormat(Qt::PlainText); // it shows server text
    lbMsj->setWordWrap(true);
    small.setPixelSize(screen.units().toPixels(18));
    lbMsj->setFont(small);
    brand::setTextColour(lbMsj, brand::navy);
    imgOvrana
        = place(new platform::ui::Image(Assets::path(u"Logo_Ovrana_Panel"), grupo), u"imgOvrana", {706, 446, 200, 42});

    // The camera, take, accept and redo buttons, and the nudges that move the crop's edges inward.
    c1 = group(content, u"c1", {908, 0, 106, 588});
    const auto button = [&](const char16_t* name, double y, auto skin) {
        auto* b = place(new Button(c1), name, {1, y, 104, 104});
        b->setSkin(std::move(skin));
        b->setFocusPolicy(Qt::NoFocus);
        return b;
    };
    imgEnfocar = button(u"imgEnfocar", 0, std::make_unique<SkinButtonEnfocar>());
    imgTomar = button(u"imgTomar", 110, std::make_unique<SkinButtonTomar>());
    imgCortar = button(u"imgCortar", 220, std::make_unique<SkinButtonCortar>());
    imgVolver = button(u"imgVolver", 330, std::make_unique<SkinButtonDeshacer>());
    place(new platform::ui::Image(Assets::path(u"LogoMovil160"), c1), u"imgLogoBanco", {0, 548, 106, 40});
    // Each nudge names the edge it moves and the way it goes; held down it repeats. At the row's right
    // end, the button that sets the crop to the cheque's edges found in the take.
    c3 = group(content, u"c3", {0, 492, 906, 96});
    QFont nudgeFont = font;
    nudgeFont.setPixelSize(screen.units().toPixels(20));
    const auto nudge = [&](const char16_t* name, const char16_t* caption, const char16_t* description, double x) {
        auto* b = place(new Button(c3), name, {x, 0, 170, 96});
        b->setText(QString::fromUtf16(caption));
        b->setToolTip(QString::fromUtf16(description));
        b->setAccessibleName(QString::fromUtf16(description));
        b->setFont(nudgeFont);
        b->setFocusPolicy(Qt::NoFocus);
        b->setAutoRepeat(true);
        b->setAutoRepeatDelay(nudgeRepeatDelayMs);
        b->setAutoRepeatInterval(nudgeRepeatIntervalMs);
        return b;
    };
    btn_X1 = nudge(u"btn_X1", u"Izquierdo \u2192", u"Mueve el borde izquierdo hacia la derecha", 0);
    btn_X2 = nudge(u"btn_X2", u"\u2190 Derecho", u"Mueve el borde derecho hacia la izquierda", 180);
    btn_Y1 = nudge(u"btn_Y1", u"Superior \u2193", u"Mueve el borde superior hacia abajo", 360);
    btn_Y2 = nudge(u"btn_Y2", u"Inferior \u2191", u"Mueve el borde inferior hacia arriba", 540);
    const auto choice = [&](QWidget* parent, const char16_t* name, const char16_t* caption, QRectF at) {
        auto* b = place(new Button(parent), name, at);
        b->setText(QString::fromUtf16(caption));
        b->setFont(nudgeFont);
        b->setFocusPolicy(Qt::NoFocus);
        return b;
    };
    btnAjustar = choice(c3, u"btnAjustar", u"Ajustar bordes", {720, 0, 186, 96});
    btnAjustar->setToolTip(QStringLiteral("Busca los bordes del cheque en la foto y recorta en ellos"));
    btnAjustar->setAccessibleName(btnAjustar->toolTip());

    // What the look at an accepted side found against it, over the row of nudges, with its choices:
    // the side taken again, or kept as it is.
    avisoLado = group(content, u"avisoLado", {0, 492, 906, 96});
    avisoLado->beginFill(0xFFF1C8);
    avisoLado->drawRect(0, 0, 906, 96);
    avisoLado->endFill();
    lbAviso = place(new QLabel(avisoLado), u"lbAviso", {12, 0, 480, 96});
    lbAviso->setTextFormat(Qt::PlainText);
    lbAviso->setWordWrap(true);
    lbAviso->setFont(hint);
    brand::setTextColour(lbAviso, brand::navy);
    btnTomarDeNuevo = choice(avisoLado, u"btnTomarDeNuevo", u"Tomar de nuevo", {500, 0, 210, 96});
    btnConservar = choice(avisoLado, u"btnConservar", u"Conservar", {720, 0, 186, 96});
    // Taking needs a live view and accepting a taken picture: both wait for their step.
    for (QWidget* w : std::initializer_list<QWidget*> {imageCrop, btnGuardar, biProceso, lbMsj, lbResumen, imgTomar,
             imgCortar, imgVolver, btn_X1, btn_X2, btn_Y1, btn_Y2, btnAjustar, avisoLado})
        w->hide();

    imgPrevia = group(&screen, u"imgPrevia", {});
    imgPrevia->hide();
    alerta = new CustomPopComponent(&screen);
}
