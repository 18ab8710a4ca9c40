// The interfaces overview: the rows each receiver model shows, in their
// order, and the texts of a row for ports of every kind (serial port 0, a
// serial port without a device, a network port), the PPS period and the
// event inputs, the satellite-based augmentation in use, held against
// stored screen text; and the overview as a stored image.
#include "GBL_ConfInterfaces.h"
#include "GBL_ConfigRealTimeModeModel.h"
#include "GblConfigScreenFixture.h"
#include "Qcf/QCF_EventInOutConfig.h"
#include "Qcf/QCF_MeteoTiltConfig.h"
#include "Qcf/QCF_NmeaOutConfig.h"
#include "Qcf/QCF_PPSOutConfig.h"
#include "Qcf/QCF_RtmeConfig.h"
#include "Qcf/QCF_SatSettingsConfig.h"
#include "Qcf/Qcf_Itf/QCF_ITF_CorvoInterfController.h"
#include "uikit/tests/GoldenScreen.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace GblConfInterfacesTests {

class ConfInterfacesTest : public GBL::TEST::ConfigScreenFixture {
protected:
    // Every kind of row text in the current set.
    void PutInterfaces()
    {
        // A rover on the satellite-based augmentation, its test signal of
        // EGNOS chosen.
        QCF::SatSettingsConfigC satellites;
        ASSERT_EQ(CPI::RC_OK, satellites.get());
        satellites.setSbasOn(true);
        satellites.setSbasSelection(4);
        ASSERT_EQ(CPI::RC_OK, satellites.activate(false));
        GBL::ConfigRealTimeModeModelC rover;
        ASSERT_TRUE(rover.LoadConfigData());
        rover.SetRealTimeMode(GBL::ConfigRealTimeModeModelC::RTM_Rover);
        rover.SetRealTimeData(GBL::ConfigRealTimeModeModelC::RTD_WaasEgnosMsat);
        QCF::RtmeInConfigC in;
        QCF::RtmeOutConfigC out;
        rover.GetConfigData(in, out);
        ASSERT_EQ(CPI::RC_OK, in.activate(false));
        ASSERT_EQ(CPI::RC_OK, out.activate(false));

        QCF::NmeaOutConfigC nmea;
        QCF::NmeaOutConfigItemC first;
        first.setActive(true);
        first.setPort(0);
        QCF::NmeaOutConfigItemC second = first;
        second.setPort(7);
        nmea.m_vecItems = {first, second};
        ASSERT_EQ(CPI::RC_OK, nmea.activate(false));

        QCF::TiltConfigC tilt;
        QCF::MeteoTiltCfgItemC sensor;
        sensor.setDefault();
        sensor.setActive(true);
        sensor.setPort(3);
        tilt.m_vecItems = {sensor};
        ASSERT_EQ(CPI::RC_OK, tilt.activate(false));

        QCF::PPSOutConfigC pps;
        pps.m_bPPSOn = true;
        pps.m_ulPeriod = 1500;
        ASSERT_EQ(CPI::RC_OK, pps.activate(false));

        QCF::EventInOutConfigC events;
        events.m_aChannels[0].eventMode = 0;
        events.m_aChannels[1].eventMode = 4;
        ASSERT_EQ(CPI::RC_OK, events.activate(false));
    }
};

TEST_F(ConfInterfacesTest, EachModelShowsItsRowsWithTheirPortsAndDevices)
{
    // The augmentation's signal without a port; serial port 0 with its
    // number and "Port 0"; network port 7 by its name (cut by the column)
    // with the Ethernet; serial port 3 without a device; the PPS period;
    // event input 2 alone.
    const std::vector<std::string> common = {
        "Interface   Port  Device",    "Real time   -     EGNOS(Test)", "ASCII input -     -",
        "NMEA output 0     Port 0",    "NMEA output NetworEthernet", "Export job  -     -",
        "Hidden point-     -",         "Tilt        3     Port 3",   "Meteo       -     -",
        "PPS output  -     PPS 1.50 sec", "Event input -, 2  -",
    };
    const auto rows = [&](const char* last) {
        std::vector<std::string> lines = common;
        lines.push_back(last);
        lines.push_back("Remote      -     -");
        return lines;
    };
    struct CaseT {
        unsigned short sensorType;
        bool networkPorts;
        std::vector<std::string> lines;
    };
    // Internet over a serial device on every model but 11, which has the
    // external oscillator instead.
    const CaseT cases[] = {
        {0, false, rows("Internet    -     -")},
        {3, false, rows("Internet    -     -")},
        {10, false, rows("Internet    -     -")},
        {11, true, rows("External osc-     None")},
    };
    ASSERT_NO_FATAL_FAILURE(PutInterfaces());
    for (const CaseT& c : cases) {
        SCOPED_TRACE(c.sensorType);
        SetSensorType(c.sensorType);
        m_configurator->getCorvoInterfController()->setNetworkFlags(0x7, c.networkPorts);
        OpenScreen(new GBL::GPSConfigInterfacesControllerC);
        EXPECT_EQ(ScreenTest::Utf8(Screen().lines), c.lines);
        GUI::AppMgntC::Instance()->DestroyAll();
        GUI::PresentationLoopC::ProcessPending();
    }
}

TEST_F(ConfInterfacesTest, TheOverviewAsStoredImage)
{
    ASSERT_NO_FATAL_FAILURE(PutInterfaces());
    SetSensorType(3);
    OpenScreen(new GBL::GPSConfigInterfacesControllerC);
    ScreenTest::ExpectScreenLikeGolden(TestSupport::sourcePath("Common/surveybase/tests/data/interfaces-overview.bmp.gz"),
                                       "interfaces-overview");
}

// Serial port 0 is a serial port like the others; network ports exist only
// with the receiver's network port group.
TEST_F(ConfInterfacesTest, PortTypesFollowThePortList)
{
    struct CaseT {
        unsigned port;
        bool networkPorts;
        unsigned char type;
    };
    const CaseT cases[] = {
        {0, false, 0}, {4, false, 0}, {5, false, 255}, {7, false, 255},
        {7, true, 1},  {8, true, 1},  {255, true, 255},
    };
    GBL::GPSConfigInterfacesControllerC overview;
    for (const CaseT& c : cases) {
        SCOPED_TRACE(c.port);
        m_configurator->getCorvoInterfController()->setNetworkFlags(0x7, c.networkPorts);
        EXPECT_EQ(overview.GetPortType(c.port), c.type);
    }
}

} // namespace GblConfInterfacesTests
