// The whole host, headless: started with AUTOSTART it runs the firmware and
// the screens, a screenshot of the desktop is taken while it runs, closing the window switches the system
// off, and with AUTOSTOP the program ends by itself with 0.
#include "HostFixture.h"

#include "FirmwareThread.h"
#include "HostDialogs.h"
#include "MainFrame.h"
#include "SimApp.h"

#include "Bss/Bss_Hal/BSS_HAL_CommonNvRamController.h"
#include "Bss/Bss_Hal/BSS_HAL_FlashBackup.h"
#include "Bss/Bss_Hal/BSS_HAL_HardwareController.h"
#include "Bss/Bss_Tsk/BSS_TSK_Observer.h"
#include "Cmn/CMN_CommonSystemAccessor.h"
#include "Cmn/CMN_SubSysFactoryContainer.h"
#include "Cmn/tests/TestSubSysFactory.h"
#include "Qmn/QMN_MainFirmware.h"
#include "appframe/ABL_MessageAnswers.h"
#include "appframe/ABL_SystemRunning.h"
#include "uikit/RSC_Beep.h"
#include "utilkit/ExceptionLog.h"

#include <QApplication>
#include <QColor>
#include <QImage>
#include <QMessageBox>
#include <QTimer>

#include <filesystem>
#include <utility>
#include <vector>

namespace {

class HeadlessRun : public HostFixture {};

struct EventRecorderC : BSS::TSK::ObserverC {
    void update(unsigned short event, unsigned long param) override { events.emplace_back(event, param); }
    std::vector<std::pair<unsigned short, unsigned long>> events;
};

TEST_F(HeadlessRun, AutoStartRunsTheFirmwareAndAutoStopEndsTheProgramAfterTheSwitchOff)
{
    writeQuietProfile();
    QSettings(QStringLiteral("Arvena Meridex"), QStringLiteral("GPSZento Simulator"))
        .setValue(QStringLiteral("Configuration/SerialNumber"), 4711);
    const QString screenshot = qpath("shots/run.bmp");
    std::filesystem::create_directory(path("shots"));

    ArgumentsT arguments{"fieldsim", "/autostart", "-AutoStop", "beepoff"};
    bool shotTaken = false;
    bool sawRunning = false;
    uint32_t heartbeats = 0;
    int exitCode = -1;
    {
        CSimApp app(arguments.count, arguments.pointers.data());
        ASSERT_EQ(app.initInstance(), 0);
        EXPECT_FALSE(RSC::SIMIsBeepEnabled());
        EXPECT_TRUE(ABL::MessageAnswersC::IsHeadless()) << "no framework message box waits for a key";
        EXPECT_EQ(CExceptionLog::GetLogfilePath(),
                  QCoreApplication::applicationDirPath().toStdString() + "/exception.log")
            << "a crash is reported beside the program";
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            const QMN::FirmwareStatusT status = QMN::FirmwareStatusC::get();
            if (status.state == QMN::FirmwareStateT::FAILED) {
                ADD_FAILURE() << "firmware start failed: " << status.failure;
                QCoreApplication::exit(2);
                return;
            }
            if (sawRunning || status.state != QMN::FirmwareStateT::RUNNING || status.heartbeats < 2 ||
                !ABL::IsSystemRunning()) {
                return;
            }
            sawRunning = true;
            heartbeats = status.heartbeats;
            // The debug dialog's simulated hardware event reaches the PC-card subject.
            EventRecorderC recorder;
            recorder.attach(
                CMN::CommonSystemAccessorC::getCommonHWController()->getMemDeviceController()->getPCCardChangedSubject());
            EXPECT_TRUE(CDlgDebug::fireEvent(QStringLiteral("Attach PCCard")));
            EXPECT_FALSE(CDlgDebug::fireEvent(QStringLiteral("Attach PC card")));
            recorder.detach();
            EXPECT_EQ(recorder.events, (std::vector<std::pair<unsigned short, unsigned long>>{{0, 1}}));
            shotTaken = app.mainFrame()->takeScreenShot(screenshot);
            // Closing while the system runs switches it off first: the window stays meanwhile.
            app.mainFrame()->close();
            EXPECT_TRUE(app.mainFrame()->isVisible());
        });
        poll.start(20);
        boundRun(app);
        exitCode = app.run();
    }
    EXPECT_EQ(exitCode, 0);
    EXPECT_TRUE(sawRunning);
    EXPECT_GE(heartbeats, 2u);
    EXPECT_TRUE(shotTaken);
    EXPECT_FALSE(ABL::IsSystemRunning());
    EXPECT_EQ(QMN::FirmwareStatusC::get().state, QMN::FirmwareStateT::SWITCHED_OFF);

    const QImage image(screenshot);
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.width(), 320);
    EXPECT_EQ(image.height(), 240);
    // The presentation task ran: the shot is the toolkit's desktop (black
    // title bar, white body, the line above the message line), not the
    // white screen of a start.
    EXPECT_EQ(image.pixelColor(5, 5), QColor(Qt::black));
    EXPECT_EQ(image.pixelColor(160, 100), QColor(Qt::white));
    EXPECT_EQ(image.pixelColor(160, 208), QColor(Qt::black));

    // The next start finds a clean end: the running flag of the NV-RAM image
    // is clear, and the simulated identity is there.
    BSS::HAL::CommonNvRamControllerC nvram;
    BSS::HAL::FlashBackupC backup(nullptr);
    nvram.initNvRam(&backup);
    EXPECT_FALSE(nvram.isSensorRunning());
    unsigned long serial = 0;
    EXPECT_EQ(nvram.getSerialNo(&serial), 0);
    EXPECT_EQ(serial, 4711u);
    nvram.stop(BSS::TSK::StopModeT{});
    nvram.cleanup(BSS::TSK::StopModeT{});
}

TEST_F(HeadlessRun, AFailedStartIsShownWithItsReasonAndTheRunStillEnds)
{
    writeQuietProfile();
    // A sub-system whose creation fails, so that the system start fails.
    CMN::TEST::TestSubSysFactoryC failing(CMN::TEST::TestSubSysFactoryC::MakesT::FAILURE);
    const CMN::TEST::FactoryRegistrationC registration(3, &failing);

    ArgumentsT arguments{"fieldsim", "AUTOSTART", "AUTOSTOP"};
    QString shown;
    int exitCode = -1;
    {
        CSimApp app(arguments.count, arguments.pointers.data());
        ASSERT_EQ(app.initInstance(), 0);
        ShownMessagesC messages;
        boundRun(app);
        exitCode = app.run();
        shown = messages.texts.join(QString());
    }
    EXPECT_EQ(exitCode, 0);
    EXPECT_EQ(QMN::FirmwareStatusC::get().state, QMN::FirmwareStateT::FAILED);
    EXPECT_TRUE(shown.startsWith(QStringLiteral("The firmware could not be started:"))) << shown.toStdString();
    EXPECT_TRUE(shown.contains(QStringLiteral("0x3300042"))) << shown.toStdString();

    // The next start is reported as a run of its own from the moment it is
    // asked for: whoever watches the status does not take the failure above
    // for its outcome. That run starts and is switched off.
    ArgumentsT again{"fieldsim", "AUTOSTOP"};
    bool sawRunning = false;
    {
        CSimApp app(again.count, again.pointers.data());
        ASSERT_EQ(app.initInstance(), 0);
        QString reason;
        ASSERT_TRUE(CFirmwareThread::instance().start(reason)) << reason.toStdString();
        EXPECT_NE(QMN::FirmwareStatusC::get().state, QMN::FirmwareStateT::FAILED)
            << QMN::FirmwareStatusC::get().failure;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            const QMN::FirmwareStatusT status = QMN::FirmwareStatusC::get();
            if (status.state == QMN::FirmwareStateT::FAILED) {
                ADD_FAILURE() << "firmware start failed: " << status.failure;
                QCoreApplication::exit(2); // a failed run ends by itself
            } else if (!sawRunning && status.state == QMN::FirmwareStateT::RUNNING) {
                sawRunning = true;
                app.mainFrame()->switchOffAndClose();
            }
        });
        poll.start(20);
        boundRun(app);
        EXPECT_EQ(app.run(), 0);
    }
    EXPECT_TRUE(sawRunning);
    EXPECT_EQ(QMN::FirmwareStatusC::get().state, QMN::FirmwareStateT::SWITCHED_OFF);
}

} // namespace
