/*
 * Looks up the controls of a capture screen and hands them to tests as typed pointers in one
 * struct. The struct's constructor runs the searches at once, nearly all through a helper that
 * throws on a miss, so a screen lacking one of the named controls yields no struct at all. The
 * pointers own nothing and hold good only while the screen keeps its children.
 */
#pragma once

#include <stdexcept>
#include <string>

#include <QLabel>
#include <QWidget>

#include "comp/CustomPopComponent.h"
#include "platform/ui/BusyIndicator.h"
#include "platform/ui/Button.h"
#include "platform/ui/Group.h"

// The child of a widget that carries the name, of the type asked for. A test whose screen lacks it
// fails with the name, instead of crashing on a null pointer.
template <typename T = QWidget> T* named(const QObject* parent, const char* name)
{
    // findChild searches the whole tree below the parent and needs both name and type to match, so
    // a QLabel called btnGuardar would count as missing when a Button is asked for.
    T* found = parent->findChild<T*>(QString::fromLatin1(name));
    if (!found)
        throw std::runtime_error(std::string("no control named ") + name);
    return found;
}

// The capture screen's controls, found by their names, as a test drives them.
struct CaptureControls
{
    // Members are initialised in the order of their declarations below, so that order decides
    // which missing name is reported first. A new control needs both a field and an entry in this
    // list, or its pointer stays unset.
    explicit CaptureControls(const QWidget* screen)
        : alerta(screen->findChild<CustomPopComponent*>())
        , grupo(named<platform::ui::Group>(screen, "grupo"))
        , imageHolder(named<platform::ui::Group>(screen, "imageHolder"))
        , imageCrop(named<platform::ui::Group>(screen, "imageCrop"))
        , imageView(named<platform::ui::Group>(screen, "imageView"))
        , imgPrevia(named<platform::ui::Group>(screen, "imgPrevia"))
        , imgEnfocar(named<platform::ui::Button>(screen, "imgEnfocar"))
        , imgTomar(named<platform::ui::Button>(screen, "imgTomar"))
        , imgCortar(named<platform::ui::Button>(screen, "imgCortar"))
        , imgVolver(named<platform::ui::Button>(screen, "imgVolver"))
        , btn_X1(named<platform::ui::Button>(screen, "btn_X1"))
        , btn_X2(named<platform::ui::Button>(screen, "btn_X2"))
        , btn_Y1(named<platform::ui::Button>(screen, "btn_Y1"))
        , btn_Y2(named<platform::ui::Button>(screen, "btn_Y2"))
        , btnAjustar(named<platform::ui::Button>(screen, "btnAjustar"))
        , avisoLado(named<platform::ui::Group>(screen, "avisoLado"))
        , lbAviso(named<QLabel>(screen, "lbAviso"))
        , btnTomarDeNuevo(named<platform::ui::Button>(screen, "btnTomarDeNuevo"))
        , btnConservar(named<platform::ui::Button>(screen, "btnConservar"))
        , btnGuardar(named<platform::ui::Button>(screen, "btnGuardar"))
        , lbCheque(named<QLabel>(screen, "lbCheque"))
        , lbMsj(named<QLabel>(screen, "lbMsj"))
        , lbPaso(named<QLabel>(screen, "lbPaso"))
        , lbResumen(named<QLabel>(screen, "lbResumen"))
        , biProceso(named<platform::ui::BusyIndicator>(screen, "biProceso"))
    { }

    // Found by type alone and without the throwing helper, so it is null when the screen has no
    // CustomPopComponent.
    CustomPopComponent* alerta;
    platform::ui::Group* grupo;
    platform::ui::Group* imageHolder;
    platform::ui::Group* imageCrop;
    platform::ui::Group* imageView;
    platform::ui::Group* imgPrevia;
    platform::ui::Button* imgEnfocar;
    platform::ui::Button* imgTomar;
    platform::ui::Button* imgCortar;
    platform::ui::Button* imgVolver;
    platform::ui::Button* btn_X1;
    platform::ui::Button* btn_X2;
    platform::ui::Button* btn_Y1;
    platform::ui::Button* btn_Y2;
    platform::ui::Button* btnAjustar;
    platform::ui::Group* avisoLado;
    QLabel* lbAviso;
    platform::ui::Button* btnTomarDeNuevo;
    platform::ui::Button* btnConservar;
    platform::ui::Button* btnGuardar;
    QLabel* lbCheque;
    QLabel* lbMsj;
    QLabel* lbPaso;
    QLabel* lbResumen;
    platform::ui::BusyIndicator* biProceso;
};

// Each call searches again, so ui(s).btnAjustar reflects the children the screen has at that
// moment.
inline CaptureControls ui(const QWidget* captureScreen)
{
    return CaptureControls(captureScreen);
}
