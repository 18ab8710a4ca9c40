// The attributes of codes through their record handles: what an attribute
// descriptor's consistency check and an attribute value's compliance check
// answer, the choice list and the value container, values of a coded point
// stored and found again, and a descriptor that breaks its own rules
// refused when it is to be stored.
#include "ODM_DbJobFixture.h"

#include "Api/ODM_DbCodeAttributeDescriptorExtent.h"
#include "Api/ODM_DbCodeAttributeDescriptorSet.h"
#include "Api/ODM_DbCodeAttributeInstanceExtent.h"
#include "Api/ODM_DbCodeAttributeInstanceSet.h"
#include "Api/ODM_DbCodeDescriptorRef.h"
#include "Api/ODM_DbCodeInstanceRef.h"
#include "Api/ODM_DbCodeInstanceSet.h"
#include "Api/ODM_DbFreeCodeRef.h"
#include "Api/ODM_DbTransaction.h"
#include "ODB/Odb_Ool/tests/ODM_LockTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

using ODM::DbCodeAttributeDescriptorC;
using ODM::DbCodeAttributeDescriptorExtentC;
using ODM::DbCodeAttributeDescriptorRefC;
using ODM::DbCodeAttributeInstanceC;
using ODM::DbCodeAttributeInstanceIteratorC;
using ODM::DbCodeAttributeInstanceRefC;
using ODM::DbCodeAttributeInstanceSetC;
using ODM::DbCodeDescriptorC;
using ODM::DbCodeDescriptorRefC;
using ODM::DbCodeInstanceC;
using ODM::DbCodeInstanceIteratorC;
using ODM::DbCodeInstanceRefC;
using ODM::DbVariantC;
using ODM::VariantC;
using OdmTest::dbErrorOf;

// Short names for the status bits that make a descriptor demand something. They can be joined, as
// in kChoice | kRange, and are passed as the first argument of ModifyCodeAttrDescrStatus.
constexpr unsigned short kChoice = DbCodeAttributeDescriptorC::SB_ChoiceList;
constexpr unsigned short kRange = DbCodeAttributeDescriptorC::SB_Range;
constexpr unsigned short kDefault = DbCodeAttributeDescriptorC::SB_DefaultRequired;
constexpr unsigned short kLastUsed = DbCodeAttributeDescriptorC::SB_LastUsedRequired;

// The helpers differ in exactly what the checks compare. A length and an angle share the type
// VT_Double and differ in kind, so mixing them gives a kind mismatch (2) and not a type mismatch
// (1).
DbVariantC length(double metres)
{
    return DbVariantC(VariantC::VT_Double, metres, VariantC::PQ_Length);
}

DbVariantC angle(double radians)
{
    return DbVariantC(VariantC::VT_Double, radians, VariantC::PQ_Angle);
}

// A number of another type that carries no kind. Setting one moves a descriptor's type to
// VT_UShort but leaves its kind alone, so it provokes type mismatches.
DbVariantC count(unsigned short n)
{
    return DbVariantC(VariantC::VT_UShort, n, VariantC::PQ_None);
}

// Texts serve as choice list items, and as range ends in the one case showing that a text is not
// held to a range.
DbVariantC text(const char* value)
{
    return DbVariantC(VariantC::VT_ASCIIString, value, 0xFFFFFFFFu);
}

using BuildT = std::function<void(DbCodeAttributeDescriptorC&)>;

// A descriptor of lengths from 1 to 5 m that asks for a range test.
void lengthRange(DbCodeAttributeDescriptorC& d)
{
    d.SetRangeFrom(length(1.0));
    d.SetRangeTo(length(5.0));
    // The bits of the first argument are added to those already set. A later call with kDefault
    // leaves kRange | kDefault, which lets callers build further rules on top of this range.
    d.ModifyCodeAttrDescrStatus(kRange, 0);
}

// Creates codes and attributes in the fixture's open job. The tests call these helpers inside a
// writing transaction and do not delete the returned pointers, unlike transient objects, which
// they hold in a unique_ptr.
class DbCodeAttributeTest : public OdmTest::DbJobFixture {
protected:
    DbCodeDescriptorC* storeCode(const char16_t* codeId)
    {
        DbCodeDescriptorC* code = DbCodeDescriptorC::CreateCodeDescriptor(m_database.get());
        code->SetCodeId(codeId);
        return code;
    }

    // An attribute of a new code, as the job stores attributes.
    DbCodeAttributeDescriptorC* storeAttribute(const char16_t* name)
    {
        DbCodeAttributeDescriptorC* attribute =
            DbCodeAttributeDescriptorC::CreateCodeAttributeDescriptor(m_database.get());
        attribute->SetAttrDescrName(name);
        // The attribute's name doubles as the id of its code, so each call also creates a code of
        // its own. Attributes that must share one code are therefore built by hand, as height and
        // species are for TREE.
        attribute->SetCodeDescriptor(DbCodeDescriptorRefC(storeCode(name)));
        return attribute;
    }
};

// CheckConsistency answers 0 when all rules hold, 1 for a value of another type, 2 for another
// kind, 3 for a required choice list that is empty, 4 for a required range lacking an end, 5 for a
// missing default and 6 for a missing last used value. Type and kind are those left by the values
// set last, so an earlier value is the one that stops fitting.
TEST_F(DbCodeAttributeTest, TheConsistencyCheckNamesTheFirstRuleTheValuesBreak)
{
    struct CaseT {
        const char* what;
        BuildT build;
        int result;
    };
    const CaseT cases[] = {
        {"a new descriptor", [](DbCodeAttributeDescriptorC&) {}, 0},
        {"a required default present",
         [](DbCodeAttributeDescriptorC& d) {
             d.SetDefault(length(2.0));
             d.ModifyCodeAttrDescrStatus(kDefault, 0);
         },
         0},
        {"a range, a default and choices of one kind",
         [](DbCodeAttributeDescriptorC& d) {
             lengthRange(d);
             d.SetDefault(length(2.0));
             d.Append2ChoiceList(length(3.0));
         },
         0},
        {"a value emptied again",
         [](DbCodeAttributeDescriptorC& d) {
             // The count turns the type to VT_UShort, which the first default no longer fits.
             // Emptying the range end removes the odd value, and setting the default again brings
             // the type back to VT_Double, so the result is 0.
             d.SetDefault(length(2.0));
             d.SetRangeFrom(count(1));
             d.SetRangeFrom(DbVariantC());
             d.SetDefault(length(2.0));
         },
         0},
        {"a required choice list empty",
         [](DbCodeAttributeDescriptorC& d) { d.ModifyCodeAttrDescrStatus(kChoice, 0); }, 3},
        {"an empty choice list before a missing range",
         [](DbCodeAttributeDescriptorC& d) { d.ModifyCodeAttrDescrStatus(kChoice | kRange, 0); }, 3},
        {"one range end",
         [](DbCodeAttributeDescriptorC& d) {
             // Only the lower end is set. With the range bit on, both ends are needed, hence 4.
             d.SetRangeFrom(length(1.0));
             d.ModifyCodeAttrDescrStatus(kRange, 0);
         },
         4},
        {"range ends of two kinds",
         [](DbCodeAttributeDescriptorC& d) {
             // Both ends are present, so this is not a 4. The upper end moves the kind to
             // PQ_Angle, and the lower end, still a length, no longer fits: 2.
             d.SetRangeFrom(length(1.0));
             d.SetRangeTo(angle(1.0));
             d.ModifyCodeAttrDescrStatus(kRange, 0);
         },
         2},
        {"a required default missing", [](DbCodeAttributeDescriptorC& d) { d.ModifyCodeAttrDescrStatus(kDefault, 0); },
         5},
        {"a required last used value missing",
         [](DbCodeAttributeDescriptorC& d) { d.ModifyCodeAttrDescrStatus(kLastUsed, 0); }, 6},
        {"a default of a type given up later",
         [](DbCodeAttributeDescriptorC& d) {
             // The default makes the type VT_UShort, then the range end makes it VT_Double. The
             // default of 3 stays as it was and now has the wrong type: 1.
             d.SetDefault(count(3));
             d.SetRangeFrom(length(2.0));
         },
         1},
        {"a default of a kind given up later",
         [](DbCodeAttributeDescriptorC& d) {
             // Both values are doubles, so the type holds. The kind goes from length to angle with
             // the second value, which leaves the default of 2 m behind: 2.
             d.SetDefault(length(2.0));
             d.SetLastUsedValue(angle(0.5));
         },
         2},
        {"a value without kind against a descriptor with one",
         [](DbCodeAttributeDescriptorC& d) {
             // PQ_None does not replace the kind, so the descriptor stays one of lengths. The last
             // used value has the right type but no kind, and that counts as a mismatch.
             d.SetDefault(length(2.0));
             d.SetLastUsedValue(DbVariantC(VariantC::VT_Double, 1.0, VariantC::PQ_None));
         },
         2},
        {"a choice of a type given up later",
         [](DbCodeAttributeDescriptorC& d) {
             // Items of the choice list are held to the type as well. The second item makes it
             // VT_UShort, so the first, a double, breaks the rule.
             d.Append2ChoiceList(length(1.0));
             d.Append2ChoiceList(count(2));
         },
         1},
    };
    for (const CaseT& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh descriptor for each case, made without a job, so that type, kind and status bits
        // of one case cannot leak into the next.
        DbCodeAttributeDescriptorC descriptor(u"height");
        c.build(descriptor);
        EXPECT_EQ(descriptor.CheckConsistency(), c.result);
    }
    DbCodeAttributeDescriptorC typed;
    typed.SetDefault(angle(0.25));
    EXPECT_EQ(typed.GetValueType(), VariantC::VT_Double);
    EXPECT_EQ(typed.GetPhysicalQuantityKind(), VariantC::PQ_Angle);
    // Type and kind are tracked apart: after this call the pair is VT_UShort with PQ_Angle,
    // although no single value had both.
    typed.SetRangeFrom(count(1));
    EXPECT_EQ(typed.GetValueType(), VariantC::VT_UShort) << "the type follows the last value set";
    EXPECT_EQ(typed.GetPhysicalQuantityKind(), VariantC::PQ_Angle) << "a value without kind leaves the kind";
}

// CheckComplianceWithDescriptor answers 0 for a fitting value, 1 for another type, 2 for another
// kind, 3 for a value outside the range and 4 when a value has no descriptor or one that is itself
// inconsistent. Type is tested before kind, both range ends belong to the range, and an undefined
// value complies with or without a descriptor. These numbers are not those of CheckConsistency.
TEST_F(DbCodeAttributeTest, TheComplianceCheckTestsTypeKindAndRange)
{
    struct CaseT {
        const char* what;
        BuildT build;  // null: no descriptor
        DbVariantC value;
        int result;
    };
    // Range and choice list are both asked for, and the one item, 9 m, lies outside 1 to 5 m. The
    // descriptor is still consistent, and a value of 9 m complies.
    const auto choices = [](DbCodeAttributeDescriptorC& d) {
        lengthRange(d);
        d.Append2ChoiceList(length(9.0));
        d.ModifyCodeAttrDescrStatus(kChoice, 0);
    };
    // The ends "b" and "c" make a consistent range, yet "z" complies, since the range test does
    // not reject texts.
    const auto texts = [](DbCodeAttributeDescriptorC& d) {
        d.SetRangeFrom(text("b"));
        d.SetRangeTo(text("c"));
        d.ModifyCodeAttrDescrStatus(kRange, 0);
    };
    // The default only fixes type and kind. No status bit is set, so 99 m passes while an angle
    // gives 2.
    const auto lengths = [](DbCodeAttributeDescriptorC& d) { d.SetDefault(length(1.0)); };
    const CaseT cases[] = {
        {"an undefined value without descriptor", nullptr, DbVariantC(), 0},
        {"a value without descriptor", nullptr, length(1.0), 4},
        {"a descriptor that breaks its rules", [](DbCodeAttributeDescriptorC& d) { d.ModifyCodeAttrDescrStatus(kChoice, 0); },
         length(1.0), 4},
        {"another type", [](DbCodeAttributeDescriptorC& d) { d.SetDefault(count(1)); }, length(1.0), 1},
        {"another kind", lengths, angle(1.0), 2},
        {"another type and kind: the type first", [](DbCodeAttributeDescriptorC& d) { d.SetDefault(count(1)); },
         angle(1.0), 1},
        {"the lower end", lengthRange, length(1.0), 0},
        {"the upper end", lengthRange, length(5.0), 0},
        {"above the range", lengthRange, length(5.5), 3},
        {"below the range", lengthRange, length(0.5), 3},
        {"outside the range of a choice list", choices, length(9.0), 0},
        {"no range asked for", lengths, length(99.0), 0},
        {"a text is never out of range", texts, text("z"), 0},
        {"an undefined value with a descriptor", lengthRange, DbVariantC(), 0},
    };
    for (const CaseT& c : cases) {
        SCOPED_TRACE(c.what);
        // Declared before the value that will refer to it, so it is destroyed after that value and
        // the reference does not outlive its target.
        DbCodeAttributeDescriptorC descriptor(u"height");
        DbCodeAttributeInstanceC value;
        // An empty function stands for a value without a descriptor: the reference is left unset
        // and not pointed at an empty descriptor.
        if (c.build) {
            c.build(descriptor);
            value.SetCodeAttributeDescriptor(DbCodeAttributeDescriptorRefC(&descriptor));
        }
        value.SetAttributeValue(c.value);
        EXPECT_EQ(value.CheckComplianceWithDescriptor(), c.result);
    }
}

// The limit applies to the choice list alone. The container also carries range ends, default and
// last used value, so a full descriptor yields 104 entries.
TEST_F(DbCodeAttributeTest, TheChoiceListHoldsAHundredValuesAndTheContainerEveryValueSet)
{
    DbCodeAttributeDescriptorC descriptor(u"species");
    EXPECT_EQ(descriptor.PeekValueContainer(), nullptr) << "no type, no value";
    DbVariantC item;
    EXPECT_FALSE(descriptor.GetFirstChoiceListItem(item));
    descriptor.SetDefault(length(2.0));
    // The caller owns the container returned, so each call's result goes into a unique_ptr.
    const std::unique_ptr<ODM::DbGenericResultC> onlyDefault(descriptor.PeekValueContainer());
    ASSERT_NE(onlyDefault, nullptr);
    EXPECT_STREQ(onlyDefault->GetResultType(), "CodeAttributeDescriptorC");
    // One character more than the longest key name, for the terminating zero.
    char key[ODM::DbGenericResultC::MAX_KEY_NAME_SIZE + 1] = {};
    DbVariantC value;
    ASSERT_TRUE(onlyDefault->GetFirstVariant(key, value));
    EXPECT_STREQ(key, "_d");
    EXPECT_EQ(value.GetDoubleVal(), 2.0);
    // Values that are not set get no entry: with only a default there is "_d" and nothing after
    // it.
    EXPECT_FALSE(onlyDefault->GetNextVariant(key, value));

    lengthRange(descriptor);
    descriptor.SetLastUsedValue(length(3.0));
    // Fills the list with 0 to 99 m, exactly to its limit, so that the next append is the first
    // one refused.
    for (unsigned short i = 0; i < 100; ++i) {
        descriptor.Append2ChoiceList(length(i));
    }
    EXPECT_EQ(dbErrorOf([&] { descriptor.Append2ChoiceList(length(100.0)); }), 20031u);
    // The list is full here, yet an empty value raises no error, because it is ignored and not
    // counted against the limit.
    EXPECT_EQ(dbErrorOf([&] { descriptor.Append2ChoiceList(DbVariantC()); }), 0u) << "an empty value is ignored";
    const std::unique_ptr<ODM::DbGenericResultC> full(descriptor.PeekValueContainer());
    ASSERT_NE(full, nullptr);
    std::set<std::string> keys;
    for (bool more = full->GetFirstVariant(key, value); more; more = full->GetNextVariant(key, value)) {
        // The insertion fails on a repeated key, which comparing the finished sets could not show.
        EXPECT_TRUE(keys.insert(key).second) << key;
    }
    // Range ends, default and last used value have fixed keys. Choice items are numbered from
    // zero, so the hundred items run from "_0" to "_99".
    std::set<std::string> expected{"_rf", "_rt", "_d", "_lu"};
    for (int i = 0; i < 100; ++i) {
        expected.insert("_" + std::to_string(i));
    }
    EXPECT_EQ(keys, expected);

    std::vector<double> items;
    // GetFirstChoiceListItem starts the walk and GetNextChoiceListItem carries it on. The position
    // is kept in the descriptor, not in the caller's variable.
    for (bool more = descriptor.GetFirstChoiceListItem(item); more; more = descriptor.GetNextChoiceListItem(item)) {
        items.push_back(item.GetDoubleVal());
    }
    ASSERT_EQ(items.size(), 100u);
    EXPECT_EQ(items.back(), 99.0);
    EXPECT_FALSE(descriptor.GetNextChoiceListItem(item)) << "at the end it stays there";
    EXPECT_EQ(item.GetDoubleVal(), 99.0) << "the argument is left as it was";
    descriptor.ClearChoiceList();
    EXPECT_FALSE(descriptor.GetFirstChoiceListItem(item));
}

// A code with two attributes on a free code: the values made by the
// attribute descriptors, stored with the code instance and read back
// through the free code, its code and the code's values, found by
// descriptor and checked against it.
TEST_F(DbCodeAttributeTest, AttributeValuesOfACodedRecordAreReadBackAndChecked)
{
    {
        // The block ends this transaction object and the references taken under it before the job
        // is read a second time with a new transaction.
        ODM::DbTransactionC transaction;
        transaction.Begin(true, false);
        DbCodeDescriptorC* tree = storeCode(u"TREE");
        DbCodeAttributeDescriptorC* height = DbCodeAttributeDescriptorC::CreateCodeAttributeDescriptor(m_database.get());
        height->SetAttrDescrName(u"height");
        height->SetCodeDescriptor(DbCodeDescriptorRefC(tree));
        // Sets the range bit, and the default bit follows below. The default of 2.5 m lies within
        // 1 to 5 m, so values begun with it comply.
        lengthRange(*height);
        height->SetDefault(length(2.5));
        height->ModifyCodeAttrDescrStatus(kDefault, 0);
        DbCodeAttributeDescriptorC* species =
            DbCodeAttributeDescriptorC::CreateCodeAttributeDescriptor(m_database.get());
        species->SetAttrDescrName(u"species");
        species->SetCodeDescriptor(DbCodeDescriptorRefC(tree));
        species->Append2ChoiceList(text("oak"));
        species->Append2ChoiceList(text("elm"));
        species->ModifyCodeAttrDescrStatus(kChoice, 0);
        // A code of the same job that the point does not carry.
        DbCodeAttributeDescriptorC* other = DbCodeAttributeDescriptorC::CreateCodeAttributeDescriptor(m_database.get());
        other->SetAttrDescrName(u"other");
        other->SetCodeDescriptor(DbCodeDescriptorRefC(storeCode(u"LAMP")));

        // With false the instance is stored in the job. With true, as for the transient value
        // further down, the caller gets an object of its own to delete.
        DbCodeInstanceC* coded = tree->CreateCodeInstance(false);
        coded->SetOwner(ODM::DbFreeCodeRefC(ODM::DbFreeCodeC::CreateFreeCode(m_database.get())));
        // Species is created before height, the reverse of their descriptors. The list of names at
        // the end of the test expects this order.
        for (DbCodeAttributeDescriptorC* attribute : {species, height}) {
            DbCodeAttributeInstanceC* value = attribute->CreateAttributeInstance(false);
            value->SetCodeInstance(DbCodeInstanceRefC(coded));
        }
        // Made from the stored descriptor but not part of the job: its id is 0, and the count of
        // stored values at the end stays at two.
        const std::unique_ptr<DbCodeAttributeInstanceC> transient(height->CreateAttributeInstance(true));
        EXPECT_EQ(transient->GetUniqueId(), 0ul);
        EXPECT_TRUE(transient->GetAttributeValue() == length(2.5)) << "the default is copied";
        EXPECT_EQ(transient->GetCodeAttributeDescriptor().Ptr(), height);
        // The pointers to stored objects made above are not used after this call. What follows is
        // fetched again from the reopened job, and the changes made to it are committed at the end
        // of the block.
        commitAndReopen(transaction, true);

        DbCodeAttributeDescriptorExtentC attributes(m_database.get(), false);
        DbCodeAttributeDescriptorRefC heightRef;
        DbCodeAttributeDescriptorRefC speciesRef;
        DbCodeAttributeDescriptorRefC otherRef;
        ODM::DbCodeAttributeDescriptorIteratorC all;
        attributes.SetupIterator(nullptr, all);
        // The descriptors are expected in the order of their creation. The && evaluates from left
        // to right, so each reference receives the descriptor it is named after.
        ASSERT_TRUE(all.Next(heightRef) && all.Next(speciesRef) && all.Next(otherRef));
        const DbCodeDescriptorRefC treeRef = heightRef->GetCodeDescriptor();
        EXPECT_EQ(std::u16string(treeRef->GetCodeId()), u"TREE");
        const ODM::DbCodeAttributeDescriptorSetC* ofTree = treeRef->GetCodeAttributeDescriptorSet();
        // The job has three descriptors, but "other" belongs to LAMP and must not turn up in the
        // set of TREE.
        EXPECT_EQ(ofTree->Cardinality(), 2u);
        EXPECT_EQ(ofTree->GetParent(), treeRef.Ptr());
        EXPECT_EQ(heightRef->GetCodeAttrDescrStatus(), kRange | kDefault);
        EXPECT_TRUE(heightRef->GetDefault() == length(2.5));
        DbVariantC choice;
        ASSERT_TRUE(speciesRef->GetFirstChoiceListItem(choice));
        EXPECT_TRUE(choice == text("oak"));

        // Through the free code to its code and the code's values.
        DbCodeInstanceRefC codeRef;
        {
            ODM::DbCodeAttributeInstanceExtentC values(m_database.get(), false);
            // Without any criterion the extent may give either of the two values. Both belong to
            // the same code instance, so the choice does not matter.
            codeRef = values.SelectElement(nullptr, nullptr, nullptr)->GetCodeInstance();
        }
        // The owner is turned into a reference to a free code, the type it was given when the code
        // was created, to reach that record's set of codes.
        const ODM::DbFreeCodeRefC owner(codeRef->GetOwner());
        DbCodeInstanceIteratorC codes;
        owner->GetCodeInstanceSet()->SetupIterator(nullptr, codes);
        ASSERT_TRUE(codes.Not_done());
        const DbCodeInstanceRefC code = codes.GetElement();
        const DbCodeAttributeInstanceSetC* values = code->GetCodeAttributeInstanceSet();
        EXPECT_EQ(values->Cardinality(), 2u);
        EXPECT_FALSE(values->IsEmpty());
        EXPECT_EQ(values->GetParent(), code.Ptr());
        DbCodeAttributeInstanceIteratorC iterator;
        values->SetupIterator(nullptr, iterator);
        // The search is a static function that moves the iterator it is given. On success the
        // iterator stands on the value found, ready for GetElement.
        ASSERT_TRUE(DbCodeAttributeInstanceSetC::FindByCodeAttributeDescriptor(iterator, heightRef));
        const DbCodeAttributeInstanceRefC found = iterator.GetElement();
        EXPECT_TRUE(found->GetAttributeValue() == length(2.5)) << "begun with the default";
        EXPECT_EQ(found->CheckComplianceWithDescriptor(), 0);
        // Setting does not enforce the range: 7 m is accepted although the range ends at 5 m, and
        // only the check reports it with 3. The value is then committed and read back below.
        found->SetAttributeValue(length(7.0));
        EXPECT_EQ(found->CheckComplianceWithDescriptor(), 3);
        ASSERT_TRUE(DbCodeAttributeInstanceSetC::FindByCodeAttributeDescriptor(iterator, speciesRef));
        EXPECT_EQ(iterator.GetElement()->GetAttributeValue().GetValueType(), VariantC::VT_None)
            << "no default asked for";
        // This descriptor belongs to a code the point does not carry, so no value matches and the
        // iterator is left at its end.
        EXPECT_FALSE(DbCodeAttributeInstanceSetC::FindByCodeAttributeDescriptor(iterator, otherRef));
        EXPECT_FALSE(iterator.Not_done()) << "at the end";
        EXPECT_TRUE(DbCodeAttributeInstanceSetC::FindByCodeAttributeDescriptor(iterator, heightRef))
            << "each search starts from the first element";
        commitAndReopen(transaction);
    }
    ODM::DbTransactionC transaction;
    // Only reading from here on. The transactions that change the job are begun with true, false
    // instead.
    transaction.Begin(false, true);
    ODM::DbCodeAttributeInstanceExtentC values(m_database.get(), false);
    EXPECT_EQ(values.Cardinality(), 2u);
    // Both values belong to one code instance and so compare equal under this criterion. The
    // expected names are then in order of creation, species before height.
    ODM::DbCodeAttributeInstanceSortCriterionC byCode(ODM::SO_Ascending, DbCodeAttributeInstanceC::SC_CodeInstance);
    DbCodeAttributeInstanceIteratorC iterator;
    values.SetupIterator(&byCode, iterator);
    std::vector<std::u16string> names;
    DbCodeAttributeInstanceRefC element;
    while (iterator.Next(element)) {
        names.emplace_back(element->GetCodeAttributeDescriptor()->GetAttrDescrName());
        if (names.back() == u"height") {
            EXPECT_TRUE(element->GetAttributeValue() == length(7.0)) << "the change was stored";
        }
    }
    EXPECT_EQ(names, (std::vector<std::u16string>{u"species", u"height"}));
    transaction.Commit();
}

// A stored descriptor changed so that it breaks its rules, and a new one
// that does, are not written: the commit fails with the storage's reason,
// and every descriptor of the job still reads back as it was.
TEST_F(DbCodeAttributeTest, ADescriptorThatBreaksItsRulesIsNotStored)
{
    {
        ODM::DbTransactionC transaction;
        transaction.Begin(true, false);
        DbCodeAttributeDescriptorC* kept = storeAttribute(u"kept");
        // A default without status bits is a consistent descriptor, so this commit succeeds and
        // leaves the one good descriptor both cases start from.
        kept->SetDefault(length(1.0));
        transaction.Commit();
    }
    struct CaseT {
        const char* what;
        // Receives the descriptor already stored. The first case spoils it, while the second
        // ignores it and adds a new one.
        std::function<void(DbCodeAttributeDescriptorC& stored)> change;
        const char* reason;
    };
    const CaseT cases[] = {
        {"a stored descriptor made inconsistent",
         [](DbCodeAttributeDescriptorC& stored) { stored.ModifyCodeAttrDescrStatus(kChoice, 0); }, "result 3"},
        {"a new inconsistent descriptor",
         [this](DbCodeAttributeDescriptorC&) {
             // The default is a double, then the last used value moves the type to VT_UShort, so
             // the default no longer fits: the result 1 expected in the message.
             DbCodeAttributeDescriptorC* made = storeAttribute(u"made");
             made->SetDefault(length(1.0));
             made->SetLastUsedValue(count(1));
         },
         "result 1"},
    };
    for (const CaseT& c : cases) {
        SCOPED_TRACE(c.what);
        ODM::DbTransactionC transaction;
        transaction.Begin(true, false);
        DbCodeAttributeDescriptorExtentC extent(m_database.get(), false);
        // The job holds a single descriptor at the start of each pass, since the failed commit
        // before it stored nothing, so selecting without a criterion gives "kept".
        c.change(*extent.SelectElement(nullptr, nullptr, nullptr).Ptr());
        std::string reason;
        // Breaking the rules raises no error while the descriptor is being changed. The commit is
        // what fails, and its message carries the result of the consistency check.
        EXPECT_EQ(dbErrorOf([&] { transaction.Commit(); }, &reason), 10005u);
        EXPECT_NE(reason.find(std::string("'CodeAttributeDescriptorC' object failed with ") + c.reason),
                  std::string::npos)
            << reason;
        // The failed commit has ended the transaction, so the same object can be begun again below
        // without an Abort.
        EXPECT_FALSE(transaction.Is_active());

        // Opens the job anew so that the checks below see what was stored and not the objects
        // changed in memory.
        reopen();
        transaction.Begin(false, true);
        DbCodeAttributeDescriptorExtentC reopened(m_database.get(), false);
        // Still one: the descriptor "made" did not get in. The status of 0 below shows that the
        // choice bit set on "kept" was dropped too.
        EXPECT_EQ(reopened.Cardinality(), 1u);
        const DbCodeAttributeDescriptorRefC kept = reopened.SelectElement(nullptr, nullptr, nullptr);
        EXPECT_EQ(std::u16string(kept->GetAttrDescrName()), u"kept");
        EXPECT_EQ(kept->GetCodeAttrDescrStatus(), 0);
        EXPECT_TRUE(kept->GetDefault() == length(1.0));
        transaction.Commit();
    }
}

// A value copied into another job keeps its value and drops the references
// into the first; values are copies of their own.
TEST_F(DbCodeAttributeTest, AValueCopiedIntoAnotherJobDropsItsReferences)
{
    // Declared before the transaction, so the second job is destroyed after it.
    const std::unique_ptr<ODM::DbDatabaseC> other = openOtherJob("Other");
    ODM::DbTransactionC transaction;
    transaction.Begin(true, false);
    DbCodeAttributeDescriptorC* attribute = storeAttribute(u"species");
    DbCodeAttributeInstanceC* source = attribute->CreateAttributeInstance(false);
    source->SetAttributeValue(text("oak"));
    // The source belongs to the first job and already refers to its descriptor there. Only the
    // value comes along, and both references of the copy are null.
    DbCodeAttributeInstanceC* copy = DbCodeAttributeInstanceC::CreateCodeAttributeInstance(other.get(), source);
    EXPECT_TRUE(copy->GetCodeAttributeDescriptor().IsNull());
    EXPECT_TRUE(copy->GetCodeInstance().IsNull());
    EXPECT_TRUE(copy->GetAttributeValue() == text("oak"));
    // A reference to a descriptor of another job is refused with an error, and the copy keeps its
    // null reference instead of a half-made change.
    EXPECT_EQ(dbErrorOf([&] { copy->SetCodeAttributeDescriptor(DbCodeAttributeDescriptorRefC(attribute)); }), 20015u);
    EXPECT_TRUE(copy->GetCodeAttributeDescriptor().IsNull()) << "nothing changed";
    // The same holds for descriptors: the copy in the other job loses the reference to its code.
    DbCodeAttributeDescriptorC* descriptorCopy =
        DbCodeAttributeDescriptorC::CreateCodeAttributeDescriptor(other.get(), attribute);
    EXPECT_TRUE(descriptorCopy->GetCodeDescriptor().IsNull());

    DbCodeAttributeInstanceC first;
    first.SetAttributeValue(text("elm"));
    DbCodeAttributeInstanceC second;
    // The second value takes over "elm" before the first is changed to "ash". It must keep "elm",
    // which it would not if the two shared their text.
    second.SetAttributeValue(first.GetAttributeValue());
    first.SetAttributeValue(text("ash"));
    EXPECT_TRUE(second.GetAttributeValue() == text("elm"));
    // Nothing made here is meant to be kept, so the changes are given up and not committed.
    transaction.Abort();
}

}  // namespace
