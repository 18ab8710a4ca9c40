// Feature relations stored through their mapper in a real job: their
// record and its variable-length part, their three orders, the children
// and the parents of a feature through the parent filter (from the first
// and from the last, whatever the sequence numbers), filters tested on the
// loaded relations, the table printed by printDBG, and relations committed
// by a writer killed before each file-changing call.
#include "ODM_ST4MapperFixture.h"
#include "ODM_ST4PrintDbg.h"
#include "ODM_ST4SweptJob.h"

#include "Api/ODM_DbError.h"
#include "ODB/Odb_Dbs/ODM_ST4FeatureRelationMapper.h"
#include "ODB/Odb_Dbs/St4/ST4_Interface.h"
#include "ODB/Odb_Dbs/St4/ST4_Read.h"
#include "ODB/Odb_Ool/ODM_ApplicationFilter.h"
#include "ODB/Odb_Ool/ODM_Feature.h"
#include "ODB/Odb_Ool/ODM_FeatureRelation.h"
#include "ODB/Odb_Ool/ODM_FeatureRelationParentFilter.h"
#include "ODB/Odb_Ool/ODM_FilterList.h"
#include "ODB/Odb_Ool/ODM_GenericResult.h"
#include "ODB/Odb_Ool/ODM_Variant.h"
#include "ODB/Odb_Ool/tests/ODM_LockTestSupport.h"

#include <gtest/gtest.h>

#include "KillSweep.h"
#include "TestSupport.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <type_traits>
#include <vector>

// Named: the tests are compiled in batches that share anonymous namespaces.
namespace ST4FeatureRelationMapperTests {

using ODM::FeatureRelationC;

// Relations whose roles hold a bit: a filter only the loaded relations
// can answer.
class RoleFilterC : public ODM::FilterC<FeatureRelationC> {
public:
    // Passes the base class a type value one past FT_FeatureRelationParent, so the filter does not
    // present itself as the parent filter and its condition has to be tested on loaded relations.
    explicit RoleFilterC(std::uint32_t bit)
        : FilterC(ODM::FilterTypeEnumT(ODM::FT_FeatureRelationParent + 1), false), m_bit(bit)
    {
    }
    using FilterC::meets_condition;
    // A mask with several bits accepts a relation that holds at least one of them; a mask of 0
    // accepts none. The using-declaration above keeps the base overloads visible, which this
    // override would otherwise hide.
    [[nodiscard]] bool meets_condition(const FeatureRelationC* relation) const override
    {
        return (relation->getRolesOfChildFlag() & m_bit) != 0;
    }
    [[nodiscard]] ODM::AnyFilterC* clone() const override { return new RoleFilterC(*this); }

private:
    std::uint32_t m_bit;
};

// Features are addressed by their position in m_features, not by unique id, so commitFeatures has
// to run before newRelation or sideOf. The tests create relations inside the callback given to
// commit and call begin before they read.
class ST4FeatureRelationMapperTest : public OdmTest::ST4MapperFixture {
protected:
    // `count` features (ids are unique); their unique ids.
    void commitFeatures(int count)
    {
        // The ids come back in the order of the returned objects, so m_features[i] belongs to the
        // feature made in round i. A second call would replace the list.
        m_features = commit([&] {
            std::vector<ODM::d_ObjectC*> made;
            for (int i = 0; i < count; ++i) {
                auto* feature = new (m_database.get(), "FeatureC") ODM::FeatureC();
                // Round 0 gives "FA" and round 11 gives "FL".
                const std::u16string id = u"F" + std::u16string(1, char16_t(u'A' + i));
                feature->setFeatureId(id.c_str());
                made.push_back(feature);
            }
            return made;
        });
    }

    // Both features must be committed already, since the references are built from their stored
    // ids. No generic result is set here, so these relations have no block.
    FeatureRelationC* newRelation(std::size_t parent, std::size_t child, std::uint32_t sequence,
                                  std::uint32_t roles = 0)
    {
        auto* relation = new (m_database.get(), "FeatureRelationC") FeatureRelationC();
        relation->setParentFeature(refTo<ODM::FeatureC>(m_features[parent]));
        relation->setChildFeature(refTo<ODM::FeatureC>(m_features[child]));
        relation->setChildSequenceNumber(sequence);
        relation->modifyRolesOfChildFlag(roles, 0);
        return relation;
    }

    // With parentSide true the filter accepts relations whose parent is the feature, which yields
    // its children; with false it accepts those whose child is the feature, which yields its
    // parents.
    ODM::FeatureRelationParentFilterC sideOf(std::size_t feature, bool parentSide)
    {
        return ODM::FeatureRelationParentFilterC(refTo<ODM::FeatureC>(m_features[feature]), parentSide);
    }

    std::vector<std::uint32_t> m_features;
};

TEST_F(ST4FeatureRelationMapperTest, AFeaturesChildrenComeInSequenceOrderFromEitherEndWhateverTheirNumbers)
{
    // Twelve features give positions 0 to 11; the last of the seven children below sits at 5 + 6 =
    // 11.
    commitFeatures(12);
    // Children 5 to 11 of feature 3 with sequence numbers on both sides of
    // the sign bit; the children of features 2 and 4 lie around them in
    // the parent index. (The record layer keeps one relation per parent
    // and child.)
    const std::vector<std::uint32_t> sequences = {0x80000000u, 5, 0, 0xFFFFFFFFu, 0x7FFFFFFFu, 1, 0xFFFFFFFEu};
    const std::vector<std::uint32_t> children = commit([&] {
        std::vector<ODM::d_ObjectC*> made;
        for (std::size_t i = 0; i < sequences.size(); ++i) {
            made.push_back(newRelation(3, 5 + i, sequences[i]));
        }
        return made;
    });
    // All three would disturb a scan that ran past feature 3: 0xFFFFFFFF under parent 2 and
    // 0x90000000 under parent 4 are negative as signed numbers. Child 5 can recur because its
    // parent differs each time.
    const std::vector<std::uint32_t> others = commit([&] {
        return std::vector<ODM::d_ObjectC*>{newRelation(2, 5, 0xFFFFFFFFu), newRelation(4, 5, 0),
                                            newRelation(4, 6, 0x90000000u)};
    });
    begin();
    // The parent index compares sequence numbers as signed 32-bit numbers:
    // 0x80000000 to 0xFFFFFFFF come before 0.
    std::vector<std::size_t> order(sequences.size());
    for (std::size_t i = 0; i < order.size(); ++i) {
        order[i] = i;
    }
    // Sorts positions rather than values, so that each can be mapped back to its relation id. The
    // signed order is 0x80000000, 0xFFFFFFFE, 0xFFFFFFFF, 0, 1, 5, 0x7FFFFFFF, which makes the
    // positions 0, 6, 3, 2, 5, 1, 4.
    std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return std::int32_t(sequences[a]) < std::int32_t(sequences[b]);
    });
    std::vector<std::uint32_t> expected;
    for (const std::size_t i : order) {
        expected.push_back(children[i]);
    }
    // The order of the whole parent index, without filter, agrees.
    std::vector<std::uint32_t> inParentOrder = selected<FeatureRelationC>(nullptr, ODM::SO_Ascending, 1);
    // Erasing keeps the relative order of the rest, so what remains is the run of feature 3
    // exactly as the index delivers it.
    std::erase_if(inParentOrder, [&](std::uint32_t id) { return std::find(others.begin(), others.end(), id) != others.end(); });
    EXPECT_EQ(expected, inParentOrder);
    const ODM::FeatureRelationParentFilterC childrenOf3 = sideOf(3, true);
    // Key 0 without a filter delivers unique-id order, as the next test shows. With the parent
    // filter the children have to come in sequence order under key 0 as well as under key 1.
    for (const std::int32_t key : {0, 1}) {
        SCOPED_TRACE(key);
        EXPECT_EQ(expected, selected<FeatureRelationC>(&childrenOf3, ODM::SO_Ascending, key));
        std::vector<std::uint32_t> backwards(expected.rbegin(), expected.rend());
        EXPECT_EQ(backwards, selected<FeatureRelationC>(&childrenOf3, ODM::SO_Descending, key));
    }
    // The last feature's children from either end: nothing behind them.
    const ODM::FeatureRelationParentFilterC childrenOf4 = sideOf(4, true);
    // others[2] has sequence number 0x90000000, which is negative as a signed number and so comes
    // before the 0 of others[1], although it was created later.
    EXPECT_EQ((std::vector<std::uint32_t>{others[2], others[1]}),
              selected<FeatureRelationC>(&childrenOf4, ODM::SO_Ascending));
    EXPECT_EQ((std::vector<std::uint32_t>{others[1], others[2]}),
              selected<FeatureRelationC>(&childrenOf4, ODM::SO_Descending));
    // A feature without children.
    const ODM::FeatureRelationParentFilterC childrenOf0 = sideOf(0, true);
    EXPECT_TRUE(selected<FeatureRelationC>(&childrenOf0, ODM::SO_Ascending).empty());
    EXPECT_TRUE(selected<FeatureRelationC>(&childrenOf0, ODM::SO_Descending).empty());
}

TEST_F(ST4FeatureRelationMapperTest, AFeaturesParentsComeThroughTheChildIndexAndOtherOrdersTestEveryRelation)
{
    commitFeatures(4);
    // Feature 2 is the child of 0, 1 and 3, and feature 3 is the child of 0 and 1. Feature 3 is
    // thus both a parent and a child, and only ids[1] lacks role bit 0x1.
    const std::vector<std::uint32_t> ids = commit([&] {
        return std::vector<ODM::d_ObjectC*>{newRelation(0, 2, 0, 0x1), newRelation(1, 2, 0, 0x2),
                                            newRelation(0, 3, 1, 0x1), newRelation(1, 3, 1, 0x1),
                                            newRelation(3, 2, 7, 0x1)};
    });
    begin();
    ODM::FeatureRelationParentFilterC parentsOf2 = sideOf(2, false);
    const std::vector<std::uint32_t> ofChild2 = {ids[0], ids[1], ids[4]};
    EXPECT_EQ(ofChild2, selected<FeatureRelationC>(&parentsOf2, ODM::SO_Ascending, 0));
    EXPECT_EQ(ofChild2, selected<FeatureRelationC>(&parentsOf2, ODM::SO_Ascending, 2));
    EXPECT_EQ((std::vector<std::uint32_t>{ids[4], ids[1], ids[0]}),
              selected<FeatureRelationC>(&parentsOf2, ODM::SO_Descending, 2));
    // The parent side in child order: every relation is tested.
    const ODM::FeatureRelationParentFilterC childrenOf0 = sideOf(0, true);
    // Child order puts child 2 before child 3, so ids[0] precedes ids[2]; the relations of parents
    // 1 and 3 lying in between have to be rejected one by one.
    EXPECT_EQ((std::vector<std::uint32_t>{ids[0], ids[2]}), selected<FeatureRelationC>(&childrenOf0, ODM::SO_Ascending, 2));
    // The parent filter and a filter of the loaded relation together.
    RoleFilterC keyRole(0x1);
    ODM::FilterListC<FeatureRelationC, ODM::FT_FeatureRelationList> both(false);
    both.appendFilter(&keyRole);
    both.appendFilter(&parentsOf2);
    // A relation must pass both filters: the role bit leaves 0, 2, 3 and 4, child 2 leaves 0, 1
    // and 4, and the two share 0 and 4. The parent filter stands second in the list, so it has to
    // take effect from there too.
    EXPECT_EQ((std::vector<std::uint32_t>{ids[0], ids[4]}), selected<FeatureRelationC>(&both, ODM::SO_Ascending));
    EXPECT_EQ((std::vector<std::uint32_t>{ids[0], ids[2], ids[3], ids[4]}),
              selected<FeatureRelationC>(&keyRole, ODM::SO_Ascending));
    ODM::d_ExtentC<FeatureRelationC> extent(m_database.get(), false);
    EXPECT_EQ(3u, extent.count(&parentsOf2, nullptr, nullptr));
    EXPECT_EQ(5u, extent.count(nullptr, nullptr, nullptr));
    const ODM::ApplTypeFilterC other(15000, false);
    // A filter that is not made for feature relations has to end in this database error; a
    // selection that simply ignored it would fail the test.
    EXPECT_EQ(20005u, OdmTest::dbErrorOf([&] { (void)selected<FeatureRelationC>(&other, ODM::SO_Ascending); }));
    // The unique-id and parent orders without filter.
    EXPECT_EQ(ids, selected<FeatureRelationC>(nullptr, ODM::SO_Ascending, 0));
    // Grouped by parent, then by sequence number: parent 0 gives ids[0] and ids[2], parent 1 gives
    // ids[1] and ids[3], parent 3 gives ids[4].
    EXPECT_EQ((std::vector<std::uint32_t>{ids[0], ids[2], ids[1], ids[3], ids[4]}),
              selected<FeatureRelationC>(nullptr, ODM::SO_Ascending, 1));
}

TEST_F(ST4FeatureRelationMapperTest, ARelationWithoutBlockStoresNoPartAndLoadsWithout)
{
    commitFeatures(2);
    const std::vector<std::uint32_t> ids = commit([&] { return std::vector<ODM::d_ObjectC*>{newRelation(0, 1, 0)}; });
    begin();
    ST4_FEATURERELATION record{};
    ST4_ITERATORSTATE state{};
    // The search by relation number takes its value from the record itself, so the field must be
    // filled before ST4_Find, which then overwrites the record with the one found.
    record.ulRelNum = ids[0];
    ASSERT_EQ(ST4_OK, ST4_Find(handle(), record, state, ST4_KEY_FEATURE_REL_NUMBER, ST4_COMP_EQUAL, 0));
    EXPECT_EQ(0, record.usBlobLen);
    EXPECT_EQ(nullptr, record.pBlob);
    // The transaction has to end before the job is reopened, and a new one must begin before the
    // load. The relation is then read back from the job instead of being the object created above.
    m_transaction.reset();
    reopen();
    begin();
    const FeatureRelationC* relation = load<FeatureRelationC>(ids[0]);
    ASSERT_NE(nullptr, relation);
    EXPECT_EQ(nullptr, relation->peekGenericResult());
}

TEST_F(ST4FeatureRelationMapperTest, PrintDbgWritesTheRelationTableWithItsOwnFormats)
{
    commitFeatures(3);
    struct RowT {
        std::size_t parent, child;
        std::uint32_t sequence, roles;
        const char* letters;
    };
    // The letters K, B, C, X, U, F stand for bits 0 to 5, with a dot for a bit not set. 0x15 sets
    // bits 0, 2 and 4 and gives "K.C.U."; 0xC0 sets only bits 6 and 7, which have no letter, and
    // gives six dots.
    const RowT rows[] = {{0, 1, 0, 0x3F, "KBCXUF"}, {0, 2, 0xFFFFFFFF, 0x15, "K.C.U."}, {2, 1, 7, 0xC0, "......"}};
    const std::vector<std::uint32_t> ids = commit([&] {
        std::vector<ODM::d_ObjectC*> made;
        for (const RowT& row : rows) {
            made.push_back(newRelation(row.parent, row.child, row.sequence, row.roles));
        }
        return made;
    });
    const std::string dashes = std::string(74, '-') + "\n";
    std::string expected = ">>>>>> STORED FEATURE_RELATIONs >>>>>\n\n"
                           "FeatNr | PareNr | ChldNr  | ChldSq | Roles  \n" +
                           dashes;
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        const char* l = rows[i].letters;
        char line[256];
        // The column headed FeatNr holds the relation's own unique id. The width of 2 is only a
        // minimum: sequence number 0xFFFFFFFF prints unsigned as 4294967295 and pushes the rest of
        // its line to the right. Rows are expected in the order of creation.
        std::snprintf(line, sizeof line, "  %2lu   |  %2lu   |  %2lu   |  %2lu   | %c%c%c%c%c%c \n",
                      static_cast<unsigned long>(ids[i]), static_cast<unsigned long>(m_features[rows[i].parent]),
                      static_cast<unsigned long>(m_features[rows[i].child]),
                      static_cast<unsigned long>(rows[i].sequence), l[0], l[1], l[2], l[3], l[4], l[5]);
        expected += line;
    }
    expected += dashes;
    EXPECT_EQ(expected, OdmTest::printDbgOutput(*storage().createClassMapper(ODM::DCI_FeatureRelation)));
}

// The writer: commits kKilledChildren children of the feature `parent`,
// one per transaction, each a feature "Kn" with its relation of sequence
// number, roles and block value n; then closes the job.
constexpr int kKilledChildren = 4;
// Tag under which the writer notes the number of the last child whose commit returned; the check
// reads it back through run.last.
constexpr std::int32_t kChildrenCommitted = 1;

// Expects the job that makeJob leaves in `work`. The parent comes as a unique id because it was
// created in an earlier session, so its reference is rebuilt from the job reference, the class and
// that id.
void writeKilledChildren(const std::string& work, std::uint32_t parent)
{
    OdmTest::ST4SweptJobC swept(work);
    swept.open();
    ODM::d_DatabaseC& database = swept.database();
    const ODM::DatabaseRefC job = database.get_database_ref();
    for (int n = 1; n <= kKilledChildren; ++n) {
        ODM::d_TransactionC transaction;
        transaction.begin();
        auto* child = new (&database, "FeatureC") ODM::FeatureC();
        // A single digit is appended, so the names hold for n from 1 to 9.
        const std::u16string id = u"K" + std::u16string(1, char16_t(u'0' + n));
        child->setFeatureId(id.c_str());
        auto* relation = new (&database, "FeatureRelationC") FeatureRelationC();
        relation->setParentFeature(ODM::d_RefC<ODM::FeatureC>(ODM::ObjectIdC(job, ODM::DCI_Feature, parent)));
        relation->setChildFeature(ODM::d_RefC<ODM::FeatureC>(child));
        // The same n goes into the sequence number, the roles, the block and the child's name, so
        // the check can verify a whole relation from its sequence number alone.
        relation->setChildSequenceNumber(std::uint32_t(n));
        relation->modifyRolesOfChildFlag(std::uint32_t(n), 0);
        auto* block = new ODM::GenericResultC("Relation", FeatureRelationC::c_blockCapacity);
        block->setVariant("n", ODM::VariantC(ODM::VariantC::VT_Long, std::int32_t(n)));
        relation->setGenericResult(block);
        transaction.commit();
        // Must follow the commit: a noted n then proves that commit returned. A writer killed
        // after commit 3 but before this note leaves three children with only 2 noted, which the
        // check allows for.
        TestSupport::KillSweep::note(kChildrenCommitted, n);
    }
    database.close();
}

TEST(ST4FeatureRelationKilledWriterTest, EachChildReadsWithItsRelationOrIsAbsent)
{
    TestSupport::TempDir dir("st4relkill");
    const std::string work = (dir / "work").string();
    std::uint32_t parent = 0;
    // A job with the parent feature.
    const auto makeJob = [&] {
        // Clears what an earlier run left behind, so the job is created in an empty place.
        std::filesystem::remove_all(work);
        OdmTest::ST4SweptJobC swept(work);
        swept.connection().createDatabase("Job");
        swept.open();
        ODM::d_TransactionC transaction;
        transaction.begin();
        auto* feature = new (&swept.database(), "FeatureC") ODM::FeatureC();
        feature->setFeatureId(u"P");
        // The unique id is read after the checkpoint, while the transaction is still open. It is
        // stored in the captured variable, from which the writer and the check take the id of the
        // current job.
        transaction.checkpoint();
        parent = feature->get_unique_id();
        transaction.commit();
        swept.database().close();
    };
    const auto check = [&](const TestSupport::KillSweep::Run& run) {
        return OdmTest::checkSweptJob(work, run, [&](ODM::d_DatabaseC& database) {
            const auto committed = static_cast<int>(run.last(kChildrenCommitted));
            const ODM::FeatureRelationParentFilterC childrenOfParent(
                ODM::d_RefC<ODM::FeatureC>(ODM::ObjectIdC(database.get_database_ref(), ODM::DCI_Feature, parent)),
                true);
            // A commit cut short may leave some of its records; each record
            // there reads whole, and a relation of a commit that returned
            // has its child.
            std::map<std::uint32_t, std::u16string> features;
            // Indexes the features by unique id, so that a relation's child can be looked up
            // without following its reference; a child that is absent is then an ordinary miss in
            // the map.
            for (const ODM::FeatureC* feature : OdmTest::selectAll<ODM::FeatureC>(database, nullptr)) {
                features[feature->get_unique_id()] = feature->getFeatureId();
            }
            std::vector<int> found;
            const std::vector<FeatureRelationC*> children =
                OdmTest::selectAll<FeatureRelationC>(database, &childrenOfParent);
            for (const FeatureRelationC* relation : children) {
                const int n = static_cast<int>(relation->getChildSequenceNumber());
                found.push_back(n);
                EXPECT_EQ(std::uint32_t(n), relation->getRolesOfChildFlag());
                const ODM::GenericResultC* block = relation->peekGenericResult();
                ODM::VariantC value;
                // The null test comes first so that a missing block is reported as a failure
                // instead of being dereferenced.
                EXPECT_TRUE(block != nullptr && block->getVariant("n", value)) << "relation " << n << " lost its block";
                EXPECT_EQ(n, value.getLongVal()) << "relation " << n;
                const auto child = features.find(relation->getChildFeature().get_object_id().get_unique_id());
                if (child == features.end()) {
                    // With 2 commits noted, relation 3 may lack its child because its commit may
                    // have been cut short; relations 1 and 2 may not.
                    EXPECT_GT(n, committed) << "relation " << n << " of a commit that returned without its child";
                } else {
                    EXPECT_EQ(u"K" + std::u16string(1, char16_t(u'0' + n)), child->second);
                }
            }
            // No relation outside the parent's.
            EXPECT_EQ(children.size(), OdmTest::selectAll<FeatureRelationC>(database, nullptr).size());
            // Every commit that returned, and at most the one cut short, in
            // the order of their sequence numbers.
            EXPECT_GE(int(found.size()), committed);
            // The upper bound stops at the number of children written: with all 4 noted it stays 4
            // instead of 5.
            EXPECT_LE(int(found.size()), std::min(committed + 1, kKilledChildren));
            for (std::size_t i = 0; i < found.size(); ++i) {
                // The numbers must run 1, 2, 3 without a gap or a repeat. Together with the lower
                // bound this shows that the relations of the noted commits are there, not merely
                // that there are enough of them.
                EXPECT_EQ(int(i + 1), found[i]);
            }
        });
    };
    const TestSupport::KillSweep::Run whole = TestSupport::KillSweep(work)
                                                  .before(makeJob)
                                                  .budget(40)
                                                  .sweep([&] { writeKilledChildren(work, parent); }, check);
    // Makes sure the writer reached its last child in the run returned by the sweep; a writer that
    // stopped early could otherwise satisfy the checks with fewer relations.
    EXPECT_EQ(kKilledChildren, whole.last(kChildrenCommitted));
}

}  // namespace ST4FeatureRelationMapperTests
