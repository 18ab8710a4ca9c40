// Point results stored through their mapper in a real job: the record laid
// out by hand, the part that carries the data block, the four orders, the
// filters as the record layer's point result filter (one the layer cannot
// apply refused), interleaved iterations that each keep their own filter,
// blocks loaded after the iteration moved on, and the table of printDBG.
#include "ODM_ST4MapperFixture.h"
#include "ODM_ST4PrintDbg.h"
#include "ODM_ST4ResultFilterRecord.h"

#include "ODB/Odb_Dbs/ODM_ST4FeatureResultFilterMapper.h"
#include "ODB/Odb_Dbs/ODM_ST4PointResultFilterMapper.h"
#include "ODB/Odb_Dbs/ODM_ST4PointResultMapper.h"
#include "ODB/Odb_Dbs/St4/ST4_Filters.h"
#include "ODB/Odb_Ool/ODM_Application.h"
#include "ODB/Odb_Ool/ODM_ApplicationFilter.h"
#include "ODB/Odb_Ool/ODM_FeatureResultFilters.h"
#include "ODB/Odb_Ool/ODM_FilterList.h"
#include "ODB/Odb_Ool/ODM_GenericResult.h"
#include "ODB/Odb_Ool/ODM_InStream.h"
#include "ODB/Odb_Ool/ODM_PointResult.h"
#include "ODB/Odb_Ool/ODM_PointResultFilters.h"
#include "ODB/Odb_Ool/ODM_TechnicalPoint.h"
#include "ODB/Odb_Ool/ODM_Variant.h"
#include "ODB/Odb_Ool/tests/ODM_LockTestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

// Named: the tests are compiled in batches that share anonymous namespaces.
namespace ST4PointResultMapperTests {

using ODM::PointResultC;
using ListT = ODM::FilterListC<PointResultC, ODM::FT_PointResultList>;

// A filter of point results the record layer has no place for.
class SequenceFilterC : public ODM::FilterC<PointResultC> {
public:
    // The filter type must stay a value that the point result mapping does not know, or the cases
    // expecting error 20005 lose their meaning.
    SequenceFilterC() : FilterC(ODM::FilterTypeEnumT(ODM::FT_PointResParent + 1), false) {}
    using FilterC::meets_condition;
    // Accepts every result, so if a selection tested objects with this filter instead of refusing
    // it, all results would come back and the missing error would show.
    [[nodiscard]] bool meets_condition(const PointResultC* /*result*/) const override { return true; }
    // Returns a new copy that belongs to the caller.
    [[nodiscard]] ODM::AnyFilterC* clone() const override { return new SequenceFilterC(*this); }
};

// A block with the single value "v", by which a test recognises it after storing and loading. The
// callers hand the block over to a result and do not delete it.
ODM::GenericResultC* blockHolding(std::int32_t value)
{
    auto* block = new ODM::GenericResultC("data", PointResultC::c_blockCapacity);
    block->setVariant("v", ODM::VariantC(ODM::VariantC::VT_Long, value));
    return block;
}

class ST4PointResultMapperTest : public OdmTest::ST4MapperFixture {
protected:
    // Applications for results to refer to; their unique ids.
    void commitApplications(int count)
    {
        // Must run before newResult, which looks its application up in the ids kept here. A second
        // call replaces them.
        m_applications = commit([&] {
            std::vector<ODM::d_ObjectC*> made;
            for (int i = 0; i < count; ++i) {
                // All are made alike, so only their unique ids tell them apart.
                made.push_back(new (m_database.get(), "ApplicationC")
                                   ODM::ApplicationC(u"App", ODM::ApplicationC::ApplDomainKindT(1), 15000));
            }
            return made;
        });
    }

    // `application` is an index into m_applications, not a unique id, and must lie below the count
    // given to commitApplications. No technical point is set. Callers run this inside a
    // transaction.
    PointResultC* newResult(std::size_t application, const char* role, double time, std::uint16_t flags = 0,
                            std::uint32_t sequence = 0)
    {
        auto* result = new (m_database.get(), "PointResultC") PointResultC();
        result->setApplication(refTo<ODM::ApplicationC>(m_applications[application]));
        result->setRoleName(role);
        result->setTimeStamp(time);
        result->modifyPointResultFlag(flags, 0);
        result->setSequenceNumber(sequence);
        return result;
    }

    std::vector<std::uint32_t> m_applications;
};

TEST_F(ST4PointResultMapperTest, TheRecordIsTheSixtyFourBytesLaidOutByHand)
{
    const ODM::DatabaseRefC database = m_database->get_database_ref();
    // This result is never stored. The bytes of its numbers differ from one another, so a wrong
    // byte order or two exchanged fields would show: 0x11223344 has to appear as 44 33 22 11.
    PointResultC result(ODM::ObjectIdC(database, ODM::DCI_PointResult, 0x11223344u), "staked", 0xA0B0C0D0u,
                        blockHolding(-77), 0x8003,
                        ODM::d_RefC<ODM::TechnicalPointC>(ODM::ObjectIdC(database, ODM::DCI_TechnicalPoint, 9)),
                        ODM::d_RefC<ODM::ApplicationC>(ODM::ObjectIdC(database, ODM::DCI_Application, 0x0700)),
                        12345.5);
    ST4_PNT_RESULTS record;
    // A byte the mapper left alone would still read 0xEE, where the reserved fields and the rest
    // of the role name must be zero.
    std::memset(static_cast<void*>(&record), 0xEE, sizeof record);  // every byte is written
    ODM::ST4PointResultMapperC::BlobsT blobs;
    ODM::ST4PointResultMapperC::objectToRecord(result, record, blobs);

    // The table below covers the first 56 bytes. The pointer to the data takes the remaining eight
    // and has no fixed value to compare.
    static_assert(sizeof(ST4_PNT_RESULTS) == 64);
    // 12345.5 = 0x40C81CC000000000.
    const std::uint8_t golden[56] = {
        0x44, 0x33, 0x22, 0x11,  // unique id
        0x00, 0x07, 0x00, 0x00,  // application
        0x09, 0x00, 0x00, 0x00,  // technical point
        0xD0, 0xC0, 0xB0, 0xA0,  // sequence number
        0x03, 0x80,              // flags
        0, 0, 0, 0, 0, 0,        // reserved
        0x00, 0x00, 0x00, 0x00, 0xC0, 0x1C, 0xC8, 0x40,  // time stamp
        's', 't', 'a', 'k', 'e', 'd', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  // role name, 17 bytes
        0, 0, 0,                 // reserved
        0, 0,                    // length of the data, below
        0, 0};                   // reserved
    std::uint8_t stored[64];
    std::memcpy(stored, &record, sizeof stored);
    for (std::size_t i = 0; i < sizeof golden; ++i) {
        // The length depends on how the block is serialized, so it is not written into the table.
        // It is checked against the record's field below.
        if (i == 52 || i == 53) {
            continue;
        }
        EXPECT_EQ(int(golden[i]), int(stored[i])) << "byte " << i;
    }
    // The data travels in a buffer of the mapper's that the record points at.
    ASSERT_NE(nullptr, record.pBlob);
    // The record only borrows the buffer, so `blobs` has to live as long as the record is used.
    EXPECT_EQ(blobs.data.get(), record.pBlob);
    ASSERT_GT(record.usBlobLen, 0);
    // Low byte first: stored bytes 0x2C and 0x01 would mean 300.
    EXPECT_EQ(std::uint16_t(stored[52] | stored[53] << 8), record.usBlobLen);
    // Reads the data back with the same capacity the block was made with. The content is compared
    // by value and not byte by byte.
    ODM::GenericResultC back("", PointResultC::c_blockCapacity);
    ODM::InStreamC in(record.pBlob, record.usBlobLen);
    back.deserialize(in);
    ODM::VariantC value;
    ASSERT_TRUE(back.getVariant("v", value));
    EXPECT_EQ(-77, value.getLongVal());
}

TEST_F(ST4PointResultMapperTest, AResultWithoutBlockStoresNoPartAndEmptyRoleNamesAreRefusedAtCommit)
{
    commitApplications(1);
    // ids[0] is the result with a block, ids[1] the one without.
    const std::vector<std::uint32_t> ids = commit([&] {
        PointResultC* with = newResult(0, "WITH", 1.0);
        with->setGenericPointResData(blockHolding(5));
        return std::vector<ODM::d_ObjectC*>{with, newResult(0, "WITHOUT", 2.0)};
    });
    begin();
    ST4_PNT_RESULTS record{};
    ST4_ITERATORSTATE state{};
    record.ulPntResNum = ids[1];
    // The find below calls the record layer directly, so its result filter is switched off first
    // and cannot hide the record.
    ASSERT_EQ(ST4_OK, ST4_SetPntResFilterActive(handle(), 0));
    ASSERT_EQ(ST4_OK, ST4_Find(handle(), record, state, ST4_KEY_PNTRES_NUMBER, ST4_COMP_EQUAL, 0));
    // No block is a length of zero together with a null pointer, not an empty block that was
    // serialized.
    EXPECT_EQ(0, record.usBlobLen);
    EXPECT_EQ(nullptr, record.pBlob);
    m_transaction.reset();
    // Reopened so that both results are loaded from the stored records and not taken from objects
    // still in memory.
    reopen();
    begin();
    const PointResultC* with = load<PointResultC>(ids[0]);
    ASSERT_NE(nullptr, with);
    ASSERT_NE(nullptr, with->peekGenericPointResData());
    ODM::VariantC value;
    ASSERT_TRUE(with->peekGenericPointResData()->getVariant("v", value));
    EXPECT_EQ(5, value.getLongVal());
    const PointResultC* without = load<PointResultC>(ids[1]);
    ASSERT_NE(nullptr, without);
    // The absence survives the round trip: loading gives no block, not an empty one.
    EXPECT_EQ(nullptr, without->peekGenericPointResData());
    m_transaction.reset();

    begin();
    // Making the result with an empty role name raises nothing yet. The record layer refuses it
    // when the commit writes it.
    newResult(0, "", 3.0);
    std::string text;
    // The commit reports its own error 10005, and the cause, 30003, is found only in the text it
    // carries.
    EXPECT_EQ(10005u, OdmTest::dbErrorOf([&] { m_transaction->commit(); }, &text));
    EXPECT_TRUE(OdmTest::carriesTextOf(text, 30003u)) << "the record layer's 3334: " << text;
}

TEST_F(ST4PointResultMapperTest, ResultsComeByPointByApplicationRoleAndSequenceAndByApplicationAndTime)
{
    commitApplications(2);
    // Made so that each sort key gives another sequence. In order they are (application, role,
    // time, sequence): (1, b, 4, 1), (0, b, 3, 2), (0, a, 9, 7), (0, b, 5, 1), (1, a, 1, 0).
    const std::vector<std::uint32_t> ids = commit([&] {
        return std::vector<ODM::d_ObjectC*>{newResult(1, "b", 4.0, 0, 1), newResult(0, "b", 3.0, 0, 2),
                                            newResult(0, "a", 9.0, 0, 7), newResult(0, "b", 5.0, 0, 1),
                                            newResult(1, "a", 1.0, 0, 0)};
    });
    begin();
    EXPECT_EQ(ids, selected<PointResultC>(nullptr, ODM::SO_Ascending, 0));
    // Key 2 goes by application, role, then sequence number. Application 0 gives a/7, b/1, b/2,
    // followed by a/0 and b/1 of application 1.
    EXPECT_EQ((std::vector<std::uint32_t>{ids[2], ids[3], ids[1], ids[4], ids[0]}),
              selected<PointResultC>(nullptr, ODM::SO_Ascending, 2));
    // Key 3 goes by application, then time: 3, 5, 9 for the first application and 1, 4 for the
    // second. Time alone would put ids[4] first.
    EXPECT_EQ((std::vector<std::uint32_t>{ids[1], ids[3], ids[2], ids[4], ids[0]}),
              selected<PointResultC>(nullptr, ODM::SO_Ascending, 3));
    EXPECT_EQ((std::vector<std::uint32_t>{ids[0], ids[4], ids[2], ids[3], ids[1]}),
              selected<PointResultC>(nullptr, ODM::SO_Descending, 3));

    // Sort key 3 finds only the very application and time stamp.
    ODM::d_ExtentC<PointResultC> extent(m_database.get(), false);
    const ODM::SortCriterionC<PointResultC> byTime(ODM::SO_Ascending, 3);
    ODM::d_IteratorC<ODM::d_RefC<PointResultC>> iterator;
    extent.select(nullptr, &byTime, iterator, nullptr);
    // The pattern is a plain object outside the database. Only the two fields that make up sort
    // key 3 are set.
    PointResultC pattern;
    pattern.setApplication(refTo<ODM::ApplicationC>(m_applications[0]));
    pattern.setTimeStamp(5.0);
    ASSERT_TRUE(extent.find(iterator, &pattern, &byTime, 1));
    EXPECT_EQ(ids[3], iterator.get_element().get_object_id().get_unique_id());
    // Near 5.0 neighbouring doubles lie about 9e-16 apart, so this is another value. The find
    // compares without tolerance.
    pattern.setTimeStamp(5.0 + 1e-12);
    EXPECT_FALSE(extent.find(iterator, &pattern, &byTime, 1));
}

// `error` is the expected error, 0 for none. `wrapped` tells whether a wrapper results, and
// `expected` counts only if one does.
struct FilterCaseT {
    const char* name;
    std::function<void(ListT&, std::uint32_t application)> fill;
    unsigned long error;
    bool wrapped;
    ST4_PNTRESFILTER expected;
};


TEST_F(ST4PointResultMapperTest, FiltersBecomeThePointResultRecordFilterBytes)
{
    commitApplications(1);
    const std::uint32_t app = m_applications[0];
    // The filters passed in are temporaries that end with the statement, while the list is mapped
    // later. The list must not depend on the pointers it is given, so the loop below makes it with
    // `true`.
    const auto add = [](ListT& list, ODM::FilterC<PointResultC>&& filter) { list.appendFilter(&filter); };
    const auto application = [this](std::uint32_t id) { return refTo<ODM::ApplicationC>(id); };
    // In the expected records, flags that must be set come with a 1 before their mask and flags
    // that must be clear with a 2. A pair not asked for stays 0, 0. Thus the status filter (0x2,
    // 0x1) becomes 1, 0x2, 2, 0x1.
    const FilterCaseT cases[] = {
        {"role name", [&](ListT& l, std::uint32_t) { add(l, ODM::PointResRolenameFilterC("ROLE-16-CHARS-XY")); }, 0,
         true, OdmTest::resultFilter(0, "ROLE-16-CHARS-XY", 0, 0, 0, 0)},
        {"both flags set", [&](ListT& l, std::uint32_t) { add(l, ODM::PointResStatusFilterC(0x3, 0)); }, 0, true,
         OdmTest::resultFilter(0, "", 1, 0x3, 0, 0)},
        {"flag 0x2 clear", [&](ListT& l, std::uint32_t) { add(l, ODM::PointResStatusFilterC(0, 0x2)); }, 0, true,
         OdmTest::resultFilter(0, "", 0, 0, 2, 0x2)},
        {"no masks", [&](ListT& l, std::uint32_t) { add(l, ODM::PointResStatusFilterC(0, 0)); }, 0, false, {}},
        {"flag bit 0x4", [&](ListT& l, std::uint32_t) { add(l, ODM::PointResStatusFilterC(0x4, 0)); }, 20006, false, {}},
        {"no application",
         [&](ListT& l, std::uint32_t) { add(l, ODM::PointResParentFilterC(ODM::d_RefC<ODM::ApplicationC>())); }, 0,
         false, {}},
        {"all three",
         [&](ListT& l, std::uint32_t id) {
             // Three filters in one list end up in a single record, each in its own fields.
             add(l, ODM::PointResParentFilterC(application(id)));
             add(l, ODM::PointResRolenameFilterC("R"));
             add(l, ODM::PointResStatusFilterC(0x2, 0x1));
         },
         0, true, OdmTest::resultFilter(app, "R", 1, 0x2, 2, 0x1)},
        {"a kind without record field", [&](ListT& l, std::uint32_t) { add(l, SequenceFilterC()); }, 20005, false, {}},
    };
    for (const FilterCaseT& c : cases) {
        SCOPED_TRACE(c.name);
        ListT list(true);
        c.fill(list, app);
        std::unique_ptr<ODM::ST4PointResultFilterWrapperC> wrapper;
        // The wrapper stays null both after an error and when there is nothing to filter by, so
        // the error code and the wrapper are checked separately.
        EXPECT_EQ(c.error, OdmTest::dbErrorOf([&] { wrapper = ODM::mapPointResultFilter(&list); }));
        // Stops the test on a mismatch, before a record is compared that was not expected.
        ASSERT_EQ(c.wrapped, wrapper != nullptr);
        if (wrapper) {
            // Compares the whole record, so bytes behind a short role name count as well.
            EXPECT_EQ(0, std::memcmp(&c.expected, &wrapper->getFilter(), sizeof c.expected));
        }
    }
    // A null list is an error of its own, unlike a list whose filters set nothing.
    EXPECT_EQ(20003u, OdmTest::dbErrorOf([&] { (void)ODM::mapPointResultFilter(nullptr); }));
}

// The parts of the mapping by name, for point and for feature results:
// each fills its part of the record filter, making the wrapper only when
// it sets something; masks keep the two flag bits and refuse others.
template <class Wrapper, class Rolename, class Status, class Parent, class RecordT>
void expectNamedParts(void (*mapRolename)(const Rolename&, std::unique_ptr<Wrapper>&),
                      void (*mapStatus)(const Status&, std::unique_ptr<Wrapper>&),
                      void (*mapParent)(const Parent&, std::unique_ptr<Wrapper>&),
                      std::uint16_t (*statusMask)(std::uint16_t), const ODM::d_RefC<ODM::ApplicationC>& application)
{
    // Every combination of the two flag bits passes through unchanged.
    for (const std::uint16_t mask : {0, 1, 2, 3}) {
        EXPECT_EQ(mask, statusMask(mask));
    }
    // 0x7 holds both permitted bits as well, yet it is refused as a whole and not cut down to 0x3.
    for (const std::uint16_t mask : {0x4, 0x8000, 0x7}) {
        EXPECT_EQ(20006u, OdmTest::dbErrorOf([&] { (void)statusMask(mask); })) << mask;
    }
    // One wrapper goes through all the calls: the first part that has something to set makes it,
    // and later ones add to the same record.
    std::unique_ptr<Wrapper> wrapper;
    mapStatus(Status(0, 0), wrapper);
    mapParent(Parent(ODM::d_RefC<ODM::ApplicationC>()), wrapper);
    EXPECT_EQ(nullptr, wrapper) << "nothing to set";
    // Unlike an empty mask pair or a null application, an empty role name does make a wrapper.
    mapRolename(Rolename(""), wrapper);
    ASSERT_NE(nullptr, wrapper) << "even the empty name";
    mapStatus(Status(0x2, 0x1), wrapper);
    mapParent(Parent(application), wrapper);
    // Replaces the empty name set before, so the last role name given is the one that counts.
    mapRolename(Rolename("R"), wrapper);
    const RecordT expected = OdmTest::resultFilter<RecordT>(application.get_object_id().get_unique_id(), "R", 1, 0x2,
                                                            2, 0x1);
    EXPECT_EQ(0, std::memcmp(&expected, &wrapper->getFilter(), sizeof expected));
    // The mask of flags that must be clear is checked like the other one, also when a wrapper
    // already exists.
    EXPECT_EQ(20006u, OdmTest::dbErrorOf([&] { mapStatus(Status(0, 0x4), wrapper); }));
}

TEST_F(ST4PointResultMapperTest, TheNamedPartsOfBothResultMappingsFillTheirPartOfTheRecordFilter)
{
    commitApplications(1);
    const ODM::d_RefC<ODM::ApplicationC> application = refTo<ODM::ApplicationC>(m_applications[0]);
    {
        SCOPED_TRACE("point results");
        // All five types are written out because the record type, the last of them, cannot be
        // deduced from the arguments.
        expectNamedParts<ODM::ST4PointResultFilterWrapperC, ODM::PointResRolenameFilterC, ODM::PointResStatusFilterC,
                         ODM::PointResParentFilterC, ST4_PNTRESFILTER>(
            &ODM::mapPointResRolenameFilter, &ODM::mapPointResStatusFilter, &ODM::mapPointResParentFilter,
            &ODM::mapPointResultStatusMask, application);
    }
    {
        SCOPED_TRACE("feature results");
        expectNamedParts<ODM::ST4FeatureResultFilterWrapperC, ODM::FeatureResRolenameFilterC,
                         ODM::FeatureResStatusFilterC, ODM::FeatureResParentFilterC, ST4_FEATURE_RESULT_FILTER>(
            &ODM::mapFeatureResultRolenameFilter, &ODM::mapFeatureResultStatusFilter,
            &ODM::mapFeatureResultParentFilter, &ODM::mapFeatureResultStatusMask, application);
    }
}

TEST_F(ST4PointResultMapperTest, FiltersSelectThroughTheRecordLayerAndOnesOfAnUnknownKindAreRefused)
{
    commitApplications(2);
    // The flags run through 0 to 3, and each role occurs once in each application, so every filter
    // below has one exact answer.
    const std::vector<std::uint32_t> ids = commit([&] {
        return std::vector<ODM::d_ObjectC*>{newResult(0, "A", 1, 0x0), newResult(0, "B", 2, 0x1),
                                            newResult(1, "A", 3, 0x2), newResult(1, "B", 4, 0x3)};
    });
    begin();
    // All bits of the mask must be set: flags 0x1 and 0x2 each lack one, and only 0x3 passes.
    const ODM::PointResStatusFilterC both(0x3, 0);
    EXPECT_EQ(std::vector<std::uint32_t>{ids[3]}, selected<PointResultC>(&both, ODM::SO_Ascending));
    // Bit 0x2 must be clear, which leaves the flags 0x0 and 0x1.
    const ODM::PointResStatusFilterC withoutSecond(0, 0x2);
    EXPECT_EQ((std::vector<std::uint32_t>{ids[0], ids[1]}), selected<PointResultC>(&withoutSecond, ODM::SO_Ascending));
    const ODM::PointResStatusFilterC none(0, 0);
    EXPECT_EQ(ids, selected<PointResultC>(&none, ODM::SO_Ascending));
    // A null application sets no condition and does not mean results without an application.
    const ODM::PointResParentFilterC anyApplication{ODM::d_RefC<ODM::ApplicationC>()};
    EXPECT_EQ(ids, selected<PointResultC>(&anyApplication, ODM::SO_Ascending));
    ODM::PointResRolenameFilterC roleA("A");
    ODM::PointResParentFilterC second(refTo<ODM::ApplicationC>(m_applications[1]));
    // Made with `false`, as the two filters are locals that outlive the list. Both conditions must
    // hold: role A in the second application is ids[2] alone.
    ListT list(false);
    list.appendFilter(&roleA);
    list.appendFilter(&second);
    EXPECT_EQ(std::vector<std::uint32_t>{ids[2]}, selected<PointResultC>(&list, ODM::SO_Ascending, 2));
    // A mask bit the record cannot test fails when the selection is made.
    const ODM::PointResStatusFilterC fourth(0x4, 0);
    EXPECT_EQ(20006u, OdmTest::dbErrorOf([&] { (void)selected<PointResultC>(&fourth, ODM::SO_Ascending); }));
    // A filter the storage can neither map nor test is refused, not left
    // without an iteration.
    const SequenceFilterC unknown;
    EXPECT_EQ(20005u, OdmTest::dbErrorOf([&] { (void)selected<PointResultC>(&unknown, ODM::SO_Ascending); }));
    // A filter on applications. The model extents pass over it, but for point results it is
    // refused like any other kind without a record field.
    const ODM::ApplTypeFilterC other(15000, false);
    EXPECT_EQ(20005u, OdmTest::dbErrorOf([&] { (void)selected<PointResultC>(&other, ODM::SO_Ascending); }));
    ODM::d_ExtentC<PointResultC> extent(m_database.get(), false);
    // The count applies the filter too: one of the four results has both flags.
    EXPECT_EQ(1u, extent.count(&both, nullptr, nullptr));
}

TEST_F(ST4PointResultMapperTest, InterleavedIterationsByRoleAndUnfilteredSeeOnlyTheirOwnResults)
{
    commitApplications(1);
    // More than one read slice of each, roles in runs of uneven length.
    std::vector<std::string> roles;
    const std::vector<std::uint32_t> ids = commit([&] {
        std::vector<ODM::d_ObjectC*> made;
        // Two of every seven results are A (0, 1, 7, 8, 14 and so on), which makes 95 of the 330.
        for (int i = 0; i < 330; ++i) {
            roles.push_back(i % 7 < 2 ? "A" : "B");
            made.push_back(newResult(0, roles.back().c_str(), double(i)));
        }
        return made;
    });
    std::vector<std::uint32_t> expectedA;
    // `roles` was filled in the order in which the results were made, so its index fits `ids`.
    for (std::size_t i = 0; i < ids.size(); ++i) {
        if (roles[i] == "A") {
            expectedA.push_back(ids[i]);
        }
    }
    begin();
    ODM::d_ExtentC<PointResultC> extent(m_database.get(), false);
    const ODM::PointResRolenameFilterC roleA("A");
    ODM::d_IteratorC<ODM::d_RefC<PointResultC>> filtered;
    ODM::d_IteratorC<ODM::d_RefC<PointResultC>> all;
    // Both iterations are open at once on the same storage, so reading on in one must not leave
    // its filter in force for the other.
    extent.select(&roleA, nullptr, filtered, nullptr);
    extent.select(nullptr, nullptr, all, nullptr);
    std::vector<std::uint32_t> seenA;
    std::vector<std::uint32_t> seenAll;
    // After 95 rounds the filtered iteration is done and the other has taken 190 steps. The
    // remaining 140 are read with only one iteration still running.
    while (filtered.not_done() || all.not_done()) {
        if (filtered.not_done()) {
            seenA.push_back(filtered.get_element().get_object_id().get_unique_id());
            filtered.advance();
        }
        // Two steps of the unfiltered one for each of the filtered one.
        for (int step = 0; step < 2 && all.not_done(); ++step) {
            seenAll.push_back(all.get_element().get_object_id().get_unique_id());
            all.advance();
        }
    }
    // A filter lost on the way would let B results in here, while one left behind would make
    // results missing from the full list below.
    EXPECT_EQ(expectedA, seenA);
    EXPECT_EQ(ids, seenAll);
}

TEST_F(ST4PointResultMapperTest, BlocksLoadedAfterTheIteratorMovedOnEqualThoseStored)
{
    commitApplications(1);
    const int count = 240;
    const std::vector<std::uint32_t> ids = commit([&] {
        std::vector<ODM::d_ObjectC*> made;
        for (int i = 0; i < count; ++i) {
            PointResultC* result = newResult(0, "R", double(i));
            // Every block holds another value, 1000 for the first result and 1239 for the last, so
            // a block loaded for the wrong result is noticed.
            result->setGenericPointResData(blockHolding(1000 + i));
            made.push_back(result);
        }
        return made;
    });
    // Without this the results could still be in memory from the commit, and no block would be
    // read from the storage.
    reopen();
    begin();
    ODM::d_ExtentC<PointResultC> extent(m_database.get(), false);
    ODM::d_IteratorC<ODM::d_RefC<PointResultC>> iterator;
    extent.select(nullptr, nullptr, iterator, nullptr);
    std::vector<std::uint32_t> passed;
    while (iterator.not_done()) {
        // Only the id is taken before the step. The object is loaded after it, when the iterator
        // already stands on the next record or at the end.
        passed.push_back(iterator.get_element().get_object_id().get_unique_id());
        iterator.advance();
        // The record the iterator stood on is loaded from its cached image
        // once the record layer has read on.
        const PointResultC* result = load<PointResultC>(passed.back());
        ASSERT_NE(nullptr, result);
        const ODM::GenericResultC* block = result->peekGenericPointResData();
        ASSERT_NE(nullptr, block);
        ODM::VariantC value;
        ASSERT_TRUE(block->getVariant("v", value));
        // The index of the result is one less than the number passed so far: the third must hold
        // 1002.
        EXPECT_EQ(1000 + std::int32_t(passed.size() - 1), value.getLongVal());
    }
    EXPECT_EQ(ids, passed);
}

TEST_F(ST4PointResultMapperTest, PrintDbgWritesThePointResultTable)
{
    commitApplications(1);
    const std::vector<std::uint32_t> ids = commit([&] {
        // Chosen for the edges of the table: a time with more decimals than are printed, a role
        // name wider than its column, a negative and a zero time, and three different flag values.
        return std::vector<ODM::d_ObjectC*>{newResult(0, "staked", 61234.56789, 0x3, 7),
                                            newResult(0, "SIXTEEN-CHARS-XY", -0.5, 0x2, 123),
                                            newResult(0, "m", 0.0, 0x1, 0)};
    });
    // The table has these numbers written into it, so the test stops here if the job gave out
    // others.
    ASSERT_EQ((std::vector<std::uint32_t>{1, 2, 3}), ids) << "the keys the table below was written for";
    ASSERT_EQ(std::vector<std::uint32_t>{1}, m_applications);
    const std::string dashes(74, '-');
    // Times are rounded to four decimals (61234.56789 becomes 61234.5679). Role names are set to
    // the right in ten places, and a longer one is printed in full. Flag 0x1 shows as C and 0x2 as
    // R, with a dot for one not set.
    const std::string expected = ">>>>>> STORED POINT-RESULTS >>>>>\n"
                                 "\n"
                                 " PRNum | ApNum | TPNum |   Role     | SqN |  Time     | PRFlg \n" +
                                 dashes + "\n" +
                                 "   1   |   1   |   0   |     staked |   7 | 61234.5679 | CR  \n"
                                 "   2   |   1   |   0   | SIXTEEN-CHARS-XY | 123 | -0.5000 | .R  \n"
                                 "   3   |   1   |   0   |          m |   0 | 0.0000 | C.  \n" +
                                 dashes + "\n";
    ODM::ST4PointResultMapperC mapper(storage());
    EXPECT_EQ(expected, OdmTest::printDbgOutput(mapper));
}

}  // namespace ST4PointResultMapperTests
