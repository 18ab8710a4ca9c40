/*
 * Checks the setters, constructors and copy rules of the code list classes: points, code groups,
 * descriptors, code instances, free codes and road stationing. Most tests build an object with a
 * stored id through its loading constructor, open a transaction, call a setter and then compare
 * the error number, the value and the object state. A refused call has to leave value and state
 * alone, while an accepted one marks the object Modified. Two tables of callbacks run the same
 * steps over the text setters and the reference setters. The fixture's two jobs supply ids of the
 * own job and of another one, and transactions end in abort() so that no pass affects the next.
 */
#include "ODM_LockTestSupport.h"
#include "ODM_ObjectLayerFixture.h"

#include "ODB/Odb_Ool/ODM_AbstractPoint.h"
#include "ODB/Odb_Ool/ODM_CodeAttributeDescriptor.h"
#include "ODB/Odb_Ool/ODM_CodeDescriptor.h"
#include "ODB/Odb_Ool/ODM_CodeGroup.h"
#include "ODB/Odb_Ool/ODM_CodeInstance.h"
#include "ODB/Odb_Ool/ODM_FreeCode.h"
#include "ODB/Odb_Ool/ODM_RoadStationEquation.h"
#include "ODB/Odb_Ool/ODM_RoadStationing.h"
#include "ODB/Odb_Ool/ODM_d_Transaction.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace ODM;
using OdmTest::dbErrorOf;

class CodeListTest : public OdmTest::TwoJobsFixture {
protected:
    // Builds only an id in the first job. An object constructed with it starts in state Stored,
    // which lets a test see whether a setter marked it.
    ObjectIdC stored(DomainClassIDEnumT classId, uint32_t uniqueId = 7) const
    {
        return ObjectIdC(m_database->get_database_ref(), classId, uniqueId);
    }
    // The same for the second job. Such an id differs from a stored() one by its database
    // reference, which is what the reference setters check.
    ObjectIdC elsewhere(DomainClassIDEnumT classId, uint32_t uniqueId = 5) const
    {
        return ObjectIdC(m_other->get_database_ref(), classId, uniqueId);
    }
};

// No text made here equals the value "old" that the stored objects start with, so a setter that
// took the text shows as a change.
std::u16string codeListText(std::size_t length)
{
    return std::u16string(length, u'c');
}

// A descriptor as if loaded: both texts are "old" and the shortcut word holds the single character
// 'o', with the top bit marking it as characters. Each attribute has a value, so a refused setter
// that cleared one would be noticed.
std::unique_ptr<CodeDescriptorC> storedDescriptor(const ObjectIdC& id)
{
    return std::make_unique<CodeDescriptorC>(id, 0, u"old", u"old", d_RefC<CodeGroupC>(), 0x80000000U | 'o', 0.0,
                                             0.0, DisplayAttributesC(), 0);
}

// A text setter of a stored object, with its limit and the message of a
// refusal; `get` shows every attribute the setter may touch.
struct TextSetterT {
    // Appears in the trace of a failure to tell which row of the table was running.
    const char* name;
    DomainClassIDEnumT classId;
    // The longest accepted length in char16_t units, without the terminating zero; one more is
    // refused.
    std::size_t limit;
    // Looked for as a part of the whole error text, which may hold more around it.
    const char* message;
    // Makes a fresh object for each length, so a text accepted in one pass is not the old value of
    // the next.
    std::function<std::unique_ptr<d_ObjectC>(const ObjectIdC&)> makeStored;
    std::function<void(d_ObjectC&, const char16_t*)> set;
    std::function<std::u16string(const d_ObjectC&)> get;
};

// The cast to a reference throws std::bad_cast when a table row pairs a setter with the wrong
// class, so the mistake fails the test instead of touching a foreign object.
template <class T>
T& codeListObject(d_ObjectC& object)
{
    return dynamic_cast<T&>(object);
}

// The const form serves the getters of the tables, which receive the object as const.
template <class T>
const T& codeListObject(const d_ObjectC& object)
{
    return dynamic_cast<const T&>(object);
}

// One row for each setter. The callbacks take the base class so that objects of different classes
// fit one table, and cast back inside. Rows for the same class may share a maker, as the
// descriptor rows do with storedDescriptor.
std::vector<TextSetterT> codeListTextSetters()
{
    using DescriptorT = CodeDescriptorC;
    return {
        {"point id", DCI_AbstractPoint, AbstractPointC::MAX_POINT_ID_SIZE,
         "AbstractPointC::setPointId()\nString attribute 'm_wstrPointId' has max size 'MAX_POINT_ID_SIZE'\n",
         [](const ObjectIdC& id) { return std::make_unique<AbstractPointC>(id, u"old", 0); },
         [](d_ObjectC& o, const char16_t* t) { codeListObject<AbstractPointC>(o).setPointId(t); },
         [](const d_ObjectC& o) { return std::u16string(codeListObject<AbstractPointC>(o).getPointId()); }},
        {"group name", DCI_CodeGroup, CodeGroupC::MAX_NAME_SIZE,
         "CodeGroupC::setName()\nString attribute 'm_wstrName' has max size 'MAX_NAME_SIZE'\n",
         [](const ObjectIdC& id) { return std::make_unique<CodeGroupC>(id, u"old", 0); },
         [](d_ObjectC& o, const char16_t* t) { codeListObject<CodeGroupC>(o).setName(t); },
         [](const d_ObjectC& o) { return std::u16string(codeListObject<CodeGroupC>(o).getName()); }},
        {"code id", DCI_CodeDescriptor, DescriptorT::MAX_CODE_ID_SIZE,
         "CodeDescriptorC::setCodeId()\nString attribute 'm_wstrCodeId' has max size 'MAX_CODE_ID_SIZE'\n",
         storedDescriptor, [](d_ObjectC& o, const char16_t* t) { codeListObject<DescriptorT>(o).setCodeId(t); },
         [](const d_ObjectC& o) { return std::u16string(codeListObject<DescriptorT>(o).getCodeId()); }},
        {"description", DCI_CodeDescriptor, DescriptorT::MAX_DESCRIPTION_SIZE,
         "CodeDescriptorC::setDescription()\nString attribute 'm_wstrDescription' has max size 'MAX_DESCRIPTION_SIZE'\n",
         storedDescriptor, [](d_ObjectC& o, const char16_t* t) { codeListObject<DescriptorT>(o).setDescription(t); },
         [](const d_ObjectC& o) { return std::u16string(codeListObject<DescriptorT>(o).getDescription()); }},
        {"attribute name", DCI_CodeAttributeDescriptor, CodeAttributeDescriptorC::MAX_ATTR_DESCR_NAME_SIZE,
         "CodeAttributeDescriptorC::setAttrDescrName()\nString attribute 'm_wstrAttrDescrName' has max size "
         "'MAX_ATTR_DESCR_NAME_SIZE'\n",
         [](const ObjectIdC& id) {
             return std::make_unique<CodeAttributeDescriptorC>(id, u"old", 0, nullptr, d_RefC<CodeDescriptorC>());
         },
         [](d_ObjectC& o, const char16_t* t) { codeListObject<CodeAttributeDescriptorC>(o).setAttrDescrName(t); },
         [](const d_ObjectC& o) {
             return std::u16string(codeListObject<CodeAttributeDescriptorC>(o).getAttrDescrName());
         }},
        {"shortcut", DCI_CodeDescriptor, DescriptorT::MAX_ALPHA_SHORTCUT,
         "CodeDescriptorC::setWcharShortCut()\nString attribute 'm_wstrShortCut' has max size 'MAX_ALPHA_SHORTCUT'\n",
         storedDescriptor, [](d_ObjectC& o, const char16_t* t) { codeListObject<DescriptorT>(o).setWcharShortCut(t); },
         [](const d_ObjectC& o) {
             // The setter changes both the shortcut text and its number, so both go into the
             // compared string. The stored descriptor gives "o 2147483759", that is the text "o"
             // and 0x80000000 + 111; a refused call that changed just one of them would still be
             // caught.
             const auto& descriptor = codeListObject<DescriptorT>(o);
             const std::string word = std::to_string(descriptor.getShortCut());
             return std::u16string(descriptor.getWcharShortCut()) + u" " + std::u16string(word.begin(), word.end());
         }},
    };
}

// Every text setter takes a text of its limit and refuses one more with
// 20027 and its message, keeping the old value, the object unmarked.
TEST_F(CodeListTest, EveryTextSetterTakesItsLimitAndRefusesOneMore)
{
    for (const TextSetterT& setter : codeListTextSetters()) {
        // With a limit of 16 the lengths are 16, 17 and 300: the last one accepted, the first one
        // refused, and one far beyond.
        for (const std::size_t length : {setter.limit, setter.limit + 1, std::size_t{300}}) {
            SCOPED_TRACE(testing::Message() << setter.name << " of " << length);
            // Declared before the transaction, so the object is destroyed after it and the
            // transaction never outlives an object it may have registered.
            std::unique_ptr<d_ObjectC> object = setter.makeStored(stored(setter.classId));
            const std::u16string before = setter.get(*object);
            const std::u16string text = codeListText(length);
            d_TransactionC transaction;
            transaction.begin();
            std::string message;
            // dbErrorOf() gives 0 when the call raises no error, which is how the accepted length
            // is told from the refused ones.
            const unsigned long error = dbErrorOf([&] { setter.set(*object, text.c_str()); }, &message);
            if (length <= setter.limit) {
                EXPECT_EQ(error, 0u) << message;
                // Compared with the old value rather than with the text, because the getter of the
                // shortcut row returns the number as well.
                EXPECT_NE(setter.get(*object), before);
                EXPECT_EQ(object->get_state(), d_ObjectC::Modified);
            } else {
                EXPECT_EQ(error, 20027u);
                EXPECT_NE(message.find(setter.message), std::string::npos) << message;
                EXPECT_EQ(setter.get(*object), before) << "the old value stays";
                EXPECT_EQ(object->get_state(), d_ObjectC::Stored) << "not registered with the transaction";
            }
            // Undoes the registration of the accepted setter before the object goes away at the
            // end of the pass.
            transaction.abort();
        }
    }
}

TEST_F(CodeListTest, ConstructorsCheckTheirTexts)
{
    // 17 is one more than the 16 characters that still fit a point id at the end of this test. The
    // tests below expect 33 to be too long for a group name and for a description.
    const std::u16string id17 = codeListText(17);
    const std::u16string name33 = codeListText(33);
    const ObjectIdC descriptorId = stored(DCI_CodeDescriptor);
    std::string message;
    // The message names the constructor, not setPointId(), so a caller can see which call brought
    // the text.
    EXPECT_EQ(dbErrorOf([&] { AbstractPointC point(id17.c_str()); }, &message), 20027u);
    EXPECT_NE(message.find("AbstractPointC::AbstractPointC()\nString attribute 'm_wstrPointId'"), std::string::npos);
    // Both ways of making a group check the name: the constructor for a new one and the loading
    // one that takes an id. A point differs, as its loading constructor accepts a long id and
    // drops it.
    EXPECT_EQ(dbErrorOf([&] { CodeGroupC group(name33.c_str()); }), 20027u);
    EXPECT_EQ(dbErrorOf([&] { CodeGroupC group(stored(DCI_CodeGroup), name33.c_str(), 0); }, &message), 20027u);
    EXPECT_NE(message.find("CodeGroupC::CodeGroupC()\nString attribute 'm_wstrName'"), std::string::npos);
    EXPECT_EQ(dbErrorOf([&] { CodeDescriptorC descriptor(id17.c_str()); }), 20027u);
    EXPECT_EQ(dbErrorOf([&] {
                  // The code id is short here, so the refusal can only come from the description;
                  // the next case turns this round with a long code id and an empty description.
                  CodeDescriptorC descriptor(descriptorId, 0, u"id", name33.c_str(), {}, 0, 0.0, 0.0, {}, 0);
              }, &message),
              20027u);
    EXPECT_NE(message.find("CodeDescriptorC::CodeDescriptorC()\nString attribute 'm_wstrDescription'"),
              std::string::npos);
    EXPECT_EQ(dbErrorOf([&] {
                  CodeDescriptorC descriptor(descriptorId, 0, id17.c_str(), u"", {}, 0, 0.0, 0.0, {}, 0);
              }),
              20027u);

    // A stored point id over the limit is read as empty; the limit itself fits.
    EXPECT_EQ(std::u16string(AbstractPointC(stored(DCI_AbstractPoint), id17.c_str(), 0).getPointId()), u"");
    EXPECT_EQ(std::u16string(AbstractPointC(codeListText(16).c_str()).getPointId()), codeListText(16));
    // A null text is taken as an empty one and raises no error.
    EXPECT_EQ(std::u16string(AbstractPointC(nullptr).getPointId()), u"");
}

TEST_F(CodeListTest, ShortcutWordAndTextAgree)
{
    CodeDescriptorC descriptor;
    // 0x7FFFFFFF is the word for no shortcut, and its text is empty.
    EXPECT_EQ(descriptor.getShortCut(), 0x7FFFFFFFu);
    EXPECT_EQ(std::u16string(descriptor.getWcharShortCut()), u"");

    // Digits without a leading zero are kept as a number, so "12" gives the word 12.
    descriptor.setWcharShortCut(u"12");
    EXPECT_EQ(descriptor.getShortCut(), 12u);
    descriptor.setWcharShortCut(u"012");
    // A leading zero would be lost in a number, so "012" is kept as characters: the top bit is set
    // and the first character sits in the lowest byte. With 0x30, 0x31 and 0x32 the word is
    // 0x80323130.
    const uint32_t packed = 0x80000000U + '0' + ('1' << 8) + ('2' << 16);
    EXPECT_EQ(descriptor.getShortCut(), packed);
    // From here the word is set and the text has to follow, the opposite direction to the calls
    // above.
    descriptor.setShortCut(5);
    EXPECT_EQ(std::u16string(descriptor.getWcharShortCut()), u"5");
    descriptor.setShortCut(packed);
    EXPECT_EQ(std::u16string(descriptor.getWcharShortCut()), u"012");
    descriptor.setShortCut(0x7FFFFFFF);
    EXPECT_EQ(std::u16string(descriptor.getWcharShortCut()), u"");
    // The euro sign does not fit in 8 bits and becomes a space. The word is then 0x80000000 | 0x41
    // | 0x2000, which is 0x80002041, and text and word agree on the narrowed form.
    descriptor.setWcharShortCut(u"A\u20ac");
    EXPECT_EQ(std::u16string(descriptor.getWcharShortCut()), u"A ") << "kept in 8-bit characters";
    EXPECT_EQ(descriptor.getShortCut(), 0x80000000U | 'A' | (' ' << 8));
    // An empty text brings back the word for no shortcut and so removes the one set before.
    descriptor.setWcharShortCut(u"");
    EXPECT_EQ(descriptor.getShortCut(), 0x7FFFFFFFu);

    const CodeDescriptorC loaded(stored(DCI_CodeDescriptor), 0, u"id", u"", {}, packed, 0.0, 0.0, {}, 0);
    EXPECT_EQ(std::u16string(loaded.getWcharShortCut()), u"012") << "the loaded word gives the text";
}

TEST_F(CodeListTest, CodeInstanceOwnerTypeFollowsTheOwner)
{
    CodeInstanceC instance;
    const d_RefC<FeatureC> feature(stored(DCI_Feature));
    // With one argument the type follows from the class of the reference. With two the given type
    // is stored as it is, so a caller of that form has to keep the pair consistent.
    instance.setOwner(feature);
    EXPECT_EQ(instance.getOwnerType(), CodeInstanceC::COT_Feature);
    instance.setOwner(feature, CodeInstanceC::COT_FreeCode);
    EXPECT_EQ(instance.getOwnerType(), CodeInstanceC::COT_FreeCode) << "reference and type are not compared";
    instance.setOwner(d_RefC<AbstractPointC>(stored(DCI_AbstractPoint)));
    EXPECT_EQ(instance.getOwnerType(), CodeInstanceC::COT_AbstractPoint);
    instance.setOwner(d_RefC<FreeCodeC>(stored(DCI_FreeCode)));
    EXPECT_EQ(instance.getOwnerType(), CodeInstanceC::COT_FreeCode);
    // Each call replaces the whole owner; after three owners only the last reference remains.
    EXPECT_EQ(instance.getOwner().get_object_id(), stored(DCI_FreeCode));
}

// An owner type the layer does not know would make the code instance
// unreachable from its owner: it is refused.
TEST_F(CodeListTest, AnOwnerTypeOutsideZeroToThreeIsRefused)
{
    const d_Ref_AnyC owner(stored(DCI_Feature, 9));
    // One below the range, one above it, and the largest positive value.
    for (const int32_t type : {-1, 4, 0x7FFFFFFF}) {
        SCOPED_TRACE(type);
        // The instance starts with point 3 as its owner while the refused call offers feature 9.
        // Reference and type both differ, so a setter that stored one of them before checking the
        // other would show.
        CodeInstanceC instance(stored(DCI_CodeInstance), {}, d_Ref_AnyC(stored(DCI_AbstractPoint, 3)),
                               CodeInstanceC::COT_AbstractPoint, 0, 0.0);
        d_TransactionC transaction;
        transaction.begin();
        // The type is checked before anything is changed: afterwards type, reference and state are
        // still those of the loaded instance.
        EXPECT_EQ(dbErrorOf([&] { instance.setOwner(owner, type); }), 20006u);
        EXPECT_EQ(instance.getOwnerType(), CodeInstanceC::COT_AbstractPoint);
        EXPECT_EQ(instance.getOwner().get_object_id(), stored(DCI_AbstractPoint, 3));
        EXPECT_EQ(instance.get_state(), d_ObjectC::Stored);
        transaction.abort();
    }
    CodeInstanceC instance;
    // COT_None lies inside the range and is accepted even together with a reference that is not
    // null.
    instance.setOwner(owner, CodeInstanceC::COT_None);
    EXPECT_EQ(instance.getOwnerType(), CodeInstanceC::COT_None);
}

// Every reference setter of a stored object refuses an object of another
// job with 20015 and keeps the old reference, the object unmarked.
TEST_F(CodeListTest, EveryReferenceSetterRefusesAnotherJob)
{
    // One row for each reference setter. The callbacks pass untyped references so that one table
    // can hold setters of different reference types.
    struct CaseT {
        const char* name;
        // The makers leave the tested reference null, so is_null() after the refusal proves that
        // the old value stayed.
        std::function<std::unique_ptr<d_ObjectC>()> makeStored;
        std::function<void(d_ObjectC&, const d_Ref_AnyC&)> set;
        std::function<d_Ref_AnyC(const d_ObjectC&)> get;
        // The class of the ids offered to the setter, both the one from the other job and the one
        // from the own job.
        DomainClassIDEnumT target;
    };
    // The makers capture these ids by reference, so they are declared before the table and live as
    // long as it does.
    const ObjectIdC descriptorId = stored(DCI_CodeDescriptor);
    const ObjectIdC instanceId = stored(DCI_CodeInstance);
    const ObjectIdC freeCodeId = stored(DCI_FreeCode);
    const ObjectIdC stationingId = stored(DCI_RoadStationing);
    const ObjectIdC equationId = stored(DCI_RoadStationEquation);
    const CaseT cases[] = {
        {"code group", [&] { return std::unique_ptr<d_ObjectC>(storedDescriptor(descriptorId)); },
         [](d_ObjectC& o, const d_Ref_AnyC& r) { codeListObject<CodeDescriptorC>(o).setCodeGroup(r); },
         [](const d_ObjectC& o) -> d_Ref_AnyC { return codeListObject<CodeDescriptorC>(o).getCodeGroup(); },
         DCI_CodeGroup},
        {"descriptor", [&] { return std::make_unique<CodeInstanceC>(instanceId, d_RefC<CodeDescriptorC>(), d_Ref_AnyC(), CodeInstanceC::COT_None, 0, 0.0); },
         [](d_ObjectC& o, const d_Ref_AnyC& r) { codeListObject<CodeInstanceC>(o).setDescriptor(r); },
         [](const d_ObjectC& o) -> d_Ref_AnyC { return codeListObject<CodeInstanceC>(o).getDescriptor(); },
         DCI_CodeDescriptor},
        {"owner", [&] { return std::make_unique<CodeInstanceC>(instanceId, d_RefC<CodeDescriptorC>(), d_Ref_AnyC(), CodeInstanceC::COT_None, 0, 0.0); },
         [](d_ObjectC& o, const d_Ref_AnyC& r) { codeListObject<CodeInstanceC>(o).setOwner(d_RefC<FeatureC>(r)); },
         [](const d_ObjectC& o) { return codeListObject<CodeInstanceC>(o).getOwner(); }, DCI_Feature},
        {"creator application", [&] { return std::make_unique<FreeCodeC>(freeCodeId, 1.0, d_RefC<ApplicationC>()); },
         [](d_ObjectC& o, const d_Ref_AnyC& r) { codeListObject<FreeCodeC>(o).setCreatorApplication(r); },
         [](const d_ObjectC& o) -> d_Ref_AnyC { return codeListObject<FreeCodeC>(o).getCreatorApplication(); },
         DCI_Application},
        {"stationing centerline", [&] { return std::make_unique<RoadStationingC>(stationingId, d_RefC<FeatureC>(), d_RefC<FeatureC>(), 1, 2, 3, 4); },
         [](d_ObjectC& o, const d_Ref_AnyC& r) { codeListObject<RoadStationingC>(o).setCenterline(r); },
         [](const d_ObjectC& o) -> d_Ref_AnyC { return codeListObject<RoadStationingC>(o).getCenterline(); },
         DCI_Feature},
        {"stationing polyline", [&] { return std::make_unique<RoadStationingC>(stationingId, d_RefC<FeatureC>(), d_RefC<FeatureC>(), 1, 2, 3, 4); },
         [](d_ObjectC& o, const d_Ref_AnyC& r) { codeListObject<RoadStationingC>(o).setPolyline(r); },
         [](const d_ObjectC& o) -> d_Ref_AnyC { return codeListObject<RoadStationingC>(o).getPolyline(); },
         DCI_Feature},
        {"equation centerline", [&] { return std::make_unique<RoadStationEquationC>(equationId, d_RefC<FeatureC>(), 2, 3, 4); },
         [](d_ObjectC& o, const d_Ref_AnyC& r) { codeListObject<RoadStationEquationC>(o).setCenterline(r); },
         [](const d_ObjectC& o) -> d_Ref_AnyC { return codeListObject<RoadStationEquationC>(o).getCenterline(); },
         DCI_Feature},
    };
    for (const CaseT& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<d_ObjectC> object = c.makeStored();
        d_TransactionC transaction;
        transaction.begin();
        EXPECT_EQ(dbErrorOf([&] { c.set(*object, d_Ref_AnyC(elsewhere(c.target))); }), 20015u);
        EXPECT_TRUE(c.get(*object).is_null());
        EXPECT_EQ(object->get_state(), d_ObjectC::Stored);
        // The same setter then takes an id of the same class from the own job. This shows that the
        // refusal came from the job and not from the class of the object or from a setter that
        // refuses everything.
        c.set(*object, d_Ref_AnyC(stored(c.target, 3)));
        EXPECT_EQ(c.get(*object).get_object_id(), stored(c.target, 3));
        EXPECT_EQ(object->get_state(), d_ObjectC::Modified);
        transaction.abort();
    }
}

// Features come with a later part of the job database; the equation keeps
// its reference to one all the same, and only within its own job.
TEST_F(CodeListTest, AStationEquationCopiedIntoAnotherJobLosesItsCenterline)
{
    // The centerline is feature 4 of the first job. The values 2, 1200 and 1350 are all different,
    // so a copy that mixed up scope, back and ahead would be seen.
    const RoadStationEquationC source(stored(DCI_RoadStationEquation), d_RefC<FeatureC>(stored(DCI_Feature, 4)), 2,
                                      1200, 1350);
    const RoadStationingC stationing(stored(DCI_RoadStationing), d_RefC<FeatureC>(stored(DCI_Feature, 4)),
                                     d_RefC<FeatureC>(stored(DCI_Feature, 5)), 3, 2, 1000, 1200);
    d_TransactionC transaction;
    transaction.begin();
    // The database in the new expression decides the job of the copy. The same source goes into
    // both jobs, so the lost centerline can only come from the change of job.
    auto* elsewhereCopy = new (m_other.get(), "RoadStationEquationC") RoadStationEquationC(source);
    auto* hereCopy = new (m_database.get(), "RoadStationEquationC") RoadStationEquationC(source);
    // A stationing has two references into its job; both must be dropped, while its numbers are
    // copied.
    auto* stationingCopy = new (m_other.get(), "RoadStationingC") RoadStationingC(stationing);

    EXPECT_TRUE(elsewhereCopy->getCenterline().is_null());
    EXPECT_EQ(elsewhereCopy->getStationScopeId(), 2);
    EXPECT_EQ(elsewhereCopy->getStationBack(), 1200);
    EXPECT_EQ(elsewhereCopy->getStationAhead(), 1350);
    EXPECT_EQ(hereCopy->getCenterline().get_object_id(), stored(DCI_Feature, 4));
    EXPECT_TRUE(stationingCopy->getCenterline().is_null());
    EXPECT_TRUE(stationingCopy->getPolyline().is_null());
    EXPECT_EQ(stationingCopy->getSegmentNum(), 3u);
    EXPECT_EQ(stationingCopy->getStationFrom(), 1000);
    EXPECT_EQ(stationingCopy->getStationTo(), 1200);

    // The clone belongs to the caller, hence the unique_ptr; the copies made in the databases are
    // not deleted here.
    std::unique_ptr<d_ObjectC> clone(source.clone());
    EXPECT_EQ(static_cast<RoadStationEquationC&>(*clone).getCenterline().get_object_id(), stored(DCI_Feature, 4))
        << "a transient copy keeps it";
    transaction.abort();
}

TEST_F(CodeListTest, ACodeInstanceIsMadeWhereItsDescriptorIs)
{
    CodeDescriptorC transientDescriptor(u"TREE");
    // Declared after the descriptor, so the instance is destroyed first and its reference does not
    // outlast the object it points to.
    std::unique_ptr<CodeInstanceC> transientInstance(transientDescriptor.createCodeInstance(false));
    EXPECT_TRUE(transientInstance->get_object_id().is_transient());
    EXPECT_EQ(transientInstance->getDescriptor().get(), &transientDescriptor);

    d_TransactionC transaction;
    transaction.begin();
    auto* descriptor = new (m_database.get(), "CodeDescriptorC") CodeDescriptorC(u"TREE");
    // Made in the descriptor's job, so it is held by a plain pointer, unlike the transient
    // instances that the test has to delete itself.
    CodeInstanceC* instance = descriptor->createCodeInstance(false);
    EXPECT_EQ(instance->get_object_id().get_database_ref(), m_database->get_database_ref());
    EXPECT_EQ(instance->getDescriptor().get(), descriptor);
    // The argument true asks for a transient instance even though the descriptor belongs to a job.
    std::unique_ptr<CodeInstanceC> asked(descriptor->createCodeInstance(true));
    EXPECT_TRUE(asked->get_object_id().is_transient());
    transaction.abort();

    CodeDescriptorC closedJobs(stored(DCI_CodeDescriptor), 0, u"TREE", u"", {}, 0, 0.0, 0.0, {}, 0);
    // The descriptor's id still names this job, so there is no open database left to create the
    // instance in. The close comes last, after the transaction has ended, because the steps above
    // need the job open.
    m_database->close();
    EXPECT_EQ(dbErrorOf([&] { (void)closedJobs.createCodeInstance(false); }), 20039u);
}

TEST_F(CodeListTest, AbstractPointEqualityStatusAndMainPoint)
{
    AbstractPointC a(u"P1");
    AbstractPointC b(u"P1");
    EXPECT_TRUE(a.isEqual(b));
    // The first mask sets bits and the second clears them. Here only 0x0004 is set, and isEqual()
    // has to notice it although the ids are the same.
    b.modifyStatus(0x0004, 0);
    EXPECT_FALSE(a.isEqual(b)) << "same id, other status";
    // Bit 0x0001 is in both masks and ends up cleared, so the status stays at 0x0004 and does not
    // become 0x0005.
    b.modifyStatus(0x0001, 0x0001);
    EXPECT_EQ(b.getStatus(), 0x0004) << "the clear mask wins";
    // A point without a job and without further arguments has no main point; the answer is a null
    // reference, not an error.
    EXPECT_TRUE(a.getCurrentMainPoint(nullptr).is_null());

    AbstractPointC point(stored(DCI_AbstractPoint), u"P1", 0);
    d_TransactionC transaction;
    transaction.begin();
    // The setter does not compare with the old id before it marks the object, so even a call
    // without effect makes the point part of the transaction.
    point.setPointId(u"P1");
    EXPECT_EQ(point.get_state(), d_ObjectC::Modified) << "the same id still marks the point";
    transaction.abort();
    std::unique_ptr<d_ObjectC> copy(point.clone());
    EXPECT_TRUE(copy->get_object_id().is_transient());
    // The clone has a transient id and the point a stored one, yet they are equal: isEqual() does
    // not look at the object id.
    EXPECT_TRUE(static_cast<AbstractPointC&>(*copy).isEqual(point));
}

}  // namespace
