// A plane defined, stored, read back by a fresh connection and computed:
// its feature (type 6, status 128, the definition points as vertices under
// their unique ids, the eight settings keys within the 4096-byte block),
// its figures against numpy, and stores killed anywhere or failing.
#include "RefPlaneJob.h"

#include "REP_MeasuredPointStore.h"
#include "REP_Records.h"
#include "REP_RefPlaneModel.h"

#include "Api/ODM_DbGenericResult.h"
#include "GMP_Multipoint.h"
#include "KillSweep.h"
#include "appframe/ABL_MeasResults.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using namespace RepTest;

// A detached copy of one plane feature, so the tests can compare it after the read transaction has
// ended and the job is closed. A feature without a multipoint or a settings block leaves the
// related members at their defaults, and the comparisons of vertex ids and keys then fail on the
// empty lists.
struct StoredPlaneT {
    StringC name;
    unsigned type = 0;
    uint32_t status = 0;
    // Entry i here and entry i of the enabled flags describe the same vertex.
    std::vector<int32_t> vertexIds;
    std::vector<bool> enabled;
    std::vector<std::string> keys;
    unsigned payload = 0;
    double offset = 0;
};

class RefPlaneStoreTest : public RefPlaneJobTest {
protected:
    // Copies each feature that Planes() lists within a read transaction of its own. The list is
    // fetched before the first of these begins, and no database object leaves the loop.
    std::vector<StoredPlaneT> Read()
    {
        std::vector<StoredPlaneT> out;
        for (const ODM::DbFeatureRefC& feature : Planes()) {
            ABL::TransactionManagerC transaction;
            transaction.Begin(false, true);
            StoredPlaneT plane;
            plane.name = StringC(feature->GetFeatureId());
            plane.type = feature->GetFeatureType();
            plane.status = feature->GetStatus();
            const auto geometry = feature->GetGeometry();
            // The cast gives null for a missing geometry as well as for one of another kind, so
            // either leaves both vertex lists empty instead of crashing the test.
            if (const auto* points = dynamic_cast<const GMP::MultipointC*>(geometry.Get())) {
                for (uint32_t i = 0; i < points->GetPointCount(); ++i) {
                    plane.vertexIds.push_back(points->GetPoint(i)->GetID());
                    plane.enabled.push_back(points->IsEnabled(i));
                }
            }
            // Without a block the payload stays 0, which would pass a size limit on its own; the
            // comparison of the keys is what catches a missing block.
            if (const ODM::DbGenericResultC* block = feature->PeekGenericResult()) {
                // The accessor works on a local copy, because the feature hands out its block as
                // const and reading it should leave the feature untouched.
                ODM::DbGenericResultC copy(*block);
                REP::PlaneSettingsAccessorC settings(&copy);
                char key[64] = {};
                ODM::DbVariantC value;
                // The key buffer is overwritten by each step, so the name is copied into a string
                // before the next variant is asked for.
                for (bool more = settings.GetFirstVariant(key, value); more; more = settings.GetNextVariant(key, value)) {
                    plane.keys.emplace_back(key);
                }
                std::sort(plane.keys.begin(), plane.keys.end()); // the block keeps its own order
                plane.payload = settings.GetPayLoadSize();
                plane.offset = settings.GetOffsetVal();
            }
            transaction.Commit();
            out.push_back(plane);
        }
        return out;
    }
    // Returns the ids in the order of m_points, narrowed to the type of the vertex ids. Comparing
    // the two lists directly therefore checks the order of the vertices as well as their identity.
    std::vector<int32_t> UniqueIds()
    {
        std::vector<int32_t> ids;
        ABL::TransactionManagerC transaction;
        transaction.Begin(false, true);
        for (const auto& point : m_points) {
            ids.push_back(static_cast<int32_t>(point->GetUniqueId()));
        }
        transaction.Commit();
        return ids;
    }
    // Reopens the job as a fresh connection would.
    void Reconnect()
    {
        // The job's info is fetched before ClearJobs, because ActivateMeasJob needs it afterwards.
        // The first job listed on the device is the one reopened, so this suits a test with a
        // single job. Cursors and models of the old connection have to be released by the caller
        // beforehand.
        ODM::DbDatabaseInfoC listed;
        ABL::JobHelperC jobs;
        const auto device = ABL::AppSystemInfoC::Instance()->GetMeasJobDevice();
        ASSERT_TRUE(jobs.GetFirstDatabaseInfo(device, 0, listed));
        ABL::AppSystemInfoC::Instance()->ClearJobs();
        ASSERT_TRUE(ABL::AppSystemInfoC::Instance()->ActivateMeasJob(listed, device));
        m_job = ABL::AppSystemInfoC::Instance()->GetMeasJobDatabase(false);
        ASSERT_NE(m_job, nullptr);
    }
    // Builds the rows numpyFit takes: grid x, y, z and the enabled flag as 1 or 0. The flags are
    // indexed by place, so the list must be at least as long as m_places.
    std::vector<std::array<double, 4>> GridPoints(const std::vector<bool>& enabled)
    {
        std::vector<std::array<double, 4>> grid;
        for (std::size_t i = 0; i < m_places.size(); ++i) {
            const auto g = gridOf(m_places[i]);
            grid.push_back({g[0], g[1], g[2], enabled[i] ? 1.0 : 0.0});
        }
        return grid;
    }
};

// The eight keys, sorted.
const std::vector<std::string> SETTINGS_KEYS = [] {
    // Sorting here spares the literal from following character order, which is easy to get wrong:
    // "_+SidePointRef" comes before "_CoordType" because '+' is a lower character code than 'C'.
    // Read() sorts its keys the same way, so the two lists can be compared with ==.
    std::vector<std::string> keys{"_+SidePointRef", "_CoordType",     "_OriginPointRef", "_OriginLocalX",
                                  "_OriginLocalZ",  "_OffsetDefKind", "_OffsetPointRef", "_OffsetVal"};
    std::sort(keys.begin(), keys.end());
    return keys;
}();

// Stored, then read by a fresh connection: one type-6 feature with status
// 128, the points in order under their unique ids, the eight keys within
// 4096 bytes. Its RMS and largest distance are
// numpy's over the enabled points (RMS over n), present from 4 points on.
TEST_F(RefPlaneStoreTest, AStoredPlaneReadsBackAndComputesAsNumpy)
{
    StoreDefinitionPoints();
    auto model = NewPlane(u"Wall");
    ASSERT_EQ(model->GetEnabledPointCount(), 5u);
    ASSERT_TRUE(model->StorePlane());
    EXPECT_FALSE(model->GetPlaneRef().IsNull()) << "the model refers to the stored plane";
    // The ids are taken while the first connection is still open; the comparison after the
    // reconnect needs only the numbers.
    const std::vector<int32_t> ids = UniqueIds();
    // The cursor and the model belong to the connection that Reconnect() closes, so both go first.
    // Nothing the model held in memory can then help the plane to read back.
    m_cursor.reset();
    model.reset();

    Reconnect();
    const std::vector<StoredPlaneT> planes = Read();
    ASSERT_EQ(planes.size(), 1u);
    EXPECT_EQ(planes[0].name, StringC(u"Wall"));
    EXPECT_EQ(planes[0].type, 6u);
    // Only the bit of 128 is tested, so other status bits may be set without failing the test.
    EXPECT_EQ(planes[0].status & 128u, 128u);
    EXPECT_EQ(planes[0].vertexIds, ids);
    EXPECT_EQ(planes[0].keys, SETTINGS_KEYS);
    EXPECT_LT(planes[0].payload, 4096u);

    const std::vector<ODM::DbFeatureRefC> stored = Planes();
    ASSERT_EQ(stored.size(), 1u);
    struct RowT {
        std::vector<bool> enabled;
        bool figures;
    };
    // The rows leave 5, 4 and 3 points enabled. Three points fix a plane exactly and leave no
    // residuals to judge, so the last row expects a fit without figures.
    for (const RowT& row : {RowT{{true, true, true, true, true}, true}, RowT{{true, false, true, true, true}, true},
                            RowT{{true, false, true, false, true}, false}}) {
        // Each row loads the stored plane into a new model, so points switched off in one row do
        // not carry over to the next. Nothing is stored in this loop.
        REP::PlaneNewEditModelC read(m_job);
        read.LoadPlane(stored[0]);
        read.RefreshPoints(false, true);
        ASSERT_NE(read.GetMultipoint(), nullptr);
        for (std::size_t i = 0; i < row.enabled.size(); ++i) {
            // EnablePoint takes a first index and a count; here it sets one vertex at a time.
            ASSERT_EQ(read.GetMultipoint()->EnablePoint(row.enabled[i], uint32_t(i), 1), GMP::S_OK);
        }
        REP::PlaneC plane;
        ASSERT_TRUE(read.ComputePlane(plane, false));
        // The side point goes to numpy too, because a plane has two opposite unit normals and the
        // components below are compared with their signs.
        const NumpyPlaneT expected = numpyFit(GridPoints(row.enabled), gridOf(m_sidePlace));
        ASSERT_TRUE(expected.fitted);
        GMP::VectorC normal;
        ASSERT_EQ(plane.QueryNormal(normal), GMP::S_OK);
        EXPECT_NEAR(normal.GetX(), expected.n[0], 1e-6);
        EXPECT_NEAR(normal.GetY(), expected.n[1], 1e-6);
        EXPECT_NEAR(normal.GetZ(), expected.n[2], 1e-6);
        EXPECT_EQ(read.IsRmsValid(), row.figures);
        EXPECT_EQ(read.IsMaximumValid(), row.figures);
        // The values are compared only where they are valid; in the three-point row the two flags
        // above are the whole check.
        if (row.figures) {
            EXPECT_NEAR(read.GetRms(), expected.rms, 1e-4);
            EXPECT_NEAR(read.GetMaximum(), expected.largest, 1e-4);
        }
    }
}

// A plane whose offset point is gone from the job loads as a typed
// offset; the offset of a point is its signed distance from the fitted
// plane.
TEST_F(RefPlaneStoreTest, OffsetThroughAPointAndWithoutIt)
{
    StoreDefinitionPoints();
    auto model = NewPlane(u"Floor");
    model->SetOffsetKind(REP::PlaneNewEditModelC::OFFSET_POINT);
    model->SetOffsetPoint(m_offset);
    // The value starts at 0, so the roughly 2 m found further down can only have been worked out
    // from the offset point.
    model->SetOffsetValue(0.0);
    ASSERT_TRUE(model->StorePlane());
    REP::PlaneC plane;
    // The plane has to be fitted before ApplyOffset, which measures the offset point against it.
    ASSERT_TRUE(model->ComputePlane(plane, false));
    model->ApplyOffset(plane);
    EXPECT_EQ(model->GetOffsetKind(), REP::PlaneNewEditModelC::OFFSET_POINT);
    // The side point lies above: the normal points down, the offset point
    // 2 m below lies on its positive side, about 2 m along the normal.
    EXPECT_NEAR(model->GetOffsetValue(), 2.0 / std::sqrt(1 + 0.1 * 0.1 + 0.05 * 0.05), 0.06);

    {
        // The deletion is committed before the plane is loaded again, so the new model meets a
        // reference whose point no longer exists.
        ABL::TransactionManagerC transaction;
        transaction.Begin(true, false);
        ODM::DbTechnicalPointRefC doomed = m_offset;
        doomed.DeleteObject();
        transaction.Commit();
    }
    // The plane was stored with OFFSET_POINT chosen. A new model that reports OFFSET_VALUE must
    // therefore have switched while loading, not kept a kind set in memory.
    REP::PlaneNewEditModelC read(m_job);
    read.LoadPlane(Planes().at(0));
    EXPECT_EQ(read.GetOffsetKind(), REP::PlaneNewEditModelC::OFFSET_VALUE) << "the stored value stands";
}

// A plane that cannot be read (gone from the job since it was listed) is
// not loaded in silence: the user is shown the job's error.
TEST_F(RefPlaneStoreTest, APlaneThatCannotBeReadIsReported)
{
    StoreDefinitionPoints();
    ASSERT_TRUE(NewPlane(u"Gone")->StorePlane());
    // This reference is kept from before the deletion, as a list on the screen would keep it, and
    // is then handed to LoadPlane.
    const ODM::DbFeatureRefC listed = Planes().at(0);
    {
        ABL::TransactionManagerC transaction;
        transaction.Begin(true, false);
        ODM::DbFeatureRefC doomed = listed;
        doomed.DeleteObject();
        transaction.Commit();
    }
    // The log position is taken right before the load, so messages logged during the setup are not
    // counted.
    const std::size_t before = m_system.LoggedTexts().size();
    REP::PlaneNewEditModelC read(m_job);
    read.LoadPlane(listed);
    const std::vector<unsigned long> shown = m_system.MessagesSince(before);
    // Comparing the whole list demands exactly one message; a second box, or the same one shown
    // twice, would fail as well.
    EXPECT_EQ(shown, std::vector<unsigned long>{9997}) << "the job's error box";
}

// Storing killed before each of its file calls: the job reopens with no
// plane or the whole new one, and whole once the store returned; an
// edited plane is the old one or the new one.
class RefPlaneStoreSweep : public RefPlaneStoreTest {
protected:
    // The key under which a writer notes the result of its store. A run killed before the note has
    // no entry, so last(kStored, 0) gives 0 and reads as not acknowledged.
    static constexpr std::int32_t kStored = 1;
    // The job directory of the device. KillSweep is given this path to work on, and prepare()
    // deletes it to start afresh.
    static std::filesystem::path work()
    {
        return ABL::AppSystemInfoC::Instance()->GetDatabasePath(ABL::AppSystemInfoC::Instance()->GetMeasJobDevice(),
                                                                0);
    }
    // Rebuilds the starting state before a run: a new job with the definition points and, for an
    // edit, a complete plane named "Old". It returns void because the ASSERT macros need that.
    void prepare(bool withPlane)
    {
        // Open jobs are closed before their directory is deleted, so no connection is left on
        // files that are gone.
        ABL::AppSystemInfoC::Instance()->ClearJobs();
        std::filesystem::remove_all(work());
        const auto device = ABL::AppSystemInfoC::Instance()->GetMeasJobDevice();
        m_info = ABL::TEST::JobFixture::createJob("sweep", device, u"Sweep");
        ASSERT_TRUE(ABL::AppSystemInfoC::Instance()->ActivateMeasJob(m_info, device));
        m_job = ABL::AppSystemInfoC::Instance()->GetMeasJobDatabase(false);
        // The lists still describe points of the job just deleted, so they are emptied before the
        // definition points are stored again.
        m_places.clear();
        m_points.clear();
        StoreDefinitionPoints();
        if (withPlane) {
            auto model = NewPlane(u"Old");
            ASSERT_TRUE(model->StorePlane());
        }
        // The job is left closed. open() and reopened() activate it again from m_info, so the
        // writer starts as a program that has just opened the job.
        m_cursor.reset();
        ABL::AppSystemInfoC::Instance()->ClearJobs();
        m_job = nullptr;
    }
    void open()
    {
        const auto device = ABL::AppSystemInfoC::Instance()->GetMeasJobDevice();
        ASSERT_TRUE(ABL::AppSystemInfoC::Instance()->ActivateMeasJob(m_info, device));
        m_job = ABL::AppSystemInfoC::Instance()->GetMeasJobDatabase(false);
        ASSERT_NE(m_job, nullptr);
        // The references of the points, from the reopened job.
        m_points.clear();
        // References taken before the job was closed do not serve the new connection, so each
        // point is looked up again by its id. The order of definitions() becomes the order of
        // m_points.
        ABL::TransactionManagerC transaction;
        transaction.Begin(false, true);
        for (const DefinitionT& d : definitions()) {
            m_points.push_back(ABL::DBCommonFunctionsC::GetMain(
                ABL::DBCommonFunctionsC::GetAbstractPoint(StringC(d.id), m_job), m_job));
        }
        m_side = ABL::DBCommonFunctionsC::GetMain(ABL::DBCommonFunctionsC::GetAbstractPoint(StringC(u"SIDE"), m_job),
                                                  m_job);
        transaction.Commit();
    }
    // A new plane, or the old one renamed with a point switched off and an
    // offset.
    void store(bool edit)
    {
        // One complete writer: open the job, store, note the result, close. With edit set it needs
        // the "Old" plane from prepare(true), as at(0) throws on an empty list.
        open();
        bool stored = false;
        if (edit) {
            REP::PlaneNewEditModelC model(m_job);
            model.LoadPlane(Planes().at(0));
            model.RefreshPoints(false, true);
            // Switches off the second vertex; isNew() expects exactly this pattern of flags.
            ASSERT_EQ(model.GetMultipoint()->EnablePoint(false, 1, 1), GMP::S_OK);
            model.SetName(StringC(u"New"));
            model.SetOffsetKind(REP::PlaneNewEditModelC::OFFSET_VALUE);
            // 1.5 has an exact binary form, which lets isNew() compare the offset with ==.
            model.SetOffsetValue(1.5);
            stored = model.StorePlane();
        } else {
            auto model = NewPlane(u"New");
            stored = model->StorePlane();
            m_cursor.reset();
        }
        // Noted as soon as the store has returned and before the job is closed. A kill during the
        // closing thus counts as acknowledged, and the plane must be found afterwards.
        TestSupport::KillSweep::note(kStored, stored ? 1 : 0);
        ABL::AppSystemInfoC::Instance()->ClearJobs();
        m_job = nullptr;
    }
    // Reads the planes as the next start of the program would and closes the job again. Returning
    // a value rules out ASSERT here, so a job that does not open is recorded as a failure and
    // gives an empty list.
    std::vector<StoredPlaneT> reopened()
    {
        const auto device = ABL::AppSystemInfoC::Instance()->GetMeasJobDevice();
        EXPECT_TRUE(ABL::AppSystemInfoC::Instance()->ActivateMeasJob(m_info, device)) << "the job opens";
        m_job = ABL::AppSystemInfoC::Instance()->GetMeasJobDatabase(false);
        std::vector<StoredPlaneT> planes = m_job != nullptr ? Read() : std::vector<StoredPlaneT>{};
        ABL::AppSystemInfoC::Instance()->ClearJobs();
        m_job = nullptr;
        return planes;
    }
    // A plane counts as complete with all eight keys, five vertices and type 6. A store cut off
    // between the geometry and the settings would fail one of these.
    static bool whole(const StoredPlaneT& p) { return p.keys == SETTINGS_KEYS && p.vertexIds.size() == 5 && p.type == 6; }
    // For an edit the name, the offset and the switched-off point must all have changed together.
    // The name "New" with an offset of still 0 is a mixture and is refused.
    static bool isNew(const StoredPlaneT& p, bool edit)
    {
        return p.name == StringC(u"New") && whole(p) &&
               (!edit || (p.offset == 1.5 && p.enabled == std::vector<bool>{true, false, true, true, true}));
    }
    // The counterpart for an edit that did not take effect: none of the three changes may show, so
    // a plane still named "Old" but with an offset of 1.5 is neither old nor new.
    static bool isOld(const StoredPlaneT& p)
    {
        return p.name == StringC(u"Old") && whole(p) && p.offset == 0.0 &&
               p.enabled == std::vector<bool>(5, true);
    }
    void sweep(bool edit)
    {
        // Counts the kills that left the state from before the store. The last check needs at
        // least one, otherwise the kills would all have come too late to prove anything.
        std::size_t before = 0;
        const auto check = [&](const TestSupport::KillSweep::Run& run) {
            SCOPED_TRACE("killed before call " + std::to_string(run.killedBefore) + ": " + run.killedCall());
            const std::vector<StoredPlaneT> planes = reopened();
            // An edit must leave exactly one plane. For a new plane 0 and 1 are compared with
            // themselves and pass, while 2 is compared with 1 and fails.
            EXPECT_EQ(planes.size(), edit ? 1u : planes.size() <= 1 ? planes.size() : 1u);
            // An empty list is tested first, so planes[0] is not touched when there is none. An
            // edit that lost its plane also comes in here, and the comparison of empty() with
            // !edit then fails.
            if (planes.empty() || (edit && isOld(planes[0]))) {
                ++before;
                // The earlier state is allowed only while the store had not yet reported success.
                // The reverse is accepted: a new plane without a note means the kill fell between
                // the commit and the note.
                EXPECT_NE(run.last(kStored, 0), 1) << "acknowledged, then lost";
                EXPECT_EQ(planes.empty(), !edit);
            } else {
                EXPECT_TRUE(isNew(planes[0], edit)) << "a plane half stored";
            }
            // HasFailure covers the whole test so far, so after one failed kill each later check
            // answers false too.
            return !::testing::Test::HasFailure();
        };
        // prepare() gives each run the same starting job. The run returned is the one without a
        // kill, which has to store normally for the sweep to mean anything.
        const TestSupport::KillSweep::Run counted = TestSupport::KillSweep(work())
                                                        .before([this, edit] { prepare(edit); })
                                                        .budget(24)
                                                        .sweep([this, edit] { store(edit); }, check);
        EXPECT_EQ(counted.last(kStored, 0), 1) << "the unkilled run stored";
        const std::vector<StoredPlaneT> planes = reopened();
        ASSERT_EQ(planes.size(), 1u);
        EXPECT_TRUE(isNew(planes[0], edit));
        EXPECT_GT(before, 0u) << "no kill came before the store";
    }
    // Identifies the job made by prepare(); open(), reopened() and measured() activate it from
    // here, so prepare() must have run before them.
    ODM::DbDatabaseInfoC m_info;
};

TEST_F(RefPlaneStoreSweep, ANewPlaneKilledAnywhereIsWholeOrAbsent)
{
    // The job starts without a plane, so an empty list is the valid earlier state.
    sweep(false);
}

TEST_F(RefPlaneStoreSweep, AnEditedPlaneKilledAnywhereIsTheOldOrTheNew)
{
    // The job starts with "Old", so a list without a plane is a failure here, unlike in the test
    // of a new plane.
    sweep(true);
}

// A write that fails during the store: nothing stored, the model keeps
// its points and stays a new plane, and the retry stores one plane.
TEST_F(RefPlaneStoreSweep, AFailedStoreKeepsTheModelAndTheRetryStoresOnce)
{
    // Stores, and tries again on the same model if that failed. Notes 2, 3 and 4 hold the first
    // result, whether the model still refers to no plane, and its point count, all taken before
    // the retry can change them.
    const auto writer = [this] {
        open();
        auto model = NewPlane(u"New");
        const bool first = model->StorePlane();
        TestSupport::KillSweep::note(2, first ? 1 : 0);
        TestSupport::KillSweep::note(3, model->GetPlaneRef().IsNull() ? 1 : 0);
        TestSupport::KillSweep::note(4, model->GetMultipoint() != nullptr ? model->GetMultipoint()->GetPointCount() : 0);
        // The retry runs only if the first store failed, so a successful run does not store twice.
        // kStored is 1 when either attempt succeeded.
        const bool second = first || model->StorePlane();
        TestSupport::KillSweep::note(kStored, second ? 1 : 0);
        m_cursor.reset();
        ABL::AppSystemInfoC::Instance()->ClearJobs();
        m_job = nullptr;
    };
    TestSupport::KillSweep counting(work());
    counting.before([this] { prepare(false); });
    // A run without an injected failure comes first, because the number of its file calls tells
    // which calls can be made to fail.
    const long calls = static_cast<long>(counting.run(0, writer).calls.size());
    ASSERT_GT(calls, 4);
    std::size_t retried = 0;
    // Spreads the failures over the run instead of trying each call of a long one. With 100 calls
    // the step is 8 and calls 1, 9, up to 97 fail, 13 runs in all; with 10 calls the division
    // gives 0 and max() keeps the step at 1.
    for (long call = 1; call <= calls; call += std::max(1L, calls / 12)) {
        SCOPED_TRACE("call " + std::to_string(call) + " of " + std::to_string(calls) + " failed");
        const TestSupport::KillSweep::Run run =
            TestSupport::KillSweep(work()).before([this] { prepare(false); }).failCall(call, EIO).run(0, writer);
        // The default is 1, so a run that broke off before its first store returned, for instance
        // while opening the job, is not taken for a failed store.
        if (run.last(2, 1) == 0) {
            ++retried;
            EXPECT_EQ(run.last(3, 0), 1) << "a failed store leaves a new plane";
            EXPECT_EQ(run.last(4, 0), 5) << "and its points";
        }
        const std::vector<StoredPlaneT> planes = reopened();
        // One plane proves that the failed attempt left nothing behind for the retry to duplicate.
        // If the retry failed as well, only the reopening of the job is checked.
        if (run.last(kStored, 0) == 1) {
            ASSERT_EQ(planes.size(), 1u) << "stored once";
            EXPECT_TRUE(isNew(planes[0], false));
        }
    }
    EXPECT_GT(retried, 0u) << "no failed write came in the store";
}

// A point measured to the plane, its point result and its "REPMeasurePnts"
// are one unit: killed anywhere, the job reopens with the whole point or
// none of it, and whole once the store returned.
class MeasuredResultsC : public ABL::MeasResultsC {
public:
    // Keeps the pointer without owning the model, so the model must outlive this object.
    // storeOnce() declares the model first, which destroys it last.
    explicit MeasuredResultsC(ABL::SurveyModelC* model) : m_model(model) {}
    ABL::SurveyModelC* GetSurveyModel() override { return m_model; }

protected:
    // Reports success without writing anything, so the records the sweep looks for do not come
    // from this step.
    bool StoreMeasData(ODM::DbTechnicalPointC* /*point*/, bool /*noAtmosphere*/) override { return true; }

private:
    ABL::SurveyModelC* m_model;
};

class RefPlaneMeasuredSweep : public RefPlaneStoreSweep {
protected:
    // These keys differ from kStored and from the 2 to 4 used above, so notes of different meaning
    // do not share a number.
    static constexpr std::int32_t kFirst = 5;
    static constexpr std::int32_t kRetry = 6;

    // Opens the job and the plane anew, builds one measurement and stores it. False stands for a
    // job or plane that could not be opened as well as for a failed store.
    bool storeOnce()
    {
        open();
        REP::GPS::RefPlaneModelC model;
        // The order matters: the model opens its job only if one is active, and loads the plane
        // only once that job is open.
        if (m_job == nullptr || model.GetJob().Open(ABL::JobHelperC::USAGE_MEAS_JOB) == nullptr ||
            !model.LoadPlane(Planes().at(0))) {
            return false;
        }
        const unsigned long application = ABL::TEST::storeApplication(m_job, u"ApplRefPlane", 10036);
        MeasuredResultsC results(&model);
        results.SetApplication(ABL::TEST::applicationOf(m_job, application));
        ODM::DbPointResultC measured;
        // measured() filters on this role name, which tells this result apart from others in the
        // job.
        measured.SetRoleName("measured");
        measured.ModifyPointResultFlag(2, 0);
        model.SetPointResultTemplate(measured);
        model.SetPointId(u"M1", true);
        // The point is placed 0.4 above the plane's height at (8, 12), so that it lies off the
        // plane and has a distance to record.
        const PlaceT at = placeAt(u"M1", 8, 12, planeHeight(8, 12) + 0.4);
        model.SetPosition(ABL::TEST::measuredAt(at.latDeg * DEG, at.lonDeg * DEG, at.h));
        // The distances depend on the position just set, so they are updated after it and before
        // the store.
        model.UpdateCurrentDistances();
        const bool stored = REP::MeasuredPointStoreC::Store(results, model);
        model.GetJob().Close();
        return stored;
    }
    void storeAndRetry()
    {
        // The retry calls storeOnce() from the start, with a new model and a reopened job. The
        // first result is noted only once that store has returned, so a kill inside it leaves
        // kFirst at its default of 0.
        const bool first = storeOnce();
        TestSupport::KillSweep::note(kFirst, first ? 1 : 0);
        if (!first) {
            TestSupport::KillSweep::note(kRetry, storeOnce() ? 1 : 0);
        }
        ABL::AppSystemInfoC::Instance()->ClearJobs();
        m_job = nullptr;
    }
    // Three counts that have to agree: all 0 before the store and all 1 after it.
    struct MeasuredT {
        std::size_t points = 0;
        std::size_t results = 0;
        std::size_t records = 0;
    };
    MeasuredT measured()
    {
        MeasuredT found;
        const auto device = ABL::AppSystemInfoC::Instance()->GetMeasJobDevice();
        EXPECT_TRUE(ABL::AppSystemInfoC::Instance()->ActivateMeasJob(m_info, device)) << "the job opens";
        m_job = ABL::AppSystemInfoC::Instance()->GetMeasJobDatabase(false);
        if (m_job != nullptr) {
            ABL::TransactionManagerC transaction;
            transaction.Begin(false, true);
            found.points = ABL::TEST::pointsOf(m_job, u"M1", 32).size();
            for (const ODM::DbPointResultRefC& result : ABL::TEST::pointResultsOf(m_job)) {
                // The name is put into a std::string so that the characters are compared and not
                // two pointers.
                if (std::string(result->GetRoleName()) != "measured") {
                    continue;
                }
                ++found.results;
                ODM::DbVariantC value;
                const ODM::DbGenericResultC* block = result->PeekGenericPointResData();
                // A record counts only if the block exists and holds both values. A block written
                // in part therefore leaves fewer records than results and shows up in the check.
                found.records += block != nullptr && block->GetVariant("_DeltaD", value) &&
                                         block->GetVariant("_YCoordinate", value)
                                     ? 1
                                     : 0;
            }
            transaction.Commit();
        }
        ABL::AppSystemInfoC::Instance()->ClearJobs();
        m_job = nullptr;
        return found;
    }
};

TEST_F(RefPlaneMeasuredSweep, AStoreKilledAnywhereIsWholeOrAbsent)
{
    std::size_t without = 0;
    const auto check = [&](const TestSupport::KillSweep::Run& run) {
        SCOPED_TRACE("killed before call " + std::to_string(run.killedBefore) + ": " + run.killedCall());
        const MeasuredT job = measured();
        EXPECT_LE(job.points, 1u);
        // Comparing both counts with the points catches leftovers in either direction: a point
        // without its result gives 1 and 0, a result without its point 0 and 1.
        EXPECT_EQ(job.results, job.points) << "never a point without its result";
        EXPECT_EQ(job.records, job.points) << "nor a result without its record";
        without += job.points == 0 ? 1 : 0;
        // Only an acknowledged store must be found. A point present without the note is accepted,
        // as the kill may fall after the commit and before the note.
        if (run.last(kFirst, 0) == 1) {
            EXPECT_EQ(job.points, 1u) << "acknowledged, then lost";
        }
        return !::testing::Test::HasFailure();
    };
    // Each run starts from a job that already holds a plane, because storeOnce() loads the first
    // one listed.
    const TestSupport::KillSweep::Run whole = TestSupport::KillSweep(work())
                                                  .before([this] { prepare(true); })
                                                  .budget(24)
                                                  .sweep([this] { storeAndRetry(); }, check);
    EXPECT_EQ(whole.last(kFirst, 0), 1);
    EXPECT_GT(without, 0u) << "no kill came before the point";
}

} // namespace
