// The display and units pages as the receiver extends them: the display
// page's update rate is the position rate of the set, the units page's
// magnetic declination goes into the position item, driven by key scripts
// over real configuration sets, and turns the magnetic course of the
// running receiver's VTG sentences, read by pynmea2.
#include "GBL_ConfigDisplay.h"
#include "GBL_ConfigUnitsFormats.h"
#include "GblConfigScreenFixture.h"
#include "LinkFirmwareFixture.h"

#include "Bss/Bss_Tim/BSS_TIM_Gps.h"
#include "Owi/Nmea/tests/OWI_NMEA_MsgTestSupport.h"
#include "Owi/tests/OwiRunningSystem.h"
#include "Pos/Pos_Ctl/POS_CTL_PosRequests.h"
#include "Qcf/QCF_NmeaOutConfig.h"
#include "Qcf/QCF_PositionConfig.h"
#include "appframe/ABL_UnitsFormatsModel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace GblConfigDisplayUnitsTests {

class ConfigDisplayUnitsTest : public GBL::TEST::ConfigScreenFixture {
protected:
    static void SetPositionRate(uint32_t ms, const CCF::ConfigSetProxyPtrT& proxy = {})
    {
        QCF::PositionConfigC position;
        ASSERT_EQ(CPI::RC_OK, position.get(proxy));
        position.setPositionRate(ms);
        ASSERT_EQ(CPI::RC_OK, position.activate(proxy, true));
    }
    static QCF::PositionConfigC Position(const CCF::ConfigSetProxyPtrT& proxy = {})
    {
        QCF::PositionConfigC position;
        EXPECT_EQ(CPI::RC_OK, position.get(proxy));
        return position;
    }
    static bool IsOpen() { return GUI::AppMgntC::Instance()->GetActiveApp() != nullptr; }
    static void PressAll(const std::vector<uint16_t>& keys)
    {
        for (const uint16_t key : keys) {
            GUI::PresentationLoopC::PostKey(key);
        }
        GUI::PresentationLoopC::ProcessPending();
    }
};

TEST_F(ConfigDisplayUnitsTest, TheUpdateRateIsThePositionRateAndARateItCannotShowSurvives)
{
    using GUI::KEY_CURSOR_DOWN, GUI::KEY_CURSOR_LEFT, GUI::KEY_CURSOR_RIGHT, GUI::KEY_F1;
    struct CaseT {
        const char* what;
        uint32_t stored;
        const char* shown;
        std::vector<uint16_t> keys;
        uint32_t after;
    };
    const CaseT cases[] = {
        {"1 s shows and stays", 1000, "1 s", {KEY_CURSOR_LEFT, KEY_F1}, 1000},
        {"1 s, one step slower on the rate line", 1000, "1 s",
         {KEY_CURSOR_DOWN, KEY_CURSOR_DOWN, KEY_CURSOR_DOWN, KEY_CURSOR_RIGHT, KEY_F1}, 2000},
        {"40000 ms: beyond a signed 16-bit rate", 40000, nullptr, {KEY_CURSOR_LEFT, KEY_F1}, 40000},
        {"70000 ms: beyond any 16-bit rate", 70000, nullptr, {KEY_CURSOR_LEFT, KEY_F1}, 70000},
        // The line shows no rate: its first step chooses 0.1 s.
        {"40000 ms, then 0.5 s chosen", 40000, nullptr,
         {KEY_CURSOR_DOWN, KEY_CURSOR_DOWN, KEY_CURSOR_DOWN, KEY_CURSOR_RIGHT, KEY_CURSOR_RIGHT, KEY_CURSOR_RIGHT, KEY_F1},
         500},
    };
    for (const CaseT& c : cases) {
        SCOPED_TRACE(c.what);
        SetPositionRate(c.stored);
        OpenScreen(new GBL::GblConfigDisplayControllerC);
        if (c.shown != nullptr) {
            EXPECT_EQ(Shown("Update"), c.shown);
        }
        PressAll(c.keys);
        EXPECT_FALSE(IsOpen()) << "CONT stored and closed";
        EXPECT_EQ(Position().getPositionRate(), c.after);
    }
}

TEST_F(ConfigDisplayUnitsTest, ThePageEditsThePositionRateOfTheSetItIsHanded)
{
    const CCF::ConfigSetProxyPtrT other = OtherSet("other.xfg");
    SetPositionRate(5000, other);
    auto* screen = new GBL::GblConfigDisplayControllerC;
    screen->GetConfigModelC()->SetConfigSetProxy(other);
    OpenScreen(screen);
    EXPECT_EQ(Shown("Update"), "5 s");
    Press({GUI::KEY_CURSOR_DOWN, GUI::KEY_CURSOR_DOWN, GUI::KEY_CURSOR_DOWN, GUI::KEY_CURSOR_LEFT, GUI::KEY_F1});
    EXPECT_FALSE(IsOpen());
    EXPECT_EQ(Position(other).getPositionRate(), 2000u);
    EXPECT_EQ(Position().getPositionRate(), 1000u) << "the current set untouched";
}

// North stored as the user left it, then the declination typed on the page
// (in gon, the angle format in use) and CONT: it reaches the position item
// only with magnetic north.
TEST_F(ConfigDisplayUnitsTest, TheDeclinationReachesThePositionItemOnlyWithMagneticNorth)
{
    struct CaseT {
        const char* what;
        long north;
        double stored;
    };
    const CaseT cases[] = {
        {"magnetic north", GBL::GblUnitsFormatsControllerC::MAGNETIC_NORTH, 0.1},
        {"grid north", 0, 0.0},
    };
    for (const CaseT& c : cases) {
        SCOPED_TRACE(c.what);
        {
            auto* units = new ABL::UnitsFormatsModelC;
            units->AddRef();
            units->SetDeclinationSelector(c.north);
            EXPECT_TRUE(units->StoreConfigData());
            units->Release();
        }
        QCF::PositionConfigC position = Position();
        position.setValue(0.3); // what the page must replace
        ASSERT_EQ(CPI::RC_OK, position.activate(true));
        OpenScreen(new GBL::GblUnitsFormatsControllerC);
        PressAll({GUI::KEY_CURSOR_DOWN, GUI::KEY_CURSOR_DOWN, GUI::KEY_CURSOR_DOWN, GUI::KEY_CURSOR_DOWN,
                  GUI::KEY_CURSOR_DOWN});
        Type("6.36620"); // 0.1 rad
        PressAll({GUI::KEY_F1});
        EXPECT_FALSE(IsOpen());
        EXPECT_NEAR(Position().getValue(), c.stored, 1e-6);
        EXPECT_EQ(Position().getPositionRate(), 1000u) << "the other fields untouched";
    }
    auto* defaults = new ABL::UnitsFormatsModelC;
    defaults->AddRef();
    defaults->ApplyToDisplay(); // the toolkit's declination back to none
    defaults->Release();
}

// The running receiver: the declination of 0.1 rad entered on the units
// page turns the magnetic course of the VTG sentences the receiver sends on
// its serial port 1 (a pseudo-terminal), which pynmea2 reads: magnetic =
// true - 5.7296 degrees.
class ConfigUnitsFirmwareTest : public GBL::TEST::LinkFirmwareTest, protected ScreenTest::Keys {
protected:
    // A set-up instrument (not a production sensor) serves its ports.
    static constexpr unsigned short RTK_ROVER_SENSOR = 3;

    void SetUp() override
    {
        BSS::HAL::setSensorTypeForSimulation(RTK_ROVER_SENSOR);
        LinkFirmwareTest::SetUp();
    }
    void TearDown() override
    {
        GUI::AppMgntC::Instance()->DestroyAll();
        auto* defaults = new ABL::UnitsFormatsModelC;
        defaults->AddRef();
        defaults->ApplyToDisplay(); // the toolkit's declination back to none
        defaults->Release();
        LinkFirmwareTest::TearDown();
        BSS::HAL::setSensorTypeForSimulation(0);
    }
    // VTG on every new position on serial port 1.
    static void VtgOnLinkPort()
    {
        constexpr uint8_t TYPE_VTG = 12;
        constexpr uint8_t ON_NEW_POSITION = 1;
        QCF::NmeaOutConfigC nmea;
        ASSERT_EQ(CPI::RC_OK, nmea.get());
        QCF::NmeaOutConfigItemC entry;
        entry.setActive(true);
        entry.setPort(GBL::TEST::LINK_PORT);
        std::memcpy(entry.m_acTalker, "GP", 2);
        entry.m_aMessageCfg[0].use = true;
        entry.m_aMessageCfg[0].type = TYPE_VTG;
        entry.m_aMessageCfg[0].outputTrigger = ON_NEW_POSITION;
        nmea.m_vecItems = {entry};
        ASSERT_EQ(CPI::RC_OK, nmea.activate(true));
    }
};

TEST_F(ConfigUnitsFirmwareTest, TheDeclinationEnteredTurnsTheMagneticCourseOfTheReceiversVtg)
{
    {
        auto* units = new ABL::UnitsFormatsModelC;
        units->AddRef();
        units->SetDeclinationSelector(GBL::GblUnitsFormatsControllerC::MAGNETIC_NORTH);
        EXPECT_TRUE(units->StoreConfigData());
        units->Release();
    }
    auto* app = new GUI::SingleControllerAppC;
    ASSERT_TRUE(app->SetController(new GBL::GblUnitsFormatsControllerC));
    ASSERT_TRUE(GUI::AppMgntC::Instance()->SetActiveApp(app));
    GUI::PresentationLoopC::ProcessPending();
    Press({GUI::KEY_CURSOR_DOWN, GUI::KEY_CURSOR_DOWN, GUI::KEY_CURSOR_DOWN, GUI::KEY_CURSOR_DOWN,
           GUI::KEY_CURSOR_DOWN});
    Type("6.36620"); // 0.1 rad
    Press({GUI::KEY_F1});
    ASSERT_EQ(GUI::AppMgntC::Instance()->GetActiveApp(), nullptr) << "CONT closed the page";
    QCF::PositionConfigC position;
    ASSERT_EQ(CPI::RC_OK, position.get());
    ASSERT_NEAR(position.getValue(), 0.1, 1e-6);
    ASSERT_NO_FATAL_FAILURE(VtgOnLinkPort());

    // Positions moving north-east (3 m/s north, 4 m/s east: 53.13 degrees
    // true), each at the receiver's own time of the moment (a position far
    // from it would set the receiver's clock and move its output timers on),
    // until a VTG comes out of the port.
    OWI::TEST::EnginePointT moving;
    moving.withVelocity = true;
    moving.velocity = POS_VELOCITY{3.0f, 4.0f, 0.0f};
    std::string sent;
    const bool heard = TestSupport::eventually([&] {
        constexpr int64_t WEEK_MS = 604800000;
        const int64_t now = BSS::TIM::GpsC::getCurrentTime().getTotalMs() / 1000 * 1000;
        moving.week = static_cast<uint16_t>(now / WEEK_MS);
        moving.ms = static_cast<uint32_t>(now % WEEK_MS);
        POS::CTL::deliverPeriodic(OWI::TEST::enginePoint(moving));
        const std::vector<std::uint8_t> bytes = m_pty.read(4096, 500);
        sent.append(bytes.begin(), bytes.end());
        return sent.find("VTG,") != std::string::npos && sent.find("\r\n", sent.find("VTG,")) != std::string::npos;
    });
    ASSERT_TRUE(heard) << "no VTG on the port: " << sent;

    // Whole sentences only, for the independent reader.
    const std::size_t start = sent.find('$');
    const std::size_t end = sent.rfind("\r\n");
    ASSERT_NE(start, std::string::npos);
    const std::vector<OWI::NMEA::TEST::ParsedT> parsed =
        OWI::NMEA::TEST::parseIndependently(sent.substr(start, end + 2 - start));
    int vtgs = 0;
    for (const OWI::NMEA::TEST::ParsedT& sentence : parsed) {
        ASSERT_NE(sentence.status, "error") << sentence.type;
        if (sentence.type != "VTG") {
            continue;
        }
        ++vtgs;
        const double trueCourse = sentence.number("true_track");
        EXPECT_NEAR(trueCourse, std::atan2(4.0, 3.0) * 180.0 / M_PI, 0.1);
        EXPECT_NEAR(sentence.number("mag_track"), trueCourse - 0.1 * 180.0 / M_PI, 0.11);
    }
    EXPECT_GT(vtgs, 0);
}

} // namespace GblConfigDisplayUnitsTests
