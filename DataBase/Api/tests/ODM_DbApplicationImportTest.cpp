// The import of applications between two real jobs through the job's
// handle: the applications a filter passes come with their instrument,
// blocks and what they logged (point results, feature results with their
// features, a total-station session with its technical points), once per
// memento; their free codes stay behind.
#include "ODM_DbJobFixture.h"

#include "Api/ODM_DbApplicationExtent.h"
#include "Api/ODM_DbApplicationFilter.h"
#include "Api/ODM_DbFeatureResultExtent.h"
#include "Api/ODM_DbFeatureResultSet.h"
#include "Api/ODM_DbJob.h"
#include "Api/ODM_DbJobImportMemento.h"
#include "Api/ODM_DbRexaMeasurementSet.h"
#include "Api/ODM_DbTechnicalPointExtent.h"
#include "Api/ODM_DbTransaction.h"
#include "ODB/Odb_Ool/ODM_Feature.h"
#include "ODB/Odb_Ool/ODM_FeatureResult.h"
#include "ODB/Odb_Ool/ODM_FreeCode.h"
#include "ODB/Odb_Ool/ODM_PointResult.h"
#include "ODB/Odb_Ool/ODM_RexaMeasurement.h"
#include "ODB/Odb_Ool/ODM_d_Database.h"
#include "ODB/Odb_Ool/ODM_d_Extent.h"
#include "ODB/Odb_Ool/tests/ODM_LockTestSupport.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <string>

namespace {

using ODM::DbApplicationC;
using ODM::DbJobC;
using OdmTest::dbErrorOf;

// The two types differ so that a type filter on the first passes one of the two applications
// storeSource makes and holds back the other.
constexpr unsigned long kImportedType = 15010;
constexpr unsigned long kOtherType = 15020;

// The tests fill m_database and import into m_other. storeSource and otherCounts begin and commit
// a transaction of their own, while namedPoint, setupOn and measurementOf create their objects in
// the transaction the caller has open.
class DbApplicationImportTest : public OdmTest::DbTwoJobsFixture {
protected:

    // In the source: an application of each type, each with an instrument,
    // settings holding "height" 1.5 and an empty result block, two point
    // results, a feature result and a free code. The imported one's unique
    // id.
    unsigned long storeSource()
    {
        using namespace ODM;
        DbTransactionC transaction;
        // The tests begin with (true, false) where they create or change objects and with (false,
        // true) where they only read.
        transaction.Begin(true, false);
        d_DatabaseC* job = m_database->GetImpl();
        DbApplicationC* imported = nullptr;
        for (const unsigned long type : {kImportedType, kOtherType}) {
            DbApplicationC source(u"Survey", DbApplicationC::ApplDomainKindT(1), type);
            DbApplicationC* application = DbApplicationC::CreateApplication(m_database.get(), &source);
            // The first pass of the loop is kImportedType's, so its application is kept and the
            // second pass leaves the pointer as it is.
            imported = imported == nullptr ? application : imported;
            application->SetInstrumentInfo(DbInstrumentInfoRefC(DbInstrumentInfoC::CreateInstrumentInfo(m_database.get())));
            // The settings get a value so that there is something to copy. The result block after
            // them is created by the Get call and left empty, and the test expects no such block
            // on the copy.
            application->GetGenericSettings("Settings")->SetVariant(
                "height", DbVariantC(VariantC::VT_Double, 1.5, VariantC::PQ_None));
            (void)application->GetGenericResult("Results");
            // Point results and feature results name the application as theirs, features and free
            // codes as their creator, so an import has two kinds of link to tell apart.
            const d_RefC<ApplicationC> owner(application->GetImpl());
            for (uint32_t i = 0; i < 2; ++i) {
                // These objects are made in the record layer, by a new that takes the job and the
                // class name. Nothing here deletes them.
                auto* result = new (job, "PointResultC") PointResultC();
                result->setApplication(owner);
                result->setRoleName("Stake");
                result->setSequenceNumber(i);
                // The two results get the stamps 10.0 and 11.0, the sequence numbers 0 and 1 and
                // the "dE" values 0.0 and 0.25.
                result->setTimeStamp(10.0 + i);
                result->getGenericPointResData("Deltas")->setVariant("dE", VariantC(VariantC::VT_Double, 0.25 * i));
            }
            auto* feature = new (job, "FeatureC") FeatureC();
            // The feature id depends on the type, so finding "Fence" on the copy shows that the
            // filtered application's feature came across and not the other one's "Wall".
            feature->setFeatureId(type == kImportedType ? u"Fence" : u"Wall");
            feature->setCreatorApplication(owner);
            auto* featureResult = new (job, "FeatureResultC") FeatureResultC();
            featureResult->setApplication(owner);
            // The result refers to the feature as well as to the application, and the test later
            // goes from the copied result to the copied feature through this link.
            featureResult->setFeature(d_RefC<FeatureC>(feature));
            featureResult->setRoleName("Line");
            featureResult->setTimeStamp(20.0);
            // A free code is stored with each application so that a count of 0 in the destination
            // means it was left behind and not that there was none to copy.
            auto* code = new (job, "FreeCodeC") FreeCodeC();
            code->setCreatorApplication(owner);
            code->setTimeStamp(15.0);
        }
        // Unique ids are given when the objects are written, so the checkpoint has to come before
        // GetUniqueId. Asking before Commit keeps the use of the pointer inside the transaction it
        // was made in.
        transaction.Checkpoint();
        const unsigned long id = imported->GetUniqueId();
        transaction.Commit();
        return id;
    }

    // Counts whole classes in the destination, whichever application the objects belong to, so an
    // object too many shows up as well as a missing one. The names as keys make a failed
    // comparison readable. The tests call it only between their own transactions.
    std::map<std::string, uint32_t> otherCounts() const
    {
        ODM::DbTransactionC transaction;
        transaction.Begin(false, true);
        std::map<std::string, uint32_t> counts = {
            {"applications", inOther<ODM::ApplicationC>()},   {"instruments", inOther<ODM::InstrumentInfoC>()},
            {"point results", inOther<ODM::PointResultC>()},  {"features", inOther<ODM::FeatureC>()},
            {"feature results", inOther<ODM::FeatureResultC>()}, {"free codes", inOther<ODM::FreeCodeC>()},
        };
        transaction.Commit();
        return counts;
    }

    // A new point of the job on a new abstract point named `pointId`.
    ODM::DbTechnicalPointRefC namedPoint(const char16_t* pointId)
    {
        // The id is held by the abstract point and the technical point refers to it, so each call
        // adds two objects to the job. The import counts below include both.
        ODM::DbAbstractPointC* abstract = ODM::DbAbstractPointC::CreateAbstractPoint(m_database.get());
        abstract->SetPointId(pointId);
        ODM::DbTechnicalPointC* point = ODM::DbTechnicalPointC::CreateTechnicalPoint(m_database.get());
        point->SetAbstractPoint(ODM::DbAbstractPointRefC(abstract));
        return ODM::DbTechnicalPointRefC(point);
    }

    // A set-up of `instrument` on a new station point `station`.
    ODM::DbRexaInstrumentSetupC* setupOn(const ODM::DbInstrumentInfoRefC& instrument, const char16_t* station)
    {
        // The backsight stays unset here; the session test sets it on one set-up itself.
        ODM::DbRexaInstrumentSetupC* setup = ODM::DbRexaInstrumentSetupC::CreateRexaInstrumentSetup(m_database.get());
        setup->SetInstrumentInfo(instrument);
        setup->SetStationTechPoint(namedPoint(station));
        return setup;
    }

    // A measurement of `application` stamped `time` from `setup` with the
    // calibration and correction, its result a new point `resultPoint`.
    ODM::DbRexaMeasurementC* measurementOf(ODM::DbApplicationC* application, double time,
                                           ODM::DbRexaInstrumentSetupC* setup, ODM::DbRexaCalibrationC* calibration,
                                           ODM::DbRexaCorrectionC* correction, const char16_t* resultPoint)
    {
        using namespace ODM;
        // Set-up, calibration and correction come from the caller and may be shared by several
        // measurements, while the result point is made anew in each call. The tests rely on this
        // sharing to see that a shared object is copied once.
        DbRexaMeasurementC* measurement = DbRexaMeasurementC::CreateRexaMeasurement(m_database.get());
        measurement->SetApplication(DbApplicationRefC(application));
        // The time stamp is part of the measurement data, so a data value is filled and set as a
        // whole. Its other members keep what the default constructor gives them.
        SDI::RexaMeasDataC data;
        data.SetTimeStamp(time);
        measurement->SetRexaMeasData(data);
        measurement->SetRexaInstrumentSetup(DbRexaInstrumentSetupRefC(setup));
        measurement->SetRexaCalibration(DbRexaCalibrationRefC(calibration));
        measurement->SetRexaCorrection(DbRexaCorrectionRefC(correction));
        measurement->SetResultTechPoint(namedPoint(resultPoint));
        return measurement;
    }

    static std::u16string pointIdOf(const ODM::DbTechnicalPointRefC& point)
    {
        // A null reference gives an empty id, so a point that was not copied fails the comparison
        // of ids instead of being dereferenced. A point that is there must have its abstract
        // point.
        return point.IsNull() ? u"" : point->GetAbstractPoint()->GetPointId();
    }

};

TEST_F(DbApplicationImportTest, TheFilteredApplicationsComeWithWhatTheyLoggedOncePerMemento)
{
    // storeSource hands back an id and not a pointer, because its transaction has ended by the
    // time the test looks for the application.
    const unsigned long sourceId = storeSource();
    // The memento keeps the map from source objects to their copies between calls, so the same one
    // has to go to both imports and to MapReference.
    ODM::DbJobImportMementoC memento;
    DbJobC::PrepareImport(memento);
    // With false the filter passes the type it names. An excluding filter would bring the
    // application of kOtherType, which the check of GetApplType on the copy would show.
    ODM::DbApplTypeFilterC filter(kImportedType, false);
    // The application, its instrument, two point results, the feature and
    // its result.
    EXPECT_EQ(6u, DbJobC::ImportApplications(m_database.get(), m_other.get(), memento, &filter, false));
    const std::map<std::string, uint32_t> counts = otherCounts();
    // The counts add up to what the import returned: 1 + 1 + 2 + 1 + 1 + 0 = 6. With both
    // applications imported each of the first five would be doubled.
    EXPECT_EQ(counts, (std::map<std::string, uint32_t>{{"applications", 1},
                                                        {"instruments", 1},
                                                        {"point results", 2},
                                                        {"features", 1},
                                                        {"feature results", 1},
                                                        {"free codes", 0}}));

    ODM::DbTransactionC transaction;
    transaction.Begin(false, true);
    // The source application is looked up again by its id in the source job, since the memento is
    // asked with a reference to the source object.
    const ODM::DbApplicationRefC source =
        ODM::DbApplicationExtentC(m_database.get(), false).CreateRefForUniqueId(sourceId);
    ODM::DbApplicationRefC copy;
    memento.MapReference(source, copy);
    // The test stops here if nothing was mapped, because the lines below go through the reference.
    ASSERT_FALSE(copy.IsNull());
    EXPECT_EQ(kImportedType, copy->GetApplType());
    EXPECT_FALSE(copy->GetInstrumentInfo().IsNull());
    ODM::DbVariantC height;
    // The Peek calls give null where there is no block, so the pointer is asserted before the
    // value in it is read.
    ASSERT_NE(nullptr, copy->PeekGenericSettings());
    ASSERT_TRUE(copy->PeekGenericSettings()->GetVariant("height", height));
    EXPECT_EQ(1.5, height.GetDoubleVal());
    EXPECT_EQ(nullptr, copy->PeekGenericResult()) << "an empty block is not copied";
    // The copies of what it logged name the copy.
    EXPECT_TRUE(copy->HasPointResults());
    EXPECT_TRUE(copy->HasFeatureResults());
    ODM::d_IteratorC<ODM::d_RefC<ODM::FeatureResultC>> results;
    // The set is walked through its record layer object without a sort criterion. The order does
    // not matter, as the application has a single feature result.
    copy->GetFeatureResultSet()->GetImpl()->setupIterator(nullptr, results);
    ASSERT_TRUE(results.not_done());
    EXPECT_EQ(std::u16string(u"Fence"), std::u16string(results.get_element()->getFeature()->getFeatureId()));
    transaction.Commit();

    EXPECT_EQ(0u, DbJobC::ImportApplications(m_database.get(), m_other.get(), memento, &filter, false))
        << "the memento maps them all";
    // The returned 0 says what the import reports; counting again shows that the destination
    // itself gained nothing.
    EXPECT_EQ(counts, otherCounts());
    DbJobC::FinishImport(memento);
}

// A total-station session: the application's instrument and set-up (on
// station ST, backsight BS), a calibration and a correction, and two
// measurements, the second from a set-up on ST2 that only it names, each
// with its result point and a block naming the station. Everything comes
// across once, named by the copies, read back from the reopened
// destination.
TEST_F(DbApplicationImportTest, ASessionComesWithItsSetUpsMeasurementsAndTheirPoints)
{
    using namespace ODM;
    unsigned long sourceId = 0;
    {
        // The scope ends the source's transaction, and with it the use of the raw pointers, before
        // the import starts.
        DbTransactionC transaction;
        transaction.Begin(true, false);
        DbDatabaseC* job = m_database.get();
        DbApplicationC source(u"Survey", DbApplicationC::ApplDomainKindT(1), kImportedType);
        DbApplicationC* application = DbApplicationC::CreateApplication(job, &source);
        // One instrument serves the application, both set-ups and the calibration. The checks at
        // the end compare unique ids to see that it is still one object in the destination.
        const DbInstrumentInfoRefC instrument(DbInstrumentInfoC::CreateInstrumentInfo(job));
        std::vector<DbRexaInstrumentSetupC*> setups;
        for (const char16_t* station : {u"ST", u"ST2"}) {
            setups.push_back(setupOn(instrument, station));
        }
        // BS is stored in order to stay behind: the copied set-up has to come without a backsight,
        // and the destination's points have to be just ST, ST2, T1 and T2.
        setups[0]->SetBackSideTechPoint(namedPoint(u"BS"));
        application->SetInstrumentInfo(instrument);
        application->SetInstrumentSetup(DbRexaInstrumentSetupRefC(setups[0]));
        DbRexaCalibrationC* calibration = DbRexaCalibrationC::CreateRexaCalibration(job);
        calibration->SetInstrumentInfo(instrument);
        DbRexaCorrectionC* correction = DbRexaCorrectionC::CreateRexaCorrection(job);
        for (int i = 0; i < 2; ++i) {
            // The first measurement is stamped 10.0, taken from ST and results in T1; the second
            // is stamped 20.0, taken from ST2 and results in T2.
            DbRexaMeasurementC* measurement =
                measurementOf(application, 10.0 * (i + 1), setups[i], calibration, correction, i == 0 ? u"T1" : u"T2");
            DbGenericResultC* block = measurement->GetMeasurementResult("Result");
            // The index is stored in the block so that the copies can be told apart without
            // relying on the order in which the destination returns them.
            block->SetVariant("index", DbVariantC(VariantC::VT_Double, double(i), VariantC::PQ_None));
            DbVariantC station;
            // Both blocks name ST, also that of the measurement taken from ST2. A reference held
            // inside a block thus has to be turned into one to the copied point, apart from the
            // measurement's own set-up.
            station.SetTechPointRefVal(setups[0]->GetStationTechPoint());
            block->SetVariant("station", station);
        }
        transaction.Checkpoint();
        sourceId = application->GetUniqueId();
        transaction.Commit();
    }
    ODM::DbJobImportMementoC memento;
    // The application, its instrument, two set-ups with their stations,
    // the calibration, the correction, two measurements with their result
    // points; each point with its abstract point.
    EXPECT_EQ(16u, DbJobC::ImportApplications(m_database.get(), m_other.get(), memento, nullptr, false));
    EXPECT_EQ(0u, DbJobC::ImportApplications(m_database.get(), m_other.get(), memento, nullptr, false));
    unsigned long copyId = 0;
    {
        DbTransactionC transaction;
        transaction.Begin(false, true);
        DbApplicationRefC copy;
        // The copy is found through the memento while the destination is still open as it was
        // imported. Only its unique id is carried over the reopening.
        memento.MapReference(DbApplicationExtentC(m_database.get(), false).CreateRefForUniqueId(sourceId), copy);
        ASSERT_FALSE(copy.IsNull());
        copyId = copy->GetUniqueId();
        transaction.Commit();
    }
    // Closing and opening the job again makes the checks read what was stored and not objects
    // still held from the import.
    m_other->Close();
    m_other->Open("Other", AS_Read_Write);

    DbTransactionC transaction;
    transaction.Begin(false, true);
    const DbApplicationRefC copy = DbApplicationExtentC(m_other.get(), false).CreateRefForUniqueId(copyId);
    const DbRexaInstrumentSetupRefC setup = copy->GetInstrumentSetup();
    ASSERT_FALSE(setup.IsNull());
    EXPECT_EQ(u"ST", pointIdOf(setup->GetStationTechPoint()));
    const unsigned long instrument = copy->GetInstrumentInfo()->GetUniqueId();
    // Equal ids mean that the application and its set-up share one copied instrument, as they do
    // in the source.
    EXPECT_EQ(instrument, setup->GetInstrumentInfo()->GetUniqueId());
    EXPECT_EQ(4u, DbTechnicalPointExtentC(m_other.get(), false).Count(nullptr, nullptr, nullptr))
        << "the two stations and the two result points";
    EXPECT_TRUE(setup->GetBackSideTechPoint().IsNull()) << "a set-up comes with its station only";

    DbRexaMeasurementIteratorC measurements;
    copy->GetRexaMeasurementSet()->SetupIterator(nullptr, measurements);
    // Keyed by the index from the block. Two copies of the same measurement would fall on one key,
    // so the size check asks for both indexes to be present.
    std::map<double, DbRexaMeasurementRefC> byIndex;
    DbRexaMeasurementRefC measurement;
    while (measurements.Next(measurement)) {
        DbVariantC index;
        ASSERT_TRUE(measurement->PeekMeasurementResult()->GetVariant("index", index));
        byIndex[index.GetDoubleVal()] = measurement;
    }
    ASSERT_EQ(2u, byIndex.size());
    for (const auto& [index, m] : byIndex) {
        SCOPED_TRACE("measurement " + std::to_string(index));
        // The stamp has to fit the index from the block: index 0 gives 10.0 and index 1 gives
        // 20.0, as stored.
        EXPECT_EQ(10.0 * (index + 1), m->GetRexaMeasData().GetTimeStamp());
        EXPECT_EQ(copyId, m->GetApplication()->GetUniqueId());
        // The application names only the set-up on ST, so the one on ST2 can have come only by way
        // of the second measurement.
        EXPECT_EQ(index == 0 ? u"ST" : u"ST2", pointIdOf(m->GetRexaInstrumentSetup()->GetStationTechPoint()));
        EXPECT_EQ(instrument, m->GetRexaInstrumentSetup()->GetInstrumentInfo()->GetUniqueId());
        ASSERT_FALSE(m->GetRexaCalibration().IsNull());
        EXPECT_EQ(instrument, m->GetRexaCalibration()->GetInstrumentInfo()->GetUniqueId());
        EXPECT_FALSE(m->GetRexaCorrection().IsNull());
        EXPECT_EQ(index == 0 ? u"T1" : u"T2", pointIdOf(m->GetResultTechPoint()));
        DbVariantC station;
        ASSERT_TRUE(m->PeekMeasurementResult()->GetVariant("station", station));
        // Both blocks have to name the station point of the application's copied set-up, so the
        // reference in the block and the one in the set-up lead to the same copy.
        EXPECT_EQ(setup->GetStationTechPoint()->GetUniqueId(), station.GetTechPointRefVal()->GetUniqueId());
    }
    // The first measurement and the application share a set-up, and both measurements share a
    // calibration. Separate copies would pass the checks by name above but have different ids
    // here.
    EXPECT_EQ(byIndex.at(0)->GetRexaInstrumentSetup()->GetUniqueId(), setup->GetUniqueId());
    EXPECT_EQ(byIndex.at(0)->GetRexaCalibration()->GetUniqueId(), byIndex.at(1)->GetRexaCalibration()->GetUniqueId());
    transaction.Commit();
}

// A time stamp has no unit and may be negative: a session's measurement
// and a point result stamped before 0 come across with the others, read
// back from the reopened destination.
TEST_F(DbApplicationImportTest, ItemsStampedBeforeZeroComeAcrossToo)
{
    using namespace ODM;
    // A multiset compares the stamps whatever order they are read in and still notices a
    // duplicate. Its ascending order also fixes the pairing below: -1.0 gets T1 and 5.0 gets T2.
    const std::multiset<double> measurementTimes = {-1.0, 5.0};
    {
        DbTransactionC transaction;
        transaction.Begin(true, false);
        DbApplicationC source(u"Survey", DbApplicationC::ApplDomainKindT(1), kImportedType);
        DbApplicationC* application = DbApplicationC::CreateApplication(m_database.get(), &source);
        const DbInstrumentInfoRefC instrument(DbInstrumentInfoC::CreateInstrumentInfo(m_database.get()));
        DbRexaInstrumentSetupC* setup = setupOn(instrument, u"ST");
        DbRexaCalibrationC* calibration = DbRexaCalibrationC::CreateRexaCalibration(m_database.get());
        calibration->SetInstrumentInfo(instrument);
        DbRexaCorrectionC* correction = DbRexaCorrectionC::CreateRexaCorrection(m_database.get());
        transaction.Checkpoint();
        const char16_t* resultPoints[] = {u"T1", u"T2"};
        int index = 0;
        for (const double time : measurementTimes) {
            (void)measurementOf(application, time, setup, calibration, correction, resultPoints[index++]);
        }
        transaction.Checkpoint();
        uint32_t sequence = 0;
        // As with the measurements, one stamp lies before 0 and one after it. A selection that
        // began at time 0 would bring one item of each kind and make the total 11 instead of 15.
        for (const double time : {-2.0, 3.0}) {
            auto* result = new (m_database->GetImpl(), "PointResultC") PointResultC();
            result->setApplication(d_RefC<ApplicationC>(application->GetImpl()));
            result->setRoleName("Stake");
            result->setSequenceNumber(sequence++);
            result->setTimeStamp(time);
        }
        transaction.Commit();
    }
    ODM::DbJobImportMementoC memento;
    // The application, its instrument, the set-up with its station, the
    // calibration, the correction, the two measurements with their result
    // points (each point with its abstract point) and the two point results.
    EXPECT_EQ(15u, DbJobC::ImportApplications(m_database.get(), m_other.get(), memento, nullptr, false));
    m_other->Close();
    m_other->Open("Other", AS_Read_Write);

    DbTransactionC transaction;
    transaction.Begin(false, true);
    std::multiset<double> copiedTimes;
    d_IteratorC<d_RefC<RexaMeasurementC>> measurements;
    // The measurements are taken from the whole destination and not through the application, so
    // one that came across without its link would still be seen.
    d_ExtentC<RexaMeasurementC>(m_other->GetImpl(), false).select(nullptr, nullptr, measurements, nullptr);
    for (; measurements.not_done(); measurements.advance()) {
        copiedTimes.insert(measurements.get_element()->getRexaMeasData().getTimeStamp());
    }
    EXPECT_EQ(measurementTimes, copiedTimes);
    EXPECT_EQ(2u, inOther<PointResultC>());
    transaction.Commit();
}

// The source is filled first, so a call that reports its error but copies all the same would show
// in the count at the end.
TEST_F(DbApplicationImportTest, Refusals)
{
    (void)storeSource();
    ODM::DbJobImportMementoC memento;
    // A missing source and a missing destination are refused with the same error number, 20003.
    EXPECT_EQ(20003u, dbErrorOf([&] { (void)DbJobC::ImportApplications(nullptr, m_other.get(), memento, nullptr, false); }));
    EXPECT_EQ(20003u,
              dbErrorOf([&] { (void)DbJobC::ImportApplications(m_database.get(), nullptr, memento, nullptr, false); }));
    // Jobs, memento and null filter are such as the other tests import with, so it is the last
    // argument, true, that brings the refusal.
    EXPECT_EQ(20001u,
              dbErrorOf([&] { (void)DbJobC::ImportApplications(m_database.get(), m_other.get(), memento, nullptr, true); }));
    EXPECT_EQ(0u, otherCounts().at("applications")) << "nothing selected, nothing copied";
}

}  // namespace
