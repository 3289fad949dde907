/*
 * Turns picture names into resource paths, registering the embedded resources when the first path
 * is built; the login background is painted by a function and needs none.
 */
#include "skins/Assets.h"

#include <QtGlobal>

#include "skins/LoginBackground.h"

// The resources live in a static library; registering them by hand keeps the linker from dropping them.
static void registerAssets()
{
    static const bool registered = [] {
        // Qt's macro does not work inside a namespace, so this function has to stay at global
        // scope.
        Q_INIT_RESOURCE(assets);
        return true;
    }();
    Q_UNUSED(registered)
}

QString Assets::path(QStringView name)
{
    // Comes first so that no path is handed out before its resource is registered.
    registerAssets();
    return u":/assets/" + name.toString() + u".png";
}

platform::ui::PictureSource Assets::densities(QStringView stem, QStringView suffix)
{
    const QString s = stem.toString();
    const QString x = suffix.toString();
    return platform::ui::MultiDensitySource {
        path(QString(s + u"160" + x)), path(QString(s + u"240" + x)), path(QString(s + u"320" + x))};
}

platform::ui::PictureSource Assets::loginBackground()
{
    return platform::ui::PaintedPicture {QStringLiteral("FondoLogin"),
        {loginBackgroundSize160, loginBackgroundSize240, loginBackgroundSize320}, paintLoginBackground};
}
