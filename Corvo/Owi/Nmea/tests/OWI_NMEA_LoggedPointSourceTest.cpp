// Event-triggered sentences on the raw-data logging control: a point stored
// in the survey log is the event, and the sentence reports the point's
// position, read back by the independent reader. The source follows the
// data-logging manager, also while an announcement is running.
#include "Bss/Bss_Tsk/BSS_TSK_Observer.h"
#include "Bss/Bss_Tsk/tests/TestTaskManager.h"
#include "Cpi/CPI_ResultCodes.h"
#include "Csc/CSC_LocalUtilities.h"
#include "Dat/DAT_DatManager.h"
#include "Dat/Dat_Mdb/tests/LoggingFixture.h"
#include "Owi/Nmea/OWI_NMEA_MsgGGA.h"
#include "Owi/Nmea/OWI_NMEA_PositionSource.h"
#include "Owi/OWI_SubController.h"
#include "Owi/OWI_SubControllerContainer.h"
#include "Owi/tests/OwiRunningSystem.h"
#include "OWI_NMEA_MsgTestSupport.h"
#include "Pos/Pos_Ctl/POS_ROV_RoverStore.h"
#include "Pos/Pos_Ctl/POS_SAT_SatelliteStore.h"
#include "Qcf/QCF_NmeaOutConfig.h"
#include "Qsc/QSC_CorvoSystemController.h"
#include "SDI_NexoMdbInterface.h"

#include <gtest/gtest.h>

#include "TestSupport.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace OWI::NMEA {
namespace {

constexpr double RADIANS_PER_DEGREE = 0.017453292519943295;
// The coordinate source of a point the logging took by itself.
constexpr int AUTOMATIC_POINT_SOURCE = 52;
constexpr uint8_t TRIGGER_SURVEY_EVENT = 2;

class OwiNmeaLoggedPointTest : public DatTest::LoggingFixture {
protected:
    OwiNmeaLoggedPointTest()
    {
        m_port.init(BSS::TSK::StartModeT{});
        m_port.start(BSS::TSK::StartModeT{});
        m_container.setEventPositionSource(&m_source);
    }
    ~OwiNmeaLoggedPointTest() override
    {
        m_container.setEventPositionSource(nullptr);
        m_port.stop(BSS::TSK::StopModeT{});
        EXPECT_TRUE(m_port.waitForStop(TestSupport::HANG_BOUND_MS));
        m_port.cleanup(BSS::TSK::StopModeT{});
    }

    void startSurveyLog()
    {
        DAT::MDB::SurveyInfoDataT info;
        std::snprintf(info.mdbName, sizeof info.mdbName, "events");
        ASSERT_EQ(m_control.setSurveyInfoData(info), CPI::RC_OK);
        ASSERT_EQ(m_control.setLogConfig(DAT::MDB::MultiMDBControlC::SURVEY_SLOT, surveyLog(2, 1000)), CPI::RC_OK);
        ASSERT_EQ(m_control.startLogging(DAT::MDB::MultiMDBControlC::SURVEY_SLOT),
                  DAT::MDB::MultiMDBControlC::SURVEY_SLOT);
        ASSERT_TRUE(drain());
    }
    // Stores a point at the latitude in the survey log, taken by the logging
    // itself or by the user; returns once the port worked off the event.
    void storePoint(double latitude, bool automatic)
    {
        POS_POINT p{};
        p.epoch_time = BSS::TIM::GpsC(2300, 5000);
        p.valid1 = POS_V1_COORDS;
        p.coords = POS_COORDS{{latitude * RADIANS_PER_DEGREE, 8.5 * RADIANS_PER_DEGREE, 500.0}};
        p.solution = 0x08;
        POS::PositionC position;
        POS::GPSMeasDataC meas;
        CSC::convertPointToPositionAndMeas(p, position, &meas);
        if (automatic) {
            position.setCoordinateSourcePos(ODM::PositionC::CoordinateSourceEnumT{AUTOMATIC_POINT_SOURCE});
        }
        SDI::NexoMdbInterface::SDI_ADDITIONAL_POINTDATA point{};
        std::strcpy(point.pointId, "E1");
        ASSERT_EQ(m_control.storePoint(&position, &meas, point), CPI::RC_OK);
        ASSERT_TRUE(m_barrier.pass(m_port.getPortTask()));
    }
    std::vector<TEST::ParsedT> sent()
    {
        const std::string text = m_writer.take();
        return text.empty() ? std::vector<TEST::ParsedT>() : TEST::parseIndependently(text);
    }

    // The rover and satellite stores, made before the system that reads
    // them and let go after it.
    struct StoresT {
        StoresT()
        {
            POS::ROV::init();
            POS::SAT::init();
        }
        ~StoresT()
        {
            POS::ROV::cleanup();
            POS::SAT::cleanup();
        }
    } m_stores;
    OWI::TEST::RunningSystemT m_running;
    QSC::CorvoSystemControllerC& m_system = m_running.system;
    SubControllerContainerC& m_container = m_running.container;
    TEST::CaptureWriterC m_writer;
    SubControllerC m_port{m_container, nullptr, m_writer, 1};
    LoggedPointSourceC m_source{&m_control};
};

TEST_F(OwiNmeaLoggedPointTest, StoredPointsAreTheEventsAndTheirPositionsAreReported)
{
    startSurveyLog();
    POS::PositionC position;
    POS::GPSMeasDataC meas;
    EXPECT_EQ(CPI::RC_NOTOK, m_source.readEventPosition(EventPositionSourceI::SURVEY_SLOT, &position, &meas))
        << "no point stored yet";

    struct CaseT {
        const char* name;
        uint8_t eventKind;
        bool automatic;
        bool sent;
    };
    const CaseT cases[] = {
        {"every point", 0, true, true},      {"every point", 0, false, true},
        {"user's points only", 1, false, true}, {"user's points only", 1, true, false},
        {"automatic points only", 2, true, true}, {"automatic points only", 2, false, false},
    };
    double latitude = 40.0;
    for (const CaseT& c : cases) {
        SCOPED_TRACE(std::string(c.name) + (c.automatic ? ", automatic" : ", user's"));
        QCF::NmeaMessageCfgT entry;
        entry.use = true;
        entry.outputTrigger = TRIGGER_SURVEY_EVENT;
        entry.pointType = c.eventKind;
        MsgGGAC gga(160, 4, &m_port, entry, "GP");
        latitude += 1.0;
        storePoint(latitude, c.automatic);
        const std::vector<TEST::ParsedT> parsed = sent();
        ASSERT_EQ(c.sent ? 1u : 0u, parsed.size());
        if (c.sent) {
            EXPECT_EQ("GGA", parsed[0].type);
            EXPECT_NEAR(latitude, parsed[0].number("latitude"), 2e-9);
            EXPECT_NEAR(8.5, parsed[0].number("longitude"), 2e-9);
        }
    }
    // Slots the control does not have hold nothing.
    EXPECT_EQ(CPI::RC_OK, m_source.readEventPosition(EventPositionSourceI::SURVEY_SLOT, &position, &meas));
    EXPECT_EQ(CPI::RC_NOTOK, m_source.readEventPosition(12, &position, &meas));
    ASSERT_EQ(m_control.stopLogging(DAT::MDB::MultiMDBControlC::SURVEY_SLOT), CPI::RC_OK);
}

// Counts the notifications of the subject it is attached to.
class HeardC : public BSS::TSK::ObserverC {
public:
    void update(unsigned short, unsigned long) override { ++count; }
    std::atomic<int> count{0};
};

TEST(OwiNmeaEventSourceTest, TheDataLoggingManagerIsTheInterfacesEventSource)
{
    BSS::TSK::TEST::ensureTaskManager();
    DAT::DatManagerC first;
    DAT::DatManagerC second;
    SubControllerContainerC container;
    EventPositionSourceI* const source = container.getEventPositionSource();
    ASSERT_NE(nullptr, source);
    POS::PositionC position;
    POS::GPSMeasDataC meas;
    EXPECT_EQ(CPI::RC_NOTOK, source->readEventPosition(EventPositionSourceI::SURVEY_SLOT, &position, &meas))
        << "no manager connected";
    HeardC heard;
    heard.attach(source->getSubject());

    // The connected manager's points are announced through the source.
    container.setDatManager(&first);
    EXPECT_EQ(source, container.getEventPositionSource());
    first.getMultiMDBControl()->getPointSubject()->notify(0, 0);
    EXPECT_EQ(1, heard.count);

    // Another manager: the same source, still valid while a port task may
    // hold it, now reading and announcing the new one only.
    container.setDatManager(&second);
    EXPECT_EQ(source, container.getEventPositionSource());
    EXPECT_EQ(CPI::RC_NOTOK, source->readEventPosition(EventPositionSourceI::SURVEY_SLOT, &position, &meas));
    first.getMultiMDBControl()->getPointSubject()->notify(0, 0);
    EXPECT_EQ(1, heard.count) << "the first manager is no longer listened to";
    second.getMultiMDBControl()->getPointSubject()->notify(1, 0);
    EXPECT_EQ(2, heard.count);
    EXPECT_EQ(source->getSubject(), heard.getSubject()) << "the sentences' subject is kept";

    container.setDatManager(nullptr);
    EXPECT_EQ(source, container.getEventPositionSource());
    second.getMultiMDBControl()->getPointSubject()->notify(1, 0);
    EXPECT_EQ(2, heard.count);
}

// Reads the source's position inside its update, as an observer may; it
// stays inside the update until the test has begun to switch the control,
// and a moment longer, so that the switch meets the announcement running.
// The moment is a pause: the switch waits for the announcement on the
// subject's semaphore, which tells no one. A switch that comes later under
// load finds the read done: the test then misses the meeting, it does not
// fail.
class ReadsInsideUpdateC : public BSS::TSK::ObserverC {
public:
    explicit ReadsInsideUpdateC(EventPositionSourceI& source) : m_source(source) { attach(source.getSubject()); }
    void update(unsigned short, unsigned long) override
    {
        inside = true;
        EXPECT_TRUE(TestSupport::eventually([this] { return switching.load(); })) << "the switch never began";
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        POS::PositionC position;
        POS::GPSMeasDataC meas;
        // Whether a position is there does not matter: the read must come back.
        (void)m_source.readEventPosition(EventPositionSourceI::SURVEY_SLOT, &position, &meas);
        read = true;
    }
    std::atomic<bool> inside{false};
    std::atomic<bool> switching{false};
    std::atomic<bool> read{false};

private:
    EventPositionSourceI& m_source;
};

TEST(OwiNmeaEventSourceTest, AnObserverReadsThePositionWhileTheControlIsSwitched)
{
    BSS::TSK::TEST::ensureTaskManager();
    DAT::DatManagerC first;
    DAT::DatManagerC second;
    LoggedPointSourceC source(first.getMultiMDBControl());
    ReadsInsideUpdateC observer(source);

    std::thread announcing([&] { first.getMultiMDBControl()->getPointSubject()->notify(0, 0); });
    EXPECT_TRUE(TestSupport::eventually([&] { return observer.inside.load(); }));
    observer.switching = true;
    std::atomic<bool> switched{false};
    std::thread switching([&] {
        source.setLogging(second.getMultiMDBControl());
        switched = true;
    });
    if (!TestSupport::eventually([&] { return switched.load(); })) {
        // The two threads wait for each other for good: neither can be
        // joined, so the run ends here.
        std::fprintf(stderr, "FAILED: switching the control waits for an observer that waits for the switch\n");
        std::_Exit(EXIT_FAILURE);
    }
    switching.join();
    announcing.join();
    EXPECT_TRUE(observer.read);

    // The switch is complete: the new control's announcements arrive.
    observer.read = false;
    second.getMultiMDBControl()->getPointSubject()->notify(0, 0);
    EXPECT_TRUE(observer.read);
}

} // namespace
} // namespace OWI::NMEA
