/*
 * Covers features together with their relations, results and code instances. Objects built with an
 * id act as loaded ones and show which calls mark them as modified. Others are written to the test
 * storage in one transaction and read back in a second, where the sets are compared by unique id.
 * Limits on names, blocks and references between jobs run through shared helpers driven by tables
 * of cases. A rule that recurs is that a refused call leaves its target unchanged and unmarked.
 */
#include "ODM_CrossJobCopyCheck.h"
#include "ODM_LockTestSupport.h"
#include "ODM_ObjectLayerFixture.h"
#include "ODM_SetterLimitCheck.h"

#include "ODB/Odb_Ool/ODM_AbstractPoint.h"
#include "ODB/Odb_Ool/ODM_CodeInstance.h"
#include "ODB/Odb_Ool/ODM_Feature.h"
#include "ODB/Odb_Ool/ODM_FeatureRelation.h"
#include "ODB/Odb_Ool/ODM_FeatureRelationParentFilter.h"
#include "ODB/Odb_Ool/ODM_FeatureResult.h"
#include "ODB/Odb_Ool/ODM_GenericResult.h"
#include "ODB/Odb_Ool/ODM_d_Transaction.h"

#include "GMP_Point3D.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

using namespace ODM;
using OdmTest::dbErrorOf;

// Works with two jobs, since several tests need a reference from one job into another. The helpers
// below build ids and objects as if they had been loaded, without writing anything to the storage.
class FeatureTest : public OdmTest::TwoJobsFixture {
protected:
    ObjectIdC stored(DomainClassIDEnumT classId, uint32_t uniqueId = 7) const
    {
        return ObjectIdC(m_database->get_database_ref(), classId, uniqueId);
    }
    // The counterpart of the helper above for the second job. A setter on an object of the first
    // job must refuse such an id.
    ObjectIdC elsewhere(DomainClassIDEnumT classId, uint32_t uniqueId = 5) const
    {
        return ObjectIdC(m_other->get_database_ref(), classId, uniqueId);
    }
    // The constructor with an id gives a feature in state Stored, so a later change of state is
    // visible. The block, if one is given, goes over to the feature. The geometry type is a
    // polyline although no geometry is set, which the test of the type alone relies on.
    std::unique_ptr<FeatureC> storedFeature(uint32_t uniqueId = 7, GenericResultC* block = nullptr) const
    {
        return std::make_unique<FeatureC>(stored(DCI_Feature, uniqueId), u"F1", d_RefC<ApplicationC>(), 1.0, 2.0, 3,
                                          FeatureC::GeometryPtrT(), 4, 5, DisplayAttributesC(), block, 6,
                                          GMP::GeometryBaseC::ePolyline2D);
    }
    std::unique_ptr<FeatureRelationC> storedRelation(uint32_t uniqueId = 9) const
    {
        return std::make_unique<FeatureRelationC>(stored(DCI_FeatureRelation, uniqueId), d_RefC<FeatureC>(),
                                                  d_RefC<FeatureC>(), 0, nullptr, 0);
    }
    std::unique_ptr<FeatureResultC> storedResult(uint32_t uniqueId = 11) const
    {
        return std::make_unique<FeatureResultC>(stored(DCI_FeatureResult, uniqueId), "R1", 1, nullptr, 0,
                                                d_RefC<FeatureC>(), d_RefC<ApplicationC>(), 0.0);
    }
    // Goes through a reference to the storage, so the feature must have been written before. The
    // callers assert that the pointer is not null before they go on with it in a loop.
    FeatureC* loadedFeature(uint32_t uniqueId) const { return d_RefC<FeatureC>(stored(DCI_Feature, uniqueId)).get(); }
};

// The value stored under v makes blocks distinguishable by content. The caller gets the ownership
// and in these tests passes it straight on to a feature.
GenericResultC* featureBlockWith(const char* name, uint32_t capacity, int32_t value)
{
    auto* block = new GenericResultC(name, capacity);
    block->setVariant("v", VariantC(VariantC::VT_Long, value));
    return block;
}

// The reference count tells sharing from copying, since a deep copy would leave the count of the
// original untouched.
TEST_F(FeatureTest, ACloneSharesItsSourcesGeometry)
{
    GMP::RefCountPtrC<GMP::GeometryBaseC> geometry(new GMP::Point3DC(1.0, 2.0, 3.0));
    FeatureC source;
    source.setGeometry(geometry);
    // One reference is held by the local pointer and one by the source. The clone makes it three,
    // and the end of its scope brings it back to two.
    EXPECT_EQ(geometry->GetReferenceCount(), 2u);
    {
        std::unique_ptr<d_ObjectC> clone(source.clone());
        const auto* feature = dynamic_cast<const FeatureC*>(clone.get());
        ASSERT_NE(feature, nullptr);
        EXPECT_EQ(feature->getGeometry().Get(), geometry.Get()) << "shared, not copied";
        EXPECT_EQ(geometry->GetReferenceCount(), 3u);
    }
    EXPECT_EQ(geometry->GetReferenceCount(), 2u);
    // Setting null must release the feature's reference, which leaves the local pointer as the
    // only holder.
    source.setGeometry(nullptr);
    EXPECT_EQ(geometry->GetReferenceCount(), 1u);
}

// Only a block of at most 4096 bytes is taken; a larger one is refused
// before anything changes, the feature left clean with its old block.
TEST_F(FeatureTest, ABlockOverFourKilobytesIsRefusedAndChangesNothing)
{
    GenericResultC* old = featureBlockWith("old", FeatureC::c_blockCapacity, 1);
    std::unique_ptr<FeatureC> feature = storedFeature(7, old);
    d_TransactionC transaction;
    transaction.begin();
    // One byte over the limit, 4097 in all. The block stays in a unique_ptr because a refused
    // block still belongs to the caller.
    auto oversize = std::make_unique<GenericResultC>("big", FeatureC::c_blockCapacity + 1);
    EXPECT_EQ(dbErrorOf([&] { feature->setGenericResult(oversize.get()); }), 20020u);
    EXPECT_EQ(feature->peekGenericResult(), old);
    EXPECT_EQ(feature->get_state(), d_ObjectC::Stored);

    // Exactly at the limit and therefore accepted. From then on the feature owns the block, so
    // there is no delete here.
    auto* fits = new GenericResultC("fits", FeatureC::c_blockCapacity);
    feature->setGenericResult(fits);
    EXPECT_EQ(feature->peekGenericResult(), fits);
    EXPECT_EQ(feature->get_state(), d_ObjectC::Modified);
    transaction.abort();
}

// A block copied from a larger one (as a storage reads it back) keeps the
// feature's limit: the copy has 4096 bytes, values that do not fit are
// refused with the target left as it was.
TEST_F(FeatureTest, AssignmentKeepsTheBlockLimit)
{
    // A capacity of 15000 is possible here because the loading constructor takes the block as it
    // is, unlike the setter. Only one small value is inside, so the content fits into 4096 bytes.
    const std::unique_ptr<FeatureC> roomy = storedFeature(8, featureBlockWith("read", 15000, 2));
    std::unique_ptr<FeatureC> target = storedFeature(7, featureBlockWith("old", FeatureC::c_blockCapacity, 1));
    d_TransactionC transaction;
    transaction.begin();
    *target = *roomy;
    ASSERT_NE(target->peekGenericResult(), nullptr);
    // The capacity is not copied along with the content: it comes out at the feature's own 4096,
    // not at the source's 15000.
    EXPECT_EQ(target->peekGenericResult()->getCapacity(), FeatureC::c_blockCapacity);
    EXPECT_TRUE(target->peekGenericResult()->isEqual(*roomy->peekGenericResult()));
    transaction.abort();

    const std::unique_ptr<FeatureC> full = storedFeature(8, new GenericResultC("read", 15000));
    const std::string text(250, 'x');
    // Twenty texts of 250 characters make 5000 characters before any overhead, which is more than
    // 4096 but well within the 15000 of this block.
    for (int i = 0; i < 20; ++i) {
        const std::string key = "k" + std::to_string(i);
        full->peekGenericResult()->setVariant(key.c_str(), VariantC(text.c_str(), 250));
    }
    // Guards the premise. If the content did fit, the refusal expected below would never come.
    ASSERT_GT(full->peekGenericResult()->getPayLoadSize(), FeatureC::c_blockCapacity);
    std::unique_ptr<FeatureC> unchanged = storedFeature(7, featureBlockWith("old", FeatureC::c_blockCapacity, 1));
    GenericResultC* before = unchanged->peekGenericResult();
    d_TransactionC second;
    second.begin();
    EXPECT_EQ(dbErrorOf([&] { *unchanged = *full; }), 20020u);
    // Compares the pointer and not the content: the old block has to be the same object still,
    // which means that the size is checked before the old block is given up.
    EXPECT_EQ(unchanged->peekGenericResult(), before);
    EXPECT_EQ(unchanged->get_state(), d_ObjectC::Stored);
    second.abort();
}

// The feature has no geometry here, so the setter of the type is the only thing that can mark it.
TEST_F(FeatureTest, ChangingOnlyTheGeometryTypeMarksTheFeature)
{
    std::unique_ptr<FeatureC> feature = storedFeature();
    d_TransactionC transaction;
    transaction.begin();
    feature->setGeometryType(GMP::GeometryBaseC::eRing);
    EXPECT_EQ(feature->getGeometryType(), GMP::GeometryBaseC::eRing);
    EXPECT_EQ(feature->get_state(), d_ObjectC::Modified) << "else the new type is never written";
    transaction.abort();
}

// Every limited setter of the feature classes takes its limit and refuses
// one more, the object unchanged and unmarked.
TEST_F(FeatureTest, SettersTakeTheirLimitAndRefuseOneMore)
{
    // The makeStored function supplies a fresh object in state Stored, and show turns the
    // attribute under test into a string, so the helper can compare it before and after without
    // knowing the class. For references, the limit is the job: an id from the same job is taken
    // and one from the other job is refused.
    struct CaseT {
        const char* name;
        unsigned long error;
        std::function<std::unique_ptr<d_ObjectC>()> makeStored;
        std::function<void(d_ObjectC&)> atLimit;
        std::function<void(d_ObjectC&)> overLimit;
        std::function<std::string(const d_ObjectC&)> show;
    };
    // The helper knows only the base class, so these casts lead back to the concrete one. They
    // throw on a wrong type rather than yield null, which exposes a row whose functions do not
    // belong together.
    auto feature = [](d_ObjectC& o) -> FeatureC& { return dynamic_cast<FeatureC&>(o); };
    auto cfeature = [](const d_ObjectC& o) -> const FeatureC& { return dynamic_cast<const FeatureC&>(o); };
    auto relation = [](d_ObjectC& o) -> FeatureRelationC& { return dynamic_cast<FeatureRelationC&>(o); };
    auto crelation = [](const d_ObjectC& o) -> const FeatureRelationC& {
        return dynamic_cast<const FeatureRelationC&>(o);
    };
    auto result = [](d_ObjectC& o) -> FeatureResultC& { return dynamic_cast<FeatureResultC&>(o); };
    auto cresult = [](const d_ObjectC& o) -> const FeatureResultC& { return dynamic_cast<const FeatureResultC&>(o); };
    // Sixteen characters are the longest feature id accepted, and seventeen the shortest one
    // refused.
    const std::u16string id16(16, u'f');
    const std::u16string id17(17, u'f');
    const CaseT cases[] = {
        {"feature id", 20027, [&] { return std::unique_ptr<d_ObjectC>(storedFeature()); },
         [&](d_ObjectC& o) { feature(o).setFeatureId(id16.c_str()); },
         [&](d_ObjectC& o) { feature(o).setFeatureId(id17.c_str()); },
         [&](const d_ObjectC& o) {
             const std::u16string id = cfeature(o).getFeatureId();
             // Narrows each 16-bit character to one byte, which is enough here since the ids
             // consist of the letter f.
             return std::string(id.begin(), id.end());
         }},
        {"creator application", 20015, [&] { return std::unique_ptr<d_ObjectC>(storedFeature()); },
         [&](d_ObjectC& o) { feature(o).setCreatorApplication(d_Ref_AnyC(stored(DCI_Application, 3))); },
         [&](d_ObjectC& o) { feature(o).setCreatorApplication(d_Ref_AnyC(elsewhere(DCI_Application))); },
         [&](const d_ObjectC& o) {
             return std::to_string(cfeature(o).getCreatorApplication().get_object_id().get_unique_id());
         }},
        {"feature block", 20020, [&] { return std::unique_ptr<d_ObjectC>(storedFeature()); },
         [&](d_ObjectC& o) { feature(o).setGenericResult(new GenericResultC("a", FeatureC::c_blockCapacity)); },
         [&](d_ObjectC& o) {
             // The block lives on the stack, which is only possible because it is refused. A
             // setter that took it would later delete memory that was never allocated with new.
             GenericResultC block("b", FeatureC::c_blockCapacity + 1);
             feature(o).setGenericResult(&block);
         },
         [&](const d_ObjectC& o) { return std::to_string(cfeature(o).peekGenericResult() != nullptr); }},
        {"relation parent", 20015, [&] { return std::unique_ptr<d_ObjectC>(storedRelation()); },
         [&](d_ObjectC& o) { relation(o).setParentFeature(d_Ref_AnyC(stored(DCI_Feature, 3))); },
         [&](d_ObjectC& o) { relation(o).setParentFeature(d_Ref_AnyC(elsewhere(DCI_Feature))); },
         [&](const d_ObjectC& o) {
             return std::to_string(crelation(o).getParentFeature().get_object_id().get_unique_id());
         }},
        {"relation child", 20015, [&] { return std::unique_ptr<d_ObjectC>(storedRelation()); },
         [&](d_ObjectC& o) { relation(o).setChildFeature(d_Ref_AnyC(stored(DCI_Feature, 3))); },
         [&](d_ObjectC& o) { relation(o).setChildFeature(d_Ref_AnyC(elsewhere(DCI_Feature))); },
         [&](const d_ObjectC& o) {
             return std::to_string(crelation(o).getChildFeature().get_object_id().get_unique_id());
         }},
        {"relation block", 20020, [&] { return std::unique_ptr<d_ObjectC>(storedRelation()); },
         [&](d_ObjectC& o) { relation(o).setGenericResult(new GenericResultC("a", FeatureRelationC::c_blockCapacity)); },
         [&](d_ObjectC& o) {
             // The relation has its own limit constant. One more than that constant is refused
             // with the same number as for a feature.
             GenericResultC block("b", FeatureRelationC::c_blockCapacity + 1);
             relation(o).setGenericResult(&block);
         },
         [&](const d_ObjectC& o) { return std::to_string(crelation(o).peekGenericResult() != nullptr); }},
        {"result role name", 20027, [&] { return std::unique_ptr<d_ObjectC>(storedResult()); },
         [&](d_ObjectC& o) { result(o).setRoleName(std::string(16, 'r').c_str()); },
         [&](d_ObjectC& o) { result(o).setRoleName(std::string(17, 'r').c_str()); },
         [&](const d_ObjectC& o) { return std::string(cresult(o).getRoleName()); }},
        {"result application", 20015, [&] { return std::unique_ptr<d_ObjectC>(storedResult()); },
         [&](d_ObjectC& o) { result(o).setApplication(d_Ref_AnyC(stored(DCI_Application, 3))); },
         [&](d_ObjectC& o) { result(o).setApplication(d_Ref_AnyC(elsewhere(DCI_Application))); },
         [&](const d_ObjectC& o) {
             return std::to_string(cresult(o).getApplication().get_object_id().get_unique_id());
         }},
        {"result feature", 20015, [&] { return std::unique_ptr<d_ObjectC>(storedResult()); },
         [&](d_ObjectC& o) { result(o).setFeature(d_Ref_AnyC(stored(DCI_Feature, 3))); },
         [&](d_ObjectC& o) { result(o).setFeature(d_Ref_AnyC(elsewhere(DCI_Feature))); },
         [&](const d_ObjectC& o) { return std::to_string(cresult(o).getFeature().get_object_id().get_unique_id()); }},
        {"result block", 20020, [&] { return std::unique_ptr<d_ObjectC>(storedResult()); },
         [&](d_ObjectC& o) {
             // Allocated with new because the result keeps a block that it accepts, in contrast to
             // the local one in the next function.
             result(o).setGenericFeatureResData(new GenericResultC("a", FeatureResultC::c_blockCapacity));
         },
         [&](d_ObjectC& o) {
             GenericResultC block("b", FeatureResultC::c_blockCapacity + 1);
             result(o).setGenericFeatureResData(&block);
         },
         [&](const d_ObjectC& o) { return std::to_string(cresult(o).peekGenericFeatureResData() != nullptr); }},
    };
    // The members are passed on in the order the helper expects, which differs from the order in
    // the table: the error number comes after the two setter functions.
    for (const CaseT& c : cases) {
        OdmTest::expectSetterLimit({c.name, c.makeStored, c.atLimit, c.overLimit, c.error, "", c.show});
    }
}

// The second mask wins where both name the same bit, because bits are set first and cleared
// afterwards.
TEST_F(FeatureTest, StatusAndRoleFlagsAreSetThenCleared)
{
    FeatureC feature;
    feature.modifyStatus(0x6, 0);
    // Starting from 0x6, setting 0x5 gives 0x7 and clearing 0x4 leaves 0x3. Clearing first would
    // end at 0x7, since 0x4 is in both masks.
    feature.modifyStatus(0x5, 0x4);
    EXPECT_EQ(feature.getStatus(), 0x3u);
    FeatureRelationC relation;
    relation.modifyRolesOfChildFlag(0x3, 0);
    // Starting from 0x3, setting 0x10 gives 0x13 and clearing 0x1 leaves 0x12. The masks do not
    // overlap, so this case shows that untouched bits such as 0x2 survive.
    relation.modifyRolesOfChildFlag(0x10, 0x1);
    EXPECT_EQ(relation.getRolesOfChildFlag(), 0x12u);
    FeatureResultC result;
    result.modifyFeatureResultFlag(0x1, 0);
    // Starting from 0x1, setting 0x2 gives 0x3 and clearing 0x1 leaves 0x2.
    result.modifyFeatureResultFlag(0x2, 0x1);
    EXPECT_EQ(result.getFeatureResultFlag(), 0x2u);
}

// Copies made in another job keep no reference into the first one, copies
// within it and clones keep them all; an assignment that would bring one in
// is refused.
TEST_F(FeatureTest, CopiesIntoAnotherJobDropForeignReferences)
{
    using ReferencesT = std::vector<d_Ref_AnyC>;
    // Each row gives a function that makes an original in a given database, one that copies it,
    // and one that lists its references. The list lets the helper treat a feature with one
    // reference and a relation or result with two alike.
    const OdmTest::CrossJobCopyCaseT cases[] = {
        {"feature",
         [&](d_DatabaseC* database) -> d_ObjectC* {
             auto* feature = new (database, "FeatureC") FeatureC();
             // The reference is made from an id alone, and no application with this id is created
             // here. What counts is the job the id belongs to.
             feature->setCreatorApplication(d_Ref_AnyC(stored(DCI_Application, 3)));
             return feature;
         },
         OdmTest::copyConstructed<FeatureC>("FeatureC"),
         [](const d_ObjectC& o) { return ReferencesT{dynamic_cast<const FeatureC&>(o).getCreatorApplication()}; }, nullptr},
        {"relation",
         [&](d_DatabaseC* database) -> d_ObjectC* {
             auto* relation = new (database, "FeatureRelationC") FeatureRelationC();
             relation->setParentFeature(d_Ref_AnyC(stored(DCI_Feature, 3)));
             // Parent and child get different ids, 3 and 4, so that a copy which mixes up the two
             // sides can be told from a correct one.
             relation->setChildFeature(d_Ref_AnyC(stored(DCI_Feature, 4)));
             return relation;
         },
         OdmTest::copyConstructed<FeatureRelationC>("FeatureRelationC"),
         [](const d_ObjectC& o) {
             const auto& relation = dynamic_cast<const FeatureRelationC&>(o);
             return ReferencesT{relation.getParentFeature(), relation.getChildFeature()};
         }, nullptr},
        {"result",
         [&](d_DatabaseC* database) -> d_ObjectC* {
             auto* result = new (database, "FeatureResultC") FeatureResultC();
             result->setApplication(d_Ref_AnyC(stored(DCI_Application, 3)));
             result->setFeature(d_Ref_AnyC(stored(DCI_Feature, 3)));
             return result;
         },
         OdmTest::copyConstructed<FeatureResultC>("FeatureResultC"),
         [](const d_ObjectC& o) {
             const auto& result = dynamic_cast<const FeatureResultC&>(o);
             return ReferencesT{result.getApplication(), result.getFeature()};
         }, nullptr},
    };
    for (const OdmTest::CrossJobCopyCaseT& c : cases) {
        OdmTest::expectCrossJobCopy(c, *m_database, *m_other);
    }

    // The target lives in the second job, as if loaded there, while the source below refers to an
    // application in the first job. Taking over that reference would tie the two jobs together.
    std::unique_ptr<FeatureC> target(new FeatureC(ObjectIdC(m_other->get_database_ref(), DCI_Feature, 2), u"T",
                                                  d_RefC<ApplicationC>(), 0.0, 0.0, 0, FeatureC::GeometryPtrT(), 0, 0,
                                                  DisplayAttributesC(), nullptr, 0, GMP::GeometryBaseC::eTypeNone));
    // The source itself belongs to no job, so the reference it carries is the only reason for the
    // refusal.
    FeatureC source;
    source.setCreatorApplication(d_Ref_AnyC(stored(DCI_Application, 3)));
    d_TransactionC transaction;
    transaction.begin();
    EXPECT_EQ(dbErrorOf([&] { *target = source; }), 20015u);
    EXPECT_STREQ(reinterpret_cast<const char*>(target->getFeatureId()), reinterpret_cast<const char*>(u"T"));
    // The state is still Stored, so the assignment was refused before the target was marked.
    EXPECT_EQ(target->get_state(), d_ObjectC::Stored);
    transaction.abort();
}

// The parent filter matches the relation's parent with its flag set and
// the relation's child without it.
TEST_F(FeatureTest, TheParentFilterMatchesItsSideOfTheRelation)
{
    // The relation runs from feature 3 as parent to feature 4 as child. Both filters name feature
    // 3 and differ only in the flag.
    const d_RefC<FeatureC> feature(stored(DCI_Feature, 3));
    const d_RefC<FeatureC> other(stored(DCI_Feature, 4));
    FeatureRelationC relation;
    relation.setParentFeature(feature);
    relation.setChildFeature(other);
    const FeatureRelationParentFilterC parents(feature, true);
    const FeatureRelationParentFilterC children(feature, false);
    EXPECT_TRUE(parents.meets_condition(&relation));
    EXPECT_FALSE(children.meets_condition(&relation));
    // The clone has to keep the feature and also the flag. Once feature 3 becomes the child as
    // well, the clone answers true, this time through the overload that takes the base class.
    const std::unique_ptr<AnyFilterC> copy(children.clone());
    relation.setChildFeature(feature);
    EXPECT_TRUE(copy->meets_condition(static_cast<const d_ObjectC*>(&relation)));
    // Null is refused with 20003 and not answered with false, so a missing relation cannot pass
    // for one that does not match.
    EXPECT_EQ(dbErrorOf([&] { (void)parents.meets_condition(static_cast<const FeatureRelationC*>(nullptr)); }),
              20003u);
}

// A feature without an id cannot be referred to by anything stored, so its sets can answer for
// themselves.
TEST_F(FeatureTest, ATransientFeaturesRelationSetsAreEmptyWithoutAskingTheStorage)
{
    FeatureC feature;
    const std::size_t callsBefore = storage().calls().size();
    d_TransactionC transaction;
    transaction.begin();
    EXPECT_TRUE(feature.getParentFeatureRelationSet()->isEmpty());
    EXPECT_EQ(feature.getChildrenFeatureRelationSet()->cardinality(), 0u);
    EXPECT_EQ(feature.getCodeInstanceSet()->cardinality(), 0u);
    EXPECT_TRUE(feature.getCodeInstanceSet()->isEmpty());
    EXPECT_EQ(feature.getCodeInstanceSet()->getOwnerType(), CodeInstanceC::COT_Feature);
    // The flag says on which side of a relation the owner stands. For the set of parents the
    // feature is the child, hence false; for the set of children it is the parent, hence true.
    EXPECT_FALSE(feature.getParentFeatureRelationSet()->getUseParentRelation());
    EXPECT_TRUE(feature.getChildrenFeatureRelationSet()->getUseParentRelation());
    std::unique_ptr<d_ObjectC> clone(feature.clone());
    EXPECT_TRUE(dynamic_cast<FeatureC&>(*clone).getChildrenFeatureRelationSet()->isEmpty());
    // The sets of a clone must name the clone as their owner. If they still pointed to the source,
    // they would list the source's relations and would dangle once the source is gone.
    EXPECT_EQ(dynamic_cast<FeatureC&>(*clone).getChildrenFeatureRelationSet()->getOwner(), clone.get());
    transaction.abort();
    EXPECT_EQ(storage().calls().size(), callsBefore) << "no storage was asked";
}

// Over a storage: a feature's parent set lists the relations in which it
// is the child, its children set those in which it is the parent, each
// counted by its own key.
TEST_F(FeatureTest, RelationSetsListParentsAndChildrenByDirection)
{
    // Both classes have to be kept, since the sets list relations while the second transaction
    // loads the features themselves.
    storage().keepCopiesOf({DCI_Feature, DCI_FeatureRelation});
    // The ids are carried out of the first transaction as plain numbers, because the second one
    // loads its own objects and must not use the old pointers.
    uint32_t a = 0;
    uint32_t b = 0;
    uint32_t c = 0;
    uint32_t aToB = 0;
    uint32_t aToC = 0;
    uint32_t bToC = 0;
    {
        d_TransactionC transaction;
        transaction.begin();
        FeatureC* features[3];
        for (FeatureC*& feature : features) {
            feature = new (m_database.get(), "FeatureC") FeatureC();
        }
        // Creates the relation in the first job and links the two features by reference to the
        // objects, which have no final id yet at this point.
        auto relate = [&](FeatureC* parent, FeatureC* child) {
            auto* relation = new (m_database.get(), "FeatureRelationC") FeatureRelationC();
            relation->setParentFeature(d_RefC<FeatureC>(parent));
            relation->setChildFeature(d_RefC<FeatureC>(child));
            return relation;
        };
        FeatureRelationC* relations[] = {relate(features[0], features[1]), relate(features[0], features[2]),
                                         relate(features[1], features[2])};
        // Writes the new objects so that their unique ids can be read below. The commit follows
        // only after all six have been noted.
        transaction.checkpoint();
        a = features[0]->get_unique_id();
        b = features[1]->get_unique_id();
        c = features[2]->get_unique_id();
        aToB = relations[0]->get_unique_id();
        aToC = relations[1]->get_unique_id();
        bToC = relations[2]->get_unique_id();
        transaction.commit();
    }

    d_TransactionC transaction;
    transaction.begin();
    struct CaseT {
        uint32_t feature;
        std::set<uint32_t> parents;
        std::set<uint32_t> children;
    };
    // The relations run from a to b, from a to c and from b to c. So a has no parents, c has no
    // children, and b has one of each, which covers empty sets, single entries and pairs in both
    // directions.
    const CaseT cases[] = {
        {a, {}, {aToB, aToC}},
        {b, {aToB}, {bToC}},
        {c, {aToC, bToC}, {}},
    };
    for (const CaseT& expected : cases) {
        SCOPED_TRACE(expected.feature);
        FeatureC* feature = loadedFeature(expected.feature);
        // Stops the test when the feature cannot be loaded, because the sets are reached through
        // this pointer.
        ASSERT_NE(feature, nullptr);
        const FeatureRelationSetC& parents = *feature->getParentFeatureRelationSet();
        const FeatureRelationSetC& children = *feature->getChildrenFeatureRelationSet();
        EXPECT_EQ(OdmTest::listedUniqueIds<FeatureRelationC>(parents), expected.parents);
        EXPECT_EQ(OdmTest::listedUniqueIds<FeatureRelationC>(children), expected.children);
        // The storage remembers only its last sort key, so each count is followed at once by the
        // check of its key. The set of parents counts by the child key, because the feature is the
        // child in those relations.
        EXPECT_EQ(parents.cardinality(), expected.parents.size());
        EXPECT_EQ(storage().lastSortKey(), FeatureRelationSetC::c_childKey);
        EXPECT_EQ(children.cardinality(), expected.children.size());
        EXPECT_EQ(storage().lastSortKey(), FeatureRelationSetC::c_parentKey);
        // Comes after the key checks, so that a storage call made by this test cannot disturb
        // them.
        EXPECT_EQ(parents.isEmpty(), expected.parents.empty());
        EXPECT_EQ(children.isEmpty(), expected.children.empty());
    }
    // A set turned to the other side lists that side.
    FeatureRelationSetC& turned = *loadedFeature(b)->getParentFeatureRelationSet();
    // This changes the set held by the loaded feature, not a copy, so it is done after the loop
    // has finished with b. For b the result moves from the relation with a to the relation with c,
    // and the counting key moves with it.
    turned.setUseParentRelation(true);
    EXPECT_EQ(OdmTest::listedUniqueIds<FeatureRelationC>(turned), std::set<uint32_t>{bToC});
    EXPECT_EQ(turned.cardinality(), 1u);
    EXPECT_EQ(storage().lastSortKey(), FeatureRelationSetC::c_parentKey);
    transaction.abort();
}

// The codes of a feature are the code instances of owner type feature with
// its unique id: a point of the same unique id keeps its own.
TEST_F(FeatureTest, AFeatureListsOnlyItsOwnCodes)
{
    // The kept classes include points, because the test needs a point whose unique id equals that
    // of the feature.
    storage().keepCopiesOf({DCI_Feature, DCI_AbstractPoint, DCI_CodeInstance});
    std::set<uint32_t> featureCodes;
    {
        d_TransactionC transaction;
        transaction.begin();
        auto* feature = new (m_database.get(), "FeatureC") FeatureC();
        auto* point = new (m_database.get(), "AbstractPointC") AbstractPointC(u"P1");
        CodeInstanceC* codes[3];
        for (CodeInstanceC*& code : codes) {
            code = new (m_database.get(), "CodeInstanceC") CodeInstanceC();
        }
        // The first and third code belong to the feature and the second to the point. With the
        // wrong code in the middle, neither taking all codes nor taking a leading run of them
        // gives the right answer.
        codes[0]->setOwner(d_RefC<FeatureC>(feature), CodeInstanceC::COT_Feature);
        codes[1]->setOwner(d_RefC<AbstractPointC>(point), CodeInstanceC::COT_AbstractPoint);
        codes[2]->setOwner(d_RefC<FeatureC>(feature), CodeInstanceC::COT_Feature);
        transaction.checkpoint();
        // The whole test rests on this equality: unique ids are counted for each class, so the
        // first feature and the first point get the same number. If they differed, the id alone
        // would separate the owners and the owner type would go untested.
        ASSERT_EQ(feature->get_unique_id(), point->get_unique_id());
        featureCodes = {codes[0]->get_unique_id(), codes[2]->get_unique_id()};
        transaction.commit();
    }
    d_TransactionC transaction;
    transaction.begin();
    // The feature is the only one written and is loaded by the first unique id of its class. The
    // check below stops the test if that number does not fit.
    FeatureC* feature = loadedFeature(1);
    ASSERT_NE(feature, nullptr);
    EXPECT_EQ(OdmTest::listedUniqueIds<CodeInstanceC>(*feature->getCodeInstanceSet()), featureCodes);
    EXPECT_EQ(feature->getCodeInstanceSet()->cardinality(), 2u);
    EXPECT_FALSE(feature->getCodeInstanceSet()->isEmpty());
    transaction.abort();
}

// A block made on demand belongs to the feature, yet code outside may delete it. The feature must
// then forget the pointer and count as changed, so that the loss of the block is written too.
TEST_F(FeatureTest, ABlockDeletedFromOutsideLeavesTheFeatureModifiedWithoutIt)
{
    std::unique_ptr<FeatureC> feature = storedFeature();
    d_TransactionC transaction;
    transaction.begin();
    GenericResultC* block = feature->getGenericResult("first");
    // The same pointer comes back although another name is asked for: the name is used only when a
    // block is made.
    EXPECT_EQ(feature->getGenericResult("second"), block);
    EXPECT_EQ(block->getCapacity(), FeatureC::c_blockCapacity);
    // Clears the mark left by making the block, so that the modified state checked below can only
    // come from the deletion.
    feature->mark_clean();
    delete block;
    EXPECT_EQ(feature->peekGenericResult(), nullptr);
    EXPECT_EQ(feature->get_state(), d_ObjectC::Modified);
    transaction.abort();
}

}  // namespace
