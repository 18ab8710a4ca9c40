// The import of technical points between two real jobs through the job's
// handle: the points a filter passes come with their values, GNSS data,
// blocks and abstract points, once per memento; the destination is
// reopened and read back from its files (the GNSS data from raw-data
// records held in memory).
#include "ODM_DbJobFixture.h"

#include "Api/ODM_DbAbstractPoint.h"
#include "Api/ODM_DbAbstractPointRef.h"
#include "Api/ODM_DbApplicationExtent.h"
#include "Api/ODM_DbApplicationFilter.h"
#include "Api/ODM_DbCodeDescriptor.h"
#include "Api/ODM_DbCodeInstance.h"
#include "Api/ODM_DbCodeInstanceSet.h"
#include "Api/ODM_DbJob.h"
#include "Api/ODM_DbJobImportMemento.h"
#include "Api/ODM_DbTechnicalPointExtent.h"
#include "Api/ODM_DbTechnicalPointFilter.h"
#include "Api/ODM_DbTechnicalPointIterator.h"
#include "Api/ODM_DbTransaction.h"
#include "ODB/Odb_Dbs/tests/ODM_RawDataFiles.h"
#include "ODB/Odb_Ool/ODM_TechnicalPoint.h"
#include "ODB/Odb_Ool/ODM_d_Database.h"
#include "ODB/Odb_Ool/ODM_d_Extent.h"
#include "ODB/Odb_Ool/tests/ODM_GPSMeasDataCheck.h"
#include "ODB/Odb_Ool/tests/ODM_LockTestSupport.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

using ODM::DbJobC;
using ODM::DbTechnicalPointC;
using ODM::DbTechnicalPointRefC;
using OdmTest::dbErrorOf;
using OdmTest::positionAt;

constexpr unsigned long kImportedType = 15010;
constexpr unsigned long kOtherType = 15020;

// One stored point of the source, as written.
struct SourcePointT {
    const char16_t* abstractPoint;  // the point id of its abstract point
    double x;
    int coordinateClass;
    double time;
    unsigned long status;
    unsigned short averaging;
    int creator;  // 0 none, 1 the imported application, 2 the other one
    bool gnss;
};

// P1 holds two points and a code; P3's point is deleted.
const std::vector<SourcePointT> kPoints = {
    {u"P1", 1000.5, 35, 10.0, 0x8, 0x3, 1, true},  {u"P1", 1001.5, 20, 11.0, 0x0, 0x0, 2, true},
    {u"P2", 1002.5, 50, 12.0, 0x0, 0x10, 0, true}, {u"P3", 1003.5, 25, 13.0, 0x1, 0x0, 1, true},
    {u"Q1", 1004.5, 45, 14.0, 0x20, 0x0, 0, true},
};

class DbTechnicalPointImportTest : public OdmTest::DbTwoJobsFixture {
protected:

    // The two applications and kPoints in the source, the second point's
    // block naming the first. The points' unique ids.
    std::vector<unsigned long> storeSource()
    {
        using namespace ODM;
        ODM::DbTransactionC transaction;
        transaction.Begin(true, false);
        std::vector<DbApplicationC*> applications;
        for (const unsigned long type : {kImportedType, kOtherType}) {
            DbApplicationC source(u"Survey", DbApplicationC::ApplDomainKindT(1), type);
            applications.push_back(DbApplicationC::CreateApplication(m_database.get(), &source));
        }
        std::map<std::u16string, DbAbstractPointC*> abstractPoints;
        std::vector<DbTechnicalPointC*> points;
        for (const SourcePointT& p : kPoints) {
            DbAbstractPointC*& abstract = abstractPoints[p.abstractPoint];
            if (abstract == nullptr) {
                abstract = DbAbstractPointC::CreateAbstractPoint(m_database.get());
                abstract->SetPointId(p.abstractPoint);
            }
            DbTechnicalPointC* point = DbTechnicalPointC::CreateTechnicalPoint(m_database.get());
            point->SetAbstractPoint(DbAbstractPointRefC(abstract));
            point->SetPosition(positionAt(p.x, 2000.25, 312.0, p.coordinateClass));
            point->SetTimeStamp(p.time);
            point->ModifyStatus(p.status, 0);
            point->ModifyAveragingStatus(p.averaging, 0);
            if (p.creator != 0) {
                point->SetCreatorApplication(DbApplicationRefC(applications.at(p.creator - 1)));
            }
            if (p.gnss) {
                SDI::GPSMeasDataC data;
                *data.GetImpl() = OdmTest::occupationData(2100, 1.5f);
                point->SetGPSMeasData(data);
            }
            points.push_back(point);
        }
        DbGenericResultC* block = points[1]->GetGenericResult("Stake");
        block->SetVariant("dE", DbVariantC(VariantC::VT_Double, 0.25, VariantC::PQ_Length));
        DbVariantC base;
        base.SetTechPointRefVal(DbTechnicalPointRefC(points[0]));
        block->SetVariant("base", base);
        DbCodeDescriptorC* code = DbCodeDescriptorC::CreateCodeDescriptor(m_database.get());
        code->SetCodeId(u"OAK");
        code->CreateCodeInstance(false)->SetOwner(DbAbstractPointRefC(abstractPoints.at(u"P1")));
        transaction.Checkpoint();
        m_importedApplication = applications[0]->GetUniqueId();
        std::vector<unsigned long> ids;
        for (const DbTechnicalPointC* point : points) {
            ids.push_back(point->GetUniqueId());
        }
        transaction.Commit();
        return ids;
    }

    // A point of `pointId` in the destination.
    void storeInOther(const char16_t* pointId)
    {
        using namespace ODM;
        DbTransactionC transaction;
        transaction.Begin(true, false);
        DbAbstractPointC* present = DbAbstractPointC::CreateAbstractPoint(m_other.get());
        present->SetPointId(pointId);
        DbTechnicalPointC::CreateTechnicalPoint(m_other.get())->SetAbstractPoint(DbAbstractPointRefC(present));
        transaction.Commit();
    }

    // Abstract points have no extent: those the points hang on.
    std::map<std::string, uint32_t> otherCounts() const
    {
        ODM::DbTransactionC transaction;
        transaction.Begin(false, true);
        std::set<unsigned long> abstractPoints;
        ODM::DbTechnicalPointIteratorC points;
        ODM::DbTechnicalPointExtentC(m_other.get(), false).Select(nullptr, nullptr, points, nullptr);
        DbTechnicalPointRefC point;
        while (points.Next(point)) {
            abstractPoints.insert(point->GetAbstractPoint()->GetUniqueId());
        }
        std::map<std::string, uint32_t> counts = {
            {"points", inOther<ODM::TechnicalPointC>()},
            {"abstract points", uint32_t(abstractPoints.size())},
            {"applications", inOther<ODM::ApplicationC>()},
        };
        transaction.Commit();
        return counts;
    }

    // The unique ids in the destination of the copies of the source's
    // points (0: not imported) and of the imported application.
    std::vector<unsigned long> copiesOf(const ODM::DbJobImportMementoC& memento,
                                        const std::vector<unsigned long>& sourceIds,
                                        unsigned long& applicationCopy) const
    {
        ODM::DbTransactionC transaction;
        transaction.Begin(false, true);
        const ODM::DbTechnicalPointExtentC points(m_database.get(), false);
        std::vector<unsigned long> copies;
        for (const unsigned long id : sourceIds) {
            DbTechnicalPointRefC copy;
            memento.MapReference(points.CreateRefForUniqueId(id), copy);
            copies.push_back(copy.IsNull() ? 0 : copy->GetUniqueId());
        }
        ODM::DbApplicationRefC application;
        memento.MapReference(
            ODM::DbApplicationExtentC(m_database.get(), false).CreateRefForUniqueId(m_importedApplication),
            application);
        applicationCopy = application.IsNull() ? 0 : application->GetUniqueId();
        transaction.Commit();
        return copies;
    }

    OdmTest::RawDataFilesC m_rawData;
    unsigned long m_importedApplication = 0;
};

// The points of P ids come first (a filter without a status condition
// leaves the deleted one behind), then all the rest; each run after copies
// nothing. The copies, read back from the reopened destination, carry the
// source's values and GNSS data; the block names the copy of the point it
// named; the creator is the copy of an imported application, else none;
// the two points of P1 share one abstract point, and its codes stay
// behind.
TEST_F(DbTechnicalPointImportTest, TheFilteredPointsComeWithTheirAbstractPointsOncePerMemento)
{
    const std::vector<unsigned long> sourceIds = storeSource();
    ODM::DbJobImportMementoC memento;
    DbJobC::PrepareImport(memento);
    ODM::DbApplTypeFilterC importedOnly(kImportedType, false);
    ASSERT_EQ(1u, DbJobC::ImportApplications(m_database.get(), m_other.get(), memento, &importedOnly, false));

    ODM::DbTechPointIdFilterC pIds(u"P*", true);
    EXPECT_EQ(5u, DbJobC::ImportTechnicalPoints(m_database.get(), m_other.get(), memento, &pIds, false))
        << "three points, two abstract points";
    const std::map<std::string, uint32_t> afterP = otherCounts();
    EXPECT_EQ(afterP,
              (std::map<std::string, uint32_t>{{"points", 3}, {"abstract points", 2}, {"applications", 1}}));
    EXPECT_EQ(0u, DbJobC::ImportTechnicalPoints(m_database.get(), m_other.get(), memento, &pIds, false));
    EXPECT_EQ(afterP, otherCounts());
    EXPECT_EQ(4u, DbJobC::ImportTechnicalPoints(m_database.get(), m_other.get(), memento, nullptr, false))
        << "the deleted point and Q1, each with its abstract point";
    const std::map<std::string, uint32_t> afterAll = otherCounts();
    EXPECT_EQ(afterAll,
              (std::map<std::string, uint32_t>{{"points", 5}, {"abstract points", 4}, {"applications", 1}}));
    EXPECT_EQ(0u, DbJobC::ImportTechnicalPoints(m_database.get(), m_other.get(), memento, nullptr, false));
    EXPECT_EQ(afterAll, otherCounts());

    unsigned long applicationCopy = 0;
    const std::vector<unsigned long> copyIds = copiesOf(memento, sourceIds, applicationCopy);
    ASSERT_NE(0u, applicationCopy);
    DbJobC::FinishImport(memento);
    m_other->Close();
    m_other->Open("Other", ODM::AS_Read_Write);

    ODM::DbTransactionC transaction;
    transaction.Begin(false, true);
    const ODM::DbTechnicalPointExtentC points(m_other.get(), false);
    std::vector<DbTechnicalPointRefC> copies;
    for (std::size_t i = 0; i < kPoints.size(); ++i) {
        const SourcePointT& p = kPoints[i];
        SCOPED_TRACE("point " + std::to_string(i));
        ASSERT_NE(0u, copyIds[i]);
        copies.push_back(points.CreateRefForUniqueId(copyIds[i]));
        const DbTechnicalPointRefC& copy = copies.back();
        EXPECT_EQ(p.x, copy->GetPosition().GetCoords().GetOrd1());
        EXPECT_EQ(2000.25, copy->GetPosition().GetCoords().GetOrd2());
        EXPECT_EQ(SDI::PositionC::CoordinateClassEnumT(p.coordinateClass), copy->GetCoordinateClass());
        EXPECT_EQ(p.time, copy->GetTimeStamp());
        EXPECT_EQ(p.status, copy->GetStatus());
        EXPECT_EQ(p.averaging, copy->GetAveragingStatus());
        EXPECT_EQ(p.creator == 1 ? applicationCopy : 0,
                  copy->GetCreatorApplication().IsNull() ? 0 : copy->GetCreatorApplication()->GetUniqueId());
        ASSERT_FALSE(copy->GetAbstractPoint().IsNull());
        EXPECT_EQ(std::u16string(p.abstractPoint), std::u16string(copy->GetAbstractPoint()->GetPointId()));
        ASSERT_EQ(p.gnss, copy->HasGPSMeasData());
        if (p.gnss) {
            SDI::GPSMeasDataC data;
            ASSERT_TRUE(copy->GetGPSMeasData(&data));
            OdmTest::expectSameGPSMeasData(OdmTest::occupationData(2100, 1.5f), *data.GetImpl());
        }
    }
    const auto abstractOf = [](const DbTechnicalPointRefC& point) { return point->GetAbstractPoint()->GetUniqueId(); };
    EXPECT_EQ(abstractOf(copies[0]), abstractOf(copies[1]));
    EXPECT_EQ(0u, copies[0]->GetAbstractPoint()->GetCodeInstanceSet()->Cardinality()) << "codes stay behind";

    const ODM::DbGenericResultC* block = copies[1]->PeekGenericResult();
    ASSERT_NE(nullptr, block);
    EXPECT_STREQ("", block->GetResultType()) << "a block rebuilt to name copies has no name";
    ODM::DbVariantC value;
    ASSERT_TRUE(block->GetVariant("dE", value));
    EXPECT_EQ(0.25, value.GetDoubleVal());
    ASSERT_TRUE(block->GetVariant("base", value));
    EXPECT_EQ(copyIds[0], value.GetTechPointRefVal()->GetUniqueId());
    for (const std::size_t i : {0, 2, 3, 4}) {
        EXPECT_EQ(nullptr, copies[i]->PeekGenericResult()) << i;
    }
    transaction.Commit();
}

// Abstract points are matched through the memento only, and a job keeps
// one abstract point of a point id: a point whose id the destination
// holds ends the import with the record layer's refusal. The points
// copied before it stay, mapped, and a later import goes on.
TEST_F(DbTechnicalPointImportTest, APointIdTheDestinationHoldsEndsTheImportWhatCameBeforeStays)
{
    const std::vector<unsigned long> sourceIds = storeSource();
    storeInOther(u"P2");
    ODM::DbJobImportMementoC memento;
    EXPECT_EQ(40007u, dbErrorOf([&] {
                  (void)DbJobC::ImportTechnicalPoints(m_database.get(), m_other.get(), memento, nullptr, false);
              }));
    unsigned long applicationCopy = 0;
    std::vector<unsigned long> copyIds = copiesOf(memento, sourceIds, applicationCopy);
    EXPECT_EQ((std::vector<bool>{true, true, false, false, false}),
              (std::vector<bool>{copyIds[0] != 0, copyIds[1] != 0, copyIds[2] != 0, copyIds[3] != 0, copyIds[4] != 0}))
        << "the points of P1 stay";
    EXPECT_EQ(otherCounts(),
              (std::map<std::string, uint32_t>{{"points", 3}, {"abstract points", 2}, {"applications", 0}}));

    ODM::DbTechPointIdFilterC q(u"Q*", true);
    EXPECT_EQ(2u, DbJobC::ImportTechnicalPoints(m_database.get(), m_other.get(), memento, &q, false));
    m_other->Close();
    m_other->Open("Other", ODM::AS_Read_Write);
    EXPECT_EQ(otherCounts(),
              (std::map<std::string, uint32_t>{{"points", 4}, {"abstract points", 3}, {"applications", 0}}));
}

// Points stored without GNSS data between points with: read back after
// the job is reopened, in record order (each after one with data), each
// has data exactly when it was stored with them, and all of them are
// imported, the copies read back the same way.
TEST_F(DbTechnicalPointImportTest, PointsWithoutGnssDataBetweenOthersReadAndImportWithout)
{
    using namespace ODM;
    const std::vector<std::pair<const char16_t*, bool>> stored = {
        {u"G1", true}, {u"N1", false}, {u"G2", true}, {u"N2", false}, {u"N3", false}};
    std::vector<unsigned long> ids;
    {
        DbTransactionC transaction;
        transaction.Begin(true, false);
        std::vector<DbTechnicalPointC*> points;
        for (const auto& [pointId, gnss] : stored) {
            DbAbstractPointC* abstract = DbAbstractPointC::CreateAbstractPoint(m_database.get());
            abstract->SetPointId(pointId);
            points.push_back(DbTechnicalPointC::CreateTechnicalPoint(m_database.get()));
            points.back()->SetAbstractPoint(DbAbstractPointRefC(abstract));
            if (gnss) {
                SDI::GPSMeasDataC data;
                *data.GetImpl() = OdmTest::occupationData(2100, 1.5f);
                points.back()->SetGPSMeasData(data);
            }
            transaction.Checkpoint();
        }
        for (const DbTechnicalPointC* point : points) {
            ids.push_back(point->GetUniqueId());
        }
        transaction.Commit();
    }
    reopen();
    const auto expectAsStored = [&](DbDatabaseC& job, const std::vector<unsigned long>& uniqueIds) {
        DbTransactionC transaction;
        transaction.Begin(false, true);
        const DbTechnicalPointExtentC points(&job, false);
        for (std::size_t i = 0; i < stored.size(); ++i) {
            SCOPED_TRACE("point " + std::to_string(i));
            const DbTechnicalPointRefC point = points.CreateRefForUniqueId(uniqueIds[i]);
            EXPECT_EQ(stored[i].second, point->HasGPSMeasData());
            SDI::GPSMeasDataC data;
            EXPECT_EQ(stored[i].second, point->GetGPSMeasData(&data));
        }
        transaction.Commit();
    };
    expectAsStored(*m_database, ids);

    DbJobImportMementoC memento;
    EXPECT_EQ(10u, DbJobC::ImportTechnicalPoints(m_database.get(), m_other.get(), memento, nullptr, false))
        << "five points, each with its abstract point";
    unsigned long applicationCopy = 0;
    const std::vector<unsigned long> copyIds = copiesOf(memento, ids, applicationCopy);
    m_other->Close();
    m_other->Open("Other", AS_Read_Write);
    expectAsStored(*m_other, copyIds);
}

TEST_F(DbTechnicalPointImportTest, Refusals)
{
    (void)storeSource();
    const std::map<std::string, uint32_t> before = otherCounts();
    ODM::DbJobImportMementoC memento;
    struct RefusalT {
        const char* what;
        ODM::DbDatabaseC* source;
        ODM::DbDatabaseC* destination;
        bool withCodes;
        unsigned long error;
    };
    const RefusalT refusals[] = {
        {"no source", nullptr, m_other.get(), false, 20003},
        {"no destination", m_database.get(), nullptr, false, 20003},
        {"with codes", m_database.get(), m_other.get(), true, 20001},
    };
    for (const RefusalT& r : refusals) {
        EXPECT_EQ(r.error, dbErrorOf([&] {
                      (void)DbJobC::ImportTechnicalPoints(r.source, r.destination, memento, nullptr, r.withCodes);
                  }))
            << r.what;
    }
    // One transaction per task: an import begins its own.
    ODM::DbTransactionC open;
    open.Begin(false, true);
    EXPECT_EQ(20048u, dbErrorOf([&] {
                  (void)DbJobC::ImportTechnicalPoints(m_database.get(), m_other.get(), memento, nullptr, false);
              }));
    open.Commit();
    EXPECT_EQ(before, otherCounts()) << "nothing copied";
}

}  // namespace

