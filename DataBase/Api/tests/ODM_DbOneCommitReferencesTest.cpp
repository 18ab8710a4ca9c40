// Records that name records made in the same commit, written to a real job
// through the handles and read back after the job was reopened: whatever
// order the commit writes their classes in, each keeps what it names.
#include "ODM_DbJobFixture.h"

#include "Api/ODM_DbAbstractPoint.h"
#include "Api/ODM_DbApplicationExtent.h"
#include "Api/ODM_DbInstrumentInfo.h"
#include "Api/ODM_DbRexaCalibration.h"
#include "Api/ODM_DbRexaCorrection.h"
#include "Api/ODM_DbRexaInstrumentSetup.h"
#include "Api/ODM_DbRexaMeasurement.h"
#include "Api/ODM_DbRexaMeasurementExtent.h"
#include "Api/ODM_DbTechnicalPointExtent.h"
#include "ODB/Odb_Ool/tests/ODM_LockTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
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

}  // namespace
