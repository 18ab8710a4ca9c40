// Total-station records through their handles in a real job: a session
// stored and walked back, assignments to stored records written at the
// commit, the measurement's block, its filters and the measurement set of
// an application.
#include "ODM_DbJobFixture.h"

#include "Api/ODM_DbApplicationExtent.h"
#include "Api/ODM_DbInstrumentInfoExtent.h"
#include "Api/ODM_DbRexaCalibrationExtent.h"
#include "Api/ODM_DbRexaCorrectionExtent.h"
#include "Api/ODM_DbRexaInstrumentSetupExtent.h"
#include "Api/ODM_DbRexaMeasurementExtent.h"
#include "Api/ODM_DbRexaMeasurementSet.h"
#include "Api/ODM_DbTransaction.h"
#include "ODB/Odb_Ool/ODM_Application.h"
#include "ODB/Odb_Ool/ODM_d_Database.h"
#include "ODB/Odb_Ool/tests/ODM_LockTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace DbRexaTests {

using ODM::DbRexaMeasurementC;
using OdmTest::dbErrorOf;

// Only the time and the status differ between the records built here; every other value is fixed.
// A sort by time or a selection by status in the tests therefore depends on these two arguments
// alone. The enumerators are cast from plain integers and need not match a named one.
SDI::RexaMeasDataC measData(double time, unsigned long status)
{
    using D = SDI::RexaMeasDataC;
    return D(u"Prism", time, 1.0, 2.0, 3.0, 4.0, 5.0, 1.5f, 0.5, 0.25, 8.0, 0.75, 2.5, -1.0f, 1.0f, 2.0f, 0.25f,
             0.5f, D::DataSourceKindT(4), D::DataSourceKindT(2), D::DataSourceKindT(3), D::DataSourceKindT(5),
             D::EDMKindT(7), D::ReflectorKindT(6), D::EDMModeT(8), D::LockonModeEnumT(9), status, D::FaceKindT(1));
}

// The base supplies the open database, the raw points and the commit-and-reopen step; this class
// adds the records. Each test begins a transaction before it calls the helpers, and the helpers
// neither commit nor check anything themselves.
class DbRexaTest : public OdmTest::DbJobFixture {
protected:
    // An application of the job.
    ODM::DbApplicationC* newApplication(std::uint32_t type)
    {
        // The source lives only for this call and carries the attributes; the tests go on with the
        // handle that the create call returns.
        ODM::DbApplicationC source(u"App", ODM::DbApplicationC::ApplDomainKindT(1), type);
        return ODM::DbApplicationC::CreateApplication(m_database.get(), &source);
    }

public:
    // A set-up, calibration and correction with an instrument, and one
    // measurement for each status, with a block of its index; the handles,
    // as made.
    struct SessionT {
        // Plain pointers that nothing here deletes. The tests take unique ids from them before the
        // job is reopened and load the records again by those ids, so no handle kept here is used
        // past a reopen.
        ODM::DbInstrumentInfoC* instrument = nullptr;
        ODM::DbRexaInstrumentSetupC* setup = nullptr;
        ODM::DbRexaCalibrationC* calibration = nullptr;
        ODM::DbRexaCorrectionC* correction = nullptr;
        // In the order of the statuses passed in: the entry at position i has status i of the list
        // and the time 100 - i.
        std::vector<DbRexaMeasurementC*> measurements;
    };

protected:
    // Builds from the bottom up: the instrument comes first because the set-up and the calibration
    // refer to it, and the measurements come last because each names the set-up, the calibration,
    // the correction and the application. All measurements of a session share these four. Storing
    // is left to the caller's checkpoint or commit.
    SessionT makeSession(ODM::DbApplicationC* application, const std::vector<unsigned long>& statuses)
    {
        SessionT session;
        session.instrument = ODM::DbInstrumentInfoC::CreateInstrumentInfo(m_database.get());
        session.instrument->SetInstrumentGroup(ODM::InstrumentInfoC::InstrumentGroupKindT(3));
        // One reference serves both the set-up and the calibration, so a test can reach the same
        // instrument by either way and compare the ids.
        const ODM::DbInstrumentInfoRefC instrument(session.instrument);
        session.setup = ODM::DbRexaInstrumentSetupC::CreateRexaInstrumentSetup(m_database.get());
        session.setup->SetInstrumentInfo(instrument);
        // The counter is raised before use and shared with the measurement points, so no two names
        // in a test are equal: a first session of three measurements makes S1, M2, M3 and M4, and
        // the next session starts at S5.
        session.setup->SetStationTechPoint(rawPoint(("S" + std::to_string(++m_points)).c_str()));
        session.setup->SetModificationTime(5.0);
        session.calibration = ODM::DbRexaCalibrationC::CreateRexaCalibration(m_database.get());
        session.calibration->SetInstrumentInfo(instrument);
        session.calibration->SetRexaCalibrationData(SDI::RexaCalibrationDataC(1, 2, 3, 4, 5, 6, 7, 8));
        session.correction = ODM::DbRexaCorrectionC::CreateRexaCorrection(m_database.get());
        session.correction->SetModificationTime(6.0);
        // The position i goes into three places: the time, the purpose and the block's index.
        // Reading a record back, a test can tell which measurement it is and whether its block
        // belongs to it.
        for (std::size_t i = 0; i < statuses.size(); ++i) {
            DbRexaMeasurementC* measurement = DbRexaMeasurementC::CreateRexaMeasurement(m_database.get());
            measurement->SetRexaInstrumentSetup(ODM::DbRexaInstrumentSetupRefC(session.setup));
            measurement->SetRexaCalibration(ODM::DbRexaCalibrationRefC(session.calibration));
            measurement->SetRexaCorrection(ODM::DbRexaCorrectionRefC(session.correction));
            measurement->SetApplication(ODM::DbApplicationRefC(application));
            measurement->SetResultTechPoint(rawPoint(("M" + std::to_string(++m_points)).c_str()));
            // Later measurements first in time.
            measurement->SetRexaMeasData(measData(100.0 - double(i), statuses[i]));
            measurement->SetMeasurementPurpose(DbRexaMeasurementC::MeasurementPurposeKindT(i));
            // The first request for the block makes it, so there is something to set the variant
            // on; peeking at a measurement without a block gives null instead.
            measurement->GetMeasurementResult("Result")->SetVariant(
                "index", ODM::DbVariantC(ODM::VariantC::VT_Double, double(i), ODM::VariantC::PQ_None));
            session.measurements.push_back(measurement);
        }
        return session;
    }

    // The unique ids an iterator walks.
    template <class IteratorT, class RefT>
    static std::vector<unsigned long> walk(IteratorT& iterator)
    {
        // The element type appears only in the body and cannot be deduced from the argument, so
        // callers name both template arguments. The ids keep the iterator's order, and the
        // iterator is used up afterwards.
        std::vector<unsigned long> uniqueIds;
        RefT element;
        while (iterator.Next(element)) {
            uniqueIds.push_back(element->GetUniqueId());
        }
        return uniqueIds;
    }

    // Last number given to a point name. The test framework builds a new fixture object for each
    // test, so numbering restarts with every test but runs on across the sessions within one.
    int m_points = 0;
};

TEST_F(DbRexaTest, ASessionIsStoredAndWalkedBackThroughTheHandles)
{
    ODM::DbTransactionC transaction;
    transaction.Begin(true, false);
    ODM::DbApplicationC* application = newApplication(1);
    const SessionT session = makeSession(application, {0x2, 0x6, 0x20});
    transaction.Checkpoint();
    // The ids are kept as plain numbers because they still identify the records after the reopen,
    // when the session's handles are no longer used.
    const unsigned long setupId = session.setup->GetUniqueId();
    const unsigned long applicationId = application->GetUniqueId();
    // The same transaction object serves the reads that follow and is committed at the end of the
    // test.
    commitAndReopen(transaction, true);

    ODM::DbRexaInstrumentSetupExtentC setups(m_database.get(), false);
    ODM::DbRexaInstrumentSetupIteratorC setupIterator;
    // No sort criterion is needed: the session stored just one set-up, so the first element is the
    // one looked for.
    setups.SetupIterator(nullptr, setupIterator);
    ODM::DbRexaInstrumentSetupRefC setup;
    ASSERT_TRUE(setupIterator.Next(setup));
    EXPECT_EQ(setupId, setup->GetUniqueId());
    EXPECT_EQ(5.0, setup->GetModificationTime());
    EXPECT_FALSE(setup->GetStationTechPoint().IsNull());
    // The back side point was never set, so it must come back null while the station point does
    // not; a mix-up of the two would show here.
    EXPECT_TRUE(setup->GetBackSideTechPoint().IsNull());
    const ODM::DbInstrumentInfoRefC instrument = setup->GetInstrumentInfo();
    ASSERT_NE(nullptr, instrument.Ptr());
    EXPECT_EQ(3, instrument->GetInstrumentGroup());

    ODM::DbRexaCalibrationExtentC calibrations(m_database.get(), false);
    ODM::DbRexaCalibrationIteratorC calibrationIterator;
    calibrations.SetupIterator(nullptr, calibrationIterator);
    ODM::DbRexaCalibrationRefC calibration;
    ASSERT_TRUE(calibrationIterator.Next(calibration));
    // The value 8 was the last of the eight constructor arguments, all different, so a shifted
    // field would give another number.
    EXPECT_EQ(8.0, calibration->GetRexaCalibrationData().GetVerticalLockonError());
    EXPECT_EQ(instrument->GetUniqueId(), calibration->GetInstrumentInfo()->GetUniqueId());

    ODM::DbRexaCorrectionExtentC corrections(m_database.get(), false);
    // Three measurements refer to the correction, yet it is stored once.
    EXPECT_EQ(1u, corrections.Cardinality());

    // The measurements by application and time: the last made first.
    ODM::DbRexaMeasurementExtentC measurements(m_database.get(), false);
    // All three measurements have the same application, so the time decides the order: 98, 99 and
    // 100 belong to the indices 2, 1 and 0.
    ODM::DbRexaMeasurementSortCriterionC byTime(ODM::SO_Ascending, DbRexaMeasurementC::SC_ApplicationTime);
    ODM::DbRexaMeasurementIteratorC iterator;
    measurements.SetupIterator(&byTime, iterator);
    ODM::DbRexaMeasurementRefC element;
    std::vector<double> indices;
    while (iterator.Next(element)) {
        // Through a pointer to const only const members can be called, so the block is read with
        // the peek.
        const DbRexaMeasurementC* measurement = element.Ptr();
        ASSERT_NE(nullptr, measurement);
        const ODM::DbGenericResultC* block = measurement->PeekMeasurementResult();
        ASSERT_NE(nullptr, block);
        ODM::DbVariantC index;
        ASSERT_TRUE(block->GetVariant("index", index));
        indices.push_back(index.GetDoubleVal());
        // Both were set from the same i, so a block attached to the wrong measurement would break
        // the match.
        EXPECT_EQ(index.GetDoubleVal(), double(measurement->GetMeasurementPurpose()));
        EXPECT_EQ(setupId, measurement->GetRexaInstrumentSetup()->GetUniqueId());
        EXPECT_EQ(applicationId, measurement->GetApplication()->GetUniqueId());
    }
    // The extra parentheses keep the macro from splitting the braced list at its commas.
    EXPECT_EQ((std::vector<double>{2, 1, 0}), indices);

    // Bit 1 set, bit 2 clear: the first only.
    ODM::DbRexaMeasStatusFilterC status(0x2, 0x4);
    EXPECT_EQ(1u, measurements.Count(&status, nullptr, nullptr));
    EXPECT_TRUE(measurements.ExistsElement(&status, nullptr, nullptr));
    const ODM::DbRexaMeasurementRefC first = measurements.SelectElement(&status, nullptr, nullptr);
    ASSERT_FALSE(first.IsNull());
    EXPECT_EQ(0x2u, first->GetRexaMeasData().GetMeasurementStatus());
    // Bit 0 cannot be selected on; the selection says so.
    ODM::DbRexaMeasStatusFilterC bitZero(0x1, 0);
    EXPECT_EQ(20006u, dbErrorOf([&] { (void)measurements.Count(&bitZero, nullptr, nullptr); }));
    transaction.Commit();
}

// One stored record of each kind assigned another's attributes: each
// assignment is written at the commit, without a setter or mark_modified.
// The kind's records are loaded by unique id in `database`.
struct AssignmentRowT {
    const char* kind;
    // Picks the row's record out of a session; the loop calls it once for the target and once for
    // the source. The session type has to be public in the fixture for this signature, since the
    // struct stands outside the class.
    std::function<unsigned long(const DbRexaTest::SessionT&)> uniqueId;
    // Target first, then source. Both are plain numbers of the same type, so the compiler would
    // not notice a swap.
    std::function<void(ODM::DbDatabaseC* database, unsigned long target, unsigned long source)> assign;
    // Runs after the reopen and loads the record anew by its id.
    std::function<void(ODM::DbDatabaseC* database, unsigned long target)> check;
};

TEST_F(DbRexaTest, AnAssignmentToAStoredRecordIsWrittenAtTheCommit)
{
    using ODM::DbDatabaseC;
    const std::vector<AssignmentRowT> rows = {
        {"set-up", [](const SessionT& s) { return s.setup->GetUniqueId(); },
         [](DbDatabaseC* database, unsigned long target, unsigned long source) {
             ODM::DbRexaInstrumentSetupExtentC extent(database, false);
             ODM::DbRexaInstrumentSetupC* from = extent.CreateRefForUniqueId(source).Ptr();
             // The session stored 5.0 in both set-ups, so a 42 read from the target can only have
             // come through the assignment. The source is changed first so that the value carried
             // over is one not yet committed.
             from->SetModificationTime(42.0);
             *extent.CreateRefForUniqueId(target).Ptr() = *from;
         },
         [](DbDatabaseC* database, unsigned long target) {
             ODM::DbRexaInstrumentSetupExtentC extent(database, false);
             EXPECT_EQ(42.0, extent.CreateRefForUniqueId(target)->GetModificationTime());
         }},
        {"calibration", [](const SessionT& s) { return s.calibration->GetUniqueId(); },
         [](DbDatabaseC* database, unsigned long target, unsigned long source) {
             ODM::DbRexaCalibrationExtentC extent(database, false);
             ODM::DbRexaCalibrationC* from = extent.CreateRefForUniqueId(source).Ptr();
             // The 42 takes the last place, the one the check reads back; the stored calibrations
             // have 8 there.
             from->SetRexaCalibrationData(SDI::RexaCalibrationDataC(9, 9, 9, 9, 9, 9, 9, 42));
             *extent.CreateRefForUniqueId(target).Ptr() = *from;
         },
         [](DbDatabaseC* database, unsigned long target) {
             ODM::DbRexaCalibrationExtentC extent(database, false);
             EXPECT_EQ(42.0, extent.CreateRefForUniqueId(target)->GetRexaCalibrationData().GetVerticalLockonError());
         }},
        {"correction", [](const SessionT& s) { return s.correction->GetUniqueId(); },
         [](DbDatabaseC* database, unsigned long target, unsigned long source) {
             ODM::DbRexaCorrectionExtentC extent(database, false);
             ODM::DbRexaCorrectionC* from = extent.CreateRefForUniqueId(source).Ptr();
             from->SetModificationTime(42.0);
             *extent.CreateRefForUniqueId(target).Ptr() = *from;
         },
         [](DbDatabaseC* database, unsigned long target) {
             ODM::DbRexaCorrectionExtentC extent(database, false);
             EXPECT_EQ(42.0, extent.CreateRefForUniqueId(target)->GetModificationTime());
         }},
        {"measurement", [](const SessionT& s) { return s.measurements[0]->GetUniqueId(); },
         [](DbDatabaseC* database, unsigned long target, unsigned long source) {
             ODM::DbRexaMeasurementExtentC extent(database, false);
             DbRexaMeasurementC* from = extent.CreateRefForUniqueId(source).Ptr();
             // Both sessions stored index 0 and purpose 0 in their first measurement. The source
             // gets 42 in each before the assignment, and its index is set to 7 afterwards.
             from->GetMeasurementResult("")->SetVariant("index", ODM::DbVariantC(ODM::VariantC::VT_Double, 42.0, ODM::VariantC::PQ_None));
             from->SetMeasurementPurpose(DbRexaMeasurementC::MeasurementPurposeKindT(42));
             *extent.CreateRefForUniqueId(target).Ptr() = *from;
             // The target has a block of its own.
             from->GetMeasurementResult("")->SetVariant("index", ODM::DbVariantC(ODM::VariantC::VT_Double, 7.0, ODM::VariantC::PQ_None));
         },
         [](DbDatabaseC* database, unsigned long target) {
             ODM::DbRexaMeasurementExtentC extent(database, false);
             const ODM::DbRexaMeasurementRefC read = extent.CreateRefForUniqueId(target);
             EXPECT_EQ(42, read->GetMeasurementPurpose());
             ODM::DbVariantC index;
             // A failed assertion leaves only this lambda; the loop then goes on to its commit and
             // the next row.
             ASSERT_TRUE(read->PeekMeasurementResult()->GetVariant("index", index));
             // A block shared between the two records would give 7 here, the value written to the
             // source after the assignment.
             EXPECT_EQ(42.0, index.GetDoubleVal());
         }},
    };
    // Rows run one after another in the same database, and the records of earlier rows stay in it.
    // That is why the record is found by its id and not by walking the extent.
    for (const AssignmentRowT& row : rows) {
        SCOPED_TRACE(row.kind);
        ODM::DbTransactionC transaction;
        transaction.Begin(true, false);
        ODM::DbApplicationC* application = newApplication(2);
        const SessionT target = makeSession(application, {0x2});
        const SessionT source = makeSession(application, {0x4});
        transaction.Checkpoint();
        const unsigned long targetId = row.uniqueId(target);
        const unsigned long sourceId = row.uniqueId(source);
        transaction.Commit();
        // Both stored and clean; the source changed and not committed.
        transaction.Begin(true, false);
        row.assign(m_database.get(), targetId, sourceId);
        commitAndReopen(transaction);
        row.check(m_database.get(), targetId);
        transaction.Commit();
    }
}

TEST_F(DbRexaTest, AMeasurementsBlockIsMadeOnceAndCannotBeTakenAway)
{
    ODM::DbTransactionC transaction;
    transaction.Begin(true, false);
    DbRexaMeasurementC* measurement = DbRexaMeasurementC::CreateRexaMeasurement(m_database.get());
    EXPECT_EQ(nullptr, measurement->PeekMeasurementResult());
    ODM::DbGenericResultC* block = measurement->GetMeasurementResult("A");
    // The second request returns the existing block and its name has no effect: the type stays
    // "A".
    EXPECT_EQ(block, measurement->GetMeasurementResult("B"));
    EXPECT_STREQ("A", block->GetResultType());
    EXPECT_EQ(20003u, dbErrorOf([&] { measurement->SetMeasurementResult(nullptr); }));
    EXPECT_EQ(block, measurement->PeekMeasurementResult()) << "the block stays";
    transaction.Abort();
}

TEST_F(DbRexaTest, TheSetOfAnApplicationSelectsItsMeasurementsAndRefusesASecondApplicationFilter)
{
    ODM::DbTransactionC transaction;
    transaction.Begin(true, false);
    // The measurements of application 4 have a status that passes the later filter. Without the
    // limit to one application the set would hold six elements instead of four and the count would
    // be five instead of three.
    ODM::DbApplicationC* walked = newApplication(3);
    (void)makeSession(newApplication(4), {0x2, 0x2});
    const SessionT session = makeSession(walked, {0x2, 0x6, 0x20, 0x22});
    ODM::DbApplicationC* idle = newApplication(5);
    EXPECT_FALSE(walked->HasRexaMeasurements()) << "not stored yet";
    transaction.Checkpoint();
    std::vector<unsigned long> ids;
    for (const DbRexaMeasurementC* measurement : session.measurements) {
        // The ids stand in the order of creation, so position 3 is the measurement with the
        // earliest time, 97.
        ids.push_back(measurement->GetUniqueId());
    }
    const unsigned long walkedId = walked->GetUniqueId();
    const unsigned long idleId = idle->GetUniqueId();
    commitAndReopen(transaction, true);

    ODM::DbApplicationExtentC applications(m_database.get(), false);
    const ODM::DbApplicationRefC application = applications.CreateRefForUniqueId(walkedId);
    EXPECT_TRUE(application->HasRexaMeasurements());
    EXPECT_FALSE(applications.CreateRefForUniqueId(idleId)->HasRexaMeasurements());
    const ODM::DbRexaMeasurementSetC* set = application->GetRexaMeasurementSet();
    ASSERT_NE(nullptr, set);
    EXPECT_EQ(set, application->GetRexaMeasurementSet()) << "one set, owned by the record";
    EXPECT_EQ(4u, set->Cardinality());
    EXPECT_FALSE(set->IsEmpty());
    // Only bit 1 is asked for and no bit has to be clear: 0x2, 0x6 and 0x22 pass, 0x20 does not.
    // That leaves positions 0, 1 and 3 with the times 100, 99 and 97.
    ODM::DbRexaMeasStatusFilterC status(0x2, 0);
    ODM::DbRexaMeasurementIteratorC iterator;
    // No sort criterion is given, yet the elements are expected in ascending time: the order comes
    // from the set.
    set->Select(&status, nullptr, iterator);
    // By time: the last made first.
    EXPECT_EQ((std::vector<unsigned long>{ids[3], ids[1], ids[0]}),
              (walk<ODM::DbRexaMeasurementIteratorC, ODM::DbRexaMeasurementRefC>(iterator)));
    EXPECT_EQ(3u, set->Count(&status));
    // The set already selects by its application, so even a parent filter with nothing set on it
    // is refused.
    ODM::DbRexaMeasParentFilterC parent;
    EXPECT_EQ(20023u, dbErrorOf([&] { set->Select(&parent, nullptr, iterator); }));
    transaction.Commit();
}

// An application is written before the set-ups of its commit; one given a
// set-up made in the same commit still names it once stored.
TEST_F(DbRexaTest, AnApplicationKeepsASetUpMadeInItsCommit)
{
    ODM::DbTransactionC transaction;
    transaction.Begin(true, false);
    ODM::DbApplicationC* application = newApplication(7);
    const SessionT session = makeSession(application, {0x2});
    // Both references are given before the checkpoint, while the application, the set-up and the
    // instrument are all new in this transaction.
    application->SetInstrumentSetup(ODM::DbRexaInstrumentSetupRefC(session.setup));
    application->SetInstrumentInfo(ODM::DbInstrumentInfoRefC(session.instrument));
    transaction.Checkpoint();
    const unsigned long applicationId = application->GetUniqueId();
    const unsigned long setupId = session.setup->GetUniqueId();
    commitAndReopen(transaction, true);
    const ODM::DbApplicationRefC read =
        ODM::DbApplicationExtentC(m_database.get(), false).CreateRefForUniqueId(applicationId);
    const ODM::DbRexaInstrumentSetupRefC setup = read->GetInstrumentSetup();
    ASSERT_FALSE(setup.IsNull());
    EXPECT_EQ(setupId, setup->GetUniqueId());
    EXPECT_FALSE(read->GetInstrumentInfo().IsNull()) << "its instrument, ranked below it, as before";
    transaction.Commit();
}

// A measurement names the application that took it; an application of
// another job is refused and the old one stays.
TEST_F(DbRexaTest, AMeasurementKeepsItsApplicationAndRefusesAnotherJobs)
{
    // Declared before the transaction, so it is destroyed after it, and the foreign application's
    // database stays open for the whole test.
    const std::unique_ptr<ODM::DbDatabaseC> other = openOtherJob("Other");
    ODM::DbTransactionC transaction;
    transaction.Begin(true, false);
    ODM::DbApplicationC* application = newApplication(6);
    DbRexaMeasurementC* measurement = DbRexaMeasurementC::CreateRexaMeasurement(m_database.get());
    EXPECT_TRUE(measurement->GetApplication().IsNull());
    measurement->SetApplication(ODM::DbApplicationRefC(application));
    ODM::DbApplicationC* foreign = ODM::DbApplicationC::CreateApplication(other.get());
    EXPECT_EQ(20015u, dbErrorOf([&] { measurement->SetApplication(ODM::DbApplicationRefC(foreign)); }));
    // After the refused call the measurement still names the application set before it.
    EXPECT_EQ(application->GetUniqueId(), measurement->GetApplication()->GetUniqueId());
    // A null reference is accepted and clears the application, unlike the measurement's block,
    // where null is refused.
    measurement->SetApplication(ODM::DbApplicationRefC());
    EXPECT_TRUE(measurement->GetApplication().IsNull());
    transaction.Abort();
}

}  // namespace DbRexaTests
