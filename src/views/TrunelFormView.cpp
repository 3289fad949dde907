#include "views/TrunelFormView.h"

#include <utility>

#include "comp/CustomPopComponent.h"
#include "platform/ui/ApplicationServices.h"
#include "platform/ui/Stage.h"
#include "services/session/UserSession.h"
#include "skins/Assets.h"
#include "skins/SkinButtonSiguiente.h"

TrunelFormView::TrunelFormView(platform::ui::ViewNavigator& navigator)
    : View(navigator)
{
    setTitle(QStringLiteral("Ovrana"));
    setActionBarVisible(false);

    auto* background = new platform::ui::Image(Assets::densities(u"FondoLogin"), this);
    background->setFillMode(platform::ui::Image::FillMode::Cover);
    connect(this, &View::resized, background, [this, background] { background->setGeometry(rect()); });

    logo = new platform::ui::Image(Assets::path(u"Logo_Ovrana"), this);
    logo->setObjectName(QStringLiteral("logo"));
    setUnitGeometry(logo, 0, 0, 300, 90);

    grupo = new QWidget(this);
    grupo->setObjectName(QStringLiteral("grupo"));
    setUnitGeometry(grupo, 0, 110, formWidth, formHeight);
    skGgrupo = new platform::ui::SkinnableContainer(grupo);
    skGgrupo->setObjectName(QStringLiteral("skGgrupo"));
    skGgrupo->setGeometry(grupo->rect());
    skGgrupo->hide(); // until rotar has turned the display

    infoL = new QLabel(this);
    infoL->setObjectName(QStringLiteral("infoL"));
    infoL->setStyleSheet(QStringLiteral("color: white;"));
    infoL->hide();

    alerta = new CustomPopComponent(this);

    connect(this, &View::resized, this, [this] {
        setUnitGeometry(infoL, 20, screenSize().height() - 50, screenSize().width() - 40, 40);
        frames().callLater(this, [this] { mover(); });
    });
    connect(this, &View::deactivated, this, &TrunelFormView::destruir);
}

TrunelFormView::~TrunelFormView() = default;

void TrunelFormView::init()
{
    m_keyDown = connect(
        &services(), &platform::ui::ApplicationServices::keyDown, this, &TrunelFormView::keyDown, Qt::UniqueConnection);
    UserSession::of(application()).signedIn(datosUsuario());
    frames().callLater(this, [this] { rotar(); });
}

void TrunelFormView::destruir()
{
    disconnect(m_keyDown);
}

void TrunelFormView::rotar()
{
    if (platform::ui::Stage* s = stage()) {
        s->setAspectRatio(platform::ui::StageAspectRatio::Landscape);
        skGgrupo->setVisible(true);
    }
    frames().callLater(this, [this] { mover(); });
}

void TrunelFormView::mover()
{
    beforePlacement();
    double w = screenSize().width();
    double h = screenSize().height();
    if (w < h)
        std::swap(w, h);
    frames().callLater(this, [this, w, h] { mover2(w, h); });
}

void TrunelFormView::mover2(double width, double height)
{
    double y = height / 2 - unitHeight(grupo) / 2;
    if (y <= 100)
        y += 50;
    moveTo(grupo, width / 2 - unitWidth(grupo) / 2, y);
    skGgrupo->setGeometry(grupo->rect()); // the screen may have resized its form before
    moveTo(logo, width / 2 - unitWidth(logo) / 2, unitY(logo));
}

void TrunelFormView::keyDown(const platform::ui::KeyDownEvent& event)
{
    if (event.isBack())
        backKey();
}

platform::ui::Button* TrunelFormView::addNextButton(double top)
{
    auto* button = new platform::ui::Button(skGgrupo->contentGroup());
    button->setObjectName(QStringLiteral("btnSiguiente"));
    button->setSkinClass<SkinButtonSiguiente>();
    button->resize(button->sizeHint());
    moveTo(button, 540 - unitWidth(button), top);
    return button;
}

platform::ui::SpinnerList* TrunelFormView::addSpinner(
    QWidget*& container, const QString& containerName, const QRectF& geometry)
{
    container = new QWidget(skGgrupo->contentGroup());
    container->setObjectName(containerName);
    setUnitGeometry(container, geometry.x(), geometry.y(), geometry.width(), geometry.height());
    auto* list = new platform::ui::SpinnerList(container);
    list->setObjectName(QStringLiteral("spinnerList"));
    list->setGeometry(container->rect());
    return list;
}

void TrunelFormView::signOut(const QString& text)
{
    UserSession::of(application()).signOut(text);
}

void TrunelFormView::msj(const QString& text)
{
    alerta->showMessage(*this, text);
}
