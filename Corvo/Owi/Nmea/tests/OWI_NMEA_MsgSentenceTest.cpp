// The NMEA sentence classes on a port, with recorded positions handed to the
// status controller the way the position engine hands them over: what each
// sentence reports (read back by pynmea2), when it is due (rate, new
// position, survey events), the quality limit and the output delay.
#include "Bss/Bss_Tim/BSS_TIM_Ymdhms.h"
#include "Bss/Bss_Tsk/BSS_TSK_Subject.h"
#include "Bss/Bss_Tsk/tests/TestTaskManager.h"
#include "Owi/Nmea/OWI_NMEA_MsgGGA.h"
#include "Owi/Nmea/OWI_NMEA_MsgStandard.h"
#include "Owi/Nmea/OWI_NMEA_MsgSurvey.h"
#include "Owi/Nmea/OWI_NMEA_PositionSource.h"
#include "Owi/OWI_SubController.h"
#include "Owi/OWI_SubControllerContainer.h"
#include "Owi/tests/OwiTestSupport.h"
#include "Owi/tests/OwiRunningSystem.h"
#include "OWI_NMEA_MsgTestSupport.h"
#include "Pos/Pos_Ctl/POS_CTL_PosRequests.h"
#include "Pos/Pos_Ctl/POS_SAT_SatelliteStore.h"
#include "Pos/Pos_Ctl/tests/EngineHarness.h"
#include "Qcf/QCF_NmeaOutConfig.h"
#include "Qsc/QSC_CorvoSystemController.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace OWI::NMEA {
namespace {

// Positions and course are compared in degrees, while the satellite table takes radians, so both
// directions of the conversion use this factor.
constexpr double MSG_SENTENCE_RADIANS_PER_DEGREE = 0.017453292519943295;
// The clock, the delivered epochs and utcText() share this week, so a bare millisecond value is
// enough to name a time in these tests.
constexpr unsigned short WEEK = 2100;
constexpr unsigned char MSG_ID = 160;
// A rate code, not a number of seconds. It gives an interval of 1000 ms, which the delay cases and
// the new-position test count on.
constexpr unsigned char RATE_1S = 4;
// Solution bits of the engine's points.
constexpr uint8_t SOL_CODE_DIFF = 0x02;
constexpr uint8_t SOL_FLOAT = 0x04;
constexpr uint8_t SOL_FIXED = 0x08;

// The engine's position of these tests: 0.02 m on each plane axis, moving
// 5 m/s, satellites 3, 7, 12, 21 and 30 on L1, four of them on L2.
struct PointT : OWI::TEST::EnginePointT {
    PointT()
    {
        setPlaneQuality(0.02f);
        withVelocity = true;
        // A 3-4-5 triangle: 3 m/s north and 4 m/s east give exactly 5 m/s, or 18 km/h, so the VTG
        // values can be worked out by hand.
        velocity = POS_VELOCITY{3.0f, 4.0f, 0.0f};
        satellitesUsed = 5;
        // Bit n - 1 stands for satellite n, so 1u << 2 is satellite 3. The number of bits set here
        // has to agree with satellitesUsed.
        maskL1 = (1u << 2) | (1u << 6) | (1u << 11) | (1u << 20) | (1u << 29);
        maskL2 = (1u << 2) | (1u << 6) | (1u << 11) | (1u << 20);
    }
};

// The UTC time of day of a GPS time as pynmea2 prints it.
std::string utcText(uint32_t ms)
{
    // GPS time runs ahead of UTC by the leap seconds, 18 s in this week. 100000 ms is 00:01:40 in
    // GPS time and becomes 00:01:22 here.
    BSS::TIM::YmdhmsC t{BSS::TIM::GpsC(WEEK, ms)};
    t.toTimeBase(BSS::TIM::TB_UTC);
    char text[32];
    std::snprintf(text, sizeof text, "%02u:%02u:%02u%s", t.hour, t.minute, t.second,
                  t.hundredths == 0 ? "" : ".000000");
    return text;
}

// Builds one configuration entry. Trigger 0 sends at the rate, 1 on new positions and 2 on survey
// events. The delay is in milliseconds. Quality kinds 1, 2 and 3 check the horizontal, height and
// 3D quality against the limit in metres, and the default 0 checks nothing. The sentence type is
// left for the caller to set.
QCF::NmeaMessageCfgT configEntry(uint8_t trigger, uint32_t delay, uint8_t qualityKind = 0, float limit = 0.0f,
                                 uint8_t eventKind = 0)
{
    QCF::NmeaMessageCfgT entry;
    entry.use = true;
    entry.outputTrigger = trigger;
    entry.pointType = eventKind;
    entry.outputDelay = delay;
    entry.coordQualityControl = qualityKind;
    entry.maxCoordQuality = limit;
    return entry;
}

// A survey log's event source: a subject and the position of the last event.
class EventSourceC : public EventPositionSourceI {
public:
    // Hands out the address of a member, so this object has to outlive whatever observes the
    // subject.
    BSS::TSK::SubjectC* getSubject() override { return &m_subject; }
    // Copies position and measurements under one lock, so a reader on another thread gets a
    // matching pair. On failure both outputs stay untouched.
    long readEventPosition(unsigned char slot, POS::PositionC* position, POS::GPSMeasDataC* meas) override
    {
        std::lock_guard lock(m_mutex);
        // Two conditions give the same error: a slot other than the survey slot, and a source that
        // was never given a position.
        if (slot != SURVEY_SLOT || !m_held) {
            return 0x200001A;
        }
        *position = m_position;
        *meas = m_meas;
        return 0;
    }
    // Stores the pair without announcing it. Call it before notify(), so that a sentence answering
    // the event finds the position. Nothing clears m_held again, and a later call replaces the
    // pair.
    void hold(const POS::PositionC& position, const POS::GPSMeasDataC& meas)
    {
        std::lock_guard lock(m_mutex);
        m_position = position;
        m_meas = meas;
        m_held = true;
    }
    // Takes no lock on purpose of the read path: an observer may call readEventPosition() from
    // inside its update, and m_mutex cannot be locked twice by one thread.
    void notify(unsigned short event) { m_subject.notify(event, 0); }

private:
    // Guards the held position, the measurements and m_held, but not the subject.
    std::mutex m_mutex;
    BSS::TSK::SubjectC m_subject;
    POS::PositionC m_position;
    POS::GPSMeasDataC m_meas;
    bool m_held = false;
};

// Runs the system controller and one output port with real tasks, and captures what the port
// writes. A test delivers a position, lets a sentence be requested or triggered, and takes the
// text through sent() or awaitWritten().
class OwiNmeaSentenceTest : public testing::Test {
protected:
    OwiNmeaSentenceTest()
    {
        m_port.init(BSS::TSK::StartModeT{});
        m_port.start(BSS::TSK::StartModeT{});
    }
    ~OwiNmeaSentenceTest() override
    {
        // The wait stands between stop and cleanup so that nothing is torn down while the port
        // task may still be running. It is bounded, so a task that hangs shows up as a failed
        // expectation.
        m_port.stop(BSS::TSK::StopModeT{});
        EXPECT_TRUE(m_port.waitForStop(TestSupport::HANG_BOUND_MS));
        m_port.cleanup(BSS::TSK::StopModeT{});
    }

    // A position as the engine delivers it, with the firmware clock at its
    // epoch; returns once the status controller and the port worked it off.
    void deliver(const PointT& point)
    {
        // The clock is moved before the position is handed over, so that whatever works on the
        // position already sees the matching current time.
        BSS::TIM::GpsC(WEEK, point.ms).makeToCurrentTime();
        POS::CTL::deliverPeriodic(enginePoint(point));
        settle();
    }
    // Waits for work in flight to be done. A failed assertion leaves only this helper, and the
    // calling test goes on.
    void settle()
    {
        // The system task comes first because its work on a position can give the port task more
        // to do. With the barriers swapped, the port could be passed before that work reached it.
        ASSERT_TRUE(m_barrier.pass(m_system.getTask()));
        ASSERT_TRUE(m_barrier.pass(m_port.getPortTask()));
    }
    // The sentences written since the last call, read by pynmea2.
    std::vector<TEST::ParsedT> sent()
    {
        // Taking empties the writer, so each call sees only the sentences since the one before.
        // Without text the reader is not run at all.
        const std::string text = m_writer.take();
        return text.empty() ? std::vector<TEST::ParsedT>() : TEST::parseIndependently(text);
    }
    // Waits until the port wrote something and takes it; the test fails
    // when the port never does.
    std::string awaitWritten()
    {
        // Looks with text(), which leaves the output in place, and takes it afterwards. It returns
        // at the first output seen, so later sentences need another take.
        EXPECT_TRUE(TestSupport::eventually([this] { return !m_writer.text().empty(); })) << "the port wrote nothing";
        return m_writer.take();
    }

    // Declared before the running system, so the clock is set when the system starts and is let go
    // after it.
    OWI::TEST::ClockT m_clock{WEEK, 100000};
    OWI::TEST::RunningSystemT m_running;
    QSC::CorvoSystemControllerC& m_system = m_running.system;
    SubControllerContainerC& m_container = m_running.container;
    TEST::CaptureWriterC m_writer;
    // Built from the container and the writer, so it is declared after both and destroyed before
    // them.
    SubControllerC m_port{m_container, nullptr, m_writer, 1};
    PosTest::BarrierC m_barrier;
};

TEST_F(OwiNmeaSentenceTest, EverySentenceReportsThePositionThePortsIndependentReaderReadsBack)
{
    const PointT point;
    deliver(point);
    // The order of this list fixes the indexes into the parsed sentences further down. A sentence
    // inserted in the middle shifts all the checks after it.
    std::vector<std::unique_ptr<MsgBaseC>> sentences;
    sentences.push_back(std::make_unique<MsgGGAC>(MSG_ID, RATE_1S, &m_port, true));
    sentences.push_back(std::make_unique<MsgGLLC>(MSG_ID, RATE_1S, &m_port, true));
    sentences.push_back(std::make_unique<MsgGNSC>(MSG_ID, RATE_1S, &m_port, true));
    sentences.push_back(std::make_unique<MsgVTGC>(MSG_ID, RATE_1S, &m_port, true));
    sentences.push_back(std::make_unique<MsgGSAC>(MSG_ID, RATE_1S, &m_port, true));
    sentences.push_back(std::make_unique<MsgGGKC>(MSG_ID, RATE_1S, &m_port, true, true));
    sentences.push_back(std::make_unique<MsgGGQC>(MSG_ID, RATE_1S, &m_port, true));
    sentences.push_back(std::make_unique<MsgZDAC>(MSG_ID, RATE_1S, &m_port, true));
    for (auto& sentence : sentences) {
        // A plain request writes within the call, on the test's own thread, so sent() can follow
        // without settle().
        sentence->request(0, 0);
    }
    const std::vector<TEST::ParsedT> parsed = sent();
    // Stops the test before the fixed indexes below could reach past the end.
    ASSERT_EQ(sentences.size(), parsed.size());
    for (const TEST::ParsedT& p : parsed) {
        ASSERT_NE("error", p.status) << p.type;
    }
    const std::string time = utcText(point.ms);
    // Printed with 7 decimals of minutes: 1/600000000 of a degree.
    constexpr double ANGLE = 2e-9;

    const TEST::ParsedT& gga = parsed[0];
    EXPECT_EQ("GGA", gga.type);
    EXPECT_NEAR(point.latitude, gga.number("latitude"), ANGLE);
    EXPECT_NEAR(point.longitude, gga.number("longitude"), ANGLE);
    EXPECT_EQ(time, gga.at("time"));
    EXPECT_EQ("4", gga.at("gps_qual"));
    EXPECT_EQ("05", gga.at("num_sats"));
    EXPECT_NEAR(0.9, gga.number("horizontal_dil"), 1e-9);
    // The tolerance is half a unit of the third decimal, as much as rounding to millimetres can
    // change.
    EXPECT_NEAR(point.height, gga.number("altitude"), 5e-4);
    EXPECT_STREQ("GP", static_cast<MsgGGAC&>(*sentences[0]).getTalker());

    const TEST::ParsedT& gll = parsed[1];
    EXPECT_NEAR(point.latitude, gll.number("latitude"), ANGLE);
    EXPECT_NEAR(point.longitude, gll.number("longitude"), ANGLE);
    EXPECT_EQ(time, gll.at("time"));
    EXPECT_EQ("A", gll.at("status"));
    // GLL shows D for a fixed as well as for a float solution. Only GNS tells them apart, with R
    // for fixed and D for float.
    EXPECT_EQ("D", gll.at("faa_mode"));

    const TEST::ParsedT& gns = parsed[2];
    EXPECT_NEAR(point.latitude, gns.number("latitude"), ANGLE);
    EXPECT_EQ("R", gns.at("mode_indicator"));
    EXPECT_EQ("05", gns.at("num_sats"));
    EXPECT_NEAR(point.height, gns.number("altitude"), 5e-4);

    // 5 m/s at atan2(4, 3) east of north.
    const TEST::ParsedT& vtg = parsed[3];
    // 5 m/s is 18000 m in an hour, and divided by 1852 m per nautical mile that is about 9.719
    // knots.
    EXPECT_NEAR(5.0 * 3600.0 / 1852.0, vtg.number("spd_over_grnd_kts"), 5e-4);
    EXPECT_NEAR(18.0, vtg.number("spd_over_grnd_kmph"), 5e-4);
    // The course is counted clockwise from north, so east is the first argument: atan2(4, 3) is
    // about 53.13 degrees.
    EXPECT_NEAR(std::atan2(4.0, 3.0) / MSG_SENTENCE_RADIANS_PER_DEGREE, vtg.number("true_track"), 5e-4);
    EXPECT_EQ("D", vtg.at("faa_mode"));

    const TEST::ParsedT& gsa = parsed[4];
    EXPECT_EQ("3", gsa.at("mode_fix_type"));
    // GSA has twelve satellite fields. The five satellites come first in ascending order and the
    // other seven stay empty, but present.
    const std::vector<std::string> used = {"03", "07", "12", "21", "30", "", "", "", "", "", "", ""};
    for (size_t i = 0; i < used.size(); ++i) {
        // The reader's keys have two digits: index 8 gives sv_id09 and index 9 gives sv_id10.
        const std::string key = (i < 9 ? "sv_id0" : "sv_id") + std::to_string(i + 1);
        EXPECT_EQ(used[i], gsa.at(key)) << key;
    }
    // PDOP combines HDOP 0.9 and VDOP 1.5: the root of 3.06 is about 1.749. The tolerance lets a
    // value rounded to one decimal pass, as 1.7 is 0.049 away.
    EXPECT_NEAR(std::sqrt(0.81 + 2.25), gsa.number("pdop"), 0.05);
    EXPECT_NEAR(0.9, gsa.number("hdop"), 1e-9);
    EXPECT_NEAR(1.5, gsa.number("vdop"), 1e-9);

    const TEST::ParsedT& ggk = parsed[5];
    EXPECT_EQ("ok", ggk.status);
    EXPECT_EQ("GGK", ggk.at("type"));
    EXPECT_NEAR(point.latitude, ggk.number("latitude"), ANGLE);
    // GGK has its own quality scale: the fixed solution that GGA reports as 4 is 3 here.
    EXPECT_EQ("3", ggk.at("quality"));
    EXPECT_EQ("EHT545.400", ggk.at("height"));

    const TEST::ParsedT& ggq = parsed[6];
    // The reader has no field names for this sentence, so its fields are addressed by position, f7
    // being the quality.
    EXPECT_EQ("raw", ggq.status);
    EXPECT_EQ("GGQ", ggq.type);
    EXPECT_EQ("3", ggq.at("f7"));
    EXPECT_EQ("05", ggq.at("f8"));
    // The three-dimensional quality of 0.02 m horizontally and 0.02 m in height.
    EXPECT_NEAR(std::sqrt(2.0) * 0.02, ggq.number("f9"), 5e-4);

    // ZDA tells the firmware clock's date, in the zone of UTC.
    const TEST::ParsedT& zda = parsed[7];
    // deliver() set this clock to the start of GPS week 2100, so the year is 2020 whatever the
    // host's date is.
    BSS::TIM::YmdhmsC today = BSS::TIM::YmdhmsC::getCurrentTime();
    today.toTimeBase(BSS::TIM::TB_UTC);
    EXPECT_EQ(std::to_string(today.year), zda.at("year"));
    EXPECT_EQ("00", zda.at("local_zone"));
    EXPECT_EQ("00", zda.at("local_zone_minutes"));
}

// One solution and what four sentences make of it. The ptnl flag selects the GGK header, which
// also changes its quality value and the way the reader names its fields.
struct QualityCaseT {
    const char* name;
    uint8_t solution;
    bool ptnl;
    uint32_t gga;
    uint32_t ggk;
    const char* gllMode;
    const char* gnsMode;
};

TEST_F(OwiNmeaSentenceTest, QualityAndModesFollowTheSolution)
{
    // GGA and GGK number the solutions differently. Float is 2 in GGA and in the plain GGK, but 4
    // in the GGK with the PTNL header. Code differential and stand-alone give the same values
    // throughout.
    const QualityCaseT cases[] = {
        {"fixed", SOL_FIXED, false, 4, 3, "D", "R"},
        {"float", SOL_FLOAT, false, 2, 2, "D", "D"},
        {"float with the PTNL header", SOL_FLOAT, true, 2, 4, "D", "D"},
        {"code differential", SOL_CODE_DIFF, false, 1, 1, "A", "A"},
        {"stand-alone", 0, false, 1, 1, "A", "A"},
    };
    for (const QualityCaseT& c : cases) {
        PointT point;
        point.solution = c.solution;
        deliver(point);
        MsgGGAC gga(MSG_ID, RATE_1S, &m_port, true);
        MsgGGKC ggk(MSG_ID, RATE_1S, &m_port, true, c.ptnl);
        MsgGLLC gll(MSG_ID, RATE_1S, &m_port, true);
        MsgGNSC gns(MSG_ID, RATE_1S, &m_port, true);
        // The order of this list is the order of the parsed sentences checked below.
        for (MsgBaseC* sentence : std::initializer_list<MsgBaseC*>{&gga, &ggk, &gll, &gns}) {
            sentence->request(0, 0);
        }
        const std::vector<TEST::ParsedT> parsed = sent();
        ASSERT_EQ(4u, parsed.size()) << c.name;
        EXPECT_EQ(std::to_string(c.gga), parsed[0].at("gps_qual")) << c.name;
        // With the PTNL header the reader knows the sentence and names the field. Without it the
        // same value is found by position, as f7.
        EXPECT_EQ(std::to_string(c.ggk), c.ptnl ? parsed[1].at("quality") : parsed[1].at("f7")) << c.name;
        EXPECT_EQ(c.gllMode, parsed[2].at("faa_mode")) << c.name;
        EXPECT_EQ(c.gnsMode, parsed[3].at("mode_indicator")) << c.name;
    }
}

// No position is delivered here, so the sentences meet a system that has none. They are still
// sent, with empty fields and their marks for no fix.
TEST_F(OwiNmeaSentenceTest, WithoutAnyPositionTheEmptyFormsAreSent)
{
    MsgGGAC gga(MSG_ID, RATE_1S, &m_port, true);
    MsgGSAC gsa(MSG_ID, RATE_1S, &m_port, true);
    MsgVTGC vtg(MSG_ID, RATE_1S, &m_port, true);
    MsgLLQC llq(MSG_ID, RATE_1S, &m_port, true);
    for (MsgBaseC* sentence : std::initializer_list<MsgBaseC*>{&gga, &gsa, &vtg, &llq}) {
        sentence->request(0, 0);
    }
    const std::string text = m_writer.take();
    // Compares the first sentence whole, with checksum and line end. If no line end was written,
    // find() gives npos, adding 1 wraps to 0, and the empty text fails the comparison.
    EXPECT_EQ("$GPGGA,,,,,,0,,,,,,,,*66\r\n", text.substr(0, text.find('\n') + 1));
    // This and the next two patterns stop at the asterisk. The checksums after it are left to the
    // independent reader below.
    EXPECT_NE(std::string::npos, text.find("$GPGSA,A,1,,,,,,,,,,,,,,,*"));
    EXPECT_NE(std::string::npos, text.find("$GPVTG,,,,,,,,,N*"));
    EXPECT_NE(std::string::npos, text.find("$GPLLQ,,,,,,,0,,,,*"));
    for (const TEST::ParsedT& p : TEST::parseIndependently(text)) {
        EXPECT_NE("error", p.status) << p.type;
    }
}

// What the configuration's entry makes of a GGA, and what one request with
// a position of 0.05 m horizontal quality sends: nothing, the position
// (quality 4) or the empty form (quality 0: an event trigger without an
// event position).
struct TriggerCaseT {
    const char* name;
    QCF::NmeaMessageCfgT entry;
    MsgNMEAPositionBaseC::TriggerT trigger;
    unsigned char eventFilter;
    const char* quality; // null: nothing sent
};

TEST_F(OwiNmeaSentenceTest, ConfiguredTriggersQualityLimitsAndDelaysAsATable)
{
    using BaseT = MsgNMEAPositionBaseC;
    // The limits are set against 0.05 m in plane and height: 0.03 and 0.04 stop the sentence, 0.10
    // lets it through, and the 3D value of about 0.071 m stays within 0.08. The interval is 1000
    // ms, so a delay of 300 is kept as a timed output while 1000 turns the trigger into a plain
    // one. Event kind 7 is no known filter and becomes 0, any event.
    const TriggerCaseT cases[] = {
        {"at the rate", configEntry(0, 0), BaseT::TRIGGER_TIMED, 0, "4"},
        {"delay shorter than the interval", configEntry(0, 300), BaseT::TRIGGER_TIMED, 0, "4"},
        {"delay of the whole interval: no delay", configEntry(0, 1000), BaseT::TRIGGER_PLAIN, 0, "4"},
        {"on new positions", configEntry(1, 0), BaseT::TRIGGER_NEW_POSITION, 0, "4"},
        {"on survey events, stored points only", configEntry(2, 0, 0, 0.0f, 1), BaseT::TRIGGER_EVENT, 1, nullptr},
        {"on survey events, any event", configEntry(2, 0, 0, 0.0f, 7), BaseT::TRIGGER_EVENT, 0, "0"},
        {"unknown trigger kind", configEntry(9, 0), BaseT::TRIGGER_PLAIN, 0, "4"},
        {"horizontal quality over the limit", configEntry(0, 0, 1, 0.03f), BaseT::TRIGGER_TIMED, 0, nullptr},
        {"horizontal quality within the limit", configEntry(0, 0, 1, 0.10f), BaseT::TRIGGER_TIMED, 0, "4"},
        {"height quality over the limit", configEntry(0, 0, 2, 0.04f), BaseT::TRIGGER_TIMED, 0, nullptr},
        {"3D quality within the limit", configEntry(0, 0, 3, 0.08f), BaseT::TRIGGER_TIMED, 0, "4"},
        {"unknown quality kind: no check", configEntry(0, 0, 5, 0.001f), BaseT::TRIGGER_TIMED, 0, "4"},
    };
    PointT point;
    point.setPlaneQuality(0.05f);
    for (const TriggerCaseT& c : cases) {
        deliver(point);
        // Made after the delivery above, so that this position does not already trigger the case
        // that follows new positions.
        MsgGGAC gga(MSG_ID, RATE_1S, &m_port, c.entry, "GP");
        EXPECT_EQ(c.trigger, gga.getTrigger()) << c.name;
        EXPECT_EQ(c.eventFilter, gga.getEventFilter()) << c.name;
        // The configured delay is reported unchanged, also where it is not applied. For the delay
        // of 1000 ms only the trigger shows that there is none.
        EXPECT_EQ(c.entry.outputDelay, gga.getOutputDelay()) << c.name;
        PointT epoch = point;
        // This case is not requested by hand: the delivery itself has to bring the sentence out.
        if (gga.getTrigger() == BaseT::TRIGGER_NEW_POSITION) {
            // The position of the next output time: the subject runs the
            // request on the port task.
            epoch.ms = gga.getNextOutputMs();
            deliver(epoch);
        } else {
            // The port task held: a delayed output cannot go out yet.
            PosTest::GateC gate;
            // With the port task held, text that appears can only come from the request call
            // itself. This separates immediate from delayed output without measuring time.
            ASSERT_TRUE(gate.close(m_port.getPortTask()));
            gga.request(0, 0);
            // Looked at before the gate opens, since afterwards the port task could have added a
            // delayed sentence. text() leaves the output for the check below.
            const bool atOnce = !m_writer.text().empty();
            // Has to come before settle(), whose barrier goes through the port task and could not
            // pass while the task is held.
            gate.open();
            settle();
            // True only for the row with 300 ms. The row with 1000 ms has a delay too, but its
            // trigger is plain.
            const bool delayed = c.trigger == BaseT::TRIGGER_TIMED && c.entry.outputDelay != 0;
            EXPECT_EQ(c.quality != nullptr && !delayed, atOnce) << c.name << ": sent within the request";
        }
        // A delayed sentence may still be outstanding after settle(), so an expected one is waited
        // for. Where none is expected, the text is taken as it stands.
        const std::string text = c.quality != nullptr ? awaitWritten() : m_writer.take();
        if (c.quality == nullptr) {
            EXPECT_EQ("", text) << c.name;
            continue;
        }
        const std::vector<TEST::ParsedT> parsed = TEST::parseIndependently(text);
        ASSERT_EQ(1u, parsed.size()) << c.name << ": " << text;
        EXPECT_EQ(c.quality, parsed[0].at("gps_qual")) << c.name;
        // The empty form carries quality 0 and no time, so there is nothing to compare.
        if (std::string(c.quality) != "0") {
            EXPECT_EQ(utcText(epoch.ms), parsed[0].at("time")) << c.name;
        }
    }
}

TEST_F(OwiNmeaSentenceTest, OnNewPositionsTheSentenceIsDueOncePerIntervalOfTheEpochs)
{
    // Made while the clock stands at second 100, so the first output time is second 101.
    MsgGGAC gga(MSG_ID, RATE_1S, &m_port, configEntry(1, 0), "GP");
    // Positions at 10 Hz over three seconds from second 100.
    std::vector<std::string> times;
    for (uint32_t ms = 100000; ms < 103000; ms += 100) {
        PointT point;
        point.ms = ms;
        deliver(point);
        for (const TEST::ParsedT& p : sent()) {
            times.push_back(p.at("time"));
        }
    }
    // Of the 30 epochs only two meet an output time. Second 100 is not sent, and second 103 lies
    // past the end of the loop.
    EXPECT_EQ((std::vector<std::string>{utcText(101000), utcText(102000)}), times);
}

TEST_F(OwiNmeaSentenceTest, EventTriggeredSentencesReportTheEventsPositionForTheEventsTheyFollow)
{
    EventSourceC events;
    m_container.setEventPositionSource(&events);
    deliver(PointT{});
    PointT atEvent;
    // Position and time both differ from the current ones, so a sentence that took the current
    // position would fail both checks below.
    atEvent.latitude = -33.5;
    atEvent.ms = 99000;
    POS::PositionC position;
    POS::GPSMeasDataC meas;
    {
        // The probe sends nothing. It only turns the delivered point into the position and
        // measurements that the event source has to hold.
        MsgGGAC probe(MSG_ID, RATE_1S, &m_port, true);
        deliver(atEvent);
        ASSERT_EQ(MsgNMEAPositionBaseC::SEND_POSITION, probe.getPosition(position, meas));
    }
    events.hold(position, meas);
    // Makes the ordinary point current again, so that the event's position is no longer the latest
    // one.
    deliver(PointT{});
    // Filter 2 answers only event value 0; GSV follows every event.
    MsgGGAC gga(MSG_ID, RATE_1S, &m_port, configEntry(2, 0, 0, 0.0f, 2), "GP");
    // Event 1 must be filtered out and event 0 answered, so exactly one sentence is expected after
    // both.
    for (unsigned short event : {1, 0}) {
        events.notify(event);
        settle();
    }
    const std::vector<TEST::ParsedT> parsed = sent();
    ASSERT_EQ(1u, parsed.size());
    EXPECT_NEAR(-33.5, parsed[0].number("latitude"), 2e-9);
    EXPECT_EQ(utcText(99000), parsed[0].at("time"));
    // The source is local to this test while the container lives on in the fixture, so the pointer
    // is taken back before the source goes.
    m_container.setEventPositionSource(nullptr);
}

TEST_F(OwiNmeaSentenceTest, ATalkerThatWouldBreakTheSentenceIsNotUsed)
{
    // A talker has to be two characters that cannot be mistaken for sentence syntax. The list has
    // a comma, an asterisk and a dollar sign, one text too short and one too long. For each the
    // sentence falls back to the derived talker.
    for (const char* talker : {"G,", "*P", "G", "$G", "GPS"}) {
        MsgGGAC gga(MSG_ID, RATE_1S, &m_port, configEntry(9, 0), talker);
        EXPECT_STREQ("GP", gga.getTalker()) << talker;
        EXPECT_TRUE(gga.isTalkerDerived()) << talker;
    }
    MsgGGAC configured(MSG_ID, RATE_1S, &m_port, configEntry(9, 0), "IN");
    EXPECT_STREQ("IN", configured.getTalker());
    EXPECT_FALSE(configured.isTalkerDerived());
}

TEST_F(OwiNmeaSentenceTest, RepliesReportTheirOwnPositionOnce)
{
    deliver(PointT{});
    POS::PositionC position;
    POS::GPSMeasDataC meas;
    {
        PointT other;
        other.latitude = 12.25;
        // A float solution gives quality 2, unlike the 4 of the current position, so the quality
        // also shows whose position a reply used.
        other.solution = SOL_FLOAT;
        MsgGGAC probe(MSG_ID, RATE_1S, &m_port, true);
        deliver(other);
        ASSERT_EQ(MsgNMEAPositionBaseC::SEND_POSITION, probe.getPosition(position, meas));
    }
    // The current position changes before the replies are made. They have to report the one passed
    // to their constructors.
    deliver(PointT{});
    MsgGGAReplyC gga(MSG_ID, 200, &m_port, position, meas);
    MsgLLKReplyC llk(MSG_ID, 200, &m_port, position, meas);
    gga.request(0, 0);
    llk.request(0, 0);
    const std::vector<TEST::ParsedT> parsed = sent();
    ASSERT_EQ(2u, parsed.size());
    EXPECT_NEAR(12.25, parsed[0].number("latitude"), 2e-9);
    EXPECT_EQ("2", parsed[0].at("gps_qual"));
    // No local coordinate system is active: the grid sentence has no position.
    EXPECT_EQ("raw", parsed[1].status);
    // Quality 0 and an empty coordinate field are the form without a position, although a valid
    // position was passed in.
    EXPECT_EQ("0", parsed[1].at("f7"));
    EXPECT_EQ("", parsed[1].at("f3"));
}

TEST_F(OwiNmeaSentenceTest, HoldLastPositionRepeatsTheSentPositionUntilTheReceiverMoved50Metres)
{
    // Metres north in degrees of latitude, near enough here.
    const auto north = [](double metres) { return PointT{}.latitude + metres / 111200.0; };
    struct StepT {
        const char* name;
        double latitude;
        double height;
        double reported; // latitude sent
    };
    const double start = PointT{}.latitude;
    // The distance counts from the held position, not from the step before: the fourth step is
    // only 30 m north of the third, but 60 m from the start. The third step stays held although
    // the height fell by 60 m.
    const StepT steps[] = {
        {"first position", start, 545.4, start},
        {"30 m north: held", north(30), 545.4, start},
        {"60 m down: held", north(30), 485.4, start},
        {"60 m north: given up", north(60), 545.4, north(60)},
        {"60 m up from there: given up", north(60), 605.4, north(60)},
    };
    // One sentence serves all steps, because the held position lives in it from one request to the
    // next.
    MsgGGAC gga(MSG_ID, RATE_1S, &m_port, true, true, false);
    for (const StepT& step : steps) {
        PointT point;
        point.latitude = step.latitude;
        point.height = step.height;
        deliver(point);
        gga.request(0, 0);
        const std::vector<TEST::ParsedT> parsed = sent();
        ASSERT_EQ(1u, parsed.size()) << step.name;
        EXPECT_NEAR(step.reported, parsed[0].number("latitude"), 2e-9) << step.name;
        EXPECT_EQ("05", parsed[0].at("num_sats")) << step.name << ": the satellites are current";
    }
}

TEST_F(OwiNmeaSentenceTest, GsvWithoutSatellitesInViewIsOneSentence)
{
    deliver(PointT{});
    MsgGSVC gsv(MSG_ID, RATE_1S, &m_port, true);
    gsv.request(0, 0);
    const std::vector<TEST::ParsedT> parsed = sent();
    ASSERT_EQ(1u, parsed.size());
    // With nothing in view GSV still goes out once, announcing one message and zero satellites.
    EXPECT_EQ("1", parsed[0].at("num_messages"));
    EXPECT_EQ("00", parsed[0].at("num_sv_in_view"));
}

TEST_F(OwiNmeaSentenceTest, GsvReportsTheEnginesSatellitesWithAzimuthsInAFullTurn)
{
    deliver(PointT{});
    // Satellite 5 just west of north (rounds up to a full turn), 9 in the south-east.
    POS_SAT_ELEV_AZIMUTH table[32]{};
    // Index 4 is satellite 5. Angles are rounded to whole degrees: 30.2 gives 30, and 359.7 gives
    // 360, which has to be written as 000.
    table[4] = {1, static_cast<float>(30.2 * MSG_SENTENCE_RADIANS_PER_DEGREE), static_cast<float>(359.7 * MSG_SENTENCE_RADIANS_PER_DEGREE), 0};
    // 61.6 rounds up to 62 and 134.4 down to 134, so cutting off the decimals would fail on the
    // elevation.
    table[8] = {1, static_cast<float>(61.6 * MSG_SENTENCE_RADIANS_PER_DEGREE), static_cast<float>(134.4 * MSG_SENTENCE_RADIANS_PER_DEGREE), 0};
    POS::SAT::setElevationTable(table);
    MsgGSVC gsv(MSG_ID, RATE_1S, &m_port, true);
    gsv.request(0, 0);
    const std::vector<TEST::ParsedT> parsed = sent();
    ASSERT_EQ(1u, parsed.size());
    const TEST::ParsedT& p = parsed[0];
    ASSERT_EQ("ok", p.status);
    // The zeroed entries of the table do not count as satellites in view. The two that do fit into
    // one sentence, which has room for four.
    EXPECT_EQ("02", p.at("num_sv_in_view"));
    EXPECT_EQ("05", p.at("sv_prn_num_1"));
    EXPECT_EQ("30", p.at("elevation_deg_1"));
    EXPECT_EQ("000", p.at("azimuth_1"));
    EXPECT_EQ("09", p.at("sv_prn_num_2"));
    EXPECT_EQ("62", p.at("elevation_deg_2"));
    EXPECT_EQ("134", p.at("azimuth_2"));
}

TEST_F(OwiNmeaSentenceTest, ThePortsMessageTableMakesRequestedAndConfiguredSentences)
{
    deliver(PointT{});
    MessageTableC& table = m_port.getMessageTable();
    // A one-shot GGK in the "$PTNL" form.
    ASSERT_EQ(RESULT_DONE, table.sendNmeaOnce(17));
    std::vector<TEST::ParsedT> parsed = sent();
    ASSERT_EQ(1u, parsed.size());
    EXPECT_EQ("ok", parsed[0].status);
    EXPECT_EQ("GGK", parsed[0].at("type"));

    // GGA every second until it is stopped; the port's output timer sends it.
    NmeaRequestT request = OWI::TEST::nmeaRequest("GGA", 5, RATE_1S);
    ASSERT_EQ(RESULT_DONE, table.configureNmeaOutput(request, false));
    std::string text = awaitWritten();
    // The same request with the rate turned off names the output to remove.
    request.rate = RATE_OFF;
    ASSERT_EQ(RESULT_DONE, table.removeNmeaOutput(request));
    // Lets the port finish a sentence it may have in hand, so that the take below gets it and none
    // is left over for the GSA part.
    settle();
    text += m_writer.take();
    parsed = TEST::parseIndependently(text);
    // How often the timer fired before the removal is open, so the test asks for at least one
    // sentence and checks each of them.
    ASSERT_FALSE(parsed.empty());
    for (const TEST::ParsedT& p : parsed) {
        EXPECT_EQ("GGA", p.type);
        EXPECT_EQ("4", p.at("gps_qual"));
    }

    // The configuration's GSA on new positions, with its own talker.
    QCF::NmeaMessageCfgT entry = configEntry(1, 0);
    // Type 7 selects GSA in the configuration's numbering.
    entry.type = 7;
    table.addConfiguredNmeaOutput(entry, "GN");
    PointT next;
    next.ms = 200000; // past any output time the sentence was given
    deliver(next);
    const std::string gsa = awaitWritten();
    // The first 26 characters run up to the comma after satellite 30: the configured talker, the
    // 3D fix and the five satellites.
    EXPECT_EQ("$GNGSA,A,3,03,07,12,21,30,", gsa.substr(0, 26));
    table.removeOutputs(MessageTableC::GROUP_NMEA);
}

} // namespace
} // namespace OWI::NMEA
