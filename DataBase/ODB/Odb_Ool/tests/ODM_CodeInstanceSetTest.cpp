/*
 * Checks that the code instance set of an owner is selected by owner id and owner type together.
 * The test commits a point with two codes and a free code with one, notes the ids of the codes,
 * and loads both owners again in a second transaction. There it compares the listed ids and the
 * counts with the noted ones. The last part clones the point and uses the storage's call log to
 * show that the set of a transient owner answers without a selection.
 */
#include "ODM_ObjectLayerFixture.h"

#include "ODB/Odb_Ool/ODM_AbstractPoint.h"
#include "ODB/Odb_Ool/ODM_CodeInstance.h"
#include "ODB/Odb_Ool/ODM_CodeInstanceSet.h"
#include "ODB/Odb_Ool/ODM_FreeCode.h"
#include "ODB/Odb_Ool/ODM_d_Transaction.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

namespace {

using namespace ODM;

class CodeInstanceSetTest : public OdmTest::ObjectLayerFixture {
protected:
    void SetUp() override
    {
        ObjectLayerFixture::SetUp();
        // The second transaction reads back what the first one committed, so the storage has to
        // keep the objects of these three classes.
        storage().keepCopiesOf({DCI_AbstractPoint, DCI_FreeCode, DCI_CodeInstance});
    }

    // The unique ids of the code instances a set lists.
    static std::set<uint32_t> listedCodes(const CodeInstanceSetC& set)
    {
        return OdmTest::listedUniqueIds<CodeInstanceC>(set);
    }
    // The owner type travels beside the reference, and the caller must pass the one that fits:
    // setOwner() does not compare the two. The code is created in the database, and the test does
    // not delete it.
    static CodeInstanceC* newCodeOf(d_DatabaseC* database, const d_Ref_AnyC& owner, int32_t ownerType)
    {
        auto* code = new (database, "CodeInstanceC") CodeInstanceC();
        code->setOwner(owner, ownerType);
        return code;
    }
    // The call log keeps growing, so a result means something only as the difference between two
    // readings.
    std::size_t selections() const
    {
        const std::vector<std::string>& calls = const_cast<CodeInstanceSetTest*>(this)->storage().calls();
        return static_cast<std::size_t>(std::count(calls.begin(), calls.end(), "select"));
    }
};

// The first point and the first free code of a job both get unique id 1;
// the owner type keeps their code instances apart.
TEST_F(CodeInstanceSetTest, APointAndAFreeCodeWithOneUniqueIdListOnlyTheirOwnCodes)
{
    std::set<uint32_t> pointCodes;
    std::set<uint32_t> freeCodeCodes;
    {
        d_TransactionC transaction;
        transaction.begin();
        auto* point = new (m_database.get(), "AbstractPointC") AbstractPointC(u"P1");
        auto* freeCode = new (m_database.get(), "FreeCodeC") FreeCodeC();
        CodeInstanceC* first = newCodeOf(m_database.get(), d_RefC<AbstractPointC>(point), CodeInstanceC::COT_AbstractPoint);
        CodeInstanceC* second = newCodeOf(m_database.get(), d_RefC<AbstractPointC>(point), CodeInstanceC::COT_AbstractPoint);
        CodeInstanceC* third = newCodeOf(m_database.get(), d_RefC<FreeCodeC>(freeCode), CodeInstanceC::COT_FreeCode);
        // The ids are read after this checkpoint and before the commit; later the objects are
        // reached by id, not through these pointers.
        transaction.checkpoint();
        // Equal ids are the precondition of the test. With different ids the sets would stay apart
        // even if the owner type were ignored.
        ASSERT_EQ(point->get_unique_id(), 1u);
        ASSERT_EQ(freeCode->get_unique_id(), 1u);
        pointCodes = {first->get_unique_id(), second->get_unique_id()};
        freeCodeCodes = {third->get_unique_id()};
        transaction.commit();
    }

    d_TransactionC transaction;
    transaction.begin();
    AbstractPointC* point = d_RefC<AbstractPointC>(ObjectIdC(m_database->get_database_ref(), DCI_AbstractPoint, 1)).get();
    FreeCodeC* freeCode = d_RefC<FreeCodeC>(ObjectIdC(m_database->get_database_ref(), DCI_FreeCode, 1)).get();
    ASSERT_NE(point, nullptr);
    ASSERT_NE(freeCode, nullptr);
    EXPECT_EQ(listedCodes(*point->getCodeInstanceSet()), pointCodes);
    EXPECT_EQ(listedCodes(*freeCode->getCodeInstanceSet()), freeCodeCodes);
    EXPECT_EQ(point->getCodeInstanceSet()->cardinality(), 2u);
    // This reads the key of the latest selection, so it has to follow the point's cardinality()
    // directly, before another set is asked.
    EXPECT_EQ(storage().lastSortKey(), CodeInstanceSetC::c_countKey);
    EXPECT_EQ(freeCode->getCodeInstanceSet()->cardinality(), 1u);
    EXPECT_FALSE(freeCode->getCodeInstanceSet()->isEmpty()) << "agrees with the count of one";
    EXPECT_EQ(freeCode->getCodeInstanceSet()->getOwnerType(), CodeInstanceC::COT_FreeCode);

    // A copy is an owner of its own: nothing names it yet.
    std::unique_ptr<d_ObjectC> copy(point->clone());
    auto& copiedPoint = static_cast<AbstractPointC&>(*copy);
    EXPECT_EQ(copiedPoint.getCodeInstanceSet()->getOwner(), &copiedPoint);
    // Taken after the selections of the loaded owners; the three questions to the copy's set below
    // must leave the number as it is.
    const std::size_t asked = selections();
    EXPECT_EQ(copiedPoint.getCodeInstanceSet()->cardinality(), 0u);
    EXPECT_TRUE(copiedPoint.getCodeInstanceSet()->isEmpty());
    EXPECT_TRUE(listedCodes(*copiedPoint.getCodeInstanceSet()).empty());
    EXPECT_EQ(selections(), asked) << "an owner outside the job asks no storage";
    transaction.abort();
}

}  // namespace
