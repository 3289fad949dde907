#include "views/TrunelGetCheque.h"

#include <QElapsedTimer>
#include <QLabel>

#include "Logging.h"
#include "comp/CustomPopComponent.h"
#include "platform/capture/CaptureBackend.h"
#include "platform/capture/CaptureModule.h"
#include "platform/device/Camera.h"
#include "platform/device/VideoDisplay.h"
#include "platform/format/DecimalCommaFormat.h"
#include "platform/media/Bitmaps.h"
#include "platform/ui/BusyIndicator.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/SkinnableContainer.h"
#include "platform/ui/Stage.h"
#include "services/ParameterManager.h"
#include "services/session/UserSession.h"
#include "views/capture/ChequeRecord.h"
#include "views/capture/SideFindings.h"

using platform::ui::Group;
using Nudge = CropGeometry::Nudge;

namespace {

// What the send step shows of the cheque being sent: its account, serial and amount; the no-data
// capture has none of them.
QString chequeSummary(const platform::model::Value& datos)
{
    const QString cuenta = datos.get(u"cuenta").toText();
    if (cuenta.isEmpty())
        return QStringLiteral("Cheque sin datos: se envían solo sus fotos");
    const double monto = datos.get(u"monto").toNumber();
    return QStringLiteral("Cuenta del cheque: %1\nSerial: %2\nMonto: %3")
        .arg(cuenta, datos.get(u"serial").toText(), platform::format::DecimalCommaFormat::format(monto));
}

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
    connect(ui.btnAjustar, &QAbstractButton::clicked, this, &TrunelGetCheque::ajustarBordes);
    connect(ui.btnConservar, &QAbstractButton::clicked, this, [this] {
        hideSideWarning();
        aceptarLado();
    });
    connect(ui.btnTomarDeNuevo, &QAbstractButton::clicked, this, [this] {
        hideSideWarning();
        enfocar();
    });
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

// The status line goes blank if it still shows this text; another message stays.
void TrunelGetCheque::clearStatus(const QString& text)
{
    if (ui.lbMsj->text() == text)
        ui.lbMsj->clear();
}

// The accept, nudge and redo buttons after a take; the camera buttons before. The take waits for the
// camera's first frame: a camera that films nothing gives no picture.
void TrunelGetCheque::showCaptureButtons(bool taken)
{
    setShown({ui.imgCortar, ui.btn_X1, ui.btn_X2, ui.btn_Y1, ui.btn_Y2, ui.btnAjustar, ui.imgVolver}, taken);
    setShown({ui.imgEnfocar, ui.imgTomar}, !taken);
    ui.imgTomar->setEnabled(!taken && canTake());
}

bool TrunelGetCheque::canTake() const
{
    const platform::device::VideoDisplay* video = compUI ? compUI->video() : nullptr;
    return video && video->hasFrame() && !m_cameraFailed;
}

void TrunelGetCheque::showStep(CaptureStep step)
{
    m_step = step;
    ui.lbPaso->setText(captureHint(step, guardandoFrente));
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
    showStep(CaptureStep::Start);
}

void TrunelGetCheque::destruir()
{
    // Only the key listener goes. The responders stay subscribed, so the replies of a send under
    // way are still handled after the screen has been left.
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

// The send button centred under the cheque it sends, the busy indicator at its right.
void TrunelGetCheque::mover()
{
    const double w = ui.grupo->unitWidth();
    moveTo(ui.btnGuardar, w / 2 - unitWidth(ui.btnGuardar) / 2, unitY(ui.btnGuardar));
    moveTo(ui.biProceso, unitX(ui.btnGuardar) + unitWidth(ui.btnGuardar) + 20,
        unitY(ui.btnGuardar) + (unitHeight(ui.btnGuardar) - unitHeight(ui.biProceso)) / 2);
}

// ---- camera

void TrunelGetCheque::enfocar()
{
    for (Group* g : {ui.imageHolder, ui.imageView, ui.imageCrop})
        g->clear();
    m_crop = CropGeometry::forArea(ui.imageHolder->unitWidth(), ui.imageHolder->unitHeight());
    clearStatus(enderece);
    removeLiveView();
    showCaptureButtons(false);
    showStep(CaptureStep::Framing);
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
    m_cameraFailed = false;
    platform::device::Camera* camera = compUI->camera();
    if (!camera) {
        cameraFailed(QStringLiteral("no camera to film the cheque with"));
        return;
    }
    connect(camera, &platform::device::Camera::failed, this, &TrunelGetCheque::cameraFailed);
    connect(compUI->video(), &platform::device::VideoDisplay::frameArrived, this, [this] {
        if (m_step == CaptureStep::Framing)
            ui.imgTomar->setEnabled(canTake());
    });
    ui.imgTomar->setEnabled(canTake());
}

// Busy, denied or gone: the screen says so, and no picture is taken from it.
void TrunelGetCheque::cameraFailed(const QString& detail)
{
    qCWarning(lcScreens).noquote() << "the camera failed:" << detail;
    m_cameraFailed = true;
    ui.imgTomar->setEnabled(false);
    if (m_step == CaptureStep::Framing || m_step == CaptureStep::Start)
        showStep(CaptureStep::CameraFailed);
    msj(sinCamara);
}

void TrunelGetCheque::hideLiveView()
{
    setShown({ui.imageHolder, ui.imageCrop, compUI}, false);
}

// ---- take, crop, trim

void TrunelGetCheque::tomar()
{
    if (!canTake())
        return; // nothing filmed yet, or the camera failed: there is no picture to take
    platform::device::VideoDisplay* video = compUI->video();
    QImage bitmap
        = platform::media::newBitmap(QSize(static_cast<int>(unitWidth(video)), static_cast<int>(unitHeight(video))));
    if (const auto error = platform::media::drawStretched(bitmap, video->currentFrame())) {
        qCWarning(lcScreens).noquote() << "the camera's frame could not be drawn:" << error->name << error->message;
        showStatus(
            QStringLiteral("No se pudo tomar la foto: la imagen de la cámara no se puede leer. Intente de nuevo."));
        return;
    }
    m_pictures.setTaken(bitmap);
    paint(ui.imageHolder, bitmap, bitmap.size());
    hideLiveView();
    showCaptureButtons(true);
    showStep(CaptureStep::Trimming);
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

// The crop to the cheque found in the take. A few milliseconds on the 900 by 400 take (bench_media),
// well inside a frame: it runs here, and a second tap finds the same edges again. A cheque turned too
// far for a square crop, or none found, leaves the crop as it was and the clerk is asked to straighten
// it.
void TrunelGetCheque::ajustarBordes()
{
    if (m_pictures.taken().isNull() || m_warningShown)
        return;
    const platform::capture::CaptureBackend* backend = platform::capture::CaptureModule::backend();
    if (!backend)
        return; // no module, no camera: nothing was taken
    QElapsedTimer timer;
    timer.start();
    const platform::vision::ChequeEdges edges = backend->findChequeEdges(m_pictures.taken());
    qCInfo(lcScreens).nospace() << "edges of the " << (guardandoFrente ? "front" : "back") << " in " << timer.elapsed()
                                << " ms: " << edges;
    if (!edges.found() || !m_crop.fitTo(edges.bounds)) {
        showStatus(enderece);
        return;
    }
    clearStatus(enderece);
    cropImage();
    resizeImage();
}

// ---- preview

void TrunelGetCheque::vistaPrevia()
{
    if (m_pictures.taken().isNull() || m_warningShown)
        return; // nothing taken yet, or a choice is asked for: nothing to preview
    cropImage();
    resizeImage();
    setCurrentState(QStringLiteral("Previa"));
    // The preview shows the crop as it is; the side's picture stays the scaled one that is sent.
    const QImage shown = m_pictures.preview();
    QWidget* area = ui.skGrupo->contentGroup();
    ui.imgPrevia->setUnitSize(unitWidth(area), unitHeight(area));
    paint(ui.imgPrevia, shown, shown.size());
    m_stepBeforePreview = m_step;
    showStep(CaptureStep::Preview);
    services().reclaimMemory();
}

void TrunelGetCheque::vistaNormal()
{
    setCurrentState(QStringLiteral("State1"));
    showStep(m_stepBeforePreview);
    frames().callLater(this, [this] {
        cropImage();
        resizeImage();
    });
    frames().callLater(this, [this] { mover(); });
}

// ---- accepting a side, its picture and the cheque record

// The accepted side is looked at as it was cut, before it is scaled for sending; what is found against
// it is the clerk's to weigh, never a reason to hold the send: the bank decides.
void TrunelGetCheque::cortar()
{
    if (m_warningShown)
        return;
    if (const platform::capture::CaptureBackend* backend = platform::capture::CaptureModule::backend()) {
        QElapsedTimer timer;
        timer.start();
        const platform::vision::SideCheck check = backend->checkSide(m_pictures.cutPicture());
        qCInfo(lcScreens).nospace() << "the accepted " << (guardandoFrente ? "front" : "back") << " in "
                                    << timer.elapsed() << " ms: " << check;
        if (!check.passed()) {
            showSideWarning(sideWarning(check));
            return;
        }
    }
    aceptarLado();
}

void TrunelGetCheque::showSideWarning(const QString& text)
{
    m_warningShown = true;
    ui.lbAviso->setText(text);
    // The two choices take the place of the trimming controls until one is tapped.
    setShown({ui.c3, ui.imgCortar, ui.imgVolver}, false);
    ui.avisoLado->show();
    ui.avisoLado->raise();
    showStep(CaptureStep::Checked);
}

void TrunelGetCheque::hideSideWarning()
{
    m_warningShown = false;
    ui.avisoLado->hide();
    setShown({ui.c3, ui.imgCortar, ui.imgVolver}, true);
}

void TrunelGetCheque::aceptarLado()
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
    ui.btnGuardar->setEnabled(true);
    ui.lbCheque->setText(QStringLiteral(""));
    setShown({ui.imgCortar, ui.btn_X1, ui.btn_X2, ui.btn_Y1, ui.btn_Y2, ui.btnAjustar, ui.imgVolver}, false);
    ui.lbResumen->setText(chequeSummary(datosCheque));
    ui.lbResumen->show();
    showStep(CaptureStep::Ready);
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
    // The button stays in sight, disabled, with the indicator beside it: a second tap sends nothing.
    ui.btnGuardar->setEnabled(false);
    ui.biProceso->show();
    ui.biProceso->raise();
    showStep(CaptureStep::Sending);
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
        ui.btnGuardar->setEnabled(true);
        showStep(CaptureStep::Ready);
        if (!message.isEmpty()) {
            showStatus(message);
            msj(message);
        }
        return;
    }
    // Saved, or found on file: the capture starts over with the front. A cheque with an account goes
    // back to the cheque data, which says what the bank received; a no-data cheque stays here and
    // says it in the status line.
    const bool stays = datosCheque.get(u"cuenta").toText().isEmpty();
    const auto receipt = stays ? deposit().takeReceipt() : std::nullopt;
    if (outcome == Outcome::Saved)
        showStatus(receipt ? OpenDeposit::recibido(*receipt) : QStringLiteral("Actualización Exitosa"));
    else
        showStatus(message);
    guardandoFrente = true;
    hideLiveView();
    m_pictures.dropPictures();
    ui.btnGuardar->hide();
    ui.lbResumen->hide();
    ui.lbCheque->setText(QStringLiteral("FRENTE"));
    ui.imgEnfocar->show();
    showStep(CaptureStep::Start);
    if (!stays && popView())
        services().reclaimMemory();
}
