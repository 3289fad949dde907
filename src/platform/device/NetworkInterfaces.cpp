/*
 * Lists the machine's network interfaces under mobile-style names. findInterfaces() takes the
 * interfaces from Qt, asks linkFromSysfs() what kind of link each is, and lets mobileName() turn
 * that into a name. create() prefers a factory from Devices over this listing.
 */
#include "platform/device/NetworkInterfaces.h"

#include <QDir>
#include <QFile>
#include <QNetworkInterface>

#include "platform/device/Devices.h"

using namespace Qt::StringLiterals;

namespace platform::device {

std::unique_ptr<NetworkInterfaces> NetworkInterfaces::create(const Devices& devices)
{
    if (devices.networkInterfaces)
        return devices.networkInterfaces();
    return std::make_unique<SystemNetworkInterfaces>();
}

std::vector<NetworkInterfaceInfo> SystemNetworkInterfaces::findInterfaces() const
{
    std::vector<NetworkInterfaceInfo> found;
    for (const QNetworkInterface& interface : QNetworkInterface::allInterfaces()) {
        Link link = linkFromSysfs(u"/sys/class/net/"_s + interface.name());
        // Qt's own type is consulted when sysfs gave no answer, as on a system without that
        // folder, so a cellular link found there is not overruled.
        if (link == Link::Other
            && (interface.type() == QNetworkInterface::Wifi || interface.type() == QNetworkInterface::Ieee80211))
            link = Link::Wireless;
        const auto flags = interface.flags();
        found.push_back({mobileName(interface.name(), link),
            flags.testFlag(QNetworkInterface::IsUp) && flags.testFlag(QNetworkInterface::IsRunning),
            interface.hardwareAddress()});
    }
    return found;
}

QString SystemNetworkInterfaces::mobileName(const QString& systemName, Link link)
{
    // Names are not unique keys: two wireless interfaces both come out as "wifi".
    switch (link) {
    case Link::Wireless:
        return u"wifi"_s;
    case Link::Cellular:
        return u"mobile"_s;
    case Link::Other:
        break;
    }
    return systemName;
}

SystemNetworkInterfaces::Link SystemNetworkInterfaces::linkFromSysfs(const QString& interfaceDir)
{
    const QDir dir(interfaceDir);
    if (dir.exists(u"wireless"_s) || dir.exists(u"phy80211"_s))
        return Link::Wireless;
    QFile uevent(dir.filePath(u"uevent"_s));
    // An unreadable file is no error: the interface is still listed, under its system name unless
    // Qt knows it as wireless.
    if (!uevent.open(QIODevice::ReadOnly))
        return Link::Other;
    // A sysfs file is small; read a bounded amount all the same.
    for (const QByteArray& line : uevent.read(4096).split('\n')) {
        // The whole line has to match, which works because split() has already removed the line
        // ends.
        if (line == "DEVTYPE=wlan")
            return Link::Wireless;
        if (line == "DEVTYPE=wwan")
            return Link::Cellular;
    }
    return Link::Other;
}

} // namespace platform::device
