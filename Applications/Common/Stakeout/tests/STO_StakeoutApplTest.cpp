// The stake-out application: its registrations (once, however the library
// came in), the start tester on a reference receiver, the switching between
// begin panel and stake-out controller, the measurement job handed over as
// the data job, and the archive of the jobs last used (bytes by hand).
#include "STO_GPS_ConfigModel.h"
#include "STO_GPS_StakeoutAppl.h"
#include "STO_GPS_StakeoutController.h"
#include "STO_StakeoutModel.h"

#include "AblPointStore.h"
#include "GblConfigScreenFixture.h"
#include "StoArchiveBytes.h"
#include "StoCoordinateSystems.h"
#include "StoReferenceLineStore.h"

#include "Api/ODM_DbFeature.h"
#include "CVT_ActiveCoordSys.h"
#include "GBL_BeginPanel.h"
#include "GMP_Line.h"
#include "GMP_Point3D.h"
#include "Qcf/QCF_RtmeConfig.h"
#include "Qcf/QCF_USR_CorvoUserConfigSet.h"
#include "appframe/ABL_BeginPanelController.h"
#include "appframe/ABL_CommandFactory.h"
#include "appframe/ABL_ControllerFactory.h"
#include "appframe/ABL_JobHelper.h"
#include "appframe/ABL_StartApplication.h"
#include "appframe/ABL_SystemState.h"
#include "appframe/ABL_TransactionManager.h"
#include "appframe/tests/AblJobFixture.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <array>
#include <cmath>

#include <functional>
#include <memory>
#include <string>
#include <vector>

extern "C" unsigned long Start10005(unsigned long a, unsigned long b);

namespace StoApplTests {

namespace SG = STO::GPS;
using namespace STO::TEST;

class StakeoutApplTest : public GBL::TEST::ConfigScreenFixture {
protected:
    void SetUp() override
    {
        ConfigScreenFixture::SetUp();
        SetSensorType(0); // the sets below are loaded as the receiver's start does
        ABL::MessageAnswersC::SetHeadless(true);
    }
    void TearDown() override
    {
        ABL::SystemStateC::Instance()->SetShowBeginPanel(true);
        GUI::AppMgntC::Instance()->DestroyAll();
        GUI::PresentationLoopC::ProcessPending();
        ABL::AppSystemInfoC::Instance()->ClearJobs();
        ConfigScreenFixture::TearDown();
    }

    // The current set sends reference data (a reference receiver) or not:
    // a set of its own with the real-time output on, loaded as the current
    // set, or the fixture's set again.
    void SetReference(bool reference)
    {
        QCF::USR::CorvoUserConfigSetC* current = nullptr;
        m_configurator->getCorvoConfigSet(current);
        ASSERT_NE(current, nullptr);
        if (reference) {
            CCF::ConfigSetProxyPtrT set = OtherSet("reference");
            QCF::RtmeOutConfigC out;
            out.m_vecItems.resize(2);
            out.m_vecItems[0].setActive(true);
            ASSERT_EQ(CPI::RC_OK, out.activate(set, false));
            ASSERT_EQ(CPI::RC_OK, set->save(CCF::CommonConfigSetProxyC::CCF_CONFIG_SET_USER));
        }
        ASSERT_EQ(CPI::RC_OK, current->load(reference ? "reference" : m_activeName.c_str()));
        ASSERT_EQ(m_configurator->isRtmeOutConfigured(), reference);
    }
    std::vector<std::string> Messages() { return m_system.LoggedTexts(); }
    static SG::StakeoutApplC* ActiveStakeout()
    {
        return dynamic_cast<SG::StakeoutApplC*>(GUI::AppMgntC::Instance()->GetActiveApp());
    }
};

// Linked by the tests and opened again by path as the plug-in manager does:
// the same library, its factories registered once (a second registration
// would be refused and reported as a panic).
TEST_F(StakeoutApplTest, RegistrationsStandOnceWhetherLinkedOrOpened)
{
    ABL::CommandFactoryI* command = ABL::CommandFactoryContainerC::Instance()->GetFactory(10005);
    ASSERT_NE(command, nullptr);
    Dl_info where{};
    ASSERT_NE(dladdr(reinterpret_cast<void*>(&Start10005), &where), 0);
    void* handle = dlopen(where.dli_fname, RTLD_NOW);
    ASSERT_NE(handle, nullptr) << dlerror();
    EXPECT_EQ(dlsym(handle, "Start10005"), reinterpret_cast<void*>(&Start10005));
    EXPECT_EQ(ABL::CommandFactoryContainerC::Instance()->GetFactory(10005), command);
    EXPECT_EQ(dlclose(handle), 0);
    EXPECT_EQ(ABL::CommandFactoryContainerC::Instance()->GetFactory(10005), command) << "still linked: kept";

    EXPECT_EQ(command->GetCommandType(), 2);
    EXPECT_EQ(command->GetListTok(), 0);
    EXPECT_EQ(command->GetMenuTok(), 1);
    EXPECT_EQ(command->GetApplId(), 10005u);

    // Controller 1001 as another application makes it: models of its own,
    // its configuration screen and difference check.
    std::unique_ptr<GUI::ControllerC> made(ABL::ControllerFactoryContainerC::Instance()->CreateController(1001));
    auto* controller = dynamic_cast<SG::StakeoutControllerC*>(made.get());
    ASSERT_NE(controller, nullptr);
    EXPECT_EQ(controller->GetType(), 1001);
    ASSERT_NE(controller->GetModel(), nullptr);
    EXPECT_NE(controller->GetModel()->GetConfigModel(), nullptr);
    EXPECT_EQ(controller->GetSurveyModel(), controller->GetModel());
    EXPECT_NE(controller->GetController(SG::StakeoutControllerC::CONFIG_CONTROLLER_ID), nullptr);
    EXPECT_NE(controller->GetController(SG::StakeoutControllerC::DIFF_CHECK_CONTROLLER_ID), nullptr);
    EXPECT_EQ(controller->GetTxtApplicationId(), 10005);
}

// The tester refuses only a reference receiver started without a begin
// panel; the panel itself refuses to continue there (451).
TEST_F(StakeoutApplTest, TesterRefusesAReferenceReceiverWithoutBeginPanel)
{
    struct CaseT {
        bool beginPanel;
        bool reference;
        bool messagesDisabled;
        bool allowed;
        bool shows955;
    };
    const CaseT cases[] = {
        {false, false, false, true, false}, {true, false, false, true, false}, {true, true, false, true, false},
        {false, true, false, false, true},  {false, true, true, false, false},
    };
    for (const CaseT& c : cases) {
        SCOPED_TRACE(testing::Message() << "panel " << c.beginPanel << " reference " << c.reference << " quiet "
                                        << c.messagesDisabled);
        ABL::SystemStateC::Instance()->SetShowBeginPanel(c.beginPanel);
        ASSERT_NO_FATAL_FAILURE(SetReference(c.reference));
        const std::size_t before = Messages().size();
        SG::StakeoutExecTesterC tester;
        tester.SetCommandId(10005);
        tester.SetMessagesDisabled(c.messagesDisabled);
        EXPECT_EQ(tester.CanExecute(), c.allowed);
        const std::vector<std::string> logged = Messages();
        const bool shown = logged.size() > before && logged[before].rfind("Message 955", 0) == 0;
        EXPECT_EQ(shown, c.shows955);
    }
    // Through the start export: refused, nothing runs.
    ABL::SystemStateC::Instance()->SetShowBeginPanel(false);
    EXPECT_EQ(Start10005(0, 0), ABL::START_REFUSED);
    EXPECT_EQ(GUI::AppMgntC::Instance()->GetAppCount(), 0);
}

// Without a begin panel the stake-out runs at once, the measurement job
// handed over as its data job.
TEST_F(StakeoutApplTest, WithoutBeginPanelTheStakeoutRunsOnTheMeasurementJob)
{
    ASSERT_NO_FATAL_FAILURE(SetReference(false));
    const auto device = ABL::AppSystemInfoC::Instance()->GetMeasJobDevice();
    (void)ABL::TEST::JobFixture::createJob("site", device, u"Site"); // listed below as the device has it
    ODM::DbDatabaseInfoC listed;
    ABL::JobHelperC jobs;
    ASSERT_TRUE(jobs.GetFirstDatabaseInfo(device, 0, listed));
    ABL::AppSystemInfoC::Instance()->SetMeasJob(listed, device);
    ABL::SystemStateC::Instance()->SetShowBeginPanel(false);
    ASSERT_EQ(Start10005(0, 0), ABL::START_OK);
    GUI::PresentationLoopC::ProcessPending();
    SG::StakeoutApplC* app = ActiveStakeout();
    ASSERT_NE(app, nullptr);
    EXPECT_EQ(app->GetType(), 10005);
    EXPECT_EQ(app->GetController(SG::StakeoutApplC::BEGIN_PANEL_ID), nullptr);
    EXPECT_EQ(app->GetActiveControllerID(), SG::StakeoutApplC::STAKEOUT_ID);
    auto* controller = dynamic_cast<SG::StakeoutControllerC*>(app->GetController(SG::StakeoutApplC::STAKEOUT_ID));
    ASSERT_NE(controller, nullptr);
    StringC dataJob;
    ASSERT_TRUE(controller->GetModel()->GetString(STO::HandOver::DATA_JOB, dataJob));
    EXPECT_EQ(dataJob, StringC(u"Site"));
    long dataDevice = -1;
    ASSERT_TRUE(controller->GetModel()->GetValue(STO::HandOver::DATA_DEVICE, dataDevice));
    EXPECT_EQ(dataDevice, static_cast<long>(device));

    // Controller 1 closing with anything but back closes the application.
    ASSERT_TRUE(controller->Close(GUI::EC_KEY_CONT, false));
    GUI::PresentationLoopC::ProcessPending();
    EXPECT_EQ(GUI::AppMgntC::Instance()->GetAppCount(), 0);
}

// An application that runs on top of the stake-out for a while.
class StoOtherApplC : public GUI::ApplicationC {
public:
    StoOtherApplC()
    {
        SetType(9001);
        EXPECT_TRUE(AddController(1, new GUI::ControllerC, true));
    }
};

// Back from another application the stake-out reads its orientation point
// and the last recorded point of the measurement job again; a known point
// the job no longer has turns the orientation back to north.
TEST_F(StakeoutApplTest, BackFromAnotherApplicationThePointsAreReadAgain)
{
    using ABL::TEST::measuredAt;
    ASSERT_NO_FATAL_FAILURE(SetReference(false));
    const auto device = ABL::AppSystemInfoC::Instance()->GetMeasJobDevice();
    (void)ABL::TEST::JobFixture::createJob("site", device, u"Site");
    ODM::DbDatabaseInfoC listed;
    ABL::JobHelperC jobs;
    ASSERT_TRUE(jobs.GetFirstDatabaseInfo(device, 0, listed));
    ABL::AppSystemInfoC::Instance()->SetMeasJob(listed, device);
    ODM::DbDatabaseC* job = ABL::AppSystemInfoC::Instance()->GetMeasJobDatabase(false);
    ASSERT_NE(job, nullptr);
    const unsigned long known = ABL::TEST::storeMeasurement(job, u"K1", measuredAt(0.81, 0.12, 400.0), 1.0);
    (void)ABL::TEST::storeMeasurement(job, u"K2", measuredAt(0.82, 0.12, 400.0), 2.0);

    ABL::SystemStateC::Instance()->SetShowBeginPanel(false);
    ASSERT_EQ(Start10005(0, 0), ABL::START_OK);
    GUI::PresentationLoopC::ProcessPending();
    auto* controller = dynamic_cast<SG::StakeoutControllerC*>(ActiveStakeout()->GetController(SG::StakeoutApplC::STAKEOUT_ID));
    ASSERT_NE(controller, nullptr);
    auto* config = dynamic_cast<SG::ConfigModelC*>(controller->GetModel()->GetConfigModel());
    ASSERT_NE(config, nullptr);
    config->SetOrientPointStore(StringC(u"K1"));
    config->SetOrientation(SG::ORI_KNOWN_POINT_STORE);
    EXPECT_EQ(controller->GetModel()->GetLastRecPtId(), StringC(u"K2"));

    // Meanwhile another application moves K1 and records K3.
    const auto meanwhile = [&](const std::function<void()>& change) {
        ASSERT_TRUE(GUI::AppMgntC::Instance()->SetActiveApp(new StoOtherApplC));
        GUI::PresentationLoopC::ProcessPending();
        change();
        ASSERT_TRUE(GUI::AppMgntC::Instance()->GetActiveApp()->Close(1, false));
        GUI::PresentationLoopC::ProcessPending();
        ASSERT_EQ(ActiveStakeout(), GUI::AppMgntC::Instance()->GetActiveApp());
    };
    const SDI::PositionC moved = measuredAt(0.815, 0.121, 401.0);
    ASSERT_NO_FATAL_FAILURE(meanwhile([&] {
        ABL::TransactionManagerC transaction;
        transaction.Begin(true, false);
        ABL::TEST::pointOf(job, known)->SetPosition(moved);
        transaction.Commit();
        (void)ABL::TEST::storeMeasurement(job, u"K3", measuredAt(0.83, 0.12, 400.0), 3.0);
    }));
    EXPECT_EQ(controller->GetModel()->GetLastRecPtId(), StringC(u"K3"));
    SDI::PositionC expected = moved;
    (void)controller->GetGridConverter()->Convert(expected); // as the stake-out computes with it
    EXPECT_DOUBLE_EQ(controller->GetCalculator().GetKnownPointPos().GetCoords().GetOrd1(),
                     expected.GetCoords().GetOrd1());
    EXPECT_DOUBLE_EQ(controller->GetCalculator().GetKnownPointPos().GetCoords().GetOrd2(),
                     expected.GetCoords().GetOrd2());
    EXPECT_EQ(config->GetOrientation(), SG::ORI_KNOWN_POINT_STORE);

    // K1 deleted meanwhile: back to north.
    ASSERT_NO_FATAL_FAILURE(meanwhile([&] {
        ABL::TransactionManagerC transaction;
        transaction.Begin(true, false);
        ODM::DbObjectC::DeleteObject(ABL::TEST::pointOf(job, known).operator->());
        transaction.Commit();
    }));
    EXPECT_EQ(config->GetOrientation(), SG::ORI_NORTH);
}

// Orientations 5 and 6 take the reference line of their configured name as
// the job stores it. A line stored in WGS84 is brought into the stake-out's
// grid once that is laid, where its ends lie as PROJ puts them; a line
// stored in the local grid stays as it is.
TEST_F(StakeoutApplTest, TheOrientationLineIsTheStoredReferenceLine)
{
    using ABL::TEST::measuredAt;
    ASSERT_NO_FATAL_FAILURE(SetReference(false));
    const auto device = ABL::AppSystemInfoC::Instance()->GetMeasJobDevice();
    (void)ABL::TEST::JobFixture::createJob("site", device, u"Site");
    ODM::DbDatabaseInfoC listed;
    ABL::JobHelperC jobs;
    ASSERT_TRUE(jobs.GetFirstDatabaseInfo(device, 0, listed));
    ABL::AppSystemInfoC::Instance()->SetMeasJob(listed, device);
    ODM::DbDatabaseC* job = ABL::AppSystemInfoC::Instance()->GetMeasJobDatabase(false);
    ASSERT_NE(job, nullptr);

    // Three points in UTM zone 32, some 90 m apart; the WGS84 line is stored
    // without a coordinate system, the grid line with one.
    const double ends[3][2] = {{0.8100, 0.1500}, {0.81001, 0.15002}, {0.80999, 0.15003}};
    unsigned long ids[3] = {};
    for (int i = 0; i < 3; ++i) {
        const char16_t id[] = {u'P', static_cast<char16_t>(u'1' + i), 0};
        ids[i] = ABL::TEST::storeMeasurement(job, id, measuredAt(ends[i][0], ends[i][1], 0.0), 1.0 + i);
    }
    ASSERT_NO_FATAL_FAILURE(storeReferenceLine(job, u"WGS", ids[0], ids[1]));
    struct ActiveUtm {
        ActiveUtm() { CVT::ActiveCoordSysC().SetActiveCoordinateSystem(ABL::TEST::Utm32OnHayford()); }
        ~ActiveUtm() { CVT::ActiveCoordSysC().Uninitialize(); }
    } utm;
    ASSERT_NO_FATAL_FAILURE(storeReferenceLine(job, u"GRID", ids[1], ids[2]));
    {
        ABL::TransactionManagerC transaction;
        transaction.Begin(true, false);
        ODM::DbFeatureC source;
        source.SetFeatureId(u"BARE"); // a feature without geometry
        (void)ODM::DbFeatureC::CreateFeature(job, &source);
        transaction.Commit();
    }

    ABL::SystemStateC::Instance()->SetShowBeginPanel(false);
    ASSERT_EQ(Start10005(0, 0), ABL::START_OK);
    GUI::PresentationLoopC::ProcessPending();
    auto* controller = dynamic_cast<SG::StakeoutControllerC*>(ActiveStakeout()->GetController(SG::StakeoutApplC::STAKEOUT_ID));
    ASSERT_NE(controller, nullptr);
    SG::StakeoutModelC* model = controller->GetModel();
    auto* config = dynamic_cast<SG::ConfigModelC*>(model->GetConfigModel());
    ASSERT_NE(config, nullptr);
    const auto orientTo = [&](SG::OrientationT orientation, const char16_t* stake, const char16_t* store) {
        config->SetOrientLineStake(StringC(stake));
        config->SetOrientLineStore(StringC(store));
        config->SetOrientation(orientation);
        return controller->RetrieveOriLine();
    };
    // The ends of the model's line, or NaNs for an empty one.
    const auto lineEnds = [&] {
        const GMP::LineC& line = model->GetOriLine();
        std::array<double, 4> xy;
        xy.fill(std::nan(""));
        if (!line.IsEmpty()) {
            xy = {line.GetFromPoint()->GetX(), line.GetFromPoint()->GetY(), line.GetToPoint()->GetX(),
                  line.GetToPoint()->GetY()};
        }
        return xy;
    };

    const struct {
        const char* what;
        SG::OrientationT orientation;
        const char16_t* stake;
        const char16_t* store;
        bool found;
    } cases[] = {
        {"the data job's line", SG::ORI_LINE_STAKE, u"WGS", u"GRID", true},
        {"the measurement job's line", SG::ORI_LINE_STORE, u"WGS", u"GRID", true},
        {"no name", SG::ORI_LINE_STAKE, u"", u"GRID", false},
        {"a name the job lacks", SG::ORI_LINE_STORE, u"WGS", u"NONE", false},
        {"a feature without a line", SG::ORI_LINE_STAKE, u"BARE", u"GRID", false},
        {"another orientation", SG::ORI_NORTH, u"WGS", u"GRID", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(orientTo(SG::ORI_LINE_STAKE, u"WGS", u"")) << "a line before each case";
        EXPECT_EQ(orientTo(c.orientation, c.stake, c.store), c.found);
        EXPECT_EQ(!model->GetOriLine().IsEmpty(), c.found) << "no line left from before";
    }

    // The WGS84 line as stored: longitude and latitude of its ends.
    ASSERT_TRUE(orientTo(SG::ORI_LINE_STAKE, u"WGS", u""));
    const std::array<double, 4> geographic = lineEnds();
    EXPECT_NEAR(geographic[0], ends[0][1], 1e-11);
    EXPECT_NEAR(geographic[1], ends[0][0], 1e-11);
    EXPECT_NEAR(geographic[2], ends[1][1], 1e-11);
    EXPECT_NEAR(geographic[3], ends[1][0], 1e-11);
    // Before the grid is laid it cannot be brought into it.
    ASSERT_FALSE(controller->GetGridConverter()->IsInitialized());
    EXPECT_FALSE(controller->ConvertStakeOut2LocalGrid());
    EXPECT_TRUE(model->GetOriLine().IsEmpty());

    ASSERT_TRUE(controller->GetGridConverter()->Initialize(measuredAt(ends[0][0], ends[0][1], 0.0)));
    const struct {
        const char16_t* name;
        int from, to;
    } lines[] = {{u"WGS", 0, 1}, {u"GRID", 1, 2}};
    for (const auto& l : lines) {
        SCOPED_TRACE(testing::Message() << "line from point " << l.from);
        ASSERT_TRUE(orientTo(SG::ORI_LINE_STAKE, l.name, u""));
        ASSERT_TRUE(controller->ConvertStakeOut2LocalGrid());
        const std::array<double, 4> grid = lineEnds();
        const auto [fromNorth, fromEast] = STO::TEST::stoProjGrid(ends[l.from][0], ends[l.from][1]);
        const auto [toNorth, toEast] = STO::TEST::stoProjGrid(ends[l.to][0], ends[l.to][1]);
        EXPECT_NEAR(grid[0], fromEast, 1e-3);
        EXPECT_NEAR(grid[1], fromNorth, 1e-3);
        EXPECT_NEAR(grid[2], toEast, 1e-3);
        EXPECT_NEAR(grid[3], toNorth, 1e-3);
    }
}

// Continue on a rover makes controller 1 once; back destroys it and shows
// the panel again; a second continue makes a new one. On a reference
// receiver continue shows 451 and keeps the panel.
TEST_F(StakeoutApplTest, BeginPanelAndStakeoutSwitch)
{
    ASSERT_NO_FATAL_FAILURE(SetReference(false));
    ASSERT_TRUE(GUI::AppMgntC::Instance()->SetActiveApp(new SG::StakeoutApplC));
    GUI::PresentationLoopC::ProcessPending();
    SG::StakeoutApplC* app = ActiveStakeout();
    ASSERT_NE(app, nullptr);
    auto* panel = dynamic_cast<GBL::GPSBeginPanelControllerC*>(app->GetController(SG::StakeoutApplC::BEGIN_PANEL_ID));
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(app->GetActiveControllerID(), SG::StakeoutApplC::BEGIN_PANEL_ID);
    EXPECT_FALSE(panel->IsConfigOn(ABL::BeginPanelControllerC::CI_COORD_SYSTEM));
    EXPECT_FALSE(panel->IsConfigOn(ABL::BeginPanelControllerC::CI_DTM_JOB));
    EXPECT_FALSE(panel->IsConfigOn(ABL::BeginPanelControllerC::CI_CODES));
    ASSERT_NE(app->GetConfigModel(), nullptr) << "the configuration screen's model is remembered";
    const GUI::ControllerC* settings = panel->GetController(ABL::BeginPanelControllerC::CONFIG_PANEL_ID);
    ASSERT_NE(settings, nullptr);
    EXPECT_TRUE(settings->GetFunctionKey(GUI::FK_F5)->IsDefined()) << "before the stake-out: the defaults offered";

    ASSERT_TRUE(panel->Close(GUI::EC_KEY_CONT, false));
    GUI::PresentationLoopC::ProcessPending();
    auto* first = dynamic_cast<SG::StakeoutControllerC*>(app->GetController(SG::StakeoutApplC::STAKEOUT_ID));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(app->GetActiveControllerID(), SG::StakeoutApplC::STAKEOUT_ID);
    EXPECT_EQ(first->GetModel()->GetConfigModel(), app->GetConfigModel());
    const GUI::ControllerC* inside = first->GetController(SG::StakeoutControllerC::CONFIG_CONTROLLER_ID);
    ASSERT_NE(inside, nullptr);
    EXPECT_FALSE(inside->GetFunctionKey(GUI::FK_F5)->IsDefined()) << "inside the stake-out: no defaults";

    ASSERT_TRUE(first->Close(GUI::EC_KEY_BACK, false));
    GUI::PresentationLoopC::ProcessPending();
    EXPECT_EQ(app->GetController(SG::StakeoutApplC::STAKEOUT_ID), nullptr);
    EXPECT_EQ(app->GetActiveControllerID(), SG::StakeoutApplC::BEGIN_PANEL_ID);

    ASSERT_TRUE(panel->Close(GUI::EC_KEY_CONT, false));
    GUI::PresentationLoopC::ProcessPending();
    EXPECT_NE(app->GetController(SG::StakeoutApplC::STAKEOUT_ID), nullptr);
    EXPECT_EQ(app->GetActiveControllerID(), SG::StakeoutApplC::STAKEOUT_ID);

    // Back again, now on a reference receiver: continue is refused.
    ASSERT_TRUE(app->GetController(SG::StakeoutApplC::STAKEOUT_ID)->Close(GUI::EC_KEY_BACK, false));
    GUI::PresentationLoopC::ProcessPending();
    ASSERT_NO_FATAL_FAILURE(SetReference(true));
    const std::size_t before = Messages().size();
    ASSERT_TRUE(panel->Close(GUI::EC_KEY_CONT, false));
    GUI::PresentationLoopC::ProcessPending();
    EXPECT_EQ(app->GetController(SG::StakeoutApplC::STAKEOUT_ID), nullptr);
    EXPECT_EQ(app->GetActiveControllerID(), SG::StakeoutApplC::BEGIN_PANEL_ID);
    const std::vector<std::string> logged = Messages();
    ASSERT_GT(logged.size(), before);
    EXPECT_EQ(logged[before].rfind("Message 451", 0), 0u) << logged[before];
}

// The jobs last used: written (version 1, two wide strings) only when the
// begin panel's differ, read back into the next run's panel.
TEST_F(StakeoutApplTest, JobsLastUsedArchive)
{
    ASSERT_NO_FATAL_FAILURE(SetReference(false));
    const auto run = [](const char16_t* stakeoutJob, const char16_t* dtmJob) {
        ASSERT_TRUE(GUI::AppMgntC::Instance()->SetActiveApp(new SG::StakeoutApplC));
        GUI::PresentationLoopC::ProcessPending();
        auto* panel = dynamic_cast<ABL::BeginPanelControllerC*>(
            ActiveStakeout()->GetController(SG::StakeoutApplC::BEGIN_PANEL_ID));
        ASSERT_NE(panel, nullptr);
        panel->SetStakeoutJobLastUsed(StringC(stakeoutJob));
        panel->SetDtmJobLastUsed(StringC(dtmJob));
        ASSERT_TRUE(ActiveStakeout()->Close(GUI::EC_KEY_QUIT, false));
        GUI::AppMgntC::Instance()->DestroyAll();
        GUI::PresentationLoopC::ProcessPending();
    };
    // Unchanged (empty) names: nothing written.
    ASSERT_NO_FATAL_FAILURE(run(u"", u""));
    EXPECT_FALSE(CPI::ConfigSetArchiveC(10005, 3).Load());

    ASSERT_NO_FATAL_FAILURE(run(u"Design", u"Terrain"));
    CPI::ConfigSetArchiveC archive(10005, 3);
    ASSERT_TRUE(archive.Load());
    unsigned long version = 0;
    ASSERT_TRUE(archive.GetVersionNumber(&version));
    EXPECT_EQ(version, 1u);
    std::vector<unsigned char> expected;
    stoPutWide(expected, "Design");
    stoPutWide(expected, "Terrain");
    EXPECT_EQ(stoArchiveData(archive), expected);

    // The next run offers them on its panel.
    ASSERT_TRUE(GUI::AppMgntC::Instance()->SetActiveApp(new SG::StakeoutApplC));
    GUI::PresentationLoopC::ProcessPending();
    EXPECT_EQ(ActiveStakeout()->GetStakeoutJobLastUsed(), StringC(u"Design"));
    auto* panel =
        dynamic_cast<ABL::BeginPanelControllerC*>(ActiveStakeout()->GetController(SG::StakeoutApplC::BEGIN_PANEL_ID));
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->GetStakeoutJobLastUsed(), StringC(u"Design"));
    EXPECT_EQ(panel->GetDtmJobLastUsed(), StringC(u"Terrain"));
    GUI::AppMgntC::Instance()->DestroyAll();
    GUI::PresentationLoopC::ProcessPending();

    // A section of another version is not this layout: its values are not
    // taken for the names.
    CPI::ConfigSetArchiveC other(10005, 3);
    ASSERT_TRUE(other.SetVersionNumber(2));
    other << u"Design" << u"Terrain";
    ASSERT_TRUE(other.Store());
    ASSERT_TRUE(GUI::AppMgntC::Instance()->SetActiveApp(new SG::StakeoutApplC));
    GUI::PresentationLoopC::ProcessPending();
    EXPECT_TRUE(ActiveStakeout()->GetStakeoutJobLastUsed().IsEmpty());
    EXPECT_TRUE(ActiveStakeout()->GetDtmJobLastUsed().IsEmpty());
}

} // namespace StoApplTests
