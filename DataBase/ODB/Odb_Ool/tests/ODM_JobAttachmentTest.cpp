/*
 * Checks how a job attachment takes, refuses, owns and copies its values, the main one being its
 * result block. The tests start from attachments built over an object id, so they count as stored,
 * and a change shows as the state Modified. Whole attachments are compared through one line of
 * text that holds kind, identifier, path and the value in the block. Where a test itself changes a
 * stored attachment, it does so between begin and abort of a transaction, so nothing is committed.
 */
#include "ODM_LockTestSupport.h"
#include "ODM_ObjectLayerFixture.h"
#include "ODM_SetterLimitCheck.h"

#include "ODB/Odb_Ool/ODM_GenericResult.h"
#include "ODB/Odb_Ool/ODM_JobAttachment.h"
#include "ODB/Odb_Ool/ODM_d_Transaction.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace {

using namespace ODM;
using OdmTest::dbErrorOf;
using KindT = JobAttachmentC::KindT;

class JobAttachmentTest : public OdmTest::ObjectLayerFixture {
protected:
    // The object id is made by hand with number 7, which gives an attachment in state Stored
    // without writing one first. A block passed in belongs to the attachment from then on, so
    // callers hand over a new one and do not delete it.
    std::unique_ptr<JobAttachmentC> storedAttachment(GenericResultC* block = nullptr) const
    {
        return std::make_unique<JobAttachmentC>(ObjectIdC(m_database->get_database_ref(), DCI_JobAttachment, 7),
                                                KindT{1}, u"old", "old/path.txt", block);
    }
};

// The caller owns the returned block until it hands it to an attachment. It has exactly the
// capacity an attachment accepts; one more is refused with 20020.
GenericResultC* attachmentBlockWith(int32_t value)
{
    auto* block = new GenericResultC("result", JobAttachmentC::c_blockCapacity);
    block->setVariant("v", VariantC(VariantC::VT_Long, value));
    return block;
}

// Gives -1 both for no block and for a block without "v", so the tests store positive numbers to
// keep the two apart from a real value.
int32_t attachmentBlockValue(const GenericResultC* block)
{
    VariantC value;
    if (block == nullptr || !block->getVariant("v", value)) {
        return -1;
    }
    return value.getLongVal();
}

// A fresh attachment with block value 1 reads "1 old old/path.txt block 1"; with its block dropped
// it ends in "block -1". The identifier is narrowed unit by unit, which keeps ASCII text only. The
// getters must return readable text even after a setter was given null, as strings are built
// straight from them.
std::string describeAttachment(const JobAttachmentC& attachment)
{
    const std::u16string identifier(attachment.getIdentifier());
    return std::to_string(attachment.getKind()) + " " + std::string(identifier.begin(), identifier.end()) + " " +
           attachment.getFilePath() + " block " + std::to_string(attachmentBlockValue(attachment.peekGenericResult()));
}

// Every setter takes a value at its limit and marks the attachment; beyond
// it the attachment is left unchanged and unmarked.
TEST_F(JobAttachmentTest, SettersTakeTheirLimitAndRefuseOneMore)
{
    struct CaseT {
        const char* name;
        std::function<void(JobAttachmentC&)> atLimit;
        std::function<void(JobAttachmentC&)> overLimit;  // null: no limit
        unsigned long error;
    };
    // 16 units are accepted and 17 refused. The lambdas below hold these strings by reference, so
    // the strings have to outlive the table.
    const std::u16string identifier16(16, u'i');
    const std::u16string identifier17(17, u'i');
    const std::string path240(JobAttachmentC::MAX_FILE_NAME_SIZE, 'p');
    const std::string path241(JobAttachmentC::MAX_FILE_NAME_SIZE + 1, 'p');
    const CaseT cases[] = {
        {"identifier", [&](JobAttachmentC& a) { a.setIdentifier(identifier16.c_str()); },
         [&](JobAttachmentC& a) { a.setIdentifier(identifier17.c_str()); }, 20027},
        {"file path", [&](JobAttachmentC& a) { a.setFilePath(path240.c_str()); },
         [&](JobAttachmentC& a) { a.setFilePath(path241.c_str()); }, 20027},
        {"block", [](JobAttachmentC& a) { a.setGenericResult(attachmentBlockWith(5)); },
         [](JobAttachmentC& a) {
             // This block lives on the stack, which works because the setter refuses it before
             // taking ownership. An attachment that kept it would later delete an object that did
             // not come from new.
             GenericResultC block("big", JobAttachmentC::c_blockCapacity + 1);
             a.setGenericResult(&block);
         },
         20020},
        {"null file path", [](JobAttachmentC& a) { a.setFilePath(nullptr); }, nullptr, 0},
        {"null identifier", [](JobAttachmentC& a) { a.setIdentifier(nullptr); }, nullptr, 0},
        {"kind", [](JobAttachmentC& a) { a.setKind(KindT{INT32_MAX}); }, nullptr, 0},
        {"block dropped", [](JobAttachmentC& a) { a.setGenericResult(nullptr); }, nullptr, 0},
    };
    for (const CaseT& c : cases) {
        // Adapts an action on an attachment to one on the base class that the shared check
        // expects. An empty action must be passed on as null: wrapped in a lambda it would look
        // like a real one, and "no limit" would be lost.
        const auto on = [](const std::function<void(JobAttachmentC&)>& action) -> std::function<void(d_ObjectC&)> {
            if (!action) {
                return nullptr;
            }
            return [action](d_ObjectC& o) { action(dynamic_cast<JobAttachmentC&>(o)); };
        };
        // The factory builds a new attachment on each call, so one action cannot colour the result
        // of another. It starts with block value 1, which makes both the new block (5) and the
        // dropped one (-1) visible in the description.
        OdmTest::expectSetterLimit({c.name,
                                    [this] { return std::unique_ptr<d_ObjectC>(storedAttachment(attachmentBlockWith(1))); },
                                    on(c.atLimit), on(c.overLimit), c.error, "",
                                    [](const d_ObjectC& o) {
                                        return describeAttachment(dynamic_cast<const JobAttachmentC&>(o));
                                    }});
    }
}

TEST_F(JobAttachmentTest, ABlockDeletedFromOutsideLeavesTheAttachmentModifiedWithoutIt)
{
    std::unique_ptr<JobAttachmentC> attachment = storedAttachment(attachmentBlockWith(1));
    d_TransactionC transaction;
    transaction.begin();
    // The attachment has to learn that its block is gone; otherwise it would keep a dangling
    // pointer and delete the block a second time in its destructor.
    delete attachment->peekGenericResult();
    EXPECT_EQ(attachment->peekGenericResult(), nullptr);
    EXPECT_EQ(attachment->get_state(), d_ObjectC::Modified);
    transaction.abort();
}

// The block is made once, on demand, with the attachment's capacity; a
// change inside it marks the attachment, handing back the same block does
// not.
TEST_F(JobAttachmentTest, TheBlockIsMadeOnceAndItsChangesMarkTheAttachment)
{
    std::unique_ptr<JobAttachmentC> attachment = storedAttachment();
    EXPECT_EQ(attachment->peekGenericResult(), nullptr);
    d_TransactionC transaction;
    transaction.begin();
    GenericResultC* block = attachment->getGenericResult("first");
    // The type counts only for the call that makes the block: "second" finds one there and its
    // type stays "first".
    EXPECT_EQ(attachment->getGenericResult("second"), block);
    EXPECT_STREQ(block->getResultType(), "first");
    EXPECT_EQ(block->getCapacity(), JobAttachmentC::c_blockCapacity);
    EXPECT_EQ(attachment->get_state(), d_ObjectC::Modified);

    // Making the block has already marked the attachment. Without this reset, the Stored check
    // below could not tell whether handing back the same block marks it.
    attachment->mark_clean();
    attachment->setGenericResult(block);
    EXPECT_EQ(attachment->peekGenericResult(), block);
    EXPECT_EQ(attachment->get_state(), d_ObjectC::Stored) << "the same block changes nothing";
    block->setVariant("v", VariantC(VariantC::VT_Long, 3));
    EXPECT_EQ(attachment->get_state(), d_ObjectC::Modified) << "else a change of the block alone is never written";
    transaction.abort();
}

// Copies and assignments hold blocks of their own.
TEST_F(JobAttachmentTest, CopiesHoldBlocksOfTheirOwn)
{
    std::unique_ptr<JobAttachmentC> source = storedAttachment(attachmentBlockWith(1));
    std::unique_ptr<d_ObjectC> clone(source->clone());
    auto& copy = dynamic_cast<JobAttachmentC&>(*clone);
    EXPECT_TRUE(copy.get_object_id().is_transient());
    EXPECT_EQ(describeAttachment(copy), describeAttachment(*source));
    // Stops here if both share one block, or if neither has one, before the next line writes
    // through the copy's pointer.
    ASSERT_NE(copy.peekGenericResult(), source->peekGenericResult());
    copy.peekGenericResult()->setVariant("v", VariantC(VariantC::VT_Long, 2));
    EXPECT_EQ(attachmentBlockValue(source->peekGenericResult()), 1);

    // Differs from the copy in kind, identifier, path and block, so equal descriptions after the
    // assignment can only come from the assignment. Both then read "1 old old/path.txt block 2",
    // while the target keeps its own id 8.
    JobAttachmentC target(ObjectIdC(m_database->get_database_ref(), DCI_JobAttachment, 8), KindT{2}, u"t", nullptr,
                          attachmentBlockWith(9));
    d_TransactionC transaction;
    transaction.begin();
    target = copy;
    EXPECT_EQ(describeAttachment(target), describeAttachment(copy));
    EXPECT_NE(target.peekGenericResult(), copy.peekGenericResult());
    EXPECT_EQ(target.get_object_id().get_unique_id(), 8u);
    EXPECT_EQ(target.get_state(), d_ObjectC::Modified) << "else the assigned values are never written";
    // An assignment must also take over the absence of a block: the target loses the one with
    // value 2 instead of keeping it.
    copy.setGenericResult(nullptr);
    target = copy;
    EXPECT_EQ(target.peekGenericResult(), nullptr);
    transaction.abort();
}

// Loading treats the two overlong values differently. An identifier of 17 units raises 20027,
// whereas a path of 300 characters is cut to MAX_FILE_NAME_SIZE, although setFilePath refuses such
// a path. The cut does not mark the attachment, which stays Stored.
TEST_F(JobAttachmentTest, LoadingChecksTheIdentifierAndCutsThePath)
{
    const std::u16string identifier17(17, u'i');
    const ObjectIdC id(m_database->get_database_ref(), DCI_JobAttachment, 7);
    // The block exists before the constructor runs. When a constructor throws, the destructor of
    // its object is not run, so the constructor itself has to free the block.
    EXPECT_EQ(dbErrorOf([&] { JobAttachmentC a(id, KindT{1}, identifier17.c_str(), "p", attachmentBlockWith(1)); }),
              20027u)
        << "the block handed over is freed as well (the leak check tells)";
    const std::string path(300, 'p');
    const JobAttachmentC loaded(id, KindT{1}, u"id", path.c_str(), nullptr);
    EXPECT_EQ(std::string(loaded.getFilePath()), path.substr(0, JobAttachmentC::MAX_FILE_NAME_SIZE));
    EXPECT_EQ(loaded.get_state(), d_ObjectC::Stored);
}

}  // namespace
