// The sentences a port makes from the receiver's positions, read at the far
// end of a pseudo-terminal and split by an independent NMEA reader: the
// user-defined sentence, and the internet gateway's cycle of GGA and
// "$PGPPADV" sentences. Positions reach the status controller the way the
// position engine hands them over.
#include "Bss/Bss_Tim/BSS_TIM_Gps.h"
#include "Bss/Bss_Tim/BSS_TIM_Ymdhms.h"
#include "Cpi/CPI_ResultCodes.h"
#include "Owi/Nmea/OWI_NMEA_Format.h"
#include "Owi/Nmea/OWI_NMEA_MsgAdv.h"
#include "Owi/Nmea/tests/OWI_NMEA_MsgTestSupport.h"
#include "Owi/OWI_MessageRecords.h"
#include "Owi/OWI_MessageTable.h"
#include "Owi/OWI_MsgUserDefined.h"
#include "Owi/OWI_SubController.h"
#include "Owi/OWI_SubControllerContainer.h"
#include "Owi/OWI_Types.h"
#include "Owi/tests/OwiPtyPort.h"
#include "Owi/tests/OwiRunningSystem.h"
#include "OwiTestSupport.h"
#include "Pos/Pos_Ctl/POS_CTL_PosRequests.h"
#include "Pos/Pos_Ctl/tests/EngineHarness.h"
#include "Qsc/QSC_CorvoSystemController.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace OWI::TEST {
namespace {

constexpr double RADIANS_PER_DEGREE = 0.017453292519943295;
constexpr unsigned short WEEK = 2100;
// The class of a position the engine could not compute.
constexpr uint8_t NO_SOLUTION_CLASS = 50;

// The engine's position of these tests: 0.02 m on each plane axis, so
// 0.02 m times the square root of 2 in three dimensions.
struct PointT : EnginePointT {
    PointT()
    {
        setPlaneQuality(0.02f);
        satellitesUsed = 6;
    }
};

// The receiver's position engine and status controller, and a port on a
// pseudo-terminal.
class PositionSentencesTest : public testing::Test {
protected:
    PositionSentencesTest()
    {
        m_line = std::make_unique<PtyPortT>(m_container);
    }
    ~PositionSentencesTest() override
    {
        m_line.reset();
    }

    SubControllerC& port() { return m_line->port(); }
    // A position as the engine delivers it, with the firmware clock at its epoch.
    void deliver(const PointT& point)
    {
        BSS::TIM::GpsC(WEEK, point.ms).makeToCurrentTime();
        POS::CTL::deliverPeriodic(enginePoint(point));
        m_line->settle({m_system.getTask()});
    }
    // The lines sent before the end mark.
    std::vector<std::string> linesSent()
    {
        std::vector<std::string> lines;
        for (std::string line = m_line->lineUpToEndMark(); line != PtyPortT::endMark(); line = m_line->line()) {
            if (line.empty()) {
                ADD_FAILURE() << "the end mark never came";
                break;
            }
            lines.push_back(line);
        }
        return lines;
    }
    static NMEA::TEST::ParsedT parsed(const std::string& sentence)
    {
        const std::vector<NMEA::TEST::ParsedT> all = NMEA::TEST::parseIndependently(sentence);
        if (all.size() != 1 || all[0].status != "ok") {
            ADD_FAILURE() << "not read: " << sentence;
            return {};
        }
        return all[0];
    }

    OWI::TEST::ClockT m_clock{WEEK, 100000};
    OWI::TEST::RunningSystemT m_running;
    QSC::CorvoSystemControllerC& m_system = m_running.system;
    SubControllerContainerC& m_container = m_running.container;
    std::unique_ptr<PtyPortT> m_line;
};

using UserDefinedSentenceTest = PositionSentencesTest;

// The firmware's current time in UTC as "YYYYMMDDhhmmss.hh" (ordered as text).
std::string utcNow()
{
    BSS::TIM::YmdhmsC now = BSS::TIM::YmdhmsC::getCurrentTime();
    now.toTimeBase(BSS::TIM::TB_UTC);
    char text[32];
    std::snprintf(text, sizeof text, "%04u%02u%02u%02u%02u%02u.%02u", unsigned(now.year), unsigned(now.month),
                  unsigned(now.day), unsigned(now.hour), unsigned(now.minute), unsigned(now.second),
                  unsigned(now.hundredths));
    return text;
}

UsrRequestT definition(uint8_t framing)
{
    UsrRequestT d;
    d.number = 7;
    d.rate = 4;
    d.factors[0] = 2.0f;                                     // height
    d.factors[1] = static_cast<float>(1.0 / RADIANS_PER_DEGREE); // angle: degrees
    d.factors[2] = 99.0f;
    d.framing = framing;
    return d;
}

TEST_F(UserDefinedSentenceTest, ReportsTheScaledPositionTimeSatellitesAndDops)
{
    // No position yet: nothing goes out, and a one-shot request says so.
    MsgUserDefinedC sentence(false, 147, 4, &port(), definition(1), true);
    EXPECT_EQ(CPI::RC_NA, sentence.request(0, 0));
    UsrRequestT once = definition(1);
    once.rate = RATE_ONCE;
    EXPECT_EQ(RESULT_NOT_AVAILABLE, port().getMessageTable().setUserDefinedOutput(once));
    EXPECT_EQ(std::vector<std::string>{}, linesSent());

    const PointT point;
    deliver(point);
    const std::string before = utcNow();
    ASSERT_EQ(CPI::RC_OK, sentence.request(0, 0));
    const std::string after = utcNow();
    const std::vector<std::string> lines = linesSent();
    ASSERT_EQ(1u, lines.size());
    const NMEA::TEST::ParsedT p = parsed(lines[0]);
    EXPECT_EQ("U07", p.at("d1"));
    // Radians times the definition's angle factor, a float.
    const double angle = definition(1).factors[1];
    EXPECT_NEAR(point.latitude * RADIANS_PER_DEGREE * angle, p.number("d2"), 1e-9);
    EXPECT_NEAR(point.longitude * RADIANS_PER_DEGREE * angle, p.number("d3"), 1e-9);
    EXPECT_NEAR(2.0 * point.height, p.number("d4"), 1e-4);
    // The time of the request, in UTC.
    char printed[64];
    std::snprintf(printed, sizeof printed, "%04u%02u%02u%02u%02u%05.2f", unsigned(std::stoul(p.at("d5"))),
                  unsigned(std::stoul(p.at("d6"))), unsigned(std::stoul(p.at("d7"))),
                  unsigned(std::stoul(p.at("d8"))), unsigned(std::stoul(p.at("d9"))), p.number("d10"));
    EXPECT_LE(before, printed);
    EXPECT_GE(after, printed);
    EXPECT_EQ("6", p.at("d11")); // satellites used
    // GDOP and PDOP from the engine's HDOP 0.9, VDOP 1.5 and TDOP 0.8.
    EXPECT_EQ("1.9", p.at("d12"));
    EXPECT_EQ("1.7", p.at("d13"));
}

TEST_F(UserDefinedSentenceTest, WithoutTheWholeFramingOnlyTheBodyAndTheChecksumGoOut)
{
    deliver(PointT());
    MsgUserDefinedC whole(false, 147, 4, &port(), definition(1), true);
    MsgUserDefinedC bodyOnly(false, 147, 4, &port(), definition(0), true);
    ASSERT_EQ(CPI::RC_OK, whole.request(0, 0));
    ASSERT_EQ(CPI::RC_OK, bodyOnly.request(0, 0));
    const std::vector<std::string> lines = linesSent();
    ASSERT_EQ(2u, lines.size());
    const std::string header = "$PKVAR,U07,";
    ASSERT_EQ(0u, lines[0].rfind(header, 0)) << lines[0];
    EXPECT_EQ("ok", NMEA::TEST::parseIndependently(lines[0]).at(0).status);
    ASSERT_NE('$', lines[1].at(0)) << lines[1];
    // The checksum still covers the whole sentence: with the header put back it reads.
    EXPECT_EQ("ok", NMEA::TEST::parseIndependently(header + lines[1]).at(0).status) << lines[1];
}

TEST_F(UserDefinedSentenceTest, APositionThatCannotBeUsedLeavesItsFieldsEmpty)
{
    PointT point;
    point.kind = NO_SOLUTION_CLASS;
    deliver(point);
    MsgUserDefinedC sentence(false, 147, 4, &port(), definition(1), true);
    ASSERT_EQ(CPI::RC_OK, sentence.request(0, 0));
    const std::vector<std::string> lines = linesSent();
    ASSERT_EQ(1u, lines.size());
    EXPECT_EQ(0u, lines[0].rfind("$PKVAR,U07,,,,,,,,,,6,1.9,1.7*", 0)) << lines[0];
    EXPECT_EQ("ok", NMEA::TEST::parseIndependently(lines[0]).at(0).status);
}

using GatewayCycleTest = PositionSentencesTest;

// What one step of the cycle sent: "GGA", "110" and "120" in order.
std::string kinds(const std::vector<std::string>& lines)
{
    std::string out;
    for (const std::string& line : lines) {
        out += out.empty() ? "" : " ";
        out += line.rfind("$PGPPADV,", 0) == 0 ? line.substr(9, 3) : line.substr(3, 3);
    }
    return out;
}

TEST_F(GatewayCycleTest, TheTableKeepsTheGroupInItsSlotAtOneSecond)
{
    MessageTableC& table = port().getMessageTable();
    table.addGatewayAdv();
    const MsgBaseC* group = table.getMessage(MessageTableC::GATEWAY_ADV_SLOT);
    ASSERT_NE(nullptr, dynamic_cast<const NMEA::MsgAdvC*>(group));
    EXPECT_EQ(152, group->getMsgId());
    EXPECT_EQ(4, group->getRate());
    EXPECT_TRUE(table.getOutputTimer().getQueue().contains(group));

    // A new rate sets both ADV sentences to 3 s; the group keeps its second.
    NMEA::MsgAdvC direct(152, 4, &port(), true);
    direct.setRate(9);
    EXPECT_EQ(4, direct.getRate());
    EXPECT_EQ(6, direct.getPositionSentence().getRate());
    EXPECT_EQ(6, direct.getSatelliteSentence().getRate());
}

TEST_F(GatewayCycleTest, ThePositionGoesOutForcedEveryFiveStepsAndWhenTheRoverMoves)
{
    struct CaseT {
        const char* name;
        float planeQuality;
        double stepDegrees; // northward move per step
        std::vector<std::string> expected;
    };
    // Steps 0..11 of a cycle; no satellite in view, so no "120".
    const std::vector<std::string> still = {"GGA", "", "110", "", "", "GGA", "", "110", "", "", "GGA", ""};
    const CaseT cases[] = {
        {"standing, 0.4 m", 0.3f, 0.0, still},
        {"standing, 12.7 m: never", 9.0f, 0.0, {"GGA", "", "", "", "", "GGA", "", "", "", "", "GGA", ""}},
        // About 22 m a step: after the first one every step reports.
        {"moving, 0.4 m", 0.3f, 0.0002,
         {"GGA", "", "110", "110", "110", "GGA 110", "110", "110", "110", "110", "GGA 110", "110"}},
    };
    uint32_t ms = 200000;
    for (const CaseT& c : cases) {
        SCOPED_TRACE(c.name);
        NMEA::MsgAdvC group(152, 4, &port(), true);
        PointT point;
        point.setPlaneQuality(c.planeQuality);
        for (size_t step = 0; step < c.expected.size(); ++step) {
            point.ms = ms += 1000;
            point.latitude += c.stepDegrees;
            deliver(point);
            EXPECT_EQ(CPI::RC_OK, group.request(0, 0));
            EXPECT_EQ(c.expected[step], kinds(linesSent())) << "step " << step;
        }
    }
}

TEST_F(GatewayCycleTest, TheSentencesCarryDegreesAsAnIndependentReaderReadsThem)
{
    const PointT point;
    deliver(point);
    NMEA::MsgAdvC group(152, 4, &port(), true);
    for (int step = 0; step < 3; ++step) {
        group.request(0, 0);
    }
    const std::vector<std::string> lines = linesSent();
    ASSERT_EQ(2u, lines.size()); // the GGA of step 0 and the forced position of step 2
    const NMEA::TEST::ParsedT gga = parsed(lines[0]);
    EXPECT_NEAR(point.latitude, gga.number("latitude"), 2e-9);
    const NMEA::TEST::ParsedT adv = parsed(lines[1]);
    EXPECT_EQ("110", adv.at("d1"));
    EXPECT_EQ("47.4053421", adv.at("d2"));
    EXPECT_EQ("8.5112093", adv.at("d3"));
    EXPECT_EQ("545.400", adv.at("d4")); // no local system: the WGS84 height

    SatelliteVisibilityRecT satellites;
    satellites.count = 2;
    satellites.entry[0].satellite = 5;
    satellites.entry[0].elevationDegrees = 42.25f;
    satellites.entry[0].azimuthDegrees = 180.0f;
    satellites.entry[1].satellite = 17;
    satellites.entry[1].elevationDegrees = 7.5f;
    satellites.entry[1].azimuthDegrees = 359.75f;
    ASSERT_NE(0, NMEA::encodeADV120(port().getTextEncoder(), satellites));
    const std::vector<std::string> sent = linesSent();
    ASSERT_EQ(1u, sent.size());
    EXPECT_EQ(0u, sent[0].rfind("$PGPPADV,120,05,42.2500,180.0000,17,7.5000,359.7500*", 0)) << sent[0];
    EXPECT_EQ("ok", NMEA::TEST::parseIndependently(sent[0]).at(0).status);
}

} // namespace
} // namespace OWI::TEST
