#pragma once

#include <memory>
#include <optional>

#include <QByteArray>
#include <QDateTime>
#include <QImage>
#include <QLabel>
#include <QMetaObject>
#include <QPoint>

#include "platform/media/JpegEncoder.h"
#include "platform/model/Value.h"
#include "platform/remoting/CallResponder.h"
#include "platform/ui/BusyIndicator.h"
#include "platform/ui/Button.h"
#include "platform/ui/Group.h"
#include "platform/ui/Image.h"
#include "platform/ui/SkinnableContainer.h"
#include "platform/ui/View.h"
#include "services/cheques/Cheques.h"
#include "services/deposito/Deposito.h"

class CustomPopComponent;

namespace platform::device {
class Camera;
class VideoDisplay;
} // namespace platform::device

namespace valueObjects {
class VOCheques;
class VODeposito;
} // namespace valueObjects

// The capture and send screen: the camera's live view with a guide, the take of each side of the
// cheque, its trim with four nudges, a preview, the pictures and the cheque record. Positions and
// sizes are layout units; the crop edges are whole numbers.
class TrunelGetCheque final : public platform::ui::View
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TrunelGetCheque)

public:
    static constexpr int pictureWidth = 673;
    static constexpr int pictureHeight = 302;
    static constexpr int jpegQuality = 50;

    explicit TrunelGetCheque(platform::ui::ViewNavigator& navigator);
    ~TrunelGetCheque() override;

    // The load identifier of a deposit header sent at a moment: the local date and time to the
    // millisecond, then the last four characters of the company and of the branch code, each padded
    // with zeros in front ("0000" for a code with no value).
    [[nodiscard]] static QString matrizCarga(const QDateTime& at, const QString& coEmprsa, const QString& coSucurs);

    // The 673 by 302 copy of the current crop, scaled with independent factors and smoothing.
    [[nodiscard]] QImage drawScaled() const;

    // What the screen holds, read-only, for the layout's neighbours and for tests.
    struct CropState
    {
        int sizeWidth = 0;
        int sizeHeight = 0;
        int x1 = 0;
        int x2 = 0;
        int y1 = 0;
        int y2 = 0;
        QPoint startPoint;
        int squareW = 0;
        int squareH = 0;
    };
    [[nodiscard]] const CropState& cropState() const { return m_crop; }
    [[nodiscard]] const QImage& takenPicture() const { return loadBD; }
    [[nodiscard]] const QImage& cropPicture() const { return cropBD; }
    [[nodiscard]] const std::optional<QByteArray>& frontPicture() const { return imgByteArr; }
    [[nodiscard]] const std::optional<QByteArray>& backPicture() const { return imgByteArr2; }
    [[nodiscard]] const std::shared_ptr<valueObjects::VOCheques>& cheque() const { return chequeActual; }
    [[nodiscard]] bool capturingFront() const { return guardandoFrente; }
    struct Counters
    {
        double nroSeqDeposito = 0;
        double cantCheques = 0;
        double totMonto = 0;
    };
    [[nodiscard]] Counters counters() const { return {nroSeqDeposito, cantCheques, totMonto}; }
    // A send is under way: from the tap on the send button to the reply that ends it.
    [[nodiscard]] bool sending() const { return m_sending; }
    [[nodiscard]] platform::device::Camera* activeCamera() const { return camera.get(); }
    [[nodiscard]] platform::device::VideoDisplay* liveView() const { return video; }
    [[nodiscard]] platform::ui::Group* guide() const { return rect; }
    [[nodiscard]] platform::ui::Group* liveViewComponent() const { return compUI; }

    CustomPopComponent* alerta = nullptr;

    platform::ui::SkinnableContainer* skGrupo = nullptr;
    platform::ui::Group* grupo = nullptr;
    platform::ui::Group* c1 = nullptr;
    platform::ui::Group* c3 = nullptr;
    platform::ui::Group* imageHolder = nullptr;
    platform::ui::Group* imageCrop = nullptr;
    platform::ui::Group* imageView = nullptr;
    platform::ui::Group* imgPrevia = nullptr;
    platform::ui::Button* imgEnfocar = nullptr;
    platform::ui::Button* imgTomar = nullptr;
    platform::ui::Button* imgCortar = nullptr;
    platform::ui::Button* imgVolver = nullptr;
    platform::ui::Button* btn_X1 = nullptr;
    platform::ui::Button* btn_X2 = nullptr;
    platform::ui::Button* btn_Y1 = nullptr;
    platform::ui::Button* btn_Y2 = nullptr;
    platform::ui::Button* btnGuardar = nullptr;
    QLabel* lbCheque = nullptr;
    QLabel* lbMsj = nullptr;
    platform::ui::BusyIndicator* biProceso = nullptr;
    platform::ui::Image* imgOvrana = nullptr;
    platform::ui::Image* imgLogoBanco = nullptr;

protected:
    bool event(QEvent* event) override;

    void guardaDeposito(const std::shared_ptr<valueObjects::VODeposito>& encabezado, const QString& parametro);
    void actualizaEncabezado(const std::shared_ptr<valueObjects::VODeposito>& encabezado, const QString& parametro);
    void guardaCheque(const std::shared_ptr<valueObjects::VOCheques>& cheque, const std::optional<QByteArray>& anverso,
        const std::optional<QByteArray>& reverso, const QString& parametro);

private:
    void layOut();

    void guardar();
    void guardaDepositoResult_resultHandler(const platform::remoting::ResultEvent& event);
    void actualizaEncabezadoResult_resultHandler(const platform::remoting::ResultEvent& event);
    void guardaChequeResult_resultHandler(const platform::remoting::ResultEvent& event);
    void faultListener(const platform::remoting::FaultEvent& event);
    // A header reply that names no deposit, a refusal or a fault: the send button comes back and the
    // pictures and the record stay for a retry.
    void sendFailed(const QString& text);
    void sendEnded();
    // The deposit number of a header reply with code 0; otherwise the send fails with the words given.
    std::optional<double> acceptedDeposit(const platform::model::Value& reply, const QString& fallo);
    void sendCheque();

    void initNew();
    void destruir();
    void keyDown(const platform::ui::KeyDownEvent& event);
    void rotar();
    void mover();
    void cambiarUbicacion();
    void enfocar();
    void setupVideo();
    void removeLiveView();
    void tomar();
    void cropImage(QPoint origin, int w, int h);
    void resizeImage();
    void setSize2(QStringView lado);
    void drawImage();
    void vistaPrevia();
    void vistaNormal();
    void cortar();
    void button1_clickHandler();
    void fillCheque();
    void msj(const QString& text);

    // The capture area's size, W and H.
    [[nodiscard]] double areaWidth() const { return imageHolder->unitWidth(); }
    [[nodiscard]] double areaHeight() const { return imageHolder->unitHeight(); }
    void resetEdges();

    static constexpr int areaW = 31;
    static constexpr int areaH = 10;
    // The capture area's size, the crop's edges, its top-left corner and its size.
    CropState m_crop;
    QImage loadBD;
    QImage cropBD;
    std::unique_ptr<platform::device::Camera> camera;
    platform::device::VideoDisplay* video = nullptr;
    platform::ui::Group* videoHolder = nullptr;
    platform::ui::Group* rect = nullptr; // the guide
    platform::ui::Group* compUI = nullptr;
    bool guardandoFrente = true;
    platform::model::Value datosCheque;

    std::optional<QByteArray> imgByteArr;
    std::optional<QByteArray> imgByteArr2;
    std::shared_ptr<valueObjects::VOCheques> chequeActual;
    platform::media::JpegEncoder jpeg {jpegQuality};
    bool m_cropEncoded = false; // cropBD is the scaled picture whose JPEG the current side holds

    double nroSeqDeposito = 0;
    double cantCheques = 1;
    double totMonto = 0;

    Cheques cheques;
    Deposito deposito;
    platform::remoting::CallResponder guardaDepositoResult;
    platform::remoting::CallResponder actualizaEncabezadoResult;
    platform::remoting::CallResponder guardaChequeResult;
    bool m_sending = false;
    bool m_deleteWhenSent = false; // left during a send: the screen goes once the chain has ended

    QMetaObject::Connection m_keyListener;
};
