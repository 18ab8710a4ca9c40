/*
 * Checks the contract between a generic result block and the persistent object that owns it.
 * BlockOwnerC is a small owner that observes its block: the block's first change marks the owner
 * modified, and the block's destruction clears the owner's pointer. Cleaning the owner also cleans
 * the block, which arms the next notification. The tests drive this through stores that succeed,
 * stores that are refused, a copy into another database and an outside delete of the block.
 */
#include "ODM_BlobTestSupport.h"
#include "ODM_LockTestSupport.h"
#include "ODM_ObjectLayerFixture.h"

#include "ODB/Odb_Ool/ODM_GenericResult.h"
#include "ODB/Odb_Ool/ODM_GenericResultObserver.h"
#include "ODB/Odb_Ool/ODM_PersistentObject.h"
#include "ODB/Odb_Ool/ODM_d_Transaction.h"

#include <gtest/gtest.h>

#include <memory>

namespace OdmTest {
class BlockOwnerC;
}

// This specialization must be visible before PersistentObjectT<BlockOwnerC> is instantiated as a
// base class, which is why the class is declared ahead of it. The test class uses the existing id
// DCI_JobAttachment.
template <>
struct ODM::DomainClassOfT<OdmTest::BlockOwnerC> {
    static constexpr DomainClassIDEnumT value = DCI_JobAttachment;
};

namespace OdmTest {

// A persistent class that keeps one generic result block the way owners
// do: made on first demand with itself as observer, copied deep, cleaned
// with the owner, its references checked when the owner's are.
class BlockOwnerC : public ODM::PersistentObjectT<BlockOwnerC>, public ODM::GenericResultObserverI {
public:
    BlockOwnerC() = default;
    explicit BlockOwnerC(const ODM::ObjectIdC& storedId) : PersistentObjectT(storedId) {}
    BlockOwnerC(const BlockOwnerC& other) : PersistentObjectT(other)
    {
        if (other.m_block != nullptr) {
            m_block = new ODM::GenericResultC(*other.m_block);
            // A copied block comes without an observer, so it has to be tied to the new owner.
            // Without this line changes in the copy would mark nobody.
            m_block->setObserver(this);
        }
    }
    BlockOwnerC& operator=(const BlockOwnerC&) = delete;
    ~BlockOwnerC() override
    {
        // Runs while the block still exists. In the other order the owned parts would be gone by
        // the time the image is recorded.
        record_before_image();
        release_owned_parts();
    }

    ODM::GenericResultC* getBlock(const char* name)
    {
        if (m_block == nullptr) {
            // Marking comes before the block is made, so if marking throws, the owner is left
            // without a new block.
            mark_modified();
            m_block = new ODM::GenericResultC(name, ODM::GenericResultC::kDefaultCapacity);
            m_block->setObserver(this);
        }
        return m_block;
    }
    ODM::GenericResultC* peekBlock() const { return m_block; }

    void genericResultChanged(int kind, ODM::GenericResultC* block) override
    {
        if (kind == GR_Modified) {
            mark_modified();
        } else if (kind == GR_Destroyed && block == m_block) {
            // Only the owner's own block clears the pointer. Another block observed by this
            // object, like "small" in a test below, may end without touching m_block, while a
            // GR_Modified from any observed block marks the owner.
            m_block = nullptr;
        }
    }
    void release_owned_parts() override
    {
        if (m_block != nullptr) {
            // Unhooked before the delete, so that the block's destructor does not call back into
            // an owner that is just letting go of it.
            m_block->setObserver(nullptr);
            delete m_block;
            m_block = nullptr;
        }
    }
    void mark_clean() override
    {
        // A block tells its observer only of the first change after it was clean. Were it left
        // modified here, the next setVariant would go unreported and the owner would stay Stored
        // despite the change.
        if (m_block != nullptr) {
            m_block->clearModified();
        }
        PersistentObjectT::mark_clean();
    }
    bool sync_references() override
    {
        if (m_block != nullptr) {
            // Throws when the block is bound to another database than the one in the owner's id,
            // so the return below is reached only when the references fit.
            m_block->checkReferences(get_object_id());
        }
        return true;
    }

private:
    // Owned by this object, yet it may be deleted from outside. The GR_Destroyed call then sets it
    // to null, which prevents a second delete.
    ODM::GenericResultC* m_block = nullptr;
};

namespace {

class GenericResultOwnerTest : public ObjectLayerFixture {
protected:
    ODM::ObjectIdC ownerId(uint32_t uniqueId) const
    {
        return ODM::ObjectIdC(m_database->get_database_ref(), BlockOwnerC::c_classId, uniqueId);
    }
    ODM::VariantC pointIn(const ODM::DatabaseRefC& database, uint32_t uniqueId) const
    {
        ODM::VariantC value;
        value.setTechPointRefVal(referenceById(database, ODM::DCI_TechnicalPoint, uniqueId));
        return value;
    }
};

} // namespace

TEST_F(GenericResultOwnerTest, FirstChangeOfACleanBlockMarksItsOwner)
{
    BlockOwnerC stored(ownerId(3));
    ODM::d_TransactionC transaction;
    transaction.begin();
    ODM::GenericResultC* block = stored.getBlock("settings");
    EXPECT_EQ(stored.get_state(), ODM::d_ObjectC::Modified) << "a new block is a change of its owner";
    stored.mark_clean();
    EXPECT_FALSE(block->isModified());

    block->setVariant("a", ODM::VariantC(ODM::VariantC::VT_Long, 1));
    EXPECT_EQ(stored.get_state(), ODM::d_ObjectC::Modified);
    EXPECT_TRUE(block->isModified());
    EXPECT_EQ(stored.getBlock("other"), block) << "an existing block is kept, name and all";
    EXPECT_STREQ(block->getResultType(), "settings");
    transaction.abort();
}

TEST_F(GenericResultOwnerTest, RefusedStoreLeavesTheOwnerUnmarked)
{
    BlockOwnerC stored(ownerId(3));
    ODM::d_TransactionC transaction;
    transaction.begin();
    ODM::GenericResultC* block = stored.getBlock("");
    // Making the block has marked the owner, so it is cleaned before the refused stores. Only then
    // does Stored at the end prove anything.
    stored.mark_clean();
    EXPECT_EQ(dbErrorOf([&] { block->setVariant("abcdefghijklmnopq", ODM::VariantC(ODM::VariantC::VT_Long, 1)); }),
              20027u);
    // A capacity of 5 holds just the header of an unnamed block. The pair "a" would need 9 more
    // bytes, so the store fails on size.
    ODM::GenericResultC small(nullptr, 5);
    small.setObserver(&stored);
    EXPECT_EQ(dbErrorOf([&] { small.setVariant("a", ODM::VariantC(ODM::VariantC::VT_Long, 1)); }), 20020u);
    small.setObserver(nullptr);
    EXPECT_EQ(stored.get_state(), ODM::d_ObjectC::Stored);
    transaction.abort();
}

TEST_F(GenericResultOwnerTest, ReferenceValueOfAnotherJobIsRefusedWhenTheOwnerIsSynced)
{
    // This owner is in no database. Its block is bound to the first database by the reference
    // value stored in it, and both copies below carry that binding along.
    BlockOwnerC transient;
    ODM::GenericResultC* block = transient.getBlock("result");
    block->setVariant("point", pointIn(m_database->get_database_ref(), 12));

    ODM::ConnectionC otherConnection;
    ASSERT_TRUE(otherConnection.selectStorageType(MemoryStorageFactoryC::c_name));
    otherConnection.connect("m:\\owner");
    auto other = std::make_unique<ODM::d_DatabaseC>("owner");
    other->use_connection(&otherConnection);
    other->open("owner", ODM::AS_Read_Write);

    ODM::d_TransactionC transaction;
    transaction.begin();
    // The placement arguments put the copy into the given database, so it gets an object id there.
    // Here that database is also the block's, and the check passes.
    auto* here = new (m_database.get(), "BlockOwnerC") BlockOwnerC(transient);
    here->sync_references();
    // A copy of the owner in another job would write unique id 12 of the
    // first job into its record, where it names another point.
    auto* elsewhere = new (other.get(), "BlockOwnerC") BlockOwnerC(transient);
    EXPECT_EQ(dbErrorOf([&] { elsewhere->sync_references(); }), 20015u);
    EXPECT_TRUE(elsewhere->peekBlock()->isEqual(*block)) << "the value is kept, not dropped";
    transaction.abort();
    // The database uses otherConnection and is therefore destroyed before it.
    other.reset();
}

TEST_F(GenericResultOwnerTest, DeletingTheBlockLeavesItsOwnerWithoutOne)
{
    BlockOwnerC owner;
    ODM::GenericResultC* block = owner.getBlock("x");
    delete block;
    EXPECT_EQ(owner.peekBlock(), nullptr);
}

} // namespace OdmTest
