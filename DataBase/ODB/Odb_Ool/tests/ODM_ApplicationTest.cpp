/*
 * Tests the application object: which values its constructors and setters take, what refused
 * changes leave behind, how assignment, copying and equality treat its references and value
 * blocks, and how it finds its children. Most tests build an application as if loaded, in state
 * Stored, so that a change to Modified shows it was marked. Such an object can be changed only
 * inside an open transaction, otherwise error 20047 is raised. The describe functions turn an
 * application into text so that whole objects can be compared before and after a change. The later
 * fixture looks at the calls, sort keys and filters that reach the in-memory storage.
 */
#include "ODM_CrossJobCopyCheck.h"
#include "ODM_LockTestSupport.h"
#include "ODM_ObjectLayerFixture.h"
#include "ODM_SetterLimitCheck.h"

#include "ODB/Odb_Ool/ODM_Application.h"
#include "ODB/Odb_Ool/ODM_ApplicationFilter.h"
#include "ODB/Odb_Ool/ODM_FeatureResult.h"
#include "ODB/Odb_Ool/ODM_FeatureResultFilters.h"
#include "ODB/Odb_Ool/ODM_GenericResult.h"
#include "ODB/Odb_Ool/ODM_PointResult.h"
#include "ODB/Odb_Ool/ODM_PointResultFilters.h"
#include "ODB/Odb_Ool/ODM_RexaMeasurementFilter.h"
#include "ODB/Odb_Ool/ODM_d_Transaction.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace ODM;
using OdmTest::dbErrorOf;

constexpr ApplicationC::ApplDomainKindT kMeasuringDomain{3};

std::u16string applicationIdOfLength(std::size_t length)
{
    return std::u16string(length, u'a');
}

// The setter tables work on the base class, so each of their lambdas comes through here. Another
// kind of object would throw std::bad_cast.
ApplicationC& applicationOf(d_ObjectC& object)
{
    return dynamic_cast<ApplicationC&>(object);
}

// The attributes of an application besides its references as text, blocks
// by their values.
std::string describeApplicationValues(const d_ObjectC& object)
{
    const auto& application = dynamic_cast<const ApplicationC&>(object);
    // The text is type name, payload size and the value under "v", with -1 where "v" is absent. A
    // missing block reads "none", which keeps it distinct from an empty one.
    auto block = [](const GenericResultC* values) {
        if (values == nullptr) {
            return std::string("none");
        }
        VariantC value;
        return std::string(values->getResultType()) + "/" + std::to_string(values->getPayLoadSize()) + "/" +
               std::to_string(values->getVariant("v", value) ? value.getLongVal() : -1);
    };
    // Only the length of the identifier enters the text, so "stake" and "stakf" both read 5. A
    // test that cares about the characters needs isEqual.
    const std::u16string id = application.getApplId();
    // The blocks are read with the peek methods because the get methods would create a missing
    // block and so change the object being described.
    return std::to_string(id.size()) + " v" + std::to_string(application.getVersion()) + " d" +
           std::to_string(application.getApplDomainKind()) + " t" + std::to_string(application.getApplType()) +
           " f" + std::to_string(application.getApplInfoFlag()) + " l" +
           std::to_string(application.getLinkedObjectStatus()) + " c" +
           std::to_string(application.getCreationTime()) + " m" + std::to_string(application.getModificationTime()) +
           " settings " + block(application.peekGenericSettings()) + " result " +
           block(application.peekGenericResult());
}

// Its instrument and its set-up.
std::vector<d_Ref_AnyC> applicationReferences(const d_ObjectC& object)
{
    const auto& application = dynamic_cast<const ApplicationC&>(object);
    return {application.getInstrumentInfo(), application.getInstrumentSetup()};
}

// Every attribute of an application as text.
std::string describeApplication(const d_ObjectC& object)
{
    // References are added by unique id only, without their job. The default ids of stored() and
    // elsewhere() are 7 and 5, so the text still tells them apart.
    std::string text = describeApplicationValues(object);
    for (const d_Ref_AnyC& reference : applicationReferences(object)) {
        text += " r" + std::to_string(reference.get_object_id().get_unique_id());
    }
    return text;
}

// Fixture with two jobs: m_database is the application's own and m_other the foreign one. The ids
// it builds point into one or the other, and the tests hand them over without first creating an
// instrument or set-up under them. storedApplication uses the constructor that takes an object id,
// which leaves the state at Stored. Blocks passed to it belong to the application from then on, so
// callers must not delete them.
class ApplicationTest : public OdmTest::TwoJobsFixture {
protected:
    ObjectIdC stored(DomainClassIDEnumT classId, uint32_t uniqueId = 7) const
    {
        return ObjectIdC(m_database->get_database_ref(), classId, uniqueId);
    }
    ObjectIdC elsewhere(DomainClassIDEnumT classId, uint32_t uniqueId = 5) const
    {
        return ObjectIdC(m_other->get_database_ref(), classId, uniqueId);
    }
    // As the storage loads it, clean.
    std::unique_ptr<ApplicationC> storedApplication(uint32_t applType = 0, GenericResultC* settings = nullptr,
                                                    GenericResultC* result = nullptr, uint32_t uniqueId = 7) const
    {
        return std::make_unique<ApplicationC>(stored(DCI_Application, uniqueId), u"stake", 1, kMeasuringDomain,
                                              applType, 0, 0, 1.5, 2.5, settings, result,
                                              ObjectIdC(), ObjectIdC());
    }
};

// Types up to 65535 can be constructed; setApplType gives only free types
// (15000 to 65535) and only to an application of type 0 or a free type.
// A refused type leaves the stored application as it was, unmarked.
TEST_F(ApplicationTest, TypeRules)
{
    struct ConstructionT {
        std::size_t idLength;
        uint32_t applType;
        unsigned long error;
    };
    // Both limits are probed from each side: 32 characters pass and 33 give 20027, type 65535
    // passes and 65536 gives 20051. The row with 33 characters and type 65536 breaks both rules
    // and expects 20027, so the identifier's error wins.
    const ConstructionT constructions[] = {
        {0, 0, 0},          {0, 14999, 0},       {0, 15000, 0},       {0, 65535, 0},
        {0, 65536, 20051},  {32, 10001, 0},      {33, 10001, 20027},  {33, 65536, 20027},
        {32, 0xFFFFFFFF, 20051},
    };
    for (const ConstructionT& c : constructions) {
        SCOPED_TRACE(std::to_string(c.idLength) + " characters, type " + std::to_string(c.applType));
        const std::u16string id = applicationIdOfLength(c.idLength);
        EXPECT_EQ(dbErrorOf([&] { ApplicationC named(id.c_str(), kMeasuringDomain, c.applType); }), c.error);
        // The constructor without an identifier has to agree with the other one given an empty
        // identifier, so only the rows of length 0 apply to it.
        if (c.idLength == 0) {
            EXPECT_EQ(dbErrorOf([&] { ApplicationC unnamed(kMeasuringDomain, c.applType); }), c.error);
        }
    }

    struct ChangeT {
        uint32_t held;
        uint32_t wanted;
        bool taken;
    };
    // A held type from 1 to 14999 is fixed: even 100 to 100 is refused, although nothing would
    // change. 65535 to 65535 is taken and counts as a change, and 0 to 0 is refused because 0 is
    // not a free type.
    const ChangeT changes[] = {
        {0, 15000, true},      {15000, 20000, true},  {20000, 15000, true},  {0, 65535, true},
        {65535, 65535, true},  {0, 14999, false},     {0, 65536, false},     {0, 0, false},
        {15000, 14999, false}, {20000, 65536, false}, {100, 20000, false},   {10001, 15000, false},
        {14999, 65535, false}, {100, 100, false},
    };
    for (const ChangeT& c : changes) {
        SCOPED_TRACE(std::to_string(c.held) + " to " + std::to_string(c.wanted));
        // Each row gets a fresh application, since an accepted change leaves it Modified and would
        // hide whether the next row marked it.
        const std::unique_ptr<ApplicationC> application = storedApplication(c.held);
        d_TransactionC transaction;
        transaction.begin();
        // EXPECT instead of ASSERT lets a failed row go on to its abort, so the next row can begin
        // a transaction of its own.
        EXPECT_EQ(dbErrorOf([&] { application->setApplType(c.wanted); }), c.taken ? 0u : 20051u);
        EXPECT_EQ(application->getApplType(), c.taken ? c.wanted : c.held);
        EXPECT_EQ(application->get_state(), c.taken ? d_ObjectC::Modified : d_ObjectC::Stored);
        transaction.abort();
    }
}

// Every setter takes a value at its limit and marks the stored
// application; beyond it the setter refuses, the application unchanged and
// unmarked.
TEST_F(ApplicationTest, SettersTakeTheirLimitAndRefuseBeyond)
{
    // The helper gets a factory, not an object, so each run can start from a clean application.
    // Type 20000 is a free type, without which the "type" case could not succeed at its limit.
    const auto application = [this] { return std::unique_ptr<d_ObjectC>(storedApplication(20000)); };
    const std::u16string id32 = applicationIdOfLength(32);
    const std::u16string id33 = applicationIdOfLength(33);
    // The refusal depends on the capacity, not the content: the block holds one value whether its
    // capacity is 15000 or 15001. In the table an accepted block is given with release(), because
    // the application owns it afterwards. A refused one is given with get(), so the unique_ptr
    // still deletes it.
    const auto blockOfCapacity = [](uint32_t capacity) {
        auto block = std::make_unique<GenericResultC>("handed", capacity);
        block->setVariant("v", VariantC(VariantC::VT_Long, 4));
        return block;
    };
    // Each row holds the change at the limit, the change beyond it and the error the latter
    // raises. A null second change with error 0 marks a setter that has no limit to cross. The two
    // "made on demand" rows are here because a get that creates a block is a change as well.
    const OdmTest::SetterLimitCaseT setters[] = {
        {"identifier", application, [&](d_ObjectC& o) { applicationOf(o).setApplId(id32.c_str()); },
         [&](d_ObjectC& o) { applicationOf(o).setApplId(id33.c_str()); }, 20027, "", describeApplication},
        {"type", application, [](d_ObjectC& o) { applicationOf(o).setApplType(65535); },
         [](d_ObjectC& o) { applicationOf(o).setApplType(65536); }, 20051,
         "The application type value is not allowed in this context", describeApplication},
        {"instrument", application,
         [&](d_ObjectC& o) { applicationOf(o).setInstrumentInfo(d_RefC<InstrumentInfoC>(stored(DCI_InstrumentInfo))); },
         [&](d_ObjectC& o) {
             // The reference is of the right class and differs only in leading into the other job,
             // which is what raises 20015.
             applicationOf(o).setInstrumentInfo(d_RefC<InstrumentInfoC>(elsewhere(DCI_InstrumentInfo)));
         },
         20015, "", describeApplication},
        {"set-up", application,
         [&](d_ObjectC& o) {
             applicationOf(o).setInstrumentSetup(d_RefC<RexaInstrumentSetupC>(stored(DCI_RexaInstrumentSetup)));
         },
         [&](d_ObjectC& o) {
             // The set-up follows the same job rule as the instrument but has its own setter, so
             // it needs its own row.
             applicationOf(o).setInstrumentSetup(d_RefC<RexaInstrumentSetupC>(elsewhere(DCI_RexaInstrumentSetup)));
         },
         20015, "", describeApplication},
        {"settings block", application,
         [&](d_ObjectC& o) { applicationOf(o).setGenericSettings(blockOfCapacity(15000).release()); },
         [&](d_ObjectC& o) { applicationOf(o).setGenericSettings(blockOfCapacity(15001).get()); }, 20020, "",
         describeApplication},
        {"result block", application,
         [&](d_ObjectC& o) { applicationOf(o).setGenericResult(blockOfCapacity(15000).release()); },
         [&](d_ObjectC& o) { applicationOf(o).setGenericResult(blockOfCapacity(15001).get()); }, 20020, "",
         describeApplication},
        {"version", application, [](d_ObjectC& o) { applicationOf(o).setVersion(0xFFFFFFFF); }, nullptr, 0, "",
         describeApplication},
        {"domain kind", application,
         [](d_ObjectC& o) { applicationOf(o).setApplDomainKind(ApplicationC::ApplDomainKindT{1}); }, nullptr, 0, "",
         describeApplication},
        {"info flags", application, [](d_ObjectC& o) { applicationOf(o).modifyApplInfoFlag(0x3, 0x1); }, nullptr, 0,
         "", describeApplication},
        {"linked object status", application,
         [](d_ObjectC& o) { applicationOf(o).modifyLinkedObjectStatus(0x80000000, 0); }, nullptr, 0, "",
         describeApplication},
        {"creation time", application, [](d_ObjectC& o) { applicationOf(o).setCreationTime(-4.0); }, nullptr, 0, "",
         describeApplication},
        {"modification time", application, [](d_ObjectC& o) { applicationOf(o).setModificationTime(8.0); }, nullptr,
         0, "", describeApplication},
        {"settings made on demand", application,
         [](d_ObjectC& o) { (void)applicationOf(o).getGenericSettings("settings"); }, nullptr, 0, "",
         describeApplication},
        {"result made on demand", application,
         [](d_ObjectC& o) { (void)applicationOf(o).getGenericResult("result"); }, nullptr, 0, "",
         describeApplication},
    };
    for (const OdmTest::SetterLimitCaseT& setter : setters) {
        OdmTest::expectSetterLimit(setter);
    }

    ApplicationC flags(kMeasuringDomain, 0);
    // The first mask sets bits and the second clears them, with clearing last: 0 becomes 0x3, then
    // losing 0x1 leaves 0x2. The application is not stored, so no transaction is needed.
    flags.modifyApplInfoFlag(0x3, 0x1);
    EXPECT_EQ(flags.getApplInfoFlag(), 0x2u) << "a bit in both masks ends cleared";
}

// Changes without a transaction and assignments that would bring in a
// reference of another job or a block that does not fit leave the stored
// application as it was, unmarked.
TEST_F(ApplicationTest, RefusedChangesLeaveTheApplicationUnchangedAndUnmarked)
{
    // An application outside any job accepts a reference into m_other, and needs no transaction to
    // do so. The reference becomes an error only when the assignment would carry it into an
    // application stored in m_database.
    ApplicationC foreignInstrument(u"other", kMeasuringDomain, 10001);
    foreignInstrument.setInstrumentInfo(d_RefC<InstrumentInfoC>(elsewhere(DCI_InstrumentInfo)));
    ApplicationC foreignSetup(u"other", kMeasuringDomain, 10001);
    foreignSetup.setInstrumentSetup(d_RefC<RexaInstrumentSetupC>(elsewhere(DCI_RexaInstrumentSetup)));
    // A loaded block is taken as it is: one of a larger capacity may hold
    // more than an application's 15000 bytes.
    auto* large = new GenericResultC("large", 20000);
    large->setVariant("v", VariantC(VariantC::VT_Long, 1));
    // Each round uses a new key ("k0", "k1" and so on), because repeating a key would replace its
    // value and the payload would stop growing. The block's own capacity of 20000 leaves room to
    // pass 15000.
    for (int i = 0; large->getPayLoadSize() <= ApplicationC::c_blockCapacity; ++i) {
        large->setVariant(("k" + std::to_string(i)).c_str(), VariantC(VariantC::VT_Double, 1.0));
    }
    // The constructor for loaded objects does not check the block's size, which is the only reason
    // this source can exist. The application now owns the block.
    const std::unique_ptr<ApplicationC> oversized = storedApplication(10001, nullptr, large, 9);
    const ApplicationC plain(u"other", kMeasuringDomain, 10001);
    // The settings block gives the cases something to lose: dropping it or assigning from a source
    // without settings would change the description.
    const auto application = [this] {
        auto* settings = new GenericResultC("settings", ApplicationC::c_blockCapacity);
        settings->setVariant("v", VariantC(VariantC::VT_Long, 2));
        return std::unique_ptr<d_ObjectC>(storedApplication(20000, settings));
    };

    // The flag after the error number is false for the cases that run without a transaction and
    // true for those that need one open. With a transaction open, 20047 is ruled out, and the
    // assignment has to fail for its own reason, 20015 or 20020.
    const OdmTest::RefusedChangeCaseT cases[] = {
        {"version without transaction", 20047, false, application,
         [](d_ObjectC& o) { applicationOf(o).setVersion(3); }, describeApplication},
        {"type without transaction", 20047, false, application,
         [](d_ObjectC& o) { applicationOf(o).setApplType(30000); }, describeApplication},
        {"result made without transaction", 20047, false, application,
         [](d_ObjectC& o) { (void)applicationOf(o).getGenericResult("result"); }, describeApplication},
        {"settings dropped without transaction", 20047, false, application,
         [](d_ObjectC& o) { applicationOf(o).setGenericSettings(nullptr); }, describeApplication},
        {"assigned without transaction", 20047, false, application, [&](d_ObjectC& o) { applicationOf(o) = plain; },
         describeApplication},
        {"assigned a foreign instrument", 20015, true, application,
         [&](d_ObjectC& o) { applicationOf(o) = foreignInstrument; }, describeApplication},
        {"assigned a foreign set-up", 20015, true, application, [&](d_ObjectC& o) { applicationOf(o) = foreignSetup; },
         describeApplication},
        {"assigned a block over 15000 bytes", 20020, true, application,
         [&](d_ObjectC& o) { applicationOf(o) = *oversized; }, describeApplication},
    };
    for (const OdmTest::RefusedChangeCaseT& c : cases) {
        OdmTest::expectRefused(c);
    }
}

// An assignment takes every value, both references and copies of the
// source's blocks (none where the source has none) and marks the stored
// target; id and sets stay the target's.
TEST_F(ApplicationTest, AssignmentMarksTheStoredTargetAndCopiesTheBlocks)
{
    // The values differ from those of the target, so one that was not assigned would show in the
    // comparison. The type matters too: the target goes from 20000 to 10021, which setApplType
    // would refuse, so assignment is not bound by that setter's rule.
    ApplicationC source(u"survey", ApplicationC::ApplDomainKindT{1}, 10021);
    source.setVersion(4);
    source.modifyApplInfoFlag(0x1, 0);
    source.modifyLinkedObjectStatus(0x6, 0);
    source.setCreationTime(10.0);
    source.setModificationTime(11.0);
    // Both references lead into the target's own job. With a foreign one the assignment would be
    // refused with 20015.
    source.setInstrumentInfo(d_RefC<InstrumentInfoC>(stored(DCI_InstrumentInfo, 3)));
    source.setInstrumentSetup(d_RefC<RexaInstrumentSetupC>(stored(DCI_RexaInstrumentSetup, 4)));
    // The source gets only a result block while the target starts with only a settings block. One
    // assignment must therefore both remove a block and add one.
    source.getGenericResult("result")->setVariant("v", VariantC(VariantC::VT_Long, 5));

    auto* targetSettings = new GenericResultC("settings", ApplicationC::c_blockCapacity);
    const std::unique_ptr<ApplicationC> target = storedApplication(20000, targetSettings);
    // The id is noted before the assignment, because the target has to keep it whatever the source
    // brings.
    const ObjectIdC targetId = target->get_object_id();
    d_TransactionC transaction;
    transaction.begin();
    *target = source;
    EXPECT_EQ(target->get_state(), d_ObjectC::Modified);
    EXPECT_EQ(target->get_object_id(), targetId);
    // The set still names the target as its owner. Had it been taken over from the source, it
    // would name the source.
    EXPECT_EQ(target->getPointResultSet()->getOwner(), target.get());
    // The true asks for the references to be compared as well.
    EXPECT_TRUE(target->isEqual(source, true));
    EXPECT_EQ(describeApplication(*target), describeApplication(source));
    EXPECT_EQ(target->peekGenericSettings(), nullptr) << "the source has no settings";
    ASSERT_NE(target->peekGenericResult(), nullptr);
    EXPECT_NE(target->peekGenericResult(), source.peekGenericResult()) << "a copy of its own";
    // The copy has to start unmodified. A block reports only its first change, so one that was
    // already modified would later change without marking the target.
    EXPECT_FALSE(target->peekGenericResult()->isModified());

    // The copied block is the target's: its first change marks the target.
    target->mark_clean();
    target->peekGenericResult()->setVariant("w", VariantC(VariantC::VT_Long, 6));
    EXPECT_EQ(target->get_state(), d_ObjectC::Modified);
    transaction.abort();
}

// The application created in one job and copied into the other keeps its
// values and blocks and clears both references; a copy in the same job
// and a transient clone keep them. Each copy has sets of its own.
TEST_F(ApplicationTest, CopiesIntoAnotherJobClearTheirReferences)
{
    // The new with a database creates the object in that job, so a transaction must be open when
    // this runs. The test does not delete the result. The references come from stored() and lead
    // into m_database, whichever database is passed.
    const auto makeIn = [this](d_DatabaseC* database) -> d_ObjectC* {
        auto* original = new (database, "ApplicationC") ApplicationC(u"stake", kMeasuringDomain, 10001);
        original->setInstrumentInfo(d_RefC<InstrumentInfoC>(stored(DCI_InstrumentInfo, 14)));
        original->setInstrumentSetup(d_RefC<RexaInstrumentSetupC>(stored(DCI_RexaInstrumentSetup, 15)));
        original->setVersion(2);
        original->setCreationTime(4.5);
        // The get method makes the settings block here, so the copies have one to duplicate.
        original->getGenericSettings("settings")->setVariant("v", VariantC(VariantC::VT_Long, 7));
        return original;
    };
    const OdmTest::CopyIntoT copyInto = OdmTest::copyConstructed<ApplicationC>("ApplicationC");
    // References and values are handed over separately because a copy into the other job must lose
    // the former and keep the latter. A description with the references in it would differ for a
    // correct copy.
    OdmTest::expectCrossJobCopy({"application", makeIn, copyInto, applicationReferences, describeApplicationValues},
                                *m_database, *m_other);

    // Whichever way it is made, a copy has a settings block and sets of its
    // own and the original's values.
    d_TransactionC transaction;
    transaction.begin();
    const ApplicationC& original = applicationOf(*makeIn(m_database.get()));
    // The clone belongs to no job and so to the caller, which is why a unique_ptr holds it, unlike
    // the copies made through copyInto.
    const std::unique_ptr<d_ObjectC> clone(original.clone());
    // Holds a reference and no copy, because copying the application here would test yet another
    // object.
    struct CopyT {
        const char* name;
        ApplicationC& copy;
    };
    const CopyT copies[] = {
        {"in the other job", applicationOf(*copyInto(m_other.get(), original))},
        {"in the same job", applicationOf(*copyInto(m_database.get(), original))},
        {"clone", applicationOf(*clone)},
    };
    for (const CopyT& c : copies) {
        SCOPED_TRACE(c.name);
        // References are left out of the comparison, since the copy in the other job has lost its
        // own.
        EXPECT_TRUE(c.copy.isEqual(original, false));
        ASSERT_NE(c.copy.peekGenericSettings(), nullptr);
        // The null check before this is needed: a copy without a block would pass here too,
        // because null also differs from the original's pointer.
        EXPECT_NE(c.copy.peekGenericSettings(), original.peekGenericSettings());
        // Each set must name the copy as its owner, otherwise it would list the children of the
        // original.
        EXPECT_EQ(c.copy.getPointResultSet()->getOwner(), &c.copy);
        EXPECT_EQ(c.copy.getFeatureResultSet()->getOwner(), &c.copy);
        EXPECT_EQ(c.copy.getRexaMeasurementSet()->getOwner(), &c.copy);
    }
    transaction.abort();
}

// Each block is made once on demand under the first name asked for; its
// first change marks the application, later ones tell it nothing until the
// application is marked clean with its blocks; a block deleted from
// outside is forgotten, and handing back the held block keeps it.
TEST_F(ApplicationTest, ABlockChangeNotifiesTheApplicationOnceUntilItIsClean)
{
    // One row wraps the create, set and read methods of one block, so the same steps run against
    // settings and result alike.
    struct BlockT {
        const char* name;
        std::function<GenericResultC*(ApplicationC&, const char*)> get;
        std::function<void(ApplicationC&, GenericResultC*)> set;
        std::function<GenericResultC*(const ApplicationC&)> peek;
    };
    const BlockT blocks[] = {
        {"settings", [](ApplicationC& a, const char* name) { return a.getGenericSettings(name); },
         [](ApplicationC& a, GenericResultC* block) { a.setGenericSettings(block); },
         [](const ApplicationC& a) { return a.peekGenericSettings(); }},
        {"result", [](ApplicationC& a, const char* name) { return a.getGenericResult(name); },
         [](ApplicationC& a, GenericResultC* block) { a.setGenericResult(block); },
         [](const ApplicationC& a) { return a.peekGenericResult(); }},
    };
    for (const BlockT& b : blocks) {
        SCOPED_TRACE(b.name);
        const std::unique_ptr<ApplicationC> application = storedApplication();
        d_TransactionC transaction;
        transaction.begin();
        // Nothing is held yet, so this call creates the block under the name "A". The later call
        // with "B" must return the same pointer and leave the name alone.
        GenericResultC* block = b.get(*application, "A");
        EXPECT_EQ(application->get_state(), d_ObjectC::Modified) << "a new block is a change";
        EXPECT_EQ(b.get(*application, "B"), block);
        EXPECT_STREQ(block->getResultType(), "A");
        // A block made on demand gets the full size an application allows, so it can be handed
        // back to the setter without breaking the 15000 limit.
        EXPECT_EQ(block->getCapacity(), ApplicationC::c_blockCapacity);

        application->mark_clean();
        // The application's mark_clean reaches its blocks as well, which makes the next change a
        // first change again.
        EXPECT_FALSE(block->isModified());
        block->setVariant("a", VariantC(VariantC::VT_Long, 1));
        EXPECT_EQ(application->get_state(), d_ObjectC::Modified);
        // Only the object is set clean, not its block: a second change of
        // the still modified block does not notify again.
        application->d_ObjectC::mark_clean();
        // The qualified call above skips what ApplicationC adds to mark_clean, so the block is
        // still modified from "a". It stays silent and the state remains Stored, although a value
        // has changed.
        block->setVariant("b", VariantC(VariantC::VT_Long, 2));
        EXPECT_EQ(application->get_state(), d_ObjectC::Stored);
        application->mark_clean();
        // The full mark_clean has reset the block too, so this third change is reported again.
        block->setVariant("c", VariantC(VariantC::VT_Long, 3));
        EXPECT_EQ(application->get_state(), d_ObjectC::Modified);

        application->mark_clean();
        // The setter gets the pointer it already holds. If it deleted the old block before taking
        // the new one, it would keep a dangling pointer. The call still counts as a change.
        b.set(*application, block);
        EXPECT_EQ(b.peek(*application), block) << "the held block stays";
        EXPECT_EQ(application->get_state(), d_ObjectC::Modified);

        application->mark_clean();
        // The block's destruction has to reach the application, which then clears its pointer and
        // counts the loss as a change. Without that the application would keep pointing at freed
        // memory.
        delete block;
        EXPECT_EQ(b.peek(*application), nullptr);
        EXPECT_EQ(application->get_state(), d_ObjectC::Modified);
        transaction.abort();
    }
}

// The application watches both its blocks: either one deleted from outside
// leaves the other held and watched.
TEST_F(ApplicationTest, ABlockDeletedFromOutsideLeavesTheOtherHeldAndWatched)
{
    // The flag says which of the two blocks is deleted, and the other must survive. Both
    // directions are run because a notice from one block must not clear the pointer to the other.
    struct DeletedCaseT {
        const char* deleted;
        bool settingsGoes;
    };
    for (const DeletedCaseT& deletedCase : {DeletedCaseT{"settings", true}, DeletedCaseT{"result", false}}) {
        SCOPED_TRACE(deletedCase.deleted);
        const std::unique_ptr<ApplicationC> application = storedApplication();
        d_TransactionC transaction;
        transaction.begin();
        GenericResultC* settings = application->getGenericSettings("S");
        GenericResultC* result = application->getGenericResult("R");
        // The survivor is picked out before the delete, as it is used again afterwards.
        GenericResultC* kept = deletedCase.settingsGoes ? result : settings;
        // Creating the blocks has marked the application, so it is cleaned first. Otherwise the
        // Modified state after the delete would prove nothing.
        application->mark_clean();
        delete (deletedCase.settingsGoes ? settings : result);
        EXPECT_EQ(application->get_state(), d_ObjectC::Modified);
        // The deleted pointer is not compared: for the block that is gone the conditional yields
        // nullptr.
        EXPECT_EQ(application->peekGenericSettings(), deletedCase.settingsGoes ? nullptr : settings);
        EXPECT_EQ(application->peekGenericResult(), deletedCase.settingsGoes ? result : nullptr);
        // The delete has marked the application again, so it is cleaned once more before the kept
        // block is tried.
        application->mark_clean();
        kept->setVariant("k", VariantC(VariantC::VT_Long, 1));
        EXPECT_EQ(application->get_state(), d_ObjectC::Modified) << "the kept block still tells the application";
        transaction.abort();
    }
}

// Equality is symmetric: a block on one side only makes two applications
// unequal, whichever side holds it. Times compare tolerantly, references
// only on request.
TEST_F(ApplicationTest, EqualityIsSymmetric)
{
    // The change gets both applications, because some rows alter only the first and others both.
    // The two flags give the expected answer with references compared and without them.
    struct CaseT {
        const char* name;
        std::function<void(ApplicationC&, ApplicationC&)> change;
        bool equal;
        bool equalWithoutReferences;
    };
    // Both blocks get the same type name and key, so rows using this differ only in which block
    // holds the value and in the value itself.
    const auto value = [](ApplicationC& a, const char* block, int32_t v) {
        GenericResultC* values = std::string(block) == "settings" ? a.getGenericSettings("values")
                                                                   : a.getGenericResult("values");
        values->setVariant("v", VariantC(VariantC::VT_Long, v));
    };
    // An empty block on one side already counts as a difference. The two time rows lie on either
    // side of the tolerance: one representable step above 1.5 is still equal, while 2.5 + 1e-9 is
    // not.
    const CaseT cases[] = {
        {"nothing", [](ApplicationC&, ApplicationC&) {}, true, true},
        {"settings on one side", [&](ApplicationC& a, ApplicationC&) { value(a, "settings", 1); }, false, false},
        {"empty settings on one side", [&](ApplicationC& a, ApplicationC&) { (void)a.getGenericSettings(""); },
         false, false},
        {"result on one side", [&](ApplicationC& a, ApplicationC&) { value(a, "result", 1); }, false, false},
        {"equal blocks on both sides",
         [&](ApplicationC& a, ApplicationC& b) {
             // The two applications create separate blocks here, so equality has to come from the
             // contents and not from a shared pointer.
             value(a, "settings", 1);
             value(b, "settings", 1);
             value(a, "result", 2);
             value(b, "result", 2);
         },
         true, true},
        {"settings of other values",
         [&](ApplicationC& a, ApplicationC& b) {
             value(a, "settings", 1);
             value(b, "settings", 2);
         },
         false, false},
        {"settings against result",
         [&](ApplicationC& a, ApplicationC& b) {
             // Type name and value are the same but sit in different blocks, so a comparison that
             // mixed up settings and result would wrongly find them equal.
             value(a, "settings", 1);
             value(b, "result", 1);
         },
         false, false},
        {"creation time a step apart",
         [](ApplicationC& a, ApplicationC&) { a.setCreationTime(std::nextafter(1.5, 2.0)); }, true, true},
        {"modification time further apart", [](ApplicationC& a, ApplicationC&) { a.setModificationTime(2.5 + 1e-9); },
         false, false},
        {"instrument", [&](ApplicationC& a, ApplicationC&) {
             // Only a reference differs, so the answer depends on the flag: unequal with
             // references compared, equal without.
             a.setInstrumentInfo(d_RefC<InstrumentInfoC>(stored(DCI_InstrumentInfo, 3)));
         },
         false, true},
        {"set-up", [&](ApplicationC& a, ApplicationC&) {
             a.setInstrumentSetup(d_RefC<RexaInstrumentSetupC>(stored(DCI_RexaInstrumentSetup, 3)));
         },
         false, true},
        {"identifier", [](ApplicationC& a, ApplicationC&) { a.setApplId(u"stakf"); }, false, false},
        {"version", [](ApplicationC& a, ApplicationC&) { a.setVersion(2); }, false, false},
        {"domain kind", [](ApplicationC& a, ApplicationC&) { a.setApplDomainKind(ApplicationC::ApplDomainKindT{2}); },
         false, false},
        {"type", [](ApplicationC& a, ApplicationC&) { a.setApplType(15000); }, false, false},
        {"info flags", [](ApplicationC& a, ApplicationC&) { a.modifyApplInfoFlag(1, 0); }, false, false},
        {"linked object status", [](ApplicationC& a, ApplicationC&) { a.modifyLinkedObjectStatus(1, 0); }, false,
         false},
    };
    for (const CaseT& c : cases) {
        SCOPED_TRACE(c.name);
        ApplicationC a(u"stake", kMeasuringDomain, 0);
        a.setCreationTime(1.5);
        a.setModificationTime(2.5);
        // The second application is a copy taken after the times are set, so the row's change is
        // the only difference. The time rows depend on the 1.5 and 2.5 set here.
        ApplicationC b(a);
        c.change(a, b);
        EXPECT_EQ(a.isEqual(b, true), c.equal);
        // Asking the other way round catches a comparison that looks only at the blocks its own
        // side holds.
        EXPECT_EQ(b.isEqual(a, true), c.equal);
        EXPECT_EQ(a.isEqual(b, false), c.equalWithoutReferences);
        EXPECT_EQ(b.isEqual(a, false), c.equalWithoutReferences);
    }
}

// The two filters carry what the storage maps: a growable type list read
// back by index (20031 beyond it) and a domain mask, each with its
// exclusion mode; their own test answers false.
TEST_F(ApplicationTest, FiltersHoldTheirParameters)
{
    ApplTypeFilterC types;
    EXPECT_EQ(types.getFilterType(), FT_ApplType);
    EXPECT_EQ(types.getCount(), 0);
    EXPECT_FALSE(types.getExclusionMode());
    // 10001 appears twice and 70000 is above the highest type an application can have, so neither
    // duplicates nor range are checked on appending.
    for (uint32_t type : {10001u, 10011u, 10001u, 65535u, 70000u}) {
        types.appendApplicationType(type);
    }
    ASSERT_EQ(types.getCount(), 5) << "duplicates and any number are kept; the storage checks them";
    EXPECT_EQ(types.getApplicationTypeAt(2), 10001u);
    EXPECT_EQ(types.getApplicationTypeAt(4), 70000u);
    // With five entries the valid indexes are 0 to 4, so 5 is the first beyond the end and -1 the
    // first below the start.
    for (int index : {-1, 5, 6}) {
        SCOPED_TRACE(index);
        EXPECT_EQ(dbErrorOf([&] { (void)types.getApplicationTypeAt(index); }), 20031u);
    }
    types.setExclusionMode(true);
    // The clone is taken before the list is cleared. It must still hold five types, which shows
    // that it does not share the list.
    const std::unique_ptr<AnyFilterC> typesCopy(types.clone());
    types.clearApplTypes();
    EXPECT_EQ(types.getCount(), 0);
    const auto& copiedTypes = dynamic_cast<const ApplTypeFilterC&>(*typesCopy);
    EXPECT_EQ(copiedTypes.getCount(), 5);
    EXPECT_TRUE(copiedTypes.getExclusionMode());
    // This constructor fills the list with its one type and sets the exclusion mode from the
    // second argument.
    const ApplTypeFilterC single(10040, true);
    ASSERT_EQ(single.getCount(), 1);
    EXPECT_EQ(single.getApplicationTypeAt(0), 10040u);

    ApplDomainFilterC domains(0x5, false);
    EXPECT_EQ(domains.getFilterType(), FT_ApplDomain);
    // Setting the mask replaces the old one: after 0x5 the result is 0x10, not 0x15.
    domains.setApplicationDomain(0x10);
    EXPECT_EQ(domains.getApplicationDomain(), 0x10u) << "a bit above bit 3 is refused by the storage, not here";
    domains.setExclusionMode(true);
    const std::unique_ptr<AnyFilterC> domainsCopy(domains.clone());
    // The original goes back to 0 after cloning, so the 0x10 read next can only be the clone's
    // own.
    domains.setApplicationDomain(0);
    EXPECT_EQ(dynamic_cast<const ApplDomainFilterC&>(*domainsCopy).getApplicationDomain(), 0x10u);
    EXPECT_TRUE(dynamic_cast<const ApplDomainFilterC&>(*domainsCopy).getExclusionMode());
    EXPECT_EQ(ApplDomainFilterC().getApplicationDomain(), 0u);

    const std::unique_ptr<ApplicationC> application = storedApplication(10001);
    // The two filters share only the base class for applications, so the list holds pointers to
    // that.
    for (const FilterC<ApplicationC>* filter : std::vector<const FilterC<ApplicationC>*>{&single, &domains}) {
        SCOPED_TRACE(filter->getFilterType());
        // The first filter excludes type 10040 and the application is of type 10001, so a real
        // test would let it through. False shows that meets_condition does not judge the object,
        // and the selection is left to the storage.
        EXPECT_FALSE(filter->meets_condition(application.get()));
        EXPECT_FALSE(filter->isSpatialFilter());
    }
}

// Fixture for what an application asks the storage about its children. The three child kinds are
// kept as copies in memory, so that counts can be answered there. The applications are built with
// an id but not created in the job, because the parent filters need nothing more than that id. The
// base SetUp runs first, as storage() comes from that fixture.
class ApplicationSetsTest : public OdmTest::ObjectLayerFixture {
protected:
    void SetUp() override
    {
        ObjectLayerFixture::SetUp();
        storage().keepCopiesOf({DCI_PointResult, DCI_FeatureResult, DCI_RexaMeasurement});
    }
    std::unique_ptr<ApplicationC> storedApplicationNumber(uint32_t uniqueId) const
    {
        return std::make_unique<ApplicationC>(ObjectIdC(m_database->get_database_ref(), DCI_Application, uniqueId),
                                              u"", 0, kMeasuringDomain, 10001, 0, 0, 0.0, 0.0, nullptr, nullptr,
                                              ObjectIdC(), ObjectIdC());
    }
};

// An application outside a job has no results: asked without a storage
// call.
TEST_F(ApplicationSetsTest, AnApplicationOutsideTheJobHasNoResults)
{
    // Built without a database, so there is no job to ask and no id to put into a parent filter.
    const ApplicationC application(kMeasuringDomain, 10001);
    // The number is taken before begin() and compared after abort(), so the transaction must not
    // add storage calls either.
    const std::size_t callsBefore = storage().calls().size();
    d_TransactionC transaction;
    transaction.begin();
    EXPECT_FALSE(application.hasPointResults());
    EXPECT_FALSE(application.hasFeatureResults());
    EXPECT_FALSE(application.hasRexaMeasurements());
    // The set itself has to know that its owner is outside a job: isEmpty() may not reach the
    // storage any more than the has methods do.
    EXPECT_TRUE(application.getPointResultSet()->isEmpty());
    transaction.abort();
    EXPECT_EQ(storage().calls().size(), callsBefore);
}

// Each set an application hands out is the same object each time it is
// asked, bound to that application (its count names it); a copy hands out
// sets of its own.
TEST_F(ApplicationSetsTest, EachApplicationHandsOutItsOwnSetsTheSameEachTime)
{
    d_TransactionC transaction;
    transaction.begin();
    const std::unique_ptr<ApplicationC> stored = storedApplicationNumber(7);
    // The copy is an object of its own outside the job, so its sets must not be those of the
    // stored application.
    const ApplicationC copy(*stored);
    const struct {
        const char* name;
        // The three sets are of different types, so each is reduced to its address, which is all
        // this test compares.
        std::function<const void*(const ApplicationC&)> set;
    } sets[] = {
        {"point results", [](const ApplicationC& a) -> const void* { return a.getPointResultSet(); }},
        {"feature results", [](const ApplicationC& a) -> const void* { return a.getFeatureResultSet(); }},
        {"measurements", [](const ApplicationC& a) -> const void* { return a.getRexaMeasurementSet(); }},
    };
    for (const auto& kind : sets) {
        SCOPED_TRACE(kind.name);
        const void* first = kind.set(*stored);
        EXPECT_EQ(kind.set(*stored), first);
        EXPECT_NE(kind.set(copy), first);
        // The copy's sets must be stable too, not made anew on each request.
        EXPECT_EQ(kind.set(copy), kind.set(copy));
    }
    // The count has to come first: it is the call that leaves its filter in the storage for the
    // next lines to inspect. No measurement was created, hence 0.
    EXPECT_EQ(stored->getRexaMeasurementSet()->cardinality(), 0u);
    // The cast gives null when the last filter was of another type, and the check below stops the
    // test before it is used.
    const auto* parent = dynamic_cast<const RexaMeasParentFilterC*>(storage().lastCopiesFilter());
    ASSERT_NE(parent, nullptr);
    // 7 is the id given to the stored application above, which proves the set asks on behalf of
    // its own owner.
    EXPECT_EQ(parent->getParent().get_object_id().get_unique_id(), 7u);
    transaction.abort();
}

// A stored application asks the storage for a count of its children with
// the kind's parent filter on itself; the measurement filter also tests in
// memory, so the in-memory storage tells its measurements apart.
TEST_F(ApplicationSetsTest, AStoredApplicationCountsItsChildrenInTheJob)
{
    {
        // The measurement is created in a transaction of its own, committed and closed by the
        // block before the counting transaction begins.
        d_TransactionC transaction;
        transaction.begin();
        auto* measurement = new (m_database.get(), "RexaMeasurementC") RexaMeasurementC();
        // The measurement names application 7 by id alone. No application object is created in the
        // job, as the count compares only ids.
        measurement->setApplication(
            d_RefC<ApplicationC>(ObjectIdC(m_database->get_database_ref(), DCI_Application, 7)));
        transaction.commit();
    }
    struct KindT {
        const char* name;
        std::function<bool(const ApplicationC&)> has;
        // The key the count must use. It is taken from the kind's own set class, so the test
        // follows if that constant changes.
        int32_t countKey;
        // The unique id of the parent the storage was handed (0: another
        // filter).
        std::function<uint32_t(const AnyFilterC*)> parentOf;
    };
    // Each row casts to the parent filter of its own kind. A filter of another kind gives 0, which
    // cannot be mistaken for the expected 8.
    const KindT kinds[] = {
        {"point results", [](const ApplicationC& a) { return a.hasPointResults(); }, PointResultSetC::c_countKey,
         [](const AnyFilterC* filter) -> uint32_t {
             const auto* parent = dynamic_cast<const PointResParentFilterC*>(filter);
             return parent != nullptr ? parent->getParent().get_object_id().get_unique_id() : 0;
         }},
        {"feature results", [](const ApplicationC& a) { return a.hasFeatureResults(); },
         FeatureResultSetC::c_countKey,
         [](const AnyFilterC* filter) -> uint32_t {
             const auto* parent = dynamic_cast<const FeatureResParentFilterC*>(filter);
             return parent != nullptr ? parent->getParent().get_object_id().get_unique_id() : 0;
         }},
        {"measurements", [](const ApplicationC& a) { return a.hasRexaMeasurements(); },
         RexaMeasurementSetC::c_countKey,
         [](const AnyFilterC* filter) -> uint32_t {
             const auto* parent = dynamic_cast<const RexaMeasParentFilterC*>(filter);
             return parent != nullptr ? parent->getParent().get_object_id().get_unique_id() : 0;
         }},
    };
    d_TransactionC transaction;
    transaction.begin();
    // Application 7 owns the measurement committed above, and application 8 owns nothing.
    const std::unique_ptr<ApplicationC> measuring = storedApplicationNumber(7);
    const std::unique_ptr<ApplicationC> idle = storedApplicationNumber(8);
    for (const KindT& kind : kinds) {
        SCOPED_TRACE(kind.name);
        (void)kind.has(*idle);
        // The answer of the call is dropped. The loop checks only what was asked: a count, under
        // the kind's own key, with a parent filter naming application 8.
        EXPECT_EQ(storage().calls().back(), "count");
        EXPECT_EQ(storage().lastSortKey(), kind.countKey);
        EXPECT_EQ(kind.parentOf(storage().lastCopiesFilter()), 8u);
    }
    // The pair has to be read together: one measurement exists, and it counts for application 7
    // but not for 8. A count that ignored the parent would answer true for both.
    EXPECT_TRUE(measuring->hasRexaMeasurements());
    EXPECT_FALSE(idle->hasRexaMeasurements());
    transaction.abort();
}

}  // namespace
