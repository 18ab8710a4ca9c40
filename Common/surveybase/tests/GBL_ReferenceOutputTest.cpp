// The receiver as a reference station, set up through the real-time pages
// only (page 228 with its reference options and data rates), on the
// running firmware that replays base 0759's own recording as its
// measurements, occupying 0759's mark: gpsd's gpsdecode reads from serial
// port 1 (a pseudo-terminal) the message types, the station id and the
// intervals the pages set, for RTCM v3 and for RTCM 1,2,18,19.
//
// The replay paces the receiver's clock: before each 10 s boundary of the
// recording's 30 s epochs a time stamp sets the clock a second short of it
// (the clock runs on from there with the wall clock), and the test waits
// for the coordinates the output sends there; then comes the next epoch,
// whose observations the test waits for.
#include "GblMeasuringScreen.h"
#include "GblScreenValues.h"
#include "IndependentTools.h"
#include "LinkFirmwareFixture.h"

#include "Api/ODM_DbTechnicalPoint.h"
#include "Bss/Bss_Tsk/tests/TaskBarrier.h"
#include "Cdv/Cdv_Mec/tests/EngineMessages.h"
#include "Pos/Pos_Cal/tests/RealBaseline.h"
#include "Pos/Pos_Ctl/POS_CTL_PosCtl.h"
#include "Pos/Pos_Ctl/tests/EngineHarness.h"
#include "Pos/Pos_Pcc/POS_PCC_NswCfg.h"
#include "Pos/Pos_Pcc/POS_PCC_Objects.h"
#include "Pos/Pos_Ref/POS_REF_Data.h"
#include "Qcf/QCF_RtmeConfig.h"
#include "Qmn/tests/ReplayLog.h"
#include "Qmn/tests/ReplayPeers.h"
#include "appframe/ABL_AppSystemInfo.h"
#include "appframe/ABL_FactoryContainer.h"
#include "appframe/ABL_JobHelper.h"
#include "appframe/ABL_TransactionManager.h"
#include "appframe/tests/AblJobFixture.h"
#include "appframe/tests/AblPointStore.h"
#include "uikit/GUI_AppMgnt.h"
#include "uikit/GUI_Keys.h"
#include "uikit/tests/ScreenFixture.h"

#include <gtest/gtest.h>
#include <proj.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace GblReferenceOutputTests {

using GBL::TEST::StepTo;

// A receiver model that may work as a reference.
constexpr unsigned short RTK_SENSOR = 3;
constexpr int STATION = 759;
constexpr int64_t WEEK_MS = 604800000;
constexpr int64_t COORDINATES_MS = 10000;
constexpr int64_t RECORDING_MS = 30000;
// How far short of a coordinates boundary the replay sets the clock: the
// receiver reschedules its timers after the clock was set, by then a
// little later.
constexpr int64_t LEAD_MS = 1000;
// Epochs replayed after the first (whose time the clock starts at).
constexpr std::size_t EPOCHS = 3;

// What tells an output format's messages apart in gpsdecode's lines: the
// type of its coordinates, the type of its epochs and the field in which
// an epoch carries its time, as that field shows a receiver time.
struct FormatT {
    int coordinates;
    int data;
    const char* timeField;
    double (*timeOf)(int64_t totalMs);
    double resolution;

    bool isData(const std::string& line) const { return GblTest::jsonNumber(line, "type") == data; }
    bool isEpoch(const std::string& line, int64_t totalMs) const
    {
        return isData(line) && std::fabs(GblTest::jsonNumber(line, timeField) - timeOf(totalMs)) < resolution;
    }
};
// RTCM 3: 1006 and 1004, its time of week in ms.
constexpr FormatT RTCM3_OUT{1006, 1004, "tow", [](int64_t ms) { return static_cast<double>(ms % WEEK_MS); }, 0.5};
// RTCM 2: 3 and 18 (one each for L1 and L2), its Z-count in seconds of the
// hour, 0.6 s units.
constexpr FormatT RTCM2_OUT{3, 18, "zcount", [](int64_t ms) { return static_cast<double>(ms % 3600000) / 1000.0; }, 0.6};

// The port's bytes and what gpsdecode makes of them.
class DecodedPortC {
public:
    explicit DecodedPortC(TestSupport::PtyPair& pty) : m_pty(pty) {}

    // Reads until `done` holds for what gpsdecode made of the bytes; false
    // when it did not within the hang bound.
    bool readUntil(const std::function<bool(const DecodedPortC&)>& done)
    {
        const auto deadline = std::chrono::steady_clock::now() + TestSupport::HANG_BOUND;
        while (!done(*this)) {
            if (std::chrono::steady_clock::now() > deadline) {
                return false;
            }
            const std::vector<std::uint8_t> bytes = m_pty.read(4096, 100);
            if (!bytes.empty()) {
                m_bytes.insert(m_bytes.end(), bytes.begin(), bytes.end());
                m_json = GblTest::gpsdecodeJson(m_bytes);
            }
        }
        return true;
    }
    const std::vector<std::string>& lines() const { return m_json; }
    // The JSON lines of messages of `type`, in order.
    std::vector<std::string> ofType(int type) const
    {
        std::vector<std::string> lines;
        for (const std::string& line : m_json) {
            if (GblTest::jsonNumber(line, "type") == type) {
                lines.push_back(line);
            }
        }
        return lines;
    }
private:
    TestSupport::PtyPair& m_pty;
    std::vector<unsigned char> m_bytes;
    std::vector<std::string> m_json;
};

class GblReferenceOutputTest : public GBL::TEST::LinkFirmwareTest, protected ScreenTest::Keys {
protected:
    void SetUp() override
    {
        if (!RealBaseline::load(&m_rover, &m_base, &m_nav)) {
            GTEST_SKIP() << "the recordings of the real baseline are not there";
        }
        if (!GblTest::onPath("gpsdecode")) {
            GTEST_SKIP() << "gpsdecode (Debian gpsd-clients) is not installed";
        }
        BSS::HAL::setSensorTypeForSimulation(RTK_SENSOR);
        m_log.emplace(); // named in the debug file before the firmware starts
        LinkFirmwareTest::SetUp();
        ASSERT_TRUE(QMN::TEST::ReplayLogC::replaying());
        ABL::MessageAnswersC::SetHeadless(true);
    }
    void TearDown() override
    {
        if (m_screen) {
            m_screen->DeactivateMeasurement();
            m_screen.reset();
        }
        GUI::AppMgntC::Instance()->DestroyAll();
        GUI::PresentationLoopC::ProcessPending();
        ABL::AppSystemInfoC::Instance()->ClearJobs();
        LinkFirmwareTest::TearDown();
        BSS::HAL::setSensorTypeForSimulation(0);
        BSS::TIM::GpsC::c_llSysTimeOffset = 0;
    }

    static GUI::ScreenTextT Screen() { return GUI::DesktopC::Instance()->GetScreenText(); }

    // Page 228: reference 1 on the link port with `data`, station 759 on
    // the reference options (F2), and on the data rates page (F3) each
    // line of `rates` (a line's place among the page's lines, its label and
    // the value to show); CONT stores.
    struct RateLineT {
        int place;
        const char* label;
        const char* value;
    };
    static void SetUpOnPage228(const char* data, const std::vector<RateLineT>& rates)
    {
        ASSERT_TRUE(ABL::CommandFactoryContainerC::Instance()->ExecuteCommand(228));
        GUI::PresentationLoopC::ProcessPending();
        ASSERT_TRUE(StepTo("Real-time m", "Reference")) << Screen().Dump();
        Press({GUI::KEY_CURSOR_DOWN});
        ASSERT_TRUE(StepTo("Real-time d", data)) << Screen().Dump();
        Press({GUI::KEY_CURSOR_DOWN});
        ASSERT_TRUE(StepTo("Port", "1")) << Screen().Dump();
        const auto title = Screen().title;

        Press({GUI::KEY_F2});
        ASSERT_NE(Screen().title, title) << Screen().Dump();
        Type(std::to_string(STATION).c_str());
        Press({GUI::KEY_CURSOR_DOWN, GUI::KEY_F1});
        ASSERT_EQ(Screen().title, title) << "back on the page: " << Screen().Dump();

        Press({GUI::KEY_F3});
        ASSERT_NE(Screen().title, title) << Screen().Dump();
        int at = 0;
        for (const RateLineT& line : rates) {
            for (; at < line.place; ++at) {
                Press({GUI::KEY_CURSOR_DOWN});
            }
            ASSERT_TRUE(StepTo(line.label, line.value)) << Screen().Dump();
        }
        Press({GUI::KEY_F1});
        ASSERT_EQ(Screen().title, title) << "back on the page: " << Screen().Dump();
        Press({GUI::KEY_F1});
        ASSERT_EQ(GUI::AppMgntC::Instance()->GetActiveApp(), nullptr) << Screen().Dump();
    }

    static QCF::RtmeOutConfigItemC StoredOutput()
    {
        QCF::RtmeOutConfigC out;
        EXPECT_EQ(out.get(), CPI::RC_OK);
        return out.m_vecItems.empty() ? QCF::RtmeOutConfigItemC() : out.m_vecItems.front();
    }

    // Base 0759's mark as point "0759" of a new job, occupied by the
    // reference survey; true once the engine has taken the output's request
    // for the station's epochs.
    bool OccupyTheBase()
    {
        POS_COORDS geo{};
        if (POS_CTL_Cart2Geo(POS_COORDS{{RealBaseline::kBase[0], RealBaseline::kBase[1], RealBaseline::kBase[2]}},
                             &geo) != CPI::RC_OK) {
            return false;
        }
        constexpr auto CF = ABL::AppSystemInfoC::DEVICE_CF_CARD;
        const ODM::DbDatabaseInfoC info = ABL::TEST::JobFixture::createJob("BASE", CF);
        if (!ABL::AppSystemInfoC::Instance()->ActivateMeasJob(info, CF)) {
            return false;
        }
        ABL::JobHelperC helper;
        ODM::DbDatabaseC* database = helper.Open(ABL::JobHelperC::USAGE_MEAS_JOB);
        if (database == nullptr) {
            return false;
        }
        const SDI::PositionC mark = ABL::TEST::measuredAt(geo.c[0], geo.c[1], geo.c[2]);
        const unsigned long uniqueId = ABL::TEST::storeMeasurement(database, u"0759", mark, 1.0);
        m_screen.emplace();
        GBL::SurveyModelC& model = m_screen->Model();
        model.SetPointId(u"0759", true);
        model.SetPosition(mark);
        {
            ABL::TransactionManagerC transaction;
            transaction.Begin(false, true);
            model.SetPointRef(ABL::TEST::pointOf(database, uniqueId));
        }
        QMN::TEST::SubjectCounterC requests(POS::REF::getOutRequestSubject());
        m_screen->ActivateMeasurement();
        return m_screen->GetSurveyState() == GBL::SS_Occupying && EngineTook(requests, 1);
    }
    // Whether `notices` registrations and withdrawals of outputs' requests
    // have come and the engine has taken them up (on its position task).
    static bool EngineTook(QMN::TEST::SubjectCounterC& requests, std::size_t notices)
    {
        POS::PositionEngineC* engine = QMN::TEST::firmwarePositionEngine();
        BSS::TSK::CommandTaskC* position = engine != nullptr ? PosTest::engineTask(*engine, PosTest::TASK_POSITION)
                                                             : nullptr;
        const POS_PCC_CNswCfg* cfg = POS::PCC::calcObjects().poNswCfg;
        return requests.waitFor(notices) && position != nullptr && TestSupport::eventually([&] {
                   BSS::TSK::TEST::BarrierC barrier;
                   return barrier.pass(position) && cfg != nullptr && cfg->isOutputActive();
               });
    }

    // The receiver's clock at `totalMs`, through the replay.
    void SetClock(int64_t totalMs)
    {
        m_log->append(QMN::TEST::timeStamp(BSS::TIM::GpsC(static_cast<unsigned short>(totalMs / WEEK_MS),
                                                          static_cast<unsigned long>(totalMs % WEEK_MS))));
    }
    // The recording's epoch `k` as the receiver's own measurement.
    void Replay(std::size_t k)
    {
        POS_OBSERVATION epoch = m_base.epochs.at(k);
        epoch.status |= CDV::MEC::TEST::EPOCH_LOCKED; // the recording's receiver held lock on every epoch
        m_log->append(m_log->epoch(epoch));
    }

    // From the clock at epoch `first` on: the clock set short of each
    // coordinates boundary up to the next epoch and the coordinates awaited
    // there, then the epoch and its observations; `EPOCHS` times.
    void ReplayPaced(std::size_t first, DecodedPortC& port, const FormatT& format)
    {
        std::size_t coordinates = port.ofType(format.coordinates).size();
        for (std::size_t k = first + 1; k <= first + EPOCHS; ++k) {
            const int64_t from = m_base.epochs.at(k - 1).time.getTotalMs();
            const int64_t to = m_base.epochs.at(k).time.getTotalMs();
            ASSERT_EQ(to - from, RECORDING_MS) << "epoch " << k;
            for (int64_t boundary = from + COORDINATES_MS; boundary <= to; boundary += COORDINATES_MS) {
                SetClock(boundary - LEAD_MS);
                ++coordinates;
                ASSERT_TRUE(port.readUntil([&](const DecodedPortC& p) {
                    return p.ofType(format.coordinates).size() >= coordinates;
                })) << "no coordinates at " << boundary - from << " ms after epoch " << k - 1;
            }
            Replay(k);
            ASSERT_TRUE(port.readUntil([&](const DecodedPortC& p) {
                for (const std::string& line : p.lines()) {
                    if (format.isEpoch(line, to)) {
                        return true;
                    }
                }
                return false;
            })) << "epoch " << k << " was not sent";
        }
    }

    PosTest::RinexObsFile m_rover, m_base;
    std::vector<POS_SAT_EPHEMERIS> m_nav;
    std::optional<QMN::TEST::ReplayLogC> m_log;
    std::optional<GBL::TEST::MeasuringScreenC> m_screen;
};

// The local vertical at the ECEF point `xyz`, its geodetic latitude and
// longitude by PROJ.
std::array<double, 3> UpAt(const double xyz[3])
{
    PJ* cart = proj_create(PJ_DEFAULT_CTX, "+proj=cart +ellps=WGS84");
    EXPECT_NE(cart, nullptr);
    if (cart == nullptr) {
        return {};
    }
    const PJ_COORD geo = proj_trans(cart, PJ_INV, proj_coord(xyz[0], xyz[1], xyz[2], 0.0));
    proj_destroy(cart);
    const double lat = geo.lpz.phi;
    const double lon = geo.lpz.lam;
    return {std::cos(lat) * std::cos(lon), std::cos(lat) * std::sin(lon), std::sin(lat)};
}

// For each gap between two epochs of `format` on the port: the number of
// its coordinates messages in the gap.
std::vector<int> CoordinatesBetweenEpochs(const DecodedPortC& port, const FormatT& format)
{
    std::vector<int> counts;
    std::optional<double> epoch;
    int count = 0;
    for (const std::string& line : port.lines()) {
        if (format.isData(line)) {
            const double time = GblTest::jsonNumber(line, format.timeField);
            if (!epoch || std::fabs(time - *epoch) >= format.resolution) {
                if (epoch) {
                    counts.push_back(count);
                }
                count = 0;
            }
            epoch = time;
        } else if (GblTest::jsonNumber(line, "type") == format.coordinates) {
            ++count;
        }
    }
    return counts;
}

// At least one coordinates message at each 10 s boundary between two
// epochs 30 s apart. (More may come: the receiver's timers run on the wall
// clock between two settings of its clock, so a slow machine lets one
// fall due before the replay's next setting.)
void ExpectCoordinatesEvery10s(const DecodedPortC& port, const FormatT& format)
{
    const std::vector<int> counts = CoordinatesBetweenEpochs(port, format);
    EXPECT_EQ(counts.size(), EPOCHS - 1);
    for (std::size_t gap = 0; gap < counts.size(); ++gap) {
        EXPECT_GE(counts[gap], 3) << "between epochs " << gap + 1 << " and " << gap + 2;
    }
}

TEST_F(GblReferenceOutputTest, RtcmV3CarriesTheEpochsAtTheirTimesAndTheStationEvery10s)
{
    // RTCM v3, data 1.0 s (the first line), coordinates 10 s (after the
    // message type).
    ASSERT_NO_FATAL_FAILURE(SetUpOnPage228("RTCM v3", {{0, "Data", "1.0s"}, {2, "Coordinates", "10s"}}));
    const QCF::RtmeOutConfigItemC stored = StoredOutput();
    ASSERT_TRUE(stored.isActive());
    EXPECT_EQ(stored.getPort(), GBL::TEST::LINK_PORT);
    EXPECT_EQ(stored.m_ucFormat, QCF::FORMAT_RTCM3);
    EXPECT_EQ(stored.m_usRtcm3StationId, STATION);
    EXPECT_EQ(stored.m_ulRtcm3DataRate, 1000u);
    EXPECT_EQ(stored.m_ulRtcm3CoordRate, static_cast<uint32_t>(COORDINATES_MS));

    ASSERT_TRUE(m_log->startOrbits(m_base.epochs.front(), m_nav)) << "the orbits were not fitted";
    ASSERT_TRUE(OccupyTheBase()) << "the reference survey did not start on the base";
    DecodedPortC port(m_pty);
    ASSERT_NO_FATAL_FAILURE(ReplayPaced(0, port, RTCM3_OUT));

    // Every epoch of the recording went out once at the 1 s data rate, as
    // extended L1/L2 observations of station 759 at the epoch's time.
    const std::vector<std::string> epochs = port.ofType(1004);
    ASSERT_EQ(epochs.size(), EPOCHS);
    for (std::size_t i = 0; i < epochs.size(); ++i) {
        SCOPED_TRACE(epochs[i].substr(0, 120));
        EXPECT_EQ(GblTest::jsonNumber(epochs[i], "station_id"), STATION);
        EXPECT_EQ(static_cast<int64_t>(GblTest::jsonNumber(epochs[i], "tow")),
                  m_base.epochs.at(i + 1).time.getTotalMs() % WEEK_MS);
        EXPECT_GT(GblTest::occurrences(epochs[i], "\"L2\""), 3) << "dual-frequency satellites";
    }
    // The antenna reference point, as high above the mark as the message's
    // antenna height says (the configured height and the antenna's offset).
    const std::array<double, 3> up = UpAt(RealBaseline::kBase);
    const std::vector<std::string> stations = port.ofType(1006);
    ASSERT_FALSE(stations.empty());
    for (const std::string& line : stations) {
        SCOPED_TRACE(line);
        EXPECT_EQ(GblTest::jsonNumber(line, "station_id"), STATION);
        const double height = GblTest::jsonNumber(line, "h");
        EXPECT_GT(height, 0.0);
        for (int i = 0; i < 3; ++i) {
            EXPECT_NEAR(GblTest::jsonNumber(line, std::string(1, static_cast<char>('x' + i))),
                        RealBaseline::kBase[i] + height * up[i], 0.001)
                << "axis " << i;
        }
    }
    ExpectCoordinatesEvery10s(port, RTCM3_OUT);
}

TEST_F(GblReferenceOutputTest, Rtcm2Set10CarriesTypes1And18And19AtTheEpochsAndTheStationEvery10s)
{
    // RTCM 1,2,18,19 v2, coordinates every 10 s (from 15 s): rate 18/19
    // first, rate 1, rate of type 2 and its repeat, coordinates.
    ASSERT_NO_FATAL_FAILURE(SetUpOnPage228("RTCM 1,2,18,19 v2", {{0, "Rate 18/19", "1.0s"},
                                                                 {1, "Rate 1", "1.0s"},
                                                                 {4, "Coordinates", "10s"}}));
    const QCF::RtmeOutConfigItemC stored = StoredOutput();
    ASSERT_TRUE(stored.isActive());
    EXPECT_EQ(stored.m_ucFormat, QCF::FORMAT_RTCM2);
    EXPECT_EQ(stored.m_ucRtcm2Message, 5) << "messages 1,2 and 18,19";
    EXPECT_EQ(stored.m_usRtcm2StationId, STATION);
    EXPECT_EQ(stored.m_ulRtcm2CoordRate, static_cast<uint32_t>(COORDINATES_MS));

    ASSERT_TRUE(m_log->startOrbits(m_base.epochs.front(), m_nav)) << "the orbits were not fitted";
    ASSERT_TRUE(OccupyTheBase()) << "the reference survey did not start on the base";
    DecodedPortC port(m_pty);
    ASSERT_NO_FATAL_FAILURE(ReplayPaced(0, port, RTCM2_OUT));

    for (const int type : {1, 3, 18, 19}) {
        const std::vector<std::string> lines = port.ofType(type);
        EXPECT_FALSE(lines.empty()) << "no message " << type;
        for (const std::string& line : lines) {
            EXPECT_EQ(GblTest::jsonNumber(line, "station_id"), STATION) << line;
        }
    }
    // Every epoch went out as types 18 and 19 of its own time.
    for (std::size_t k = 1; k <= EPOCHS; ++k) {
        const int64_t time = m_base.epochs.at(k).time.getTotalMs();
        for (const int type : {18, 19}) {
            const FormatT carrier{RTCM2_OUT.coordinates, type, RTCM2_OUT.timeField, RTCM2_OUT.timeOf,
                                  RTCM2_OUT.resolution};
            const std::vector<std::string>& lines = port.lines();
            EXPECT_TRUE(std::any_of(lines.begin(), lines.end(),
                                    [&](const std::string& line) { return carrier.isEpoch(line, time); }))
                << "no type " << type << " of epoch " << k;
        }
    }
    ExpectCoordinatesEvery10s(port, RTCM2_OUT);
}

} // namespace GblReferenceOutputTests
