// Point results through their handles: the record's attributes and block,
// results stored in a real job and read back, copies and assignments across
// jobs, the application's set, and filter lists over a generated job
// against a model that applies the same conditions to the results as made.
#include "ODM_DbJobFixture.h"

#include "Api/ODM_DbApplicationExtent.h"
#include "Api/ODM_DbGenericResultAccessor.h"
#include "Api/ODM_DbPointResultExtent.h"
#include "Api/ODM_DbPointResultSet.h"
#include "Api/ODM_DbTransaction.h"
#include "ODB/Odb_Ool/tests/ODM_LockTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

namespace DbPointResultTests {

using ODM::DbPointResultC;
using OdmTest::dbErrorOf;

// Wraps a double as a VT_Double variant, the form in which the tests put values into a block with
// SetVariant; doubleOf is the way back.
ODM::DbVariantC doubleValue(double value)
{
    return ODM::DbVariantC(ODM::VariantC::VT_Double, value, ODM::VariantC::PQ_None);
}

double doubleOf(const ODM::DbGenericResultC* block, const char* key)
{
    ODM::DbVariantC value;
    return block != nullptr && block->GetVariant(key, value) ? value.GetDoubleVal() : -1.0;
}

// Runs on transient results only, without job or transaction, so the rules are those of the record
// itself.
TEST(DbPointResultRecord, TheFlagTheRoleNameAndTheBlockFollowTheirRules)
{
    struct FlagCaseT {
        unsigned short before, set, clear, after;
    };
    // The expected values fix the order: set first, then clear, after = (before | set) & ~clear.
    // For 0, 3, 1 that is 3 & ~1 = 2, while clearing first would leave 3. In the last case bit 0x4
    // is in both masks and clear wins, leaving 0x1.
    for (const FlagCaseT& c : {FlagCaseT{0, 3, 1, 2}, FlagCaseT{0xFFFF, 0, 0xFFFF, 0}, FlagCaseT{0x5, 0x2, 0, 0x7},
                               FlagCaseT{0x1, 0x4, 0x4, 0x1}}) {
        DbPointResultC result;
        // Brings the record to the start value through the method under test, which works only
        // because a new result has no bit set.
        result.ModifyPointResultFlag(c.before, 0);
        result.ModifyPointResultFlag(c.set, c.clear);
        EXPECT_EQ(c.after, result.GetPointResultFlag()) << c.before << " " << c.set << " " << c.clear;
    }

    DbPointResultC result;
    EXPECT_STREQ("", result.GetRoleName());
    // Sixteen characters are the longest name taken. One more raises 20027 and leaves the earlier
    // name whole instead of cutting the new one; null is no error and empties the name.
    result.SetRoleName("0123456789abcdef");
    EXPECT_STREQ("0123456789abcdef", result.GetRoleName());
    EXPECT_EQ(20027u, dbErrorOf([&] { result.SetRoleName("0123456789abcdefg"); }));
    EXPECT_STREQ("0123456789abcdef", result.GetRoleName());
    result.SetRoleName(nullptr);
    EXPECT_STREQ("", result.GetRoleName());

    // Peek only looks and gives null while there is no block; Get makes the block at its first
    // call. The order matters here, since a Get before this line would hide the difference.
    EXPECT_EQ(nullptr, result.PeekGenericPointResData());
    ODM::DbGenericResultC* block = result.GetGenericPointResData("A");
    ASSERT_NE(nullptr, block);
    // The type name counts only when the block is made: asking for "B" returns the block made as
    // "A", and its type stays "A".
    EXPECT_EQ(block, result.GetGenericPointResData("B"));
    EXPECT_STREQ("A", block->GetResultType());
    EXPECT_EQ(15000u, block->GetCapacity());
    EXPECT_EQ(block, result.PeekGenericPointResData());

    // An assignment from a result without block leaves none.
    result = DbPointResultC();
    EXPECT_EQ(nullptr, result.PeekGenericPointResData());
}

TEST(DbPointResultRecord, FiltersKeepTheirParametersAndRoleNamesWithinSixteenCharacters)
{
    ODM::DbPointResRolenameFilterC role("staked");
    EXPECT_EQ(20027u, dbErrorOf([&] { role.SetRolename("0123456789abcdefg"); }));
    EXPECT_STREQ("staked", role.GetRolename());
    // The constructor keeps the same limit as the setter, so a filter with seventeen characters
    // never comes into being.
    EXPECT_EQ(20027u, dbErrorOf([] { ODM::DbPointResRolenameFilterC tooLong("0123456789abcdefg"); }));
    // The caller owns what Clone returns, hence the unique_ptr here and for the list below.
    const std::unique_ptr<ODM::DbPointResRolenameFilterC> roleClone(role.Clone());
    EXPECT_STREQ("staked", roleClone->GetRolename());

    // Any mask is taken here; the selection checks it.
    ODM::DbPointResStatusFilterC status(0xFFFF, 0x4);
    EXPECT_EQ(0xFFFF, status.GetPositiveMask());
    EXPECT_EQ(0x4, status.GetNegativeMask());
    ODM::DbPointResStatusFilterC copied;
    copied = status;
    EXPECT_EQ(0xFFFF, copied.GetPositiveMask());
    EXPECT_EQ(0x4, copied.GetNegativeMask());

    // The braces are needed: with parentheses this line would declare a function named parent
    // instead of a filter.
    const ODM::DbPointResParentFilterC parent{ODM::DbApplicationRefC()};
    EXPECT_TRUE(parent.GetParent().IsNull());
    // The list cloned is a temporary that is gone after this line, so the clone must stand alone.
    // The cast then shows that cloning through the base type keeps the list's real type.
    const std::unique_ptr<ODM::DbAnyFilterC> list(ODM::DbPointResultFilterListC(false).Clone());
    EXPECT_NE(nullptr, dynamic_cast<ODM::DbPointResultFilterListC*>(list.get()));
}

class DbPointResultTest : public OdmTest::DbJobFixture {
protected:
    // The local source only carries the values; the object returned is the one created in the
    // given database. Each test calls this after Begin.
    ODM::DbApplicationC* newApplication(ODM::DbDatabaseC* database, const char16_t* id = u"App")
    {
        ODM::DbApplicationC source(id, ODM::DbApplicationC::ApplDomainKindT(1), 15000);
        return ODM::DbApplicationC::CreateApplication(database, &source);
    }

    // The result is made in m_database, so the application must belong to that job too:
    // SetApplication refuses one of another job with 20015. No technical point and no block are
    // set; a test that needs them adds them afterwards.
    DbPointResultC* newResult(ODM::DbApplicationC* application, const char* role, unsigned long sequence,
                              double time, unsigned short flags)
    {
        DbPointResultC* result = DbPointResultC::CreatePointResult(m_database.get());
        result->SetApplication(ODM::DbApplicationRefC(application));
        result->SetRoleName(role);
        result->SetSequenceNumber(sequence);
        result->SetTimeStamp(time);
        result->ModifyPointResultFlag(flags, 0);
        return result;
    }

    // The unique ids an iterator walks.
    static std::vector<unsigned long> walk(ODM::DbPointResultIteratorC& iterator)
    {
        // The ids keep the order of the walk, so comparing the vectors checks the order as well as
        // the selection. The walk uses the iterator up; it has to be set up again before the next
        // one.
        std::vector<unsigned long> uniqueIds;
        ODM::DbPointResultRefC element;
        while (iterator.Next(element)) {
            uniqueIds.push_back(element->GetUniqueId());
        }
        return uniqueIds;
    }
};

// Writes, commits and then reads everything through new references found by unique id, so the
// checks see what was stored and not the objects as they were made.
TEST_F(DbPointResultTest, AResultIsStoredWithItsBlockAndReferencesAndFoundThroughItsApplication)
{
    ODM::DbTransactionC transaction;
    transaction.Begin(true, false);
    ODM::DbApplicationC* application = newApplication(m_database.get());
    ODM::DbApplicationC* idle = newApplication(m_database.get(), u"Idle");
    DbPointResultC* result = newResult(application, "staked", 7, 1234.5, 0x2);
    result->SetTechnicalPoint(rawPoint("P1"));
    result->GetGenericPointResData("StakeOut")->SetVariant("dH", doubleValue(-0.25));
    // The unique ids are read after the checkpoint and before the commit. They are all that the
    // second half of the test takes over from the first.
    transaction.Checkpoint();
    const unsigned long resultId = result->GetUniqueId();
    const unsigned long applicationId = application->GetUniqueId();
    const unsigned long idleId = idle->GetUniqueId();
    commitAndReopen(transaction, true);

    ODM::DbPointResultExtentC extent(m_database.get(), false);
    const ODM::DbPointResultRefC stored = extent.CreateRefForUniqueId(resultId);
    ASSERT_NE(nullptr, stored.Ptr());
    EXPECT_STREQ("staked", stored->GetRoleName());
    EXPECT_EQ(7u, stored->GetSequenceNumber());
    EXPECT_EQ(1234.5, stored->GetTimeStamp());
    EXPECT_EQ(0x2, stored->GetPointResultFlag());
    EXPECT_EQ(applicationId, stored->GetApplication()->GetUniqueId());
    EXPECT_FALSE(stored->GetTechnicalPoint().IsNull());
    EXPECT_EQ(-0.25, doubleOf(stored->PeekGenericPointResData(), "dH"));
    // The type name given when the block was made comes back along with its values.
    EXPECT_STREQ("StakeOut", stored->PeekGenericPointResData()->GetResultType());

    ODM::DbApplicationExtentC applications(m_database.get(), false);
    const ODM::DbApplicationC* owner = applications.CreateRefForUniqueId(applicationId).Ptr();
    ASSERT_NE(nullptr, owner);
    EXPECT_TRUE(owner->HasPointResults());
    const ODM::DbPointResultSetC* set = owner->GetPointResultSet();
    ASSERT_NE(nullptr, set);
    // Asking again gives the same set object, so pointers to it can be compared.
    EXPECT_EQ(set, owner->GetPointResultSet());
    EXPECT_EQ(owner, set->GetParent());
    EXPECT_EQ(1u, set->Cardinality());
    EXPECT_FALSE(set->IsEmpty());
    ODM::DbPointResultIteratorC iterator;
    // A null criterion leaves the set's own order, which with one result makes no difference.
    set->SetupIterator(nullptr, iterator);
    EXPECT_EQ(std::vector<unsigned long>{resultId}, walk(iterator));

    // An application without results: none, whatever is asked.
    const ODM::DbApplicationC* other = applications.CreateRefForUniqueId(idleId).Ptr();
    ASSERT_NE(nullptr, other);
    EXPECT_FALSE(other->HasPointResults());
    // An application without results still gives a set, not null; callers tell the two apart by
    // IsEmpty or HasPointResults.
    const ODM::DbPointResultSetC* empty = other->GetPointResultSet();
    EXPECT_EQ(0u, empty->Cardinality());
    EXPECT_TRUE(empty->IsEmpty());
    // The iterator has already walked the first set. Select sets it up anew, and null for filter
    // and order is accepted on an empty set as well.
    empty->Select(nullptr, nullptr, iterator);
    EXPECT_TRUE(walk(iterator).empty());
    transaction.Commit();
}

// Copying and assigning differ on purpose in these checks: a copy into another job drops the
// foreign references and goes through, while a setter or an assignment raises 20015.
TEST_F(DbPointResultTest, ReferencesOfAnotherJobAreLeftOutOfCopiesAndRefusedBySettersAndAssignments)
{
    // The second job is opened before the transaction begins, and the one transaction then covers
    // the objects made in both.
    std::unique_ptr<ODM::DbDatabaseC> second = openOtherJob("Second");
    ODM::DbTransactionC transaction;
    transaction.Begin(true, false);
    ODM::DbApplicationC* application = newApplication(m_database.get());
    DbPointResultC* first = newResult(application, "measured", 1, 10.0, 0x1);
    first->SetTechnicalPoint(rawPoint("P1"));
    first->GetGenericPointResData("R")->SetVariant("v", doubleValue(1.5));

    // A copy that belongs to no job keeps its references.
    const DbPointResultC transient(*first);
    EXPECT_FALSE(transient.GetTechnicalPoint().IsNull());
    EXPECT_FALSE(transient.GetApplication().IsNull());
    const std::unique_ptr<DbPointResultC> clone(first->Clone());
    EXPECT_FALSE(clone->GetTechnicalPoint().IsNull());
    EXPECT_EQ(1.5, doubleOf(clone->PeekGenericPointResData(), "v"));

    // A copy into the second job keeps the values and its own block.
    DbPointResultC* copy = DbPointResultC::CreatePointResult(second.get(), first);
    // Role name, flag and block values cross over; only the references to objects of the first job
    // are null in the copy.
    EXPECT_TRUE(copy->GetTechnicalPoint().IsNull());
    EXPECT_TRUE(copy->GetApplication().IsNull());
    EXPECT_STREQ("measured", copy->GetRoleName());
    EXPECT_EQ(0x1, copy->GetPointResultFlag());
    EXPECT_EQ(1.5, doubleOf(copy->PeekGenericPointResData(), "v"));
    // Equal values could also come from a shared block; the different addresses rule that out.
    EXPECT_NE(copy->PeekGenericPointResData(), first->PeekGenericPointResData());
    // The form with one argument makes an empty result, but a null source passed explicitly is an
    // error, 20003, and does not fall back to that form.
    EXPECT_EQ(20003u, dbErrorOf([&] { (void)DbPointResultC::CreatePointResult(m_database.get(), nullptr); }));

    // Setters and assignment refuse the first job's references in the second.
    const ODM::DbTechnicalPointRefC ownPoint = rawPoint("Q1", second.get());
    // The copy gets a point of its own job first. Without it the check after the refusals could
    // not show that they left the reference as it was.
    copy->SetTechnicalPoint(ownPoint);
    EXPECT_EQ(20015u, dbErrorOf([&] { copy->SetTechnicalPoint(first->GetTechnicalPoint()); }));
    EXPECT_EQ(20015u, dbErrorOf([&] { copy->SetApplication(first->GetApplication()); }));
    EXPECT_EQ(20015u, dbErrorOf([&] { *copy = *first; }));
    // Compares the object ids behind the references: after a refused setter and a refused
    // assignment the copy still refers to Q1.
    EXPECT_EQ(ownPoint.GetImpl()->get_object_id(), copy->GetTechnicalPoint().GetImpl()->get_object_id());
    // The record layer stores a result with both references only.
    copy->SetApplication(ODM::DbApplicationRefC(newApplication(second.get())));
    copy->SetRoleName("copied");
    transaction.Commit();
}

TEST_F(DbPointResultTest, AnAssignmentToAStoredResultIsWrittenAtTheCommit)
{
    ODM::DbTransactionC transaction;
    transaction.Begin(true, false);
    ODM::DbApplicationC* application = newApplication(m_database.get());
    DbPointResultC* target = newResult(application, "staked", 1, 1.0, 0x1);
    target->GetGenericPointResData("R")->SetVariant("v", doubleValue(1.0));
    DbPointResultC* source = newResult(application, "PointTo", 2, 2.0, 0x2);
    transaction.Checkpoint();
    const unsigned long targetId = target->GetUniqueId();
    const unsigned long sourceId = source->GetUniqueId();
    commitAndReopen(transaction, true);

    ODM::DbPointResultExtentC extent(m_database.get(), false);
    DbPointResultC* from = extent.CreateRefForUniqueId(sourceId).Ptr();
    // The source was stored without a block, so this call makes one. The later call with "S" gets
    // the same block and overwrites its value.
    from->GetGenericPointResData("S")->SetVariant("v", doubleValue(42.0));
    *extent.CreateRefForUniqueId(targetId).Ptr() = *from;
    // The target holds a block of its own.
    from->GetGenericPointResData("S")->SetVariant("v", doubleValue(7.0));
    // Nothing is called on the target to mark it as changed; the assignment alone has to bring it
    // into this commit.
    commitAndReopen(transaction, true);

    const ODM::DbPointResultRefC written = extent.CreateRefForUniqueId(targetId);
    EXPECT_STREQ("PointTo", written->GetRoleName());
    EXPECT_EQ(2u, written->GetSequenceNumber());
    EXPECT_EQ(0x2, written->GetPointResultFlag());
    EXPECT_EQ(42.0, doubleOf(written->PeekGenericPointResData(), "v"));
    transaction.Commit();
}

// The result is stored without a block first, so the block found at the end can only come from the
// accessor.
TEST_F(DbPointResultTest, AnAccessorAttachedToAStoredResultWithoutBlockMakesOneThatIsWritten)
{
    ODM::DbTransactionC transaction;
    transaction.Begin(true, false);
    DbPointResultC* result = newResult(newApplication(m_database.get()), "PointTo", 1, 1.0, 0);
    result->SetTechnicalPoint(rawPoint("P1"));
    transaction.Checkpoint();
    const unsigned long resultId = result->GetUniqueId();
    commitAndReopen(transaction, true);

    ODM::DbPointResultExtentC extent(m_database.get(), false);
    {
        // The inner scope ends the accessor before the commit, so it is no longer attached when
        // the result is written.
        ODM::DbGenericResultAccessorC accessor;
        accessor.AttachPointResult(extent.CreateRefForUniqueId(resultId).Ptr());
        accessor.SetVariant("k", doubleValue(5.0));
    }
    commitAndReopen(transaction, true);
    const ODM::DbGenericResultC* block = extent.CreateRefForUniqueId(resultId)->PeekGenericPointResData();
    // Stops the test on a missing block, since the next line reads the type name through the
    // pointer.
    ASSERT_NE(nullptr, block);
    EXPECT_STREQ("", block->GetResultType()) << "the base accessor's name";
    EXPECT_EQ(5.0, doubleOf(block, "k"));
    transaction.Commit();
}

// A generated job: results of three applications under four role names,
// every flag value, sequence numbers unique per application.
struct MadeResultT {
    // Stays 0 until the checkpoint of the generated job, after which the ids are filled in by
    // position.
    unsigned long uniqueId;
    int application;
    std::string role;
    unsigned long sequence;
    unsigned short flags;
};

// The conditions of one filter list; unset parts set no condition.
struct ConditionsT {
    std::optional<std::string> role;
    // The first mask names bits that must all be set, the second bits that must all be clear.
    std::optional<std::pair<unsigned short, unsigned short>> masks;
    // -1: a parent filter on the null application.
    std::optional<int> application;

    // With masks 1/2, flags 1 pass and flags 3 fail on the second mask. Masks 0/0 pass everything,
    // and overlapping masks such as 1/1 pass nothing. Application -1 sets no condition, which
    // states that a parent filter on the null application lets every result through.
    [[nodiscard]] bool passes(const MadeResultT& result) const
    {
        return (!role || *role == result.role) &&
               (!masks || ((result.flags & masks->first) == masks->first && (result.flags & masks->second) == 0)) &&
               (!application || *application == -1 || *application == result.application);
    }
};

// The filters of a case's conditions in a list, and the results of a
// model that pass them.
class CaseFiltersC {
public:
    // All three filters are built with neutral values where a part is unset, but only those with a
    // condition are appended. An application index of 0 or more must lie within the given
    // references, as it is not checked.
    CaseFiltersC(const ConditionsT& conditions, const std::vector<ODM::DbApplicationRefC>& applications)
        : m_conditions(conditions),
          m_role(conditions.role ? conditions.role->c_str() : ""),
          m_status(conditions.masks ? conditions.masks->first : 0, conditions.masks ? conditions.masks->second : 0),
          m_parent(conditions.application && *conditions.application >= 0 ? applications[*conditions.application]
                                                                           : ODM::DbApplicationRefC())
    {
        if (conditions.role) {
            m_list.AppendFilter(&m_role);
        }
        if (conditions.masks) {
            m_list.AppendFilter(&m_status);
        }
        if (conditions.application) {
            m_list.AppendFilter(&m_parent);
        }
    }

    // Null for no condition.
    ODM::DbPointResultFilterC* list()
    {
        // Gives null instead of an empty list, so the case without conditions runs the selection
        // without a filter.
        return m_conditions.role || m_conditions.masks || m_conditions.application ? &m_list : nullptr;
    }
    // Keeps the order of the model passed in: creation order for the whole job, the sorted order
    // for the results of one application.
    [[nodiscard]] std::vector<unsigned long> passing(const std::vector<MadeResultT>& model) const
    {
        std::vector<unsigned long> uniqueIds;
        for (const MadeResultT& result : model) {
            if (m_conditions.passes(result)) {
                uniqueIds.push_back(result.uniqueId);
            }
        }
        return uniqueIds;
    }
    [[nodiscard]] std::string name() const
    {
        const ConditionsT& c = m_conditions;
        // The label shown when a case fails, such as "staked 2/0 -" for role name, masks and no
        // application. A lone dash is an unset part, while -1 is the filter on the null
        // application.
        return (c.role ? *c.role : "-") + " " +
               (c.masks ? std::to_string(c.masks->first) + "/" + std::to_string(c.masks->second) : "-") + " " +
               (c.application ? std::to_string(*c.application) : "-");
    }

private:
    ConditionsT m_conditions;
    ODM::DbPointResRolenameFilterC m_role;
    ODM::DbPointResStatusFilterC m_status;
    ODM::DbPointResParentFilterC m_parent;
    // Declared last and so destroyed first: the filters whose addresses were appended outlive the
    // list.
    ODM::DbPointResultFilterListC m_list;
};

TEST_F(DbPointResultTest, FilterListsSelectWhatTheModelPasses)
{
    const std::vector<std::string> roles = {"HiddenPoint", "PointTo", "measured", "staked"};
    ODM::DbTransactionC transaction;
    transaction.Begin(true, false);
    std::vector<ODM::DbApplicationC*> applications;
    for (int i = 0; i < 3; ++i) {
        applications.push_back(newApplication(m_database.get()));
    }
    std::vector<DbPointResultC*> made;
    std::vector<MadeResultT> model;
    for (unsigned i = 0; i < 360; ++i) {
        // Application, role and flags in cycles of different lengths, the
        // sequence descending so that it orders against creation.
        const int application = int(i % 3);
        // For i = 7 this is (2 + 1) % 4 = 3, "staked", with application 1, flags 9 % 4 = 1 and
        // sequence number 993. The term i / 7 shifts the roles against the applications, so the
        // two do not run in step.
        const std::string& role = roles[(i / 3 + i / 7) % roles.size()];
        const auto flags = static_cast<unsigned short>((i * 7 / 5) % 4);
        made.push_back(newResult(applications[application], role.c_str(), 1000 - i, double(i), flags));
        model.push_back({0, application, role, 1000 - i, flags});
    }
    transaction.Checkpoint();
    // Pairs by index, so made and model must grow together in the loop above.
    for (std::size_t i = 0; i < made.size(); ++i) {
        model[i].uniqueId = made[i]->GetUniqueId();
    }
    std::vector<unsigned long> applicationIds;
    for (ODM::DbApplicationC* application : applications) {
        applicationIds.push_back(application->GetUniqueId());
    }
    commitAndReopen(transaction, true);
    ODM::DbApplicationExtentC applicationExtent(m_database.get(), false);
    std::vector<ODM::DbApplicationRefC> applicationRefs;
    // Keeps the order of creation, so that the index of a reference is the application number in
    // the model.
    for (unsigned long uniqueId : applicationIds) {
        applicationRefs.push_back(applicationExtent.CreateRefForUniqueId(uniqueId));
    }

    std::vector<ConditionsT> cases;
    for (const std::optional<std::string>& role :
         {std::optional<std::string>(), std::optional<std::string>("staked"), std::optional<std::string>("absent")}) {
        for (const std::optional<int>& application :
             {std::optional<int>(), std::optional<int>(-1), std::optional<int>(1)}) {
            // Three roles by three applications by seventeen mask choices, none or one of sixteen
            // pairs, give 153 cases. "absent" belongs to no result and covers the empty selection.
            cases.push_back({role, std::nullopt, application});
            for (unsigned short positive = 0; positive < 4; ++positive) {
                for (unsigned short negative = 0; negative < 4; ++negative) {
                    cases.push_back({role, std::make_pair(positive, negative), application});
                }
            }
        }
    }

    ODM::DbPointResultExtentC extent(m_database.get(), false);
    for (const ConditionsT& c : cases) {
        // Declared before the iterator, so the filters live until the walk over them is done.
        CaseFiltersC filters(c, applicationRefs);
        const std::vector<unsigned long> expected = filters.passing(model);
        ODM::DbPointResultIteratorC iterator;
        extent.Select(filters.list(), nullptr, iterator, nullptr);
        // With a null order the extent is expected to walk in creation order, the order of the
        // model. Count and ExistsElement must then agree with the walk for the same filters.
        EXPECT_EQ(expected, walk(iterator)) << filters.name();
        EXPECT_EQ(expected.size(), extent.Count(filters.list(), nullptr, nullptr)) << filters.name();
        EXPECT_EQ(!expected.empty(), extent.ExistsElement(filters.list(), nullptr, nullptr)) << filters.name();
    }

    // Through the set of application 2: its results that pass the others'
    // conditions, by role name and sequence number unless asked otherwise.
    const ODM::DbApplicationC* owner = applicationRefs[2].Ptr();
    const ODM::DbPointResultSetC* set = owner->GetPointResultSet();
    std::vector<MadeResultT> owned;
    std::copy_if(model.begin(), model.end(), std::back_inserter(owned),
                 [](const MadeResultT& result) { return result.application == 2; });
    // Compares bytes, so "PointTo" comes before "measured". Sequence numbers fall with creation:
    // results 2 and 11 are both "HiddenPoint" with 998 and 989, so the later one comes first and
    // creation order would fail.
    std::sort(owned.begin(), owned.end(), [](const MadeResultT& a, const MadeResultT& b) {
        return std::tie(a.role, a.sequence) < std::tie(b.role, b.sequence);
    });
    // None of these cases names an application, because the set already filters on its own.
    for (const ConditionsT& c : {ConditionsT{}, ConditionsT{"measured", std::nullopt, std::nullopt},
                                 ConditionsT{std::nullopt, std::make_pair<unsigned short, unsigned short>(1, 2),
                                             std::nullopt},
                                 ConditionsT{"staked", std::make_pair<unsigned short, unsigned short>(2, 0),
                                             std::nullopt}}) {
        CaseFiltersC filters(c, applicationRefs);
        const std::vector<unsigned long> expected = filters.passing(owned);
        ODM::DbPointResultIteratorC iterator;
        set->Select(filters.list(), nullptr, iterator);
        EXPECT_EQ(expected, walk(iterator)) << filters.name();
        EXPECT_EQ(expected.size(), set->Count(filters.list())) << filters.name();
    }
    ODM::DbPointResultSortCriterionC byUniqueId(ODM::SO_Descending, DbPointResultC::SC_UniqueId);
    std::vector<unsigned long> descending;
    for (const MadeResultT& result : owned) {
        descending.push_back(result.uniqueId);
    }
    // Sorting through reverse iterators leaves the vector in descending order, matching the
    // criterion that replaces the set's default order.
    std::sort(descending.rbegin(), descending.rend());
    ODM::DbPointResultIteratorC iterator;
    set->SetupIterator(&byUniqueId, iterator);
    EXPECT_EQ(descending, walk(iterator));

    // The set holds the application filter: a second one is refused, and a
    // mask bit the storage cannot test fails when the selection is made.
    ODM::DbPointResParentFilterC second(applicationRefs[0]);
    EXPECT_EQ(20023u, dbErrorOf([&] { (void)set->Count(&second); }));
    // The generated flags use only the bits 0x1 and 0x2. The constructor takes 0x4 without
    // complaint; the error 20006 comes from Count, through the set and through the extent alike.
    ODM::DbPointResStatusFilterC fourth(0x4, 0);
    EXPECT_EQ(20006u, dbErrorOf([&] { (void)set->Count(&fourth); }));
    EXPECT_EQ(20006u, dbErrorOf([&] { (void)extent.Count(&fourth, nullptr, nullptr); }));
    transaction.Commit();
}

}  // namespace DbPointResultTests
