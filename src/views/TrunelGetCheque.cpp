/*
 * Photographs the front and the back of a cheque, trims both pictures and sends them to the
 * gateway. enfocar() starts the live view, tomar() freezes a frame, the nudges trim it, and
 * cortar() accepts the side, front first, until guardar() can send. Sending is a chain: the
 * deposit header is inserted or updated, then the cheque follows under the deposit number.
 * m_sending covers that chain, and sendEnded() closes it after success and failure alike. The
 * deposit counters are read from ParameterManager on activation and written back as replies
 * arrive, so the next cheque can join the same deposit.
 */
#include "views/TrunelGetCheque.h"

#include <cmath>
#include <limits>

#include <QCoreApplication>
#include <QEvent>

#include "comp/CustomPopComponent.h"
#include "platform/device/Camera.h"
#include "platform/device/VideoDisplay.h"
#include "platform/media/Bitmaps.h"
#include "platform/ui/Stage.h"
#include "platform/ui/ViewNavigator.h"
#include "services/ParameterManager.h"
#include "skins/Assets.h"
#include "skins/SkinButtonCortar.h"
#include "skins/SkinButtonDeshacer.h"
#include "skins/SkinButtonEnfocar.h"
#include "skins/SkinButtonEnviar.h"
#include "skins/SkinButtonTomar.h"
#include "valueObjects/VOCheques.h"
#include "valueObjects/VODeposito.h"

using platform::model::Value;
using platform::ui::Group;

namespace {

// The camera mode asked for: ten times the picture that is sent.
constexpr int requestWidth = 6730;
constexpr int requestHeight = 3020;
constexpr double requestFps = 60;

// The screen's layout, in layout units.
constexpr double areaX = 0; // the capture area inside grupo
constexpr double areaY = 0;
constexpr double areaWidthStart = 900;
constexpr double areaHeightStart = 400;

// JavaScript's substr on the account text: a shorter text gives a shorter or an empty part, never null.
QString part(const QString& text, qsizetype from, qsizetype count)
{
    QString p = text.mid(from, count);
    // mid() returns a null string when it starts beyond the end: for a text of 5 characters,
    // part(text, 10, 10) becomes an empty text here.
    return p.isNull() ? QStringLiteral("") : p;
}

// Amounts have at most two decimals: the running total is kept to cents so that no binary drift adds up.
double toCents(double amount)
{
    // 0.1 + 0.2 is stored as 0.30000000000000004; times 100, rounded and divided again it is 0.3.
    return std::round(amount * 100) / 100;
}

// A number as the status line writes it: whole numbers without a decimal part.
QString digits(double n)
{
    // Below 1e15 a whole double is exact and fits a qint64, so the cast loses nothing: 12.0 is
    // written "12", while 12.5 takes the general form below.
    if (std::isfinite(n) && n == std::trunc(n) && std::abs(n) < 1e15)
        return QString::number(static_cast<qint64>(n));
    return QString::number(n, 'g', 15);
}

// resultado.codigo is 0, given as a number or as its digits.
bool succeeded(const Value& reply)
{
    const Value codigo = reply.get(u"resultado").get(u"codigo");
    if (codigo.isNumber())
        return codigo.toNumber() == 0;
    bool ok = false;
    return codigo.isText() && codigo.toText().trimmed().toDouble(&ok) == 0 && ok;
}

QString detalle(const Value& reply)
{
    const Value d = reply.get(u"resultado").get(u"detalle");
    if (d.isText())
        return d.toText();
    // Any other kind gives an empty text, and the message then ends after its prefix.
    return d.isNumber() ? digits(d.toNumber()) : QString();
}

// The deposit number of a header reply: a number above 0, or none.
std::optional<double> depositNumber(const Value& reply)
{
    const Value n = reply.get(u"nu_seq_depost");
    // Starting from NaN, a value that is neither number nor text falls through to the finite test
    // below and is refused there.
    double v = std::numeric_limits<double>::quiet_NaN();
    if (n.isNumber()) {
        v = n.toNumber();
    } else if (n.isText()) {
        bool ok = false;
        v = n.toText().trimmed().toDouble(&ok);
        if (!ok)
            return std::nullopt;
    }
    // 0 has to be refused because nroSeqDeposito uses it for "no deposit open yet". Text such as
    // "inf" does convert and is caught here as well.
    if (!std::isfinite(v) || v <= 0)
        return std::nullopt;
    return v;
}

const QString sinNumero = QStringLiteral("la respuesta no trae el número del depósito");
// These prefixes serve both refused replies and faults, so a failed step reads the same whichever
// way it failed.
const QString falloInsertar = QStringLiteral("No pudo insertar Depósito. Error: ");
const QString falloActualizar = QStringLiteral("No pudo actualizar Depósito. Error: ");
const QString falloCheque = QStringLiteral("Error Guardando Cheque: ");

// A text value, or null for any other kind.
Q_NEVER_INLINE std::optional<QString> optionalText(const Value& value)
{
    if (value.isText())
        return value.toText();
    return std::nullopt;
}

// Returns the widget with its own type, so creating, naming and assigning it fit in one
// expression.
template <typename W> W* named(W* widget, const char16_t* name)
{
    widget->setObjectName(QString::fromUtf16(name));
    return widget;
}

} // namespace

TrunelGetCheque::TrunelGetCheque(platform::ui::ViewNavigator& navigator)
    : View(navigator)
{
    setObjectName(QStringLiteral("TrunelGetCheque"));
    setTitle(QStringLiteral("Ovrana"));
    setActionBarVisible(false);
    alerta = new CustomPopComponent(this);
    layOut();

    // "State1" holds the three groups of capture controls; "Previa" shows the preview in their stead.
    using platform::ui::ViewState;
    addState({QStringLiteral("State1"),
        {{ViewState::Action::AddItems, skGrupo, {grupo, c1, c3}, ViewState::Position::First}}});
    addState(
        {QStringLiteral("Previa"), {{ViewState::Action::AddItems, skGrupo, {imgPrevia}, ViewState::Position::First}}});
    // Both states have to be registered before one of them is chosen.
    setCurrentState(QStringLiteral("State1"));

    connect(this, &View::activated, this, &TrunelGetCheque::initNew);
    connect(this, &View::deactivated, this, &TrunelGetCheque::destruir);
    connect(imgEnfocar, &QAbstractButton::clicked, this, &TrunelGetCheque::enfocar);
    connect(imgVolver, &QAbstractButton::clicked, this, &TrunelGetCheque::enfocar);
    connect(imgTomar, &QAbstractButton::clicked, this, &TrunelGetCheque::tomar);
    connect(imgCortar, &QAbstractButton::clicked, this, &TrunelGetCheque::cortar);
    connect(btn_X1, &QAbstractButton::clicked, this, [this] { setSize2(u"derecha"); });
    connect(btn_X2, &QAbstractButton::clicked, this, [this] { setSize2(u"izquierda"); });
    connect(btn_Y1, &QAbstractButton::clicked, this, [this] { setSize2(u"abajo"); });
    connect(btn_Y2, &QAbstractButton::clicked, this, [this] { setSize2(u"arriba"); });
    connect(imageView, &Group::clicked, this, &TrunelGetCheque::vistaPrevia);
    connect(imgPrevia, &Group::clicked, this, &TrunelGetCheque::vistaNormal);
    connect(btnGuardar, &QAbstractButton::clicked, this, &TrunelGetCheque::guardar);

    guardaDepositoResult.onResult().subscribe([this](const auto& e) { guardaDepositoResult_resultHandler(e); });
    actualizaEncabezadoResult.onResult().subscribe(
        [this](const auto& e) { actualizaEncabezadoResult_resultHandler(e); });
    guardaChequeResult.onResult().subscribe([this](const auto& e) { guardaChequeResult_resultHandler(e); });
    // The three responders share one fault handler, which tells the calls apart by the operation
    // name in the event's token.
    for (platform::remoting::CallResponder* r :
        {&guardaDepositoResult, &actualizaEncabezadoResult, &guardaChequeResult})
        r->onFault().subscribe([this](const auto& e) { faultListener(e); });
}

TrunelGetCheque::~TrunelGetCheque()
{
    removeLiveView(); // the display lets go of the camera before the camera goes
}

void TrunelGetCheque::layOut()
{
    auto* fondo = new platform::ui::Image(Assets::densities(u"FondoLogin"), this);
    fondo->setFillMode(platform::ui::Image::FillMode::Cover);
    fondo->lower();
    connect(this, &View::resized, fondo, [this, fondo] { fondo->setGeometry(QWidget::rect()); });

    skGrupo = named(new platform::ui::SkinnableContainer(this), u"skGrupo");
    setUnitGeometry(skGrupo, 6, 6, 1054, 628);
    QWidget* content = skGrupo->contentGroup();

    QFont font;
    font.setFamilies({QStringLiteral("Verdana"), QStringLiteral("DejaVu Sans")});
    font.setPixelSize(units().toPixels(24));
    font.setBold(true);

    grupo = named(new Group(content), u"grupo");
    grupo->setUnitPosition(0, 0);
    grupo->setUnitSize(906, 490);
    imageHolder = named(new Group(grupo), u"imageHolder");
    imageHolder->setUnitPosition(areaX, areaY);
    imageHolder->setUnitSize(areaWidthStart, areaHeightStart);
    imageView = named(new Group(grupo), u"imageView");
    imageCrop = named(new Group(grupo), u"imageCrop");
    imageCrop->setAttribute(Qt::WA_TransparentForMouseEvents); // a tap goes to the picture under the outline
    imageCrop->hide();

    btnGuardar = named(new platform::ui::Button(grupo), u"btnGuardar");
    btnGuardar->setSkinClass<SkinButtonEnviar>();
    setUnitGeometry(btnGuardar, 408, 150, 104, 104);
    // Stays hidden until cortar() has accepted the back; during a send biProceso shows in its
    // place.
    btnGuardar->hide();
    biProceso = named(new platform::ui::BusyIndicator(grupo), u"biProceso");
    setUnitGeometry(biProceso, 420, 160, platform::ui::BusyIndicator::unitSize, platform::ui::BusyIndicator::unitSize);
    biProceso->hide();

    lbCheque = named(new QLabel(QStringLiteral("FRENTE"), grupo), u"lbCheque");
    lbCheque->setFont(font);
    setUnitGeometry(lbCheque, areaX, 410, 300, 36);
    imgOvrana = named(new platform::ui::Image(Assets::path(u"Logo_Ovrana"), grupo), u"imgOvrana");
    setUnitGeometry(imgOvrana, 453, 406, 200, 50);
    lbMsj = named(new QLabel(grupo), u"lbMsj");
    lbMsj->setTextFormat(Qt::PlainText); // it shows server text
    lbMsj->setWordWrap(true);
    font.setBold(false);
    font.setPixelSize(units().toPixels(18));
    lbMsj->setFont(font);
    setUnitGeometry(lbMsj, areaX, 450, 900, 40);
    lbMsj->hide();

    c1 = named(new Group(content), u"c1");
    c1->setUnitPosition(908, 0);
    c1->setUnitSize(106, 490);
    // The buttons are 104 square and 110 apart, which leaves a gap of 6. They take no focus when
    // tapped.
    auto button = [this](const char16_t* name, double y, auto skin) {
        auto* b = named(new platform::ui::Button(c1), name);
        b->setSkin(std::move(skin));
        setUnitGeometry(b, 1, y, 104, 104);
        b->setFocusPolicy(Qt::NoFocus);
        return b;
    };
    imgEnfocar = button(u"imgEnfocar", 0, std::make_unique<SkinButtonEnfocar>());
    imgTomar = button(u"imgTomar", 110, std::make_unique<SkinButtonTomar>());
    imgCortar = button(u"imgCortar", 220, std::make_unique<SkinButtonCortar>());
    imgVolver = button(u"imgVolver", 330, std::make_unique<SkinButtonDeshacer>());
    // Taking needs a live view and accepting needs a taken picture: both wait for their step.
    imgTomar->hide();
    imgCortar->hide();
    imgVolver->hide();
    imgLogoBanco = named(new platform::ui::Image(Assets::path(u"LogoMovil160"), c1), u"imgLogoBanco");
    setUnitGeometry(imgLogoBanco, 0, 450, 106, 40);

    // The nudges: each moves one edge of the crop inward.
    c3 = named(new Group(content), u"c3");
    c3->setUnitPosition(0, 496);
    c3->setUnitSize(906, 80);
    // The nudges stay hidden until tomar() has produced a picture to trim.
    auto nudge = [this, &font](const char16_t* name, const char16_t* arrow, double x) {
        auto* b = named(new platform::ui::Button(c3), name);
        b->setText(QString::fromUtf16(arrow));
        b->setFont(font);
        b->setFocusPolicy(Qt::NoFocus);
        setUnitGeometry(b, x, 4, 120, 64);
        b->hide();
        return b;
    };
    btn_X1 = nudge(u"btn_X1", u"\u2192", 0); // the left edge moves right
    btn_X2 = nudge(u"btn_X2", u"\u2190", 130);
    btn_Y1 = nudge(u"btn_Y1", u"\u2193", 260);
    btn_Y2 = nudge(u"btn_Y2", u"\u2191", 390);

    // Created outside skGrupo and hidden; the "Previa" state is what puts it in there.
    imgPrevia = named(new Group(this), u"imgPrevia");
    imgPrevia->setUnitPosition(0, 0);
    imgPrevia->hide();
}

void TrunelGetCheque::msj(const QString& text)
{
    alerta->showMessage(*this, text);
}

// ---- activation, placement, back key

void TrunelGetCheque::initNew()
{
    // Together with destruir() this limits the back key to the time the screen is active, and the
    // unique connection prevents handling one press twice.
    m_keyListener = connect(&services(), &platform::ui::ApplicationServices::keyDown, this, &TrunelGetCheque::keyDown,
        Qt::UniqueConnection);
    frames().callLater(this, [this] { rotar(); });
    resetEdges();
    // The data is taken over on activation; fillCheque() and guardar() read this member from then
    // on.
    datosCheque = data();
    // The counters of the open deposit; a store that holds no number keeps the start values.
    ParameterManager& store = ParameterManager::getInstance();
    auto copy = [&store](const QString& key, double& field) {
        if (const Value v = store.getParameter(key); v.isNumber())
            field = v.toNumber();
    };
    copy(QStringLiteral("nroSeqDeposito"), nroSeqDeposito);
    copy(QStringLiteral("totMonto"), totMonto);
    copy(QStringLiteral("cantCheques"), cantCheques);
    frames().callLater(this, [this] { cambiarUbicacion(); });
}

void TrunelGetCheque::destruir()
{
    // Only the key listener goes. The responders stay subscribed, so the replies of a send under
    // way are still handled after the screen has been left.
    disconnect(m_keyListener);
}

void TrunelGetCheque::keyDown(const platform::ui::KeyDownEvent& event)
{
    if (!event.isBack())
        return;
    // Leaving is allowed during a send: event() then holds back the deletion until the chain has
    // ended.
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
    moveTo(biProceso, grupo->unitWidth() / 2 - unitWidth(biProceso) / 2,
        grupo->unitHeight() / 2 - unitHeight(biProceso) / 2);
    // In a group 906 wide, a button of 104 starts at 453 - 52 = 401.
    moveTo(btnGuardar, grupo->unitWidth() / 2 - unitWidth(btnGuardar) / 2, unitY(btnGuardar));
}

void TrunelGetCheque::cambiarUbicacion()
{
    moveTo(imgOvrana, grupo->unitWidth() / 2, unitY(imgOvrana));
}

void TrunelGetCheque::resetEdges()
{
    // The crop starts as the capture area less a margin of areaW at the left and right and areaH
    // at the top and bottom. x1 and y1 are the first column and row inside it, x2 and y2 the first
    // ones past it, so width is x2 - x1. With an area 900 wide and a margin of 10, say, they would
    // be 10 and 890, and the crop 880 wide, the same width imageView gets.
    m_crop.sizeWidth = static_cast<int>(areaWidth());
    m_crop.sizeHeight = static_cast<int>(areaHeight());
    imageView->setUnitSize(areaWidth() - 2 * areaW, areaHeight() - 2 * areaH);
    m_crop.x1 = areaW;
    m_crop.x2 = m_crop.sizeWidth - areaW;
    m_crop.y1 = areaH;
    m_crop.y2 = m_crop.sizeHeight - areaH;
}

// ---- camera

void TrunelGetCheque::enfocar()
{
    // Serves the focus button, the undo button and the change to the back. guardandoFrente is left
    // alone, so undo repeats the side that was being taken. Edges trimmed for the earlier picture
    // are dropped along with it.
    imageHolder->clear();
    imageView->clear();
    imageCrop->clear();
    resetEdges();
    for (QWidget* w : {static_cast<QWidget*>(imgCortar), static_cast<QWidget*>(btn_X1), static_cast<QWidget*>(btn_X2),
             static_cast<QWidget*>(btn_Y1), static_cast<QWidget*>(btn_Y2), static_cast<QWidget*>(imgVolver)})
        w->hide();
    imgTomar->show();
    imgEnfocar->show();
    removeLiveView();
    // The new live view starts a frame later; until then compUI, video and rect are null, which
    // tomar() has to allow for.
    frames().callLater(this, [this] { setupVideo(); });
}

void TrunelGetCheque::removeLiveView()
{
    // Deleting the display lets go of its camera; the form holds one live view at a time.
    delete compUI;
    // videoHolder, video and rect are children of compUI and were deleted with it. Clearing the
    // pointers keeps the null tests in tomar() and cortar() valid, and the camera goes last, when
    // no display uses it any more.
    compUI = nullptr;
    videoHolder = nullptr;
    video = nullptr;
    rect = nullptr;
    camera.reset();
}

void TrunelGetCheque::setupVideo()
{
    removeLiveView(); // two camera starts within one frame still leave one live view
    const double w = areaWidth();
    const double h = areaHeight();

    compUI = named(new Group(grupo), u"compUI");
    videoHolder = named(new Group(compUI), u"videoHolder");
    videoHolder->setUnitPosition(0, 0);
    videoHolder->setUnitSize(w, h);
    rect = named(new Group(compUI), u"guia");
    rect->setAttribute(Qt::WA_TransparentForMouseEvents);
    rect->setUnitPosition(0, 0);
    // The frame drawn below starts at areaW and is w - 2 * areaW wide, so its right edge falls
    // exactly on this width; the height works the same way.
    rect->setUnitSize(w - areaW, h - areaH);
    rect->lineStyle(2, 0xFF0000, 1);
    // Same rectangle as the crop that resetEdges() sets up: what the user fits inside the guide is
    // what the untrimmed picture contains. It is drawn twice, first as the red outline and then
    // with the translucent green fill.
    rect->drawRect(areaW, areaH, w - 2 * areaW, h - 2 * areaH);
    rect->beginFill(0x00F000, 0.2);
    rect->drawRect(areaW, areaH, w - 2 * areaW, h - 2 * areaH);
    rect->endFill();

    video = named(new platform::device::VideoDisplay(videoHolder), u"video");
    setUnitGeometry(video, 0, 0, w, h);

    imageCrop->hide();
    imageCrop->clear();

    // The live view covers the place where the taken picture will appear, so the image does not
    // jump when tomar() swaps one for the other.
    compUI->setUnitPosition(imageHolder->unitX(), imageHolder->unitY());
    compUI->setUnitSize(w, h);
    rect->raise(); // the guide lies over the video
    compUI->raise();
    // Needed because a widget added to a parent that is already visible stays hidden until it is
    // shown.
    compUI->show();

    camera = platform::device::Camera::getCamera(services().devices());
    // Without a camera the user is told, but the display group stays up, and tomar() can still
    // take its size from it.
    if (camera) {
        camera->setMode(requestWidth, requestHeight, requestFps);
        camera->setQuality(0, 100);
    } else {
        msj(QStringLiteral("Problema con la Cámara. Por favor reinicie la aplicación"));
    }
    video->attachCamera(camera.get());
}

// ---- take, crop, trim

void TrunelGetCheque::tomar()
{
    // The picture gets one pixel for each layout unit of the display, so the crop edges, kept in
    // layout units, can be used directly as pixel positions. The crop's own size stands in when
    // the tap comes before setupVideo() has run.
    const QSize size = video ? QSize(static_cast<int>(unitWidth(video)), static_cast<int>(unitHeight(video)))
                             : QSize(m_crop.sizeWidth, m_crop.sizeHeight);
    QImage bitmap = platform::media::newBitmap(size);
    // No frame yet (no camera) leaves the picture empty, which the trim and the send treat like any other.
    if (video && video->hasFrame()) {
        // A failed copy is reported in the status line only; the take goes on with the bitmap as
        // it is.
        if (const auto error = platform::media::drawStretched(bitmap, video->currentFrame())) {
            lbMsj->setText(error->name + u": " + error->message);
            lbMsj->show();
        }
    }
    // loadBD keeps the whole take until the next one, and each crop is cut from it.
    loadBD = bitmap;
    imageHolder->clear();
    imageHolder->beginBitmapFill(loadBD);
    imageHolder->drawRect(0, 0, loadBD.width(), loadBD.height());
    imageHolder->endFill();

    // videoHolder, compUI and rect may be null here, for the reason given above, hence the test in
    // the loop.
    for (QWidget* w : {static_cast<QWidget*>(videoHolder), static_cast<QWidget*>(imageHolder),
             static_cast<QWidget*>(compUI), static_cast<QWidget*>(rect)})
        if (w)
            w->hide();
    for (QWidget* w : {static_cast<QWidget*>(imgCortar), static_cast<QWidget*>(btn_X1), static_cast<QWidget*>(btn_X2),
             static_cast<QWidget*>(btn_Y1), static_cast<QWidget*>(btn_Y2), static_cast<QWidget*>(imgVolver)})
        w->show();
    imgEnfocar->hide();
    imgTomar->hide();

    // The first crop is the untrimmed one: it starts at the margins and has the size that
    // resetEdges() gave to imageView.
    m_crop.startPoint = QPoint(areaW, areaH);
    m_crop.squareW = static_cast<int>(imageView->unitWidth());
    m_crop.squareH = static_cast<int>(imageView->unitHeight());
    cropImage(m_crop.startPoint, m_crop.squareW, m_crop.squareH);
    resizeImage();
    // Encodes the side right away, so it has its bytes even if the user accepts without trimming.
    // This leaves the scaled picture in cropBD, which must therefore come after resizeImage() has
    // shown the full one.
    button1_clickHandler();
}

void TrunelGetCheque::cropImage(QPoint origin, int w, int h)
{
    if (loadBD.isNull() || w < 1 || h < 1)
        return;
    // Cut from the untouched take, not from the previous crop, so repeated trimming does not
    // degrade the picture. The bytes encoded for this side are now out of date, which the flag
    // records for button1_clickHandler().
    cropBD = platform::media::copyPixels(loadBD, QRect(origin, QSize(w, h)));
    m_cropEncoded = false;
    imageCrop->show();
    imageCrop->clear();
    imageCrop->lineStyle(3, 0xFF0000, 0.5);
    imageCrop->drawRect(0, 0, w, h);
    // The origin is relative to the picture, so the position of imageHolder is added to lay the
    // outline over the same pixels.
    imageCrop->setUnitPosition(imageHolder->unitX() + origin.x(), imageHolder->unitY() + origin.y());
    imageCrop->raise();
}

void TrunelGetCheque::resizeImage()
{
    if (cropBD.isNull())
        return;
    imageView->clear();
    imageView->beginBitmapFill(cropBD);
    imageView->drawRect(0, 0, m_crop.squareW, m_crop.squareH);
    imageView->endFill();
    // Takes its position from the outline, so cropImage() has to run first.
    imageView->setUnitPosition(imageCrop->unitX(), imageCrop->unitY());
    services().reclaimMemory();
}

void TrunelGetCheque::setSize2(QStringView lado)
{
    // Each edge moves inward by 2.5 and is stored as a whole number, cut toward zero.
    int nx1 = m_crop.x1;
    int nx2 = m_crop.x2;
    int ny1 = m_crop.y1;
    int ny2 = m_crop.y2;
    // The cut makes the steps uneven: a left edge at 10 goes to 12.5 and is stored as 12, a right
    // edge at 890 goes to 887.5 and is stored as 887. So the left and top edges move by 2, the
    // right and bottom ones by 3.
    if (lado == u"derecha")
        nx1 = static_cast<int>(m_crop.x1 + 2.5);
    else if (lado == u"izquierda")
        nx2 = static_cast<int>(m_crop.x2 - 2.5);
    else if (lado == u"abajo")
        ny1 = static_cast<int>(m_crop.y1 + 2.5);
    else if (lado == u"arriba")
        ny2 = static_cast<int>(m_crop.y2 - 2.5);
    else
        return;
    if (nx2 - nx1 < 1 || ny2 - ny1 < 1)
        return; // the crop stays at least 1 by 1
    // m_crop is written only past the test, so a refused nudge leaves both the edges and the
    // picture as they were.
    m_crop.x1 = nx1;
    m_crop.x2 = nx2;
    m_crop.y1 = ny1;
    m_crop.y2 = ny2;
    m_crop.squareW = m_crop.x2 - m_crop.x1;
    m_crop.squareH = m_crop.y2 - m_crop.y1;
    drawImage();
}

void TrunelGetCheque::drawImage()
{
    // The starting point is kept in m_crop as well, because vistaPrevia() cuts from it again
    // without going through the edges.
    m_crop.startPoint = QPoint(m_crop.x1, m_crop.y1);
    cropImage(m_crop.startPoint, m_crop.squareW, m_crop.squareH);
    resizeImage();
}

// ---- preview

void TrunelGetCheque::vistaPrevia()
{
    if (loadBD.isNull())
        return; // nothing taken yet: nothing to preview
    // cropBD may hold the scaled picture left by button1_clickHandler(), so the crop is cut afresh
    // at full size. This also marks the side as not encoded, and accepting it later scales and
    // encodes it again.
    cropImage(m_crop.startPoint, m_crop.squareW, m_crop.squareH);
    resizeImage();
    setCurrentState(QStringLiteral("Previa"));
    // The preview shows the crop as it is; the side's picture stays the scaled one that is sent.
    const QImage shown = QImage::fromData(jpeg.encode(cropBD), "JPEG");
    imgPrevia->clear();
    // The group is made as large as the form's content, so a tap anywhere on it leads back through
    // vistaNormal().
    imgPrevia->setUnitSize(unitWidth(skGrupo->contentGroup()), unitHeight(skGrupo->contentGroup()));
    imgPrevia->beginBitmapFill(shown);
    imgPrevia->drawRect(0, 0, shown.width(), shown.height());
    imgPrevia->endFill();
    services().reclaimMemory();
}

void TrunelGetCheque::vistaNormal()
{
    setCurrentState(QStringLiteral("State1"));
    // The edges were not touched by the preview, so the redraw brings back the picture and its
    // outline with the trim the user had made.
    frames().callLater(this, [this] { drawImage(); });
    frames().callLater(this, [this] { mover(); });
}

// ---- accepting a side, its picture and the cheque record

void TrunelGetCheque::cortar()
{
    if (guardandoFrente) {
        // The front must be stored before the flag changes, since button1_clickHandler() picks the
        // target by it; the other way round the front would land in the back's bytes. enfocar()
        // then starts the live view for the back.
        button1_clickHandler();
        lbCheque->setText(QStringLiteral("DORSO"));
        guardandoFrente = false;
        enfocar();
        return;
    }
    // The flag is down now, so this fills imgByteArr2. With both sides held, the picture controls
    // go away and only the send button remains.
    button1_clickHandler();
    imageView->clear();
    for (QWidget* w : {static_cast<QWidget*>(imageHolder), static_cast<QWidget*>(imageCrop),
             static_cast<QWidget*>(compUI), static_cast<QWidget*>(rect)})
        if (w)
            w->hide();
    btnGuardar->show();
    lbCheque->setText(QStringLiteral(""));
    for (QWidget* w : {static_cast<QWidget*>(imgCortar), static_cast<QWidget*>(btn_X1), static_cast<QWidget*>(btn_X2),
             static_cast<QWidget*>(btn_Y1), static_cast<QWidget*>(btn_Y2), static_cast<QWidget*>(imgVolver)})
        w->hide();
}

QImage TrunelGetCheque::drawScaled() const
{
    return platform::media::drawScaled(cropBD, QSize(pictureWidth, pictureHeight));
}

void TrunelGetCheque::button1_clickHandler()
{
    // Accepting a side untouched since its take would scale the scaled picture by 1 and encode the
    // same pixels again: the side's picture already holds those bytes.
    if (!m_cropEncoded) {
        // The scaled picture replaces the crop, and its JPEG bytes go to the side being taken. The
        // next cropImage() cuts from loadBD again, so the smaller picture is not a starting point
        // for later trims.
        cropBD = drawScaled();
        (guardandoFrente ? imgByteArr : imgByteArr2) = jpeg.encode(cropBD);
        m_cropEncoded = true;
    }
    // Runs even when the encoding was skipped. It is what makes chequeActual exist, and guardar()
    // does nothing without it.
    fillCheque();
    imageCrop->hide();
    imageCrop->clear();
    services().reclaimMemory();
}

void TrunelGetCheque::fillCheque()
{
    // Builds a fresh record each time, so nothing carries over from an earlier cheque. From the
    // account "12345678580000000000" come bank "1234", office "5678", check digits "58" and
    // account "0000000000". The deposit number is still missing here, because it is known only
    // after the header's reply; sendCheque() adds it.
    const QString cuenta = datosCheque.get(u"cuenta").toText();
    const auto text = [this](QStringView key) { return optionalText(datosCheque.get(key)); };
    const bool aprobacionAutomatica
        = ParameterManager::getInstance().getParameter(QStringLiteral("in_aprobc_automt")).toText() == u"S";

    auto c = std::make_shared<valueObjects::VOCheques>();
    c->set_fe_depost_cheq(QStringLiteral(""));
    c->set_nu_serial_cheq(text(u"serial"));
    // A field set to nullopt has no value, which is not the same as the empty text given to others
    // in this record.
    c->set_nu_relacn_cheq(std::nullopt);
    c->set_nu_dig_ctrl_cta_cheq(part(cuenta, 8, 2));
    c->set_mo_cheq(datosCheque.get(u"monto").toNumber()); // not a number (no data) leaves it at 0
    c->set_tx_devolc_cheq(std::nullopt);
    c->set_nu_cta_cheq(part(cuenta, 10, 10));
    c->set_co_banco(part(cuenta, 0, 4));
    c->set_nu_depost_cheq(std::nullopt);
    c->set_nu_cmc7_orignl(QStringLiteral("000"));
    c->set_co_ofic_cta_cheq(part(cuenta, 4, 4));
    c->set_tx_tipo_cheq(text(u"tx_tipo_cheq"));
    c->set_st_captra_cheq(QStringLiteral("M"));
    c->set_st_cheq(aprobacionAutomatica ? QStringLiteral("3") : QStringLiteral("2"));
    c->set_tx_dna_cheq(text(u"tx_dna_cheq"));
    c->set_st_conclc_cheq(QStringLiteral("0"));
    c->set_st_entrga_cheq(QStringLiteral("0"));
    c->set_co_devolc_cheq(std::nullopt);
    c->set_tx_serial_disco(optionalText(datosCheque.get(u"param").get(u"macAddress")));
    chequeActual = std::move(c);
}

// ---- sending the deposit header and the cheque

QString TrunelGetCheque::matrizCarga(const QDateTime& at, const QString& coEmprsa, const QString& coSucurs)
{
    // Pads or cuts a code to four characters: "12" gives "0012", "12345" gives "2345" and an empty
    // code "0000". With a four-digit year the result has 4 + 13 + 4 + 4 = 25 characters, the time
    // part going down to milliseconds.
    const auto last4 = [](const QString& code) { return QString(u"0000" + code).right(4); };
    return QString::number(at.date().year()) + at.toString(QStringLiteral("MMddHHmmsszzz")) + last4(coEmprsa)
        + last4(coSucurs);
}

void TrunelGetCheque::guardar()
{
    // A second tap during the chain would send the cheque twice. Every way out of the chain has to
    // reach sendEnded(), or this test would block all later sends.
    if (m_sending || !chequeActual)
        return;
    m_sending = true;
    biProceso->show();
    btnGuardar->hide();

    const Value param = datosCheque.get(u"param");
    auto encabezado = std::make_shared<valueObjects::VODeposito>();
    encabezado->set_nu_cta_depost(optionalText(datosCheque.get(u"ctaDeposito")));
    encabezado->set_co_banco(optionalText(datosCheque.get(u"banco")));
    // The count already includes this cheque while the total does not, hence the addition below.
    // For a second cheque of 50 after one of 100, the header says 2 and 150. The member totMonto
    // is left alone until the cheque is confirmed, so sending again does not add the amount twice.
    encabezado->set_ca_chequs(cantCheques);
    encabezado->set_mo_chequs(toCents(totMonto + chequeActual->mo_cheq()));
    encabezado->set_co_usuar(optionalText(param.get(u"usuario")));
    encabezado->set_fe_regist_usuar(optionalText(param.get(u"fe_regist_usuar")));
    encabezado->set_co_emprsa(optionalText(param.get(u"co_emprsa")));
    encabezado->set_co_sucurs(optionalText(param.get(u"co_sucurs")));
    encabezado->set_nu_matriz_transm(QStringLiteral("mov"));
    encabezado->set_nu_matriz_carga(matrizCarga(QDateTime::currentDateTime(),
        encabezado->co_emprsa().value_or(QString()), encabezado->co_sucurs().value_or(QString())));
    encabezado->set_nu_matriz_relacn(QStringLiteral(""));
    // Either branch leads to sendCheque() through its result handler; the cheque is not sent
    // before the header has been accepted.
    if (nroSeqDeposito == 0) {
        guardaDeposito(encabezado, QStringLiteral(""));
    } else {
        encabezado->set_nu_seq_depost(nroSeqDeposito);
        actualizaEncabezado(encabezado, QStringLiteral(""));
    }
}

void TrunelGetCheque::guardaDeposito(
    const std::shared_ptr<valueObjects::VODeposito>& encabezado, const QString& parametro)
{
    guardaDepositoResult.setToken(deposito.guardaDeposito(Value(encabezado), parametro));
}

void TrunelGetCheque::actualizaEncabezado(
    const std::shared_ptr<valueObjects::VODeposito>& encabezado, const QString& parametro)
{
    actualizaEncabezadoResult.setToken(deposito.actualizaEncabezado(Value(encabezado), parametro));
}

void TrunelGetCheque::guardaCheque(const std::shared_ptr<valueObjects::VOCheques>& cheque,
    const std::optional<QByteArray>& anverso, const std::optional<QByteArray>& reverso, const QString& parametro)
{
    // A side without a picture is sent as null, not as an empty byte array.
    const auto bytes = [](const std::optional<QByteArray>& b) { return b ? Value::bytes(*b) : Value::null(); };
    guardaChequeResult.setToken(cheques.guardaCheque(cheque, bytes(anverso), bytes(reverso), parametro));
}

std::optional<double> TrunelGetCheque::acceptedDeposit(const Value& reply, const QString& fallo)
{
    // Shared by both header replies. When it returns nothing, sendFailed() has already run and the
    // chain is closed, so the caller just returns.
    if (!succeeded(reply)) {
        sendFailed(fallo + detalle(reply));
        return std::nullopt;
    }
    const std::optional<double> n = depositNumber(reply);
    if (!n)
        sendFailed(fallo + sinNumero);
    return n;
}

void TrunelGetCheque::guardaDepositoResult_resultHandler(const platform::remoting::ResultEvent& event)
{
    const std::optional<double> n = acceptedDeposit(event.result, falloInsertar);
    if (!n)
        return;
    // Kept before the cheque goes out: should the cheque fail, the next guardar() finds a number
    // other than 0 and updates this header instead of inserting a second one.
    nroSeqDeposito = *n;
    ParameterManager::getInstance().setParameter(QStringLiteral("nroSeqDeposito"), nroSeqDeposito);
    lbMsj->setText(u"Guardando Depósito: " + digits(nroSeqDeposito));
    lbMsj->show();
    sendCheque();
}

void TrunelGetCheque::actualizaEncabezadoResult_resultHandler(const platform::remoting::ResultEvent& event)
{
    const std::optional<double> n = acceptedDeposit(event.result, falloActualizar);
    if (!n)
        return;
    lbMsj->setText(u"Actualizando Depósito: " + digits(nroSeqDeposito));
    lbMsj->show();
    // If 7 was sent and 9 comes back, deposit 9 becomes the open one with a count of 1 and a total
    // of 0. The cheque's own reply then raises them to 2 and this cheque's amount, as for any
    // first cheque.
    if (*n != nroSeqDeposito) {
        // The gateway put the cheque into another deposit: that one is open now, with this cheque first.
        ParameterManager& store = ParameterManager::getInstance();
        nroSeqDeposito = *n;
        store.setParameter(QStringLiteral("nroSeqDeposito"), nroSeqDeposito);
        lbMsj->setText(u"Guardando Depósito: " + digits(nroSeqDeposito));
        cantCheques = 1;
        totMonto = 0;
        store.setParameter(QStringLiteral("cantCheques"), cantCheques);
        store.setParameter(QStringLiteral("totMonto"), totMonto);
    }
    sendCheque();
}

void TrunelGetCheque::sendCheque()
{
    // Set at the last moment, because the number may have come or changed with the header's reply.
    // A repeated send uses the same record and writes it again.
    chequeActual->set_nu_seq_depost(nroSeqDeposito);
    chequeActual->set_in_origen_captra(QStringLiteral("M"));
    guardaCheque(chequeActual, imgByteArr, imgByteArr2, QStringLiteral(""));
}

void TrunelGetCheque::guardaChequeResult_resultHandler(const platform::remoting::ResultEvent& event)
{
    if (!succeeded(event.result)) {
        // A refused cheque leaves the counters alone, while the deposit number stays, so a retry
        // goes into the same deposit.
        sendFailed(falloCheque + detalle(event.result));
        imageView->clear();
        return;
    }
    lbMsj->setText(QStringLiteral("Actualización Exitosa"));
    // Makes the screen ready for the front of another cheque; the bytes are dropped below so that
    // they cannot go out with it.
    guardandoFrente = true;
    imageView->clear();
    for (QWidget* w : {static_cast<QWidget*>(imageHolder), static_cast<QWidget*>(imageCrop),
             static_cast<QWidget*>(compUI), static_cast<QWidget*>(rect)})
        if (w)
            w->hide();
    imgByteArr.reset();
    imgByteArr2.reset();

    // The cheque counts only now that the gateway has confirmed it. The store is written even if
    // the user has left the screen meanwhile, because the next capture screen reads its counters
    // from there.
    totMonto = toCents(totMonto + chequeActual->mo_cheq());
    cantCheques = cantCheques + 1;
    ParameterManager& store = ParameterManager::getInstance();
    store.setParameter(QStringLiteral("cantCheques"), cantCheques);
    store.setParameter(QStringLiteral("totMonto"), totMonto);

    btnGuardar->hide();
    lbCheque->setText(QStringLiteral("FRENTE"));
    imgEnfocar->show();
    biProceso->hide();
    const bool conCuenta = !datosCheque.get(u"cuenta").toText().isEmpty();
    // Read before sendEnded(), which may post the deletion of a screen already left. m_sending is
    // down before popView(), so event() lets the navigator's deletion through.
    const bool here = isActive();
    sendEnded();
    // A cheque with account data is finished and the screen closes. Without an account number it
    // stays open, with the focus button showing, for the next picture.
    if (conCuenta && here) {
        services().reclaimMemory();
        navigator().popView();
    }
    imageView->clear();
}

void TrunelGetCheque::faultListener(const platform::remoting::FaultEvent& event)
{
    // The fault says what failed; the user can send again without photographing the cheque again.
    const QString operation = event.token ? event.token->operationName() : QString();
    // A fault without a token, or with another operation name, is reported as a failure to save
    // the cheque.
    const QString& prefix = operation == u"guardaDeposito" ? falloInsertar
        : operation == u"actualizaEncabezado"              ? falloActualizar
                                                           : falloCheque;
    sendFailed(prefix + event.fault.faultString);
}

void TrunelGetCheque::sendFailed(const QString& text)
{
    // The pictures and chequeActual are kept, which is what lets the button send them once more.
    btnGuardar->show();
    biProceso->hide();
    lbMsj->setText(text);
    lbMsj->show();
    // After the screen has been left, the pop-up is skipped and only the hidden status line gets
    // the text.
    if (isActive())
        msj(text);
    imageView->clear();
    sendEnded();
}

void TrunelGetCheque::sendEnded()
{
    // Lowered before the deletion is posted, because event() would otherwise hold that event back
    // again. Posting instead of deleting here matters too: the reply handlers that call this go on
    // using the screen until they return.
    m_sending = false;
    // The navigator's deleteLater was spent on the left screen, and newer Qt versions ignore a
    // second call on the same object: post the deletion anew.
    if (m_deleteWhenSent)
        QCoreApplication::postEvent(this, new QDeferredDeleteEvent());
}

bool TrunelGetCheque::event(QEvent* e)
{
    // Left while a send is under way: the screen stays, hidden, for the replies of the chain, which
    // still count the cheque in the store.
    if (e->type() == QEvent::DeferredDelete && m_sending) {
        // Returning true consumes the event, so the base class does not delete the object; the
        // flag tells sendEnded() to make up for it. A deletion that arrives while nothing is being
        // sent goes to the base class as usual.
        m_deleteWhenSent = true;
        removeLiveView(); // never shown again: the camera stops now, not when the reply comes
        return true;
    }
    return View::event(e);
}
