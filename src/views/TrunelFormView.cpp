#include "views/TrunelFormView.h"

#include <utility>

#include "comp/CustomPopComponent.h"
#include "platform/ui/ApplicationServices.h"
#include "platform/ui/BusyIndicator.h"
#include "platform/ui/Stage.h"
#include "services/session/UserSession.h"
#include "skins/Assets.h"
#include "skins/BrandColours.h"
#include "skins/SkinButtonSiguiente.h"

TrunelFormView::TrunelFormView(platform::ui::ViewNavigator& navigator, double formWidth)
    : View(navigator)
{
    setTitle(QStringLiteral("Ovrana"));
    setActionBarVisible(false);

    auto* background = new platform::ui::Image(Assets::loginBackground(), this);
    background->setFillMode(platform::ui::Image::FillMode::Cover);
    connect(this, &View::resized, background, [this, background] { background->setGeometry(rect()); });

    // The logo and the form show once they are in place (mover2): no frame shows them anywhere else.
    logo = new platform::ui::Image(Assets::path(u"Logo_Ovrana"), this);
    logo->setObjectName(QStringLiteral("logo"));
    setUnitGeometry(logo, 0, 0, 300, 90);
    logo->hide();

    grupo = new QWidget(this);
    grupo->setObjectName(QStringLiteral("grupo"));
    setUnitGeometry(grupo, 0, 110, formWidth, formHeight);
    grupo->hide();
    skGgrupo = new platform::ui::SkinnableContainer(grupo);
    skGgrupo->setObjectName(QStringLiteral("skGgrupo"));
    skGgrupo->setGeometry(grupo->rect());
    skGgrupo->hide(); // until rotar has turned the display

    infoL = new QLabel(form());
    infoL->setObjectName(QStringLiteral("infoL"));
    infoL->setTextFormat(Qt::PlainText);
    infoL->setWordWrap(true);
    infoL->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    QFont status = font();
    status.setPixelSize(units().toPixels(captionFont));
    status.setBold(true);
    infoL->setFont(status);
    brand::setTextColour(infoL, brand::navy);
    infoL->hide();

    biCarga = new platform::ui::BusyIndicator(form());
    biCarga->setObjectName(QStringLiteral("biCarga"));
    biCarga->setColor(brand::ocean);
    biCarga->hide();

    alerta = new CustomPopComponent(this);

    connect(this, &View::resized, this, [this] { frames().callLater(this, [this] { mover(); }); });
    connect(this, &View::deactivated, this, &TrunelFormView::destruir);
    UserSession& session = UserSession::of(application());
    connect(&session, &UserSession::signingOut, this, &TrunelFormView::showSigningOut);
    connect(&session, &UserSession::signOutFailed, this, &TrunelFormView::showSignOutFailed);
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
    // Must come before the placement, because mover2() reads the size that the screen may set
    // here.
    beforePlacement();
    double w = screenSize().width();
    double h = screenSize().height();
    // The display may not have turned yet: 600 by 1000 is taken as 1000 by 600.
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
    grupo->show();
    logo->show();
}

void TrunelFormView::keyDown(const platform::ui::KeyDownEvent& event)
{
    if (event.isBack())
        backKey();
}

platform::ui::Button* TrunelFormView::addNextButton(double x, double y)
{
    auto* button = new platform::ui::Button(form());
    button->setObjectName(QStringLiteral("btnSiguiente"));
    button->setSkinClass<SkinButtonSiguiente>();
    setUnitGeometry(button, x, y, 240, tapSize);
    return button;
}

platform::ui::SpinnerList* TrunelFormView::addSpinner(
    QWidget*& container, const QString& containerName, const QRectF& geometry)
{
    container = new QWidget(form());
    container->setObjectName(containerName);
    setUnitGeometry(container, geometry.x(), geometry.y(), geometry.width(), geometry.height());
    auto* list = new platform::ui::SpinnerList(container);
    list->setObjectName(QStringLiteral("spinnerList"));
    list->setGeometry(container->rect());
    list->setRowHeight(units().toPixels(tapSize));
    list->setWordWrap(true);
    return list;
}

QLabel* TrunelFormView::addCaption(const QString& text, const QString& name, double x, double y, double width)
{
    auto* caption = new QLabel(text, form());
    caption->setObjectName(name);
    QFont f = font();
    f.setPixelSize(units().toPixels(captionFont));
    caption->setFont(f);
    brand::setTextColour(caption, brand::caption);
    setUnitGeometry(caption, x, y, width, captionHeight);
    return caption;
}

void TrunelFormView::placeStatus(const QRectF& line, QPointF indicator)
{
    setUnitGeometry(infoL, line.x(), line.y(), line.width(), line.height());
    const double side = platform::ui::BusyIndicator::unitSize;
    setUnitGeometry(biCarga, indicator.x() - side, indicator.y(), side, side);
}

void TrunelFormView::beginWait(QWidget* control, const QString& status)
{
    m_waitingFor = control;
    control->setEnabled(false);
    infoL->setText(status);
    infoL->setVisible(true);
    biCarga->show();
    biCarga->raise();
}

void TrunelFormView::endWait()
{
    if (QWidget* control = std::exchange(m_waitingFor, nullptr))
        control->setEnabled(true);
    biCarga->hide();
    infoL->setVisible(false);
    infoL->setText(QString());
}

void TrunelFormView::signOut(const QString& text)
{
    UserSession::of(application()).signOut(text);
}

// The sign-out of the screen shown: what the status line says, and the indicator turns until its
// reply; the screen takes no more input (the navigator froze).
void TrunelFormView::showSigningOut(const QString& text)
{
    if (navigator().activeView() != this)
        return;
    infoL->setText(text);
    infoL->setVisible(true);
    biCarga->show();
    biCarga->raise();
    msj(text);
}

void TrunelFormView::showSignOutFailed(const QString& message)
{
    if (navigator().activeView() != this)
        return;
    biCarga->hide();
    infoL->setText(message);
    infoL->setVisible(true);
    msj(message);
}

void TrunelFormView::msj(const QString& text)
{
    alerta->showMessage(*this, text);
}
