/*
 * Checks feature results, the filters on them and the set that lists the results of one
 * application. A result is built as if loaded from the storage, and the tests then watch its state
 * move between stored and modified as its values or its block change. The filters only hold
 * parameters. The set joins its owner's parent filter with the caller's filter and passes both to
 * the storage, which records what it was handed. Changes to loaded objects run in a transaction
 * that is aborted at the end.
 */
#include "ODM_LockTestSupport.h"
#include "ODM_ObjectLayerFixture.h"

#include "ODB/Odb_Ool/ODM_FeatureResult.h"
#include "ODB/Odb_Ool/ODM_FeatureResultFilters.h"
#include "ODB/Odb_Ool/ODM_FeatureResultSet.h"
#include "ODB/Odb_Ool/ODM_GenericResult.h"
#include "ODB/Odb_Ool/ODM_d_Transaction.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using namespace ODM;
using OdmTest::dbErrorOf;
using FeatureResultFilterListC = FilterListC<FeatureResultC, FT_FeatureResultList>;

class FeatureResultTest : public OdmTest::ObjectLayerFixture {
protected:
    ObjectIdC inJob(DomainClassIDEnumT classId, uint32_t uniqueId) const
    {
        return ObjectIdC(m_database->get_database_ref(), classId, uniqueId);
    }
    // Uses the constructor that takes an object id, which yields an object in state Stored. The
    // numbers are all different where they could be mixed up: result 4, sequence 2, feature 5,
    // application 6. A block passed in goes over to the result, so callers do not delete it.
    std::unique_ptr<FeatureResultC> loadedResult(const char* roleName, GenericResultC* block = nullptr) const
    {
        return std::make_unique<FeatureResultC>(inJob(DCI_FeatureResult, 4), roleName, 2, block, 0x1,
                                                d_RefC<FeatureC>(inJob(DCI_Feature, 5)),
                                                d_RefC<ApplicationC>(inJob(DCI_Application, 6)), 7.5);
    }
};

TEST_F(FeatureResultTest, ALoadedResultHoldsItsValuesAndStaysClean)
{
    const std::unique_ptr<FeatureResultC> result = loadedResult("stake", new GenericResultC("values", 15000));
    EXPECT_STREQ(result->getRoleName(), "stake");
    EXPECT_EQ(result->getSequenceNumber(), 2u);
    EXPECT_EQ(result->getFeatureResultFlag(), 0x1u);
    EXPECT_EQ(result->getFeature().get_object_id(), inJob(DCI_Feature, 5));
    EXPECT_EQ(result->getApplication().get_object_id(), inJob(DCI_Application, 6));
    EXPECT_EQ(result->getTimeStamp(), 7.5);
    // The block is read with the peeking getter because the other one makes a block when there is
    // none and marks the result as modified, which would spoil the state check below.
    ASSERT_NE(result->peekGenericFeatureResData(), nullptr);
    EXPECT_EQ(result->get_state(), d_ObjectC::Stored);

    // The loading constructor applies the same limit as the setter: 17 characters are one too
    // many. A null name is not an error and is read back as the empty string.
    EXPECT_EQ(dbErrorOf([&] { (void)loadedResult(std::string(17, 'r').c_str()); }), 20027u);
    EXPECT_STREQ(loadedResult(nullptr)->getRoleName(), "");
}

// The role name message names the attribute and its limit; a null name is
// the empty name and is stored like any other.
TEST_F(FeatureResultTest, RoleNameLimitAndNull)
{
    const std::unique_ptr<FeatureResultC> result = loadedResult("stake");
    d_TransactionC transaction;
    transaction.begin();
    std::string message;
    // The refused call comes first, while the name is still the loaded one. The message is
    // compared with its line breaks, so a change in wording or layout fails here.
    EXPECT_EQ(dbErrorOf([&] { result->setRoleName(std::string(17, 'r').c_str()); }, &message), 20027u);
    EXPECT_NE(message.find("FeatureResultC::setRoleName()\nString attribute 'm_strRoleName' has max size "
                           "'MAX_ROLE_ID_SIZE'\n"),
              std::string::npos);
    result->setRoleName(nullptr);
    EXPECT_STREQ(result->getRoleName(), "");
    EXPECT_EQ(result->get_state(), d_ObjectC::Modified);
    transaction.abort();
}

// A block made on demand has 15000 bytes and is made once; one deleted from
// outside leaves the result modified without it.
TEST_F(FeatureResultTest, TheBlockIsMadeOnceAndForgottenWhenDeleted)
{
    const std::unique_ptr<FeatureResultC> result = loadedResult("stake");
    d_TransactionC transaction;
    transaction.begin();
    GenericResultC* block = result->getGenericFeatureResData("first");
    // The name given to the second call has no effect, because a block already exists and is
    // returned as it is.
    EXPECT_EQ(result->getGenericFeatureResData("second"), block);
    EXPECT_EQ(block->getCapacity(), FeatureResultC::c_blockCapacity);
    EXPECT_EQ(result->get_state(), d_ObjectC::Modified);
    // Puts the state back to clean. Without this the result would still be modified from making
    // the block, and the next check would pass whatever the block does.
    result->mark_clean();
    block->setVariant("v", VariantC(VariantC::VT_Long, 1));
    EXPECT_EQ(result->get_state(), d_ObjectC::Modified) << "a change of the block marks its result";
    result->mark_clean();
    // The result must learn of the deletion and drop its pointer, or it would go on using freed
    // memory. The peeking getter is used afterwards because the other one would make a new block
    // at once.
    delete block;
    EXPECT_EQ(result->peekGenericFeatureResData(), nullptr);
    EXPECT_EQ(result->get_state(), d_ObjectC::Modified);
    transaction.abort();
}

// A clone and an assignment both give the target a block of its own, equal in content but
// separate, so that neither object depends on the lifetime of the other.
TEST_F(FeatureResultTest, CopiesAndAssignmentTakeEveryValue)
{
    auto* values = new GenericResultC("values", 15000);
    values->setVariant("v", VariantC(VariantC::VT_Long, 3));
    const std::unique_ptr<FeatureResultC> source = loadedResult("stake", values);
    std::unique_ptr<d_ObjectC> clone(source->clone());
    const auto& copy = dynamic_cast<const FeatureResultC&>(*clone);
    EXPECT_STREQ(copy.getRoleName(), "stake");
    EXPECT_EQ(copy.getFeature().get_object_id(), inJob(DCI_Feature, 5));
    ASSERT_NE(copy.peekGenericFeatureResData(), nullptr);
    EXPECT_NE(copy.peekGenericFeatureResData(), source->peekGenericFeatureResData()) << "copied deep";
    EXPECT_TRUE(copy.peekGenericFeatureResData()->isEqual(*source->peekGenericFeatureResData()));

    FeatureResultC target;
    // A value that differs from the source's 2, so that the assignment has something visible to
    // overwrite.
    target.setSequenceNumber(9);
    target = *source;
    EXPECT_EQ(target.getSequenceNumber(), 2u);
    EXPECT_EQ(target.getTimeStamp(), 7.5);
    EXPECT_EQ(target.getFeatureResultFlag(), 0x1u);
    EXPECT_EQ(target.getApplication().get_object_id(), inJob(DCI_Application, 6));
    ASSERT_NE(target.peekGenericFeatureResData(), nullptr);
    EXPECT_TRUE(target.peekGenericFeatureResData()->isEqual(*source->peekGenericFeatureResData()));
}

// All three filters carry what the storage maps: their own test answers
// false for every result.
TEST_F(FeatureResultTest, FiltersHoldTheirParameters)
{
    // A name of exactly 16 characters is the longest one accepted. It also serves as the old value
    // that must survive the two refused setters.
    FeatureResRolenameFilterC role(std::string(16, 'r').c_str());
    EXPECT_EQ(role.getFilterType(), FT_FeatureResRolename);
    EXPECT_EQ(dbErrorOf([&] { role.setRoleName(std::string(17, 'x').c_str()); }), 20027u);
    // The filter refuses null, whereas the role name setter of a result takes it as the empty
    // name. An empty string is accepted by the filter, as shown below.
    EXPECT_EQ(dbErrorOf([&] { role.setRoleName(nullptr); }), 20003u);
    EXPECT_EQ(std::string(role.getRolename()), std::string(16, 'r')) << "a refused name changes nothing";
    role.setRoleName("");
    EXPECT_STREQ(role.getRolename(), "");
    EXPECT_EQ(dbErrorOf([] { FeatureResRolenameFilterC tooLong(std::string(17, 'r').c_str()); }), 20027u);
    EXPECT_EQ(dbErrorOf([] { FeatureResRolenameFilterC none(nullptr); }), 20003u);

    FeatureResStatusFilterC status(0x3, 0);
    status.setNegativeMask(0x4);
    EXPECT_EQ(status.getPositiveMask(), 0x3u);
    EXPECT_EQ(status.getNegativeMask(), 0x4u) << "an unknown bit is refused by the storage, not here";
    EXPECT_EQ(status.getFilterType(), FT_FeatureResStatus);

    // The braces matter: with round brackets the line would declare a function named parent
    // instead of a variable. A null reference is a valid parent and stays null.
    FeatureResParentFilterC parent{d_RefC<ApplicationC>()};
    EXPECT_TRUE(parent.getParent().is_null());
    parent.setParent(d_RefC<ApplicationC>(inJob(DCI_Application, 6)));
    EXPECT_EQ(parent.getParent().get_object_id(), inJob(DCI_Application, 6));
    EXPECT_EQ(parent.getFilterType(), FT_FeatureResParent);

    const std::unique_ptr<FeatureResultC> result = loadedResult("stake");
    // The parent filter names application 6, the very application of this result, and still
    // answers false, so the answer does not depend on whether the parameters fit.
    for (const FilterC<FeatureResultC>* filter :
         std::vector<const FilterC<FeatureResultC>*>{&role, &status, &parent}) {
        SCOPED_TRACE(filter->getFilterType());
        EXPECT_FALSE(filter->meets_condition(result.get()));
        const std::unique_ptr<AnyFilterC> copy(filter->clone());
        EXPECT_EQ(copy->getFilterType(), filter->getFilterType());
        EXPECT_FALSE(filter->isSpatialFilter());
    }
    // The clone is taken while the name is empty. Renaming the original to another value must not
    // reach it.
    const std::unique_ptr<AnyFilterC> roleCopy(role.clone());
    role.setRoleName("other");
    EXPECT_STREQ(dynamic_cast<const FeatureResRolenameFilterC&>(*roleCopy).getRolename(), "");
}

// The set of an application that is not stored is empty without a storage
// call, whatever filter is given.
TEST_F(FeatureResultTest, TheSetOfATransientApplicationIsEmpty)
{
    // Made without an object id, so this owner counts as not stored and there is nothing the
    // storage could be asked for.
    OdmTest::MemoryRecordC application(0);
    const FeatureResultSetC set(&application);
    // Taken before the transaction begins and compared after it is aborted, so the check covers
    // all that happens in between.
    const std::size_t callsBefore = storage().calls().size();
    d_TransactionC transaction;
    transaction.begin();
    FeatureResParentFilterC parent{d_RefC<ApplicationC>()};
    EXPECT_EQ(set.cardinality(), 0u);
    EXPECT_TRUE(set.isEmpty());
    EXPECT_EQ(set.count(&parent), 0u);
    d_IteratorC<d_RefC<FeatureResultC>> iterator;
    set.select(&parent, nullptr, iterator);
    EXPECT_FALSE(iterator.not_done());
    transaction.abort();
    EXPECT_EQ(storage().calls().size(), callsBefore);
}

// A stored application's set hands the storage its parent filter and the
// caller's filter in one list, by sort key 1 unless the caller sorts; a
// caller's filter that names a parent of its own is refused.
TEST_F(FeatureResultTest, TheSetHandsTheStorageItsParentAndTheCallersFilter)
{
    storage().keepCopiesOf({DCI_FeatureResult});
    // Yields a real id for the owner. The record built from it below is therefore a stored one,
    // the opposite of the owner in the test before.
    const std::vector<ObjectIdC> ids = storeRecords({0});
    d_TransactionC transaction;
    transaction.begin();
    const OdmTest::MemoryRecordC application(ids[0], 0);
    const FeatureResultSetC set(const_cast<OdmTest::MemoryRecordC*>(&application));

    // The members of the list the storage was handed, as (type, detail).
    auto handed = [&]() {
        std::vector<std::pair<int32_t, std::string>> members;
        const auto* list = dynamic_cast<const FeatureResultFilterListC*>(storage().lastCopiesFilter());
        if (list == nullptr) {
            return members;
        }
        for (const AnyFilterC* member : list->members().getMembers()) {
            std::string detail;
            if (const auto* parent = dynamic_cast<const FeatureResParentFilterC*>(member)) {
                detail = std::to_string(parent->getParent().get_object_id().get_unique_id());
            } else if (const auto* role = dynamic_cast<const FeatureResRolenameFilterC*>(member)) {
                detail = role->getRolename();
            }
            members.emplace_back(member->getFilterType(), detail);
        }
        return members;
    };
    const std::string owner = std::to_string(ids[0].get_unique_id());

    FeatureResRolenameFilterC role("stake");
    d_IteratorC<d_RefC<FeatureResultC>> iterator;
    set.select(&role, nullptr, iterator);
    EXPECT_EQ(storage().calls().back(), "select");
    EXPECT_EQ(storage().lastSortKey(), FeatureResultSetC::c_countKey);
    // The comparison fixes the order too: the set's own parent filter comes first, the caller's
    // filter second.
    EXPECT_EQ(handed(), (std::vector<std::pair<int32_t, std::string>>{{FT_FeatureResParent, owner},
                                                                       {FT_FeatureResRolename, "stake"}}));
    const SortCriterionC<FeatureResultC> callersOrder(SO_Descending, 2);
    // Without a caller's filter the storage still gets a list, now with the parent as its only
    // member. The caller's key 2 replaces the default key.
    set.select(nullptr, &callersOrder, iterator);
    EXPECT_EQ(storage().lastSortKey(), 2);
    EXPECT_EQ(handed(), (std::vector<std::pair<int32_t, std::string>>{{FT_FeatureResParent, owner}}));

    // No result was written, so the count is 0. What matters is the call, the key and the two
    // members handed over.
    EXPECT_EQ(set.count(&role), 0u);
    EXPECT_EQ(storage().calls().back(), "count");
    EXPECT_EQ(storage().lastSortKey(), FeatureResultSetC::c_countKey);
    EXPECT_EQ(handed().size(), 2u);
    EXPECT_EQ(set.cardinality(), 0u);
    EXPECT_EQ(storage().lastSortKey(), FeatureResultSetC::c_countKey);

    FeatureResParentFilterC foreignParent{d_RefC<ApplicationC>(inJob(DCI_Application, 99))};
    // Holds the foreign parent behind a harmless role filter, so the set has to look inside a list
    // and not just at the type of the filter it is given.
    FeatureResultFilterListC holdingParent(false);
    holdingParent.appendFilter(&role);
    holdingParent.appendFilter(&foreignParent);
    const std::size_t callsBefore = storage().calls().size();
    EXPECT_EQ(dbErrorOf([&] { set.select(&foreignParent, nullptr, iterator); }), 20023u);
    EXPECT_EQ(dbErrorOf([&] { (void)set.count(&holdingParent); }), 20023u);
    EXPECT_EQ(storage().calls().size(), callsBefore) << "refused before the storage is asked";
    transaction.abort();
}

}  // namespace
