// A point measured on the running firmware and stored by a measuring
// screen (the mixin's part, then the results), read back through a fresh
// connection to the job: the technical point with its GNSS data, its
// application record "ApplSurvey" and the receiver's instrument information.
#include "GblMeasuringFirmwareFixture.h"
#include "GblMeasuringScreen.h"
#include "GblSurveyScreen.h"

#include "Api/ODM_DbApplication.h"
#include "Bss/Bss_Hal/BSS_HAL_MemDeviceController.h"
#include "Dat/DAT_DatManager.h"
#include "Dat/Dat_Mdb/DAT_MDB_MdbConfigRecorder.h"
#include "Dat/Dat_Mdb/DAT_MDB_MultiMDBControl.h"
#include "Dat/Dat_Mdb/DAT_MDB_MdbRecords.h"
#include "Dat/Dat_Mdb/tests/MdbTestSupport.h"
#include "GBL_Firmware.h"
#include "Qmn/QMN_CorvoSystemAccessor.h"
#include "Qsc/Qsc_Svy/QSC_SVY_SurveyController.h"
#include "Api/ODM_DbInstrumentInfo.h"
#include "SDI_InstrumentInfo.h"
#include "appframe/ABL_TransactionManager.h"
#include "appframe/tests/AblJobFixture.h"
#include "appframe/tests/AblPointStore.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

namespace {

using StoreJobs = ABL::TEST::JobFixture;

constexpr auto CF = ABL::AppSystemInfoC::DEVICE_CF_CARD;

class GblMeasurementStoreTest : public GBL::TEST::MeasuringFirmwareTest {
protected:
    // How the survey's raw-data log runs while the points are stored.
    struct LogT {
        const char* name = nullptr; // the job's, which the screen hands to the firmware, when null
        BSS::HAL::MemDeviceType medium = BSS::HAL::MEM_CFCARD;
        bool runs = true;
        bool startedBeforeJob = false; // started before the screen hands the job over
    };
    // Points `ids` (M1 alone when empty) measured and stored one after the
    // other by a measuring screen in a new job `job` on the CF card, with
    // the survey's raw-data log running as `log` says; the log stopped and
    // the job closed afterwards. `told` gets, for each point, the messages
    // about raw data not stored with it that its store showed.
    void StorePoints(const char* job, const LogT& log, std::vector<std::u16string> ids = {},
                     std::vector<std::vector<std::string>>* told = nullptr);
    void StoreM1(const char* job, const char* logName = nullptr,
                 BSS::HAL::MemDeviceType medium = BSS::HAL::MEM_CFCARD)
    {
        StorePoints(job, LogT{logName, medium});
    }
    static void StartLog(BSS::HAL::MemDeviceType medium);
};

void GblMeasurementStoreTest::StartLog(BSS::HAL::MemDeviceType medium)
{
    DAT::MDB::MultiMDBControlC& control = *QMN::CorvoSystemAccessorC::getCorvoDatManager()->getMultiMDBControl();
    DAT::MDB::MdbConfigRecorderC log;
    log.setDefaultParams();
    log.setMdbLogMode(2);
    log.setLoggingRateStatic(1000);
    log.setStorageMedia(medium);
    ASSERT_EQ(control.setLogConfig(DAT::MDB::MultiMDBControlC::SURVEY_SLOT, log), CPI::RC_OK);
    GBL::SurveyController()->activateSurvey();
    ASSERT_TRUE(TestSupport::eventually([] { return GBL::SurveyController()->isLoggingRawData(); }));
}

void GblMeasurementStoreTest::StorePoints(const char* job, const LogT& log, std::vector<std::u16string> ids,
                                          std::vector<std::vector<std::string>>* told)
{
    if (ids.empty()) {
        ids.emplace_back(u"M1");
    }
    const ODM::DbDatabaseInfoC info = StoreJobs::createJob(job, CF);
    ASSERT_TRUE(StoreJobs::system().ActivateMeasJob(info, CF));
    if (log.runs && log.startedBeforeJob) {
        ASSERT_NO_FATAL_FAILURE(StartLog(log.medium));
    }
    {
        GBL::TEST::MeasuringScreenC screen;
        const ODM::DbApplicationRefC application =
            screen.CreateApplication(u"ApplSurvey", ODM::DbApplicationC::ApplDomainKindT{3}, 10001, 1);
        ASSERT_FALSE(application.IsNull());
        screen.GetMeasResults()->SetApplication(application);
        // The screen hands the job to the firmware: the survey's raw-data
        // log, which keeps the points' GNSS data, then starts beside it.
        screen.ActivateMeasurement();
        if (log.runs && !log.startedBeforeJob) {
            DAT::MDB::MultiMDBControlC& control =
                *QMN::CorvoSystemAccessorC::getCorvoDatManager()->getMultiMDBControl();
            DAT::MDB::SurveyInfoDataT survey;
            ASSERT_EQ(control.getSurveyInfoData(survey), CPI::RC_OK);
            if (log.name != nullptr) {
                std::snprintf(survey.mdbName, sizeof survey.mdbName, "%s", log.name);
            }
            survey.medium = log.medium;
            ASSERT_EQ(control.setSurveyInfoData(survey), CPI::RC_OK);
            ASSERT_NO_FATAL_FAILURE(StartLog(log.medium));
        }

        GBL::SurveyModelC& model = screen.Model();
        for (const std::u16string& id : ids) {
            model.SetPointId(id.c_str(), true);
            SDI::PositionC position = ABL::TEST::measuredAt(0.8, 0.12, 410.0);
            model.SetPosition(position);
            SDI::GPSMeasDataC meas;
            meas.GetImpl()->occupationTime = SDI::GPSTimeC(0, 5000);
            meas.GetImpl()->setSatInfo(9, 8);
            model.SetMeasData(meas);
            SDI::GPSAntHeightC height;
            height.SetHeight(0.3f, true);
            model.SetStaticAntHeight(height);
            model.SetSurveyState(GBL::SS_Stopped);

            const std::size_t mark = loggedTexts().size(); // this store's lines come after it
            ASSERT_TRUE(screen.Store());
            ASSERT_TRUE(screen.GetMeasResults()->Store()) << loggedTexts().back();
            if (told != nullptr) {
                const std::vector<std::string> texts = loggedTexts();
                std::vector<std::string>& shown = told->emplace_back();
                std::copy_if(texts.begin() + static_cast<std::ptrdiff_t>(mark), texts.end(), std::back_inserter(shown),
                             [](const std::string& line) { return line.rfind("Message 1716: ", 0) == 0; });
            }
            screen.SetSurveyState(GBL::SS_Ready);
        }
        screen.DeactivateMeasurement();
    }
    GBL::SurveyController()->deactivateSurvey();
    StoreJobs::system().ClearJobs();
}

TEST_F(GblMeasurementStoreTest, StoredPointReadsBackThroughAFreshConnection)
{
    ASSERT_NO_FATAL_FAILURE(StoreM1("MEASURE"));

    ODM::DbConnectionC connection;
    ASSERT_TRUE(connection.SelectStorageType(nullptr));
    connection.Connect(StoreJobs::system().GetDatabasePath(CF, 0).c_str());
    ODM::DbDatabaseC database("MEASURE");
    database.UseConnection(&connection);
    database.Open("MEASURE", ODM::AS_Read_Write);
    ABL::TransactionManagerC transaction;
    transaction.Begin(false, true);
    const auto points = ABL::TEST::pointsOf(&database, u"M1", 32);
    ASSERT_EQ(points.size(), 1u);
    // Measured with no antenna, stored with 0.3 m: 0.3 m lower.
    EXPECT_NEAR(points[0]->GetPosition().GetCoords().GetOrd3(), 410.0 - 0.3, 1e-4);
    SDI::GPSMeasDataC stored;
    ASSERT_TRUE(points[0]->GetGPSMeasData(&stored));
    unsigned char tracked = 0;
    unsigned char used = 0;
    ASSERT_TRUE(stored.GetSatInfo(tracked, used));
    EXPECT_EQ(used, 8);
    const ODM::DbApplicationRefC creator = points[0]->GetCreatorApplication();
    ASSERT_FALSE(creator.IsNull());
    EXPECT_EQ(std::u16string(creator->GetApplId()), u"ApplSurvey");
    EXPECT_EQ(creator->GetApplType(), 10001u);
    const ODM::DbInstrumentInfoRefC instrument = creator->GetInstrumentInfo();
    ASSERT_FALSE(instrument.IsNull());
    EXPECT_EQ(std::string(instrument->GetInstrumentInfoData().GetInstrumentFamily()), "GPSZento");
    EXPECT_EQ(std::string(instrument->GetInstrumentInfoData().GetInstrumentSerialNum()), "4711");
    transaction.Commit();
    database.Close();
}

// Every read the job asks of the raw-data store while it lives, by the file
// named, passed on to the store.
class RawReadSpy {
public:
    RawReadSpy() : m_forward(table()->get_pfReadMdbPointRecord())
    {
        EXPECT_NE(m_forward, nullptr);
        tForward = m_forward;
        reads.clear();
        table()->set_pfReadMdbPointRecord(read);
    }
    ~RawReadSpy() { table()->set_pfReadMdbPointRecord(m_forward); }
    RawReadSpy(const RawReadSpy&) = delete;
    RawReadSpy& operator=(const RawReadSpy&) = delete;

    static inline std::vector<std::string> reads;

private:
    static SDI::NexoMdbInterface* table() { return SDI::NexoMdbInterface::getNexoMdbInterface(); }
    static int read(SDI::GPSMeasDataImplC* meas, SDI::NexoMdbInterface::SDI_ADDITIONAL_POINTDATA& d)
    {
        const std::string file = std::string(d.filePath) + "." + d.fileExtension;
        reads.push_back(std::filesystem::path(file).lexically_normal().string());
        return tForward != nullptr ? tForward(meas, d) : -1;
    }

    static inline SDI::NexoMdbInterface::ReadFn tForward = nullptr;
    SDI::NexoMdbInterface::ReadFn m_forward;
};

// The job follows a point's raw-data link by its own path: the link reaches
// the point's raw record in the log running under the job's name on the
// job's device. A log running under another name or on another device keeps
// the point's raw record in its own file, which the job cannot reach, and the
// point is stored without a link (never one that names a record of a file
// the raw data is not in).
TEST_F(GblMeasurementStoreTest, APointLinksItsRawRecordOnlyWhereTheJobFindsIt)
{
    struct Case {
        const char* job;
        const char* logName;
        BSS::HAL::MemDeviceType medium;
        bool linked;
    };
    const Case cases[] = {
        {"LINKED", nullptr, BSS::HAL::MEM_CFCARD, true},
        {"UNLINKED", "OTHER", BSS::HAL::MEM_CFCARD, false},
        {"ELSEWHERE", nullptr, BSS::HAL::MEM_INTERNAL, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.job);
        ASSERT_NO_FATAL_FAILURE(StoreM1(c.job, c.logName, c.medium));

        // The log's file holds the point's record either way.
        const std::string logName = std::string(c.logName != nullptr ? c.logName : c.job) + ".m00";
        std::filesystem::path logFile;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(m_root.dir())) {
            if (entry.path().filename() == logName &&
                (c.medium == BSS::HAL::MEM_CFCARD) == (entry.path().string().find("/ata0a/") != std::string::npos)) {
                logFile = entry.path();
            }
        }
        ASSERT_FALSE(logFile.empty()) << logName;
        const DatTest::FileT logged = DatTest::readMdb(logFile);
        ASSERT_TRUE(logged.clean) << logFile;
        const unsigned char id[] = {'M', 0, '1', 0};
        EXPECT_EQ(1, std::count_if(logged.records.begin(), logged.records.end(), [&](const DatTest::RecordT& r) {
                      return r.id == DAT::MDB::MDB_POINT &&
                             std::search(r.payload.begin(), r.payload.end(), std::begin(id), std::end(id)) !=
                                 r.payload.end();
                  }));

        RawReadSpy spy;
        GBL::TEST::FreshJobC job(c.job);
        const auto points = ABL::TEST::pointsOf(job.database(), u"M1", 32);
        ASSERT_EQ(points.size(), 1u);
        SDI::GPSMeasDataC stored;
        EXPECT_EQ(points[0]->GetGPSMeasData(&stored), c.linked);
        if (c.linked) {
            unsigned char tracked = 0;
            unsigned char used = 0;
            ASSERT_TRUE(stored.GetSatInfo(tracked, used));
            EXPECT_EQ(used, 8);
            EXPECT_EQ(RawReadSpy::reads, std::vector<std::string>{logFile.lexically_normal().string()});
        } else {
            EXPECT_TRUE(RawReadSpy::reads.empty()) << "a link followed to " << RawReadSpy::reads.front();
        }
    }
}

// A point whose raw data the job will not reach (the log runs under another
// name or on another device, was started before the job was handed over, or
// does not run) is stored all the same, and the user is told so at the first
// such point, not at each one; with the log running under the job's name on
// its device nothing is said.
TEST_F(GblMeasurementStoreTest, APointStoredWithoutItsRawDataIsToldOnceAndStored)
{
    const std::string outside = "Raw data are logged outside this job: points are stored without raw data";
    const std::string off = "Raw data logging is off: points are stored without raw data";
    struct Case {
        const char* job;
        LogT log;
        std::string told; // at the first point; empty: nothing
    };
    const Case cases[] = {
        {"WITHJOB", {}, ""},
        {"OTHERNAME", {"OTHER"}, outside},
        {"OTHERDEVICE", {nullptr, BSS::HAL::MEM_INTERNAL}, outside},
        {"EARLYLOG", {nullptr, BSS::HAL::MEM_CFCARD, true, true}, outside},
        {"NOLOG", {nullptr, BSS::HAL::MEM_CFCARD, false}, off},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.job);
        std::vector<std::vector<std::string>> told;
        ASSERT_NO_FATAL_FAILURE(StorePoints(c.job, c.log, {u"M1", u"M2"}, &told));
        ASSERT_EQ(told.size(), 2u);
        if (c.told.empty()) {
            EXPECT_TRUE(told[0].empty()) << told[0].front();
        } else {
            ASSERT_EQ(told[0].size(), 1u);
            EXPECT_NE(told[0][0].find(c.told), std::string::npos) << told[0][0];
        }
        EXPECT_TRUE(told[1].empty()) << told[1].front();

        GBL::TEST::FreshJobC job(c.job);
        for (const char16_t* id : {u"M1", u"M2"}) {
            EXPECT_EQ(ABL::TEST::pointsOf(job.database(), id, 32).size(), 1u);
        }
    }
}

} // namespace
