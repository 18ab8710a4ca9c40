#pragma once
// What the tests of the survey screen (controller 114) share: a job made
// and activated as the measurement job on the CF card, the screen opened
// by its id in an application of the survey's number, keys, and the job
// read back through a fresh connection of its own.
#include "GBL_Config.h"
#include "GBL_Firmware.h"
#include "GBL_SurveyController.h"

#include "Api/ODM_DbConnection.h"
#include "Api/ODM_DbDatabase.h"
#include "appframe/ABL_FactoryContainer.h"
#include "appframe/ABL_TransactionManager.h"
#include "appframe/tests/AblJobFixture.h"
#include "Bss/Bss_Hal/BSS_HAL_MemDeviceController.h"
#include "Bss/Bss_Tsk/tests/TaskBarrier.h"
#include "Dat/DAT_DatManager.h"
#include "Dat/Dat_Mdb/DAT_MDB_MdbConfigRecorder.h"
#include "Dat/Dat_Mdb/DAT_MDB_MultiMDBControl.h"
#include "Qmn/QMN_CorvoSystemAccessor.h"
#include "Qsc/QSC_CorvoSystemController.h"
#include "Qsc/Qsc_Svy/QSC_SVY_SurveyController.h"
#include "TestSupport.h"
#include "uikit/GUI_AppMgnt.h"
#include "uikit/GUI_Keys.h"
#include "uikit/GUI_PresentationLoop.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>

namespace GBL::TEST {

inline constexpr auto SURVEY_JOB_DEVICE = ABL::AppSystemInfoC::DEVICE_CF_CARD;

// Makes job `name` (its database and job name, as the system names the jobs
// it makes) on the CF card and activates it as the measurement job.
inline void activateSurveyJob(const char* name)
{
    using Jobs = ABL::TEST::JobFixture;
    const std::u16string jobName(name, name + std::char_traits<char>::length(name));
    const ODM::DbDatabaseInfoC info = Jobs::createJob(name, SURVEY_JOB_DEVICE, jobName.c_str());
    ASSERT_TRUE(Jobs::system().ActivateMeasJob(info, SURVEY_JOB_DEVICE));
}

// Screen 114 made by its id, alone in an application of number 10001.
inline GBL::SurveyControllerC* openSurveyScreen()
{
    auto* screen = dynamic_cast<GBL::SurveyControllerC*>(
        ABL::ControllerFactoryContainerC::Instance()->CreateController(GBL::SurveyControllerC::ID));
    EXPECT_NE(screen, nullptr);
    auto* app = new GUI::SingleControllerAppC;
    app->SetApplicationNumber(static_cast<long>(GBL::SurveyControllerC::APPL_SURVEY));
    EXPECT_TRUE(app->SetController(screen));
    EXPECT_TRUE(GUI::AppMgntC::Instance()->SetActiveApp(app));
    GUI::PresentationLoopC::ProcessPending();
    return screen;
}

inline void pressKeys(std::initializer_list<uint16_t> keys)
{
    for (uint16_t key : keys) {
        GUI::PresentationLoopC::PostKey(key);
    }
    GUI::PresentationLoopC::ProcessPending();
}

// F1 on a measuring screen whose occupation runs: the stop. While the
// survey's raw-data log has not counted a static epoch it refuses a regular
// stop, and the screen asks whether to stop anyway; the log counts on a task
// of its own, so on a loaded machine the key can come first and the question
// would wait for an answer nobody gives. The survey hands the occupation its
// positions on the system controller's task, notified of each before the
// screen is: the key comes once that task has worked off what it was handed,
// so that the occupation holds every position the screen has shown (else on
// a loaded machine the stop could find none, and end the point with "No
// position for the occupation"). False when the log never allows the stop
// or no firmware runs.
[[nodiscard]] inline bool pressStopKey()
{
    if (!TestSupport::eventually([] {
            QSC::SVY::SurveyControllerC* survey = GBL::SurveyController();
            return survey != nullptr && !survey->rawDataRefusesStop();
        })) {
        return false;
    }
    QSC::CorvoSystemControllerC* system = QMN::CorvoSystemAccessorC::getCorvoSystemController();
    BSS::TSK::TEST::BarrierC handedOver;
    if (system == nullptr || !handedOver.pass(system->getTask())) {
        return false;
    }
    pressKeys({GUI::KEY_F1});
    return true;
}

// The job `name` opened through a connection of its own, in a read
// transaction that lasts as long as this object.
class FreshJobC {
public:
    explicit FreshJobC(const char* name) : m_database(name)
    {
        EXPECT_TRUE(m_connection.SelectStorageType(nullptr));
        m_connection.Connect(ABL::TEST::JobFixture::system().GetDatabasePath(SURVEY_JOB_DEVICE, 0).c_str());
        m_database.UseConnection(&m_connection);
        m_database.Open(name, ODM::AS_Read_Write);
        m_transaction.Begin(false, true);
    }
    ~FreshJobC()
    {
        m_transaction.Commit();
        m_database.Close();
    }
    FreshJobC(const FreshJobC&) = delete;
    FreshJobC& operator=(const FreshJobC&) = delete;

    ODM::DbDatabaseC* database() { return &m_database; }

private:
    ODM::DbConnectionC m_connection;
    ODM::DbDatabaseC m_database;
    ABL::TransactionManagerC m_transaction;
};

// The survey's raw-data log, which keeps the points' GNSS data, started on
// the job's device once the screen handed it the job. The log and the
// survey belong to the running firmware: without one the start fails the
// test with that reason.
inline void startSurveyRawDataLog()
{
    DAT::DatManagerC* logging = QMN::CorvoSystemAccessorC::getCorvoDatManager();
    ASSERT_NE(logging, nullptr) << "no firmware runs: the survey's raw-data log has no recorder";
    ASSERT_NE(GBL::SurveyController(), nullptr) << "no firmware runs: no survey takes the raw data";
    DAT::MDB::MdbConfigRecorderC log;
    log.setDefaultParams();
    log.setMdbLogMode(2);
    log.setLoggingRateStatic(1000);
    log.setStorageMedia(BSS::HAL::MEM_CFCARD); // the job's device
    ASSERT_EQ(logging->getMultiMDBControl()->setLogConfig(DAT::MDB::MultiMDBControlC::SURVEY_SLOT, log), CPI::RC_OK);
    GBL::SurveyController()->activateSurvey();
    ASSERT_TRUE(TestSupport::eventually([] { return GBL::SurveyController()->isLoggingRawData(); }));
}

// What a test of the survey screens leaves behind, gone before the firmware
// stops: the applications, the survey's measurement, the jobs and the
// survey configuration.
inline void closeSurveyScreensAndJobs()
{
    GUI::AppMgntC::Instance()->DestroyAll();
    GUI::PresentationLoopC::ProcessPending();
    if (GBL::SurveyController() != nullptr) {
        GBL::SurveyController()->deactivateSurvey();
    }
    ABL::TEST::JobFixture::system().ClearJobs();
    GBL::ConfigC::Cleanup();
}

} // namespace GBL::TEST
