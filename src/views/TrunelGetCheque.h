#pragma once

#include <memory>

#include <QMetaObject>

#include "platform/model/Value.h"
#include "platform/ui/View.h"
#include "services/session/OpenDeposit.h"
#include "views/capture/CaptureForm.h"
#include "views/capture/CaptureSteps.h"
#include "views/capture/CropGeometry.h"
#include "views/capture/LiveView.h"
#include "views/capture/SidePictures.h"

namespace platform::ui {
struct KeyDownEvent;
}
namespace valueObjects {
class VOCheques;
}

// The capture screen: the camera's live view with its guide, the take of each side of the cheque, its
// trim with four nudges or to the cheque's edges found in the take, a look at each accepted side that
// warns of a blurred, badly lit or badly trimmed picture, a preview, and the send, which the
// application's open deposit carries out while the screen shows how it goes and holds the back key.
// Its controls are found by object name.
class TrunelGetCheque final : public platform::ui::View
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TrunelGetCheque)

public:
    static inline const QString esperaEnvio = QStringLiteral("Espere, se está enviando el cheque");
    static inline const QString sinCamara = QStringLiteral("Problema con la Cámara. Por favor reinicie la aplicación");
    static inline const QString enderece = QStringLiteral("Enderece el cheque dentro de la guía");

    explicit TrunelGetCheque(platform::ui::ViewNavigator& navigator);
    ~TrunelGetCheque() override;

    // What the screen holds, read-only.
    [[nodiscard]] const CropGeometry& cropState() const { return m_crop; }
    [[nodiscard]] const SidePictures& pictures() const { return m_pictures; }
    [[nodiscard]] const std::shared_ptr<valueObjects::VOCheques>& cheque() const { return chequeActual; }
    [[nodiscard]] bool capturingFront() const { return guardandoFrente; }
    [[nodiscard]] LiveView* liveView() const { return compUI; }
    [[nodiscard]] CaptureStep step() const { return m_step; }
    [[nodiscard]] bool warningShown() const { return m_warningShown; }

private:
    void initNew();
    void destruir();
    void keyDown(const platform::ui::KeyDownEvent& event);
    void rotar();
    void mover();
    void enfocar();
    void setupVideo();
    void cameraFailed(const QString& detail);
    [[nodiscard]] bool canTake() const;
    void showStep(CaptureStep step);
    void removeLiveView();
    void hideLiveView();
    void tomar();
    void cropImage();
    void resizeImage();
    void setSize2(CropGeometry::Nudge nudge);
    void ajustarBordes();
    void vistaPrevia();
    void vistaNormal();
    void cortar();
    void aceptarLado();
    void showSideWarning(const QString& text);
    void hideSideWarning();
    void button1_clickHandler();
    void guardar();
    void sendFinished(OpenDeposit::Outcome outcome, const QString& message);
    void showCaptureButtons(bool taken);
    void showStatus(const QString& text);
    void clearStatus(const QString& text);
    void msj(const QString& text);
    [[nodiscard]] OpenDeposit& deposit() const { return OpenDeposit::of(application()); }

    CaptureForm ui;
    LiveView* compUI = nullptr;
    CropGeometry m_crop;
    SidePictures m_pictures;
    bool guardandoFrente = true;
    bool m_cameraFailed = false;
    bool m_warningShown = false; // the accepted side waits for the clerk's choice
    CaptureStep m_step = CaptureStep::Start;
    CaptureStep m_stepBeforePreview = CaptureStep::Start;
    bool m_sending = false; // this screen's send is under way
    platform::model::Value datosCheque;
    std::shared_ptr<valueObjects::VOCheques> chequeActual;
    QMetaObject::Connection m_keyListener;
};
