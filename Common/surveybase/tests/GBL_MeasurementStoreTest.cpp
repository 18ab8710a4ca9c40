// A point measured on the running firmware and stored by a measuring
// screen (the mixin's part, then the results), read back through a fresh
// connection to the job: the technical point with its GNSS data, its
// application record "ApplSurvey" and the receiver's instrument information.
#include "GblMeasuringFirmwareFixture.h"
#include "GblMeasuringScreen.h"

#include "Api/ODM_DbApplication.h"
#include "Bss/Bss_Hal/BSS_HAL_MemDeviceController.h"
#include "Dat/DAT_DatManager.h"
#include "Dat/Dat_Mdb/DAT_MDB_MdbConfigRecorder.h"
#include "Dat/Dat_Mdb/DAT_MDB_MultiMDBControl.h"
#include "GBL_Firmware.h"
#include "Qmn/QMN_CorvoSystemAccessor.h"
#include "Qsc/Qsc_Svy/QSC_SVY_SurveyController.h"
#include "Api/ODM_DbInstrumentInfo.h"
#include "SDI_InstrumentInfo.h"
#include "appframe/ABL_TransactionManager.h"
#include "appframe/tests/AblJobFixture.h"
#include "appframe/tests/AblPointStore.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using StoreJobs = ABL::TEST::JobFixture;

class GblMeasurementStoreTest : public GBL::TEST::MeasuringFirmwareTest {};

TEST_F(GblMeasurementStoreTest, StoredPointReadsBackThroughAFreshConnection)
{
    constexpr auto CF = ABL::AppSystemInfoC::DEVICE_CF_CARD;
    const ODM::DbDatabaseInfoC info = StoreJobs::createJob("MEASURE", CF);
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
        DAT::MDB::MdbConfigRecorderC log;
        log.setDefaultParams();
        log.setMdbLogMode(2);
        log.setLoggingRateStatic(1000);
        log.setStorageMedia(BSS::HAL::MEM_CFCARD);  // the job's device
        ASSERT_EQ(QMN::CorvoSystemAccessorC::getCorvoDatManager()->getMultiMDBControl()->setLogConfig(
                      DAT::MDB::MultiMDBControlC::SURVEY_SLOT, log),
                  CPI::RC_OK);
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

} // namespace
