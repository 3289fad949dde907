/*
 * Checks how network interfaces are found, classified and named. A table of fake interface
 * folders, each built in a temporary directory, drives linkFromSysfs, and a small test then turns
 * a link and a system name into the reported name. The last two tests compare findInterfaces with
 * Qt's own view of the running machine and check which implementation the factory picks. The tests
 * share no state, so they can run in any order.
 */
#include <QDir>
#include <QFile>
#include <QNetworkInterface>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "platform/device/Devices.h"
#include "platform/device/NetworkInterfaces.h"

using platform::device::NetworkInterfaceInfo;
using platform::device::SystemNetworkInterfaces;
using Link = SystemNetworkInterfaces::Link;
using namespace Qt::StringLiterals;

namespace {

// Either pointer may be null. When both are, the test passes the path of a folder that was never
// made.
struct SysfsCase
{
    const char* name;
    const char* entry; // a folder made in the interface's folder, or none
    const char* uevent; // the uevent file's text, or none
    Link link;
};

// GoogleTest finds this through argument-dependent lookup and shows the case's name instead of the
// struct's raw bytes.
void PrintTo(const SysfsCase& c, std::ostream* os)
{
    *os << c.name;
}

class SysfsLinkTest : public ::testing::TestWithParam<SysfsCase>
{ };

TEST_P(SysfsLinkTest, TellsWirelessAndCellularLinksApart)
{
    const SysfsCase& c = GetParam();
    QTemporaryDir dir;
    // "No such folder": the interface's folder itself is missing.
    const QString interfaceDir = c.entry || c.uevent ? dir.path() : dir.filePath(u"gone"_s);
    ASSERT_TRUE(dir.isValid());
    if (c.entry) {
        ASSERT_TRUE(QDir(dir.path()).mkdir(QString::fromLatin1(c.entry)));
    }
    if (c.uevent) {
        // The file object ends with this block, which closes and flushes it before linkFromSysfs
        // reads the folder.
        QFile uevent(dir.filePath(u"uevent"_s));
        ASSERT_TRUE(uevent.open(QIODevice::WriteOnly));
        uevent.write(c.uevent);
    }
    EXPECT_EQ(SystemNetworkInterfaces::linkFromSysfs(interfaceDir), c.link);
}

// The wlp2s0 case has no DEVTYPE line, so its folder entry alone must make it wireless. The
// DEVTYPE line comes first in some cases and second in another, so its position must not matter.
INSTANTIATE_TEST_SUITE_P(Cases, SysfsLinkTest,
    ::testing::Values(SysfsCase {"wireless extensions", "wireless", nullptr, Link::Wireless},
        SysfsCase {"an 802.11 phy", "phy80211", "INTERFACE=wlp2s0\nIFINDEX=3\n", Link::Wireless},
        SysfsCase {"DEVTYPE wlan", nullptr, "DEVTYPE=wlan\nINTERFACE=wlan0\n", Link::Wireless},
        SysfsCase {"DEVTYPE wwan", nullptr, "INTERFACE=wwan0\nDEVTYPE=wwan\nIFINDEX=5\n", Link::Cellular},
        SysfsCase {"a bridge", nullptr, "DEVTYPE=bridge\nINTERFACE=br0\n", Link::Other},
        SysfsCase {"wired", nullptr, "INTERFACE=eth0\nIFINDEX=2\n", Link::Other},
        SysfsCase {"no such folder", nullptr, nullptr, Link::Other}));

TEST(NetworkInterfacesTest, NamesInterfacesAsTheMobilePlatformDoes)
{
    EXPECT_EQ(SystemNetworkInterfaces::mobileName(u"wlp2s0"_s, Link::Wireless), u"wifi"_s);
    EXPECT_EQ(SystemNetworkInterfaces::mobileName(u"wwan0"_s, Link::Cellular), u"mobile"_s);
    EXPECT_EQ(SystemNetworkInterfaces::mobileName(u"eth0"_s, Link::Other), u"eth0"_s);
}

TEST(NetworkInterfacesTest, ReportsTheSystemsInterfacesInItsOrder)
{
    const auto found = SystemNetworkInterfaces().findInterfaces();
    const auto system = QNetworkInterface::allInterfaces();
    ASSERT_EQ(found.size(), static_cast<std::size_t>(system.size()));
    for (std::size_t i = 0; i < found.size(); ++i) {
        const QNetworkInterface& s = system[static_cast<qsizetype>(i)];
        // A name replaced by the mobile one cannot be compared with the system's, but the hardware
        // address below still ties the entry to its position.
        if (found[i].name != u"wifi"_s && found[i].name != u"mobile"_s) {
            EXPECT_EQ(found[i].name, s.name());
        }
        EXPECT_EQ(found[i].hardwareAddress, s.hardwareAddress());
        // Loopback gets no exemption: one reported as wifi would pass the check above and fail
        // here.
        if (s.flags().testFlag(QNetworkInterface::IsLoopBack)) {
            EXPECT_EQ(found[i].name, s.name()) << "loopback keeps its own name";
            EXPECT_TRUE(found[i].active);
        }
    }
}

TEST(NetworkInterfacesTest, TheDevicesPickTheSide)
{
    platform::device::Devices devices;
    // The temporary pointer lives until the end of this expression, so the cast result is compared
    // with null and not kept.
    EXPECT_NE(
        dynamic_cast<SystemNetworkInterfaces*>(platform::device::NetworkInterfaces::create(devices).get()), nullptr);
    const std::vector<NetworkInterfaceInfo> given {{u"wifi"_s, true, u"02:00:00:00:00:01"_s}, {u"mobile"_s, false, {}}};
    devices.networkInterfaces = [&] { return std::make_unique<platform::device::GivenNetworkInterfaces>(given); };
    EXPECT_EQ(platform::device::NetworkInterfaces::create(devices)->findInterfaces(), given);
}

} // namespace
