// The receiver's sensor behind the application interface: alone, where its
// broken invariants are reported, and in the running firmware, where the
// system object makes, wires and ends it.
#include "Gpi/GPI_GpiController.h"
#include "Gpi/GPI_Sensor.h"

#include "Bss/Bss_Hal/tests/HalTestRoot.h"
#include "Ccf/Ccf_Itf/CCF_ITF_CommonInterfController.h"
#include "Cdv/CDV_DeviceDataController.h"
#include "Cmn/CMN_CommonSystem.h"
#include "Cpi/CPI_ApplCommunicator.h"
#include "Cpi/CPI_ResultCodes.h"
#include "Csc/CSC_CommonStatusController.h"
#include "Qcf/QCF_CorvoConfigurator.h"
#include "Qcf/QCF_SensorTypeProperties.h"
#include "Qmn/QMN_CorvoSystemAccessor.h"
#include "Qmn/QMN_FirmwareStatus.h"
#include "Cmn/CMN_CommonSystemAccessor.h"
#include "Qmn/QMN_MainFirmware.h"
#include "Qmn/tests/FirmwareRuns.h"
#include "Qsc/QSC_CorvoSystemController.h"
#include "SDI_GPSMeasData.h"
#include "SDI_Position.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>

namespace {

// Runs the action with standard output captured and returns what it printed; panic reports go
// there, so the tests can look for their text. gtest allows one such capture at a time, so calls
// must not be nested.
std::string captured(const std::function<void()>& action)
{
    testing::internal::CaptureStdout();
    action();
    return testing::internal::GetCapturedStdout();
}

TEST(GpiSensorTest, UnconnectedSensorReportsEveryCallAndAnswersNothing)
{
    // init makes the sensor but connects nothing, which leaves both the system controller and the
    // type properties null.
    GPI::GpiControllerC controller;
    controller.init(BSS::TSK::StartModeT{});
    GPI::SensorC* sensor = GPI::Sensor();
    ASSERT_NE(sensor, nullptr);
    EXPECT_EQ(static_cast<CPI::SensorC*>(sensor), CPI::Sensor()) << "the one sensor of the application interface";

    SDI::PositionC position;
    SDI::GPSMeasDataC data;
    // The checks run inside the capture, so one string collects the reports of all these calls.
    const std::string out = captured([&] {
        EXPECT_FALSE(sensor->Activate());
        sensor->Deactivate();
        EXPECT_EQ(sensor->GetMeasSubject(), nullptr);
        EXPECT_EQ(sensor->GetMeasHandleLast(), 0xFFFF);
        EXPECT_FALSE(sensor->GetPosition(0, position));
        EXPECT_FALSE(sensor->GetMeasurement(0, data));
        EXPECT_FALSE(sensor->GetSensorTypeProperties()->isL1OnlyReceiver());
        controller.connect(static_cast<QCF::CorvoConfiguratorC*>(nullptr));
    });
    // Each condition text must occur at least once; the search does not count how often it was
    // reported.
    for (const char* report : {"m_poSystemController != 0", "m_poSensorTypeProperties != 0",
                               "poCorvoConfigurator != 0"}) {
        EXPECT_NE(out.find(report), std::string::npos) << report << "\n" << out;
    }

    controller.cleanup(BSS::TSK::StopModeT{});
    EXPECT_EQ(CPI::Sensor(), nullptr);
    // A later request makes a fresh, unconnected sensor.
    GPI::SensorC* fresh = GPI::Sensor();
    ASSERT_NE(fresh, nullptr);
    // A non-empty capture shows that the new sensor has no system controller: the missing one is
    // reported.
    EXPECT_NE(captured([&] { fresh->GetMeasHandleLast(); }), "");
    // The controller has already been cleaned up, so the test ends this second sensor itself and
    // leaves none for the tests that follow.
    GPI::SensorImplC::Instance()->Cleanup();
    EXPECT_EQ(CPI::Sensor(), nullptr);
}

// Runs the whole firmware on a thread of its own for each test and stops it afterwards, so the
// sensor is wired by the system and not by the test.
class GpiRunningFirmwareTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_firmware = std::thread(mainFirmware);
        // When this fails, gtest skips the test body but still calls TearDown, which stops and
        // joins the thread.
        ASSERT_TRUE(QMN::TEST::firmwareRunsEventually());
    }
    void TearDown() override { stop(); }
    void stop()
    {
        // A test may call stop itself and TearDown calls it again; after the join the thread is no
        // longer joinable and the second call does nothing.
        if (m_firmware.joinable()) {
            QMN::TEST::stopFirmwareAndJoin(m_firmware);
        }
    }

    // Members are destroyed in reverse order, so the test root is the last of the three to go.
    BSS::HAL::TEST::TestRootT m_root;
    QMN::TEST::SupervisionOffC m_supervisionOff; // outlives the firmware's thread
    std::thread m_firmware;
};

TEST_F(GpiRunningFirmwareTest, SensorAnswersFromTheSystemControllerAndEndsWithTheSystem)
{
    QSC::CorvoSystemControllerC* system = QMN::CorvoSystemAccessorC::getCorvoSystemController();
    QCF::CorvoConfiguratorC* configurator = QMN::CorvoSystemAccessorC::getCorvoConfigurator();
    ASSERT_NE(system, nullptr);
    ASSERT_NE(configurator, nullptr);
    GPI::SensorC* sensor = GPI::Sensor();
    ASSERT_EQ(static_cast<CPI::SensorC*>(sensor), CPI::Sensor());

    EXPECT_EQ(sensor->GetMeasSubject(), system->getCommonStatusController()->getUserPositionSubject());
    // The 1 is the value of USER_POSITION, which is local to the sensor's source file.
    EXPECT_EQ(sensor->GetMeasHandleLast(), system->getCommonStatusController()->getPositionHandleLastForRate(
                                               system->getRateController()->getUserPosRate(), 1));
    EXPECT_EQ(sensor->GetSensorTypeProperties()->isL1OnlyReceiver(),
              configurator->getSensorTypeProperties()->isL1OnlyReceiver());
    SDI::PositionC position;
    EXPECT_FALSE(sensor->GetPosition(0x0500, position)) << "no position was collected under that handle";
    EXPECT_TRUE(sensor->Activate());
    sensor->Deactivate();

    // The templates are bound to the running data controller's generators.
    CPI::IdTemplateGeneratorC* generator = sensor->GetTemplateCategories()->GetIdTemplateGenerator(CPI::ID_CAT_LINES);
    ASSERT_NE(generator, nullptr);
    ASSERT_TRUE(generator->SetNewId(u"L100"));
    char16_t id[17] = {};
    ASSERT_TRUE(generator->GetNextId(id, nullptr));
    EXPECT_NE(std::u16string(id), u"");

    // Stopping the firmware must also run the component's cleanup, otherwise the sensor would
    // still be found below.
    stop();
    EXPECT_EQ(CPI::Sensor(), nullptr);
}

// What devices deliver reaches the applications: the firmware's device data
// controller is the one the port interfaces and the application interface use.
TEST_F(GpiRunningFirmwareTest, ApplicationMessagesReachTheApplicationInterfaceThroughTheDeviceData)
{
    CDV::DeviceDataControllerC* deviceData = CMN::CommonSystemC::c_poInstance->getDeviceDataController();
    ASSERT_NE(deviceData, nullptr);
    QCF::CorvoConfiguratorC* configurator = QMN::CorvoSystemAccessorC::getCorvoConfigurator();
    ASSERT_NE(configurator, nullptr);
    EXPECT_EQ(configurator->getCommonInterfaceController()->getCommonDeviceDataController(), deviceData)
        << "the ASCII input gets it";

    CPI::ApplCommunicatorC* messages = CPI::Sensor()->GetApplCommunicator();
    EXPECT_NE(messages->GetApplMessageSubject(), nullptr);
    // 0xFFFF means that no message has arrived yet; the first one must change it.
    EXPECT_EQ(messages->GetLatestApplMessageHnd(), 0xFFFF);
    const CIO::QX2::MsgCCHdrT header{7};
    // The length of 5 leaves out the literal's NUL, so the text is compared by the returned
    // length.
    deviceData->getApplMessageController()->newApplMessage(header, reinterpret_cast<const unsigned char*>("hello"),
                                                           5, 0x0003);
    const unsigned short handle = messages->GetLatestApplMessageHnd();
    ASSERT_NE(handle, 0xFFFF);
    CPI::ApplMessageInfoC info;
    unsigned char data[512] = {};
    unsigned short length = 0;
    unsigned short port = 0;
    ASSERT_EQ(messages->GetApplMessage(handle, info, data, length, port), CPI::RC_OK);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(data), length), "hello");
    EXPECT_EQ(port, 0x0003);
}

} // namespace
