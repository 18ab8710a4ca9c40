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
#include <filesystem>
#include <string>
#include <vector>

namespace {

using StoreJobs = ABL::TEST::JobFixture;

constexpr auto CF = ABL::AppSystemInfoC::DEVICE_CF_CARD;

class GblMeasurementStoreTest : public GBL::TEST::MeasuringFirmwareTest {
protected:
    // Point M1 measured and stored by a measuring screen in a new job `job`
    // on the CF card, with the survey's raw-data log running under `logName`
    // (the job's name, which the screen hands to the firmware, when null) on
    // `medium`; the log stopped and the job closed afterwards.
    void StoreM1(const char* job, const char* logName = nullptr,
                 BSS::HAL::MemDeviceType medium = BSS::HAL::MEM_CFCARD);
};

void GblMeasurementStoreTest::StoreM1(const char* job, const char* logName, BSS::HAL::MemDeviceType medium)
{
    const ODM::DbDatabaseInfoC info = StoreJobs::createJob(job, CF);
    ASSERT_TRUE(StoreJobs::system().ActivateMeasJob(info, CF));
    {
        GBL::TEST::MeasuringScreenC screen;
        const ODM::DbApplicationRefC application =
            screen.CreateApplication(u"ApplSurvey", ODM::DbApplicationC::ApplDomainKindT{3}, 10001, 1);
        ASSERT_FALSE(application.IsNull());
        screen.GetMeasResults()->SetApplication(application);
        // The screen hands the job to the firmware: the survey's raw-data
        // log, which keeps the points' GNSS data, then starts beside it.
        screen.ActivateMeasurement();
        DAT::MDB::MultiMDBControlC& control = *QMN::CorvoSystemAccessorC::getCorvoDatManager()->getMultiMDBControl();
        DAT::MDB::SurveyInfoDataT survey;
        ASSERT_EQ(control.getSurveyInfoData(survey), CPI::RC_OK);
        if (logName != nullptr) {
            std::snprintf(survey.mdbName, sizeof survey.mdbName, "%s", logName);
        }
        survey.medium = medium;
        ASSERT_EQ(control.setSurveyInfoData(survey), CPI::RC_OK);
        DAT::MDB::MdbConfigRecorderC log;
        log.setDefaultParams();
        log.setMdbLogMode(2);
        log.setLoggingRateStatic(1000);
        log.setStorageMedia(medium);
        ASSERT_EQ(control.setLogConfig(DAT::MDB::MultiMDBControlC::SURVEY_SLOT, log), CPI::RC_OK);
        GBL::SurveyController()->activateSurvey();
        ASSERT_TRUE(TestSupport::eventually([] { return GBL::SurveyController()->isLoggingRawData(); }));

        GBL::SurveyModelC& model = screen.Model();
        model.SetPointId(u"M1", true);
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

        ASSERT_TRUE(screen.Store());
        ASSERT_TRUE(screen.GetMeasResults()->Store()) << loggedTexts().back();
        screen.SetSurveyState(GBL::SS_Ready);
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

} // namespace
