// The interfaces status page (command 403) over the current user set of a
// fresh drive root: for each row and device on its port, whether F3 and F5
// are enabled and the status view each opens; a Bluetooth device named on
// the message line.
#include "GBL_InterfacesStatus.h"
#include "GBL_RemoteInterfaces.h"
#include "GBL_StatusTiltAndMeteo.h"
#include "GblInterfacesFixture.h"
#include "Status/GBL_GpsStatusDeviceGsm.h"
#include "Status/GBL_GpsStatusDeviceRadio.h"
#include "Status/GBL_GpsStatusDeviceRelaygate.h"

#include "Qcf/QCF_MeteoTiltConfig.h"

#include <gtest/gtest.h>

#include <typeindex>

namespace GblInterfacesStatusTests {

using PageT = GBL::GpsConfigInterfacesStatusCtrlC;
using RowT = GBL::GPSConfigInterfacesControllerC;

constexpr unsigned char PORT = 2;
constexpr unsigned short TOK_INTERFACE_STATUS = 5493;
constexpr unsigned short TOK_DEVICE_STATUS = 6949;

class InterfacesStatusTest : public GBL::TEST::InterfacesFixture {
protected:
    static void TiltOnPort(unsigned char port)
    {
        QCF::TiltConfigC tilt;
        QCF::MeteoTiltCfgItemC sensor;
        sensor.setDefault();
        sensor.setActive(true);
        sensor.setPort(port);
        tilt.m_vecItems = {sensor};
        ASSERT_EQ(CPI::RC_OK, tilt.activate(false));
    }
    // The NMEA outputs and the tilt sensor off again.
    static void SwitchOff()
    {
        QCF::NmeaOutConfigC nmea;
        ASSERT_EQ(CPI::RC_OK, nmea.activate(false));
        QCF::TiltConfigC tilt;
        ASSERT_EQ(CPI::RC_OK, tilt.activate(false));
    }
};

TEST_F(InterfacesStatusTest, F3AndF5OpenTheStatusOfTheRowAndOfItsDevice)
{
    SetSensorType(0);
    const std::type_index NONE = typeid(void);
    struct CaseT {
        RowT::PIT_InterfaceType row;
        const char16_t* device; // on the row's port
        bool f3;
        std::type_index interfaceStatus;
        bool f5;
        std::type_index deviceStatus;
    };
    // clang-format off
    const CaseT cases[] = {
        {RowT::PIT_NmeaOut1, u"Satelline 3AS",    false, NONE, true,  typeid(GBL::StatusDeviceSat3ASRadioCtrlC)},
        {RowT::PIT_NmeaOut1, u"PacificCrest PDL", false, NONE, true,  typeid(GBL::StatusDeviceRadioCtrlC)},
        {RowT::PIT_NmeaOut1, u"GSM",              false, NONE, true,  typeid(GBL::StatusDeviceGsmCtrlC)},
        {RowT::PIT_NmeaOut1, u"Relaygate",        false, NONE, true,  typeid(GBL::StatusDeviceRelaygateCtrlC)},
        {RowT::PIT_NmeaOut1, u"RS232",            false, NONE, false, NONE},
        {RowT::PIT_NmeaOut2, nullptr,             false, NONE, false, NONE},
        {RowT::PIT_Tilt,     u"Tilt MD900-T",     true,  typeid(GBL::StatusTiltAndMeteoControllerC), false, NONE},
        {RowT::PIT_Remote,   nullptr,             true,  typeid(GBL::GpsStatusRemoteInterfacesCtrlC), false, NONE},
    };
    // clang-format on
    for (const CaseT& c : cases) {
        SCOPED_TRACE(c.row);
        // The row's interface on PORT, the others elsewhere.
        ASSERT_NO_FATAL_FAILURE(TiltOnPort(c.row == RowT::PIT_Tilt ? PORT : 3));
        NmeaOnPort(c.row == RowT::PIT_Tilt ? 1 : PORT);
        ASSERT_NO_FATAL_FAILURE(PutOnPort(c.device, PORT));
        PageT* page = RunPage<PageT>(403);
        ASSERT_NE(page, nullptr);
        ASSERT_NO_FATAL_FAILURE(Select(*page, c.row));
        EXPECT_EQ(Key(*page, GUI::FK_F3), TOK_INTERFACE_STATUS) << "always there";
        EXPECT_EQ(Key(*page, GUI::FK_F5), TOK_DEVICE_STATUS) << "always there";
        EXPECT_EQ(Enabled(*page, GUI::FK_F3), c.f3);
        EXPECT_EQ(Enabled(*page, GUI::FK_F5), c.f5);
        if (c.f5) {
            Press({GUI::KEY_F5});
            GUI::ControllerC* status = page->GetController(PageT::eF5Ctrl);
            ASSERT_NE(status, nullptr);
            EXPECT_EQ(std::type_index(typeid(*status)), c.deviceStatus);
            EXPECT_TRUE(page->DestroyController(PageT::eF5Ctrl));
        }
        if (c.f3) {
            Press({GUI::KEY_F3});
            GUI::ControllerC* status = page->GetController(PageT::eF3Ctrl);
            ASSERT_NE(status, nullptr);
            EXPECT_EQ(std::type_index(typeid(*status)), c.interfaceStatus);
        }
        GUI::AppMgntC::Instance()->DestroyAll();
        GUI::PresentationLoopC::ProcessPending();
        ASSERT_NO_FATAL_FAILURE(PutOnPort(nullptr, PORT));
        ASSERT_NO_FATAL_FAILURE(SwitchOff());
    }
}

// A Bluetooth device has no status: the message line names it and no view
// opens. A serial port without a device says so in a box, and the page
// closes.
TEST_F(InterfacesStatusTest, F5SaysWhatHasNoStatus)
{
    ASSERT_NO_FATAL_FAILURE(AddBluetooth());
    NmeaOnPort(PORT);
    ASSERT_NO_FATAL_FAILURE(PutOnPort(BLUETOOTH, PORT));
    PageT* page = RunPage<PageT>(403);
    ASSERT_NE(page, nullptr);
    ASSERT_NO_FATAL_FAILURE(Select(*page, RowT::PIT_NmeaOut1));
    page->OnF5Pressed();
    EXPECT_EQ(MessageLine(), "Device BT Bridge not supported");
    EXPECT_EQ(page->GetController(PageT::eF5Ctrl), nullptr);

    ASSERT_NO_FATAL_FAILURE(Select(*page, RowT::PIT_PpsOutput));
    page->OnF5Pressed();
    EXPECT_EQ(MessageLine(), "Interface status not supported");

    ASSERT_NO_FATAL_FAILURE(PutOnPort(nullptr, PORT));
    ASSERT_NO_FATAL_FAILURE(Select(*page, RowT::PIT_NmeaOut1));
    ABL::MessageAnswersC::Push(2);
    page->OnF5Pressed();
    GUI::PresentationLoopC::ProcessPending();
    long unasked = 0;
    EXPECT_FALSE(ABL::MessageAnswersC::Take(unasked)) << "the box was shown";
    EXPECT_EQ(GUI::AppMgntC::Instance()->GetApplication(403), nullptr) << "the page closed";
}

} // namespace GblInterfacesStatusTests
