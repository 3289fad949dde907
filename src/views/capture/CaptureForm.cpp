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
    auto* fondo = new platform::ui::Image(Assets::densities(u"FondoLogin"), &screen);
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

    // The form: the capture area, the crop's outline, the cropped picture, the send.
    grupo = group(content, u"grupo", {0, 0, 906, 490});
    imageHolder = group(grupo, u"imageHolder", {0, 0, 900, 400});
    imageView = group(grupo, u"imageView", {});
    imageCrop = group(grupo, u"imageCrop", {});
    imageCrop->setAttribute(Qt::WA_TransparentForMouseEvents); // a tap goes to the picture under the outline
    btnGuardar = place(new Button(grupo), u"btnGuardar", {408, 150, 104, 104});
    btnGuardar->setSkinClass<SkinButtonEnviar>();
    const double busy = platform::ui::BusyIndicator::unitSize;
    biProceso = place(new platform::ui::BusyIndicator(grupo), u"biProceso", {420, 160, busy, busy});
    lbCheque = place(new QLabel(QStringLiteral("FRENTE"), grupo), u"lbCheque", {0, 410, 300, 36});
    lbCheque->setFont(font);
    imgOvrana = place(new platform::ui::Image(Assets::path(u"Logo_Ovrana"), grupo), u"imgOvrana", {453, 406, 200, 50});
    lbMsj = place(new QLabel(grupo), u"lbMsj", {0, 450, 900, 40});
    lbMsj->setTextFormat(Qt::PlainText); // it shows server text
    lbMsj->setWordWrap(true);
    QFont small = font;
    small.setBold(false);
    small.setPixelSize(screen.units().toPixels(18));
    lbMsj->setFont(small);

    // The camera, take, accept and redo buttons, and the nudges that move the crop's edges inward.
    c1 = group(content, u"c1", {908, 0, 106, 490});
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
    place(new platform::ui::Image(Assets::path(u"LogoMovil160"), c1), u"imgLogoBanco", {0, 450, 106, 40});
    c3 = group(content, u"c3", {0, 496, 906, 80});
    const auto nudge = [&](const char16_t* name, const char16_t* arrow, double x) {
        auto* b = place(new Button(c3), name, {x, 4, 120, 64});
        b->setText(QString::fromUtf16(arrow));
        b->setFont(font);
        b->setFocusPolicy(Qt::NoFocus);
        return b;
    };
    btn_X1 = nudge(u"btn_X1", u"\u2192", 0); // the left edge moves right
    btn_X2 = nudge(u"btn_X2", u"\u2190", 130);
    btn_Y1 = nudge(u"btn_Y1", u"\u2193", 260);
    btn_Y2 = nudge(u"btn_Y2", u"\u2191", 390);
    // Taking needs a live view and accepting a taken picture: both wait for their step.
    for (QWidget* w : std::initializer_list<QWidget*> {
             imageCrop, btnGuardar, biProceso, lbMsj, imgTomar, imgCortar, imgVolver, btn_X1, btn_X2, btn_Y1, btn_Y2})
        w->hide();

    imgPrevia = group(&screen, u"imgPrevia", {});
    imgPrevia->hide();
    alerta = new CustomPopComponent(&screen);
}
