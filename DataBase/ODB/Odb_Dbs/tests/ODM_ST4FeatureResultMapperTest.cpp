// Feature results stored through their mapper in a real job: their record
// and its variable-length part, their four orders (the role names in byte
// order as the system's sort has them), their filters as the record
// layer's feature result filter, selections through it, and the table
// printed by printDBG.
#include "ODM_ST4MapperFixture.h"
#include "ODM_ST4PrintDbg.h"
#include "ODM_ST4ResultFilterRecord.h"
#include "ODM_ST4SortProgram.h"

#include "Api/ODM_DbError.h"
#include "ODB/Odb_Dbs/ODM_ST4FeatureResultFilterMapper.h"
#include "ODB/Odb_Dbs/ODM_ST4FeatureResultMapper.h"
#include "ODB/Odb_Dbs/St4/ST4_Filters.h"
#include "ODB/Odb_Dbs/St4/ST4_Interface.h"
#include "ODB/Odb_Dbs/St4/ST4_Read.h"
#include "ODB/Odb_Ool/ODM_Application.h"
#include "ODB/Odb_Ool/ODM_ApplicationFilter.h"
#include "ODB/Odb_Ool/ODM_Feature.h"
#include "ODB/Odb_Ool/ODM_FeatureResult.h"
#include "ODB/Odb_Ool/ODM_FeatureResultFilters.h"
#include "ODB/Odb_Ool/ODM_FilterList.h"
#include "ODB/Odb_Ool/ODM_GenericResult.h"
#include "ODB/Odb_Ool/ODM_Variant.h"
#include "ODB/Odb_Ool/tests/ODM_LockTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

// Named: the tests are compiled in batches that share anonymous namespaces.
namespace ST4FeatureResultMapperTests {

using ODM::FeatureResultC;

// A filter of feature results the record layer has no place for.
class RoleSuffixFilterC : public ODM::FilterC<FeatureResultC> {
public:
    // The type number is one past FT_FeatureResParent, so it is not a kind the mapper can place in
    // the record filter. Both the mapping and a selection through this filter are expected to end
    // in error 20005.
    RoleSuffixFilterC() : FilterC(ODM::FilterTypeEnumT(ODM::FT_FeatureResParent + 1), false) {}
    using FilterC::meets_condition;
    // Accepts every result on purpose: if a selection fell back to testing objects one by one,
    // this filter would let all of them through, and the test would see results instead of the
    // expected error.
    [[nodiscard]] bool meets_condition(const FeatureResultC* /*result*/) const override { return true; }
    [[nodiscard]] ODM::AnyFilterC* clone() const override { return new RoleSuffixFilterC(*this); }
};

// Holds the owners that feature results refer to. A test calls commitOwners first and then builds
// results with newResult inside a commit, because newResult looks the owners up by their position
// in the two id vectors.
class ST4FeatureResultMapperTest : public OdmTest::ST4MapperFixture {
protected:
    // Applications and features for results to refer to; their unique ids.
    void commitOwners(int applications, int features)
    {
        // The ids are taken in the order of the returned vector, applications before features. The
        // split below relies on that order, so a new kind of owner has to be added with its own
        // range.
        const std::vector<std::uint32_t> ids = commit([&] {
            std::vector<ODM::d_ObjectC*> made;
            for (int i = 0; i < applications; ++i) {
                made.push_back(new (m_database.get(), "ApplicationC")
                                   ODM::ApplicationC(u"App", ODM::ApplicationC::ApplDomainKindT(1), 15000));
            }
            for (int i = 0; i < features; ++i) {
                auto* feature = new (m_database.get(), "FeatureC") ODM::FeatureC();
                const std::string id = "F" + std::to_string(i);  // feature ids are unique
                feature->setFeatureId(std::u16string(id.begin(), id.end()).c_str());
                made.push_back(feature);
            }
            return made;
        });
        // With 2 applications and 3 features, ids 0 and 1 go to m_applications and ids 2 to 4 to
        // m_features.
        m_applications.assign(ids.begin(), ids.begin() + applications);
        m_features.assign(ids.begin() + applications, ids.end());
    }

    // Here application and feature are indexes into m_applications and m_features, not unique ids.
    // The object is created in the database, so the call belongs inside the function given to
    // commit, which returns it among the objects made.
    FeatureResultC* newResult(std::size_t application, std::size_t feature, const char* role, double time,
                              std::uint16_t flags = 0, std::uint32_t sequence = 0)
    {
        auto* result = new (m_database.get(), "FeatureResultC") FeatureResultC();
        result->setApplication(refTo<ODM::ApplicationC>(m_applications[application]));
        result->setFeature(refTo<ODM::FeatureC>(m_features[feature]));
        result->setRoleName(role);
        result->setTimeStamp(time);
        result->modifyFeatureResultFlag(flags, 0);
        result->setSequenceNumber(sequence);
        return result;
    }

    // Unique ids in the order of creation, replaced as a whole by each commitOwners call. Tests
    // that store no results may leave m_features empty.
    std::vector<std::uint32_t> m_applications;
    std::vector<std::uint32_t> m_features;
};

// Checks the variable-length part from two sides: the raw record must carry no part for the result
// without data, and after a reopen the object with data must give its value back while the other
// has none.
TEST_F(ST4FeatureResultMapperTest, AResultKeepsItsDataBlockAndOneWithoutStoresNoPart)
{
    commitOwners(1, 1);
    const std::vector<std::uint32_t> ids = commit([&] {
        FeatureResultC* with = newResult(0, 0, "WITH", 1.0);
        auto block = std::make_unique<ODM::GenericResultC>("data", FeatureResultC::c_blockCapacity);
        block->setVariant("v", ODM::VariantC(ODM::VariantC::VT_Long, std::int32_t(-77)));
        // The result takes over the block, hence the release: the unique_ptr must not delete it a
        // second time.
        with->setGenericFeatureResData(block.release());
        return std::vector<ODM::d_ObjectC*>{with, newResult(0, 0, "WITHOUT", 2.0)};
    });
    begin();
    ST4_FEATURE_RESULTS record{};
    ST4_ITERATORSTATE state{};
    // The record is both key and answer: the number set here is searched for, and the find fills
    // the other fields.
    record.ulFeatResNum = ids[1];
    // A filter left active in the record layer could hide the record from the find, so it is
    // switched off first.
    ASSERT_EQ(ST4_OK, ST4_SetFeatureResultFilterActive(handle(), 0));
    ASSERT_EQ(ST4_OK, ST4_Find(handle(), record, state, ST4_KEY_FEATURE_RES_NUMBER, ST4_COMP_EQUAL, 0));
    EXPECT_EQ(0, record.usBlobLen);
    EXPECT_EQ(nullptr, record.pBlob);
    // The transaction ends before the job is reopened, and begin starts a new one. After the
    // reopen the objects have to come from the stored records and not from memory.
    m_transaction.reset();
    reopen();
    begin();
    const FeatureResultC* with = load<FeatureResultC>(ids[0]);
    ASSERT_NE(nullptr, with);
    ASSERT_NE(nullptr, with->peekGenericFeatureResData());
    ODM::VariantC value;
    ASSERT_TRUE(with->peekGenericFeatureResData()->getVariant("v", value));
    EXPECT_EQ(ODM::VariantC(ODM::VariantC::VT_Long, std::int32_t(-77)), value);
    const FeatureResultC* without = load<FeatureResultC>(ids[1]);
    ASSERT_NE(nullptr, without);
    EXPECT_EQ(nullptr, without->peekGenericFeatureResData());
}

// The last argument of selected picks the order: 0 by unique id, 1 by application and role name, 2
// by application and time stamp, 3 by feature.
TEST_F(ST4FeatureResultMapperTest, ResultsComeByApplicationAndRoleNameInByteOrderByTimeAndByFeature)
{
    commitOwners(2, 3);
    // Role names whose byte order differs from any case-blind or local one.
    const std::vector<std::string> roles = {"beta", "Beta", "_under", "alpha", "Zeta", "b2", "b10", "~", "\xC3\xA9t\xC3\xA9"};
    const std::vector<std::uint32_t> ids = commit([&] {
        std::vector<ODM::d_ObjectC*> made;
        // The index decides everything about a result. Index 5, for example, gets role b2,
        // application 1, feature 2 and time 95, so the expected orders below can be worked out
        // from indexes alone.
        for (std::size_t i = 0; i < roles.size(); ++i) {
            // Application 1 for every other result; times falling.
            made.push_back(newResult(i % 2, i % 3, roles[i].c_str(), 100.0 - double(i)));
        }
        return made;
    });
    begin();
    // Leads from a unique id back to the index, and so to the role and feature the result was made
    // with.
    std::map<std::uint32_t, std::size_t> indexOf;
    for (std::size_t i = 0; i < ids.size(); ++i) {
        indexOf[ids[i]] = i;
    }
    // By application, then role name.
    std::vector<std::string> expectedRoles;
    for (std::size_t application = 0; application < 2; ++application) {
        std::vector<std::string> ofApplication;
        for (std::size_t i = application; i < roles.size(); i += 2) {
            ofApplication.push_back(roles[i]);
        }
        // For application 0 the byte order is Zeta, _under, b10, beta and then the name starting
        // with 0xC3, which comes last only when bytes compare as unsigned. For application 1 it is
        // Beta, alpha, b2, ~.
        for (const std::string& role : OdmTest::sortedInTheCLocale(ofApplication)) {
            expectedRoles.push_back(role);
        }
    }
    std::vector<std::string> byRole;
    for (const std::uint32_t id : selected<FeatureResultC>(nullptr, ODM::SO_Ascending, 1)) {
        byRole.emplace_back(roles[indexOf.at(id)]);
    }
    EXPECT_EQ(expectedRoles, byRole);
    // By application, then time stamp.
    std::vector<std::uint32_t> byTime;
    for (std::size_t application = 0; application < 2; ++application) {
        std::vector<std::uint32_t> ofApplication;
        for (std::size_t i = application; i < roles.size(); i += 2) {
            ofApplication.push_back(ids[i]);
        }
        // Times fall as the index rises, so walking the indexes backwards gives rising times.
        // Application 0 yields indexes 8, 6, 4, 2, 0 with times 92 to 100, and application 1
        // yields 7, 5, 3, 1 with times 93 to 99.
        byTime.insert(byTime.end(), ofApplication.rbegin(), ofApplication.rend());
    }
    EXPECT_EQ(byTime, selected<FeatureResultC>(nullptr, ODM::SO_Ascending, 2));
    // Descending turns the whole key round, application included: application 1 now comes first,
    // with indexes 1, 3, 5, 7, followed by 0, 2, 4, 6, 8.
    std::reverse(byTime.begin(), byTime.end());
    EXPECT_EQ(byTime, selected<FeatureResultC>(nullptr, ODM::SO_Descending, 2));
    // By feature (the features of the results, in feature order).
    std::vector<std::uint32_t> featuresInOrder;
    for (const std::uint32_t id : selected<FeatureResultC>(nullptr, ODM::SO_Ascending, 3)) {
        // Three results share each feature, and their order among themselves is left open. That is
        // why the features are compared here and not the result ids.
        featuresInOrder.push_back(m_features[indexOf.at(id) % 3]);
    }
    EXPECT_TRUE(std::is_sorted(featuresInOrder.begin(), featuresInOrder.end()));
    EXPECT_EQ(ids, selected<FeatureResultC>(nullptr, ODM::SO_Ascending, 0));

    // A find with comparison 1 by application and role name.
    ODM::d_ExtentC<FeatureResultC> extent(m_database.get(), false);
    const ODM::SortCriterionC<FeatureResultC> byRoleName(ODM::SO_Ascending, 1);
    ODM::d_IteratorC<ODM::d_RefC<FeatureResultC>> iterator;
    extent.select(nullptr, &byRoleName, iterator, nullptr);
    // The result at index 5 is b2 of application 1, the eighth in this order, so the find has to
    // move past all of application 0 and two roles of application 1. The iterator was selected
    // with the same criterion that the find is given.
    ASSERT_TRUE(extent.find(iterator, load<FeatureResultC>(ids[5]), &byRoleName, 1));
    EXPECT_EQ(ids[5], iterator.get_element().get_object_id().get_unique_id());
}

// One mapping case. There are three outcomes: an error and no wrapper, no error and no wrapper
// because the filter restricts nothing, or a wrapper whose record filter equals the expected
// bytes.
struct FilterCaseT {
    const char* name;
    // Fills the list; `ids` are the applications' unique ids.
    std::function<void(ODM::FilterListC<FeatureResultC, ODM::FT_FeatureResultList>&,
                       const std::vector<std::uint32_t>& ids)>
        fill;
    // Database error number the mapping must raise, 0 for none.
    unsigned long error;
    bool wrapped;
    // Compared only when wrapped is true, so the other cases leave it empty.
    ST4_FEATURE_RESULT_FILTER expected;
};


// Runs each case through mapFeatureResultFilter alone, with no result stored. Only an application
// is committed, because the parent filter needs a real id.
TEST_F(ST4FeatureResultMapperTest, FiltersBecomeTheFeatureResultRecordFilterBytes)
{
    commitOwners(1, 0);
    using ListT = ODM::FilterListC<FeatureResultC, ODM::FT_FeatureResultList>;
    using IdsT = const std::vector<std::uint32_t>&;
    // Each case appends owned clones to its own list.
    const auto add = [](ListT& list, ODM::FilterC<FeatureResultC>&& filter) { list.appendFilter(&filter); };
    // A mask of bits that must be set is marked with 1 and a mask of bits that must be clear with
    // 2, each followed by its bits. Only 0x1 and 0x2 are accepted here; 0x4 or 0x8000 gives 20006.
    // An empty role name still makes a wrapper, whereas a null application or two zero masks make
    // none.
    const FilterCaseT cases[] = {
        {"role name", [&](ListT& l, IdsT) { add(l, ODM::FeatureResRolenameFilterC("ROLE-16-CHARS-XY")); }, 0, true,
         OdmTest::resultFilter<ST4_FEATURE_RESULT_FILTER>(0, "ROLE-16-CHARS-XY", 0, 0, 0, 0)},
        {"empty role name", [&](ListT& l, IdsT) { add(l, ODM::FeatureResRolenameFilterC("")); }, 0, true,
         OdmTest::resultFilter<ST4_FEATURE_RESULT_FILTER>(0, "", 0, 0, 0, 0)},
        {"both flags set", [&](ListT& l, IdsT) { add(l, ODM::FeatureResStatusFilterC(0x3, 0)); }, 0, true,
         OdmTest::resultFilter<ST4_FEATURE_RESULT_FILTER>(0, "", 1, 0x3, 0, 0)},
        {"a flag clear", [&](ListT& l, IdsT) { add(l, ODM::FeatureResStatusFilterC(0, 0x1)); }, 0, true,
         OdmTest::resultFilter<ST4_FEATURE_RESULT_FILTER>(0, "", 0, 0, 2, 0x1)},
        {"no masks", [&](ListT& l, IdsT) { add(l, ODM::FeatureResStatusFilterC(0, 0)); }, 0, false, {}},
        {"flag bit 0x4", [&](ListT& l, IdsT) { add(l, ODM::FeatureResStatusFilterC(0x4, 0)); }, 20006, false, {}},
        {"negative bit 0x8000", [&](ListT& l, IdsT) { add(l, ODM::FeatureResStatusFilterC(0, 0x8000)); }, 20006,
         false, {}},
        {"no application", [&](ListT& l, IdsT) { add(l, ODM::FeatureResParentFilterC(ODM::d_RefC<ODM::ApplicationC>())); },
         0, false, {}},
        {"application", [&](ListT& l, IdsT ids) { add(l, ODM::FeatureResParentFilterC(refTo<ODM::ApplicationC>(ids[0]))); },
         0, true, OdmTest::resultFilter<ST4_FEATURE_RESULT_FILTER>(m_applications[0], "", 0, 0, 0, 0)},
        {"all three",
         [&](ListT& l, IdsT ids) {
             // The three filters fill different fields of one record: the application's id, the
             // role R, and the masks 0x2 to be set and 0x1 to be clear.
             add(l, ODM::FeatureResParentFilterC(refTo<ODM::ApplicationC>(ids[0])));
             add(l, ODM::FeatureResRolenameFilterC("R"));
             add(l, ODM::FeatureResStatusFilterC(0x2, 0x1));
         },
         0, true, OdmTest::resultFilter<ST4_FEATURE_RESULT_FILTER>(m_applications[0], "R", 1, 0x2, 2, 0x1)},
        {"a kind without record field", [&](ListT& l, IdsT) { add(l, RoleSuffixFilterC()); }, 20005, false, {}},
    };
    for (const FilterCaseT& c : cases) {
        SCOPED_TRACE(c.name);
        ListT list(true);
        c.fill(list, m_applications);
        std::unique_ptr<ODM::ST4FeatureResultFilterWrapperC> wrapper;
        // When the mapping throws, the assignment does not happen and wrapper stays null, which
        // the next check counts as not wrapped.
        EXPECT_EQ(c.error, OdmTest::dbErrorOf([&] { wrapper = ODM::mapFeatureResultFilter(&list); }));
        ASSERT_EQ(c.wrapped, wrapper != nullptr);
        if (wrapper) {
            // The comparison covers every byte of the structure, including what follows the end of
            // a short role name, so the expected filter has to be filled in exactly the same way.
            EXPECT_EQ(0, std::memcmp(&c.expected, &wrapper->getFilter(), sizeof c.expected));
        }
    }
    // A filter made for another class is refused like an unknown kind, with 20005, while a null
    // filter has its own error, 20003.
    const ODM::ApplTypeFilterC other(15000, false);
    EXPECT_EQ(20005u, OdmTest::dbErrorOf([&] { (void)ODM::mapFeatureResultFilter(&other); }));
    EXPECT_EQ(20003u, OdmTest::dbErrorOf([&] { (void)ODM::mapFeatureResultFilter(nullptr); }));
}

TEST_F(ST4FeatureResultMapperTest, FiltersSelectThroughTheRecordLayerAndOnesItCannotApplyAreRefused)
{
    commitOwners(2, 1);
    // Flags run from 0x0 to 0x3, roles alternate A, B, A, B, and the first two results belong to
    // application 0, so each filter below picks a different subset.
    const std::vector<std::uint32_t> ids = commit([&] {
        return std::vector<ODM::d_ObjectC*>{newResult(0, 0, "A", 1, 0x0), newResult(0, 0, "B", 2, 0x1),
                                            newResult(1, 0, "A", 3, 0x2), newResult(1, 0, "B", 4, 0x3)};
    });
    begin();
    // Both bits have to be set at once, which only 0x3 satisfies; 0x1 and 0x2 fall out.
    const ODM::FeatureResStatusFilterC both(0x3, 0);
    EXPECT_EQ(std::vector<std::uint32_t>{ids[3]}, selected<FeatureResultC>(&both, ODM::SO_Ascending));
    const ODM::FeatureResStatusFilterC notFirst(0, 0x1);
    EXPECT_EQ((std::vector<std::uint32_t>{ids[0], ids[2]}), selected<FeatureResultC>(&notFirst, ODM::SO_Ascending));
    ODM::FeatureResRolenameFilterC roleA("A");
    ODM::FeatureResParentFilterC second(refTo<ODM::ApplicationC>(m_applications[1]));
    ODM::FilterListC<FeatureResultC, ODM::FT_FeatureResultList> list(false);
    list.appendFilter(&roleA);
    list.appendFilter(&second);
    // The list joins its filters with "and": role A matches results 0 and 2, the second
    // application matches 2 and 3, and only 2 meets both. The filters are declared before the
    // list, so they outlive it.
    EXPECT_EQ(std::vector<std::uint32_t>{ids[2]}, selected<FeatureResultC>(&list, ODM::SO_Ascending, 2));
    // No application and an empty role name set nothing: every result.
    const ODM::FeatureResParentFilterC none{ODM::d_RefC<ODM::ApplicationC>()};
    EXPECT_EQ(ids, selected<FeatureResultC>(&none, ODM::SO_Ascending));
    const ODM::FeatureResRolenameFilterC anyRole("");
    EXPECT_EQ(ids, selected<FeatureResultC>(&anyRole, ODM::SO_Ascending));
    ODM::d_ExtentC<FeatureResultC> extent(m_database.get(), false);
    // Counting goes through the filter too: flags 0x0 and 0x2 have bit 0x1 clear, which makes two.
    EXPECT_EQ(2u, extent.count(&notFirst, nullptr, nullptr));
    // A filter it can neither map nor test selects nothing more than asked.
    const RoleSuffixFilterC unmapped;
    EXPECT_EQ(20005u, OdmTest::dbErrorOf([&] { (void)selected<FeatureResultC>(&unmapped, ODM::SO_Ascending); }));
    const ODM::ApplTypeFilterC other(15000, false);
    EXPECT_EQ(20005u, OdmTest::dbErrorOf([&] { (void)selected<FeatureResultC>(&other, ODM::SO_Ascending); }));
    // A result outside the filter loads by id while a filtered selection is
    // open (the read switches the filter off).
    ODM::d_IteratorC<ODM::d_RefC<FeatureResultC>> iterator;
    extent.select(&both, nullptr, iterator, nullptr);
    m_transaction.reset();
    reopen();
    begin();
    // The extent and iterator are made anew after the reopen, so the load of ids[0] below has to
    // read its record while the filtered selection is in use.
    ODM::d_ExtentC<FeatureResultC> reopened(m_database.get(), false);
    ODM::d_IteratorC<ODM::d_RefC<FeatureResultC>> filtered;
    reopened.select(&both, nullptr, filtered, nullptr);
    ASSERT_TRUE(filtered.not_done());
    const FeatureResultC* outside = load<FeatureResultC>(ids[0]);
    ASSERT_NE(nullptr, outside);
    EXPECT_STREQ("A", outside->getRoleName());
    // Only ids[3] has both flags, so a single step must reach the end.
    filtered.advance();
    EXPECT_FALSE(filtered.not_done());
}

TEST_F(ST4FeatureResultMapperTest, PrintDbgWritesTheFeatureResultTableWithItsOwnFormats)
{
    commitOwners(1, 2);
    struct RowT {
        std::size_t feature;
        const char* role;
        std::uint16_t flags;
        std::uint32_t sequence;
        double time;
    };
    // The rows probe the formats. ROLE is padded to ten places while the sixteen characters are
    // printed in full, the sequence 0xFFFFFFFF must appear as 4294967295 and not as -1, and the
    // times round to 61234.5679 and -0.5000.
    const RowT rows[] = {{0, "ROLE", 0x3, 7, 61234.56789}, {1, "SIXTEEN-CHARS-XY", 0, 0xFFFFFFFF, -0.5}};
    const std::vector<std::uint32_t> ids = commit([&] {
        std::vector<ODM::d_ObjectC*> made;
        for (const RowT& row : rows) {
            made.push_back(newResult(0, row.feature, row.role, row.time, row.flags, row.sequence));
        }
        return made;
    });
    const std::string dashes = std::string(74, '-') + "\n";
    std::string expected = ">>>>>> STORED FEATURE_RESULTs >>>>>\n\n"
                           "FeReNr | FeatNr | ApplNr  | Flag   |   Role     |   Sequence  | Time   \n" +
                           dashes;
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        char line[256];
        // The expected line is formatted here on its own, so a change of width or precision in the
        // mapper's print shows up as a difference. The casts match the %lu conversions.
        std::snprintf(line, sizeof line, "  %2lu   |   %2lu   |   %2lu    |   %2lu   | %10s |    %2lu      |  %4.4f \n",
                      static_cast<unsigned long>(ids[i]), static_cast<unsigned long>(m_features[rows[i].feature]),
                      static_cast<unsigned long>(m_applications[0]), static_cast<unsigned long>(rows[i].flags),
                      rows[i].role, static_cast<unsigned long>(rows[i].sequence), rows[i].time);
        expected += line;
    }
    expected += dashes;
    EXPECT_EQ(expected, OdmTest::printDbgOutput(*storage().createClassMapper(ODM::DCI_FeatureResult)));
    // A storage that was never opened prints nothing at all, not even the heading or the dashes.
    ODM::ST4StorageC closed;
    ODM::ST4FeatureResultMapperC mapper(closed);
    EXPECT_EQ("", OdmTest::printDbgOutput(mapper));
}

}  // namespace ST4FeatureResultMapperTests
