// The stake-out end to end on the replayed baseline: rover 3040 in the
// receiver's place, base 0759 heard as RTCM 3 on the link port. The job
// "STAKE" keeps UTM zone 54 as its coordinate system and three design
// points placed 10, 20 and 30 m from the independent solution of the
// recordings (RTKLIB's kinematic solution), their grid coordinates by PROJ. Command 10005 starts the
// stake-out (no begin panel), F2 chooses the nearest design point; at fixed
// epochs the stake page's differences in both stake modes are held against
// those of the independent solution in the same grid (PROJ), its height
// brought down from the antenna's phase centre to the mark, then F1
// occupies, stops and stores. A fresh connection to the job finds the
// staked point with its "StakeOutPointResult", the staked mark on the
// design point, and the stake page goes on to the nearest design point
// not staked, found by brute force. The same walk in a
// child process killed (SIGKILL) right after the store returned leaves a
// job that reopens with all of it. Told to close after the store, the
// stake-out ends with code 1001.
#include "SurveyReplayFixture.h"
#include "GblInitMenuKeys.h"
#include "GblSurveyScreen.h"

#include "STO_GPS_StakePageDialog.h"
#include "STO_GPS_StakeoutAppl.h"
#include "STO_GPS_StakeoutController.h"
#include "STO_PointStatus.h"
#include "StoReplayTest.h"
#include "StoUtm54Job.h"

#include "Api/ODM_DbAbstractPoint.h"
#include "Bss/Bss_Tim/BSS_TIM_Gps.h"
#include "Cpi/CPI_ResultCodes.h"
#include "Pos/Pos_Ctl/POS_CTL_PosCtl.h"
#include "Pos/Pos_Ctl/POS_Records.h"
#include "Qcf/tests/MarkBelowPhaseCentre.h"
#include "SDI_GPSMeasData.h"
#include "Api/ODM_DbAbstractPointRef.h"
#include "Api/ODM_DbGenericResult.h"
#include "Api/ODM_DbPointResult.h"
#include "Api/ODM_DbPointResultExtent.h"
#include "Api/ODM_DbTechnicalPoint.h"
#include "Api/ODM_DbTechnicalPointExtent.h"
#include "Api/ODM_DbTransformationSetExtent.h"
#include "Api/ODM_DbVariant.h"
#include "Api/ODM_DbCodeDescriptorExtent.h"
#include "appframe/ABL_CodesStore.h"
#include "appframe/ABL_DBCommonFunctions.h"
#include "appframe/ABL_FactoryContainer.h"
#include "appframe/ABL_LinesAreasManager.h"
#include "appframe/tests/AblCodeList.h"
#include "appframe/ABL_MessageAnswers.h"
#include "appframe/ABL_SystemState.h"
#include "appframe/tests/AblJobSystem.h"
#include "appframe/tests/AblPointStore.h"
#include "uikit/GUI_AppMgnt.h"
#include "uikit/GUI_Keys.h"
#include "uikit/tests/ScreenFixture.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <cmath>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <memory>
#include <numbers>
#include <optional>
#include <sstream>
#include <string>
#include <vector>
#include <sys/wait.h>
#include <unistd.h>

namespace StoEndToEndTests {

namespace SG = STO::GPS;
using CrsT = SDI::CoordinateReferenceSystemC;

constexpr const char* c_e2eJob = "STAKE";


// A design point: its offset in the grid from the independent solution at
// the epoch the points are laid at.
struct E2eDesignT {
    const char16_t* id;
    double north;
    double east;
    double height;
};
constexpr E2eDesignT c_e2eDesigns[] = {
    {u"D2", -12.0, 16.0, -0.5}, // 20 m
    {u"D1", 8.0, 6.0, 1.0},     // 10 m: the nearest
    {u"D3", 24.0, -18.0, 0.25}, // 30 m
};

class StakeoutEndToEndTest : public STO::TEST::ReplayTest {
protected:
    // Job "STAKE" on the CF card as measurement and data job, with UTM 54
    // made current and the design points laid around `origin` (grid).
    void MakeJob(const std::array<double, 3>& origin)
    {
        // The job's name is what the stake-out hands on as its data job.
        ASSERT_NO_FATAL_FAILURE(STO::TEST::makeUtm54Job(c_e2eJob, u"STAKE", true, [&](ODM::DbDatabaseC* database) {
            for (const E2eDesignT& design : c_e2eDesigns) {
                SDI::PositionC position;
                position.SetCRS(CrsT(CrsT::CoordSystemKindT{3}, CrsT::GeodeticDatumKindT{1}, CrsT::HeightKindT{1}));
                position.SetCoords(SDI::CoordinatePointC(origin[0] + design.north, origin[1] + design.east,
                                                         origin[2] + design.height));
                position.SetCoordinateClass(SDI::PositionC::CoordinateClassEnumT{30}); // entered
                ODM::DbAbstractPointC source(design.id);
                ODM::DbAbstractPointRefC owner(ODM::DbAbstractPointC::CreateAbstractPoint(database, &source));
                ODM::DbTechnicalPointC* point = ODM::DbTechnicalPointC::CreateTechnicalPoint(database);
                point->SetAbstractPoint(owner);
                point->SetPosition(position);
                m_designs.push_back(position.GetCoords());
            }
        }));
        if (m_codedDesigns) {
            // D1 carries the point code TREE, Species OAK.
            ODM::DbDatabaseC* database = ABL::TEST::JobFixture::system().GetMeasJobDatabase(false);
            const ABL::TEST::CodeListT codes = ABL::TEST::makeCodeList(database);
            ABL::TransactionManagerC transaction;
            transaction.Begin(true, false);
            ABL::CodesStoreC code;
            code.SetCode(ODM::DbCodeDescriptorExtentC(database, false).CreateRefForUniqueId(codes.tree));
            code.SetAttributeText(1, u"OAK");
            ASSERT_TRUE(code.Store(database, ABL::DBCommonFunctionsC::GetAbstractPoint(u"D1", database), 0.0));
            transaction.Commit();
        }
    }

    // Command 10005 without begin panel: the stake-out on the measurement job.
    SG::StakeoutControllerC* StartStakeout()
    {
        ABL::SystemStateC::Instance()->SetShowBeginPanel(false);
        (void)ABL::CommandFactoryContainerC::Instance()->ExecuteCommand(10005);
        GUI::PresentationLoopC::ProcessPending();
        auto* app = dynamic_cast<SG::StakeoutApplC*>(GUI::AppMgntC::Instance()->GetActiveApp());
        EXPECT_NE(app, nullptr) << "command 10005 started no stake-out";
        return app != nullptr ? dynamic_cast<SG::StakeoutControllerC*>(app->GetController(SG::StakeoutApplC::STAKEOUT_ID))
                              : nullptr;
    }

    // Replays up to epoch k and waits until the stake-out's survey model
    // holds the position of epoch k itself (the epochs before it may reach
    // the screen later than their replay returned); then the screen's clock
    // moves on a refresh period, by whose end the stake-out has computed and
    // shown its results for that position however soon after the last one
    // it came. False when that position never came.
    bool StakeAt(SG::StakeoutControllerC& controller, std::size_t k)
    {
        if (!replayUpTo(k)) {
            ADD_FAILURE() << "epoch " << k << " did not pass the position engine";
            return false;
        }
        const bool reached = deliverUntil([&] { return HoldsEpoch(*controller.GetModel(), k); });
        if (!reached) {
            ADD_FAILURE() << HeldAgainst(*controller.GetModel(), k);
        }
        GUI::PresentationLoopC::AdvanceTime(STO::StakeoutControllerC::REFRESH_PERIOD);
        return reached;
    }

    // The stake-out's differences against those of the independent solution
    // at epoch k to design point `design` (grid, from the current position).
    void ExpectDifferences(const SG::StakeoutModelC& model, std::size_t k, const SDI::CoordinatePointC& design)
    {
        SCOPED_TRACE(testing::Message() << "epoch " << k);
        const std::array<double, 3> truth = truthAt(k);
        const double dN = design.GetOrd1() - truth[0];
        const double dE = design.GetOrd2() - truth[1];
        const double distance = std::hypot(dN, dE);
        double bearing = std::atan2(dE, dN);
        if (bearing < 0.0) {
            bearing += 2.0 * std::numbers::pi;
        }
        ASSERT_TRUE(model.GetDeltaNorthing().IsValid());
        ASSERT_TRUE(model.GetDeltaEasting().IsValid());
        ASSERT_TRUE(model.GetDeltaDist().IsValid());
        ASSERT_TRUE(model.GetDeltaHz().IsValid());
        ASSERT_TRUE(model.GetDeltaLength().IsValid());
        ASSERT_TRUE(model.GetDeltaCross().IsValid());
        ASSERT_TRUE(model.GetDeltaHt().IsValid());
        SDI::GPSAntHeightC antennaHeight;
        ASSERT_TRUE(model.GetMeasData().GetAntHeight(antennaHeight));
        ASSERT_EQ(antennaHeight.GetVertAntHeight(), 0.0f) << "the antenna height of the measurement";
        EXPECT_NEAR(model.GetDeltaNorthing().GetValue(), dN, 0.02);
        EXPECT_NEAR(model.GetDeltaEasting().GetValue(), dE, 0.02);
        EXPECT_NEAR(model.GetDeltaDist().GetValue(), distance, 0.02);
        EXPECT_NEAR(model.GetDeltaHz().GetValue(), bearing, 0.02 / distance);
        // Orientation north: forward is north, right is east.
        EXPECT_NEAR(model.GetDeltaLength().GetValue(), dN, 0.02);
        EXPECT_NEAR(model.GetDeltaCross().GetValue(), dE, 0.02);
        // Heights: the independent solution is that of the antenna's L1
        // phase centre, the stake-out's position that of the mark below it
        // (antenna height 0); within 3 cm, as the receiver's own fixed
        // heights, and exactly the design height less the stake-out's own.
        const double mark = truth[2] - m_markBelowPhaseCentre;
        EXPECT_NEAR(model.GetDeltaHt().GetValue(), design.GetOrd3() - mark, 0.03);
        EXPECT_NEAR(model.GetDeltaHt().GetValue(), design.GetOrd3() - model.GetPosition().GetCoords().GetOrd3(), 1e-6);
    }

    // What the stake-out stored for D1: the records' unique ids and the
    // differences shown when the occupation stopped.
    struct StakedT {
        unsigned long pointId = 0;
        unsigned long resultId = 0;
        double north = 0.0;
        double east = 0.0;
        double height = 0.0;
    };

    // The walk of the key script: command 10005, F2 to the nearest design
    // point D1, the differences in both stake modes at fixed epochs, then F1
    // occupies, stops and stores. The stake-out stays open, unless it was
    // told to close after the store ("StoreClose"): then it is gone and
    // `staked` keeps only the differences.
    void StakeTheNearestPoint(SG::StakeoutControllerC*& stakeout, StakedT& staked, bool storeClose = false)
    {
        ASSERT_TRUE(m_utm.valid());
        ASSERT_TRUE(startOrbits());
        // The design points are laid around the independent solution of epoch 12.
        constexpr std::size_t LAID_AT = 12;
        ASSERT_NO_FATAL_FAILURE(MakeJob(truthAt(LAID_AT)));
        stakeout = StartStakeout();
        ASSERT_NE(stakeout, nullptr);
        SG::StakeoutControllerC* controller = stakeout;
        ASSERT_NO_FATAL_FAILURE(GBL::TEST::startSurveyRawDataLog());
        SG::StakeoutModelC& model = *controller->GetModel();
        SG::ConfigModelC& config = *model.GetConfigModel();
        config.SetOrientation(SG::ORI_NORTH);
        config.SetClosestPt(STO::YES);
        config.SetLogFileGeneration(m_logFile);

        // The epochs before the solution fixed.
        for (std::size_t k = 0; k < 10; ++k) {
            ASSERT_TRUE(replayUpTo(k)) << "epoch " << k;
        }
        ASSERT_TRUE(StakeAt(*controller, 10));
        // The rover antenna the firmware works with: that of the default
        // configuration, a built-in one.
        POS_ANT_INFO antenna{};
        ASSERT_EQ(POS_CTL_GetAntennaInfo(&antenna), CPI::RC_OK);
        m_markBelowPhaseCentre = QCF::TEST::markBelowPhaseCentre(antenna.name);
        GBL::TEST::pressKeys({GUI::KEY_F2});
        ASSERT_EQ(ScreenTest::Utf8(model.GetStakePtId().View()), "D1") << "F2: the nearest design point";
        const SDI::CoordinatePointC& d1 = m_designs[1];

        config.SetStakeMode(SG::MODE_POLAR);
        GUI::PresentationLoopC::ProcessPending();
        ASSERT_TRUE(StakeAt(*controller, 12));
        ASSERT_NO_FATAL_FAILURE(ExpectDifferences(model, 12, d1));
        config.SetStakeMode(SG::MODE_ORTHOGONAL);
        GUI::PresentationLoopC::ProcessPending();
        ASSERT_TRUE(StakeAt(*controller, 14));
        ASSERT_NO_FATAL_FAILURE(ExpectDifferences(model, 14, d1));

        // F1 occupies (or the keys of the test), F1 stops, F1 stores.
        if (m_beforeOccupying) {
            ASSERT_NO_FATAL_FAILURE(m_beforeOccupying(*controller));
        } else {
            GBL::TEST::pressKeys({GUI::KEY_F1});
        }
        ASSERT_EQ(controller->GetSurveyState(), GBL::SS_Occupying);
        for (std::size_t k = 15; k < 18; ++k) {
            ASSERT_TRUE(StakeAt(*controller, k));
        }
        ASSERT_TRUE(GBL::TEST::pressStopKey());
        ASSERT_TRUE(deliverUntil([&] { return controller->GetSurveyState() == GBL::SS_Stopped; }));
        staked.north = model.GetDeltaNorthing().GetValue();
        staked.east = model.GetDeltaEasting().GetValue();
        staked.height = model.GetDeltaHt().GetValue();
        // The stop holds the occupation's last position: the survey task
        // hands each position to the occupation apart from the screen, so
        // the stop may come before epoch 17 reached it. The differences
        // shown are those of the position held, whichever epoch it is.
        std::size_t held = 17;
        while (held > 15 && !HoldsEpoch(model, held)) {
            --held;
        }
        ASSERT_TRUE(HoldsEpoch(model, held)) << HeldAgainst(model, 17);
        ASSERT_NO_FATAL_FAILURE(ExpectDifferences(model, held, d1));
        if (storeClose) {
            model.SetValue(STO::HandOver::STORE_CLOSE, true);
            GBL::TEST::pressKeys({GUI::KEY_F1});
            stakeout = nullptr;
            return;
        }
        GBL::TEST::pressKeys({GUI::KEY_F1});
        ASSERT_EQ(controller->GetSurveyState(), GBL::SS_Ready) << loggedTexts().back();
        ABL::TransactionManagerC reading;
        reading.Begin(false, true);
        staked.pointId = controller->GetMeasResults()->GetTechPointRef()->GetUniqueId();
        staked.resultId = controller->GetMeasResults()->GetPointResultRef()->GetUniqueId();
        reading.Commit();
    }

    // What a fresh connection to the job finds of the point staked: the
    // point, its "StakeOutPointResult" with the differences and D1's
    // coordinates, and D1 alone marked staked.
    void ExpectStakedInJob(const StakedT& staked)
    {
        GBL::TEST::FreshJobC job(c_e2eJob);
        ODM::DbDatabaseC* database = job.database();
        const ODM::DbTechnicalPointRefC point =
            ODM::DbTechnicalPointExtentC(database, false).CreateRefForUniqueId(staked.pointId);
        ASSERT_NE(point.Ptr(), nullptr) << "the staked point";
        const ODM::DbPointResultRefC result =
            ODM::DbPointResultExtentC(database, false).CreateRefForUniqueId(staked.resultId);
        ASSERT_NE(result.Ptr(), nullptr);
        EXPECT_EQ(result->GetTechnicalPoint()->GetUniqueId(), staked.pointId);
        EXPECT_EQ(std::string(result->GetRoleName()), "staked");
        EXPECT_EQ(result->GetPointResultFlag(), 2u);
        const ODM::DbGenericResultC* record = result->PeekGenericPointResData();
        ASSERT_NE(record, nullptr) << "\"StakeOutPointResult\"";
        const auto number = [record](const char* key) {
            ODM::DbVariantC value;
            return record->GetVariant(key, value) ? value.GetDoubleVal() : std::nan("");
        };
        const SDI::CoordinatePointC& d1 = m_designs[1];
        EXPECT_DOUBLE_EQ(number("_StakeDiffEast"), staked.north) << "the first ordinate under the east key";
        EXPECT_DOUBLE_EQ(number("_StakeDiffNorth"), staked.east);
        EXPECT_DOUBLE_EQ(number("_1dCoordDiff"), staked.height);
        EXPECT_DOUBLE_EQ(number("_DesignPtEast"), d1.GetOrd1());
        EXPECT_DOUBLE_EQ(number("_DesignPtNorh"), d1.GetOrd2());
        ODM::DbVariantC designId;
        ASSERT_TRUE(record->GetVariant("_DesignPtID", designId));

        EXPECT_EQ(DesignStatus(database, u"D1") & STO::PointStatus::STAKED, STO::PointStatus::STAKED) << "D1 staked";
        EXPECT_EQ(DesignStatus(database, u"D2") & STO::PointStatus::STAKED, 0UL);
        EXPECT_EQ(DesignStatus(database, u"D3") & STO::PointStatus::STAKED, 0UL);
    }

    // The status of design point `id` (entered, class 30: the staked point
    // stored under its id is a measurement); all bits set when there is not
    // exactly one.
    static unsigned long DesignStatus(ODM::DbDatabaseC* database, const char16_t* id)
    {
        constexpr unsigned long ENTERED = 1UL << 4; // class 30 in the filter's mask
        const auto points = ABL::TEST::pointsOf(database, id, ENTERED);
        return points.size() == 1 ? static_cast<unsigned long>(points[0]->GetStatus()) : 0xFFFFFFFFUL;
    }

    std::vector<SDI::CoordinatePointC> m_designs;
    // Whether the job has a code list and D1 a code.
    bool m_codedDesigns = false;
    // What starts the occupation on D1 in place of F1.
    std::function<void(SG::StakeoutControllerC&)> m_beforeOccupying;
    // Whether the stake-out writes its log file.
    bool m_logFile = false;
    // The depth of the mark below the rover antenna's L1 phase centre.
    double m_markBelowPhaseCentre = 0.0;
};

TEST_F(StakeoutEndToEndTest, TheNearestDesignPointIsStakedWithTheDifferencesOfTheIndependentSolution)
{
    SG::StakeoutControllerC* controller = nullptr;
    StakedT staked;
    ASSERT_NO_FATAL_FAILURE(StakeTheNearestPoint(controller, staked));
    SG::StakeoutModelC& model = *controller->GetModel();

    // The next design point the stake page shows is the nearest one not
    // staked, by brute force from the point stored. The measurement job is
    // the data job here: the point just stored, a measurement, is none.
    const std::array<double, 3> stored = truthAt(17);
    std::size_t nearest = 1;
    double best = std::numeric_limits<double>::infinity();
    for (std::size_t i = 0; i < m_designs.size(); ++i) {
        const double distance = std::hypot(m_designs[i].GetOrd1() - stored[0], m_designs[i].GetOrd2() - stored[1]);
        if (i != 1 && distance < best) {
            best = distance;
            nearest = i;
        }
    }
    const std::string expected = ScreenTest::Utf8(c_e2eDesigns[nearest].id);
    EXPECT_EQ(ScreenTest::Utf8(model.GetStakePtId().View()), expected) << "the next point";
    StringC found;
    ASSERT_TRUE(controller->FindClosestStakePoint(model.GetLastStakePos(), true, false, found));
    EXPECT_EQ(ScreenTest::Utf8(found.View()), expected);

    GUI::AppMgntC::Instance()->DestroyAll();
    GUI::PresentationLoopC::ProcessPending();
    GBL::SurveyController()->deactivateSurvey();
    ABL::TEST::JobFixture::system().ClearJobs();
    ExpectStakedInJob(staked);
}

// Told to close after the store, as an opener of controller 1001 may tell
// it, the stake-out ends with code 1001 once the point is stored, and so
// does its application; the job holds D1 staked.
TEST_F(StakeoutEndToEndTest, StoreCloseEndsTheStakeoutWithCode1001AfterTheStore)
{
    ScreenTest::EventLog closes(GUI::AppMgntC::Instance()->GetAppCloseSubject());
    SG::StakeoutControllerC* controller = nullptr;
    StakedT staked;
    ASSERT_NO_FATAL_FAILURE(StakeTheNearestPoint(controller, staked, true));
    GUI::PresentationLoopC::ProcessPending();
    const std::vector<ScreenTest::EventLog::EventT> closed = {{10005, 1001}};
    EXPECT_EQ(closes.events, closed) << "the stake-out application, code 1001";
    EXPECT_EQ(GUI::AppMgntC::Instance()->GetActiveApp(), nullptr);

    GBL::SurveyController()->deactivateSurvey();
    ABL::TEST::JobFixture::system().ClearJobs();
    GBL::TEST::FreshJobC job(c_e2eJob);
    EXPECT_EQ(DesignStatus(job.database(), u"D1") & STO::PointStatus::STAKED, STO::PointStatus::STAKED) << "D1 staked";
}

// Coding while staking out, in keys: the design point D1 of the measurement
// job offers its code (TREE, Species OAK) for the staked point; the digit
// of the line code FENCE occupies nothing but opens a line; the digit of
// the point code TREE occupies as F1 does, its attributes at their
// defaults, and F1 stops and stores. A fresh connection finds the staked
// point with that code, held by the line.
TEST_F(StakeoutEndToEndTest, QuickCodesCodeTheStakedPointAndALineCodeOpensALineItJoins)
{
    ABL::MessageAnswersC::SetHeadless(true);
    ABL::LinesAreasManagerC::CloseAll();
    m_codedDesigns = true;
    m_beforeOccupying = [](SG::StakeoutControllerC& controller) {
        const ABL::CodesStoreC& codes = controller.GetModel()->GetSurveyModel()->GetCodes();
        EXPECT_EQ(ScreenTest::Utf8(codes.GetCodeId().View()), "TREE") << "the design point's code";
        EXPECT_EQ(ScreenTest::Utf8(codes.GetAttributeText(1).View()), "OAK");
        GBL::TEST::pressKeys({'2'});
        EXPECT_EQ(controller.GetSurveyState(), GBL::SS_Ready) << "a line code occupies nothing";
        EXPECT_EQ(ABL::LinesAreasManagerC::GetOpenLines().size(), 1u) << loggedTexts().back();
        GBL::TEST::pressKeys({'1'});
    };
    SG::StakeoutControllerC* controller = nullptr;
    StakedT staked;
    ASSERT_NO_FATAL_FAILURE(StakeTheNearestPoint(controller, staked));
    GUI::AppMgntC::Instance()->DestroyAll();
    GUI::PresentationLoopC::ProcessPending();
    GBL::SurveyController()->deactivateSurvey();
    ABL::TEST::JobFixture::system().ClearJobs();
    ABL::LinesAreasManagerC::CloseAll();

    GBL::TEST::FreshJobC job(c_e2eJob);
    ODM::DbDatabaseC* database = job.database();
    constexpr unsigned long MEASURED = 1UL << 5; // class 35 in the filter's mask: measured
    const auto points = ABL::TEST::pointsOf(database, u"D1", MEASURED);
    ASSERT_EQ(points.size(), 1u);
    EXPECT_EQ(points[0]->GetUniqueId(), staked.pointId);
    // The point id holds its code once: the staked point's values.
    const auto codes = ABL::TEST::codesOf(database, u"D1", MEASURED);
    ASSERT_EQ(codes.size(), 1u);
    EXPECT_EQ(codes[0].codeId, u"TREE");
    EXPECT_EQ(codes[0].values, (std::vector<std::string>{"Height=5.000000", "Species=ASH", "Count=1"}))
        << "the quick code's defaults";
    const ODM::DbFeatureRefC line = ABL::DBCommonFunctionsC::CheckIfFeatureExistsRef(u"FENCE1", database, false);
    ASSERT_FALSE(line.IsNull());
    const auto held = ABL::LinesAreasManagerC::GetPoints(line);
    ASSERT_EQ(held.size(), 1u);
    EXPECT_EQ(held[0]->GetUniqueId(), staked.pointId);
}

// With the log file on, closing the stake-out writes the run's log beside
// the job: the point staked with the differences shown when it was stored.
TEST_F(StakeoutEndToEndTest, ClosedWithTheLogFileOnTheRunIsLoggedBesideTheJob)
{
    m_logFile = true;
    SG::StakeoutControllerC* controller = nullptr;
    StakedT staked;
    ASSERT_NO_FATAL_FAILURE(StakeTheNearestPoint(controller, staked, true));
    GUI::PresentationLoopC::ProcessPending();
    ASSERT_EQ(GUI::AppMgntC::Instance()->GetActiveApp(), nullptr);
    const std::string folder =
        ABL::TEST::JobFixture::system().GetDatabasePath(ABL::AppSystemInfoC::DEVICE_CF_CARD, 0);
    std::ifstream file(folder + "/Stkout.txt", std::ios::binary);
    ASSERT_TRUE(file) << folder;
    const std::string log((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    EXPECT_EQ(log.rfind("[ApplStakeout] STAKE ", 0), 0u) << log;
    char difference[64];
    std::snprintf(difference, sizeof difference, "  _StakeDiffEast=%.6f\n", staked.north);
    EXPECT_NE(log.find(difference), std::string::npos) << log;
    EXPECT_NE(log.find("  _DesignPtID=D1\n"), std::string::npos) << log;
    EXPECT_NE(log.find("\n1 results\n\n"), std::string::npos) << log;
    GBL::SurveyController()->deactivateSurvey();
    ABL::TEST::JobFixture::system().ClearJobs();
}

constexpr const char* c_e2eKillVariable = "FS_STAKEOUT_STORED_MARK";

// The same walk in a child process, killed (SIGKILL) as soon as F1's store
// returned: the job it leaves reopens with the staked point, its record and
// the staked mark on D1.
TEST_F(StakeoutEndToEndTest, KilledRightAfterTheStoreTheJobReopensWithTheStakedPoint)
{
    TestSupport::TempDir work{"stakekill"};
    const std::filesystem::path mark = work / "stored";
    TestSupport::ChildProcess child(
        "/proc/self/exe", {"--gtest_filter=StakeoutEndToEndTest.KilledAfterTheStoreChild"},
        TestSupport::environmentWith({"TMPDIR=" + work.path().string(), std::string(c_e2eKillVariable) + "=" + mark.string()}),
        work / "child.txt");
    // The child replays a whole walk: on a busy machine that takes long, so
    // the bound is generous; a child that hangs past it is killed (by the
    // handle's end) and its output shown.
    std::optional<int> status;
    const bool stored = TestSupport::eventually(
        [&] {
            status = child.wait(200);
            return std::filesystem::exists(mark) || status.has_value();
        },
        std::chrono::minutes(15));
    ASSERT_FALSE(status.has_value()) << "the child ended on its own\n" << TestSupport::readText(work / "child.txt");
    ASSERT_TRUE(stored) << "the child stored nothing in 15 minutes\n" << TestSupport::readText(work / "child.txt");
    child.signal(SIGKILL);
    status = child.wait(60000);
    ASSERT_TRUE(status.has_value()) << TestSupport::readText(work / "child.txt");
    ASSERT_TRUE(WIFSIGNALED(*status) && WTERMSIG(*status) == SIGKILL);

    // What the child stored, as it told it.
    StakedT staked;
    SDI::CoordinatePointC d1;
    {
        std::istringstream told(TestSupport::readText(mark));
        double north = 0.0, east = 0.0, height = 0.0;
        told >> staked.pointId >> staked.resultId >> staked.north >> staked.east >> staked.height >> north >> east >>
            height;
        ASSERT_FALSE(told.fail()) << TestSupport::readText(mark);
        d1 = SDI::CoordinatePointC(north, east, height);
    }
    // The child's drives, made under `work`, become this test's.
    std::filesystem::path childRoot;
    for (const auto& entry : std::filesystem::directory_iterator(work.path())) {
        if (entry.path().filename().string().rfind("halroot", 0) == 0) {
            childRoot = entry.path();
        }
    }
    ASSERT_FALSE(childRoot.empty()) << TestSupport::readText(work / "child.txt");
    std::filesystem::copy(childRoot / "ata0a", std::filesystem::path(m_root.dir()) / "ata0a",
                          std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
    m_designs = {SDI::CoordinatePointC(), d1};
    ExpectStakedInJob(staked);
}

// A point measured again under the id just stored is averaged; SHIFT F2
// opens the averaging editor, a screen of its own: over it the bar holds its
// keys alone, and the stake page's keys below (NEAR, TURN, SURVY, the
// initialisation menu) do nothing until it goes.
TEST_F(StakeoutEndToEndTest, TheAveragingEditorShowsOnlyItsOwnKeys)
{
    SG::StakeoutControllerC* controller = nullptr;
    StakedT staked;
    ASSERT_NO_FATAL_FAILURE(StakeTheNearestPoint(controller, staked));
    SG::StakeoutModelC& model = *controller->GetModel();
    StringC storedId;
    {
        ABL::TransactionManagerC reading;
        reading.Begin(false, true);
        storedId = StringC(controller->GetMeasResults()->GetTechPointRef()->GetAbstractPoint()->GetPointId());
        reading.Commit();
    }
    GBL::TEST::pressKeys({GUI::KEY_F1});
    ASSERT_EQ(controller->GetSurveyState(), GBL::SS_Occupying);
    for (std::size_t k = 18; k < 21; ++k) {
        ASSERT_TRUE(StakeAt(*controller, k));
    }
    ASSERT_TRUE(GBL::TEST::pressStopKey());
    ASSERT_TRUE(deliverUntil([&] { return controller->GetSurveyState() == GBL::SS_Stopped; }));
    model.SetPointId(storedId, false);
    GBL::TEST::pressKeys({GUI::KEY_F1});
    ASSERT_EQ(controller->GetSurveyState(), GBL::SS_Ready) << loggedTexts().back();
    ASSERT_EQ(controller->GetMeasResults()->GetAverageHelper()->GetNumOfPoints(), 2u);
    const std::string stakePoint = ScreenTest::Utf8(model.GetStakePtId().View());

    GBL::TEST::pressKeys({GUI::KEY_F8}); // SHIFT F2
    ASSERT_NO_FATAL_FAILURE(GBL::TEST::ExpectTheChildShowsOnlyItsOwnKeys(
        *controller, SG::StakeoutControllerC::AVERAGING_CONTROLLER_ID, "STORE||||||", "||||||",
        {GUI::KEY_F2, GUI::KEY_F3, GUI::KEY_F5, GUI::KEY_F10, GUI::KEY_F11}));
    EXPECT_EQ(ScreenTest::Utf8(model.GetStakePtId().View()), stakePoint) << "NEAR chose no point";
    EXPECT_EQ(controller->GetController(SG::StakeoutControllerC::SURVEY_CONTROLLER_ID), nullptr);
    EXPECT_EQ(controller->GetController(SG::StakeoutControllerC::INIT_MENU_CONTROLLER_ID), nullptr);
    GBL::TEST::pressKeys({GUI::KEY_ESC});
    EXPECT_EQ(controller->GetController(SG::StakeoutControllerC::AVERAGING_CONTROLLER_ID), nullptr);
    EXPECT_EQ(controller->GetActiveControllerID(), -1) << "back on the stake page";

    GUI::AppMgntC::Instance()->DestroyAll();
    GUI::PresentationLoopC::ProcessPending();
    GBL::SurveyController()->deactivateSurvey();
    ABL::TEST::JobFixture::system().ClearJobs();
}

TEST_F(StakeoutEndToEndTest, KilledAfterTheStoreChild)
{
    const char* mark = std::getenv(c_e2eKillVariable);
    if (mark == nullptr) {
        GTEST_SKIP() << "child process of KilledRightAfterTheStoreTheJobReopensWithTheStakedPoint";
    }
    SG::StakeoutControllerC* controller = nullptr;
    StakedT staked;
    ASSERT_NO_FATAL_FAILURE(StakeTheNearestPoint(controller, staked));
    // Told whole or not at all: written aside, then renamed into place.
    const std::string part = std::string(mark) + ".part";
    {
        std::ofstream out(part);
        out.precision(17);
        const SDI::CoordinatePointC& d1 = m_designs[1];
        out << staked.pointId << ' ' << staked.resultId << ' ' << staked.north << ' ' << staked.east << ' '
            << staked.height << ' ' << d1.GetOrd1() << ' ' << d1.GetOrd2() << ' ' << d1.GetOrd3() << '\n';
        ASSERT_TRUE(out.good());
    }
    std::filesystem::rename(part, mark);
    for (;;) {
        ::pause(); // until the parent kills this process
    }
}

} // namespace StoEndToEndTests
