/*
 * Exercises the pattern for persistent classes with a small record of a text, a reference and a
 * status word, placed in either of two open jobs. Its setters and its assignment go through
 * helpers of the base class, which check the new value first, then register the object with the
 * transaction, and only then change the member. A refused change must therefore leave both the
 * value and the state as they were. Most tests build a record under a stored id on the stack and
 * abort at the end. The remaining tests cover the table of handle makers and the typed references
 * that use it.
 */
#include "ODM_LockTestSupport.h"
#include "ODM_ObjectLayerFixture.h"

#include "ODB/Odb_Ool/ODM_HandleFactories.h"
#include "ODB/Odb_Ool/ODM_PersistentObject.h"
#include "ODB/Odb_Ool/ODM_d_Ref.h"
#include "ODB/Odb_Ool/ODM_d_Transaction.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>

namespace OdmTest {
// Declared ahead so that the class mapping below can name it before the class is defined.
class PatternRecordC;
}

// Has to stand before the class definition: a specialization must be declared before the first use
// that would instantiate the general template, and the base class depends on the mapped class id.
template <>
struct ODM::DomainClassOfT<OdmTest::PatternRecordC> {
    static constexpr DomainClassIDEnumT value = DCI_CodeGroup;
};

namespace OdmTest {

constexpr const char* kPatternSource = "ODM_PersistentObjectTest";

// A persistent class built on the pattern: a text of at most 16
// characters, a reference and a status word.
class PatternRecordC : public ODM::PersistentObjectT<PatternRecordC> {
public:
    // Counts characters and is itself allowed: 16 are taken, 17 refused.
    static constexpr unsigned MAX_NAME_SIZE = 16;

    PatternRecordC() = default;
    // The base is copied first, so the new object already belongs to its job, or to none, when
    // keptForCopy() decides about the link. A link into a different job becomes null; a transient
    // copy keeps it.
    PatternRecordC(const PatternRecordC& other)
        : PersistentObjectT(other), m_name(other.m_name), m_link(keptForCopy(other.m_link)), m_status(other.m_status)
    {
    }
    // Gives an object that counts as stored although nothing was read from the storage. The name
    // is set directly, not through setName(), so the state stays Stored and no transaction is
    // needed.
    PatternRecordC(const ODM::ObjectIdC& storedId, const char16_t* name) : PersistentObjectT(storedId), m_name(name) {}
    // Called here and not left to a base destructor, because by then the members of this class are
    // destroyed and virtual calls no longer reach its overrides.
    ~PatternRecordC() override { record_before_image(); }
    PatternRecordC& operator=(const PatternRecordC& other)
    {
        if (&other != this) {
            // Comes before any member is touched. It gets the references about to be taken over
            // and throws if one leads into another job, so a refused assignment changes nothing.
            // It also marks a stored target as modified.
            beginAssignment({&other.m_link}, kPatternSource, __LINE__);
            // Leaves the target its own object id; only the contents are taken over.
            PersistentObjectT::operator=(other);
            m_name = other.m_name;
            m_link = other.m_link;
            m_status = other.m_status;
        }
        return *this;
    }

    const char16_t* getName() const { return m_name.wcstr(); }
    void setName(const char16_t* name)
    {
        // The length is checked before the object is registered: a text that is too long raises
        // 20027 with this message and leaves the state at Stored. A null pointer is taken as an
        // empty text.
        assignText(m_name, name, "PatternRecordC::setName()\nString attribute 'm_name' has max size 'MAX_NAME_SIZE'\n",
                   kPatternSource, __LINE__);
    }
    ODM::d_Ref_AnyC getLink() const { return m_link; }
    // Refuses a link into another job with 20015 if this object belongs to one; a transient object
    // accepts it.
    void setLink(const ODM::d_Ref_AnyC& link) { assignReference(m_link, link, "", kPatternSource, __LINE__); }
    uint8_t getStatus() const { return m_status; }
    void modifyStatus(uint8_t set, uint8_t clear) { modifyStatusWord(m_status, set, clear); }

    // Lists the reference members of the class. A further one would have to be named here, in the
    // assignment's list and in the copy constructor.
    bool sync_references() override { return ODM::d_Ref_AnyC::sync_object_ids({&m_link}); }

private:
    ODM::WStringC<MAX_NAME_SIZE> m_name;
    ODM::d_Ref_AnyC m_link;
    uint8_t m_status = 0;
};

namespace {

// The least a handle can be: it passes the object to the base, after which the object's
// GetApiBase() returns this handle.
class PatternHandleC : public API::BaseC {
public:
    explicit PatternHandleC(API::ImplObjectC* impl) : API::BaseC(impl) {}
};

// Has the signature of a handle maker, so its address can be entered for any role and class. The
// caller owns the result.
API::BaseC* makePatternHandle(API::ImplObjectC* impl)
{
    return new PatternHandleC(impl);
}

class PatternTest : public TwoJobsFixture {
protected:
    // Makes only an identity in the first job; no record is stored under it.
    ODM::ObjectIdC storedId(uint32_t uniqueId) const
    {
        return ODM::ObjectIdC(m_database->get_database_ref(), PatternRecordC::c_classId, uniqueId);
    }
    ODM::d_Ref_AnyC otherJobLink() const
    {
        return ODM::d_Ref_AnyC(ODM::ObjectIdC(m_other->get_database_ref(), ODM::DCI_Application, 5));
    }
    ODM::d_Ref_AnyC sameJobLink() const { return ODM::d_Ref_AnyC(idOf(5)); }
};

std::u16string textOfLength(std::size_t length)
{
    return std::u16string(length, u'x');
}

} // namespace

// The lengths 16 and 17 lie on either side of the limit, 0 is the empty text, and 300 is far
// beyond it. Each case has its own record and transaction, so the state seen belongs to that case
// alone.
TEST_F(PatternTest, ATextSetterTakesItsLimitAndRefusesOneMore)
{
    struct CaseT {
        std::size_t length;
        unsigned long error;
    };
    for (const CaseT& c : {CaseT{0, 0}, CaseT{16, 0}, CaseT{17, 20027}, CaseT{300, 20027}}) {
        SCOPED_TRACE(c.length);
        PatternRecordC stored(storedId(7), u"old");
        ODM::d_TransactionC transaction;
        transaction.begin();
        const std::u16string text = textOfLength(c.length);
        std::string message;
        EXPECT_EQ(dbErrorOf([&] { stored.setName(text.c_str()); }, &message), c.error);
        if (c.error == 0) {
            EXPECT_EQ(std::u16string(stored.getName()), text);
            EXPECT_EQ(stored.get_state(), ODM::d_ObjectC::Modified);
        } else {
            EXPECT_NE(message.find("PatternRecordC::setName()\nString attribute 'm_name' has max size 'MAX_NAME_SIZE'"),
                      std::string::npos)
                << message;
            EXPECT_EQ(std::u16string(stored.getName()), u"old") << "the old value stays";
            EXPECT_EQ(stored.get_state(), ODM::d_ObjectC::Stored) << "not registered with the transaction";
        }
        // The transaction ends while the record on the stack is still alive, so it is finished
        // with the object before the destructor runs.
        transaction.abort();
    }
}

TEST_F(PatternTest, ANullTextIsEmpty)
{
    PatternRecordC transient;
    // Gives the record a text first, so that the empty result is the work of the null pointer and
    // not the initial value.
    transient.setName(u"abc");
    transient.setName(nullptr);
    EXPECT_EQ(std::u16string(transient.getName()), u"");
}

TEST_F(PatternTest, AReferenceIntoAnotherJobIsRefusedAndChangesNothing)
{
    PatternRecordC stored(storedId(7), u"old");
    ODM::d_TransactionC transaction;
    transaction.begin();
    // The refused link is tried first, while the record is still unchanged; after the accepted one
    // its state would be Modified either way.
    EXPECT_EQ(dbErrorOf([&] { stored.setLink(otherJobLink()); }), 20015u);
    EXPECT_TRUE(stored.getLink().is_null());
    EXPECT_EQ(stored.get_state(), ODM::d_ObjectC::Stored);

    stored.setLink(sameJobLink());
    EXPECT_EQ(stored.getLink(), sameJobLink());
    EXPECT_EQ(stored.get_state(), ODM::d_ObjectC::Modified);

    // A transient object may point anywhere: it belongs to no job yet.
    PatternRecordC transient;
    transient.setLink(otherJobLink());
    EXPECT_EQ(transient.getLink(), otherJobLink());
    transaction.abort();
}

TEST_F(PatternTest, ACopyInAnotherJobLosesItsReferenceIntoTheFirst)
{
    PatternRecordC source;
    source.setName(u"src");
    source.setLink(sameJobLink());
    source.modifyStatus(0x5, 0);

    ODM::d_TransactionC transaction;
    transaction.begin();
    // The placement arguments tie the new object to a job before the copy constructor runs, which
    // is what lets it judge the link.
    auto* copyElsewhere = new (m_other.get(), "PatternRecordC") PatternRecordC(source);
    auto* copyHere = new (m_database.get(), "PatternRecordC") PatternRecordC(source);
    const PatternRecordC transientCopy(source);

    EXPECT_TRUE(copyElsewhere->getLink().is_null()) << "points into another job";
    EXPECT_EQ(std::u16string(copyElsewhere->getName()), u"src");
    EXPECT_EQ(copyElsewhere->getStatus(), 0x5);
    EXPECT_EQ(copyHere->getLink(), sameJobLink());
    EXPECT_EQ(transientCopy.getLink(), sameJobLink());
    EXPECT_EQ(copyElsewhere->get_object_id().get_database_ref(), m_other->get_database_ref());
    EXPECT_EQ(copyElsewhere->get_state(), ODM::d_ObjectC::New);
    // The new objects go with the transaction.
    transaction.abort();
}

TEST_F(PatternTest, CloneOfAStoredObjectIsATransientNewCopy)
{
    PatternRecordC stored(storedId(7), u"name");
    // The raw pointer from clone() belongs to the caller. The copy takes the name but not the id
    // 7.
    std::unique_ptr<ODM::d_ObjectC> clone(stored.clone());
    auto* copy = dynamic_cast<PatternRecordC*>(clone.get());
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(copy->get_object_id().is_transient());
    EXPECT_EQ(copy->get_state(), ODM::d_ObjectC::New);
    EXPECT_EQ(std::u16string(copy->getName()), u"name");
    EXPECT_EQ(copy->get_object_id().get_class_id(), ODM::DCI_CodeGroup);
}

TEST_F(PatternTest, AssignmentToAStoredObjectMarksItAndRefusesAnotherJob)
{
    PatternRecordC stored(storedId(7), u"old");
    ODM::d_TransactionC transaction;
    transaction.begin();

    PatternRecordC foreign;
    foreign.setName(u"foreign");
    foreign.setLink(otherJobLink());
    // Comes before the accepted assignment, since only an untouched target can show that a refusal
    // leaves it Stored.
    EXPECT_EQ(dbErrorOf([&] { stored = foreign; }), 20015u);
    EXPECT_EQ(std::u16string(stored.getName()), u"old");
    EXPECT_TRUE(stored.getLink().is_null());
    EXPECT_EQ(stored.get_state(), ODM::d_ObjectC::Stored);

    PatternRecordC local;
    local.setName(u"new");
    local.setLink(sameJobLink());
    stored = local;
    EXPECT_EQ(std::u16string(stored.getName()), u"new");
    EXPECT_EQ(stored.get_state(), ODM::d_ObjectC::Modified) << "the change is written at commit";
    EXPECT_EQ(stored.get_object_id(), storedId(7)) << "the target keeps its identity";
    transaction.abort();
}

// First 0x0F is set; then 0x0F with 0x30 gives 0x3F, and clearing 0x03 leaves 0x3C. In the last
// call 0x01 is set, giving 0x3D, and cleared again, back to 0x3C.
TEST_F(PatternTest, ModifyStatusSetsThenClears)
{
    PatternRecordC stored(storedId(7), u"");
    ODM::d_TransactionC transaction;
    transaction.begin();
    stored.modifyStatus(0x0F, 0x00);
    stored.modifyStatus(0x30, 0x03);
    EXPECT_EQ(stored.getStatus(), 0x3C);
    stored.modifyStatus(0x01, 0x01);
    EXPECT_EQ(stored.getStatus(), 0x3C) << "a bit both set and cleared ends cleared";
    EXPECT_EQ(stored.get_state(), ODM::d_ObjectC::Modified);
    transaction.abort();
}

TEST(HandleFactories, EachRoleServesTheClassesOfItsTable)
{
    // The classes that have a filter list; for that role this set alone decides, not the range 1
    // to 31.
    const std::set<int32_t> filterable{2, 3, 5, 7, 15, 16, 18, 19, 20, 21, 25, 26, 27, 28, 29};
    struct RoleT {
        ODM::HandleRoleT role;
        API::BaseC* (*create)(int32_t, API::ImplObjectC*);
    };
    const RoleT roles[] = {
        {ODM::HandleRoleT::Reference, &ODM::CreateRefHandleByClassId},
        {ODM::HandleRoleT::Extent, &ODM::CreateExtentHandleByClassId},
        {ODM::HandleRoleT::Iterator, &ODM::CreateIteratorHandleByClassId},
        {ODM::HandleRoleT::SortCriterion, &ODM::CreateSortCriterionHandleByClassId},
        {ODM::HandleRoleT::FilterList, &ODM::CreateFilterListHandleByClassId},
        {ODM::HandleRoleT::Record, &ODM::CreateRecordHandleByClassId},
    };
    for (const RoleT& role : roles) {
        // Runs past the valid classes 1 to 31 at both ends, so that -1, 0, 32 and 33 are seen to
        // be refused and not used as an index.
        for (int32_t classId = -1; classId <= 33; ++classId) {
            SCOPED_TRACE(testing::Message() << "role " << int(role.role) << " class " << classId);
            bool served = classId >= 1 && classId <= 31;
            if (role.role == ODM::HandleRoleT::FilterList) {
                served = filterable.count(classId) != 0;
            } else if (role.role != ODM::HandleRoleT::Reference && role.role != ODM::HandleRoleT::Record) {
                // Extents, iterators and sort criteria leave out the classes 1 and 4, which
                // references and records do serve.
                served = served && classId != 1 && classId != 4;
            }
            // A family of the library may have entered its maker: it is put
            // back at the end.
            const ODM::HandleMakerT entered = ODM::getHandleMaker(role.role, classId);
            auto impl = std::make_unique<ODM::d_Ref_AnyC>();
            if (entered == nullptr) {
                EXPECT_EQ(role.create(classId, impl.get()), nullptr) << "no handle family has entered a maker";
            }
            // The return value tells whether the role has a place for the class; where it has
            // none, nothing is entered and create() goes on returning null.
            EXPECT_EQ(ODM::setHandleMaker(role.role, classId, &makePatternHandle), served);
            API::BaseC* handle = role.create(classId, impl.get());
            EXPECT_EQ(handle != nullptr, served);
            if (handle != nullptr) {
                EXPECT_EQ(impl->GetApiBase(), handle) << "the handle adopted the object";
                // Without this release the object would be deleted twice, by the handle and by the
                // unique_ptr. Where no handle was made, the unique_ptr frees it.
                impl.release();  // the handle owns it now
                delete handle;
            }
            // The checks since the old maker was read are all EXPECT, which do not leave the test,
            // so a failed one cannot skip this restoring step.
            EXPECT_EQ(ODM::setHandleMaker(role.role, classId, entered), served);
        }
    }
}

TEST_F(PatternTest, TypedReferencesKeepToTheirClass)
{
    const ODM::d_Ref_AnyC application(idOf(3));
    EXPECT_EQ(dbErrorOf([&] { ODM::d_RefC<PatternRecordC> typed(application); }), 20005u);
    ODM::d_RefC<PatternRecordC> typed;
    // A refused assignment leaves the reference null, which the checks below rely on.
    EXPECT_EQ(dbErrorOf([&] { typed = application; }), 20005u);
    EXPECT_TRUE(typed.is_null());
    // A null reference has no class to disagree with, so it converts to any typed one.
    EXPECT_TRUE(ODM::d_RefC<PatternRecordC>(ODM::d_Ref_AnyC()).is_null());
    EXPECT_EQ(typed.get(), nullptr) << "a null reference needs no transaction";
    EXPECT_EQ(dbErrorOf([&] { (void)typed.operator->(); }), 20014u);

    PatternRecordC transient;
    // Made from a pointer, the reference reaches its object directly: no transaction is open in
    // this test.
    const ODM::d_RefC<PatternRecordC> toTransient(&transient);
    EXPECT_EQ(toTransient.get(), &transient);
    EXPECT_EQ(toTransient->getName(), transient.getName());
}

TEST_F(PatternTest, ATypedReferenceMakesItsHandleOnce)
{
    // The class's own handle family may have entered its maker at load: it
    // is taken aside for the test and put back at the end.
    const ODM::HandleMakerT entered = ODM::getHandleMaker(ODM::HandleRoleT::Reference, PatternRecordC::c_classId);
    ASSERT_TRUE(ODM::setHandleMaker(ODM::HandleRoleT::Reference, PatternRecordC::c_classId, nullptr));
    ODM::d_RefC<PatternRecordC> typed;
    // The null answer is not remembered: once a maker is entered, the same reference does get a
    // handle, and later calls return that one.
    EXPECT_EQ(typed.GetApiBase(), nullptr) << "no maker entered";
    ASSERT_TRUE(ODM::setHandleMaker(ODM::HandleRoleT::Reference, PatternRecordC::c_classId, &makePatternHandle));
    API::BaseC* handle = typed.GetApiBase();
    EXPECT_NE(handle, nullptr);
    EXPECT_EQ(typed.GetApiBase(), handle);
    EXPECT_TRUE(ODM::setHandleMaker(ODM::HandleRoleT::Reference, PatternRecordC::c_classId, entered));
}

} // namespace OdmTest
