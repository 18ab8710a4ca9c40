// The task wizard's tasks in a real project database beside a real design
// job: the layer read from the job (its layer feature, the relations to
// its stringlines and their road stationing), a task stored and read back
// key by key against a table written out by hand, the task list newest
// first, a load rebuilding its layer and moving the task to the front, the
// loads the job refuses (changing nothing), temporary tasks, the set-out
// values written into the loaded task, the default names and the reset
// stages; and a store killed anywhere leaving its record whole or absent.
#include "BlockReader.h"
#include "TaskJob.h"

#include "WYM_DbRoadTask.h"
#include "WYM_ProjectManagement.h"
#include "WYM_SetoutModel.h"
#include "WYM_SetoutValueIds.h"
#include "WYM_StringlineSetoutMethod.h"

#include "Api/ODM_DbFeatureRelation.h"
#include "Api/ODM_DbJob.h"
#include "Api/ODM_DbJobRef.h"
#include "Api/ODM_DbPointResult.h"
#include "Api/ODM_DbPointResultExtent.h"
#include "Api/ODM_DbPointResultIterator.h"
#include "KillSweep.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace WymTaskStoreTests {

using namespace WYM;

using TaskStoreTest = WymTest::TaskJobFixture;

// Reads the layer back through its feature and relations and checks how its parts are tied
// together. A second, incomplete layer then shows that the read is all or nothing.
TEST_F(TaskStoreTest, TheLayerComesFromItsFeatureAndRelations)
{
    ASSERT_TRUE(m_wizard->GetLayerFromDb());
    ASSERT_EQ(1, m_wizard->GetLayerCount());
    StringC name;
    ASSERT_TRUE(m_wizard->GetLayerName(name, 0));
    EXPECT_EQ(StringC(u"ROAD"), name);
    // There is only one layer, so index 1 is past the end. The name is emptied as well, so a
    // caller who ignores the result doesn't go on with the previous layer's name.
    EXPECT_FALSE(m_wizard->GetLayerName(name, 1));
    EXPECT_TRUE(name.IsEmpty());
    LayerC* layer = m_wizard->GetSelectedLayer();
    ASSERT_NE(nullptr, layer);
    EXPECT_EQ(m_layerId, layer->GetUniqueId());
    ASSERT_EQ(5, layer->GetStringlineCount(false, false));
    // The second argument leaves out stringlines that are not part of the surface: 5 in all, 4
    // with it set.
    EXPECT_EQ(4, layer->GetStringlineCount(false, true)) << "role 8: the left toe is off the surface";
    EXPECT_EQ(m_ids[2], layer->GetCenterlineId());
    EXPECT_TRUE(layer->GetCenterline()->IsLayerStationingUsed()) << "the centreline of its own stationing";
    // Each stringline points back to the layer that holds it, so a rebuilt layer must have set
    // these pointers anew.
    for (unsigned short i = 0; i < 5; ++i) {
        EXPECT_EQ(layer, layer->GetStringline(i)->GetLayer()) << i;
    }
    double min = 0, max = 0;
    ASSERT_TRUE(m_wizard->GetChainageMinMax(min, max, 0));
    EXPECT_NEAR(0.0, min, 1e-9);
    EXPECT_NEAR(LENGTH, max, 1e-9);
    EXPECT_TRUE(m_wizard->AreCenterlinesValid());

    // A second layer one of whose stringlines has no stationing: nothing
    // is read.
    m_wizard->ClearLayerVector();
    // With the vector emptied first, a count of 0 after the failed read shows that nothing was
    // added, not even the good layer ROAD.
    Begin();
    const unsigned long orphan = AddPolyline(u"ORPHAN", GMP::Polyline3DC());
    ODM::DbFeatureC* second = ODM::DbFeatureC::CreateFeature(m_database.get());
    second->SetFeatureId(u"SUB");
    second->SetFeatureType(2);
    m_transaction.Checkpoint();
    ODM::DbFeatureRelationC* relation = ODM::DbFeatureRelationC::CreateFeatureRelation(m_database.get());
    relation->SetParentFeature(FeatureRef(second->GetUniqueId()));
    relation->SetChildFeature(FeatureRef(orphan));
    Commit();
    // One stringline without stationing is enough to refuse the whole read, including the layer
    // that could be read a moment ago.
    EXPECT_FALSE(m_wizard->GetLayerFromDb());
    EXPECT_EQ(0, m_wizard->GetLayerCount());
}

// Every key of a stored task under its value type, by hand.
TEST_F(TaskStoreTest, AStoredTaskHoldsEveryKeyUnderItsType)
{
    // Compares the complete record with the table, so a key that is missing, added, renamed or
    // stored under another type makes the test fail. Projects already on disk depend on these
    // names and types.
    DefineTask(u"Edge");
    // The slope method lives in the road configuration and not in the wizard. It is set before the
    // store and must turn up in the record as _SlopeMethod with the value 2.
    m_roadConfig->SetSlopeMethod(2);
    ASSERT_TRUE(m_wizard->StoreTask());
    EXPECT_TRUE(m_wizard->IsFinished());
    const unsigned long id = m_wizard->GetTaskId();
    ASSERT_NE(0u, id);
    std::string role;
    const std::vector<std::string> lines = RecordOf(id, &role);
    EXPECT_EQ("Stl61391.250000", role) << "the abbreviation and the time stamp, 15 characters";
    // The 40 keys stand in ASCII order, capitals before small letters, so _SelectLineRight comes
    // before _SelectedObject. A new key has to go in at its place, and the kill test below counts
    // the same 40.
    const std::vector<std::string> expected = {
        "_BeforeAfterHorz 2 0 0",
        "_BeforeAfterVert 2 0 2",
        "_ChainageBegHorz 8 1 0",
        "_ChainageBegVert 8 1 0",
        "_ChainageEndHorz 8 1 200",
        "_ChainageEndVert 8 1 200",
        "_ChainageMax 8 1 200",
        "_ChainageMin 8 1 20",
        "_ChngBegHzScope 4",
        "_ChngBegVtScope 4",
        "_ChngEndHzScope 4",
        "_ChngEndVtScope 4",
        "_ChngMaxScopeId 4",
        "_ChngMinScopeId 4",
        "_ExpandEndSlope 11",
        "_JobCreationTime 8 4 61000.5",
        "_RailOvBattCut 8 1 0",
        "_RailOvBattFill 8 1 0",
        "_RailOvGrndCut 8 1 0",
        "_RailOvGrndFill 8 1 1.25",
        "_RefHingeLine 2 0 0",
        "_RefOffset 8 1 0",
        "_SelectLineLeft 6",
        "_SelectLineMid 6",
        "_SelectLineRight 6",
        "_SelectedObject 6",
        "_SetoutType 5",
        "_ShiftBeginHorz 8 1 0.75",
        "_ShiftBeginVert 8 1 0",
        "_ShiftEndHorz 8 1 0",
        "_ShiftEndVert 8 1 0",
        "_ShiftHorz 2 0 2",
        "_ShiftVert 2 0 0",
        "_ShiftVertDtm 8 1 0",
        "_SlopeMethod 2 0 2",
        "_StakeMode 2 0 1",
        "_TaskName 9 0 Edge",
        "_TravellerHeight 8 1 0",
        "_UseMinMax 11",
        "_UseZigZag 11",
    };
    EXPECT_EQ(expected, lines);

    // Keys of types 4, 5, 6 and 11 stand in the table without their values. Their contents are
    // checked here through the accessor.
    DbRoadTaskAccessorC task;
    m_transaction.Begin(true, false);
    task.AttachPointResult(ODM::DbPointResultExtentC(m_project.get(), true).CreateRefForUniqueId(id).operator->());
    EXPECT_EQ(1, task.GetSetoutType());
    EXPECT_EQ(m_layerId, task.GetSelectedObject());
    // A line that was not chosen is stored as id 0 and comes back from a load as a null
    // stringline.
    EXPECT_EQ(0u, task.GetSelectedLineLeft());
    EXPECT_EQ(m_ids[3], task.GetSelectedLineMiddle());
    EXPECT_EQ(3, task.GetChainageMaxScopeId());
    EXPECT_EQ(65535, task.GetChainageMinScopeId());
    EXPECT_TRUE(task.IsZigZagUsed());
    EXPECT_TRUE(task.IsEndSlopeExpanded());
    // Nothing was changed, so the transaction is given up and not committed.
    m_transaction.Abort();
}

// A fresh model lists the tasks newest first, loads one with its layer
// rebuilt from the job, and the load puts it first.
TEST_F(TaskStoreTest, ATaskLoadsIntoAFreshModelAndMovesToTheFront)
{
    // Two tasks that differ in name and stake mode are stored by one model and read by another,
    // which knows nothing but what is in the database.
    DefineTask(u"First");
    ASSERT_TRUE(m_wizard->StoreTask());
    // Tasks are ordered by their time stamps, so the clock has to move between two stores, and
    // again before the load that brings a task to the front.
    m_mjd += 0.01;
    DefineTask(u"Second");
    // The second task gets stake mode 0 while the first keeps 1, so the 1 read after the load can
    // only be the first task's.
    m_wizard->SetStakeMode(0);
    ASSERT_TRUE(m_wizard->StoreTask());
    m_mjd += 0.01;

    ObjectWizardModelC fresh;
    EXPECT_EQ((std::vector<std::u16string>{u"Second", u"First"}), TaskNames(fresh));
    const unsigned long first = TaskIdOf(fresh, 1);
    // A value neither task was stored with. After the load it must have given way to the task's
    // own 0.
    m_roadConfig->SetSlopeMethod(3);
    ASSERT_TRUE(fresh.LoadTask(first));
    EXPECT_EQ(first, fresh.GetTaskId());
    EXPECT_EQ(StringC(u"First"), fresh.GetTaskName());
    EXPECT_TRUE(fresh.IsZigZagUsed());
    EXPECT_EQ(2, fresh.GetShiftHoriz());
    EXPECT_EQ(1, fresh.GetStakeMode());
    EXPECT_TRUE(fresh.IsMinMaxUsed());
    EXPECT_DOUBLE_EQ(20.0, fresh.GetChainageMin()->GetChainage().GetDbl());
    EXPECT_EQ(3, fresh.GetChainageMax()->GetScopeId());
    EXPECT_DOUBLE_EQ(1.25, fresh.GetRailOverGroundFill());
    EXPECT_DOUBLE_EQ(0.75, fresh.GetShiftBeginHoriz());
    EXPECT_EQ(2, fresh.GetBeforeAfterVert());
    EXPECT_EQ(0, m_roadConfig->GetSlopeMethod()) << "the task's slope method";
    ASSERT_EQ(1, fresh.GetLayerCount());
    ASSERT_NE(nullptr, fresh.GetMiddleStringline());
    EXPECT_EQ(m_ids[3], fresh.GetMiddleStringline()->GetUniqueId());
    EXPECT_EQ(nullptr, fresh.GetLeftStringline());
    // The layer and its stringlines were built anew for this model, so the chosen line must belong
    // to the model's own layer.
    EXPECT_EQ(fresh.GetSelectedLayer(), fresh.GetMiddleStringline()->GetLayer());

    EXPECT_EQ((std::vector<std::u16string>{u"First", u"Second"}), TaskNames(fresh));
    StringC name;
    // The id starts as 1 so that the 0 afterwards shows it was cleared. The index is the count
    // itself, the first one past the end.
    unsigned long id = 1;
    EXPECT_FALSE(fresh.GetTask(name, id, fresh.GetTaskCount()));
    EXPECT_EQ(0u, id);
    EXPECT_TRUE(name.IsEmpty());

    // Stake and check types share the list.
    ASSERT_TRUE(m_config->Methods().Add(new CheckStringlineSetoutMethodC()));
    // With the check method active the list must still hold both tasks stored under the stake
    // method.
    ASSERT_TRUE(m_config->Methods().SetActiveSetoutMethod(ST_CHECK_STRINGLINE));
    EXPECT_EQ(2u, TaskNames(fresh).size());
}

// A load the job refuses changes nothing: a re-created design job, a
// missing line or layer.
TEST_F(TaskStoreTest, ARefusedLoadChangesNothing)
{
    // A load touches the wizard, the road configuration and the set-out model. All three are given
    // values the stored task doesn't have, and after each refusal all of them must still be there.
    DefineTask(u"Stored");
    ASSERT_TRUE(m_wizard->StoreTask());
    const unsigned long stored = m_wizard->GetTaskId();

    SetoutModelC* setout = m_method->GetSetoutModel();
    ObjectWizardModelC fresh;
    fresh.SetTaskName(StringC(u"Mine"));
    fresh.SetStakeMode(4);
    m_roadConfig->SetSlopeMethod(3);
    setout->SetDouble(SV_STAKE_OFFSET, DoubleC(9.0, true));
    // A load that applied some settings before finding the fault would show here, for example as
    // stake mode 1 or a slope method other than 3.
    const auto unchanged = [&](const char* what) {
        SCOPED_TRACE(what);
        EXPECT_EQ(StringC(u"Mine"), fresh.GetTaskName());
        EXPECT_EQ(4, fresh.GetStakeMode());
        EXPECT_EQ(0u, fresh.GetTaskId());
        EXPECT_EQ(3, m_roadConfig->GetSlopeMethod());
        EXPECT_DOUBLE_EQ(9.0, setout->GetDouble(SV_STAKE_OFFSET).GetDbl());
    };

    Begin();
    // The task holds the creation time of the design job it was made for, 61000.5. A time 1e-6
    // away counts as another job, even though its layer and lines are the same.
    m_database->GetJobObject()->SetCreationTime(61000.5 + 1e-6);
    Commit();
    EXPECT_FALSE(fresh.LoadTask(stored));
    unchanged("a re-created job");

    Begin();
    // The time is put back to within 5e-9 of the stored one, against 1e-6 in the refused load
    // above.
    m_database->GetJobObject()->SetCreationTime(61000.5 + 5e-9);
    Commit();
    {
        // The middle line no longer in the layer.
        m_transaction.Begin(true, false);
        DbRoadTaskAccessorC task;
        task.AttachPointResult(ODM::DbPointResultExtentC(m_project.get(), true).CreateRefForUniqueId(stored).operator->());
        // The stored task itself is changed: its middle line now has an id that no stringline of
        // the layer carries.
        task.SetSelectedLineMiddle(999999);
        m_transaction.Commit();
    }
    EXPECT_FALSE(fresh.LoadTask(stored));
    unchanged("a missing line");
    EXPECT_FALSE(fresh.LoadTask(stored + 1000));
    unchanged("no such task");
}

// Covers where set-out data goes: nowhere for a temporary task, refused without a task, and
// otherwise into the task its own model has loaded.
TEST_F(TaskStoreTest, TemporaryTasksAreNeverWrittenAndSetoutDataGoesToTheLoadedTask)
{
    DefineTask(u"Temp");
    m_wizard->SetTaskTemporary(true);
    // The count is 0 before the store, so 0 afterwards means that neither StoreTask nor
    // StoreSetoutData wrote a record. Both still answer true, so a caller needn't treat temporary
    // tasks differently.
    EXPECT_EQ(PointResultCount(), 0u);
    ASSERT_TRUE(m_wizard->StoreTask());
    EXPECT_TRUE(m_wizard->IsFinished());
    EXPECT_TRUE(m_wizard->StoreSetoutData());
    EXPECT_EQ(0u, PointResultCount()) << "a temporary task writes nothing";
    m_wizard->SetTaskTemporary(false);

    DefineTask(u"A");
    ASSERT_TRUE(m_wizard->StoreTask());
    const unsigned long a = m_wizard->GetTaskId();
    m_mjd += 0.01;
    DefineTask(u"B");
    ASSERT_TRUE(m_wizard->StoreTask());
    EXPECT_FALSE(ObjectWizardModelC().StoreSetoutData()) << "no task";

    ObjectWizardModelC fresh;
    ASSERT_TRUE(fresh.LoadTask(a));
    SetoutModelC* setout = m_method->GetSetoutModel();
    // Task A was stored without set-out data. A load must give these values as a valid 0, not
    // leave them empty or keep what an earlier task had.
    for (long id : {SV_CHAINAGE_INC, SV_STAKE_OFFSET, SV_STAKE_HDIFF}) {
        EXPECT_TRUE(setout->GetDouble(id).IsValid()) << id << " comes back as 0 when never stored";
        EXPECT_DOUBLE_EQ(0.0, setout->GetDouble(id).GetDbl()) << id;
    }
    ChainageC defined(55.5, 2);
    defined.SetDistance(DoubleC(55.5, true));
    setout->SetChainage(SV_DEF_CHAINAGE, defined);
    setout->SetDouble(SV_CHAINAGE_INC, DoubleC(12.5, true));
    setout->SetDouble(SV_STAKE_OFFSET, DoubleC(-0.5, true));
    // The values belong to A, which this model has loaded, although B was stored later and is the
    // task m_wizard still holds.
    ASSERT_TRUE(fresh.StoreSetoutData());
    const std::vector<std::string> record = RecordOf(a);
    for (const char* line : {"_DefSta 8 1 55.5", "_DefStaInc 8 1 12.5", "_DefHosStkRef 8 1 -0.5", "_DefStaScopeId 4"}) {
        EXPECT_NE(std::find(record.begin(), record.end(), line), record.end()) << line;
    }
    // B's record is read as well, since a write to the latest task instead of the loaded one would
    // otherwise go unnoticed.
    const std::vector<std::string> other = RecordOf(m_wizard->GetTaskId());
    EXPECT_EQ(other.end(), std::find(other.begin(), other.end(), "_DefStaInc 8 1 12.5")) << "the other task untouched";

    // Another new model, so the values have to come from the database. The defined chainage is
    // also taken over as the start chainage.
    ObjectWizardModelC again;
    ASSERT_TRUE(again.LoadTask(a));
    EXPECT_DOUBLE_EQ(12.5, setout->GetDouble(SV_CHAINAGE_INC).GetDbl());
    EXPECT_DOUBLE_EQ(55.5, setout->GetChainage(SV_DEF_CHAINAGE).GetChainage().GetDbl());
    EXPECT_DOUBLE_EQ(55.5, setout->GetChainage(SV_START_CHAINAGE).GetChainage().GetDbl());
}

// The proposal walks the names in name order: T1, T10, T2 give T3.
TEST_F(TaskStoreTest, TheDefaultNameIsTheFirstFreeNumber)
{
    // The names are the task type followed by a number. An empty type would leave bare numbers,
    // and the comparisons below would say little.
    const std::u16string type(m_wizard->GetTaskTypeStr().c_str());
    ASSERT_FALSE(type.empty());
    // Names sort as text, so T10 comes between T1 and T2. With 1, 10 and 2 stored the answer is 3,
    // not 11. With 1 to 10 all stored, 10 is met before 2 and must still count as taken when the
    // search gets there, which gives 11. A gap at the start is used first: only 2 stored gives 1.
    const struct {
        std::vector<int> stored;
        int expected;
    } cases[] = {{{}, 1}, {{2}, 1}, {{1, 10, 2}, 3}, {{1, 2, 3, 4, 5, 6, 7, 8, 9}, 10}, {{1, 10, 2, 3, 4, 5, 6, 7, 8, 9}, 11}};
    int caseNumber = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        // Every case needs a project without tasks. The old one is closed and a database with a
        // new name created before the project is opened again.
        CloseProject();
        m_projectName = "Case" + std::to_string(++caseNumber);
        m_projectConnection.CreateDatabase(m_projectName.c_str());
        OpenProject();
        for (int n : c.stored) {
            const std::string number = std::to_string(n);
            DefineTask((type + std::u16string(number.begin(), number.end())).c_str());
            ASSERT_TRUE(m_wizard->StoreTask());
            m_mjd += 0.001;
        }
        // The proposal is made from the loaded list, so the tasks just stored are read first. The
        // stage reset then drops a name proposed earlier.
        ASSERT_TRUE(m_wizard->LoadAllTasks(true));
        m_wizard->Init(ObjectWizardModelC::STAGE_START);
        const std::string n = std::to_string(c.expected);
        EXPECT_EQ(type + std::u16string(n.begin(), n.end()), std::u16string(m_wizard->GetDefaultTaskName().c_str()));
    }
    m_wizard->SetTaskTemporary(true);
    // A temporary task gets no number, only the type in angle brackets.
    EXPECT_EQ(u"<" + type + u">", std::u16string(m_wizard->GetDefaultTaskName().c_str()));
    m_wizard->SetTaskTemporary(false);
    EXPECT_EQ(u"<" + type + u">", std::u16string(m_wizard->GetDefaultTaskName().c_str())) << "cached until stage 1";
}

// Which settings each reset stage returns to their initial values.
TEST_F(TaskStoreTest, EachStageResetsItsPageAndTheLaterOnes)
{
    // The order matters: a stage resets its own group and all groups after it. GROUPS is their
    // number and, as a first reset, stands for none.
    enum GroupT { START, VIEW, LINES, DEFINE, SLOPE, HSHIFT, VSHIFT, GROUPS };
    // Moves every group away from its initial value, or a reset could not be seen. Some initial
    // values are not zero: the end slope starts as expanded, so it is set to false. The layer has
    // to be read before a line can be selected from it.
    const auto fill = [&] {
        m_wizard->Init(ObjectWizardModelC::STAGE_START);
        ASSERT_TRUE(m_wizard->GetLayerFromDb());
        m_wizard->SetTaskName(StringC(u"Set"));
        m_wizard->SetSelectView(ObjectWizardModelC::VIEW_CROSS_SECTION);
        ASSERT_TRUE(m_wizard->SetSelectedLine(m_ids[1], ObjectWizardModelC::LINE_LEFT));
        m_wizard->SetStakeMode(1);
        m_wizard->SetExpandEndSlope(false);
        m_wizard->SetTravellerHeight(2.0);
        m_wizard->SetShiftEndHoriz(1.0);
        m_wizard->SetShiftEndVert(1.0);
    };
    const auto isReset = [&](GroupT group) {
        switch (group) {
        case START: return m_wizard->GetTaskName().IsEmpty() && m_wizard->GetLayerCount() == 0;
        case VIEW: return m_wizard->GetSelectView() == ObjectWizardModelC::VIEW_MAP;
        case LINES: return m_wizard->GetLeftStringline() == nullptr;
        case DEFINE: return m_wizard->GetStakeMode() == 0 && m_wizard->IsEndSlopeExpanded();
        case SLOPE: return m_wizard->GetTravellerHeight() == 0.0;
        case HSHIFT: return m_wizard->GetShiftEndHoriz() == 0.0;
        case VSHIFT: return m_wizard->GetShiftEndVert() == 0.0;
        default: return false;
        }
    };
    // Stage 6, for example, resets from DEFINE on: name, view and line stay, while stake mode,
    // traveller height and both shifts go back. Stage 4 resets the same groups as stage 3. Stage 5
    // and the values outside 1 to 9 reset none of them.
    const struct {
        long stage;
        GroupT firstReset; // GROUPS: none
    } cases[] = {{1, START}, {2, VIEW}, {3, LINES}, {4, LINES}, {5, GROUPS}, {6, DEFINE},
                 {7, SLOPE}, {8, HSHIFT}, {9, VSHIFT}, {0, GROUPS}, {10, GROUPS}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stage);
        fill();
        m_wizard->Init(c.stage);
        for (int g = START; g < GROUPS; ++g) {
            // Checks both directions: groups from the first reset on are back at their initial
            // values, and the groups before it are not. With GROUPS the left side is false for
            // every group.
            EXPECT_EQ(g >= c.firstReset, isReset(static_cast<GroupT>(g))) << "group " << g;
        }
    }
    // The define stage takes the layer's range for the limits.
    fill();
    m_wizard->Init(ObjectWizardModelC::STAGE_DEFINE);
    EXPECT_DOUBLE_EQ(LENGTH, m_wizard->GetChainageMax()->GetChainage().GetDbl());
    EXPECT_EQ(ChainageC::NO_SCOPE, m_wizard->GetChainageMax()->GetScopeId());
    // A store's id is cleared by any stage, 5 included.
    DefineTask(u"Id");
    ASSERT_TRUE(m_wizard->StoreTask());
    ASSERT_NE(0u, m_wizard->GetTaskId());
    // Stage 5 resets none of the groups above, so the id alone goes and the name stays. The next
    // store then can't be taken for the same stored task.
    m_wizard->Init(5);
    EXPECT_EQ(0u, m_wizard->GetTaskId());
    EXPECT_EQ(StringC(u"Id"), m_wizard->GetTaskName());
}

// Killed before any file call of the project database, a store leaves the
// task whole or absent, and whole once StoreTask answered.
TEST_F(TaskStoreTest, AStoreKilledAnywhereLeavesTheTaskWholeOrAbsent)
{
    // The settings stay in m_wizard while the project is closed and opened, so every run of the
    // writer stores the same task.
    DefineTask(u"Swept");
    // The project is closed before its folder is copied, so the copy is a complete database
    // without the task.
    CloseProject();
    const std::filesystem::path base = m_dir.path() / "project-base";
    std::filesystem::copy(ProjectDir(), base, std::filesystem::copy_options::recursive);
    enum : std::int32_t { kStored = 1 };
    TestSupport::KillSweep sweep(ProjectDir());
    // Each run starts from the untouched copy. Otherwise a task stored by an earlier run would
    // pass for this one's.
    sweep.before([&] {
             std::filesystem::remove_all(ProjectDir());
             std::filesystem::copy(base, ProjectDir(), std::filesystem::copy_options::recursive);
         })
        .quickOnRequest(12);
    const auto writer = [&] {
        OpenProject();
        const bool stored = m_wizard->StoreTask();
        // Written only after StoreTask has returned. A run killed earlier leaves no note, and then
        // both outcomes are allowed.
        TestSupport::KillSweep::note(kStored, stored ? 1 : 0);
        CloseProject();
    };
    long absent = 0, whole = 0;
    const auto check = [&](const TestSupport::KillSweep::Run& run) {
        SCOPED_TRACE("killed before call " + std::to_string(run.killedBefore) + ": " + run.killedCall());
        // The database is opened as after a restart and read by a new model, so nothing held in
        // memory can hide a loss.
        OpenProject();
        ObjectWizardModelC reader;
        const std::vector<std::u16string> names = TaskNames(reader);
        std::size_t keys = 0;
        if (!names.empty()) {
            keys = RecordOf(TaskIdOf(reader, 0)).size();
        }
        CloseProject();
        EXPECT_LE(names.size(), 1u);
        // Anything between 0 and 40 keys would be half a task. 40 is the length of the table in
        // the key test above and changes with it.
        EXPECT_TRUE(keys == 0 || keys == 40) << keys << " keys";
        // Once the store has answered true, absent is no longer allowed: the caller may already
        // have told the user that the task is saved.
        if (run.last(kStored) == 1) {
            EXPECT_EQ(40u, keys) << "acknowledged, then lost";
        }
        (keys == 0 ? absent : whole) += 1;
        return true;
    };
    const TestSupport::KillSweep::Run counted = sweep.sweep(writer, check);
    // Without a single recorded call the check would have tested nothing. At least one run must
    // also end without the task, or no kill came early enough to matter.
    EXPECT_GT(counted.calls.size(), 0u);
    EXPECT_GT(absent, 0) << "no kill before the commit";
    // The last check closed the project; it is opened again so that the fixture ends in the state
    // in which it began.
    OpenProject();
}

} // namespace WymTaskStoreTests
