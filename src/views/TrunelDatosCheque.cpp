#include "views/TrunelDatosCheque.h"

#include "platform/ui/ApplicationServices.h"
#include "valueObjects/VOCuentaDeposito.h"

using platform::model::Value;
using valueObjects::VOCuentaDeposito;

TrunelDatosCheque::TrunelDatosCheque(platform::ui::ViewNavigator& navigator)
    : TrunelFormView(navigator)
{
    setObjectName(QStringLiteral("TrunelDatosCheque"));
    QWidget* form = skGgrupo->contentGroup();
    spinCta = new QWidget(form);
    spinCta->setObjectName(QStringLiteral("spinCta"));
    setUnitGeometry(spinCta, 20, 280, 520, 60);
    spinnerList = new platform::ui::SpinnerList(spinCta);
    spinnerList->setObjectName(QStringLiteral("spinnerList"));
    spinnerList->setGeometry(spinCta->rect());
    connect(this, &View::activated, this, &TrunelDatosCheque::init);
}

TrunelDatosCheque::~TrunelDatosCheque() = default;

void TrunelDatosCheque::init()
{
    TrunelFormView::init();
    cargarCuentas();
}

void TrunelDatosCheque::cargarCuentas()
{
    acCtaDep = datosUsuario().get(u"cuentas").asCollection();
    spinnerList->setDataProvider(acCtaDep, [](const Value& item) {
        const auto cuenta = item.asRecordOf<VOCuentaDeposito>();
        return cuenta ? cuenta->nu_cta_depost().value_or(QString()) : QString();
    });
}

void TrunelDatosCheque::backKey()
{
    if (datosUsuario().get(u"tipo_usuar").toText() == u"M") {
        if (popView())
            services().reclaimMemory();
        return;
    }
    signOut(QStringLiteral("Cerrando Aplicación..."));
}
