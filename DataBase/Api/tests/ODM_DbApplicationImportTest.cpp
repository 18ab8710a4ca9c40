// The import of applications between two real jobs through the job's
// handle: the applications a filter passes come with their instrument,
// blocks and what they logged (point results, feature results with their
// features), once per memento; their free codes stay behind.
#include "ODM_DbJobFixture.h"

#include "Api/ODM_DbApplicationExtent.h"
#include "Api/ODM_DbApplicationFilter.h"
#include "Api/ODM_DbFeatureResultExtent.h"
#include "Api/ODM_DbFeatureResultSet.h"
#include "Api/ODM_DbJob.h"
#include "Api/ODM_DbJobImportMemento.h"
#include "Api/ODM_DbTransaction.h"
#include "ODB/Odb_Ool/ODM_Feature.h"
#include "ODB/Odb_Ool/ODM_FeatureResult.h"
#include "ODB/Odb_Ool/ODM_FreeCode.h"
#include "ODB/Odb_Ool/ODM_PointResult.h"
#include "ODB/Odb_Ool/ODM_d_Database.h"
#include "ODB/Odb_Ool/ODM_d_Extent.h"
#include "ODB/Odb_Ool/tests/ODM_LockTestSupport.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

namespace {

using ODM::DbApplicationC;
using ODM::DbJobC;
using OdmTest::dbErrorOf;

constexpr unsigned long kImportedType = 15010;
constexpr unsigned long kOtherType = 15020;

class DbApplicationImportTest : public OdmTest::DbJobFixture {
protected:
    void SetUp() override
    {
        DbJobFixture::SetUp();
        m_other = openOtherJob("Other");
    }
    void TearDown() override
    {
        m_other.reset();
        DbJobFixture::TearDown();
    }

    // In the source: an application of each type, each with an instrument,
    // settings holding "height" 1.5 and an empty result block, two point
    // results, a feature result and a free code. The imported one's unique
    // id.
    unsigned long storeSource()
    {
        using namespace ODM;
        DbTransactionC transaction;
        transaction.Begin(true, false);
        d_DatabaseC* job = m_database->GetImpl();
        DbApplicationC* imported = nullptr;
        for (const unsigned long type : {kImportedType, kOtherType}) {
            DbApplicationC source(u"Survey", DbApplicationC::ApplDomainKindT(1), type);
            DbApplicationC* application = DbApplicationC::CreateApplication(m_database.get(), &source);
            imported = imported == nullptr ? application : imported;
            application->SetInstrumentInfo(DbInstrumentInfoRefC(DbInstrumentInfoC::CreateInstrumentInfo(m_database.get())));
            application->GetGenericSettings("Settings")->SetVariant(
                "height", DbVariantC(VariantC::VT_Double, 1.5, VariantC::PQ_None));
            (void)application->GetGenericResult("Results");
            const d_RefC<ApplicationC> owner(application->GetImpl());
            for (uint32_t i = 0; i < 2; ++i) {
                auto* result = new (job, "PointResultC") PointResultC();
                result->setApplication(owner);
                result->setRoleName("Stake");
                result->setSequenceNumber(i);
                result->setTimeStamp(10.0 + i);
                result->getGenericPointResData("Deltas")->setVariant("dE", VariantC(VariantC::VT_Double, 0.25 * i));
            }
            auto* feature = new (job, "FeatureC") FeatureC();
            feature->setFeatureId(type == kImportedType ? u"Fence" : u"Wall");
            feature->setCreatorApplication(owner);
            auto* featureResult = new (job, "FeatureResultC") FeatureResultC();
            featureResult->setApplication(owner);
            featureResult->setFeature(d_RefC<FeatureC>(feature));
            featureResult->setRoleName("Line");
            featureResult->setTimeStamp(20.0);
            auto* code = new (job, "FreeCodeC") FreeCodeC();
            code->setCreatorApplication(owner);
            code->setTimeStamp(15.0);
        }
        transaction.Checkpoint();
        const unsigned long id = imported->GetUniqueId();
        transaction.Commit();
        return id;
    }

    template <class T>
    uint32_t inOther() const
    {
        return ODM::d_ExtentC<T>(m_other->GetImpl(), false).cardinality();
    }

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

    std::unique_ptr<ODM::DbDatabaseC> m_other;
};

TEST_F(DbApplicationImportTest, TheFilteredApplicationsComeWithWhatTheyLoggedOncePerMemento)
{
    const unsigned long sourceId = storeSource();
    ODM::DbJobImportMementoC memento;
    DbJobC::PrepareImport(memento);
    ODM::DbApplTypeFilterC filter(kImportedType, false);
    // The application, its instrument, two point results, the feature and
    // its result.
    EXPECT_EQ(6u, DbJobC::ImportApplications(m_database.get(), m_other.get(), memento, &filter, false));
    const std::map<std::string, uint32_t> counts = otherCounts();
    EXPECT_EQ(counts, (std::map<std::string, uint32_t>{{"applications", 1},
                                                        {"instruments", 1},
                                                        {"point results", 2},
                                                        {"features", 1},
                                                        {"feature results", 1},
                                                        {"free codes", 0}}));

    ODM::DbTransactionC transaction;
    transaction.Begin(false, true);
    const ODM::DbApplicationRefC source =
        ODM::DbApplicationExtentC(m_database.get(), false).CreateRefForUniqueId(sourceId);
    ODM::DbApplicationRefC copy;
    memento.MapReference(source, copy);
    ASSERT_FALSE(copy.IsNull());
    EXPECT_EQ(kImportedType, copy->GetApplType());
    EXPECT_FALSE(copy->GetInstrumentInfo().IsNull());
    ODM::DbVariantC height;
    ASSERT_NE(nullptr, copy->PeekGenericSettings());
    ASSERT_TRUE(copy->PeekGenericSettings()->GetVariant("height", height));
    EXPECT_EQ(1.5, height.GetDoubleVal());
    EXPECT_EQ(nullptr, copy->PeekGenericResult()) << "an empty block is not copied";
    // The copies of what it logged name the copy.
    EXPECT_TRUE(copy->HasPointResults());
    EXPECT_TRUE(copy->HasFeatureResults());
    ODM::d_IteratorC<ODM::d_RefC<ODM::FeatureResultC>> results;
    copy->GetFeatureResultSet()->GetImpl()->setupIterator(nullptr, results);
    ASSERT_TRUE(results.not_done());
    EXPECT_EQ(std::u16string(u"Fence"), std::u16string(results.get_element()->getFeature()->getFeatureId()));
    transaction.Commit();

    EXPECT_EQ(0u, DbJobC::ImportApplications(m_database.get(), m_other.get(), memento, &filter, false))
        << "the memento maps them all";
    EXPECT_EQ(counts, otherCounts());
    DbJobC::FinishImport(memento);
}

TEST_F(DbApplicationImportTest, Refusals)
{
    (void)storeSource();
    ODM::DbJobImportMementoC memento;
    EXPECT_EQ(20003u, dbErrorOf([&] { (void)DbJobC::ImportApplications(nullptr, m_other.get(), memento, nullptr, false); }));
    EXPECT_EQ(20003u,
              dbErrorOf([&] { (void)DbJobC::ImportApplications(m_database.get(), nullptr, memento, nullptr, false); }));
    EXPECT_EQ(20001u,
              dbErrorOf([&] { (void)DbJobC::ImportApplications(m_database.get(), m_other.get(), memento, nullptr, true); }));
    EXPECT_EQ(0u, otherCounts().at("applications")) << "nothing selected, nothing copied";
}

}  // namespace
