// Records that name records made in the same commit, written to a real job
// through the handles and read back after the job was reopened: whatever
// order the commit writes their classes in, each keeps what it names.
#include "ODM_DbJobFixture.h"

#include "Api/ODM_DbAbstractPoint.h"
#include "Api/ODM_DbApplicationExtent.h"
#include "Api/ODM_DbApplicationIterator.h"
#include "Api/ODM_DbGenericResult.h"
#include "Api/ODM_DbInstrumentInfo.h"
#include "Api/ODM_DbPointResult.h"
#include "Api/ODM_DbPointResultIterator.h"
#include "Api/ODM_DbPointResultSet.h"
#include "Api/ODM_DbRexaCalibration.h"
#include "Api/ODM_DbRexaCorrection.h"
#include "Api/ODM_DbRexaInstrumentSetup.h"
#include "Api/ODM_DbRexaMeasurement.h"
#include "Api/ODM_DbRexaMeasurementExtent.h"
#include "Api/ODM_DbRexaMeasurementIterator.h"
#include "Api/ODM_DbTechnicalPointExtent.h"
#include "Api/ODM_DbTechnicalPointIterator.h"
#include "Api/ODM_DbVariant.h"
#include "Api/ODM_DbVector.h"
#include "ODB/Odb_Ool/tests/ODM_LockTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace {

using ODM::DbAbstractPointC;
using ODM::DbAbstractPointRefC;
using ODM::DbApplicationC;
using ODM::DbApplicationRefC;
using ODM::DbGenericResultC;
using ODM::DbTechnicalPointC;
using ODM::DbTechnicalPointRefC;
using ODM::DbTransactionC;
using ODM::DbVariantC;
using ODM::DbVectorC;
using ODM::DbVectorRefC;
using OdmTest::positionAt;

// A new point of `abstract` at x (its time stamp), of the coordinate class.
DbTechnicalPointC* pointOf(ODM::DbDatabaseC* job, DbAbstractPointC* abstract, double x, int coordinateClass)
{
    DbTechnicalPointC* point = DbTechnicalPointC::CreateTechnicalPoint(job);
    point->SetAbstractPoint(DbAbstractPointRefC(abstract));
    point->SetPosition(positionAt(x, 2000.25, 312.0, coordinateClass));
    point->SetTimeStamp(x);
    return point;
}

// A new point of a new abstract point `pointId`.
DbTechnicalPointC* newPoint(ODM::DbDatabaseC* job, const std::u16string& pointId, double x)
{
    DbAbstractPointC* abstract = DbAbstractPointC::CreateAbstractPoint(job);
    abstract->SetPointId(pointId.c_str());
    return pointOf(job, abstract, x, 35);
}

DbTechnicalPointRefC storedPoint(ODM::DbDatabaseC* job, unsigned long id)
{
    return ODM::DbTechnicalPointExtentC(job, false).CreateRefForUniqueId(id);
}

// The point id of the point a reference names ("" for none).
std::u16string pointIdOf(const DbTechnicalPointRefC& point)
{
    return point.IsNull() ? u"" : std::u16string(point->GetAbstractPoint()->GetPointId());
}

DbVariantC pointValue(const DbTechnicalPointRefC& point)
{
    DbVariantC value;
    value.SetTechPointRefVal(point);
    return value;
}

// The point a block's value names ("" for none, "?" for no such value).
std::u16string pointNamedBy(const DbGenericResultC* block, const char* key)
{
    DbVariantC value;
    if (block == nullptr || !block->GetVariant(key, value)) {
        return u"?";
    }
    return pointIdOf(value.GetTechPointRefVal());
}

using DbOneCommitReferencesTest = OdmTest::DbJobFixture;

// Points written with their new abstract point: the first as one record
// with it, a second joining it. Each names the abstract point by the key
// the commit gave it, and is then changed again: given an application made
// after it, in a later transaction or in the same one after a checkpoint.
TEST_F(DbOneCommitReferencesTest, PointsStoredWithTheirNewAbstractPointNameItByItsKey)
{
    struct CaseT {
        const char16_t* pointId;
        int points;
        bool sameTransaction;
    };
    for (const CaseT& c : {CaseT{u"A", 1, false}, CaseT{u"B", 1, true}, CaseT{u"C", 2, false}, CaseT{u"D", 2, true}}) {
        SCOPED_TRACE(testing::Message() << c.points << (c.sameTransaction ? " checkpointed" : " committed"));
        DbTransactionC transaction;
        transaction.Begin(true, false);
        DbAbstractPointC* abstract = DbAbstractPointC::CreateAbstractPoint(m_database.get());
        abstract->SetPointId(c.pointId);
        std::vector<DbTechnicalPointC*> points;
        for (int i = 0; i < c.points; ++i) {
            points.push_back(pointOf(m_database.get(), abstract, 1000.5 + i, i == 0 ? 35 : 20));
        }
        transaction.Checkpoint();
        const unsigned long abstractId = abstract->GetUniqueId();
        EXPECT_EQ(points[0]->GetUniqueId(), abstractId) << "one key for the combined record";
        std::vector<unsigned long> ids;
        for (DbTechnicalPointC* point : points) {
            EXPECT_EQ(abstractId, point->GetAbstractPoint()->GetUniqueId());
            ids.push_back(point->GetUniqueId());
        }
        if (!c.sameTransaction) {
            commitAndReopen(transaction, true);
        }
        DbApplicationC source(u"Survey", DbApplicationC::ApplDomainKindT(1), 15010);
        DbApplicationC* application = DbApplicationC::CreateApplication(m_database.get(), &source);
        for (const unsigned long id : ids) {
            storedPoint(m_database.get(), id)->SetCreatorApplication(DbApplicationRefC(application));
        }
        transaction.Checkpoint();
        const unsigned long applicationId = application->GetUniqueId();
        commitAndReopen(transaction);
        for (std::size_t i = 0; i < ids.size(); ++i) {
            SCOPED_TRACE(i);
            const DbTechnicalPointRefC point = storedPoint(m_database.get(), ids[i]);
            ASSERT_FALSE(point.IsNull());
            EXPECT_EQ(1000.5 + double(i), point->GetPosition().GetCoords().GetOrd1());
            EXPECT_EQ(abstractId, point->GetAbstractPoint()->GetUniqueId());
            EXPECT_EQ(std::u16string(c.pointId), std::u16string(point->GetAbstractPoint()->GetPointId()));
            ASSERT_FALSE(point->GetCreatorApplication().IsNull());
            EXPECT_EQ(applicationId, point->GetCreatorApplication()->GetUniqueId());
        }
        transaction.Commit();
    }
}

// A commit refused after it wrote a new point with its abstract point as
// one record takes both back: the refusal is the error reported, and the
// point id is free again.
TEST_F(DbOneCommitReferencesTest, ARefusedCommitTakesANewPointBackWhole)
{
    DbTransactionC transaction;
    transaction.Begin(true, false);
    (void)newPoint(m_database.get(), u"P", 1.0);
    // Refused: a measurement names the records it was taken with.
    (void)ODM::DbRexaMeasurementC::CreateRexaMeasurement(m_database.get());
    std::string text;
    (void)OdmTest::dbErrorOf([&] { transaction.Checkpoint(); }, &text);
    EXPECT_NE(std::string::npos, text.find("returned 3350")) << text;
    EXPECT_EQ(std::string::npos, text.find("returned 3347")) << text;
    EXPECT_FALSE(transaction.Is_active());
    reopen();
    transaction.Begin(true, false);
    EXPECT_EQ(0u, ODM::DbTechnicalPointExtentC(m_database.get(), false).Count(nullptr, nullptr, nullptr));
    (void)newPoint(m_database.get(), u"P", 2.0);
    transaction.Checkpoint();
    transaction.Commit();
}

// Values naming records made in the same commit, with no checkpoint: a
// point's block naming a point made after it and a vector (both written
// after it), an application's block naming a point (the application is
// written before points), a point's block naming one made before it.
// Stored as none, the values were lost at the commit.
TEST_F(DbOneCommitReferencesTest, ABlockNamingAPointMadeInItsCommitKeepsIt)
{
    ODM::DbDatabaseC* job = m_database.get();
    DbTransactionC transaction;
    transaction.Begin(true, false);
    DbApplicationC source(u"Survey", DbApplicationC::ApplDomainKindT(1), 15010);
    DbApplicationC* application = DbApplicationC::CreateApplication(job, &source);
    DbTechnicalPointC* owner = newPoint(job, u"OWNER", 1.0);
    DbTechnicalPointC* later = newPoint(job, u"LATER", 2.0);
    DbVectorC* vector = DbVectorC::CreateVector(job);
    vector->SetVectorId(u"V1");
    vector->SetBasePoint(DbTechnicalPointRefC(owner));
    vector->SetEndPoint(DbTechnicalPointRefC(later));
    DbGenericResultC* ownerBlock = owner->GetGenericResult("Stake");
    ownerBlock->SetVariant("next", pointValue(DbTechnicalPointRefC(later)));
    DbVariantC vectorValue;
    vectorValue.SetVectorRefVal(DbVectorRefC(vector));
    ownerBlock->SetVariant("vector", vectorValue);
    ownerBlock->SetVariant("none", pointValue(DbTechnicalPointRefC()));
    later->GetGenericResult("Stake")->SetVariant("back", pointValue(DbTechnicalPointRefC(owner)));
    application->GetGenericResult("Run")->SetVariant("last", pointValue(DbTechnicalPointRefC(later)));
    // Read in the transaction, a value names the record it was given.
    EXPECT_EQ(u"LATER", pointNamedBy(owner->PeekGenericResult(), "next"));
    transaction.Commit();
    reopen();

    transaction.Begin(false, true);
    std::map<std::u16string, DbTechnicalPointRefC> points;
    ODM::DbTechnicalPointIteratorC iterator;
    ODM::DbTechnicalPointExtentC(job, false).Select(nullptr, nullptr, iterator, nullptr);
    DbTechnicalPointRefC point;
    while (iterator.Next(point)) {
        points[pointIdOf(point)] = point;
    }
    ASSERT_EQ(2u, points.size());
    const DbGenericResultC* stored = points.at(u"OWNER")->PeekGenericResult();
    EXPECT_EQ(u"LATER", pointNamedBy(stored, "next"));
    EXPECT_EQ(u"", pointNamedBy(stored, "none"));
    EXPECT_EQ(u"OWNER", pointNamedBy(points.at(u"LATER")->PeekGenericResult(), "back"));
    DbVariantC storedVector;
    ASSERT_TRUE(stored->GetVariant("vector", storedVector));
    const DbVectorRefC named = storedVector.GetVectorRefVal();
    ASSERT_FALSE(named.IsNull());
    EXPECT_EQ(std::u16string(u"V1"), std::u16string(named->GetVectorId()));
    EXPECT_EQ(u"LATER", pointIdOf(named->GetEndPoint()));
    ODM::DbApplicationIteratorC applications;
    ODM::DbApplicationExtentC(job, false).Select(nullptr, nullptr, applications, nullptr);
    DbApplicationRefC run;
    ASSERT_TRUE(applications.Next(run));
    EXPECT_EQ(u"LATER", pointNamedBy(run->PeekGenericResult(), "last"));
    transaction.Commit();
}

// A total-station session stored in one commit without a checkpoint: the
// application naming its set-up (written after it), the set-up on a new
// station, the calibration and correction, measurements with new result
// points and blocks naming the station, and point results naming the
// result points, all read back from the reopened job.
TEST_F(DbOneCommitReferencesTest, ASessionStoredInOneCommitReadsBackWhole)
{
    using namespace ODM;
    DbDatabaseC* job = m_database.get();
    DbTransactionC transaction;
    transaction.Begin(true, false);
    DbApplicationC source(u"Survey", DbApplicationC::ApplDomainKindT(1), 15010);
    DbApplicationC* application = DbApplicationC::CreateApplication(job, &source);
    const DbInstrumentInfoRefC instrument(DbInstrumentInfoC::CreateInstrumentInfo(job));
    DbRexaInstrumentSetupC* setup = DbRexaInstrumentSetupC::CreateRexaInstrumentSetup(job);
    setup->SetInstrumentInfo(instrument);
    const DbTechnicalPointRefC station(newPoint(job, u"ST", 0.5));
    setup->SetStationTechPoint(station);
    application->SetInstrumentInfo(instrument);
    application->SetInstrumentSetup(DbRexaInstrumentSetupRefC(setup));
    DbRexaCalibrationC* calibration = DbRexaCalibrationC::CreateRexaCalibration(job);
    calibration->SetInstrumentInfo(instrument);
    DbRexaCorrectionC* correction = DbRexaCorrectionC::CreateRexaCorrection(job);
    const std::u16string targets[] = {u"T1", u"T2"};
    for (int i = 0; i < 2; ++i) {
        DbRexaMeasurementC* measurement = DbRexaMeasurementC::CreateRexaMeasurement(job);
        measurement->SetApplication(DbApplicationRefC(application));
        SDI::RexaMeasDataC data;
        data.SetTimeStamp(10.0 + i);
        measurement->SetRexaMeasData(data);
        measurement->SetRexaInstrumentSetup(DbRexaInstrumentSetupRefC(setup));
        measurement->SetRexaCalibration(DbRexaCalibrationRefC(calibration));
        measurement->SetRexaCorrection(DbRexaCorrectionRefC(correction));
        const DbTechnicalPointRefC target(newPoint(job, targets[i], 20.0 + i));
        measurement->SetResultTechPoint(target);
        DbGenericResultC* block = measurement->GetMeasurementResult("Result");
        block->SetVariant("index", DbVariantC(VariantC::VT_Double, double(i), VariantC::PQ_None));
        block->SetVariant("station", pointValue(station));
        DbPointResultC* result = DbPointResultC::CreatePointResult(job);
        result->SetApplication(DbApplicationRefC(application));
        result->SetRoleName("Stake");
        result->SetSequenceNumber(static_cast<unsigned long>(i));
        result->SetTechnicalPoint(target);
        result->GetGenericPointResData("Deltas")->SetVariant("target", pointValue(target));
    }
    transaction.Commit();
    reopen();

    transaction.Begin(false, true);
    DbApplicationIteratorC applications;
    DbApplicationExtentC(job, false).Select(nullptr, nullptr, applications, nullptr);
    DbApplicationRefC run;
    ASSERT_TRUE(applications.Next(run));
    const DbRexaInstrumentSetupRefC storedSetup = run->GetInstrumentSetup();
    ASSERT_FALSE(storedSetup.IsNull()) << "the application names its set-up";
    EXPECT_EQ(u"ST", pointIdOf(storedSetup->GetStationTechPoint()));
    EXPECT_EQ(run->GetInstrumentInfo()->GetUniqueId(), storedSetup->GetInstrumentInfo()->GetUniqueId());
    EXPECT_EQ(3u, DbTechnicalPointExtentC(job, false).Count(nullptr, nullptr, nullptr));

    DbRexaMeasurementIteratorC measurements;
    DbRexaMeasurementExtentC(job, false).Select(nullptr, nullptr, measurements, nullptr);
    DbRexaMeasurementRefC measurement;
    std::map<double, DbRexaMeasurementRefC> byIndex;
    while (measurements.Next(measurement)) {
        DbVariantC index;
        ASSERT_TRUE(measurement->PeekMeasurementResult()->GetVariant("index", index));
        byIndex[index.GetDoubleVal()] = measurement;
    }
    ASSERT_EQ(2u, byIndex.size());
    for (const auto& [index, m] : byIndex) {
        SCOPED_TRACE(index);
        EXPECT_EQ(run->GetUniqueId(), m->GetApplication()->GetUniqueId());
        EXPECT_EQ(storedSetup->GetUniqueId(), m->GetRexaInstrumentSetup()->GetUniqueId());
        ASSERT_FALSE(m->GetRexaCalibration().IsNull());
        EXPECT_EQ(run->GetInstrumentInfo()->GetUniqueId(), m->GetRexaCalibration()->GetInstrumentInfo()->GetUniqueId());
        EXPECT_FALSE(m->GetRexaCorrection().IsNull());
        EXPECT_EQ(targets[int(index)], pointIdOf(m->GetResultTechPoint()));
        EXPECT_EQ(u"ST", pointNamedBy(m->PeekMeasurementResult(), "station"));
    }
    ASSERT_TRUE(run->HasPointResults());
    DbPointResultIteratorC results;
    run->GetPointResultSet()->SetupIterator(nullptr, results);
    DbPointResultRefC result;
    std::map<unsigned long, DbPointResultRefC> bySequence;
    while (results.Next(result)) {
        bySequence[result->GetSequenceNumber()] = result;
    }
    ASSERT_EQ(2u, bySequence.size());
    for (const auto& [sequence, r] : bySequence) {
        SCOPED_TRACE(sequence);
        EXPECT_EQ(targets[sequence], pointIdOf(r->GetTechnicalPoint()));
        EXPECT_EQ(targets[sequence], pointNamedBy(r->PeekGenericPointResData(), "target"));
    }
    transaction.Commit();
}

// References made from records a transaction creates, kept past its end:
// after a commit (or a checkpoint and a commit) they name the stored
// records in later transactions, also after the job was closed and opened
// again, and are taken by setters there; after an abort they name none.
// None reads the freed record (the address sanitizer would stop the test).
TEST_F(DbOneCommitReferencesTest, ReferencesMadeFromNewRecordsNameThemAfterTheirTransaction)
{
    enum class EndT { Commit, CheckpointAndCommit, Abort };
    for (const EndT end : {EndT::Commit, EndT::CheckpointAndCommit, EndT::Abort}) {
        SCOPED_TRACE(int(end));
        const std::u16string pointId = u"R" + std::u16string(1, char16_t(u'0' + int(end)));
        DbApplicationRefC application;
        DbAbstractPointRefC abstract;
        DbAbstractPointRefC abstractOfPoint;
        DbTechnicalPointRefC point;
        {
            DbTransactionC transaction;
            transaction.Begin(true, false);
            DbApplicationC source(u"Survey", DbApplicationC::ApplDomainKindT(1), 15010 + int(end));
            application = DbApplicationRefC(DbApplicationC::CreateApplication(m_database.get(), &source));
            DbAbstractPointC* createdAbstract = DbAbstractPointC::CreateAbstractPoint(m_database.get());
            createdAbstract->SetPointId(pointId.c_str());
            abstract = DbAbstractPointRefC(createdAbstract);
            DbTechnicalPointC* created = pointOf(m_database.get(), createdAbstract, 3.0, 35);
            point = DbTechnicalPointRefC(created);
            abstractOfPoint = created->GetAbstractPoint();
            if (end == EndT::CheckpointAndCommit) {
                transaction.Checkpoint();
            }
            if (end == EndT::Abort) {
                transaction.Abort();
            } else {
                transaction.Commit();
            }
        }
        reopen();
        DbTransactionC transaction;
        transaction.Begin(true, false);
        if (end == EndT::Abort) {
            EXPECT_FALSE(application.IsInDB());
            EXPECT_FALSE(abstract.IsInDB());
            EXPECT_FALSE(point.IsInDB());
            transaction.Commit();
            continue;
        }
        ASSERT_TRUE(application.IsInDB());
        EXPECT_EQ(15010u + unsigned(end), application->GetApplType());
        EXPECT_EQ(pointId, pointIdOf(point));
        EXPECT_EQ(pointId, std::u16string(abstract->GetPointId()));
        EXPECT_EQ(point->GetAbstractPoint()->GetUniqueId(), abstractOfPoint->GetUniqueId());
        EXPECT_EQ(point->GetAbstractPoint()->GetUniqueId(), abstract->GetUniqueId());
        // Taken by setters in the reopened job, not refused as another
        // job's (20015).
        DbTechnicalPointC* later = DbTechnicalPointC::CreateTechnicalPoint(m_database.get());
        later->SetAbstractPoint(abstract);
        later->SetPosition(positionAt(4.0, 2000.25, 312.0, 20));
        later->SetCreatorApplication(application);
        const DbTechnicalPointRefC laterRef(later);
        transaction.Commit();
        reopen();
        transaction.Begin(false, true);
        ASSERT_FALSE(laterRef->GetCreatorApplication().IsNull());
        EXPECT_EQ(application->GetUniqueId(), laterRef->GetCreatorApplication()->GetUniqueId());
        EXPECT_EQ(pointId, pointIdOf(laterRef));
        transaction.Commit();
    }
}

}  // namespace
