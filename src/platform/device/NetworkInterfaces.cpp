#include "platform/device/NetworkInterfaces.h"

#include <ifaddrs.h>
#include <net/if.h>
#include <net/if_arp.h>
#include <netpacket/packet.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>

#include <QDir>
#include <QFile>

#include "platform/Logging.h"
#include "platform/device/Devices.h"

using namespace Qt::StringLiterals;

namespace platform::device {

std::unique_ptr<NetworkInterfaces> NetworkInterfaces::create(const Devices& devices)
{
    if (devices.networkInterfaces)
        return devices.networkInterfaces();
    return std::make_unique<SystemNetworkInterfaces>();
}

namespace {

// As the system shows a link-layer address: upper-case hexadecimal pairs joined by colons.
QString hardwareAddress(const sockaddr_ll& link)
{
    const auto length = std::min<std::size_t>(link.sll_halen, sizeof link.sll_addr);
    return QString::fromLatin1(
        QByteArray(reinterpret_cast<const char*>(link.sll_addr), static_cast<qsizetype>(length)).toHex(':').toUpper());
}

} // namespace

// The system's list straight from the C library: the link-layer entries come one per interface, in
// the order of their indexes (the kernel's own), which is all the app needs; the socket side of
// Qt Network stays out of the start-up.
std::vector<NetworkInterfaceInfo> SystemNetworkInterfaces::findInterfaces() const
{
    std::vector<NetworkInterfaceInfo> found;
    ifaddrs* list = nullptr;
    if (::getifaddrs(&list) != 0) {
        qCInfo(lcDevice) << "the network interfaces could not be listed:" << qt_error_string(errno);
        return found;
    }
    for (const ifaddrs* entry = list; entry; entry = entry->ifa_next) {
        if (!entry->ifa_name || !entry->ifa_addr || entry->ifa_addr->sa_family != AF_PACKET)
            continue;
        const QString name = QString::fromLocal8Bit(entry->ifa_name);
        const auto& link = *reinterpret_cast<const sockaddr_ll*>(entry->ifa_addr);
        const bool active = (entry->ifa_flags & IFF_UP) && (entry->ifa_flags & IFF_RUNNING);
        Link kind = linkFromSysfs(u"/sys/class/net/"_s + name);
        if (kind == Link::Other
            && (link.sll_hatype == ARPHRD_IEEE80211 || link.sll_hatype == ARPHRD_IEEE80211_PRISM
                || link.sll_hatype == ARPHRD_IEEE80211_RADIOTAP))
            kind = Link::Wireless;
        found.push_back({mobileName(name, kind), active, hardwareAddress(link)});
    }
    ::freeifaddrs(list);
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
