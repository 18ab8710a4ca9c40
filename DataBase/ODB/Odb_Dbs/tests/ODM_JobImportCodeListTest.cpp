// The import of a code list between two real jobs: code groups matched by
// name, code descriptors by shortcut and by code id and intended use
// through the destination's extents, the others copied with their
// attribute descriptors.
#include "ODM_ST4JobFixture.h"

#include "Api/ODM_DbError.h"
#include "ODB/Odb_Ool/ODM_CodeAttributeDescriptor.h"
#include "ODB/Odb_Ool/ODM_CodeDescriptor.h"
#include "ODB/Odb_Ool/ODM_CodeGroup.h"
#include "ODB/Odb_Ool/ODM_Job.h"
#include "ODB/Odb_Ool/ODM_JobImportMemento.h"
#include "ODB/Odb_Ool/ODM_SortCriterion.h"
#include "ODB/Odb_Ool/ODM_Variant.h"
#include "ODB/Odb_Ool/ODM_d_Extent.h"
#include "ODB/Odb_Ool/ODM_d_Transaction.h"
#include "ODB/Odb_Ool/tests/ODM_LockTestSupport.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

// Named: the tests are compiled in batches that share anonymous namespaces.
namespace JobImportCodeListTests {

using ODM::CodeAttributeDescriptorC;
using ODM::CodeDescriptorC;
using ODM::CodeGroupC;
using ODM::JobC;
using ODM::JobImportMementoC;
using ODM::ObjectIdC;
using ODM::d_RefC;

class JobImportCodeListTest : public OdmTest::ST4JobFixture {
protected:
    void SetUp() override
    {
        ST4JobFixture::SetUp();
        ASSERT_TRUE(m_otherConnection.selectStorageType(nullptr));
        m_otherConnection.connect(m_work.c_str());
        m_otherConnection.createDatabase("Other");
        m_other = std::make_unique<ODM::d_DatabaseC>("Other");
        m_other->use_connection(&m_otherConnection);
        m_other->open("Other", ODM::AS_Read_Write);
    }

    void TearDown() override
    {
        m_other.reset();
        ST4JobFixture::TearDown();
    }

    static CodeDescriptorC* descriptor(ODM::d_DatabaseC* job, const char16_t* codeId, int32_t use,
                                       const CodeGroupC* group, uint32_t shortcut)
    {
        auto* made = new (job, "CodeDescriptorC") CodeDescriptorC(codeId);
        made->setIntendedUse(use);
        made->setShortCut(shortcut);
        made->setLastUsageTime(99.0);
        made->setCodeGroup(d_RefC<CodeGroupC>(const_cast<CodeGroupC*>(group)));
        return made;
    }

    // The destination's objects of class T.
    template <class T>
    uint32_t inDestination() const
    {
        ODM::d_TransactionC transaction;
        transaction.begin();
        const uint32_t count = ODM::d_ExtentC<T>(m_other.get(), false).cardinality();
        transaction.abort();
        return count;
    }

    std::map<std::string, uint32_t> destinationCounts() const
    {
        return {{"groups", inDestination<CodeGroupC>()},
                {"descriptors", inDestination<CodeDescriptorC>()},
                {"attributes", inDestination<CodeAttributeDescriptorC>()}};
    }

    ODM::ConnectionC m_otherConnection;
    std::unique_ptr<ODM::d_DatabaseC> m_other;
};

// The destination holds the group "Roads", a descriptor with shortcut 5 and
// "LAMP" for use 1. From the source: "OAK" (shortcut 5) is found and not
// mapped; "LAMP" for use 1 is found and mapped to the destination's;
// "LAMP" for use 2 is copied into the destination's "Roads"; "ELM" is
// copied with its two attribute descriptors into a copy of "Trees". A
// second run copies nothing and finds "OAK" again.
TEST_F(JobImportCodeListTest, TheCodeListIsMatchedByNameShortcutAndCodeOrCopied)
{
    const uint32_t noShortcut = 0x7FFFFFFF;
    {
        ODM::d_TransactionC transaction;
        transaction.begin();
        auto* roads = new (m_other.get(), "CodeGroupC") CodeGroupC(u"Roads");
        descriptor(m_other.get(), u"X1", 0, roads, 5);
        descriptor(m_other.get(), u"LAMP", 1, roads, noShortcut);
        transaction.commit();
    }
    std::map<std::string, ObjectIdC> source;
    {
        ODM::d_TransactionC transaction;
        transaction.begin();
        auto* trees = new (m_database.get(), "CodeGroupC") CodeGroupC(u"Trees");
        auto* roads = new (m_database.get(), "CodeGroupC") CodeGroupC(u"Roads");
        transaction.checkpoint();
        const std::map<std::string, CodeDescriptorC*> made = {
            {"oak", descriptor(m_database.get(), u"OAK", 0, trees, 5)},
            {"lamp1", descriptor(m_database.get(), u"LAMP", 1, roads, noShortcut)},
            {"lamp2", descriptor(m_database.get(), u"LAMP", 2, roads, 7)},
            {"elm", descriptor(m_database.get(), u"ELM", 0, trees, noShortcut)},
        };
        transaction.checkpoint();
        for (const char16_t* name : {u"height", u"girth"}) {
            auto* attribute = new (m_database.get(), "CodeAttributeDescriptorC") CodeAttributeDescriptorC(name);
            attribute->setCodeDescriptor(d_RefC<CodeDescriptorC>(made.at("elm")));
            attribute->setLastUsedValue(ODM::VariantC(ODM::VariantC::VT_Long, 12));
            attribute->modifyCodeAttrDescrStatus(CodeAttributeDescriptorC::SB_LastUsedRequired, 0);
        }
        transaction.checkpoint();
        for (const auto& [name, made] : made) {
            source[name] = made->get_object_id();
        }
        source["trees"] = trees->get_object_id();
        transaction.commit();
    }

    JobImportMementoC memento;
    unsigned long copied = 9;
    unsigned long found = 9;
    EXPECT_EQ(20003u, OdmTest::dbErrorOf([&] {
                  (void)JobC::importCodeDescriptors(nullptr, m_other.get(), memento, copied, found, nullptr);
              }));
    EXPECT_EQ(copied, 0u);
    EXPECT_EQ(found, 0u);

    // "Trees", "LAMP" for use 2, "ELM" and its two attributes. The import
    // finds through the extents' locked calls inside its own transactions:
    // the locks are its own task's, so it never waits for them (a short
    // wait makes a lock that did fail at once rather than hang).
    {
        const OdmTest::ShortStandardWait shortWait(50);
        EXPECT_EQ(JobC::importCodeDescriptors(m_database.get(), m_other.get(), memento, copied, found, nullptr), 5u);
    }
    EXPECT_EQ(copied, 2u);
    EXPECT_EQ(found, 2u);
    const std::map<std::string, uint32_t> counts = destinationCounts();
    EXPECT_EQ(counts, (std::map<std::string, uint32_t>{{"groups", 2}, {"descriptors", 4}, {"attributes", 2}}));

    {
        ODM::d_TransactionC transaction;
        transaction.begin();
        const auto copyOf = [&](const std::string& name) {
            ODM::d_Ref_AnyC copy;
            memento.mapReference(ODM::d_Ref_AnyC(source.at(name)), copy);
            return d_RefC<CodeDescriptorC>(copy);
        };
        EXPECT_TRUE(copyOf("oak").is_null()) << "found by its shortcut: not mapped";
        const d_RefC<CodeDescriptorC> lamp1 = copyOf("lamp1");
        ASSERT_FALSE(lamp1.is_null());
        EXPECT_EQ(lamp1->getShortCut(), noShortcut) << "the destination's own LAMP";
        EXPECT_DOUBLE_EQ(lamp1->getLastUsageTime(), 99.0);
        const d_RefC<CodeDescriptorC> lamp2 = copyOf("lamp2");
        ASSERT_FALSE(lamp2.is_null());
        EXPECT_TRUE(lamp2.get_object_id().get_database_ref() == m_other->get_database_ref());
        EXPECT_EQ(lamp2->getIntendedUse(), 2);
        EXPECT_EQ(lamp2->getShortCut(), 7u);
        EXPECT_DOUBLE_EQ(lamp2->getLastUsageTime(), 0.0);
        EXPECT_EQ(lamp2->getCodeGroup().get_object_id(), lamp1->getCodeGroup().get_object_id())
            << "the destination's Roads stands for the source's";
        const d_RefC<CodeDescriptorC> elm = copyOf("elm");
        ASSERT_FALSE(elm.is_null());
        EXPECT_EQ(std::u16string(elm->getCodeGroup()->getName()), u"Trees");
        ODM::d_Ref_AnyC treesCopy;
        memento.mapReference(ODM::d_Ref_AnyC(source.at("trees")), treesCopy);
        EXPECT_EQ(elm->getCodeGroup().get_object_id(), treesCopy.get_object_id());
        ODM::d_IteratorC<d_RefC<CodeAttributeDescriptorC>> attributes;
        elm->getCodeAttributeDescriptorSet()->setupIterator(nullptr, attributes);
        int attributeCount = 0;
        for (; attributes.not_done(); attributes.advance(), ++attributeCount) {
            const CodeAttributeDescriptorC* attribute = attributes.get_element().get();
            EXPECT_EQ(attribute->getLastUsedValue().getValueType(), ODM::VariantC().getValueType());
            EXPECT_EQ(attribute->getCodeAttrDescrStatus() & CodeAttributeDescriptorC::SB_LastUsedRequired, 0);
        }
        EXPECT_EQ(attributeCount, 2);
        transaction.abort();
    }

    EXPECT_EQ(JobC::importCodeDescriptors(m_database.get(), m_other.get(), memento, copied, found, nullptr), 0u);
    EXPECT_EQ(copied, 0u);
    EXPECT_EQ(found, 1u) << "OAK, never mapped, is found again";
    EXPECT_EQ(destinationCounts(), counts);
}

// The import finds, from its later transactions, in selections of the
// destination made in its first one: a selection outlives the transaction
// it was made in, and a find in it sees the records stored since and walks
// on from there in key order.
TEST_F(JobImportCodeListTest, ASelectionOfAnEarlierTransactionFindsWhatWasStoredSince)
{
    const ODM::d_ExtentC<CodeDescriptorC> extent(m_other.get(), false);
    const ODM::SortCriterionC<CodeDescriptorC> byCodeId(ODM::SO_Ascending, 1);
    const int equalKey = 1;
    ODM::d_IteratorC<d_RefC<CodeDescriptorC>> selection;
    ObjectIdC groupId;
    {
        ODM::d_TransactionC transaction;
        transaction.begin();
        const auto* group = new (m_other.get(), "CodeGroupC") CodeGroupC(u"Trees");
        descriptor(m_other.get(), u"BIRCH", 0, group, 0x7FFFFFFF);
        transaction.checkpoint();
        groupId = group->get_object_id();
        extent.select(nullptr, &byCodeId, selection, nullptr);
        transaction.commit();
    }
    for (const char16_t* added : {u"CEDAR", u"ASH"}) {
        ODM::d_TransactionC transaction;
        transaction.begin();
        const d_RefC<CodeGroupC> trees(groupId);
        descriptor(m_other.get(), added, 0, trees.get(), 0x7FFFFFFF);
        transaction.checkpoint();
        CodeDescriptorC probe(added);
        ASSERT_TRUE(extent.find(selection, &probe, &byCodeId, equalKey));
        EXPECT_EQ(std::u16string(added), std::u16string(selection.get_element()->getCodeId()));
        transaction.commit();
    }
    ODM::d_TransactionC transaction;
    transaction.begin();
    CodeDescriptorC first(u"ASH");
    ASSERT_TRUE(extent.find(selection, &first, &byCodeId, equalKey));
    std::u16string walked;
    for (; selection.not_done(); selection.advance()) {
        walked += std::u16string(selection.get_element()->getCodeId()) + u" ";
    }
    EXPECT_EQ(u"ASH BIRCH CEDAR ", walked);
    transaction.commit();
}

}  // namespace JobImportCodeListTests
