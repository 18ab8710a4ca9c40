/*
 * Makes an object through the case's `makeIn`, copies it into the other database and into its own,
 * clones it, and compares the references of all three with the original's, position by position.
 * The work is done in one transaction, which ends with an abort.
 */
#include "ODM_CrossJobCopyCheck.h"

#include "ODB/Odb_Ool/ODM_d_Transaction.h"

#include <gtest/gtest.h>

#include <memory>

namespace OdmTest {

void expectCrossJobCopy(const CrossJobCopyCaseT& copy, ODM::d_DatabaseC& first, ODM::d_DatabaseC& second)
{
    SCOPED_TRACE(copy.name);
    ODM::d_TransactionC transaction;
    transaction.begin();
    ODM::d_ObjectC* original = copy.makeIn(&first);
    const std::vector<ODM::d_Ref_AnyC> held = copy.references(*original);
    for (const ODM::d_Ref_AnyC& reference : held) {
        ASSERT_FALSE(reference.is_null());
    }
    const ODM::d_ObjectC* there = copy.copyInto(&second, *original);
    const ODM::d_ObjectC* alongside = copy.copyInto(&first, *original);
    // Only the clone is owned here; this function deletes neither the original nor the two copies.
    const std::unique_ptr<ODM::d_ObjectC> clone(original->clone());

    const std::vector<ODM::d_Ref_AnyC> cleared = copy.references(*there);
    const std::vector<ODM::d_Ref_AnyC> kept = copy.references(*alongside);
    const std::vector<ODM::d_Ref_AnyC> cloned = copy.references(*clone);
    // The loop indexes all four lists by the size of `held`, so a shorter list must end the
    // function first.
    ASSERT_EQ(cleared.size(), held.size());
    ASSERT_EQ(kept.size(), held.size());
    ASSERT_EQ(cloned.size(), held.size());
    for (std::size_t i = 0; i < held.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(cleared[i].is_null()) << "cleared in the other job";
        EXPECT_EQ(kept[i].get_object_id(), held[i].get_object_id());
        EXPECT_EQ(cloned[i].get_object_id(), held[i].get_object_id());
    }
    if (copy.values) {
        EXPECT_EQ(copy.values(*there), copy.values(*original)) << "the values are copied";
    }
    EXPECT_EQ(there->get_object_id().get_database_ref(), second.get_database_ref());
    EXPECT_TRUE(clone->get_object_id().is_transient());
    transaction.abort();
}

} // namespace OdmTest
