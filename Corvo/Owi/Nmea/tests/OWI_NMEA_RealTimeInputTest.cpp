// What the real-time input configuration changes in the sentences, against
// a receiver configurator on a real drive directory: the talker and the GGA
// quality of a network rover, and the identification sentence that refuses
// identifications that would break it.
#include "Ccf/CCF_InfoConfig.h"
#include "Cpi/CPI_ResultCodes.h"
#include "Csc/CSC_LocalUtilities.h"
#include "Owi/Nmea/OWI_NMEA_MsgGGA.h"
#include "Owi/Nmea/OWI_NMEA_MsgUID.h"
#include "Owi/OWI_SubController.h"
#include "Owi/OWI_SubControllerContainer.h"
#include "OWI_NMEA_MsgTestSupport.h"
#include "Pos/Pos_Ctl/POS_CTL_PosCtl.h"
#include "Pos/Pos_Ctl/POS_SAT_SatelliteStore.h"
#include "Qcf/QCF_CorvoConfigurator.h"
#include "Qcf/QCF_RtmeConfig.h"
#include "Qcf/QCF_SatSettingsConfig.h"
#include "Qcf/QCF_USR_CorvoUserConfigSet.h"
#include "Qcf/tests/QcfTestRoot.h"
#include "Qsc/QSC_CorvoSystemController.h"
#include "Bss/Bss_Tsk/tests/TestTaskManager.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace OWI::NMEA {
namespace {

constexpr double REAL_TIME_INPUT_RADIANS_PER_DEGREE = 0.017453292519943295;
constexpr uint8_t NETWORK_DATA = 3;
constexpr uint8_t REAL_TIME_INPUT_SOL_FLOAT = 0x04;
constexpr uint8_t REAL_TIME_INPUT_SOL_FIXED = 0x08;

struct TaskManagerT {
    TaskManagerT() { BSS::TSK::TEST::ensureTaskManager(); }
};

class OwiNmeaRealTimeInputTest : public testing::Test {
protected:
    OwiNmeaRealTimeInputTest()
    {
        POS::CTL::initControl();
        POS::SAT::init();
        QCF::USR::CorvoUserConfigSetC* set = nullptr;
        m_configurator.getCorvoConfigSet(set);
        EXPECT_EQ(set->save(), CPI::RC_OK);
        CCF::InfoConfigC info;
        set->getInfoConfig(info);
        EXPECT_EQ(set->load(info.getFileName()), CPI::RC_OK);
        m_configurator.connect(&m_system);
        m_container.setConfigurator(&m_configurator);
        m_container.setSystemController(&m_system);
        // Inputs of data kind 3 are taken only with augmentation satellites on.
        QCF::SatSettingsConfigC satellites;
        EXPECT_EQ(satellites.get(), CPI::RC_OK);
        satellites.setSbasOn(true);
        EXPECT_EQ(satellites.activate(true), CPI::RC_OK);
    }
    ~OwiNmeaRealTimeInputTest() override
    {
        m_container.setSystemController(nullptr);
        m_container.setConfigurator(nullptr);
        m_configurator.disconnect(&m_system);
    }
    // The real-time input entries of the current set (cleared first: the
    // set refuses a port that its current entries already use).
    void useInputs(const std::vector<QCF::RtmeInConfigItemC>& entries)
    {
        QCF::RtmeInConfigC input;
        ASSERT_EQ(input.activate(true), CPI::RC_OK);
        input.m_vecItems = entries;
        ASSERT_EQ(input.activate(true), CPI::RC_OK);
    }
    static QCF::RtmeInConfigItemC entry(bool active, uint8_t dataKind, const char* id1 = "", const char* id2 = "")
    {
        QCF::RtmeInConfigItemC e;
        e.setActive(active);
        e.setPort(2);
        e.m_ucFormat = dataKind;
        std::snprintf(e.m_szUserId1, sizeof e.m_szUserId1, "%s", id1);
        std::snprintf(e.m_szUserId2, sizeof e.m_szUserId2, "%s", id2);
        return e;
    }

    TaskManagerT m_tasks;
    QCF::TEST::DriveRootT m_root;
    QCF::CorvoConfiguratorC m_configurator;
    QSC::CorvoSystemControllerC m_system;
    SubControllerContainerC m_container;
    TEST::CaptureWriterC m_line;
    SubControllerC m_port{m_container, nullptr, m_line, 1};
};

TEST_F(OwiNmeaRealTimeInputTest, NetworkInputMakesTheTalkerGnAndAFloatSolutionQualityThree)
{
    struct CaseT {
        const char* name;
        std::vector<QCF::RtmeInConfigItemC> inputs;
        uint8_t solution;
        const char* talker;
        const char* quality;
    };
    const CaseT cases[] = {
        {"no input, float", {}, REAL_TIME_INPUT_SOL_FLOAT, "GP", "2"},
        {"network input, float", {entry(true, NETWORK_DATA)}, REAL_TIME_INPUT_SOL_FLOAT, "GN", "3"},
        {"network input, fixed", {entry(true, NETWORK_DATA)}, REAL_TIME_INPUT_SOL_FIXED, "GN", "4"},
        {"network input switched off, float", {entry(false, NETWORK_DATA)}, REAL_TIME_INPUT_SOL_FLOAT, "GP", "2"},
        {"other input, float", {entry(true, QCF::FORMAT_RTCM3)}, REAL_TIME_INPUT_SOL_FLOAT, "GP", "2"},
        {"second entry on the network, float",
         {entry(true, QCF::FORMAT_CMR), entry(true, NETWORK_DATA)}, REAL_TIME_INPUT_SOL_FLOAT, "GN", "3"},
    };
    for (const CaseT& c : cases) {
        SCOPED_TRACE(c.name);
        useInputs(c.inputs);
        POS_POINT p{};
        p.epoch_time = BSS::TIM::GpsC(2100, 100000);
        p.valid1 = POS_V1_COORDS;
        p.coords = POS_COORDS{{47.25 * REAL_TIME_INPUT_RADIANS_PER_DEGREE, 8.5 * REAL_TIME_INPUT_RADIANS_PER_DEGREE, 500.0}};
        p.solution = c.solution;
        POS::PositionC position;
        POS::GPSMeasDataC meas;
        CSC::convertPointToPositionAndMeas(p, position, &meas);
        MsgGGAReplyC(131, RATE_ONCE, &m_port, position, meas).request(0, 0);
        const std::string text = m_line.take();
        ASSERT_EQ(0u, text.rfind(std::string("$") + c.talker + "GGA,", 0)) << text;
        const std::vector<TEST::ParsedT> parsed = TEST::parseIndependently(text);
        ASSERT_EQ(1u, parsed.size());
        EXPECT_EQ("ok", parsed[0].status) << text;
        EXPECT_EQ(c.quality, parsed[0].at("gps_qual"));
        EXPECT_NEAR(47.25, parsed[0].number("latitude"), 2e-9);
    }
}

TEST_F(OwiNmeaRealTimeInputTest, IdentificationsThatWouldBreakTheSentenceAreRefused)
{
    struct CaseT {
        const char* id1;
        const char* id2;
        long result;
        const char* sent;
    };
    const CaseT cases[] = {
        {"ROVER-7", "FIELD", CPI::RC_OK, "GPUID,ROVER-7,FIELD"},
        {"A,B", "C", CPI::RC_IVPARAM, nullptr},
        {"D", "E*F", CPI::RC_IVPARAM, nullptr},
        {"GH", "IJ,*", CPI::RC_IVPARAM, nullptr},
    };
    for (const CaseT& c : cases) {
        SCOPED_TRACE(std::string(c.id1) + " / " + c.id2);
        // Switched off: the sentence that does not wait for an active input
        // names the entry all the same.
        useInputs({entry(false, QCF::FORMAT_CMR, c.id1, c.id2)});
        MsgUIDC uid(151, 8, &m_port, true, 0, false);
        EXPECT_EQ(c.result, uid.request(0, 0));
        const std::string text = m_line.take();
        if (c.sent == nullptr) {
            EXPECT_EQ("", text) << "nothing of a refused sentence goes out";
            continue;
        }
        ASSERT_EQ(0u, text.rfind(std::string("$") + c.sent + "*", 0)) << text;
        const std::vector<TEST::ParsedT> parsed = TEST::parseIndependently(text);
        ASSERT_EQ(1u, parsed.size());
        EXPECT_NE("error", parsed[0].status) << text;
    }
}

} // namespace
} // namespace OWI::NMEA
