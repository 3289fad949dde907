#include "views/TrunelGetCheque.h"

#include <QLabel>

#include "Logging.h"
#include "comp/CustomPopComponent.h"
#include "platform/device/Camera.h"
#include "platform/device/VideoDisplay.h"
#include "platform/media/Bitmaps.h"
#include "platform/ui/BusyIndicator.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/SkinnableContainer.h"
#include "platform/ui/Stage.h"
#include "services/ParameterManager.h"
#include "services/session/UserSession.h"
#include "views/capture/ChequeRecord.h"

using platform::ui::Group;
using Nudge = CropGeometry::Nudge;

namespace {

// The group's drawing becomes the picture, one pixel to a layout unit from its origin.
void paint(Group* group, const QImage& picture, QSizeF size)
{
    group->clear();
    group->beginBitmapFill(picture);
    group->drawRect(0, 0, size.width(), size.height());
    group->endFill();
}

void setShown(std::initializer_list<QWidget*> widgets, bool shown)
{
    for (QWidget* w : widgets)
        if (w)
            w->setVisible(shown);
}

} // namespace

TrunelGetCheque::TrunelGetCheque(platform::ui::ViewNavigator& navigator)
    : View(navigator)
{
    setObjectName(QStringLiteral("TrunelGetCheque"));
    setTitle(QStringLiteral("Ovrana"));
    setActionBarVisible(false);
    ui.setupUi(*this);
    // "State1" holds the three groups of capture controls; "Previa" shows the preview in their stead.
    using platform::ui::ViewState;
    addState({QStringLiteral("State1"),
        {{ViewState::Action::AddItems, ui.skGrupo, {ui.grupo, ui.c1, ui.c3}, ViewState::Position::First}}});
    addState({QStringLiteral("Previa"),
        {{ViewState::Action::AddItems, ui.skGrupo, {ui.imgPrevia}, ViewState::Position::First}}});
    setCurrentState(QStringLiteral("State1"));

    connect(this, &View::activated, this, &TrunelGetCheque::initNew);
    connect(this, &View::deactivated, this, &TrunelGetCheque::destruir);
    connect(ui.imgEnfocar, &QAbstractButton::clicked, this, &TrunelGetCheque::enfocar);
    connect(ui.imgVolver, &QAbstractButton::clicked, this, &TrunelGetCheque::enfocar);
    connect(ui.imgTomar, &QAbstractButton::clicked, this, &TrunelGetCheque::tomar);
    connect(ui.imgCortar, &QAbstractButton::clicked, this, &TrunelGetCheque::cortar);
    connect(ui.btn_X1, &QAbstractButton::clicked, this, [this] { setSize2(Nudge::Derecha); });
    connect(ui.btn_X2, &QAbstractButton::clicked, this, [this] { setSize2(Nudge::Izquierda); });
    connect(ui.btn_Y1, &QAbstractButton::clicked, this, [this] { setSize2(Nudge::Abajo); });
    connect(ui.btn_Y2, &QAbstractButton::clicked, this, [this] { setSize2(Nudge::Arriba); });
    connect(ui.imageView, &Group::clicked, this, &TrunelGetCheque::vistaPrevia);
    connect(ui.imgPrevia, &Group::clicked, this, &TrunelGetCheque::vistaNormal);
    connect(ui.btnGuardar, &QAbstractButton::clicked, this, &TrunelGetCheque::guardar);
    connect(&deposit(), &OpenDeposit::progress, this, [this](const QString& status) {
        if (m_sending)
            showStatus(status);
    });
    connect(&deposit(), &OpenDeposit::finished, this, &TrunelGetCheque::sendFinished);
    // An idle sign-out while this screen shows: it says so, and the indicator turns until the reply.
    UserSession& session = UserSession::of(application());
    connect(&session, &UserSession::signingOut, this, [this](const QString& text) {
        if (this->navigator().activeView() != this)
            return;
        showStatus(text);
        ui.biProceso->show();
        ui.biProceso->raise();
        msj(text);
    });
    connect(&session, &UserSession::signOutFailed, this, [this](const QString& message) {
        if (this->navigator().activeView() != this)
            return;
        if (!m_sending)
            ui.biProceso->hide();
        showStatus(message);
        msj(message);
    });
}

TrunelGetCheque::~TrunelGetCheque() = default;

void TrunelGetCheque::msj(const QString& text)
{
    ui.alerta->showMessage(*this, text);
}

void TrunelGetCheque::showStatus(const QString& text)
{
    ui.lbMsj->setText(text);
    ui.lbMsj->show();
}

// The accept, nudge and redo buttons after a take; the camera buttons before.
void TrunelGetCheque::showCaptureButtons(bool taken)
{
    setShown({ui.imgCortar, ui.btn_X1, ui.btn_X2, ui.btn_Y1, ui.btn_Y2, ui.imgVolver}, taken);
    setShown({ui.imgEnfocar, ui.imgTomar}, !taken);
}

// ---- activation, placement, back key

void TrunelGetCheque::initNew()
{
    m_keyListener = connect(&services(), &platform::ui::ApplicationServices::keyDown, this, &TrunelGetCheque::keyDown,
        Qt::UniqueConnection);
    frames().callLater(this, [this] { rotar(); });
    m_crop = CropGeometry::forArea(ui.imageHolder->unitWidth(), ui.imageHolder->unitHeight());
    ui.imageView->setUnitSize(
        ui.imageHolder->unitWidth() - 2 * CropGeometry::areaW, ui.imageHolder->unitHeight() - 2 * CropGeometry::areaH);
    datosCheque = data();
    frames().callLater(this, [this] { moveTo(ui.imgOvrana, ui.grupo->unitWidth() / 2, unitY(ui.imgOvrana)); });
}

void TrunelGetCheque::destruir()
{
    disconnect(m_keyListener);
}

// A send holds the screen until it ends: no send outlives the screen that shows how it went.
void TrunelGetCheque::keyDown(const platform::ui::KeyDownEvent& event)
{
    if (!event.isBack())
        return;
    if (m_sending) {
        showStatus(esperaEnvio); // in the status line: a pop-up would hide the busy indicator
        return;
    }
    navigator().popView();
    services().reclaimMemory();
}

void TrunelGetCheque::rotar()
{
    if (platform::ui::Stage* s = stage())
        s->setAspectRatio(platform::ui::StageAspectRatio::Landscape);
    mover();
}

void TrunelGetCheque::mover()
{
    const double w = ui.grupo->unitWidth();
    moveTo(
        ui.biProceso, w / 2 - unitWidth(ui.biProceso) / 2, ui.grupo->unitHeight() / 2 - unitHeight(ui.biProceso) / 2);
    moveTo(ui.btnGuardar, w / 2 - unitWidth(ui.btnGuardar) / 2, unitY(ui.btnGuardar));
}

// ---- camera

void TrunelGetCheque::enfocar()
{
    for (Group* g : {ui.imageHolder, ui.imageView, ui.imageCrop})
        g->clear();
    m_crop = CropGeometry::forArea(ui.imageHolder->unitWidth(), ui.imageHolder->unitHeight());
    showCaptureButtons(false);
    removeLiveView();
    frames().callLater(this, [this] { setupVideo(); });
}

void TrunelGetCheque::removeLiveView()
{
    delete compUI; // the form holds one live view at a time
    compUI = nullptr;
}

void TrunelGetCheque::setupVideo()
{
    removeLiveView(); // two camera starts within one frame still leave one live view
    ui.imageCrop->hide();
    ui.imageCrop->clear();
    compUI = new LiveView(ui.grupo, {ui.imageHolder->unitWidth(), ui.imageHolder->unitHeight()}, services().devices());
    compUI->setUnitPosition(ui.imageHolder->unitX(), ui.imageHolder->unitY());
    compUI->raise();
    compUI->show();
    if (!compUI->camera()) {
        qCWarning(lcScreens) << "no camera to film the cheque with";
        msj(QStringLiteral("Problema con la Cámara. Por favor reinicie la aplicación"));
    }
}

void TrunelGetCheque::hideLiveView()
{
    setShown({ui.imageHolder, ui.imageCrop, compUI}, false);
}

// ---- take, crop, trim

void TrunelGetCheque::tomar()
{
    platform::device::VideoDisplay* video = compUI ? compUI->video() : nullptr;
    QImage bitmap = platform::media::newBitmap(video
            ? QSize(static_cast<int>(unitWidth(video)), static_cast<int>(unitHeight(video)))
            : QSize(m_crop.sizeWidth, m_crop.sizeHeight));
    // No frame yet (no camera) leaves the picture empty, which the trim and the send treat like any other.
    if (video && video->hasFrame()) {
        if (const auto error = platform::media::drawStretched(bitmap, video->currentFrame()))
            showStatus(error->name + u": " + error->message);
    }
    m_pictures.setTaken(bitmap);
    paint(ui.imageHolder, bitmap, bitmap.size());
    hideLiveView();
    showCaptureButtons(true);
    cropImage();
    resizeImage();
    button1_clickHandler();
}

void TrunelGetCheque::cropImage()
{
    if (!m_pictures.cut(m_crop.crop()))
        return;
    ui.imageCrop->show();
    ui.imageCrop->clear();
    ui.imageCrop->lineStyle(3, 0xFF0000, 0.5);
    ui.imageCrop->drawRect(0, 0, m_crop.squareW(), m_crop.squareH());
    ui.imageCrop->setUnitPosition(ui.imageHolder->unitX() + m_crop.x1, ui.imageHolder->unitY() + m_crop.y1);
    ui.imageCrop->raise();
}

void TrunelGetCheque::resizeImage()
{
    if (m_pictures.crop().isNull())
        return;
    paint(ui.imageView, m_pictures.crop(), m_crop.crop().size());
    ui.imageView->setUnitPosition(ui.imageCrop->unitX(), ui.imageCrop->unitY());
    services().reclaimMemory();
}

void TrunelGetCheque::setSize2(Nudge nudge)
{
    if (!m_crop.nudge(nudge))
        return; // the crop stays at least 1 by 1
    cropImage();
    resizeImage();
}

// ---- preview

void TrunelGetCheque::vistaPrevia()
{
    if (m_pictures.taken().isNull())
        return; // nothing taken yet: nothing to preview
    cropImage();
    resizeImage();
    setCurrentState(QStringLiteral("Previa"));
    // The preview shows the crop as it is; the side's picture stays the scaled one that is sent.
    const QImage shown = m_pictures.preview();
    QWidget* area = ui.skGrupo->contentGroup();
    ui.imgPrevia->setUnitSize(unitWidth(area), unitHeight(area));
    paint(ui.imgPrevia, shown, shown.size());
    services().reclaimMemory();
}

void TrunelGetCheque::vistaNormal()
{
    setCurrentState(QStringLiteral("State1"));
    frames().callLater(this, [this] {
        cropImage();
        resizeImage();
    });
    frames().callLater(this, [this] { mover(); });
}

// ---- accepting a side, its picture and the cheque record

void TrunelGetCheque::cortar()
{
    button1_clickHandler();
    if (guardandoFrente) {
        ui.lbCheque->setText(QStringLiteral("DORSO"));
        guardandoFrente = false;
        enfocar();
        return;
    }
    ui.imageView->clear();
    hideLiveView();
    ui.btnGuardar->show();
    ui.lbCheque->setText(QStringLiteral(""));
    setShown({ui.imgCortar, ui.btn_X1, ui.btn_X2, ui.btn_Y1, ui.btn_Y2, ui.imgVolver}, false);
}

void TrunelGetCheque::button1_clickHandler()
{
    m_pictures.encode(guardandoFrente ? SidePictures::Side::Front : SidePictures::Side::Back);
    const bool aprobacion
        = ParameterManager::getInstance().getParameter(QStringLiteral("in_aprobc_automt")).toText() == u"S";
    chequeActual = chequeRecord(datosCheque, aprobacion);
    ui.imageCrop->hide();
    ui.imageCrop->clear();
    services().reclaimMemory();
}

// ---- the send

void TrunelGetCheque::guardar()
{
    if (m_sending)
        return;
    m_sending = true; // before the send, which says at once what it sends
    if (!deposit().send({datosCheque, chequeActual, m_pictures.front(), m_pictures.back()})) {
        m_sending = false;
        return;
    }
    ui.biProceso->show();
    ui.btnGuardar->hide();
}

void TrunelGetCheque::sendFinished(OpenDeposit::Outcome outcome, const QString& message)
{
    using Outcome = OpenDeposit::Outcome;
    if (!std::exchange(m_sending, false) || !isActive())
        return; // not this screen's send, or the user signed out meanwhile and the closing text stays
    ui.biProceso->hide();
    ui.imageView->clear();
    if (outcome == Outcome::Failed || outcome == Outcome::Stopped) {
        // The pictures and the record stay: the send button sends the same cheque again.
        ui.btnGuardar->show();
        if (!message.isEmpty()) {
            showStatus(message);
            msj(message);
        }
        return;
    }
    // Saved, or found on file: the capture starts over with the front.
    showStatus(outcome == Outcome::Saved ? QStringLiteral("Actualización Exitosa") : message);
    guardandoFrente = true;
    hideLiveView();
    m_pictures.dropPictures();
    ui.btnGuardar->hide();
    ui.lbCheque->setText(QStringLiteral("FRENTE"));
    ui.imgEnfocar->show();
    if (!datosCheque.get(u"cuenta").toText().isEmpty() && popView())
        services().reclaimMemory();
}
