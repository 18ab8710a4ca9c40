// Everything an application run logged, walked through the exported
// all-records iterator over a real job: the log is stored and the job
// reopened, and the walk read back from the record files is checked
// against the plain model for every exclude mask.
#include "ODM_DbJobFixture.h"

#include "Api/ODM_DbAllIterator.h"
#include "Api/ODM_DbApplicationExtent.h"
#include "Api/ODM_DbRexaMeasurementExtent.h"
#include "Api/ODM_DbTransaction.h"
#include "ODB/Odb_Ool/ODM_Feature.h"
#include "ODB/Odb_Ool/ODM_FeatureResult.h"
#include "ODB/Odb_Ool/ODM_FreeCode.h"
#include "ODB/Odb_Ool/ODM_PointResult.h"
#include "ODB/Odb_Ool/ODM_d_Database.h"
#include "ODB/Odb_Ool/tests/ODM_ApplicationLogWalk.h"
#include "ODB/Odb_Ool/tests/ODM_LockTestSupport.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>
#include <vector>

namespace {

using ODM::DbAllIteratorC;
using ODM::DbApplicationC;
using OdmTest::ApplicationLogT;
using OdmTest::dbErrorOf;
using OdmTest::describeWalk;
using OdmTest::expectedWalk;
using OdmTest::StoredLogIdsT;
using OdmTest::walkByUniqueId;
using OdmTest::WalkItemT;

// The record layer keeps a measurement only with its set-up, calibration
// and correction: the mixed log with the two measurements that name none
// of them or no correction given some.
ApplicationLogT sessionLog()
{
    ApplicationLogT log = OdmTest::mixedApplicationLog();
    // Records are named by index from 1, with 0 for none. The store function looks them up with
    // at(index - 1), so a 0 left in a measurement would throw out_of_range.
    log.measurements.at(1).correction = 2;
    // Replaces the whole entry: time 60.0 and a valid index for each of the three records.
    log.measurements.at(5) = {60.0, 2, 1, 1};
    return log;
}

// A longer session drawn at random (fixed seed): times on a coarse grid so
// that many tie, set-ups, calibrations and corrections changing often.
ApplicationLogT longSessionLog()
{
    std::mt19937 random(71);
    // Gives 0 to n - 1 for a positive n. The plain remainder keeps the sequence the same
    // everywhere, because the standard fixes the output of mt19937 but not that of its
    // distributions.
    const auto below = [&random](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    ApplicationLogT log;
    log.instruments = 3;
    // Each entry is the instrument of one set-up, so set-ups 1 and 4 share instrument 1.
    log.setupInstruments = {1, 2, 3, 1};
    log.calibrationInstruments = {2, 3, 1};
    log.corrections = 3;
    log.applicationInstrument = 2;
    // The application names instrument 2 while its set-up 3 stands on instrument 3, so the two
    // disagree on purpose of the walk.
    log.applicationSetup = 3;
    for (int i = 0; i < 150; ++i) {
        // 150 measurements fall on times 0 to 119, so some must tie. The indexes stay within the
        // four set-ups, three calibrations and three corrections above; a braced list is evaluated
        // left to right, which keeps the draws in order.
        log.measurements.push_back({double(below(120)), 1 + below(4), 1 + below(3), 1 + below(3)});
    }
    for (int i = 0; i < 80; ++i) {
        // About one in five belongs to the other application and must stay out of the walk.
        log.pointResults.push_back({double(below(120)), below(5) == 0});
    }
    for (int i = 0; i < 60; ++i) {
        // Both lists draw in turn from the one generator, so splitting or reordering these loops
        // would change the session.
        log.freeCodes.push_back({double(below(120)), below(5) == 0});
        log.featureResults.push_back({double(below(120)), below(5) == 0});
    }
    return log;
}

// Turns a plain log into stored records and compares two walks over it. The store function returns
// the unique ids grouped by item type; expectedWalk computes the model's order from the log,
// walkByUniqueId translates it with those ids, and walk collects what the real iterator delivers.
// The ids are the link between the two sides, since object pointers do not outlast the reopening.
class DbAllIteratorTest : public OdmTest::DbJobFixture {
protected:
    // Stores `log` of the walked application (and of another one where an
    // item says so), each measurement with a result block holding its
    // index, commits, reopens the job and begins a reading transaction.
    StoredLogIdsT store(const ApplicationLogT& log)
    {
        using namespace ODM;
        m_transaction.Begin(true, false);
        DbDatabaseC* database = m_database.get();
        DbApplicationC walkedSource(u"Walked", DbApplicationC::ApplDomainKindT(1), 15001);
        DbApplicationC* application = DbApplicationC::CreateApplication(database, &walkedSource);
        DbApplicationC otherSource(u"Other", DbApplicationC::ApplDomainKindT(1), 15002);
        // Lives in the same job, so a walk that ignored the owner would pick up its items.
        DbApplicationC* other = DbApplicationC::CreateApplication(database, &otherSource);
        // Indexed by item type: 1 instruments, 2 set-ups, 3 calibrations, 4 corrections, 5
        // measurements, 6 point results, 7 free codes, 8 feature results. Slot 0 stays empty.
        std::array<std::vector<const d_ObjectC*>, 9> created;
        std::vector<DbInstrumentInfoC*> instruments;
        for (int i = 0; i < log.instruments; ++i) {
            instruments.push_back(DbInstrumentInfoC::CreateInstrumentInfo(database));
            created[1].push_back(instruments.back()->GetImpl());
        }
        // Turns the log's index, counted from 1, into a reference; callers must keep 0, which
        // means none, away from it.
        const auto instrumentRef = [&](int index) { return DbInstrumentInfoRefC(instruments.at(index - 1)); };
        std::vector<DbRexaInstrumentSetupC*> setups;
        for (int instrument : log.setupInstruments) {
            setups.push_back(DbRexaInstrumentSetupC::CreateRexaInstrumentSetup(database));
            setups.back()->SetInstrumentInfo(instrumentRef(instrument));
            // The set-up is already in the list, so the first station point is named S1.
            setups.back()->SetStationTechPoint(rawPoint(("S" + std::to_string(setups.size())).c_str()));
            created[2].push_back(setups.back()->GetImpl());
        }
        std::vector<DbRexaCalibrationC*> calibrations;
        for (int instrument : log.calibrationInstruments) {
            calibrations.push_back(DbRexaCalibrationC::CreateRexaCalibration(database));
            calibrations.back()->SetInstrumentInfo(instrumentRef(instrument));
            created[3].push_back(calibrations.back()->GetImpl());
        }
        std::vector<DbRexaCorrectionC*> corrections;
        for (int i = 0; i < log.corrections; ++i) {
            corrections.push_back(DbRexaCorrectionC::CreateRexaCorrection(database));
            created[4].push_back(corrections.back()->GetImpl());
        }
        // Zero means that the application has no instrument of its own; looking it up would throw.
        if (log.applicationInstrument != 0) {
            application->SetInstrumentInfo(instrumentRef(log.applicationInstrument));
        }
        if (log.applicationSetup != 0) {
            application->SetInstrumentSetup(DbRexaInstrumentSetupRefC(setups.at(log.applicationSetup - 1)));
        }
        for (std::size_t i = 0; i < log.measurements.size(); ++i) {
            const OdmTest::LoggedMeasurementT& m = log.measurements[i];
            DbRexaMeasurementC* measurement = DbRexaMeasurementC::CreateRexaMeasurement(database);
            measurement->SetApplication(DbApplicationRefC(application));
            SDI::RexaMeasDataC data;
            // A measurement's time travels inside its data, whereas the results and codes below
            // have a time stamp of their own.
            data.SetTimeStamp(m.time);
            measurement->SetRexaMeasData(data);
            measurement->SetRexaInstrumentSetup(DbRexaInstrumentSetupRefC(setups.at(m.setup - 1)));
            measurement->SetRexaCalibration(DbRexaCalibrationRefC(calibrations.at(m.calibration - 1)));
            measurement->SetRexaCorrection(DbRexaCorrectionRefC(corrections.at(m.correction - 1)));
            measurement->SetResultTechPoint(rawPoint(("M" + std::to_string(i)).c_str()));
            // Stores the measurement's place in the log, so that a block read later can be matched
            // to its measurement.
            measurement->GetMeasurementResult("Result")->SetVariant(
                "index", DbVariantC(VariantC::VT_Double, double(i), VariantC::PQ_None));
            created[5].push_back(measurement->GetImpl());
        }
        d_DatabaseC* objects = database->GetImpl();
        // Chooses the application an item belongs to; measurements have no such choice and all go
        // to the walked one.
        const auto owner = [&](const OdmTest::LoggedTimedT& t) {
            return d_RefC<ApplicationC>((t.otherApplication ? other : application)->GetImpl());
        };
        for (const OdmTest::LoggedTimedT& t : log.pointResults) {
            auto* result = new (objects, "PointResultC") PointResultC();
            result->setApplication(owner(t));
            result->setRoleName("Walk");
            // Taken before the push, so the numbers run 0, 1, 2 and equal the item's place in the
            // log.
            result->setSequenceNumber(static_cast<uint32_t>(created[6].size()));
            result->setTimeStamp(t.time);
            created[6].push_back(result);
        }
        for (const OdmTest::LoggedTimedT& t : log.freeCodes) {
            auto* code = new (objects, "FreeCodeC") FreeCodeC();
            code->setCreatorApplication(owner(t));
            code->setTimeStamp(t.time);
            created[7].push_back(code);
        }
        // One feature serves all the feature results, and it is made even when the log has none.
        auto* feature = new (objects, "FeatureC") FeatureC();
        feature->setFeatureId(u"F");
        for (const OdmTest::LoggedTimedT& t : log.featureResults) {
            auto* result = new (objects, "FeatureResultC") FeatureResultC();
            result->setApplication(owner(t));
            result->setFeature(d_RefC<FeatureC>(feature));
            result->setRoleName("Walk");
            result->setSequenceNumber(static_cast<uint32_t>(created[8].size()));
            result->setTimeStamp(t.time);
            created[8].push_back(result);
        }
        m_transaction.Checkpoint();
        // Kept as an id, because the handle belongs to the job as it was before reopening.
        m_applicationId = application->GetUniqueId();
        StoredLogIdsT ids;
        // Copies the ids in creation order, so ids[5][i] belongs to log.measurements[i]. It must
        // happen before the reopening below, while the objects can still be asked.
        for (std::size_t type = 0; type < created.size(); ++type) {
            for (const d_ObjectC* object : created[type]) {
                ids[type].push_back(object->get_unique_id());
            }
        }
        // Leaves the new reading transaction in m_transaction, and each test commits it at its
        // end.
        commitAndReopen(m_transaction);
        return ids;
    }

    // The walked application, read back.
    ODM::DbApplicationRefC application() const
    {
        return ODM::DbApplicationExtentC(m_database.get(), false).CreateRefForUniqueId(m_applicationId);
    }

    static unsigned long uniqueIdOf(const ODM::DbRefAnyC& reference)
    {
        // Takes the id from the reference itself. The handle must hold one, as its GetImpl result
        // is used without a test.
        return reference.GetImpl()->get_object_id().get_unique_id();
    }

    static unsigned long currentUniqueId(const DbAllIteratorC& iterator)
    {
        // Each type has a getter of its own, so the type must be asked first; a type without a
        // case gives 0.
        switch (iterator.GetTypeOfCurrentItem()) {
        case DbAllIteratorC::IT_InstrumentInfo:
            return uniqueIdOf(iterator.GetCurrentInstrumentInfo());
        case DbAllIteratorC::IT_RexaInstrumentSetup:
            return uniqueIdOf(iterator.GetCurrentRexaInstrumentSetup());
        case DbAllIteratorC::IT_RexaCalibration:
            return uniqueIdOf(iterator.GetCurrentRexaCalibration());
        case DbAllIteratorC::IT_RexaCorrection:
            return uniqueIdOf(iterator.GetCurrentRexaCorrection());
        case DbAllIteratorC::IT_RexaMeasurement:
            return uniqueIdOf(iterator.GetCurrentRexaMeasurement());
        case DbAllIteratorC::IT_PointResult:
            return uniqueIdOf(iterator.GetCurrentPointResult());
        case DbAllIteratorC::IT_FreeCode:
            return uniqueIdOf(iterator.GetCurrentFreeCode());
        case DbAllIteratorC::IT_FeatureResult:
            return uniqueIdOf(iterator.GetCurrentFeatureResult());
        default:
            return 0;
        }
    }

    // The items the iterator walks from where it stands.
    static std::vector<WalkItemT> walk(DbAllIteratorC& iterator)
    {
        std::vector<WalkItemT> items;
        // Starts at the current item and leaves the iterator at its end, so a second walk needs a
        // Reset.
        while (iterator.Not_done()) {
            items.emplace_back(iterator.GetTypeOfCurrentItem(), currentUniqueId(iterator));
            iterator.Advance();
        }
        return items;
    }

    void expectMasksAsModelled(const ApplicationLogT& log, const StoredLogIdsT& ids,
                               const std::vector<unsigned long>& masks)
    {
        const ODM::DbApplicationRefC walked = application();
        for (const unsigned long mask : masks) {
            SCOPED_TRACE("exclude mask " + std::to_string(mask));
            // A new iterator for each mask, because selecting adds its bits to those already in
            // the iterator; a reused one would hide more with every round.
            DbAllIteratorC iterator;
            walked->SelectAllRelatedItems(iterator, mask, nullptr);
            EXPECT_EQ(mask, iterator.GetExcludeMask());
            // The model's walk names items by their place in the log and must be translated to
            // unique ids before the two can be compared.
            EXPECT_EQ(describeWalk(walkByUniqueId(expectedWalk(log, mask), ids)), describeWalk(walk(iterator)));
        }
    }

    ODM::DbTransactionC m_transaction;
    unsigned long m_applicationId = 0;
};

TEST_F(DbAllIteratorTest, AStoredSessionWalksAsTheModelUnderEveryExcludeMask)
{
    const ApplicationLogT log = sessionLog();
    const StoredLogIdsT ids = store(log);
    std::vector<unsigned long> masks;
    // Eight item types give eight bits, so 0 to 0xFF covers all 256 combinations, from nothing
    // hidden to everything hidden.
    for (unsigned long mask = 0; mask <= 0xFF; ++mask) {
        masks.push_back(mask);
    }
    expectMasksAsModelled(log, ids, masks);
    m_transaction.Commit();
}

// Many items and ties; the measurements' result blocks, loaded after the
// walk moved past them, hold what was stored.
TEST_F(DbAllIteratorTest, ALongSessionWalksAsTheModelAndItsBlocksReadBackWhole)
{
    const ApplicationLogT log = longSessionLog();
    const StoredLogIdsT ids = store(log);
    // A selection instead of all 256 masks, because this log is long; 0x55 and 0xAA between them
    // touch all eight bits.
    expectMasksAsModelled(log, ids, {0x00, 0x01, 0x0F, 0x10, 0x1F, 0x20, 0x55, 0xAA, 0xE0, 0xFF});

    std::map<unsigned long, double> indexOf;
    for (std::size_t i = 0; i < ids[5].size(); ++i) {
        indexOf[ids[5][i]] = double(i);
    }
    DbAllIteratorC iterator;
    // 0xEF leaves only bit 4 clear, which is the measurements' bit, so the loop may ask for a
    // measurement without checking the type.
    application()->SelectAllRelatedItems(iterator, 0xEF, nullptr);
    std::vector<ODM::DbRexaMeasurementRefC> walked;
    while (iterator.Not_done()) {
        // Only references are gathered here; the blocks are opened after the iterator has reached
        // its end.
        walked.push_back(iterator.GetCurrentRexaMeasurement());
        iterator.Advance();
    }
    ASSERT_EQ(log.measurements.size(), walked.size());
    for (const ODM::DbRexaMeasurementRefC& measurement : walked) {
        const ODM::DbGenericResultC* block = measurement->PeekMeasurementResult();
        ASSERT_NE(nullptr, block);
        ODM::DbVariantC index;
        ASSERT_TRUE(block->GetVariant("index", index));
        // Matches the block to its own measurement by id, so a block swapped with that of another
        // record would be noticed even if it were whole.
        EXPECT_EQ(indexOf.at(uniqueIdOf(measurement)), index.GetDoubleVal());
    }

    // The point results, read through the handle the walk gives, are the
    // walked application's as stored: each its sequence number and time.
    std::map<unsigned long, std::size_t> placeOf;
    for (std::size_t i = 0; i < ids[6].size(); ++i) {
        placeOf[ids[6][i]] = i;
    }
    DbAllIteratorC results;
    // 0xDF leaves only bit 5 clear, which is the point results' bit.
    application()->SelectAllRelatedItems(results, 0xDF, nullptr);
    std::size_t walkedResults = 0;
    for (; results.Not_done(); results.Advance(), ++walkedResults) {
        ASSERT_EQ(DbAllIteratorC::IT_PointResult, results.GetTypeOfCurrentItem());
        const ODM::DbPointResultRefC result = results.GetCurrentPointResult();
        // The lookup throws for an id that was not stored as a point result.
        const std::size_t place = placeOf.at(uniqueIdOf(result));
        EXPECT_FALSE(log.pointResults.at(place).otherApplication);
        EXPECT_EQ(place, result->GetSequenceNumber());
        EXPECT_EQ(log.pointResults.at(place).time, result->GetTimeStamp());
        EXPECT_EQ(m_applicationId, uniqueIdOf(result->GetApplication()));
    }
    // The loop shows that what was listed is right; the count shows that nothing was left out.
    EXPECT_EQ(expectedWalk(log, 0xDF).size(), walkedResults);
    m_transaction.Commit();
}

TEST_F(DbAllIteratorTest, TheHandleFollowsItsMaskAndStandsItsCopiesWhereItStands)
{
    const ApplicationLogT log = sessionLog();
    const StoredLogIdsT ids = store(log);
    const ODM::DbApplicationRefC walked = application();
    DbAllIteratorC iterator;
    // The mask can be given before an application is selected, and the selection below must keep
    // it: 0x20 with 0x01 makes 0x21.
    iterator.ModifyExcludeMask(0x20, 0);
    walked->SelectAllRelatedItems(iterator, 0x01, nullptr);
    EXPECT_EQ(0x21u, iterator.GetExcludeMask()) << "the application adds its bits, clears none";
    EXPECT_EQ(m_applicationId, uniqueIdOf(iterator.GetCreatorApplication()));
    const std::vector<WalkItemT> without = walkByUniqueId(expectedWalk(log, 0x21), ids);
    EXPECT_EQ(describeWalk(without), describeWalk(walk(iterator)));

    // Point results come back with the next reset.
    iterator.ModifyExcludeMask(0, 0x20);
    EXPECT_EQ(0x01u, iterator.GetExcludeMask());
    // The walk above left the iterator at its end, so it must be reset before the changed mask can
    // show.
    iterator.Reset(false);
    const std::vector<WalkItemT> with = walkByUniqueId(expectedWalk(log, 0x01), ids);
    EXPECT_EQ(describeWalk(with), describeWalk(walk(iterator)));

    // Copies stand where the source stands and walk on by themselves.
    iterator.Reset(false);
    // Five steps need at least five items in the walk, since advancing past the end raises 20010.
    for (int i = 0; i < 5; ++i) {
        iterator.Advance();
    }
    DbAllIteratorC assigned;
    assigned = iterator;
    DbAllIteratorC constructed(iterator);
    // The same five items are dropped from the model's walk, which leaves what each copy should
    // still deliver.
    const std::vector<WalkItemT> rest(with.begin() + 5, with.end());
    EXPECT_EQ(describeWalk(rest), describeWalk(walk(assigned)));
    EXPECT_EQ(describeWalk(rest), describeWalk(walk(constructed)));
    // The source is walked last, which shows that walking the copies did not move it.
    EXPECT_EQ(describeWalk(rest), describeWalk(walk(iterator)));
    m_transaction.Commit();
}

TEST_F(DbAllIteratorTest, Refusals)
{
    (void)store(ApplicationLogT{});
    DbAllIteratorC iterator;
    EXPECT_TRUE(iterator.GetCreatorApplication().IsNull());
    EXPECT_FALSE(iterator.Not_done());
    EXPECT_EQ(DbAllIteratorC::IT_None, iterator.GetTypeOfCurrentItem());
    // No application has been selected yet, so there is nothing to restart; the calls that need a
    // current item fail with a different number.
    EXPECT_EQ(20014u, dbErrorOf([&] { iterator.Reset(false); }));
    EXPECT_EQ(20010u, dbErrorOf([&] { iterator.Advance(); }));
    EXPECT_EQ(20010u, dbErrorOf([&] { (void)iterator.GetCurrentFreeCode(); }));
    EXPECT_EQ(20001u, dbErrorOf([&] { iterator.StepBack(); }));

    // An application without instrument, set-up or items walks nothing.
    application()->SelectAllRelatedItems(iterator, 0, nullptr);
    EXPECT_FALSE(iterator.Not_done());
    // With an application but no items the iterator is at its end at once, and it refuses as it
    // did before the selection.
    EXPECT_EQ(20010u, dbErrorOf([&] { iterator.Advance(); }));
    EXPECT_EQ(20010u, dbErrorOf([&] { (void)iterator.GetCurrentRexaMeasurement(); }));

    // A record of no job has no log to walk.
    DbApplicationC transient(u"Loose", DbApplicationC::ApplDomainKindT(1), 15003);
    // This application was built directly and belongs to no job, unlike those made through
    // CreateApplication.
    EXPECT_EQ(20033u, dbErrorOf([&] { transient.SelectAllRelatedItems(iterator, 0, nullptr); }));
    m_transaction.Commit();
}

}  // namespace
