// The code list through its record handles: code groups and code
// descriptors stored and read back, their text limits, the shortcut's
// number and text, and the intended-use and group filters against the rule
// worked out on the values the test chose.
#include "ODM_DbJobFixture.h"

#include "Api/ODM_DbCodeAttributeDescriptor.h"
#include "Api/ODM_DbCodeAttributeDescriptorSet.h"
#include "Api/ODM_DbCodeDescriptorExtent.h"
#include "Api/ODM_DbCodeDescriptorFilterList.h"
#include "Api/ODM_DbCodeGroupExtent.h"
#include "Api/ODM_DbCodeAttributeInstanceSet.h"
#include "Api/ODM_DbCodeInstance.h"
#include "Api/ODM_DbFreeCodeRef.h"
#include "Api/ODM_DbTransaction.h"
#include "ODB/Odb_Ool/tests/ODM_LockTestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

using ODM::DbCodeDescrGroupFilterC;
using ODM::DbCodeDescrIntendedUseFilterC;
using ODM::DbCodeDescriptorC;
using ODM::DbCodeDescriptorExtentC;
using ODM::DbCodeDescriptorFilterC;
using ODM::DbCodeDescriptorFilterListC;
using ODM::DbCodeDescriptorIteratorC;
using ODM::DbCodeDescriptorRefC;
using ODM::DbCodeDescriptorSortCriterionC;
using ODM::DbCodeGroupC;
using ODM::DbCodeGroupExtentC;
using ODM::DbCodeGroupIteratorC;
using ODM::DbCodeGroupRefC;
using OdmTest::dbErrorOf;

// The tests read codes through the extent or work on transient records. The helper lets one
// comparison serve for any call that fills an iterator.
class DbCodeListTest : public OdmTest::DbJobFixture {
protected:
    // The unique ids of what `select` leaves in a fresh iterator, in order.
    static std::vector<unsigned long> selected(const std::function<void(DbCodeDescriptorIteratorC&)>& select)
    {
        // The iterator is made here and filled by the caller's function. The unique ids stay in
        // the order walked, so a comparison also catches a wrong order or a record given twice.
        DbCodeDescriptorIteratorC iterator;
        select(iterator);
        std::vector<unsigned long> ids;
        DbCodeDescriptorRefC element;
        while (iterator.Next(element)) {
            ids.push_back(element->GetUniqueId());
        }
        return ids;
    }
};

TEST_F(DbCodeListTest, GroupsAndCodesAreStoredWithEveryAttributeAndReadBack)
{
    ODM::DbTransactionC transaction;
    transaction.Begin(true, false);
    DbCodeGroupC* trees = DbCodeGroupC::CreateCodeGroup(m_database.get());
    trees->SetName(u"Trees");
    // The first call gives 0x81. The second sets 0x02, making 0x83, and then clears 0x01, which
    // leaves the 0x82 read after the reopen.
    trees->ModifyStatus(0x81, 0);
    trees->ModifyStatus(0x02, 0x01);
    // This code is a transient pattern. It is filled first and then handed to
    // CreateCodeDescriptor, which makes the stored code with its values.
    DbCodeDescriptorC source(u"OAK");
    source.SetDescription(u"An oak tree");
    source.SetCodeGroup(DbCodeGroupRefC(trees));
    source.SetIntendedUse(4);
    source.SetWcharShortCut(u"A1");
    source.SetLastModificationTime(5000.5);
    source.SetLastUsageTime(6000.25);
    // These attributes are a copy, so the colour and line style reach the code only when the copy
    // is set back.
    SDI::DisplayAttributesC drawn = source.GetDisplayAttributes();
    drawn.SetColour(0x00FF8000);
    drawn.SetLineStyle(3);
    source.SetDisplayAttributes(drawn);
    // The status uses the top bit of 16. It must read back as 0x8001, which it would not if the
    // value were widened with its sign.
    source.ModifyStatus(0x8001, 0);
    (void)DbCodeDescriptorC::CreateCodeDescriptor(m_database.get(), &source);
    // A code without description comes after all others by description.
    DbCodeDescriptorC* plain = DbCodeDescriptorC::CreateCodeDescriptor(m_database.get());
    plain->SetCodeId(u"LAMP");
    plain->SetShortCut(12);
    DbCodeDescriptorC* described = DbCodeDescriptorC::CreateCodeDescriptor(m_database.get());
    described->SetCodeId(u"ELM");
    described->SetDescription(u"Zelkova");
    // The same transaction object serves for the reads below and is committed at the end of the
    // test.
    commitAndReopen(transaction);

    DbCodeGroupExtentC groups(m_database.get(), false);
    DbCodeGroupIteratorC groupIterator;
    groups.SetupIterator(nullptr, groupIterator);
    DbCodeGroupRefC group;
    // The test stops here if no group is found, since the reference is followed next.
    ASSERT_TRUE(groupIterator.Next(group));
    EXPECT_EQ(std::u16string(group->GetName()), u"Trees");
    EXPECT_EQ(group->GetStatus(), 0x82) << "set first, then cleared";

    DbCodeDescriptorExtentC codes(m_database.get(), false);
    // The expected order OAK, ELM, LAMP is neither that of making, OAK, LAMP, ELM, nor that of the
    // code ids. It comes from "An oak tree" before "Zelkova", with the code without description
    // last.
    DbCodeDescriptorSortCriterionC byDescription(ODM::SO_Ascending, DbCodeDescriptorC::SC_Description);
    DbCodeDescriptorIteratorC iterator;
    codes.SetupIterator(&byDescription, iterator);
    std::vector<std::u16string> order;
    DbCodeDescriptorRefC element;
    while (iterator.Next(element)) {
        order.emplace_back(element->GetCodeId());
    }
    EXPECT_EQ(order, (std::vector<std::u16string>{u"OAK", u"ELM", u"LAMP"}));

    // With no filter and no sort criterion the first record is selected, and that is OAK, the
    // first code made.
    const DbCodeDescriptorRefC oak = codes.SelectElement(nullptr, nullptr, nullptr);
    ASSERT_FALSE(oak.IsNull());
    EXPECT_EQ(std::u16string(oak->GetCodeId()), u"OAK");
    EXPECT_EQ(std::u16string(oak->GetDescription()), u"An oak tree");
    EXPECT_EQ(oak->GetCodeGroup()->GetUniqueId(), group->GetUniqueId());
    EXPECT_EQ(oak->GetIntendedUse(), 4);
    // The shortcut was entered as the text A1. The top bit marks a text, and the characters follow
    // from the lowest byte up: 0x41 for A, then 0x31 for 1.
    EXPECT_EQ(oak->GetShortCut(), 0x80003141ul);
    EXPECT_EQ(std::u16string(oak->GetWcharShortCut()), u"A1");
    EXPECT_EQ(oak->GetLastModificationTime(), 5000.5);
    EXPECT_EQ(oak->GetLastUsageTime(), 6000.25);
    EXPECT_EQ(oak->GetDisplayAttributes().GetColour(), 0x00FF8000u);
    EXPECT_EQ(oak->GetDisplayAttributes().GetLineStyle(), 3u);
    EXPECT_EQ(oak->GetStatus(), 0x8001);
    // No attributes were given to the code, yet it has a set. The set is empty and knows the code
    // as its parent.
    EXPECT_TRUE(oak->GetCodeAttributeDescriptorSet()->IsEmpty());
    EXPECT_EQ(oak->GetCodeAttributeDescriptorSet()->GetParent(), oak.Ptr());
    transaction.Commit();
}

// Each text at its limit is taken, one more character refused with 20027
// and the text before kept; a null text is the empty text.
TEST_F(DbCodeListTest, TextsAreTakenUpToTheirLimitAndLongerOnesRefused)
{
    // The three records are transient, and the lambdas below change them by reference. The limits
    // are checked when a text is set, so no transaction is needed.
    DbCodeGroupC group;
    DbCodeDescriptorC code;
    ODM::DbCodeAttributeDescriptorC attribute;
    struct TextCaseT {
        const char* what;
        unsigned limit;
        std::function<void(const char16_t*)> set;
        std::function<std::u16string()> get;
        std::function<void(const char16_t*)> construct;
    };
    // Each row pairs a setter with its getter. The last entry makes an object straight from a text
    // and is null for the description and the shortcut, which are not given to a constructor here.
    const TextCaseT cases[] = {
        {"group name", 32, [&](const char16_t* t) { group.SetName(t); }, [&] { return std::u16string(group.GetName()); },
         [](const char16_t* t) { DbCodeGroupC{t}; }},
        {"code id", 16, [&](const char16_t* t) { code.SetCodeId(t); }, [&] { return std::u16string(code.GetCodeId()); },
         [](const char16_t* t) { DbCodeDescriptorC{t}; }},
        {"description", 32, [&](const char16_t* t) { code.SetDescription(t); },
         [&] { return std::u16string(code.GetDescription()); }, nullptr},
        {"shortcut", 3, [&](const char16_t* t) { code.SetWcharShortCut(t); },
         [&] { return std::u16string(code.GetWcharShortCut()); }, nullptr},
        {"attribute name", 32, [&](const char16_t* t) { attribute.SetAttrDescrName(t); },
         [&] { return std::u16string(attribute.GetAttrDescrName()); },
         [](const char16_t* t) { ODM::DbCodeAttributeDescriptorC{t}; }},
    };
    for (const TextCaseT& c : cases) {
        SCOPED_TRACE(c.what);
        // For a limit of 3 this is XXX, which must be taken, while XXXY below must be refused.
        const std::u16string full(c.limit, u'X');
        EXPECT_EQ(dbErrorOf([&] { c.set(full.c_str()); }), 0u);
        EXPECT_EQ(c.get(), full);
        EXPECT_EQ(dbErrorOf([&] { c.set((full + u"Y").c_str()); }), 20027u);
        EXPECT_EQ(c.get(), full) << "the text before is kept";
        // The text is full at this point, so the null text is seen to empty it and not just to be
        // ignored.
        EXPECT_EQ(dbErrorOf([&] { c.set(nullptr); }), 0u);
        EXPECT_EQ(c.get(), u"");
        if (c.construct) {
            // A constructor follows the same limit as the setter: the full text passes and one
            // character more raises the same error.
            EXPECT_EQ(dbErrorOf([&] { c.construct(full.c_str()); }), 0u);
            EXPECT_EQ(dbErrorOf([&] { c.construct((full + u"Y").c_str()); }), 20027u);
        }
    }
}

TEST_F(DbCodeListTest, TheShortcutIsANumberWhoseTextIsDerivedFromIt)
{
    struct TextCaseT {
        std::u16string entered;
        unsigned long number;
        std::u16string shown;
    };
    // Digits without a leading zero are stored as a plain number, so 12 is 12. Other texts set the
    // top bit and hold one character a byte, the first one lowest: 012 gives 0x30, 0x31, 0x32 and
    // so 0x80323130, which keeps its zero. The empty text is 0x7FFFFFFF. The character 0xFE still
    // fits, while 0xFF and 0x141 become a space, 0x20.
    const TextCaseT texts[] = {
        {u"12", 12, u"12"},
        {u"A1", 0x80003141, u"A1"},
        {u"012", 0x80323130, u"012"},
        {u"0", 0x80000030, u"0"},
        {u"-5", 0x8000352D, u"-5"},
        {u"", 0x7FFFFFFF, u""},
        {u"\u00FE", 0x800000FE, u"\u00FE"},
        {u"\u00FF", 0x80000020, u" "},
        {u"A\u0141", 0x80002041, u"A "},
    };
    DbCodeDescriptorC code;
    for (const TextCaseT& c : texts) {
        // The narrowed text serves the trace only. Characters above one byte lose their upper part
        // in it.
        SCOPED_TRACE(std::string(c.entered.begin(), c.entered.end()));
        code.SetWcharShortCut(c.entered.c_str());
        EXPECT_EQ(code.GetShortCut(), c.number);
        EXPECT_EQ(std::u16string(code.GetWcharShortCut()), c.shown);
    }
    struct NumberCaseT {
        unsigned long number;
        std::u16string shown;
    };
    // The same rule read backwards. 0x80414243 gives C, B, A from the lowest byte up. In
    // 0x80410042 the zero byte ends the text after B, so the 0x41 above it is not shown. The
    // number 0 is shown as 0, like 0x80000030, so two numbers can have the same text.
    const NumberCaseT numbers[] = {
        {0, u"0"},           {12345, u"12345"},       {0x7FFFFFFF, u""},
        {0x80000041, u"A"},  {0x80414243, u"CBA"},    {0x80410042, u"B"},
        {0x80000000, u""},
    };
    for (const NumberCaseT& c : numbers) {
        SCOPED_TRACE(c.number);
        code.SetShortCut(c.number);
        // The number is kept exactly as it was set, even one that no entered text would give, such
        // as 0x80410042.
        EXPECT_EQ(code.GetShortCut(), c.number);
        EXPECT_EQ(std::u16string(code.GetWcharShortCut()), c.shown);
    }
    code.SetWcharShortCut(u"A1");
    // Four characters do not fit the three bytes under the top bit. The A1 set just before must
    // remain.
    EXPECT_EQ(dbErrorOf([&] { code.SetWcharShortCut(u"ABCD"); }), 20027u);
    EXPECT_EQ(code.GetShortCut(), 0x80003141ul) << "a refused text changes neither form";
    EXPECT_EQ(DbCodeDescriptorC().GetShortCut(), 0x7FFFFFFFul) << "a new code has no shortcut";
}

// Codes of every intended use 0 to 7 in three groups or none, selected by
// tables of intended-use and group filters, alone and together, against
// the rule worked out on the values the test chose.
TEST_F(DbCodeListTest, IntendedUseAndGroupFiltersSelectWhatTheirRuleSays)
{
    struct CodeT {
        int32_t use;
        int group;  // -1: none
        unsigned long uniqueId = 0;
    };
    // The model holds what the test chose for each code. The expected results are worked out from
    // it alone, never from values read back.
    std::vector<CodeT> model;
    std::vector<unsigned long> groupIds;
    {
        ODM::DbTransactionC transaction;
        transaction.Begin(true, false);
        std::vector<DbCodeGroupC*> groups;
        for (const char16_t* name : {u"Trees", u"Lights", u"Walls"}) {
            groups.push_back(DbCodeGroupC::CreateCodeGroup(m_database.get()));
            groups.back()->SetName(name);
        }
        std::vector<DbCodeDescriptorC*> made;
        for (int i = 0; i < 48; ++i) {
            // The use runs through 0 to 7 in each block of eight, and the group changes from block
            // to block: none, 0, 1, 2, none, 0. Code 13, for example, has use 5 and group 0. Each
            // use is thus met in all three groups and without one.
            const CodeT code{i % 8, (i / 8) % 4 - 1};
            model.push_back(code);
            made.push_back(DbCodeDescriptorC::CreateCodeDescriptor(m_database.get()));
            // Each code id is one character, from A upwards. The 48 values end at the letter p, so
            // no two codes share an id.
            made.back()->SetCodeId(std::u16string(1, static_cast<char16_t>(u'A' + i)).c_str());
            made.back()->SetIntendedUse(code.use);
            if (code.group >= 0) {
                made.back()->SetCodeGroup(DbCodeGroupRefC(groups[code.group]));
            }
        }
        // The unique ids are filled into the model after the checkpoint. The model stays in the
        // order of making, which is the order a selection without sort criterion must give.
        transaction.Checkpoint();
        for (std::size_t i = 0; i < made.size(); ++i) {
            model[i].uniqueId = made[i]->GetUniqueId();
        }
        for (DbCodeGroupC* group : groups) {
            groupIds.push_back(group->GetUniqueId());
        }
        transaction.Commit();
    }
    ODM::DbTransactionC transaction;
    transaction.Begin(false, true);
    DbCodeDescriptorExtentC extent(m_database.get(), false);
    DbCodeGroupExtentC groupExtent(m_database.get(), false);

    struct FilterCaseT {
        const char* what;
        bool useFilter;
        unsigned long mask;
        bool useExclusion;
        bool groupFilter;
        std::vector<int> groups;
        bool groupExclusion;
    };
    // Bit n of a mask stands for use n: 0x31 names uses 0, 4 and 5, and 0x0C names 2 and 3. The
    // full mask 0x7F reaches to use 6, so use 7 has no bit, and the codes that have it show how a
    // full mask and an exclusion treat it.
    const FilterCaseT cases[] = {
        {"mask 0", true, 0, false, false, {}, false},
        {"mask 0, exclusion", true, 0, true, false, {}, false},
        {"one use", true, 1u << 2, false, false, {}, false},
        {"all but one use", true, 1u << 2, true, false, {}, false},
        {"three uses", true, 0x31, false, false, {}, false},
        {"all seven uses", true, 0x7F, false, false, {}, false},
        {"all seven uses, exclusion", true, 0x7F, true, false, {}, false},
        {"an empty group list", false, 0, false, true, {}, false},
        {"an empty group list, exclusion", false, 0, false, true, {}, true},
        {"one group", false, 0, false, true, {1}, false},
        {"two groups, one twice", false, 0, false, true, {0, 2, 0}, false},
        {"not two groups", false, 0, false, true, {0, 2}, true},
        {"a use in a group", true, 0x0C, false, true, {1}, false},
        {"no use of these, in no group of these", true, 0x03, true, true, {0, 1}, true},
    };
    for (const FilterCaseT& c : cases) {
        SCOPED_TRACE(c.what);
        // Both filters are made in each round but appended only where the case asks for them. They
        // are declared before the list and so outlive it.
        DbCodeDescrIntendedUseFilterC useFilter(c.mask, c.useExclusion);
        DbCodeDescrGroupFilterC groupFilter;
        // A repeated group, as in 0, 2, 0, is appended again and must not change the result.
        for (int g : c.groups) {
            groupFilter.AppendCodeGroup(DbCodeGroupRefC(groupExtent.CreateRefForUniqueId(groupIds[g])));
        }
        groupFilter.SetExclusionMode(c.groupExclusion);
        DbCodeDescriptorFilterListC list;
        if (c.useFilter) {
            list.AppendFilter(&useFilter);
        }
        if (c.groupFilter) {
            list.AppendFilter(&groupFilter);
        }
        std::vector<unsigned long> expected;
        for (const CodeT& code : model) {
            bool passes = true;
            // A mask of 0 restricts nothing, with exclusion as well, so the block is skipped and
            // the code passes.
            if (c.useFilter && c.mask != 0) {
                // A use of 7 is never listed, so excluding use 2 lets it pass. The full mask is a
                // case of its own: it takes all codes, use 7 among them, and with exclusion none.
                // By the bits alone use 7 would come out the other way round.
                const bool listed = code.use >= 0 && code.use <= 6 && (c.mask & (1u << code.use)) != 0;
                passes = c.mask == 0x7F ? !c.useExclusion : listed != c.useExclusion;
            }
            // An empty group list restricts nothing either, in both modes.
            if (c.groupFilter && !c.groups.empty()) {
                bool listed = false;
                for (int g : c.groups) {
                    listed = listed || g == code.group;
                }
                // Both filters must agree. A code without a group has -1, which no list contains,
                // so it passes when groups are excluded and fails when they are asked for. The
                // mask 0x0C with group 1 leaves two codes, numbers 18 and 19 of the model.
                passes = passes && listed != c.groupExclusion;
            }
            if (passes) {
                expected.push_back(code.uniqueId);
            }
        }
        EXPECT_EQ(selected([&](DbCodeDescriptorIteratorC& it) { extent.Select(&list, nullptr, it, nullptr); }),
                  expected);
        // The count must agree with the selection for the same list.
        EXPECT_EQ(extent.Count(&list, nullptr, nullptr), expected.size());
        if (c.useFilter && !c.groupFilter) {
            EXPECT_EQ(selected([&](DbCodeDescriptorIteratorC& it) { extent.Select(&useFilter, nullptr, it, nullptr); }),
                      expected)
                << "the filter alone as in a list";
        }
    }
    // 0x80 is the first bit above the full mask. The filter can be made with it, and the refusal
    // comes when Select uses it.
    DbCodeDescrIntendedUseFilterC beyond(0x80, false);
    DbCodeDescriptorIteratorC refused;
    EXPECT_EQ(dbErrorOf([&] { extent.Select(&beyond, nullptr, refused, nullptr); }), 20006u);
    transaction.Commit();
}

TEST_F(DbCodeListTest, FilterHandlesKeepTheirOperandsAndRefuseAnIndexOutsideTheList)
{
    // A filter made without arguments has mask 0 and no exclusion.
    DbCodeDescrIntendedUseFilterC use;
    EXPECT_EQ(use.GetIntendedUse(), 0ul);
    EXPECT_FALSE(use.GetExclusionMode());
    EXPECT_EQ(use.GetFilterType(), ODM::FT_CodeDescrIntendedUse);
    use.SetIntendedUse(0x12);
    use.SetExclusionMode(true);
    // The clone is owned by the caller and carries both the mask and the mode.
    const std::unique_ptr<DbCodeDescrIntendedUseFilterC> useCopy(use.Clone());
    EXPECT_EQ(useCopy->GetIntendedUse(), 0x12ul);
    EXPECT_TRUE(useCopy->GetExclusionMode());

    // The test stores no group with the unique id 7. The reference just carries the number, which
    // is all the filter's list needs here.
    DbCodeGroupExtentC groups(m_database.get(), false);
    // The constructor enters the first group and the append adds a second, so the valid indexes
    // are 0 and 1. Both neighbours, -1 and 2, are refused with 20031.
    DbCodeDescrGroupFilterC group(groups.CreateRefForUniqueId(7), true);
    EXPECT_EQ(group.GetFilterType(), ODM::FT_CodeDescrGroup);
    group.AppendCodeGroup(groups.CreateRefForUniqueId(7));
    EXPECT_EQ(group.GetCount(), 2) << "no check for repeats";
    EXPECT_EQ(group.GetCodeGroupAt(1).GetImpl()->get_object_id().get_unique_id(), 7ul);
    EXPECT_EQ(dbErrorOf([&] { (void)group.GetCodeGroupAt(2); }), 20031u);
    EXPECT_EQ(dbErrorOf([&] { (void)group.GetCodeGroupAt(-1); }), 20031u);
    DbCodeDescrGroupFilterC assigned;
    // The assignment must copy the list as well as the mode. Clearing the source below shows that
    // the two share nothing.
    assigned = group;
    EXPECT_EQ(assigned.GetCount(), 2);
    EXPECT_TRUE(assigned.GetExclusionMode());
    group.ClearCodeGroups();
    EXPECT_EQ(group.GetCount(), 0);
    // Index 0 was valid before the list was cleared and is now outside it.
    EXPECT_EQ(dbErrorOf([&] { (void)group.GetCodeGroupAt(0); }), 20031u);
    EXPECT_EQ(assigned.GetCount(), 2) << "copies are values of their own";

    // An owning list hands out its own clones' handles.
    DbCodeDescriptorFilterListC owning(true);
    owning.AppendFilter(&use);
    owning.AppendFilter(&assigned);
    // The filters come back in the order they were appended. GetFirstFilter starts the walk,
    // GetNextFilter goes on from there, and null marks the end.
    auto* first = dynamic_cast<DbCodeDescrIntendedUseFilterC*>(owning.GetFirstFilter());
    ASSERT_NE(first, nullptr);
    EXPECT_NE(first, &use);
    EXPECT_EQ(first->GetIntendedUse(), 0x12ul);
    auto* second = dynamic_cast<DbCodeDescrGroupFilterC*>(owning.GetNextFilter());
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->GetCount(), 2);
    EXPECT_EQ(owning.GetNextFilter(), nullptr);
}

TEST_F(DbCodeListTest, ACodeMakesCodeInstancesThatReferToIt)
{
    ODM::DbTransactionC transaction;
    transaction.Begin(true, false);
    DbCodeDescriptorC* stored = DbCodeDescriptorC::CreateCodeDescriptor(m_database.get());
    stored->SetCodeId(u"OAK");
    // With true the instance is not stored and belongs to the caller, hence the unique_ptr. With
    // false, on a stored code, it is made in the job and must not be deleted here.
    const std::unique_ptr<ODM::DbCodeInstanceC> transient(stored->CreateCodeInstance(true));
    ODM::DbCodeInstanceC* persistent = stored->CreateCodeInstance(false);
    persistent->SetOwner(ODM::DbFreeCodeRefC(ODM::DbFreeCodeC::CreateFreeCode(m_database.get())));
    // This code is not stored, so the instance made from it is transient although false is passed,
    // and the caller owns it. The code is declared before the instance that refers to it and so
    // outlives it.
    DbCodeDescriptorC unstored(u"FREE");
    const std::unique_ptr<ODM::DbCodeInstanceC> ofTransient(unstored.CreateCodeInstance(false));
    // After the checkpoint the instance in the job has a unique id, while the two transient ones
    // still have 0. That is how the checks tell them apart.
    transaction.Checkpoint();
    EXPECT_EQ(transient->GetUniqueId(), 0ul) << "not stored";
    EXPECT_EQ(transient->GetDescriptor()->GetUniqueId(), stored->GetUniqueId());
    EXPECT_NE(persistent->GetUniqueId(), 0ul) << "stored with the transaction";
    EXPECT_EQ(persistent->GetDescriptor()->GetUniqueId(), stored->GetUniqueId());
    EXPECT_EQ(ofTransient->GetUniqueId(), 0ul);
    // The reference reaches a code that has no unique id to be found by, so the code id is
    // compared instead.
    EXPECT_EQ(std::u16string(ofTransient->GetDescriptor()->GetCodeId()), u"FREE");
    EXPECT_TRUE(persistent->GetCodeAttributeInstanceSet()->IsEmpty()) << "no attribute values made";
    // The checks needed the checkpoint but no commit, so the records are given up.
    transaction.Abort();
}

}  // namespace
