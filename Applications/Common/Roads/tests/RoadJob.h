#pragma once
// A real job in a directory of the test's own, opened read-write, and a
// roads configuration around it: the configuration container answers it
// as the active job, and the registry holds a road model, a road
// configuration model and a task wizard model, as the plug-in's set-up
// leaves them. Features with polylines, road stationing records and
// station equations are written into the job as the road design tools do.
#include "WYM_ConfigContainer.h"
#include "WYM_JobConfig.h"
#include "WYM_ModelManager.h"
#include "WYM_ObjectWizardModel.h"
#include "WYM_RoadConfig.h"
#include "WYM_RoadConfigModel.h"
#include "WYM_RoadFunctions.h"
#include "WYM_RoadModel.h"
#include "WYM_SetoutMethod.h"

#include "Api/ODM_DbConnection.h"
#include "Api/ODM_DbDatabase.h"
#include "Api/ODM_DbFeature.h"
#include "Api/ODM_DbFeatureRef.h"
#include "Api/ODM_DbRoadStationEquation.h"
#include "Api/ODM_DbRoadStationing.h"
#include "Api/ODM_DbTransaction.h"
#include "GMP_Polyline3D.h"
#include "appframe/ABL_MessageAnswers.h"
#include "testsupport/TestSupport.h"
#include "uikit/GUI_PresentationLoop.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>

namespace WymTest {

// The GNSS road model, which a test can tell that positions came in.
class FixtureRoadModelC : public WYM::GpsRoadModelC {
public:
    void SetPositionReceived(bool received) { m_positionReceived = received; }
};

// The road job configuration, its database the fixture's job.
class JobConfigC : public WYM::RoadJobConfigC {
public:
    explicit JobConfigC(ODM::DbDatabaseC* database) : m_database(database) {}
    ODM::DbDatabaseC* GetJobDatabase() const override { return m_database; }

private:
    ODM::DbDatabaseC* m_database;
};

// The roads configuration of the tests: the job, a method container the
// test fills, the road configuration as model 3 and the task wizard as 4.
class RoadsConfigC : public WYM::ConfigI {
public:
    class MethodsC : public WYM::SetoutMethodContainerC {
    public:
        bool Add(WYM::SetoutMethodI* method) { return AddSetoutMethod(method); }
    };

    explicit RoadsConfigC(ODM::DbDatabaseC* database) : ConfigI(1, WYM::APPL_ROADS), m_job(database) {}
    WYM::JobConfigI* GetJobConfig() const override { return &m_job; }
    WYM::SetoutMethodContainerC* GetSetoutMethodContainer() const override { return &m_methods; }
    unsigned long GetModelId(long kind) const override
    {
        return kind == WYM::MK_ROAD_CONFIG ? WYM::MODEL_ROAD_CONFIG : kind == WYM::MK_OBJECT_WIZARD ? WYM::MODEL_OBJECT_WIZARD : 0;
    }
    MethodsC& Methods() { return m_methods; }

private:
    mutable JobConfigC m_job;
    mutable MethodsC m_methods;
};

// One direction of a task's shift, as the shift pages fill it.
struct TaskShiftT {
    long beforeAfter = 0;
    long shiftType = 0;
    WYM::ChainageC chainageBegin;
    WYM::ChainageC chainageEnd;
    double shiftBegin = 0.0;
    double shiftEnd = 0.0;
};

inline void SetShifts(WYM::ObjectWizardModelC& task, const TaskShiftT& h, const TaskShiftT& v)
{
    task.SetBeforeAfterHoriz(h.beforeAfter);
    task.SetShiftHoriz(h.shiftType);
    *task.GetChainageBeginHoriz() = h.chainageBegin;
    *task.GetChainageEndHoriz() = h.chainageEnd;
    task.SetShiftBeginHoriz(h.shiftBegin);
    task.SetShiftEndHoriz(h.shiftEnd);
    task.SetBeforeAfterVert(v.beforeAfter);
    task.SetShiftVert(v.shiftType);
    *task.GetChainageBeginVert() = v.chainageBegin;
    *task.GetChainageEndVert() = v.chainageEnd;
    task.SetShiftBeginVert(v.shiftBegin);
    task.SetShiftEndVert(v.shiftEnd);
}

class RoadJobFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ABL::MessageAnswersC::SetHeadless(true);
        ABL::MessageAnswersC::Clear();
        // The test's own configuration and models in place of the plug-in's.
        WYM::TearDownRoadsPlugin();
        // Every throttle runs on the manual clock, which the test moves on.
        GUI::PresentationLoopC::Bind(GUI::PresentationLoopC::ClockT::Manual);
        m_work = (m_dir / "work").string();
        ASSERT_TRUE(m_connection.SelectStorageType(nullptr));
        m_connection.Connect(m_work.c_str());
        m_connection.CreateDatabase("Road");
        m_database = std::make_unique<ODM::DbDatabaseC>("Road");
        m_database->UseConnection(&m_connection);
        m_database->Open("Road", ODM::AS_Read_Write);
        m_config = new RoadsConfigC(m_database.get());
        ASSERT_TRUE(WYM::ConfigContainerC::Instance()->AddConfig(m_config));
        WYM::ConfigContainerC::Instance()->SetActiveApplId(WYM::APPL_ROADS);
        m_roadConfig = new WYM::RoadConfigModelC();
        ASSERT_TRUE(WYM::ModelManagerC::Instance()->AddModel(m_roadConfig, WYM::MODEL_ROAD_CONFIG));
        m_wizard = new WYM::ObjectWizardModelC();
        ASSERT_TRUE(WYM::ModelManagerC::Instance()->AddModel(m_wizard, WYM::MODEL_OBJECT_WIZARD));
        m_road = new FixtureRoadModelC();
        ASSERT_TRUE(WYM::ModelManagerC::Instance()->AddModel(m_road, WYM::MODEL_ROAD));
    }
    void TearDown() override
    {
        GUI::PresentationLoopC::Unbind();
        ABL::MessageAnswersC::Clear();
        WYM::ModelManagerC::Kill();
        WYM::ConfigContainerC::Kill();
        if (m_transaction.Is_active()) {
            m_transaction.Abort();
        }
        m_database.reset();
    }

    void Begin() { m_transaction.Begin(true, false); }
    void Commit() { m_transaction.Commit(); }

    // A feature named `id` with `polyline` as its geometry, written; its
    // unique id.
    unsigned long AddPolyline(const char16_t* id, const GMP::Polyline3DC& polyline)
    {
        ODM::DbFeatureC* feature = ODM::DbFeatureC::CreateFeature(m_database.get());
        feature->SetFeatureId(id);
        feature->SetGeometryType(GMP::GeometryBaseC::ePolyline3D);
        feature->SetGeometry(GMP::RefCountPtrC<GMP::GeometryBaseC>(new GMP::Polyline3DC(polyline)));
        m_transaction.Checkpoint();
        return feature->GetUniqueId();
    }
    ODM::DbFeatureRefC FeatureRef(unsigned long uniqueId) const;

    void AddStationing(unsigned long centreline, unsigned long polyline, std::uint32_t segment, std::uint16_t scope,
                       double from, double to);
    void AddEquation(unsigned long centreline, std::uint16_t scope, double back, double ahead);

    // Moves the manual clock on by `seconds` (whole ticks).
    static void Wait(double seconds) { GUI::PresentationLoopC::AdvanceTime(std::lround(seconds * 1000.0)); }

    TestSupport::TempDir m_dir{"roadjob"};
    std::string m_work;
    ODM::DbConnectionC m_connection;
    std::unique_ptr<ODM::DbDatabaseC> m_database;
    ODM::DbTransactionC m_transaction;
    RoadsConfigC* m_config = nullptr;
    WYM::RoadConfigModelC* m_roadConfig = nullptr;
    WYM::ObjectWizardModelC* m_wizard = nullptr;
    FixtureRoadModelC* m_road = nullptr;
};

} // namespace WymTest
