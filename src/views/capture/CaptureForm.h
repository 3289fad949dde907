#pragma once

class CustomPopComponent;
class QLabel;

namespace platform::ui {
class BusyIndicator;
class Button;
class Group;
class Image;
class SkinnableContainer;
class View;
} // namespace platform::ui

// The controls of the capture screen as its layout places them, in layout units, each with its name
// as its object name: the form with the capture area, the crop's outline and the cropped picture, the
// side, the hint of the next step and the status line, the cheque being sent with the send button and
// busy indicator; the column of camera buttons (c1); the row of nudges with the edge finder (c3), and
// in its place the warning against an accepted side with its two choices; and the preview. Built once
// by setupUi, the way a Designer form is; the screen does the rest.
struct CaptureForm
{
    // A held nudge repeats after this long, this often.
    static constexpr int nudgeRepeatDelayMs = 350;
    static constexpr int nudgeRepeatIntervalMs = 60;

    void setupUi(platform::ui::View& screen);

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
    platform::ui::Button* btnAjustar = nullptr; // the crop to the cheque's edges found in the take
    platform::ui::Group* avisoLado = nullptr; // the warning against an accepted side
    QLabel* lbAviso = nullptr;
    platform::ui::Button* btnTomarDeNuevo = nullptr;
    platform::ui::Button* btnConservar = nullptr;
    platform::ui::Button* btnGuardar = nullptr;
    QLabel* lbCheque = nullptr;
    QLabel* lbPaso = nullptr; // the next step
    QLabel* lbMsj = nullptr;
    QLabel* lbResumen = nullptr; // the cheque being sent
    platform::ui::BusyIndicator* biProceso = nullptr;
    platform::ui::Image* imgOvrana = nullptr;
};
