/*
 * Checks from two sides that the network code stays out of the program until it is needed. The
 * first test reads the ELF dynamic sections of the program and of the module, without loading
 * either, and compares the libraries they name. The others drive a sign-in screen in this process,
 * where NetworkModule's state is shared: nothing may be loaded before the first call, so the order
 * of the tests matters. The last one goes through the modules that cannot load before the real
 * one, since it expects no backend until then.
 */
#include <elf.h>

#include <cstring>

#include <QFile>
#include <QLabel>

#include <gtest/gtest.h>

#include "DemoData.h"
#include "SignInScreen.h"
#include "comp/CustomPopComponent.h"
#include "platform/net/NetworkModule.h"
#include "platform/ui/BusyIndicator.h"
#include "support/LoadedLibraries.h"
#include "support/StandInGateway.h"

using gateway::testing::StandInGateway;
using platform::net::NetworkModule;
using namespace Qt::StringLiterals;

namespace {

// The libraries a 64-bit ELF file names as needed, from its dynamic section; empty when it has none
// or is no such file.
QStringList neededLibraries(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray elf = file.readAll();
    // Tells whether size bytes from offset lie inside the file. It subtracts rather than adds, so
    // a huge size cannot wrap round: in a file of 100 bytes, offset 90 with size 20 is refused
    // because 20 is more than the 10 left.
    const auto at = [&elf](std::size_t offset, std::size_t size) {
        return offset <= static_cast<std::size_t>(elf.size()) && size <= static_cast<std::size_t>(elf.size()) - offset;
    };
    Elf64_Ehdr header {};
    if (!at(0, sizeof header))
        return {};
    // Structures are copied out of the buffer, as a cast pointer into it could be misaligned.
    std::memcpy(&header, elf.constData(), sizeof header);
    // The Elf64 structures used below have the right layout for 64-bit files only.
    if (std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 || header.e_ident[EI_CLASS] != ELFCLASS64)
        return {};
    QStringList needed;
    for (std::size_t i = 0; i < header.e_shnum; ++i) {
        Elf64_Shdr section {};
        const std::size_t where = header.e_shoff + i * sizeof section;
        if (!at(where, sizeof section))
            return {};
        std::memcpy(&section, elf.constData() + where, sizeof section);
        if (section.sh_type != SHT_DYNAMIC)
            continue;
        Elf64_Shdr strings {};
        // For a dynamic section, sh_link is the index of the section header of its string table,
        // where the library names are kept.
        const std::size_t stringsAt = header.e_shoff + section.sh_link * sizeof strings;
        if (!at(stringsAt, sizeof strings) || !at(section.sh_offset, section.sh_size))
            return {};
        std::memcpy(&strings, elf.constData() + stringsAt, sizeof strings);
        // Takes whole entries only: with 16-byte entries, a section of 40 bytes gives those at 0
        // and 16, and the 8 bytes left over are not read.
        for (std::size_t e = 0; e + sizeof(Elf64_Dyn) <= section.sh_size; e += sizeof(Elf64_Dyn)) {
            Elf64_Dyn entry {};
            std::memcpy(&entry, elf.constData() + section.sh_offset + e, sizeof entry);
            // The entry holds an offset into the string table, not the name itself. Once the start
            // is inside the file the name surely ends, since QByteArray keeps a null after its
            // last byte.
            if (entry.d_tag == DT_NEEDED && at(strings.sh_offset + entry.d_un.d_val, 1))
                needed.push_back(QString::fromLatin1(elf.constData() + strings.sh_offset + entry.d_un.d_val));
        }
    }
    return needed;
}

bool namesAny(const QStringList& libraries, std::initializer_list<const char*> prefixes)
{
    for (const QString& library : libraries) {
        for (const char* prefix : prefixes) {
            if (library.startsWith(QLatin1StringView(prefix)))
                return true;
        }
    }
    return false;
}

TEST(NetworkModuleLinkTest, TheProgramLinksNoNetworkLibraryAndTheModuleDoes)
{
    const QStringList program = neededLibraries(QStringLiteral(TRUNEL_TEST_APP_EXECUTABLE));
    // Must come first: neededLibraries returns an empty list for a file it cannot read, and the
    // check for forbidden names would then pass without having looked at anything.
    ASSERT_TRUE(program.contains(u"libQt6Widgets.so.6"_s)) << program.join(u' ').toStdString();
    EXPECT_FALSE(namesAny(program, {"libQt6Network", "libssl", "libcrypto", "libgssapi", "libproxy"}))
        << program.join(u' ').toStdString();
    const QStringList module = neededLibraries(QStringLiteral(TRUNEL_TEST_NETWORK_MODULE));
    EXPECT_TRUE(module.contains(u"libQt6Network.so.6"_s)) << module.join(u' ').toStdString();
    EXPECT_FALSE(namesAny(module, {"libQt6Widgets", "libQt6Gui"})) << "the module needs nothing of the screens";
}

// Runs before anything of this program could have loaded the network side.
TEST(NetworkModuleLoadingTest, TheSignInScreenLoadsNoNetworkModuleUntilTheFirstCall)
{
    SignInScreen screen;
    screen.settle();
    ASSERT_NE(screen.home(), nullptr);
    ASSERT_TRUE(screen.home()->isVisible());
    EXPECT_FALSE(isLibraryLoaded("libtrunel_network"));
    EXPECT_EQ(NetworkModule::backend(), nullptr);
}

struct MissingCase
{
    // Shown in the trace of a failed assertion, to tell which round of the loop it came from.
    const char* name;
    QString file;
    const char* why; // part of the load error
};

// Whatever stops the module from loading, a tap on "Ingresar" comes back with a message that says so,
// the inputs are kept, and a second tap says it again.
TEST(MissingNetworkModuleTest, TheSignInSaysTheAppCannotConnectAndKeepsTheInputs)
{
    // Each case is to fail for a reason of its own, and the text expected in the load error tells
    // them apart.
    const std::vector<MissingCase> cases {
        {"missing file", u"/nonexistent/libtrunel_network.so"_s, "/nonexistent/libtrunel_network.so"},
        {"another library", QStringLiteral(TRUNEL_TEST_NOT_A_MODULE), "is no network module"},
        {"built for other interfaces", QStringLiteral(TRUNEL_TEST_OTHER_VERSION_MODULE), "built for other interfaces"},
    };
    StandInGateway gateway;
    ASSERT_TRUE(gateway.started()) << gateway.error().toStdString();
    for (const MissingCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A new file name has to be accepted in each round, which relies on the round before
        // having left no backend, as checked at its end.
        ASSERT_TRUE(NetworkModule::setFileName(c.file)) << "no module was loaded before";
        SignInScreen screen;
        screen.settle();
        TrunelHomeView& home = *screen.home();
        for (int attempt = 0; attempt < 2; ++attempt) {
            // Only the first attempt types the user and password. The second just clicks, so it
            // also shows that the form can still be sent as it was left.
            if (attempt == 0)
                screen.signIn(u"cajero"_s, QString::fromUtf16(gateway::DemoData::kDemoPassword));
            else
                QTest::mouseClick(home.signInButton(), Qt::LeftButton);
            ASSERT_TRUE(screen.waitForTheEnd());
            ASSERT_EQ(screen.activeView(), &home);
            EXPECT_TRUE(home.isEnabled());
            EXPECT_TRUE(home.biLogin->isHidden());
            EXPECT_TRUE(home.alerta->isOpen());
            EXPECT_EQ(home.alerta->texto->text(),
                TrunelHomeView::signInFaultWords
                    + u". La aplicación no puede conectarse: falta su componente de red. Reinstale la aplicación."_s);
            EXPECT_EQ(home.txUsuario->text(), u"cajero"_s);
            // Closed so that an open alert in the next attempt can only come from that attempt.
            home.alerta->close();
        }
        EXPECT_EQ(NetworkModule::backend(), nullptr);
        EXPECT_TRUE(NetworkModule::loadError().contains(QLatin1StringView(c.why)))
            << NetworkModule::loadError().toStdString();
        // The gateway serves all the rounds, so this also covers the attempts made in earlier
        // ones.
        EXPECT_TRUE(gateway.server().receivedCalls().empty()) << "nothing reached the gateway";
    }

    // The real module, once it is there, carries the next tap.
    ASSERT_TRUE(NetworkModule::setFileName(QStringLiteral(TRUNEL_TEST_NETWORK_MODULE)));
    // Same process and same gateway as the failures above, so a failed load must not be remembered
    // as final.
    SignInScreen screen;
    screen.settle();
    screen.signIn(u"cajero"_s, QString::fromUtf16(gateway::DemoData::kDemoPassword));
    ASSERT_TRUE(screen.waitForTheEnd());
    EXPECT_NE(screen.activeView(), screen.home()) << "signed in";
    EXPECT_NE(NetworkModule::backend(), nullptr);
    EXPECT_TRUE(isLibraryLoaded("libtrunel_network"));
}

} // namespace
