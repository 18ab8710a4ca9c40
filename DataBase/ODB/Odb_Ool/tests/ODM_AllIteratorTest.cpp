/*
 * Checks that an iterator over an application's log yields the expected items in the expected
 * order. The fixture turns a log description into persistent objects in one transaction and keeps
 * their unique ids, since the objects themselves go when that transaction commits. A test then
 * begins a second transaction, sets an iterator up from the stored application and walks it. Walks
 * are reduced to pairs of item type and unique id and compared as text with the expected ones.
 * Further tests cover a repeated pass, copies, mask changes and the error codes of refused calls.
 */
#include "ODM_ApplicationLogModels.h"
#include "ODM_ApplicationLogWalk.h"
#include "ODM_LockTestSupport.h"
#include "ODM_ObjectLayerFixture.h"

#include "ODB/Odb_Ool/ODM_AllIterator.h"
#include "ODB/Odb_Ool/ODM_Application.h"
#include "ODB/Odb_Ool/ODM_FeatureResult.h"
#include "ODB/Odb_Ool/ODM_FreeCode.h"
#include "ODB/Odb_Ool/ODM_InstrumentInfo.h"
#include "ODB/Odb_Ool/ODM_PointResult.h"
#include "ODB/Odb_Ool/ODM_RexaCalibration.h"
#include "ODB/Odb_Ool/ODM_RexaCorrection.h"
#include "ODB/Odb_Ool/ODM_RexaInstrumentSetup.h"
#include "ODB/Odb_Ool/ODM_RexaMeasurement.h"
#include "ODB/Odb_Ool/ODM_d_Transaction.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace ODM;
using OdmTest::ApplicationLogT;
using OdmTest::dbErrorOf;
using OdmTest::describeWalk;
using OdmTest::expectedWalk;
using OdmTest::LoggedMeasurementT;
using OdmTest::LoggedTimedT;
using OdmTest::mixedApplicationLog;
using OdmTest::modelApplicationLogs;
using OdmTest::StoredLogIdsT;
using OdmTest::walkByUniqueId;
using OdmTest::walkedUniqueId;
using OdmTest::WalkItemT;

constexpr ApplicationC::ApplDomainKindT kWalkedDomain{1};

// Call store before application(): store sets m_application, and a later store moves it to the
// newest log. A log stored earlier belongs to an application of its own, so it takes no part in
// the later walk.
class AllIteratorTest : public OdmTest::ObjectLayerFixture {
protected:
    void SetUp() override
    {
        ObjectLayerFixture::SetUp();
        // These are the application and the eight kinds of item that store creates. Their objects
        // are destroyed when store commits, and the walks ask for them again in later
        // transactions.
        storage().keepCopiesOf({DCI_Application, DCI_InstrumentInfo, DCI_RexaInstrumentSetup, DCI_RexaCalibration,
                                DCI_RexaCorrection, DCI_RexaMeasurement, DCI_PointResult, DCI_FreeCode,
                                DCI_FeatureResult});
        modelApplicationLogs(storage());
    }

    // Stores the log: the application and another one that the items
    // marked as another's belong to. The application is the one walked.
    StoredLogIdsT store(const ApplicationLogT& log)
    {
        // If a step below throws, the destructor aborts this transaction, which releases the
        // transaction mutex and keeps the next begin from being refused with 20048.
        d_TransactionC transaction;
        transaction.begin();
        d_DatabaseC* db = m_database.get();
        auto* application = new (db, "ApplicationC") ApplicationC(kWalkedDomain, 10001);
        // An item of this application that slipped into the walk would show as an extra entry
        // against the expected list.
        auto* other = new (db, "ApplicationC") ApplicationC(kWalkedDomain, 10002);
        // Indexed by item type, 1 to 8, as the walk reports it; slot 0 stays empty so that no
        // index needs shifting.
        std::array<std::vector<d_ObjectC*>, 9> created;
        std::vector<InstrumentInfoC*> instruments;
        // Instruments come first because set-ups and calibrations refer to them, and measurements
        // in turn refer to set-ups, calibrations and corrections.
        for (int i = 0; i < log.instruments; ++i) {
            instruments.push_back(new (db, "InstrumentInfoC") InstrumentInfoC());
        }
        // The log counts from 1 and uses 0 for no instrument: setupInstruments {1, 2} gives the
        // first set-up instruments[0] and the second instruments[1].
        const auto instrumentRef = [&](int index) {
            return index == 0 ? d_RefC<InstrumentInfoC>() : d_RefC<InstrumentInfoC>(instruments[index - 1]);
        };
        std::vector<RexaInstrumentSetupC*> setups;
        for (int instrument : log.setupInstruments) {
            setups.push_back(new (db, "RexaInstrumentSetupC") RexaInstrumentSetupC());
            setups.back()->setInstrumentInfo(instrumentRef(instrument));
        }
        std::vector<RexaCalibrationC*> calibrations;
        for (int instrument : log.calibrationInstruments) {
            calibrations.push_back(new (db, "RexaCalibrationC") RexaCalibrationC());
            calibrations.back()->setInstrumentInfo(instrumentRef(instrument));
        }
        std::vector<RexaCorrectionC*> corrections;
        for (int i = 0; i < log.corrections; ++i) {
            corrections.push_back(new (db, "RexaCorrectionC") RexaCorrectionC());
        }
        application->setInstrumentInfo(instrumentRef(log.applicationInstrument));
        if (log.applicationSetup != 0) {
            application->setInstrumentSetup(d_RefC<RexaInstrumentSetupC>(setups[log.applicationSetup - 1]));
        }
        for (const LoggedMeasurementT& m : log.measurements) {
            auto* measurement = new (db, "RexaMeasurementC") RexaMeasurementC();
            created[5].push_back(measurement);
            // Measurements always belong to the walked application; only the three kinds created
            // after them can be given to the other one.
            measurement->setApplication(d_RefC<ApplicationC>(application));
            // A measurement carries its time inside its measurement data, while the point results,
            // free codes and feature results take a time stamp directly.
            RexaMeasDataC data;
            data.setTimeStamp(m.time);
            measurement->setRexaMeasData(data);
            // As with instruments, 0 leaves the reference unset and other numbers count from 1;
            // the same holds for the calibration and the correction.
            if (m.setup != 0) {
                measurement->setRexaInstrumentSetup(d_RefC<RexaInstrumentSetupC>(setups[m.setup - 1]));
            }
            if (m.calibration != 0) {
                measurement->setRexaCalibration(d_RefC<RexaCalibrationC>(calibrations[m.calibration - 1]));
            }
            if (m.correction != 0) {
                measurement->setRexaCorrection(d_RefC<RexaCorrectionC>(corrections[m.correction - 1]));
            }
        }
        const auto owner = [&](const LoggedTimedT& t) {
            return d_RefC<ApplicationC>(t.otherApplication ? other : application);
        };
        for (const LoggedTimedT& t : log.pointResults) {
            auto* result = new (db, "PointResultC") PointResultC();
            created[6].push_back(result);
            result->setApplication(owner(t));
            result->setTimeStamp(t.time);
        }
        for (const LoggedTimedT& t : log.freeCodes) {
            auto* code = new (db, "FreeCodeC") FreeCodeC();
            created[7].push_back(code);
            code->setCreatorApplication(owner(t));
            code->setTimeStamp(t.time);
        }
        for (const LoggedTimedT& t : log.featureResults) {
            auto* result = new (db, "FeatureResultC") FeatureResultC();
            created[8].push_back(result);
            result->setApplication(owner(t));
            result->setTimeStamp(t.time);
        }
        created[1].assign(instruments.begin(), instruments.end());
        created[2].assign(setups.begin(), setups.end());
        created[3].assign(calibrations.begin(), calibrations.end());
        created[4].assign(corrections.begin(), corrections.end());
        // The checkpoint writes the new objects and publishes their stored ids, but keeps the
        // objects in the transaction's registry. The ids have to be read between here and the
        // commit, which destroys the objects.
        transaction.checkpoint();
        m_application = application->get_object_id();
        StoredLogIdsT ids;
        // Ids keep the order of creation, so the item a test writes as {2, 2}, the second set-up,
        // has its id at ids[2][1].
        for (std::size_t type = 0; type < created.size(); ++type) {
            for (const d_ObjectC* object : created[type]) {
                ids[type].push_back(object->get_unique_id());
            }
        }
        // Nothing has changed since the checkpoint, but the commit still has to end the storage
        // transaction and release the mutex held since begin.
        transaction.commit();
        return ids;
    }

    // Made from the id and not from a pointer, because the object that store created no longer
    // exists once its transaction has ended.
    d_RefC<ApplicationC> application() const { return d_RefC<ApplicationC>(m_application); }

    // The items the iterator walks from where it stands, by type and the
    // unique id of the current object of that type.
    static std::vector<WalkItemT> walk(AllIteratorC& iterator)
    {
        // This uses the iterator up: it stands past the last item afterwards. A test that needs
        // the position again must copy or reset the iterator.
        std::vector<WalkItemT> items;
        while (iterator.not_done()) {
            items.emplace_back(iterator.getTypeOfCurrentItem(), currentUniqueId(iterator));
            iterator.advance();
        }
        return items;
    }

    static uint32_t currentUniqueId(const AllIteratorC& iterator)
    {
        switch (iterator.getTypeOfCurrentItem()) {
        case AllIteratorC::IT_InstrumentInfo:
            return walkedUniqueId(iterator.getCurrentInstrumentInfo());
        case AllIteratorC::IT_RexaInstrumentSetup:
            return walkedUniqueId(iterator.getCurrentRexaInstrumentSetup());
        case AllIteratorC::IT_RexaCalibration:
            return walkedUniqueId(iterator.getCurrentRexaCalibration());
        case AllIteratorC::IT_RexaCorrection:
            return walkedUniqueId(iterator.getCurrentRexaCorrection());
        case AllIteratorC::IT_RexaMeasurement:
            return walkedUniqueId(iterator.getCurrentRexaMeasurement());
        case AllIteratorC::IT_PointResult:
            return walkedUniqueId(iterator.getCurrentPointResult());
        case AllIteratorC::IT_FreeCode:
            return walkedUniqueId(iterator.getCurrentFreeCode());
        case AllIteratorC::IT_FeatureResult:
            return walkedUniqueId(iterator.getCurrentFeatureResult());
        default:
            return 0;
        }
    }

    // The walk of the application under every exclude mask against the
    // plain model.
    void expectEveryMaskAsModelled(const ApplicationLogT& log, const StoredLogIdsT& ids)
    {
        // The transaction in store has ended by now. Begin refuses with 20048 while the task has
        // another one active, so store cannot be called from inside this one.
        d_TransactionC transaction;
        transaction.begin();
        // Eight bits for eight kinds, bit n - 1 leaving out kind n: 0x10 drops the measurements
        // (5) and 0x20 the point results (6).
        for (uint32_t mask = 0; mask <= 0xFF; ++mask) {
            SCOPED_TRACE("exclude mask " + std::to_string(mask));
            // A new iterator for each mask, since set-ups add their bits to those already there:
            // reusing one for masks 1 and 2 would report 3.
            AllIteratorC iterator;
            application()->selectAllRelatedItems(iterator, mask, nullptr);
            EXPECT_EQ(iterator.getExcludeMask(), mask);
            EXPECT_EQ(describeWalk(walk(iterator)), describeWalk(walkByUniqueId(expectedWalk(log, mask), ids)));
        }
        transaction.abort();
    }

    ObjectIdC m_application;
};

TEST_F(AllIteratorTest, EveryExcludeMaskWalksAsTheModel)
{
    const ApplicationLogT log = mixedApplicationLog();
    const StoredLogIdsT ids = store(log);
    expectEveryMaskAsModelled(log, ids);
}

// A time stamp has no unit and may be negative: such an item is walked
// in its time order like any other (first here), and the rest of its
// kind after it; at equal negative times the kinds keep their order.
TEST_F(AllIteratorTest, ANegativeTimeStampIsWalkedInItsTimeOrder)
{
    // Each change appends its item to the end of its list, so a walk in order of creation would
    // not put it first.
    const std::vector<std::pair<const char*, void (*)(ApplicationLogT&)>> cases = {
        {"measurement", [](ApplicationLogT& log) { log.measurements.push_back({-1.0, 2, 2, 2}); }},
        {"point result", [](ApplicationLogT& log) { log.pointResults.push_back({-0.5}); }},
        {"free code", [](ApplicationLogT& log) { log.freeCodes.push_back({-3.0}); }},
        {"feature result", [](ApplicationLogT& log) { log.featureResults.push_back({-1.0}); }},
        {"every kind at one time",
         [](ApplicationLogT& log) {
             // The order of these four lines has no effect: each kind has its own list, and store
             // creates measurements, point results, free codes and feature results in that order.
             log.featureResults.push_back({-2.0});
             log.freeCodes.push_back({-2.0});
             log.pointResults.push_back({-2.0});
             log.measurements.push_back({-2.0, 1, 2, 1});
         }},
    };
    for (const auto& [name, spoil] : cases) {
        SCOPED_TRACE(name);
        // Built afresh so that one case's negative items do not carry over into the next.
        ApplicationLogT log = mixedApplicationLog();
        spoil(log);
        const StoredLogIdsT ids = store(log);
        expectEveryMaskAsModelled(log, ids);
    }
}

TEST_F(AllIteratorTest, EdgesOfTheWalk)
{
    // The walk lists pairs of item type and position in that kind's list, counted from 1;
    // walkByUniqueId puts the stored ids in before the comparison.
    struct CaseT {
        const char* name;
        ApplicationLogT log;
        uint32_t mask;
        std::vector<WalkItemT> walk;
    };
    // The application and its set-up name the same instrument, yet the expected walk has it once,
    // ahead of the set-up.
    ApplicationLogT idle;
    idle.instruments = 1;
    idle.setupInstruments = {1};
    idle.applicationInstrument = 1;
    idle.applicationSetup = 1;
    ApplicationLogT twoAlike = idle;
    twoAlike.instruments = 2;
    twoAlike.setupInstruments = {1, 2};
    twoAlike.calibrationInstruments = {1};
    // The first measurement brings set-up 2, preceded by its instrument 2, and calibration 1. That
    // calibration's instrument 1 has been walked already and is not repeated, and the second
    // measurement needs nothing new.
    twoAlike.measurements = {{1.0, 2, 1, 0}, {2.0, 2, 1, 0}};
    ApplicationLogT tied;
    tied.measurements = {{7.0, 0, 0, 0}};
    tied.pointResults = {{7.0}};
    tied.freeCodes = {{7.0}};
    tied.featureResults = {{7.0}};
    ApplicationLogT earlyResult = tied;
    // Only the point result moves, from 7.0 to 1.0. With mask 0x20 it is left out, and the walk
    // must start at the measurement of 7.0.
    earlyResult.pointResults = {{1.0}};
    const CaseT cases[] = {
        {"an application without items", idle, 0, {{1, 1}, {2, 1}}},
        {"set-up and calibration once, before the first of two measurements", twoAlike, 0,
         {{1, 1}, {2, 1}, {1, 2}, {2, 2}, {3, 1}, {5, 1}, {5, 2}}},
        {"excluded measurements still bring what they need", twoAlike, 0x10,
         {{1, 1}, {2, 1}, {1, 2}, {2, 2}, {3, 1}}},
        {"equal times: measurement, point result, free code, feature result", tied, 0,
         {{5, 1}, {6, 1}, {7, 1}, {8, 1}}},
        {"an excluded early point result is not the first item", earlyResult, 0x20, {{5, 1}, {7, 1}, {8, 1}}},
    };
    for (const CaseT& c : cases) {
        SCOPED_TRACE(c.name);
        const StoredLogIdsT ids = store(c.log);
        d_TransactionC transaction;
        transaction.begin();
        AllIteratorC iterator;
        application()->selectAllRelatedItems(iterator, c.mask, nullptr);
        EXPECT_EQ(describeWalk(walk(iterator)), describeWalk(walkByUniqueId(c.walk, ids)));
        transaction.abort();
    }
}

// A second pass gives the sequence of the first: the calibration and
// correction of the first measurement come again though the first pass
// ended with them.
TEST_F(AllIteratorTest, ASecondPassWalksAsTheFirst)
{
    ApplicationLogT log;
    log.instruments = 1;
    log.setupInstruments = {1};
    log.calibrationInstruments = {1};
    log.corrections = 1;
    log.applicationInstrument = 1;
    log.applicationSetup = 1;
    // The measurement uses the application's own set-up, so the set-up is expected once and the
    // whole pass has five items.
    log.measurements = {{1.0, 1, 1, 1}};
    const StoredLogIdsT ids = store(log);
    d_TransactionC transaction;
    transaction.begin();
    AllIteratorC iterator;
    application()->selectAllRelatedItems(iterator, 0, nullptr);
    const std::string first = describeWalk(walkByUniqueId({{1, 1}, {2, 1}, {3, 1}, {4, 1}, {5, 1}}, ids));
    EXPECT_EQ(describeWalk(walk(iterator)), first);
    iterator.reset(false);
    EXPECT_EQ(describeWalk(walk(iterator)), first);
    transaction.abort();
}

// A copy, assigned or constructed, stands where its source stands and
// walks on by itself; the exclude mask gathers the bits of every set-up.
TEST_F(AllIteratorTest, CopiesStandWhereTheSourceStands)
{
    const ApplicationLogT log = mixedApplicationLog();
    const StoredLogIdsT ids = store(log);
    d_TransactionC transaction;
    transaction.begin();
    AllIteratorC source;
    // Set before the set-up on purpose: 0x01 from here and 0x80 from the selection must both
    // count, giving 0x81.
    source.modifyExcludeMask(0x01, 0);
    application()->selectAllRelatedItems(source, 0x80, nullptr);
    EXPECT_EQ(source.getExcludeMask(), 0x81u);
    const std::vector<WalkItemT> expected = walkByUniqueId(expectedWalk(log, 0x81), ids);
    for (int i = 0; i < 4; ++i) {
        source.advance();
    }
    // Declared first and assigned afterwards, so that the assignment operator runs; an initialiser
    // would call the copy constructor.
    AllIteratorC assigned;
    assigned = source;
    const AllIteratorC constructed(source);
    // The cast gives both list elements the same pointer type, without which the braced list has
    // no type to deduce.
    for (const AllIteratorC* copy : {static_cast<const AllIteratorC*>(&assigned), &constructed}) {
        EXPECT_EQ(copy->getTypeOfCurrentItem(), source.getTypeOfCurrentItem());
        EXPECT_EQ(currentUniqueId(*copy), currentUniqueId(source));
    }
    // Four advances leave the source at expected[4], so the model's walk must have at least four
    // entries for this range to be valid.
    const std::vector<WalkItemT> rest(expected.begin() + 4, expected.end());
    EXPECT_EQ(describeWalk(walk(assigned)), describeWalk(rest));
    // The assigned copy has already run to its end; if the two shared a position, nothing would be
    // left here.
    EXPECT_EQ(describeWalk(walk(source)), describeWalk(rest));
    // The const copy cannot be advanced itself. Copying it now also shows that it kept its place
    // while the other two walked on.
    AllIteratorC copyOfConstructed(constructed);
    EXPECT_EQ(describeWalk(walk(copyOfConstructed)), describeWalk(rest));
    // An iterator never set up copies too.
    const AllIteratorC blank;
    AllIteratorC blankCopy(blank);
    EXPECT_FALSE(blankCopy.not_done());
    transaction.abort();
}

TEST_F(AllIteratorTest, Refusals)
{
    (void)store(ApplicationLogT{});  // only the application
    d_TransactionC transaction;
    transaction.begin();
    AllIteratorC iterator;
    iterator.modifyExcludeMask(0x30, 0);
    // 0x30 with 0x0F added is 0x3F, and removing 0x20 leaves 0x1F: the first argument adds bits,
    // the second takes them away.
    iterator.modifyExcludeMask(0x0F, 0x20);
    EXPECT_EQ(iterator.getExcludeMask(), 0x1Fu);
    EXPECT_EQ(dbErrorOf([&] { iterator.setDatabase(nullptr); }), 20033u);
    // A valid database is accepted and leaves the mask alone, but no application is chosen yet, so
    // the calls below are still refused.
    iterator.setDatabase(m_database.get());
    EXPECT_EQ(iterator.getExcludeMask(), 0x1Fu);
    EXPECT_EQ(dbErrorOf([&] { iterator.selectRelatedItems(nullptr); }), 20014u);
    EXPECT_EQ(dbErrorOf([&] { iterator.reset(false); }), 20014u);
    EXPECT_EQ(dbErrorOf([&] { iterator.advance(); }), 20010u);
    EXPECT_EQ(dbErrorOf([&] { (void)iterator.getCurrentRexaMeasurement(); }), 20010u);
    EXPECT_EQ(dbErrorOf([&] { iterator.step_back(); }), 20001u);
    // This selection succeeds but finds no items. The iterator is then set up and finished at
    // once, and refuses with the same 20010 as before it was set up.
    application()->selectAllRelatedItems(iterator, 0, nullptr);
    EXPECT_FALSE(iterator.not_done());
    EXPECT_EQ(dbErrorOf([&] { iterator.advance(); }), 20010u);
    EXPECT_EQ(dbErrorOf([&] { (void)iterator.getCurrentFreeCode(); }), 20010u);
    // An application outside a job has no log to walk.
    ApplicationC transient(kWalkedDomain, 10001);
    // Built without a database, unlike those in store, it is refused with the code that a null
    // database gets above.
    EXPECT_EQ(dbErrorOf([&] { transient.selectAllRelatedItems(iterator, 0, nullptr); }), 20033u);
    transaction.abort();
}

}  // namespace
