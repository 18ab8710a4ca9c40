// Ids read by reference from a real job: a feature's id and a copy of it, a
// point's id and whether it is usable; null references, a point gone from
// the job and an unusable point.
#include "REF_Util.h"

#include "StoRefLineJob.h"

#include "Api/ODM_DbFeature.h"
#include "Api/ODM_DbFeatureExtent.h"
#include "Api/ODM_DbFeatureIterator.h"
#include "Api/ODM_DbTechnicalPoint.h"
#include "appframe/ABL_TransactionManager.h"

#include <gtest/gtest.h>

#include <memory>

namespace RefUtilTests {

class RefUtilTest : public StoRefLine::JobFixture {
protected:
    // The reference of the feature named `name`; null when the job has none.
    ODM::DbFeatureRefC FeatureRef(const char16_t* name)
    {
        ABL::TransactionManagerC transaction;
        transaction.Begin(false, true);
        ODM::DbFeatureIteratorC all;
        ODM::DbFeatureExtentC(m_database, true).Select(nullptr, nullptr, all, nullptr);
        ODM::DbFeatureRefC element;
        while (all.Next(element)) {
            if (std::u16string(element->GetFeatureId()) == name) {
                transaction.Commit();
                return element;
            }
        }
        transaction.Commit();
        return {};
    }
};

TEST_F(RefUtilTest, FeatureIdAndCopy)
{
    addFeature(u"Kerb", 4);
    addFeature(u"Bend", 5);
    const ODM::DbFeatureRefC bend = FeatureRef(u"Bend");
    ASSERT_FALSE(bend.IsNull());
    EXPECT_EQ(REF::GetFeatureIdText(bend), StringC(u"Bend"));
    EXPECT_TRUE(REF::GetFeatureIdText(ODM::DbFeatureRefC()).IsEmpty());

    std::unique_ptr<ODM::DbFeatureC> copy(REF::GetFeatureOfRef(FeatureRef(u"Kerb")));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(std::u16string(copy->GetFeatureId()), u"Kerb");
    EXPECT_EQ(copy->GetFeatureType(), 4);
    EXPECT_EQ(REF::GetFeatureOfRef(ODM::DbRefAnyC()), nullptr);
}

TEST_F(RefUtilTest, PointIdAndUsability)
{
    const ODM::DbTechnicalPointRefC start = addPoint(u"S1", StoRefLine::gridAt(2000.0, 1000.0, 100.0));
    const ODM::DbTechnicalPointRefC gone = addPoint(u"G1", StoRefLine::gridAt(2010.0, 1000.0, 100.0));
    StringC id(u"old");
    EXPECT_TRUE(REF::GetPointIdOfTechPoint(id, start));
    EXPECT_EQ(id, StringC(u"S1"));

    EXPECT_FALSE(REF::GetPointIdOfTechPoint(id, ODM::DbTechnicalPointRefC()));
    EXPECT_TRUE(id.IsEmpty()) << "emptied first";

    {
        ABL::TransactionManagerC transaction;
        transaction.Begin(true, false);
        point(u"G1").DeleteObject();
        transaction.Commit();
    }
    id = StringC(u"old");
    EXPECT_FALSE(REF::GetPointIdOfTechPoint(id, gone));
    EXPECT_TRUE(id.IsEmpty()) << "a point gone from the job has no id";
}

} // namespace RefUtilTests
