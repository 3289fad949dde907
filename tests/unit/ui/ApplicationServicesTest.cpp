#include <vector>

#include <QDesktopServices>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

#include "platform/ui/ApplicationServices.h"
#include "support/UrlCatcher.h"

using platform::ui::ApplicationServices;
using platform::ui::IdleEvent;
using platform::ui::KeyDownEvent;

namespace {

class ApplicationServicesTest : public ::testing::Test
{
protected:
    ApplicationServicesTest()
    {
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(&field);
        window.show();
        field.setFocus();
        QObject::connect(&services, &ApplicationServices::keyDown, &window,
            [this](const KeyDownEvent& e) { keys.push_back(e.keyCode); });
        QObject::connect(&services, &ApplicationServices::userIdle, &window,
            [this](const IdleEvent& e) { idleCounts.push_back(e.idleCount); });
    }

    ApplicationServices services {ApplicationServices::Options::manual()};
    // Must stay declared before field. The layout makes field a child of window, and members are
    // destroyed in reverse order, so field detaches itself first; the other way round, window
    // would delete a member.
    QWidget window;
    QLineEdit field;
    std::vector<int> keys;
    std::vector<int> idleCounts;
};

TEST_F(ApplicationServicesTest, ReportsEachKeyPressOnceWhereverItGoes)
{
    QTest::keyClick(&field, Qt::Key_A);
    // The back key is not taken by the field and travels up to the window: still one press.
    QTest::keyClick(&field, Qt::Key_Back);
    QTest::keyClick(&window, Qt::Key_B);
    QTest::keyClick(&field, Qt::Key_C);
    // Four clicks give four entries: the releases that keyClick also sends add none, and Back is
    // not counted again at the window.
    EXPECT_EQ(keys, (std::vector<int> {Qt::Key_A, KeyDownEvent::BACK, Qt::Key_B, Qt::Key_C}));
}

TEST_F(ApplicationServicesTest, EscapeStandsForTheBackKey)
{
    QTest::keyClick(&field, Qt::Key_Escape);
    ASSERT_EQ(keys.size(), 1U);
    EXPECT_EQ(keys[0], KeyDownEvent::BACK);
    EXPECT_TRUE((KeyDownEvent {keys[0], {}}.isBack()));
}

TEST_F(ApplicationServicesTest, IdleTicksCountFromTheLastUserInput)
{
    services.tickIdle();
    services.tickIdle();
    services.tickIdle();
    // Input restarts the count, so the next tick reports 1 instead of 4; the key press further
    // down does the same.
    QTest::mouseClick(&field, Qt::LeftButton);
    services.tickIdle();
    services.tickIdle();
    QTest::keyClick(&field, Qt::Key_X);
    services.tickIdle();
    EXPECT_EQ(idleCounts, (std::vector<int> {1, 2, 3, 1, 2, 1}));
    EXPECT_EQ(services.idleCount(), 1);
}

TEST_F(ApplicationServicesTest, ExitAndMemoryReclaimAreRecorded)
{
    QSignalSpy exits(&services, &ApplicationServices::exitRequested);
    services.reclaimMemory();
    services.reclaimMemory();
    services.exit();
    EXPECT_EQ(services.reclaimMemoryRequests(), 2);
    EXPECT_EQ(services.exitRequests(), 1);
    ASSERT_EQ(exits.count(), 1);
    // exit() was called without an argument, and the signal then carries 0.
    EXPECT_EQ(exits.at(0).at(0).toInt(), 0);
}

TEST_F(ApplicationServicesTest, OpensAddressesInTheBrowser)
{
    UrlCatcher browser;
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &browser, "handle");
    EXPECT_TRUE(services.openUrl(QUrl(QStringLiteral("https://mirelt.invalid/"))));
    EXPECT_FALSE(services.openUrl(QUrl()));
    // URL handlers are process-wide, so this one is removed before the ASSERT, which may leave the
    // function early.
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
    ASSERT_EQ(browser.urls.size(), 1);
    EXPECT_EQ(browser.urls[0], QUrl(QStringLiteral("https://mirelt.invalid/")));
}

TEST_F(ApplicationServicesTest, WhatWaitsForTheFirstFrameRunsOnceTheStepsAfterItHaveRunAndBeenPainted)
{
    std::vector<QString> ran;
    QObject context;
    auto gone = std::make_unique<QObject>();
    services.afterFirstFrame(&context, [&] { ran.push_back(QStringLiteral("after first frame")); });
    services.afterFirstFrame(gone.get(), [&] { ran.push_back(QStringLiteral("context gone")); });
    gone.reset();
    services.frames().callLater(&context, [&] {
        ran.push_back(QStringLiteral("step 1"));
        services.frames().callLater(&context, [&] { ran.push_back(QStringLiteral("step 2")); });
    });
    QCoreApplication::processEvents();
    EXPECT_TRUE(ran.empty()) << "no first frame yet";

    services.reportFirstFrame();
    services.frames().step();
    QCoreApplication::processEvents();
    EXPECT_EQ(ran, std::vector<QString> {QStringLiteral("step 1")}) << "a step still waits";
    services.frames().step();
    QCoreApplication::processEvents();
    EXPECT_EQ(ran,
        (std::vector<QString> {
            QStringLiteral("step 1"), QStringLiteral("step 2"), QStringLiteral("after first frame")}));

    services.afterFirstFrame(&context, [&] { ran.push_back(QStringLiteral("asked later")); });
    EXPECT_EQ(ran.size(), 3U) << "never from inside the call";
    QCoreApplication::processEvents();
    EXPECT_EQ(ran.back(), QStringLiteral("asked later"));
}

TEST_F(ApplicationServicesTest, AFirstScreenThatNeverSettlesHoldsUpWhatWaitsForTheFirstFrameOnlySoLong)
{
    QObject context;
    std::function<void()> again = [&] { services.frames().callLater(&context, again); };
    services.frames().callLater(&context, again);
    bool ran = false;
    services.afterFirstFrame(&context, [&] { ran = true; });
    services.reportFirstFrame();
    services.frames().step();
    EXPECT_TRUE(QTest::qWaitFor([&] { return ran; }, 10 * ApplicationServices::settleLimit.count()));
}

TEST_F(ApplicationServicesTest, KeepsTheVersionItIsGiven)
{
    services.setVersion(QStringLiteral("1.0.0"));
    EXPECT_EQ(services.version(), QStringLiteral("1.0.0"));
}

} // namespace
