/*
 * Checks code attribute descriptors, the attribute instances that refer to them, and the filters
 * and searches that pick them out. A descriptor collects a default, a last used value, range ends
 * and a choice list; status bits say which of them are required, and an instance is judged against
 * that state. The same values travel through a keyed container when a descriptor is loaded or
 * stored. Tests that need object ids or a transaction run on a fixture with two jobs, so that
 * equal unique ids in different databases can be told apart.
 */
#include "ODM_LockTestSupport.h"
#include "ODM_ObjectLayerFixture.h"

#include "ODB/Odb_Ool/ODM_CodeAttributeDescriptor.h"
#include "ODB/Odb_Ool/ODM_CodeAttributeInstance.h"
#include "ODB/Odb_Ool/ODM_CodeAttributeParentFilters.h"
#include "ODB/Odb_Ool/ODM_CodeAttributeSets.h"
#include "ODB/Odb_Ool/ODM_CodeDescriptor.h"
#include "ODB/Odb_Ool/ODM_CodeInstance.h"
#include "ODB/Odb_Ool/ODM_GenericResult.h"
#include "ODB/Odb_Ool/ODM_IteratorImplForEmptySet.h"
#include "ODB/Odb_Ool/ODM_d_Transaction.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace ODM;
using OdmTest::dbErrorOf;
using DescriptorC = CodeAttributeDescriptorC;

// The quantity kind defaults to 0, which the descriptor treats as a kind that cannot replace one
// already known.
VariantC longValue(int32_t value, int32_t quantity = 0)
{
    return VariantC(VariantC::VT_Long, value, static_cast<VariantC::PhysicalQuantityKindT>(quantity));
}

VariantC doubleValue(double value)
{
    return VariantC(VariantC::VT_Double, value);
}

// The descriptor's checks, rule by rule: the first broken rule answers.
TEST(CodeAttributesTest, ConsistencyOfADescriptor)
{
    struct CaseT {
        const char* name;
        std::function<void(DescriptorC&)> build;
        DescriptorC::ConsistencyCheckResulT expected;
    };
    // The status bits used here are 0x01 for a required choice list, 0x02 for a range, 0x40 for a
    // default and 0x80 for a last used value. Cases that set no bit still expect the values
    // present to agree with each other in type and quantity kind.
    const CaseT cases[] = {
        {"fresh", [](DescriptorC&) {}, DescriptorC::CC_Consistent},
        {"choice list required, empty", [](DescriptorC& d) { d.modifyCodeAttrDescrStatus(0x01, 0); },
         DescriptorC::CC_ChoiceListEmpty},
        {"range required, one end",
         [](DescriptorC& d) {
             d.modifyCodeAttrDescrStatus(0x02, 0);
             d.setRangeFrom(longValue(1));
         },
         DescriptorC::CC_RangeIncomplete},
        {"range ends of two quantity kinds",
         [](DescriptorC& d) {
             d.modifyCodeAttrDescrStatus(0x02, 0);
             // The kinds 5 and 0 count as different here, even though 0 is also the default kind
             // of longValue.
             d.setRangeFrom(longValue(1, 5));
             d.setRangeTo(longValue(9, 0));
         },
         DescriptorC::CC_QuantityDiffers},
        {"default required", [](DescriptorC& d) { d.modifyCodeAttrDescrStatus(0x40, 0); }, DescriptorC::CC_DefaultMissing},
        {"last used required", [](DescriptorC& d) { d.modifyCodeAttrDescrStatus(0x80, 0); },
         DescriptorC::CC_LastUsedMissing},
        {"choice items of another type than the default",
         [](DescriptorC& d) {
             // No status bit is set: a double in the choice list and a long default clash merely
             // by both being there.
             d.append2ChoiceList(doubleValue(1.5));
             d.setDefault(longValue(2));
         },
         DescriptorC::CC_ValueTypeDiffers},
        {"last used of another quantity kind",
         [](DescriptorC& d) {
             d.setDefault(longValue(2, 4));
             d.setLastUsedValue(longValue(3, 0));
         },
         DescriptorC::CC_QuantityDiffers},
        {"a whole range with default and choice list",
         [](DescriptorC& d) {
             // Three requirements at once, all met: both range ends, the default and one choice
             // item are longs of quantity kind 9.
             d.modifyCodeAttrDescrStatus(0x01 | 0x02 | 0x40, 0);
             d.setRangeFrom(longValue(1, 9));
             d.setRangeTo(longValue(10, 9));
             d.setDefault(longValue(5, 9));
             d.append2ChoiceList(longValue(7, 9));
         },
         DescriptorC::CC_Consistent},
    };
    for (const CaseT& c : cases) {
        SCOPED_TRACE(c.name);
        DescriptorC descriptor;
        c.build(descriptor);
        EXPECT_EQ(descriptor.checkConsistency(), c.expected);
    }
    // The range end set last has kind 0, yet the descriptor still reports the 5 of the first end.
    // Its value type likewise comes from the values it was given, as none is set directly.
    DescriptorC kinds;
    kinds.setRangeFrom(longValue(1, 5));
    kinds.setRangeTo(longValue(9, 0));
    EXPECT_EQ(kinds.getPhysicalQuantityKind(), 5) << "a quantity kind of 0 does not replace one";
    EXPECT_EQ(kinds.getValueType(), VariantC::VT_Long);
}

// Whether an attribute value complies with its descriptor.
TEST(CodeAttributesTest, ComplianceOfAValue)
{
    struct CaseT {
        const char* name;
        uint16_t status;
        std::function<void(DescriptorC&)> build;
        std::function<VariantC()> value;
        CodeAttributeInstanceC::ComplianceCheckResultT expected;
    };
    // The range is closed at its upper end: 10 complies with 1 to 10, and 11 does not.
    const auto range = [](DescriptorC& d) {
        d.setRangeFrom(longValue(1));
        d.setRangeTo(longValue(10));
    };
    const CaseT cases[] = {
        {"inside the range", 0x02, range, [] { return longValue(10); }, CodeAttributeInstanceC::CR_Compliant},
        {"outside the range", 0x02, range, [] { return longValue(11); }, CodeAttributeInstanceC::CR_OutOfRange},
        {"outside, but a choice list decides", 0x03,
         [&](DescriptorC& d) {
             // With both the range and the choice list required, the range test is passed over.
             // The value 11 is accepted although it lies outside 1 to 10 and the list holds only
             // 20.
             range(d);
             d.append2ChoiceList(longValue(20));
         },
         [] { return longValue(11); }, CodeAttributeInstanceC::CR_Compliant},
        {"no range asked for", 0x00, range, [] { return longValue(11); }, CodeAttributeInstanceC::CR_Compliant},
        {"another type", 0x02, range, [] { return doubleValue(5.0); }, CodeAttributeInstanceC::CR_ValueTypeDiffers},
        {"another quantity kind", 0x02, range, [] { return longValue(5, 1); },
         CodeAttributeInstanceC::CR_QuantityDiffers},
        {"a text has no range", 0x02,
         [](DescriptorC& d) {
             // Range ends may be stored for a text but are not applied, so "zzz" complies although
             // it sorts after "b".
             d.setRangeFrom(VariantC(u"a", 1));
             d.setRangeTo(VariantC(u"b", 1));
         },
         [] { return VariantC(u"zzz", 3); }, CodeAttributeInstanceC::CR_Compliant},
        {"a Boolean has one", 0x02,
         [](DescriptorC& d) {
             // A Boolean is compared like a number: with both ends 0, the value 1 is out of range.
             d.setRangeFrom(VariantC(VariantC::VT_Boolean, 0));
             d.setRangeTo(VariantC(VariantC::VT_Boolean, 0));
         },
         [] { return VariantC(VariantC::VT_Boolean, 1); }, CodeAttributeInstanceC::CR_OutOfRange},
        {"an inconsistent descriptor", 0x01, [](DescriptorC&) {}, [] { return longValue(1); },
         CodeAttributeInstanceC::CR_DescriptorUnusable},
    };
    for (const CaseT& c : cases) {
        SCOPED_TRACE(c.name);
        DescriptorC descriptor;
        // The bits are set before the values are added, so the descriptor is incomplete until
        // build returns. The last case leaves it that way: a required but empty choice list makes
        // the descriptor unusable, whatever the value is.
        descriptor.modifyCodeAttrDescrStatus(c.status, 0);
        c.build(descriptor);
        CodeAttributeInstanceC instance;
        // The reference points at the local descriptor, which is declared first and so outlives
        // the instance that refers to it.
        instance.setCodeAttributeDescriptor(d_RefC<DescriptorC>(&descriptor));
        instance.setAttributeValue(c.value());
        EXPECT_EQ(instance.checkComplianceWithDescriptor(), c.expected);
    }
    // The missing value is tested before the missing descriptor. The same instance turns from
    // compliant to unusable as soon as it gets a value.
    CodeAttributeInstanceC valueless;
    EXPECT_EQ(valueless.checkComplianceWithDescriptor(), CodeAttributeInstanceC::CR_Compliant)
        << "no value complies, even without a descriptor";
    valueless.setAttributeValue(longValue(1));
    EXPECT_EQ(valueless.checkComplianceWithDescriptor(), CodeAttributeInstanceC::CR_DescriptorUnusable);
}

// The choice list has one built-in cursor, which only getFirstChoiceListItem brings back to the
// start. Reading past the end is harmless and repeatable, and clearing the list also ends a walk
// that had begun.
TEST(CodeAttributesTest, ChoiceListLimitAndCursor)
{
    DescriptorC descriptor;
    VariantC item;
    EXPECT_FALSE(descriptor.getNextChoiceListItem(item)) << "a fresh cursor is at the end";
    descriptor.append2ChoiceList(longValue(1));
    descriptor.append2ChoiceList(longValue(2));
    EXPECT_FALSE(descriptor.getNextChoiceListItem(item)) << "appending leaves the cursor at the end";
    ASSERT_TRUE(descriptor.getFirstChoiceListItem(item));
    EXPECT_EQ(item.getLongVal(), 1);
    ASSERT_TRUE(descriptor.getNextChoiceListItem(item));
    EXPECT_EQ(item.getLongVal(), 2);
    EXPECT_FALSE(descriptor.getNextChoiceListItem(item));
    EXPECT_FALSE(descriptor.getNextChoiceListItem(item));
    ASSERT_TRUE(descriptor.getFirstChoiceListItem(item));
    descriptor.clearChoiceList();
    EXPECT_FALSE(descriptor.getNextChoiceListItem(item));
    EXPECT_FALSE(descriptor.getFirstChoiceListItem(item));

    // Items 0 to 99 fill the list. The 101st append raises 20031 and leaves the list as it was,
    // which the container shows: it has the key "_99" but no "_100".
    for (int32_t i = 0; i < 100; ++i) {
        descriptor.append2ChoiceList(longValue(i));
    }
    EXPECT_EQ(dbErrorOf([&] { descriptor.append2ChoiceList(longValue(100)); }), 20031u);
    std::unique_ptr<GenericResultC> container = descriptor.peekValueContainer();
    ASSERT_NE(container, nullptr);
    VariantC last;
    EXPECT_TRUE(container->getVariant("_99", last));
    EXPECT_FALSE(container->getVariant("_100", last)) << "the list kept 100 items";
}

// The keys of a value container, in its order.
std::vector<std::string> containerKeys(GenericResultC& container)
{
    std::vector<std::string> keys;
    // The container writes each key into this caller's buffer, whose size it defines. The buffer
    // is reused at every step, so the key is copied into a string before the next call.
    char key[GenericResultC::kKeyBufferSize];
    VariantC value;
    for (bool more = container.getFirstVariant(key, value); more; more = container.getNextVariant(key, value)) {
        keys.emplace_back(key);
    }
    return keys;
}

TEST(CodeAttributesTest, ValueContainerHoldsTheTypedValues)
{
    DescriptorC descriptor;
    // With no typed value the descriptor returns a null pointer and not an empty container, so
    // callers must test for null.
    EXPECT_EQ(descriptor.peekValueContainer(), nullptr) << "nothing typed";
    descriptor.setDefault(longValue(3));
    std::unique_ptr<GenericResultC> container = descriptor.peekValueContainer();
    ASSERT_NE(container, nullptr);
    // The key "_d" stands for the default; choice items are keyed by an underscore and their index
    // from 0.
    EXPECT_EQ(containerKeys(*container), (std::vector<std::string>{"_d"}));
    // Result type and capacity match the containers that the loading tests build by hand.
    EXPECT_STREQ(container->getResultType(), "CodeAttributeDescriptorC");
    EXPECT_EQ(container->getCapacity(), 15000u);

    DescriptorC items;
    for (int32_t i = 0; i < 3; ++i) {
        items.append2ChoiceList(longValue(i));
    }
    container = items.peekValueContainer();
    ASSERT_NE(container, nullptr);
    EXPECT_EQ(containerKeys(*container), (std::vector<std::string>{"_0", "_1", "_2"}));
}

// Adds ids to the two-job fixture. The helper only builds an id in the first job's database and
// writes nothing, yet an object constructed with such an id counts as stored.
class CodeAttributesJobTest : public OdmTest::TwoJobsFixture {
protected:
    ObjectIdC stored(DomainClassIDEnumT classId, uint32_t uniqueId) const
    {
        return ObjectIdC(m_database->get_database_ref(), classId, uniqueId);
    }
};

TEST_F(CodeAttributesJobTest, LoadingTakesTheContainer)
{
    // The keys leave a gap on purpose: "_0" and "_2" exist but "_1" does not. Loading counts up
    // from 0 until a key is missing, so 6 under "_2" is never reached. The value type and quantity
    // kind 9 are derived from the loaded values.
    auto container = std::make_unique<GenericResultC>("CodeAttributeDescriptorC", 15000);
    container->fW_setVariantIntern("_0", longValue(4, 9));
    container->fW_setVariantIntern("_2", longValue(6, 9));
    container->fW_setVariantIntern("_rf", longValue(1, 9));
    DescriptorC loaded(stored(DCI_CodeAttributeDescriptor, 3), u"height", 0x01, std::move(container),
                       d_RefC<CodeDescriptorC>(stored(DCI_CodeDescriptor, 2)));
    EXPECT_EQ(loaded.get_state(), d_ObjectC::Stored);
    EXPECT_EQ(loaded.getValueType(), VariantC::VT_Long);
    EXPECT_EQ(loaded.getPhysicalQuantityKind(), 9);
    VariantC item;
    ASSERT_TRUE(loaded.getFirstChoiceListItem(item));
    EXPECT_EQ(item.getLongVal(), 4);
    EXPECT_FALSE(loaded.getNextChoiceListItem(item)) << "the list ends at the first missing key";
    EXPECT_EQ(loaded.getRangeFrom().getLongVal(), 1);

    // Loading runs the consistency check too. A double default beside a long choice item is
    // refused with 20025, although the status is 0 and requires neither.
    auto inconsistent = std::make_unique<GenericResultC>("CodeAttributeDescriptorC", 15000);
    inconsistent->fW_setVariantIntern("_d", doubleValue(1.0));
    inconsistent->fW_setVariantIntern("_0", longValue(1));
    EXPECT_EQ(dbErrorOf([&] {
                  DescriptorC refused(stored(DCI_CodeAttributeDescriptor, 4), u"x", 0, std::move(inconsistent), {});
              }),
              20025u);
    // A name of 33 characters is refused with 20027. The message starts with the constructor and
    // names the attribute that was too long, so changing either text breaks this test.
    const std::u16string name33(33, u'n');
    std::string message;
    EXPECT_EQ(dbErrorOf([&] { DescriptorC refused(stored(DCI_CodeAttributeDescriptor, 5), name33.c_str(), 0, nullptr, {}); },
                        &message),
              20027u);
    EXPECT_NE(message.find("CodeAttributeDescriptorC::CodeAttributeDescriptorC()\nString attribute 'm_wstrAttrDescrName'"),
              std::string::npos);
}

// A stored list holds no more items than appending lets it have.
TEST_F(CodeAttributesJobTest, LoadingKeepsToTheChoiceListLimit)
{
    // Writes consecutive keys from "_0", so 100 items end at "_99" and 101 items at "_100". No gap
    // stops the loader early.
    const auto containerOf = [](int32_t items) {
        auto container = std::make_unique<GenericResultC>("CodeAttributeDescriptorC", 15000);
        for (int32_t i = 0; i < items; ++i) {
            container->fW_setVariantIntern(("_" + std::to_string(i)).c_str(), longValue(i));
        }
        return container;
    };
    // Exactly 100 items load and can be written out again.
    DescriptorC full(stored(DCI_CodeAttributeDescriptor, 6), u"full", 0x01, containerOf(100), {});
    std::unique_ptr<GenericResultC> again = full.peekValueContainer();
    ASSERT_NE(again, nullptr) << "a full list can be stored again";
    VariantC last;
    EXPECT_TRUE(again->getVariant("_99", last));

    // The key "_100" is one item too many. Loading reports it with the same code as appending
    // does, instead of cutting the list short.
    EXPECT_EQ(dbErrorOf([&] {
                  DescriptorC refused(stored(DCI_CodeAttributeDescriptor, 7), u"over", 0x01, containerOf(101), {});
              }),
              20031u);
}

TEST_F(CodeAttributesJobTest, AnUntypedAppendChangesNothing)
{
    DescriptorC descriptor(stored(DCI_CodeAttributeDescriptor, 3), u"a", 0, nullptr, {});
    d_TransactionC transaction;
    transaction.begin();
    // A variant without a type is ignored before the object is marked, so the state stays Stored.
    // The long that follows is a real change and moves it to Modified.
    descriptor.append2ChoiceList(VariantC());
    EXPECT_EQ(descriptor.get_state(), d_ObjectC::Stored);
    descriptor.append2ChoiceList(longValue(1));
    EXPECT_EQ(descriptor.get_state(), d_ObjectC::Modified);
    transaction.abort();
}

TEST_F(CodeAttributesJobTest, NewAttributeInstancesStartFromTheDefault)
{
    DescriptorC descriptor(u"depth");
    // Bit 0x40 makes the default required, and that is what makes a new instance start with it.
    descriptor.modifyCodeAttrDescrStatus(0x40, 0);
    descriptor.setDefault(longValue(12, 1));
    // A transient instance belongs to the caller, hence the unique_ptr. It refers back to the very
    // descriptor that made it.
    std::unique_ptr<CodeAttributeInstanceC> instance(descriptor.createAttributeInstance(true));
    EXPECT_TRUE(instance->get_object_id().is_transient());
    EXPECT_EQ(instance->getAttributeValue(), descriptor.getDefault());
    EXPECT_EQ(instance->getCodeAttributeDescriptor().get(), &descriptor);

    d_TransactionC transaction;
    transaction.begin();
    auto* persistent = new (m_database.get(), "CodeAttributeDescriptorC") DescriptorC(u"depth");
    // A persistent instance is placed in the database of its descriptor. This descriptor has
    // neither bit 0x40 nor a default, so the new value has no type.
    CodeAttributeInstanceC* made = persistent->createAttributeInstance(false);
    EXPECT_EQ(made->get_object_id().get_database_ref(), m_database->get_database_ref());
    EXPECT_EQ(made->getAttributeValue().getValueType(), VariantC::VT_None) << "no default required";
    transaction.abort();
}

TEST_F(CodeAttributesJobTest, ParentFiltersCompareTheWholeId)
{
    const CodeAttributeDescriptorParentFilterC byDescriptor(d_RefC<CodeDescriptorC>(stored(DCI_CodeDescriptor, 2)));
    const DescriptorC ofTwo(stored(DCI_CodeAttributeDescriptor, 1), u"a", 0, nullptr,
                            d_RefC<CodeDescriptorC>(stored(DCI_CodeDescriptor, 2)));
    // Differs from the object before only in its database: class and unique ids are the same. A
    // filter that compared unique ids alone would let it pass.
    const DescriptorC ofTwoElsewhere(ObjectIdC(m_other->get_database_ref(), DCI_CodeAttributeDescriptor, 1), u"a", 0,
                                     nullptr,
                                     d_RefC<CodeDescriptorC>(ObjectIdC(m_other->get_database_ref(), DCI_CodeDescriptor, 2)));
    EXPECT_TRUE(byDescriptor.meets_condition(&ofTwo));
    EXPECT_FALSE(byDescriptor.meets_condition(&ofTwoElsewhere)) << "same unique id, another job";
    std::string message;
    // The cast gives the null pointer the typed parameter; the filter raises 20003 for it and does
    // not answer false.
    EXPECT_EQ(dbErrorOf([&] { (void)byDescriptor.meets_condition(static_cast<const DescriptorC*>(nullptr)); }, &message),
              20003u);
    EXPECT_NE(message.find("CodeAttributeDescriptorParentFilterC::meets_condition"), std::string::npos);

    const CodeAttributeInstanceParentFilterC byInstance(d_RefC<CodeInstanceC>(stored(DCI_CodeInstance, 4)));
    const CodeAttributeInstanceC ofFour(stored(DCI_CodeAttributeInstance, 1), {},
                                        d_RefC<CodeInstanceC>(stored(DCI_CodeInstance, 4)), longValue(1));
    const CodeAttributeInstanceC ofFive(stored(DCI_CodeAttributeInstance, 2), {},
                                        d_RefC<CodeInstanceC>(stored(DCI_CodeInstance, 5)), longValue(1));
    EXPECT_TRUE(byInstance.meets_condition(&ofFour));
    EXPECT_FALSE(byInstance.meets_condition(&ofFive));
    EXPECT_EQ(dbErrorOf([&] {
                  (void)byInstance.meets_condition(static_cast<const CodeAttributeInstanceC*>(nullptr));
              }),
              20003u);
}

// A code instance's values, found by their attribute.
TEST_F(CodeAttributesJobTest, FindingTheValueOfOneAttribute)
{
    storage().keepCopiesOf({DCI_CodeInstance, DCI_CodeAttributeDescriptor, DCI_CodeAttributeInstance});
    // A search over an empty set must simply fail, even when the attribute looked for is a null
    // reference.
    d_IteratorC<d_RefC<CodeAttributeInstanceC>> empty;
    empty.set_impl(new IteratorImplForEmptySetC());
    EXPECT_FALSE(CodeAttributeInstanceSetC::findByCodeAttributeDescriptor(empty, d_Ref_AnyC()));

    d_TransactionC transaction;
    transaction.begin();
    auto* code = new (m_database.get(), "CodeInstanceC") CodeInstanceC();
    auto* height = new (m_database.get(), "CodeAttributeDescriptorC") DescriptorC(u"height");
    auto* width = new (m_database.get(), "CodeAttributeDescriptorC") DescriptorC(u"width");
    // Both values hang on the same code instance and differ in their attribute, so only the
    // descriptor reference can tell 180 from 40.
    for (DescriptorC* attribute : {height, width}) {
        CodeAttributeInstanceC* value = attribute->createAttributeInstance(false);
        value->setCodeInstance(d_RefC<CodeInstanceC>(code));
        value->setAttributeValue(longValue(attribute == height ? 180 : 40));
    }
    // The checkpoint writes the new objects while the transaction stays open, so the pointers made
    // above can still be used for the searches below.
    transaction.checkpoint();

    CodeAttributeInstanceSetC& values = *code->getCodeAttributeInstanceSet();
    EXPECT_EQ(values.cardinality(), 2u);
    d_IteratorC<d_RefC<CodeAttributeInstanceC>> iterator;
    values.setupIterator(nullptr, iterator);
    // One iterator serves all three searches. A hit can be read from it at once; after a miss it
    // has no element to read.
    ASSERT_TRUE(CodeAttributeInstanceSetC::findByCodeAttributeDescriptor(iterator, d_RefC<DescriptorC>(width)));
    EXPECT_EQ(iterator.get_element()->getAttributeValue().getLongVal(), 40) << "the iterator stays on it";
    ASSERT_TRUE(CodeAttributeInstanceSetC::findByCodeAttributeDescriptor(iterator, d_RefC<DescriptorC>(height)));
    EXPECT_EQ(iterator.get_element()->getAttributeValue().getLongVal(), 180);
    // The unique id of width is combined with the other job's database. The search compares whole
    // ids, so this reference finds nothing.
    const d_Ref_AnyC elsewhere(
        ObjectIdC(m_other->get_database_ref(), DCI_CodeAttributeDescriptor, width->get_unique_id()));
    EXPECT_FALSE(CodeAttributeInstanceSetC::findByCodeAttributeDescriptor(iterator, elsewhere));
    EXPECT_FALSE(iterator.not_done()) << "left at its end";
    transaction.abort();
}

}  // namespace
