// A project writer that dies: killed before (a budget of) its file-changing
// calls while it adds a session and points at each write-through level (and
// with the record engine's level 4 under the project's files), into a
// project that has a session already and into a project it makes itself; a
// writer that exits without closing after its commits; a record file the
// control file does not record, and one made by another process since the
// project list was read; a writer of points that adds, deletes and moves
// them, after whose death the spatial index holds what the records hold.
#include "ST4_TestSupport.h"

#include "ODB/Odb_Dbs/St4/ST4I_Features.h"
#include "ODB/Odb_Dbs/St4/ST4I_GeometryFiles.h"
#include "ODB/Odb_Dbs/St4/ST4I_Lookup.h"
#include "ODB/Odb_Dbs/St4/ST4I_PointTable.h"
#include "ODB/Odb_Dbs/St4/ST4_Filters.h"
#include "ODB/Odb_Dbs/St4/ST4_Read.h"
#include "GMP_DataFile.h"
#include "GMP_QuadTree.h"
#include "GMP_QuadTreeIterator.h"
#include "GMP_QuadTreeObject.h"
#include "GMP_RefCountPtr.h"
#include "KillSweep.h"
#include "TestSupport.h"
#include "os/NewFile.h"
#include "os/ReplaceFile.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <utility>

namespace {

using St4Test::sampleProject;
using St4Test::St4Fixture;
using St4Test::WriteProtectedProjectFile;
namespace fs = std::filesystem;
using TestSupport::KillSweep;

// What the writer tells the test it has: the project made, the session
// kept, the points K1..Kn kept, the code groups G1..Gn kept.
// kIndexStepsKept, kIndexStepBegun: the steps of the writer of indexed
// points kept, the step it began last.
enum KilledWriterNote : std::int32_t {
    kJobMade = 1,
    kSessionKept = 2,
    kPointsKept = 3,
    kGroupsKept = 4,
    kIndexStepsKept = 5,
    kIndexStepBegun = 6
};

constexpr int kWriterPoints = 3;

// How the project stands when the writer starts.
enum class JobAtStart { WithSession, Empty, Missing };

// What the writer runs at: a level of the project, or HIGH with the record
// engine's level 4 set on every record file of the project underneath (a
// file that level leaves in the middle of an operation is refused by a
// plain open).
enum class WriterLevel { High, Medium, Low, EngineLevel4 };

const char* levelName(WriterLevel level)
{
    switch (level) {
    case WriterLevel::High:
        return "HIGH";
    case WriterLevel::Medium:
        return "MEDIUM";
    case WriterLevel::Low:
        return "LOW";
    case WriterLevel::EngineLevel4:
        return "engine level 4";
    }
    return "?";
}

ST4_SECLEVEL projectLevel(WriterLevel level)
{
    return level == WriterLevel::Medium ? ST4_SECLEVEL_MEDIUM
           : level == WriterLevel::Low  ? ST4_SECLEVEL_LOW
                                        : ST4_SECLEVEL_HIGH;
}

// At these levels a point add is kept once it returns; at the others once
// its commit has.
bool keptWhenAdded(WriterLevel level)
{
    return level == WriterLevel::High || level == WriterLevel::EngineLevel4;
}

// The open project's record files at the record engine's level 4, the ones
// opened later too.
void useEngineLevel4()
{
    ST4I_SESSION& session = *ST4I_Lib().current;
    session.securityLevel = 4;
    for (int slot = 0; slot < ST4I_SLOT_FEATURE_GEOMETRY; ++slot) {
        if (session.project.aucSlotState[slot] == ST4I_SLOT_OPEN && ST4I_SetSlotSecurityLevel(slot, 4) != ST4_OK) {
            throw std::runtime_error("level 4");
        }
    }
}

ST4_PNTCOORD writerPoint(const char* id, std::uint16_t sessionNumber)
{
    ST4_PNTCOORD pair{};
    std::snprintf(pair.stPntInfo.szPointId, sizeof pair.stPntInfo.szPointId, "%s", id);
    pair.stCoord.ucQualityClass = 40;
    pair.stCoord.ucCoordClass = 1;
    pair.stCoord.dX = 100.5;
    pair.stCoord.dY = 200.25;
    pair.stCoord.dZ = 3.0;
    pair.stCoord.usAux1 = sessionNumber;
    return pair;
}

class KilledWriterTest : public St4Fixture {
protected:
    void SetUp() override
    {
        St4Fixture::SetUp();
        m_pristine = m_dir / "pristine";
    }

    // Keeps the work directory as it is now as the state every run starts
    // from.
    void keepAsStart()
    {
        fs::remove_all(m_pristine);
        fs::copy(m_dir / "work", m_pristine, fs::copy_options::recursive);
    }

    // Puts the work directory back as it was kept: what each run of a
    // writer starts from.
    void backToStart()
    {
        fs::remove_all(m_dir / "work");
        fs::copy(m_pristine, m_dir / "work", fs::copy_options::recursive);
        EXPECT_EQ(ST4_OK, ST4_ForceProjectListRefresh(true));
    }

    // The writer: opens the project (made first when `start` is Missing),
    // adds session "day" unless there is one, then points K1..K3 of that
    // session, committing after each, and ends without closing.
    static void write(JobAtStart start, WriterLevel level)
    {
        ST4_PROJECT job = sampleProject("Job", "PRJ0001");
        if (start == JobAtStart::Missing) {
            if (ST4_Create(job) != ST4_OK) {
                throw std::runtime_error("create");
            }
            KillSweep::note(kJobMade);
        }
        short handle = 0;
        if (ST4_Open(job, handle, ST4_OPEN_EXCLUSIVE) != ST4_OK ||
            ST4_SetSecurityLevel(handle, projectLevel(level)) != ST4_OK) {
            throw std::runtime_error("open");
        }
        if (level == WriterLevel::EngineLevel4) {
            useEngineLevel4();
        }
        ST4_SESSIONINFO day{};
        std::strcpy(day.szName, "day");
        if (start != JobAtStart::WithSession) {
            if (ST4_Add(handle, day) != ST4_OK || ST4_OnCommitTransaction(handle, 1) != ST4_OK) {
                throw std::runtime_error("session");
            }
            KillSweep::note(kSessionKept);
        } else if (ST4_Find(handle, day, ST4_KEY_SESSION_NAME, ST4_COMP_EQUAL) != ST4_OK) {
            throw std::runtime_error("find session");
        }
        for (int n = 1; n <= kWriterPoints; ++n) {
            ST4_PNTCOORD pair = writerPoint(("K" + std::to_string(n)).c_str(), day.usSessionNum);
            if (ST4_Add(handle, pair, nullptr, nullptr) != ST4_OK) {
                throw std::runtime_error("add");
            }
            if (keptWhenAdded(level)) {
                KillSweep::note(kPointsKept, n);
            }
            if (ST4_OnCommitTransaction(handle, 1) != ST4_OK) {
                throw std::runtime_error("commit");
            }
            KillSweep::note(kPointsKept, n);
        }
    }

    // What a killed writer left: the project opens (or, never made, can be
    // made), every session and point it kept is there, the session counts
    // its coordinates, and a point add works.
    void checkLeftovers(JobAtStart start, WriterLevel level, const KillSweep::Run& run)
    {
        SCOPED_TRACE(std::string(levelName(level)) + ", killed before call " + std::to_string(run.killedBefore) +
                     ": " + run.killedCall());
        ST4_PROJECT job = sampleProject("Job", "PRJ0001");
        EXPECT_EQ(ST4_OK, ST4_ForceProjectListRefresh(true));  // the writer changed the project's files
        short handle = 0;
        short rc = open("PRJ0001", handle);
        if (start == JobAtStart::Missing && run.last(kJobMade) == 0 && rc == ST4_ERR_NOT_FOUND_DB) {
            ASSERT_EQ(ST4_OK, ST4_Create(job));
            rc = open("PRJ0001", handle);
        }
        ASSERT_EQ(ST4_OK, rc);
        ST4_SESSIONINFO day{};
        std::strcpy(day.szName, "day");
        const bool sessionKept = start == JobAtStart::WithSession || run.last(kSessionKept) != 0;
        rc = ST4_Find(handle, day, ST4_KEY_SESSION_NAME, ST4_COMP_EQUAL);
        if (sessionKept) {
            EXPECT_EQ(ST4_OK, rc) << "session lost";
        }
        if (rc != ST4_OK) {
            ASSERT_EQ(ST4_ERR_NOT_FOUND, rc);
            ASSERT_EQ(ST4_OK, ST4_Add(handle, day));
        }
        const std::int64_t kept = run.last(kPointsKept);
        std::uint32_t present = 0;
        for (int n = 1; n <= kWriterPoints; ++n) {
            ST4_PNTCOORD pair{};
            rc = ST4_GetMain(handle, ("K" + std::to_string(n)).c_str(), pair);
            if (n <= kept) {
                EXPECT_EQ(ST4_OK, rc) << "K" << n << " lost";
            }
            if (rc == ST4_OK) {
                ++present;
                EXPECT_EQ(day.usSessionNum, pair.stCoord.usAux1) << "K" << n;
            }
        }
        EXPECT_EQ(present, sessionCount(day.usSessionNum)) << "the session's count";
        ST4_PNTCOORD after = writerPoint("AFTER", day.usSessionNum);
        EXPECT_EQ(ST4_OK, ST4_Add(handle, after, nullptr, nullptr)) << "no point add after the kill";
        EXPECT_EQ(present + 1, sessionCount(day.usSessionNum)) << "the session's count after an add";
        EXPECT_EQ(ST4_OK, ST4_Close(handle));
    }

    // The point count that the open project's session record keeps.
    static std::uint32_t sessionCount(std::uint16_t sessionNumber)
    {
        ST4_SESSIONINFO probe{};
        probe.usSessionNum = sessionNumber;
        if (ST4I_FindRecordByKey(ST4_SESSIONINFO::c_recordType, &probe) != ST4_OK) {
            ADD_FAILURE() << "session " << sessionNumber << " not found by number";
            return 0;
        }
        return ST4I_Lib().current->images.sessionInfo.ulPointCount;
    }

    // Kills the writer at (a budget of) its file-changing calls, at each
    // level, and checks what it left after each kill.
    void sweepWriter(JobAtStart start)
    {
        if (start != JobAtStart::Missing) {
            ST4_PROJECT job = sampleProject("Job", "PRJ0001");
            ASSERT_EQ(ST4_OK, ST4_Create(job));
        }
        if (start == JobAtStart::WithSession) {
            short handle = 0;
            ASSERT_EQ(ST4_OK, open("PRJ0001", handle));
            ST4_SESSIONINFO day{};
            std::strcpy(day.szName, "day");
            ASSERT_EQ(ST4_OK, ST4_Add(handle, day));
            ASSERT_EQ(ST4_OK, ST4_Close(handle));
        }
        sweepLevels([start](WriterLevel level) { write(start, level); },
                    [this, start](WriterLevel level, const KillSweep::Run& run) {
                        checkLeftovers(start, level, run);
                    });
    }

    // The work directory as it is now is where every run starts; the
    // writer is killed at (a budget of) its file-changing calls at each
    // level, and what it left is checked after each kill.
    void sweepLevels(const std::function<void(WriterLevel)>& writer,
                     const std::function<void(WriterLevel, const KillSweep::Run&)>& check)
    {
        keepAsStart();
        for (const WriterLevel level :
             {WriterLevel::High, WriterLevel::Medium, WriterLevel::Low, WriterLevel::EngineLevel4}) {
            long tried = 0;
            const KillSweep::Run whole = KillSweep(m_dir / "work")
                                             .before([this] { backToStart(); })
                                             .budget(40)
                                             .sweep([&] { writer(level); },
                                                    [&](const KillSweep::Run& run) {
                                                        ++tried;
                                                        check(level, run);
                                                        return !HasFailure();
                                                    });
            if (HasFailure()) {
                return;
            }
            std::printf("%s: %ld of %zu kill points tried\n", levelName(level), tried, whole.calls.size());
        }
    }

    // The writer of code groups: opens the project, adds groups G1..G3 (the
    // first makes the project's code list), committing after each, and ends
    // without closing.
    static void writeCodeGroups(WriterLevel level)
    {
        ST4_PROJECT job = sampleProject("Job", "PRJ0001");
        short handle = 0;
        if (ST4_Open(job, handle, ST4_OPEN_EXCLUSIVE) != ST4_OK ||
            ST4_SetSecurityLevel(handle, projectLevel(level)) != ST4_OK) {
            throw std::runtime_error("open");
        }
        if (level == WriterLevel::EngineLevel4) {
            useEngineLevel4();
        }
        for (int n = 1; n <= kWriterPoints; ++n) {
            ST4_CODEGROUP group{};
            std::snprintf(group.szGroupName, sizeof group.szGroupName, "G%d", n);
            if (ST4_Add(handle, group) != ST4_OK) {
                throw std::runtime_error("add");
            }
            if (keptWhenAdded(level)) {
                KillSweep::note(kGroupsKept, n);
            }
            if (ST4_OnCommitTransaction(handle, 1) != ST4_OK) {
                throw std::runtime_error("commit");
            }
            KillSweep::note(kGroupsKept, n);
        }
    }

    // What a killed writer of code groups left: the project opens, every
    // group it kept is there, the code list counts its groups, and a group
    // add works.
    void checkCodeGroups(WriterLevel level, const KillSweep::Run& run)
    {
        SCOPED_TRACE(std::string(levelName(level)) + ", killed before call " + std::to_string(run.killedBefore) +
                     ": " + run.killedCall());
        EXPECT_EQ(ST4_OK, ST4_ForceProjectListRefresh(true));
        short handle = 0;
        ASSERT_EQ(ST4_OK, open("PRJ0001", handle));
        const std::int64_t kept = run.last(kGroupsKept);
        std::uint32_t present = 0;
        for (int n = 1; n <= kWriterPoints; ++n) {
            ST4_CODEGROUP group{};
            std::snprintf(group.szGroupName, sizeof group.szGroupName, "G%d", n);
            ST4_ITERATORSTATE state{};
            const short rc = ST4_Find(handle, group, state, ST4_KEY_CODEGROUP_NAME, ST4_COMP_EQUAL, 0);
            if (n <= kept) {
                EXPECT_EQ(ST4_OK, rc) << "G" << n << " lost";
            }
            present += rc == ST4_OK ? 1 : 0;
        }
        std::uint32_t counted = 0;
        EXPECT_EQ(ST4_OK, ST4_GetNumRec(handle, ST4_CODEGROUP::c_recordType, counted));
        EXPECT_EQ(present, counted) << "the code list's count of groups";
        ST4_CODEGROUP after{};
        std::strcpy(after.szGroupName, "AFTER");
        EXPECT_EQ(ST4_OK, ST4_Add(handle, after)) << "no group add after the kill";
        EXPECT_EQ(ST4_OK, ST4_GetNumRec(handle, ST4_CODEGROUP::c_recordType, counted));
        EXPECT_EQ(present + 1, counted) << "the code list's count of groups after an add";
        ST4_ITERATORSTATE state{};
        EXPECT_EQ(ST4_OK, ST4_Find(handle, after, state, ST4_KEY_CODEGROUP_NAME, ST4_COMP_EQUAL, 0));
        // The code list carries its table header, its release included.
        _ST4_RELEASE release{};
        EXPECT_EQ(ST4_OK, ST4_GetVersion(handle, ST4_DBTYPE_CODELIST, release));
        EXPECT_EQ(0, std::memcmp(&release, ST4I_Release(ST4_DBTYPE_CODELIST), 4)) << "the code list's release";
        EXPECT_EQ(ST4_OK, ST4_Close(handle));
    }

    // The writer of indexed points: opens the project, adds K1..K4 in the
    // spatial index of class 1, deletes the coordinate of K2 and moves K3,
    // committing after each step, and ends without closing.
    static void writeIndexedPoints(WriterLevel level)
    {
        ST4_PROJECT job = sampleProject("Job", "PRJ0001");
        short handle = 0;
        if (ST4_Open(job, handle, ST4_OPEN_EXCLUSIVE) != ST4_OK ||
            ST4_SetSecurityLevel(handle, projectLevel(level)) != ST4_OK) {
            throw std::runtime_error("open");
        }
        if (level == WriterLevel::EngineLevel4) {
            useEngineLevel4();
        }
        int step = 0;
        // Each step is noted as begun before its call is made.
        auto begin = [&step] { KillSweep::note(kIndexStepBegun, step + 1); };
        auto kept = [&](short rc, const char* what) {
            if (rc != ST4_OK) {
                throw std::runtime_error(what);
            }
            ++step;
            if (keptWhenAdded(level)) {
                KillSweep::note(kIndexStepsKept, step);
            }
            if (ST4_OnCommitTransaction(handle, 1) != ST4_OK) {
                throw std::runtime_error("commit");
            }
            KillSweep::note(kIndexStepsKept, step);
        };
        ST4_COORD added[kIndexedPoints];
        for (int n = 1; n <= kIndexedPoints; ++n) {
            ST4_PNTCOORD pair = indexedPoint(n);
            begin();
            kept(ST4_Add(handle, pair, nullptr, nullptr), "add");
            added[n - 1] = pair.stCoord;
        }
        begin();
        kept(ST4_DelByKey(handle, added[1]), "delete");
        ST4_COORD moved = added[2];
        moved.dX = kMovedTo.first;
        moved.dY = kMovedTo.second;
        begin();
        kept(ST4_Update(handle, moved, nullptr, nullptr), "move");
    }

    // What a killed writer of indexed points left: the project opens, every
    // step it kept is there, and the spatial index holds the coordinates the
    // records hold, each at its stored position, and nothing else: to the
    // tree itself, to an area search and to a nearest search.
    void checkIndexedPoints(WriterLevel level, const KillSweep::Run& run)
    {
        SCOPED_TRACE(std::string(levelName(level)) + ", killed before call " + std::to_string(run.killedBefore) +
                     ": " + run.killedCall());
        EXPECT_EQ(ST4_OK, ST4_ForceProjectListRefresh(true));
        short handle = 0;
        ASSERT_EQ(ST4_OK, open("PRJ0001", handle));
        // Steps 1 to 4 add K1..K4, step 5 deletes the coordinate of K2, step
        // 6 moves K3; a step begun and not kept may have been kept or not.
        const std::int64_t kept = run.last(kIndexStepsKept);
        const std::int64_t begun = run.last(kIndexStepBegun);
        constexpr int kDeleteStep = kIndexedPoints + 1;
        constexpr int kMoveStep = kIndexedPoints + 2;
        // Record number -> stored position (dX, dY), as the records hold it.
        std::map<std::uint32_t, Position> stored;
        for (int n = 1; n <= kIndexedPoints; ++n) {
            ST4_PNTCOORD pair{};
            const short rc = ST4_GetMain(handle, ("K" + std::to_string(n)).c_str(), pair);
            const bool deleted = n == 2 && kept >= kDeleteStep;
            if (n <= kept && !deleted && !(n == 2 && begun >= kDeleteStep)) {
                EXPECT_EQ(ST4_OK, rc) << "K" << n << " lost";
            }
            if (deleted) {
                EXPECT_EQ(ST4_ERR_NOT_FOUND, rc) << "the deleted coordinate of K2 is back";
            }
            if (n == 3 && rc == ST4_OK) {
                const Position at(pair.stCoord.dX, pair.stCoord.dY);
                const Position added(indexedPoint(3).stCoord.dX, indexedPoint(3).stCoord.dY);
                if (kept >= kMoveStep) {
                    EXPECT_EQ(kMovedTo, at) << "K3 not moved";
                } else if (begun < kMoveStep) {
                    EXPECT_EQ(added, at) << "K3 moved before its move";
                }
            }
            if (rc == ST4_OK) {
                stored[pair.stCoord.ulTPntNum] = {pair.stCoord.dX, pair.stCoord.dY};
            } else {
                EXPECT_TRUE(rc == ST4_ERR_NOT_FOUND || rc == ST4_ERR_NO_DATA) << "K" << n << ": " << rc;
            }
        }
        // An iteration over the points in id order delivers the same
        // coordinates.
        std::map<std::uint32_t, Position> iterated;
        ST4_ITERATORSTATE all{};
        ST4_PNTCOORD each{};
        short rc = ST4_Read(handle, each, all, ST4_SEQ_FIRST, 0);
        for (; rc == ST4_OK; rc = ST4_Read(handle, each, all, ST4_SEQ_NEXT, 0)) {
            if (each.stCoord.ulTPntNum != 0) {  // a point without a coordinate
                iterated[each.stCoord.ulTPntNum] = {each.stCoord.dX, each.stCoord.dY};
            }
        }
        EXPECT_EQ(ST4_ERR_NO_DATA, rc) << "the end of the iteration";
        EXPECT_EQ(stored, iterated) << "the coordinates iterated";
        EXPECT_EQ(stored, treeContents()) << "the tree";
        EXPECT_EQ(stored, areaSearch(handle, {-1000.0, -1000.0}, {1000.0, 1000.0})) << "an area over all points";
        for (const auto& [record, at] : stored) {
            const std::map<std::uint32_t, Position> one{{record, at}};
            EXPECT_EQ(one, areaSearch(handle, {at.first - 0.5, at.second - 0.5}, {at.first + 0.5, at.second + 0.5}))
                << "an area around record " << record;
            const std::vector<std::uint32_t> ranked = nearestSearch(handle, at);
            EXPECT_EQ(stored.size(), ranked.size()) << "a nearest search from record " << record;
            if (!ranked.empty()) {
                EXPECT_EQ(record, ranked.front()) << "nearest to the position of record " << record;
            }
        }
        // The index goes on after the kill: a point added is found.
        ST4_PNTCOORD after = indexedPoint(9);
        std::strcpy(after.stPntInfo.szPointId, "AFTER");
        ASSERT_EQ(ST4_OK, ST4_Add(handle, after, nullptr, nullptr));
        stored[after.stCoord.ulTPntNum] = {after.stCoord.dX, after.stCoord.dY};
        EXPECT_EQ(stored, areaSearch(handle, {-1000.0, -1000.0}, {1000.0, 1000.0})) << "after an add";
        EXPECT_EQ(ST4_OK, ST4_Close(handle));
    }

    using Position = std::pair<double, double>;  // record order: dX, dY
    static constexpr int kIndexedPoints = 4;
    static constexpr Position kMovedTo{-55.0, -65.0};

    // Point Kn (or one past them) at a position of its own, in the spatial
    // index of class 1 (coordinate class 1, ellipsoidal height).
    static ST4_PNTCOORD indexedPoint(int n)
    {
        ST4_PNTCOORD pair = writerPoint(("K" + std::to_string(n)).c_str(), 0);
        pair.stCoord.ucCoordSysKind = 3;
        pair.stCoord.dX = 10.0 * n;
        pair.stCoord.dY = 20.0 * n + 1.0;
        return pair;
    }

    // Every point object of tree 1 of the open project by object id, in
    // record order.
    static std::map<std::uint32_t, Position> treeContents()
    {
        std::map<std::uint32_t, Position> found;
        if (ST4I_LoadQuadTree(1) != ST4_OK) {
            return found;  // no tree: nothing indexed
        }
        const double first[2] = {-1e6, -1e6};
        const double second[2] = {1e6, 1e6};
        GMP::QuadTreeIteratorC it;
        EXPECT_EQ(0, ST4I_QuadTree(1)->QueryObjects(1, ST4I_AreaEnvelope(first, second), it));
        GMP::RefCountPtrC<GMP::QuadTreeObjectC> object;
        while (it.Next(object, nullptr, false) == 0) {
            const auto* point = dynamic_cast<const GMP::QuadTreePointC*>(object.Get());
            if (point == nullptr) {
                ADD_FAILURE() << "not a point: " << object->GetObjectID();
                continue;
            }
            EXPECT_EQ(0u, found.count(point->GetObjectID())) << "twice in the tree: " << point->GetObjectID();
            found[point->GetObjectID()] = {point->GetY(), point->GetX()};
        }
        return found;
    }

    // The coordinates an area search of class 1 delivers, by record number.
    static std::map<std::uint32_t, Position> areaSearch(short handle, Position low, Position high)
    {
        ST4_PNTFILTER filter{};
        filter.astRects[0] = {1, 1, 3, {low.first, low.second}, {high.first, high.second}};
        std::map<std::uint32_t, Position> found;
        if (ST4_SetFilter(handle, filter) != ST4_OK) {
            ADD_FAILURE() << "filter";
            return found;
        }
        ST4_COORD coord{};
        ST4_ITERATORSTATE state{};
        short rc = ST4_Find(handle, coord, state, ST4_KEY_AREA, ST4_COMP_EQUAL, 0);
        if (rc != ST4_OK) {
            // Nothing to find (no coordinate was ever kept) is the one refusal.
            EXPECT_EQ(ST4_ERR_NOT_FOUND, rc) << "area find";
            return found;
        }
        for (rc = ST4_Read(handle, coord, state, ST4_SEQ_FIRST, 0); rc == ST4_OK;
             rc = ST4_Read(handle, coord, state, ST4_SEQ_NEXT, 0)) {
            found[coord.ulTPntNum] = {coord.dX, coord.dY};
        }
        EXPECT_EQ(ST4_ERR_NO_DATA, rc) << "the end of an area search";
        EXPECT_EQ(ST4_OK, ST4_FinalizeIteration(handle, 7, state));
        EXPECT_EQ(ST4_OK, ST4_SetPntFilterActive(handle, 0));
        return found;
    }

    // The record numbers a nearest-first search of class 1 from `from`
    // delivers, in its order.
    static std::vector<std::uint32_t> nearestSearch(short handle, Position from)
    {
        ST4_PNTFILTER filter{};
        filter.stSort = {1, 3, from.first, from.second, 1, {}};
        std::vector<std::uint32_t> ranked;
        if (ST4_SetFilter(handle, filter) != ST4_OK) {
            ADD_FAILURE() << "filter";
            return ranked;
        }
        ST4_COORD coord{};
        ST4_ITERATORSTATE state{};
        short rc = ST4_Find(handle, coord, state, ST4_KEY_AREA, ST4_COMP_EQUAL, 0);
        if (rc != ST4_OK) {
            // Nothing to find (no coordinate was ever kept) is the one refusal.
            EXPECT_EQ(ST4_ERR_NOT_FOUND, rc) << "nearest find";
            return ranked;
        }
        double last = 0.0;
        for (rc = ST4_Read(handle, coord, state, ST4_SEQ_FIRST, 0); rc == ST4_OK;
             rc = ST4_Read(handle, coord, state, ST4_SEQ_NEXT, 0)) {
            const double distance = std::hypot(coord.dX - from.first, coord.dY - from.second);
            EXPECT_LE(last, distance + 1e-9) << "out of order at record " << coord.ulTPntNum;
            last = distance;
            ranked.push_back(coord.ulTPntNum);
        }
        EXPECT_EQ(ST4_ERR_NO_DATA, rc) << "the end of a nearest search";
        EXPECT_EQ(ST4_OK, ST4_FinalizeIteration(handle, 7, state));
        EXPECT_EQ(ST4_OK, ST4_SetPntFilterActive(handle, 0));
        return ranked;
    }

    // A project whose points K1..K4 sit in the spatial index of class 1,
    // closed: the tree written back with them. The record number and
    // position of each.
    std::map<std::uint32_t, Position> makeIndexedJob()
    {
        short handle = 0;
        std::map<std::uint32_t, Position> added;
        if (!createAndOpenJob(handle)) {
            ADD_FAILURE() << "no project";
            return added;
        }
        for (int n = 1; n <= kIndexedPoints; ++n) {
            ST4_PNTCOORD pair = indexedPoint(n);
            EXPECT_EQ(ST4_OK, ST4_Add(handle, pair, nullptr, nullptr)) << "K" << n;
            added[pair.stCoord.ulTPntNum] = {pair.stCoord.dX, pair.stCoord.dY};
        }
        EXPECT_EQ(ST4_OK, ST4_Close(handle));
        return added;
    }

    // The quad-tree file of the closed project, opened on its own, and the
    // stored descriptor of tree 1 in it (9 bytes: the root id, then the
    // release, slot, code and behind bytes).
    struct TreeOnDisk {
        GMP::RefCountPtrC<GMP::DataFileC> file;
        GMP::DataObjectC descriptor;
        std::uint8_t packed[9] = {};
        std::int32_t rootId() const
        {
            std::int32_t id = 0;
            std::memcpy(&id, packed, sizeof id);
            return id;
        }
    };
    ::testing::AssertionResult openTreeOnDisk(TreeOnDisk& disk) const
    {
        ST4_PROJECT stored;
        if (ST4I_ReadControlFile(m_work + "PRJ0001.XCF", stored) != ST4_OK || stored.alQuadTreeDescId[1] == 0) {
            return ::testing::AssertionFailure() << "no descriptor of tree 1 in the control file";
        }
        disk.file = new GMP::DataFileC(nullptr);
        if (disk.file->Open((m_work + "PRJ0001.X22").c_str()) != GMP::S_OK ||
            disk.file->GetObjectByID(stored.alQuadTreeDescId[1], disk.descriptor) != GMP::S_OK ||
            disk.descriptor.Read(disk.packed, sizeof disk.packed) < 0) {
            return ::testing::AssertionFailure() << "the descriptor of tree 1 does not read";
        }
        return ::testing::AssertionSuccess();
    }

    // The points an area search over the whole project finds.
    static std::map<std::uint32_t, Position> searchedPoints(short handle)
    {
        return areaSearch(handle, {-1000.0, -1000.0}, {1000.0, 1000.0});
    }

    // Points at one position, more than a leaf of the index holds: the
    // stake of a station measured again and again.
    static constexpr int kPileBefore = 100;
    static constexpr int kPileWritten = 3;
    static constexpr Position kPileAt{-12.5, 47.25};

    static ST4_PNTCOORD pilePoint(int n)
    {
        ST4_PNTCOORD pair = writerPoint(("S" + std::to_string(n)).c_str(), 0);
        pair.stCoord.ucCoordSysKind = 3;  // the index of class 1
        pair.stCoord.dX = kPileAt.first;
        pair.stCoord.dY = kPileAt.second;
        return pair;
    }

    // The writer of the pile: opens the project, adds S101..S103 at the
    // pile's position, committing after each, and ends without closing.
    static void writePile(WriterLevel level)
    {
        ST4_PROJECT job = sampleProject("Job", "PRJ0001");
        short handle = 0;
        if (ST4_Open(job, handle, ST4_OPEN_EXCLUSIVE) != ST4_OK ||
            ST4_SetSecurityLevel(handle, projectLevel(level)) != ST4_OK) {
            throw std::runtime_error("open");
        }
        if (level == WriterLevel::EngineLevel4) {
            useEngineLevel4();
        }
        for (int n = kPileBefore + 1; n <= kPileBefore + kPileWritten; ++n) {
            ST4_PNTCOORD pair = pilePoint(n);
            if (ST4_Add(handle, pair, nullptr, nullptr) != ST4_OK) {
                throw std::runtime_error("add");
            }
            if (keptWhenAdded(level)) {
                KillSweep::note(kPointsKept, n);
            }
            if (ST4_OnCommitTransaction(handle, 1) != ST4_OK) {
                throw std::runtime_error("commit");
            }
            KillSweep::note(kPointsKept, n);
        }
    }

    // What a killed writer of the pile left: every point it kept is there,
    // and the index holds at the pile's position exactly the points the
    // records hold, to the tree, an area search and a nearest search; a
    // point added after the kill joins them.
    void checkPile(WriterLevel level, const KillSweep::Run& run)
    {
        SCOPED_TRACE(std::string(levelName(level)) + ", killed before call " + std::to_string(run.killedBefore) +
                     ": " + run.killedCall());
        EXPECT_EQ(ST4_OK, ST4_ForceProjectListRefresh(true));
        short handle = 0;
        ASSERT_EQ(ST4_OK, open("PRJ0001", handle));
        const std::int64_t kept = std::max<std::int64_t>(run.last(kPointsKept), kPileBefore);
        std::map<std::uint32_t, Position> stored;
        for (int n = 1; n <= kPileBefore + kPileWritten; ++n) {
            ST4_PNTCOORD pair{};
            const short rc = ST4_GetMain(handle, ("S" + std::to_string(n)).c_str(), pair);
            if (n <= kept) {
                EXPECT_EQ(ST4_OK, rc) << "S" << n << " lost";
            }
            if (rc == ST4_OK) {
                stored[pair.stCoord.ulTPntNum] = {pair.stCoord.dX, pair.stCoord.dY};
            }
        }
        EXPECT_EQ(stored, treeContents()) << "the tree";
        EXPECT_EQ(stored, areaSearch(handle, kPileAt, kPileAt)) << "an area on the pile";
        EXPECT_EQ(stored.size(), nearestSearch(handle, kPileAt).size()) << "a nearest search from the pile";
        ST4_PNTCOORD after = pilePoint(kPileBefore + kPileWritten + 1);
        ASSERT_EQ(ST4_OK, ST4_Add(handle, after, nullptr, nullptr));
        stored[after.stCoord.ulTPntNum] = kPileAt;
        EXPECT_EQ(stored, areaSearch(handle, kPileAt, kPileAt)) << "after an add";
        EXPECT_EQ(ST4_OK, ST4_Close(handle));
    }

    fs::path m_pristine;
};

// Suites of their own, so that the sweeps can run side by side.
class ProjectWriterKillTest : public KilledWriterTest {};
class NewProjectWriterKillTest : public KilledWriterTest {};
class CodeListWriterKillTest : public KilledWriterTest {};
class PointIndexWriterKillTest : public KilledWriterTest {};
class PileWriterKillTest : public KilledWriterTest {};

// The writer's first point is one more than a leaf of the index holds at
// that position: the index grows its bucket of lists there.
TEST_F(PileWriterKillTest, PointsAtOnePlaceBeyondALeafAreIndexedAsTheRecordsHoldThem)
{
    short handle = 0;
    ASSERT_TRUE(createAndOpenJob(handle));
    for (int n = 1; n <= kPileBefore; ++n) {
        ST4_PNTCOORD pair = pilePoint(n);
        ASSERT_EQ(ST4_OK, ST4_Add(handle, pair, nullptr, nullptr)) << "S" << n;
    }
    ASSERT_EQ(ST4_OK, ST4_Close(handle));
    sweepLevels([](WriterLevel level) { writePile(level); },
                [this](WriterLevel level, const KillSweep::Run& run) { checkPile(level, run); });
}

TEST_F(ProjectWriterKillTest, PointsOfAProjectWithASession)
{
    sweepWriter(JobAtStart::WithSession);
}

// Covers the first session and the first points of a new project too.
TEST_F(NewProjectWriterKillTest, AProjectMadeByTheWriterWithItsFirstSessionAndPoints)
{
    sweepWriter(JobAtStart::Missing);
}

// Covers the first write of the spatial index, a tree made, changed and
// written back, and the rebuild of a tree a kill left behind its records.
TEST_F(PointIndexWriterKillTest, PointsAddedDeletedAndMovedAreIndexedAsTheRecordsHoldThem)
{
    ST4_PROJECT job = sampleProject("Job", "PRJ0001");
    ASSERT_EQ(ST4_OK, ST4_Create(job));
    sweepLevels([](WriterLevel level) { writeIndexedPoints(level); },
                [this](WriterLevel level, const KillSweep::Run& run) { checkIndexedPoints(level, run); });
}

// Covers the making of the code list, its table header and its indices.
TEST_F(CodeListWriterKillTest, CodeGroupsOfAProjectWithoutACodeList)
{
    ST4_PROJECT job = sampleProject("Job", "PRJ0001");
    ASSERT_EQ(ST4_OK, ST4_Create(job));
    sweepLevels([](WriterLevel level) { writeCodeGroups(level); },
                [this](WriterLevel level, const KillSweep::Run& run) { checkCodeGroups(level, run); });
}

// An index written back with its records is taken as it is: the open
// reads no record of the project.
TEST_F(KilledWriterTest, AnIndexWrittenBackIsTakenAsItIs)
{
    short handle = 0;
    ASSERT_TRUE(createAndOpenJob(handle));
    ST4_PNTCOORD pair = writerPoint("P1", 0);
    pair.stCoord.ucCoordSysKind = 3;  // a coordinate of the index of class 1
    ASSERT_EQ(ST4_OK, ST4_Add(handle, pair, nullptr, nullptr));
    ASSERT_EQ(ST4_OK, ST4_Close(handle));
    ASSERT_EQ(ST4_OK, open("PRJ0001", handle));
    ASSERT_NE(0, ST4I_Lib().current->project.alQuadTreeDescId[1]) << "no index to take";
    EXPECT_NE(ST4I_SLOT_OPEN, ST4I_Lib().current->project.aucSlotState[ST4I_SLOT_POINTS]) << "the points were read";
    ST4_PNTCOORD found{};
    EXPECT_EQ(ST4_OK, ST4_GetMain(handle, "P1", found));
    EXPECT_EQ(ST4_OK, ST4_Close(handle));
}

// A tree whose header no longer loads is made again from the records the
// first time it is used, not left empty; a searcher killed before it wrote
// the new tree back leaves it marked, and the next open fills it again.
TEST_F(KilledWriterTest, ATreeThatDoesNotLoadIsFilledFromTheRecords)
{
    const std::map<std::uint32_t, Position> added = makeIndexedJob();
    ASSERT_EQ(std::size_t(kIndexedPoints), added.size());
    {
        TreeOnDisk disk;
        ASSERT_TRUE(openTreeOnDisk(disk));
        GMP::DataObjectC header(disk.file.Get(), disk.rootId());
        ASSERT_EQ(GMP::S_OK, header.Delete(false));
        ASSERT_EQ(GMP::S_OK, disk.file->Close());
    }
    keepAsStart();

    short handle = 0;
    ASSERT_EQ(ST4_OK, open("PRJ0001", handle));
    EXPECT_EQ(added, searchedPoints(handle)) << "in the session that found the tree damaged";
    ASSERT_EQ(ST4_OK, ST4_Close(handle));
    ASSERT_EQ(ST4_OK, open("PRJ0001", handle));
    EXPECT_EQ(added, treeContents()) << "the tree written back";
    ASSERT_EQ(ST4_OK, ST4_Close(handle));

    long tried = 0;
    (void)KillSweep(m_dir / "work")
        .before([this] { backToStart(); })
        .budget(40)
        .sweep(
            [] {
                ST4_PROJECT job = sampleProject("Job", "PRJ0001");
                short searcher = 0;
                if (ST4_Open(job, searcher, ST4_OPEN_EXCLUSIVE) != ST4_OK) {
                    throw std::runtime_error("open");
                }
                (void)searchedPoints(searcher);  // what it found is checked in this process
                if (ST4_Close(searcher) != ST4_OK) {
                    throw std::runtime_error("close");
                }
            },
            [&](const KillSweep::Run& run) {
                ++tried;
                SCOPED_TRACE("killed before call " + std::to_string(run.killedBefore) + ": " + run.killedCall());
                EXPECT_EQ(ST4_OK, ST4_ForceProjectListRefresh(true));
                short reopened = 0;
                EXPECT_EQ(ST4_OK, open("PRJ0001", reopened));
                EXPECT_EQ(added, searchedPoints(reopened));
                EXPECT_EQ(added.size(), nearestSearch(reopened, added.begin()->second).size());
                EXPECT_EQ(ST4_OK, ST4_Close(reopened));
                return !HasFailure();
            });
    EXPECT_GT(tried, 0);
}

// A tree that fails to load under a change (the change is refused) is not
// forgotten: the project as closed still names it, so the next session
// finds it damaged and fills a new one from the records instead of
// starting an empty tree.
TEST_F(KilledWriterTest, ATreeThatFailedToLoadUnderAChangeIsFilledNextTime)
{
    const std::map<std::uint32_t, Position> added = makeIndexedJob();
    ASSERT_EQ(std::size_t(kIndexedPoints), added.size());
    {
        TreeOnDisk disk;
        ASSERT_TRUE(openTreeOnDisk(disk));
        GMP::DataObjectC header(disk.file.Get(), disk.rootId());
        ASSERT_EQ(GMP::S_OK, header.Delete(false));
        ASSERT_EQ(GMP::S_OK, disk.file->Close());
    }
    short handle = 0;
    ASSERT_EQ(ST4_OK, open("PRJ0001", handle));
    // The index's side of taking K1 out of tree 1.
    ST4_COORD old{};
    old.ulTPntNum = added.begin()->first;
    old.dX = added.begin()->second.first;
    old.dY = added.begin()->second.second;
    EXPECT_NE(ST4_OK, ST4I_UpdatePointQuadTree(old, ST4I_Lib().current->images.point, 1, 5))
        << "a change of a tree that does not load";
    // Something else of the project changes: the control file is written.
    ST4_SESSIONINFO day{};
    std::strcpy(day.szName, "day");
    ASSERT_EQ(ST4_OK, ST4_Add(handle, day));
    ASSERT_EQ(ST4_OK, ST4_Close(handle));
    ASSERT_EQ(ST4_OK, open("PRJ0001", handle));
    EXPECT_EQ(added, searchedPoints(handle)) << "the next session";
    ASSERT_EQ(ST4_OK, ST4_Close(handle));
}

// On write-protected media the project opens and reads, the spatial index
// is neither rebuilt nor written, and a search through a tree left behind
// its records says that it cannot be answered; once the media can be
// written the next open rebuilds the tree.
TEST_F(KilledWriterTest, AReadOnlyOpenUsesNoTreeBehindItsRecords)
{
    const std::map<std::uint32_t, Position> added = makeIndexedJob();
    ASSERT_EQ(std::size_t(kIndexedPoints), added.size());
    const auto [lastRecord, lastPosition] = *added.rbegin();
    {
        // The tree lost the last point and was marked behind, as a writer
        // killed between the record and the tree leaves it.
        TreeOnDisk disk;
        ASSERT_TRUE(openTreeOnDisk(disk));
        GMP::QuadTreeC tree;
        ASSERT_EQ(GMP::S_OK, tree.Load(disk.rootId(), disk.file.Get()));
        ASSERT_EQ(GMP::S_OK, tree.RemoveObject(ST4I_TreePoint(lastPosition.first, lastPosition.second, lastRecord)));
        ASSERT_EQ(GMP::S_OK, tree.Store(disk.file.Get(), nullptr));
        disk.packed[8] = 1;
        ASSERT_EQ(GMP::S_OK, disk.descriptor.Clear());
        ASSERT_EQ(GMP::S_OK, disk.descriptor.Write(disk.packed, sizeof disk.packed));
        ASSERT_EQ(GMP::S_OK, disk.descriptor.Store(disk.file.Get(), nullptr));
        ASSERT_EQ(GMP::S_OK, disk.file->Close());
    }
    const fs::path quadTreeFile = fs::path(m_work) / "PRJ0001.X22";
    {
        const WriteProtectedProjectFile locked(quadTreeFile);
        if (!locked.set()) {
            GTEST_SKIP() << "the file system cannot write-protect " << quadTreeFile;
        }
        const std::vector<std::uint8_t> before = TestSupport::readBytes(quadTreeFile);
        short handle = 0;
        ASSERT_EQ(ST4_OK, open("PRJ0001", handle));
        ST4_PNTCOORD found{};
        EXPECT_EQ(ST4_OK, ST4_GetMain(handle, "K4", found)) << "the records read";
        ST4_PNTFILTER filter{};
        filter.astRects[0] = {1, 1, 3, {-1000.0, -1000.0}, {1000.0, 1000.0}};
        ASSERT_EQ(ST4_OK, ST4_SetFilter(handle, filter));
        ST4_COORD coord{};
        ST4_ITERATORSTATE state{};
        EXPECT_EQ(ST4_ERR_CREATE, ST4_Find(handle, coord, state, ST4_KEY_AREA, ST4_COMP_EQUAL, 0))
            << "a search through the tree behind its records";
        EXPECT_EQ(ST4_OK, ST4_SetPntFilterActive(handle, 0));
        (void)ST4_Close(handle);  // the close's flush of a write-protected file is not what is checked here
        EXPECT_EQ(before, TestSupport::readBytes(quadTreeFile)) << "the quad-tree file changed";
    }
    short handle = 0;
    ASSERT_EQ(ST4_OK, open("PRJ0001", handle));
    EXPECT_EQ(added, searchedPoints(handle)) << "rebuilt once the file can be written";
    EXPECT_EQ(ST4_OK, ST4_Close(handle));
}

// A writer that ends without closing keeps every point it committed, at
// every level; before the commit wrote the files back, the lower levels
// lost them all.
TEST_F(KilledWriterTest, AWriterThatExitsWithoutClosingKeepsWhatItCommitted)
{
    ST4_PROJECT job = sampleProject("Job", "PRJ0001");
    ASSERT_EQ(ST4_OK, ST4_Create(job));
    keepAsStart();
    const KillSweep harness = KillSweep(m_dir / "work").before([this] { backToStart(); });
    for (const WriterLevel level :
         {WriterLevel::High, WriterLevel::Medium, WriterLevel::Low, WriterLevel::EngineLevel4}) {
        const KillSweep::Run run = harness.run(0, [level] { write(JobAtStart::Empty, level); });
        ASSERT_EQ(kWriterPoints, run.last(kPointsKept)) << levelName(level);
        checkLeftovers(JobAtStart::Empty, level, run);
    }
}

// A record file that the control file does not record (its writer died
// before recording it) is made again by the next add.
TEST_F(KilledWriterTest, AFileTheControlFileDoesNotRecordIsMadeAgain)
{
    ST4_PROJECT job = sampleProject("Job", "PRJ0001");
    ASSERT_EQ(ST4_OK, ST4_Create(job));
    short handle = 0;
    ASSERT_EQ(ST4_OK, open("PRJ0001", handle));
    std::ofstream(m_work + "PRJ0001.X01") << "left by a writer that died";
    ST4_PNTCOORD pair = writerPoint("P1", 0);
    EXPECT_EQ(ST4_OK, ST4_Add(handle, pair, nullptr, nullptr));
    ST4_PNTCOORD found{};
    EXPECT_EQ(ST4_OK, ST4_GetMain(handle, "P1", found));
    EXPECT_EQ(ST4_OK, ST4_Close(handle));
}

// Temporaries left beside a job's files by writers that died (a copy
// killed just before its move; on a file system that names them while they
// are written, or in an older run, anywhere) go when the job opens, and the
// job opens as before; a live writer's temporary stays to its writer.
TEST_F(KilledWriterTest, TemporariesOfDeadWritersGoWhenTheJobOpens)
{
    ST4_PROJECT job = sampleProject("Job", "PRJ0001");
    ASSERT_EQ(ST4_OK, ST4_Create(job));
    const std::string left = m_work + "PRJ0001.X01:Ab3xY9";
    std::ofstream(left) << "left by a writer that died";
    const TestSupport::RefusedFileWays named(OS::UNNAMED_FILES);
    OS::FileReplacementC live;
    ASSERT_EQ(live.begin((m_work + "other.bin").c_str()), 0);
    short handle = 0;
    ASSERT_EQ(ST4_OK, open("PRJ0001", handle));
    EXPECT_FALSE(fs::exists(left));
    ST4_PNTCOORD pair = writerPoint("P1", 0);
    EXPECT_EQ(ST4_OK, ST4_Add(handle, pair, nullptr, nullptr));
    EXPECT_EQ(ST4_OK, ST4_Close(handle));
    ASSERT_EQ(live.write("live", 4), 0);
    EXPECT_EQ(live.commitAsNew(), 0) << "the live writer's temporary was taken";
}

// A slot's file gets its name only once it is whole: what a writer that died
// left under the name it makes the file under ("<name>.new", half made, or
// whole but never named) is not taken for the slot's file, and the next
// maker makes the file again and leaves nothing under that name.
TEST_F(KilledWriterTest, AFileLeftUnderItsMakingNameIsNotTakenForTheSlotsFile)
{
    // A whole code list holding the group "OTHER", made for another project.
    ST4_PROJECT other = sampleProject("Other", "PRJ0002");
    ASSERT_EQ(ST4_OK, ST4_Create(other));
    short handle = 0;
    ASSERT_EQ(ST4_OK, open("PRJ0002", handle));
    ST4_CODEGROUP otherGroup{};
    std::strcpy(otherGroup.szGroupName, "OTHER");
    ASSERT_EQ(ST4_OK, ST4_Add(handle, otherGroup));
    const fs::path wholeList = ST4I_Lib().current->slotPath(ST4I_SLOT_CODELIST);
    ASSERT_EQ(ST4_OK, ST4_Close(handle));
    ASSERT_TRUE(fs::exists(wholeList));

    ST4_PROJECT job = sampleProject("Job", "PRJ0001");
    ASSERT_EQ(ST4_OK, ST4_Create(job));
    ASSERT_EQ(ST4_OK, open("PRJ0001", handle));
    const std::string codeList = ST4I_Lib().current->slotPath(ST4I_SLOT_CODELIST);
    ASSERT_EQ(ST4_OK, ST4_Close(handle));
    const std::string making = codeList + ".new";
    for (const bool whole : {false, true}) {
        SCOPED_TRACE(whole ? "a whole file never named" : "a half-made file");
        fs::remove(codeList);
        if (whole) {
            fs::copy_file(wholeList, making, fs::copy_options::overwrite_existing);
        } else {
            std::ofstream(making) << "left by a writer that died";
        }
        EXPECT_EQ(ST4_OK, ST4_ForceProjectListRefresh(true));
        ASSERT_EQ(ST4_OK, open("PRJ0001", handle));
        ST4_ITERATORSTATE state{};
        ST4_CODEGROUP probe = otherGroup;
        EXPECT_NE(ST4_OK, ST4_Find(handle, probe, state, ST4_KEY_CODEGROUP_NAME, ST4_COMP_EQUAL, 0));
        ST4_CODEGROUP group{};
        std::strcpy(group.szGroupName, "G1");
        EXPECT_EQ(ST4_OK, ST4_Add(handle, group));
        std::uint32_t counted = 0;
        EXPECT_EQ(ST4_OK, ST4_GetNumRec(handle, ST4_CODEGROUP::c_recordType, counted));
        EXPECT_EQ(1u, counted);
        probe = otherGroup;
        EXPECT_NE(ST4_OK, ST4_Find(handle, probe, state, ST4_KEY_CODEGROUP_NAME, ST4_COMP_EQUAL, 0));
        EXPECT_EQ(ST4_OK, ST4_Close(handle));
        EXPECT_TRUE(fs::exists(codeList));
        EXPECT_FALSE(fs::exists(making));
    }
}

// A slot's file is made under its making name without a sync per step, and
// is on disk whole before it takes its name: after the last write to it
// under that name comes a sync of it, then the link that names it, then a
// sync of the directory, all before the control file records it. A power
// cut anywhere leaves the file whole under its name, or a name it does not
// have yet. A keyed record's file and the release table made with it both
// take their names before that one sync of the directory.
TEST_F(KilledWriterTest, ASlotsFileIsOnDiskWholeBeforeItTakesItsName)
{
    struct Case {
        const char* what;
        std::function<bool(short handle)> add;
        std::vector<std::string> namedTogether;  // files named before one sync of the directory
    };
    const Case cases[] = {
        {"a session",
         [](short handle) {
             ST4_SESSIONINFO day{};
             std::strcpy(day.szName, "day");
             return ST4_Add(handle, day) == ST4_OK;
         },
         {}},
        {"an application, its key first",
         [](short handle) {
             ST4_APPLICATION app{};
             std::strcpy(app.szApplId, "Survey");
             return ST4_GetPrimaryKey(handle, app) == ST4_OK && ST4_Add(handle, app) == ST4_OK;
         },
         {"PRJ0001.X08", "PRJ0001.X23"}},
    };
    const std::string work = (m_dir / "work").string();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(m_dir / "work");
        fs::create_directories(m_dir / "work");
        ASSERT_EQ(ST4_OK, ST4_ForceProjectListRefresh(true));
        ST4_PROJECT job = sampleProject("Job", "PRJ0001");
        ASSERT_EQ(ST4_OK, ST4_Create(job));
        const KillSweep::Run run = KillSweep(m_dir / "work").before([] {}).skipSync(false).run(0, [&c] {
            ST4_PROJECT p = sampleProject("Job", "PRJ0001");
            short handle = 0;
            if (ST4_Open(p, handle, ST4_OPEN_EXCLUSIVE) != ST4_OK || !c.add(handle) || ST4_Close(handle) != ST4_OK) {
                throw std::runtime_error(c.what);
            }
        });
        const auto index = [&](auto&& wanted, std::size_t from) {
            for (std::size_t i = from; i < run.calls.size(); ++i) {
                if (wanted(run.calls[i])) {
                    return i;
                }
            }
            return run.calls.size();
        };
        const auto syncOf = [](const std::string& path) {
            return [path](const std::string& call) { return call == "fsync " + path || call == "fdatasync " + path; };
        };
        int named = 0;
        std::map<std::string, std::size_t> linkOf;
        std::map<std::string, std::size_t> directorySyncOf;
        for (std::size_t link = 0; link < run.calls.size(); ++link) {
            const std::string& call = run.calls[link];
            const std::size_t arrow = call.find(".new -> ");
            if (!call.starts_with("link") || arrow == std::string::npos || call.ends_with(".new")) {
                continue;
            }
            const std::string making = call.substr(call.find(' ') + 1, arrow + 4 - call.find(' ') - 1);
            const std::string file = call.substr(arrow + 8);
            SCOPED_TRACE(file);
            ++named;
            std::size_t lastWrite = run.calls.size();
            for (std::size_t i = 0; i < link; ++i) {
                const std::string& c = run.calls[i];
                if ((c.starts_with("pwrite64 ") || c.starts_with("write ")) && c.ends_with(" " + making)) {
                    lastWrite = i;
                }
            }
            ASSERT_LT(lastWrite, link) << "nothing was written under " << making;
            EXPECT_LT(index(syncOf(making), lastWrite), link) << "named before it was on disk whole";
            const std::size_t directorySynced = index(syncOf(work), link);
            const std::size_t recorded = index(
                [](const std::string& c) { return c.starts_with("rename") && c.find("PRJ0001.XCF") != std::string::npos; },
                link);
            EXPECT_LT(directorySynced, recorded) << "recorded before its name was on disk";
            EXPECT_LT(recorded, run.calls.size()) << "the control file does not record it";
            const std::string name = fs::path(file).filename().string();
            linkOf[name] = link;
            directorySyncOf[name] = directorySynced;
        }
        EXPECT_GT(named, 0) << "the writer made no slot file";
        for (const std::string& file : c.namedTogether) {
            SCOPED_TRACE(file);
            ASSERT_EQ(1u, linkOf.count(file)) << "not made";
            EXPECT_EQ(directorySyncOf[c.namedTogether.front()], directorySyncOf[file]) << "named after another sync";
        }
    }
}

// A record whose key is taken before its add (as the object layer takes
// them) and whose add keeps its type's release needs two files in a new job:
// its type's own and the release table. Both are made, each whole under its
// name, before one replacement of the control file records the two; the
// next open finds both recorded, the record in its file and the release of
// its type in the table. A record whose add keeps no release (a session)
// gets its own file alone. (The object layer's killed commits,
// ST4StorageKilledCommitsTest, sweep the kill points of the way.)
TEST_F(KilledWriterTest, AKeyedRecordsFileAndItsReleaseTableAreRecordedByOneReplacement)
{
    struct Case {
        const char* what;
        std::function<void(short handle)> add;
        // Whether the reopened job holds what was added (and its release).
        std::function<bool(short handle)> kept;
        std::vector<std::string> named;
        int recordsBetween;  // replacements of the control file between the first name and the last
    };
    const Case cases[] = {
        {"an application, its key first",
         [](short handle) {
             ST4_APPLICATION app{};
             std::strcpy(app.szApplId, "Survey");
             if (ST4_GetPrimaryKey(handle, app) != ST4_OK || ST4_Add(handle, app) != ST4_OK) {
                 throw std::runtime_error("application");
             }
         },
         [](short handle) {
             ST4_APPLICATION app{};
             ST4_ITERATORSTATE state{};
             constexpr ST4_RECTYPE kApplicationType = 42;
             return ST4_Read(handle, app, state, ST4_SEQ_FIRST, 0) == ST4_OK && std::strcmp(app.szApplId, "Survey") == 0 &&
                    ST4I_EnsureTypeRelease(kApplicationType) == ST4_OK &&
                    ST4I_Lib().current->releaseEnsured[kApplicationType] == 1;  // found, not added now
         },
         {"PRJ0001.X08", "PRJ0001.X23"},
         0},
        {"a session",
         [](short handle) {
             ST4_SESSIONINFO day{};
             std::strcpy(day.szName, "day");
             if (ST4_Add(handle, day) != ST4_OK) {
                 throw std::runtime_error("session");
             }
         },
         [](short handle) {
             ST4_SESSIONINFO day{};
             std::strcpy(day.szName, "day");
             return ST4_Find(handle, day, ST4_KEY_SESSION_NAME, ST4_COMP_EQUAL) == ST4_OK;
         },
         {"PRJ0001.X00"},
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(m_dir / "work");
        fs::create_directories(m_dir / "work");
        ASSERT_EQ(ST4_OK, ST4_ForceProjectListRefresh(true));
        ST4_PROJECT job = sampleProject("Job", "PRJ0001");
        ASSERT_EQ(ST4_OK, ST4_Create(job));
        const KillSweep::Run run = KillSweep(m_dir / "work").before([] {}).run(0, [&c] {
            ST4_PROJECT p = sampleProject("Job", "PRJ0001");
            short handle = 0;
            if (ST4_Open(p, handle, ST4_OPEN_EXCLUSIVE) != ST4_OK) {
                throw std::runtime_error("open");
            }
            c.add(handle);
            if (ST4_Close(handle) != ST4_OK) {
                throw std::runtime_error("close");
            }
        });
        // The slot files named, and the replacements of the control file
        // while some are named and some not yet.
        std::vector<std::string> named;
        int recordsBetween = 0;
        for (const std::string& call : run.calls) {
            const std::size_t arrow = call.find(".new -> ");
            if (call.starts_with("link") && arrow != std::string::npos && !call.ends_with(".new")) {
                named.push_back(fs::path(call.substr(arrow + 8)).filename().string());
            } else if (call.starts_with("rename") && call.ends_with("PRJ0001.XCF") && !named.empty() &&
                       named.size() < c.named.size()) {
                ++recordsBetween;
            }
        }
        EXPECT_EQ(c.named, named) << "the slot files made, in order";
        EXPECT_EQ(c.recordsBetween, recordsBetween) << "a file made was recorded alone";

        ST4_PROJECT stored;
        ASSERT_EQ(ST4_OK, ST4I_ReadControlFile(m_work + "PRJ0001.XCF", stored));
        for (const std::string& file : named) {
            EXPECT_EQ(ST4I_SLOT_PRESENT, stored.aucSlotState[std::stoi(file.substr(file.size() - 2))]) << file;
        }
        ASSERT_EQ(ST4_OK, ST4_ForceProjectListRefresh(true));  // the writer's project list is newer than ours
        short handle = 0;
        ASSERT_EQ(ST4_OK, open("PRJ0001", handle));
        EXPECT_TRUE(c.kept(handle)) << "what was added is not all there";
        EXPECT_EQ(ST4_OK, ST4_Close(handle));
    }
}

// A record file that another process made and recorded after this one read
// the project list is taken as it is, not made again.
TEST_F(KilledWriterTest, AFileMadeSinceTheProjectListWasReadIsKept)
{
    ST4_PROJECT job = sampleProject("Job", "PRJ0001");
    ASSERT_EQ(ST4_OK, ST4_Create(job));
    short handle = 0;
    ASSERT_EQ(ST4_OK, open("PRJ0001", handle));
    ASSERT_EQ(ST4_OK, ST4_Close(handle));
    (void)KillSweep(m_dir / "work").before([] {}).run(0, [] {
        ST4_PROJECT p = sampleProject("Job", "PRJ0001");
        short other = 0;
        ST4_PNTCOORD pair = writerPoint("OTHER", 0);
        if (ST4_Open(p, other, ST4_OPEN_EXCLUSIVE) != ST4_OK || ST4_Add(other, pair, nullptr, nullptr) != ST4_OK ||
            ST4_Close(other) != ST4_OK) {
            throw std::runtime_error("the other process");
        }
    });
    ASSERT_EQ(ST4_OK, open("PRJ0001", handle));
    ST4_PNTCOORD mine = writerPoint("MINE", 0);
    EXPECT_EQ(ST4_OK, ST4_Add(handle, mine, nullptr, nullptr));
    ST4_PNTCOORD found{};
    EXPECT_EQ(ST4_OK, ST4_GetMain(handle, "OTHER", found)) << "the other process's point";
    EXPECT_EQ(ST4_OK, ST4_GetMain(handle, "MINE", found));
    EXPECT_EQ(ST4_OK, ST4_Close(handle));
}

}  // namespace
