// The codes recorded in a job stored through their mappers: free codes,
// code instances (of abstract points, free codes and features) and their
// attribute values, committed by the object layer into a real job, selected
// through their extents in every order and by their owners, dumped by
// printDBG, and committed by a writer killed before each file-changing
// call.
#include "ODM_ST4MapperFixture.h"
#include "ODM_ST4RawRecords.h"
#include "ODM_ST4SweptJob.h"

#include "Api/ODM_DbError.h"
#include "ODB/Odb_Dbs/ODM_ClassMapperI.h"
#include "ODB/Odb_Ool/ODM_Application.h"
#include "ODB/Odb_Ool/ODM_ApplicationFilter.h"
#include "ODB/Odb_Ool/ODM_AbstractPoint.h"
#include "ODB/Odb_Ool/ODM_CodeAttributeDescriptor.h"
#include "ODB/Odb_Ool/ODM_CodeAttributeInstance.h"
#include "ODB/Odb_Ool/ODM_CodeAttributeParentFilters.h"
#include "ODB/Odb_Ool/ODM_CodeDescriptor.h"
#include "ODB/Odb_Ool/ODM_CodeInstParentFilter.h"
#include "ODB/Odb_Ool/ODM_CodeInstance.h"
#include "ODB/Odb_Ool/ODM_Connection.h"
#include "ODB/Odb_Ool/ODM_Feature.h"
#include "ODB/Odb_Ool/ODM_FreeCode.h"
#include "ODB/Odb_Ool/ODM_FreeCodeApplicationFilter.h"
#include "ODB/Odb_Ool/tests/ODM_LockTestSupport.h"
#include "ODB/Odb_Dbs/St4/ST4_Interface.h"
#include "ODB/Odb_Dbs/St4/ST4_Read.h"

#include <gtest/gtest.h>

#include "KillSweep.h"
#include "TestSupport.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <string>
#include <type_traits>
#include <vector>

// Named: the tests are compiled in batches that share anonymous namespaces.
namespace ST4CodeInstanceMapperTests {

using ODM::AbstractPointC;
using ODM::ApplicationC;
using ODM::CodeAttributeDescriptorC;
using ODM::CodeAttributeInstanceC;
using ODM::CodeDescriptorC;
using ODM::CodeInstanceC;
using ODM::FreeCodeC;
using ODM::SO_Ascending;
using ODM::SO_Descending;
using Ids = std::vector<std::uint32_t>;

// The applications made in these tests share one domain kind and differ in their name and number,
// so the domain never decides the order or the result of a selection.
constexpr auto kDomain = ApplicationC::ApplDomainKindT(2);

// printf into a string.
template <class... ArgsT>
std::string formatted(const char* format, ArgsT... args)
{
    // With a null buffer and size 0, snprintf writes nothing and returns the length the text would
    // have, without its terminator. The format "%3lu" with 7 gives 3.
    const int size = std::snprintf(nullptr, 0, format, args...);
    // One character more than the length, because the second call also writes the terminating
    // zero.
    std::string text(std::size_t(size) + 1, '\0');
    (void)std::snprintf(text.data(), text.size(), format, args...);  // sized just above
    // Cuts the terminator off again; left in, it would make the string unequal to captured output
    // of the same text.
    text.resize(std::size_t(size));
    return text;
}

// Each commit helper makes its objects in a transaction of its own and returns their unique ids in
// the order the lambda listed them. The ids, not the object pointers, are carried into later
// steps, where refTo and load turn them back into references and objects. The new... helpers only
// make an object in the running transaction; their caller commits it.
class ST4CodeInstanceMapperTest : public OdmTest::ST4MapperFixture {
protected:
    // Applications A0 and A1 and free codes (application index or -1 for
    // none, time stamp); the unique ids of the applications, then of the
    // free codes.
    struct FreeCodeT {
        int application;
        double timeStamp;
    };
    struct FreeCodesT {
        // Both lists keep the order of creation: freeCodes[i] is the id of the i-th code asked
        // for, and applications[0] and [1] are A0 and A1.
        Ids applications, freeCodes;
    };
    // Takes two commits, applications first, because a free code names its creator by a unique id
    // that must already be known when the reference is built.
    FreeCodesT commitFreeCodes(const std::vector<FreeCodeT>& codes)
    {
        FreeCodesT made;
        made.applications = commit([&] {
            return std::vector<ODM::d_ObjectC*>{new (m_database.get(), "ApplicationC") ApplicationC(u"A0", kDomain, 15000),
                                                new (m_database.get(), "ApplicationC") ApplicationC(u"A1", kDomain, 15001)};
        });
        made.freeCodes = commit([&] {
            std::vector<ODM::d_ObjectC*> objects;
            for (const FreeCodeT& code : codes) {
                auto* freeCode = new (m_database.get(), "FreeCodeC") FreeCodeC();
                freeCode->setTimeStamp(code.timeStamp);
                // A negative index leaves the creator application unset, which gives a free code
                // whose application reads back as a null reference.
                if (code.application >= 0) {
                    freeCode->setCreatorApplication(
                        refTo<ApplicationC>(made.applications[std::size_t(code.application)]));
                }
                objects.push_back(freeCode);
            }
            return objects;
        });
        return made;
    }

    // Code descriptors "C0", "C1", ...: the record layer keeps one code
    // instance of a code per owner. Their unique ids.
    Ids commitCodes(int count)
    {
        // The names have to differ, since the tests hang several code instances on one owner and
        // each of them then needs a code of its own.
        return commit([&] {
            std::vector<ODM::d_ObjectC*> made;
            for (int i = 0; i < count; ++i) {
                // The name carries a single digit, so count must not exceed 10: i = 3 gives "C3"
                // and i = 9 gives "C9".
                const std::u16string name = u"C" + std::u16string(1, char16_t(u'0' + i));
                made.push_back(new (m_database.get(), "CodeDescriptorC") CodeDescriptorC(name.c_str()));
            }
            return made;
        });
    }

    // Attribute descriptors "A0", "A1", ... of the code descriptor: the
    // record layer keeps one value of an attribute per code instance.
    Ids commitAttributeDescriptors(std::uint32_t descriptor, int count)
    {
        return commit([&] {
            std::vector<ODM::d_ObjectC*> made;
            for (int i = 0; i < count; ++i) {
                // Same one-digit naming as for the codes, so at most 10 attributes for each call.
                const std::u16string name = u"A" + std::u16string(1, char16_t(u'0' + i));
                auto* attribute = new (m_database.get(), "CodeAttributeDescriptorC") CodeAttributeDescriptorC(name.c_str());
                attribute->setCodeDescriptor(refTo<CodeDescriptorC>(descriptor));
                made.push_back(attribute);
            }
            return made;
        });
    }

    // A new attribute value of `descriptor` for `instance`.
    CodeAttributeInstanceC* newAttribute(std::uint32_t instance, std::uint32_t descriptor, const ODM::VariantC& value)
    {
        // The code instance and the descriptor are named by unique id, so both must have been
        // stored by an earlier commit. The value itself is stored when the caller's transaction
        // commits.
        auto* attribute = new (m_database.get(), "CodeAttributeInstanceC") CodeAttributeInstanceC();
        attribute->setCodeInstance(refTo<CodeInstanceC>(instance));
        attribute->setCodeAttributeDescriptor(refTo<CodeAttributeDescriptorC>(descriptor));
        attribute->setAttributeValue(value);
        return attribute;
    }

    // A new code instance of `descriptor` owned by `owner` of `ownerType`.
    CodeInstanceC* newCodeInstance(std::uint32_t descriptor, const ODM::d_Ref_AnyC& owner, std::int32_t ownerType,
                                   double editTime = 0.0)
    {
        auto* instance = new (m_database.get(), "CodeInstanceC") CodeInstanceC();
        instance->setDescriptor(refTo<CodeDescriptorC>(descriptor));
        // The owner's type goes in beside the reference, because the record keeps a type and a
        // number as two fields. The caller must pass the type that fits the class of the
        // reference.
        instance->setOwner(owner, ownerType);
        instance->setLastEditTime(editTime);
        return instance;
    }

    // The stored record of a code instance.
    ST4_CODE_INSTANCE storedCodeInstance(std::uint32_t uniqueId)
    {
        // Reads the record directly, past the object layer, so a test sees the owner number that
        // was really written and not what an object in memory says. The number set here is the key
        // the search looks for.
        ST4_CODE_INSTANCE record{};
        record.ulCodeInstNum = uniqueId;
        ST4_ITERATORSTATE state{};
        // An EXPECT and not an ASSERT, because a function that returns a value cannot use the
        // latter. When nothing is found the test is marked failed and the caller still gets a
        // record.
        EXPECT_EQ(ST4_OK, ST4_Find(handle(), record, state, ST4_KEY_CODEINST_NUMBER, ST4_COMP_EQUAL, 0));
        return record;
    }
};

TEST_F(ST4CodeInstanceMapperTest, FreeCodesSelectInEveryOrder)
{
    // The largest finite double, used as a time stamp to put a record at the very end of the time
    // order.
    constexpr double kLatest = std::numeric_limits<double>::max();
    // The time stamps and applications are deliberately out of step with the order of creation, so
    // that each of the three keys gives a different sequence and none can pass for another.
    const FreeCodesT made = commitFreeCodes({{1, 5.0}, {0, 3.0}, {0, -1.0}, {-1, 4.0}, {1, kLatest}});
    const Ids& f = made.freeCodes;
    begin();
    // Key 0 is the unique id, and ids rise in the order of creation, so the result equals the list
    // as it was committed.
    EXPECT_EQ(f, selected<FreeCodeC>(nullptr, SO_Ascending, 0));
    EXPECT_EQ((Ids{f[4], f[3], f[2], f[1], f[0]}), selected<FreeCodeC>(nullptr, SO_Descending, 0));
    // Key 1 is the time stamp: -1, 3, 4, 5 and the largest double belong to f[2], f[1], f[3], f[0]
    // and f[4]. The negative stamp must sort before the positive ones.
    EXPECT_EQ((Ids{f[2], f[1], f[3], f[0], f[4]}), selected<FreeCodeC>(nullptr, SO_Ascending, 1));
    // By application (none first), then time stamp.
    EXPECT_EQ((Ids{f[3], f[2], f[1], f[0], f[4]}), selected<FreeCodeC>(nullptr, SO_Ascending, 2));
    EXPECT_EQ(5u, ODM::d_ExtentC<FreeCodeC>(m_database.get(), false).cardinality());

    // Read back: a free code without application has a null reference.
    EXPECT_TRUE(load<FreeCodeC>(f[3])->getCreatorApplication().is_null());
    EXPECT_EQ(4.0, load<FreeCodeC>(f[3])->getTimeStamp());
    // f[4] was made with application index 1, so the reference must lead back to A1.
    EXPECT_EQ(made.applications[1], load<FreeCodeC>(f[4])->getCreatorApplication().get_object_id().get_unique_id());
}

TEST_F(ST4CodeInstanceMapperTest, AnApplicationFilterYieldsItsFreeCodesByTimeStampInBothDirections)
{
    constexpr double kLatest = std::numeric_limits<double>::max();
    // The sixth code gives A0 the stamps 3, -1 and 2, which in time order are f[2], f[5], f[1].
    // This differs from their order of creation, so a selection that merely followed the ids would
    // fail.
    const FreeCodesT made = commitFreeCodes({{1, 5.0}, {0, 3.0}, {0, -1.0}, {-1, 4.0}, {1, kLatest}, {0, 2.0}});
    const Ids& f = made.freeCodes;
    begin();
    // Only the ascending result is written down; the descending one is expected to be its exact
    // reverse. The key is the order in which the extent is read while the filter applies.
    struct CaseT {
        const char* name;
        int application;
        std::int32_t key;
        Ids ascending;
    };
    const CaseT cases[] = {
        // Stamped before the epoch, and the application's codes only.
        {"first application", 0, 0, {f[2], f[5], f[1]}},
        // The application with the greatest key: its last code is the very
        // last record, stamped with the largest finite time.
        {"last application", 1, 0, {f[0], f[4]}},
        {"in application order", 0, 2, {f[2], f[5], f[1]}},
        // In time stamp order the whole extent is tested.
        {"in time order", 1, 1, {f[0], f[4]}},
    };
    // Each filter runs in both directions, since the start and the end of an application's range
    // are reached differently when reading backwards.
    for (const CaseT& c : cases) {
        SCOPED_TRACE(c.name);
        const ODM::FreeCodeApplicationFilterC filter(refTo<ApplicationC>(made.applications[std::size_t(c.application)]));
        EXPECT_EQ(c.ascending, selected<FreeCodeC>(&filter, SO_Ascending, c.key));
        EXPECT_EQ(Ids(c.ascending.rbegin(), c.ascending.rend()), selected<FreeCodeC>(&filter, SO_Descending, c.key));
    }
    // An application without free codes, and a filter of another class.
    const std::uint32_t idle = commit([&] {
        // No free code names A2, so its filter has to give an empty result both ways instead of
        // running on into the records of a neighbouring application.
        return std::vector<ODM::d_ObjectC*>{new (m_database.get(), "ApplicationC") ApplicationC(u"A2", kDomain, 15002)};
    })[0];
    begin();
    const ODM::FreeCodeApplicationFilterC ofIdle(refTo<ApplicationC>(idle));
    EXPECT_TRUE(selected<FreeCodeC>(&ofIdle, SO_Ascending).empty());
    EXPECT_TRUE(selected<FreeCodeC>(&ofIdle, SO_Descending).empty());
    const ODM::ApplTypeFilterC notForFreeCodes(15000, false);
    // A filter meant for applications is refused with error 20005 when given to the extent of free
    // codes; it is not silently taken as matching everything or nothing.
    EXPECT_EQ(20005u, OdmTest::dbErrorOf([&] { (void)selected<FreeCodeC>(&notForFreeCodes, SO_Ascending); }));
}

TEST_F(ST4CodeInstanceMapperTest, APointAndAFreeCodeOfOneUniqueIdEachListOnlyTheirOwnCodeInstances)
{
    // The number the database gave to a free code is reused for the abstract point on the next
    // line. With equal owner numbers, only the owner type can keep the two lists of code instances
    // apart.
    const std::uint32_t shared = commitFreeCodes({{0, 1.0}}).freeCodes[0];
    OdmTest::addRawAbstractPoint(handle(), shared, "P");
    const Ids descriptors = commitCodes(6);
    const ODM::d_Ref_AnyC point = refTo<AbstractPointC>(shared);
    const ODM::d_Ref_AnyC freeCode = refTo<FreeCodeC>(shared);
    const Ids made = commit([&] {
        std::vector<ODM::d_ObjectC*> instances;
        for (std::size_t i = 0; i < descriptors.size(); ++i) {
            // The owners alternate, so the point gets made[0], made[2] and made[4] and the free
            // code made[1], made[3] and made[5]. A filter that looked at the number alone would
            // return all six.
            instances.push_back(i % 2 == 0
                                    ? newCodeInstance(descriptors[i], point, CodeInstanceC::COT_AbstractPoint)
                                    : newCodeInstance(descriptors[i], freeCode, CodeInstanceC::COT_FreeCode));
        }
        return instances;
    });
    begin();
    struct CaseT {
        const char* owner;
        ODM::d_Ref_AnyC reference;
        std::int32_t ownerType;
        Ids codes;
    };
    // The feature case uses the same number with a type that no code instance here has, so its
    // list must be empty even though the number matches.
    const CaseT cases[] = {
        {"point", point, CodeInstanceC::COT_AbstractPoint, {made[0], made[2], made[4]}},
        // The owner with the greatest key: its last code is the very last record.
        {"free code", freeCode, CodeInstanceC::COT_FreeCode, {made[1], made[3], made[5]}},
        {"feature", refTo<ODM::FeatureC>(shared), CodeInstanceC::COT_Feature, {}},
    };
    for (const CaseT& c : cases) {
        SCOPED_TRACE(c.owner);
        const ODM::CodeInstParentFilterC filter(c.reference, c.ownerType);
        EXPECT_EQ(c.codes, selected<CodeInstanceC>(&filter, SO_Ascending));
        EXPECT_EQ(Ids(c.codes.rbegin(), c.codes.rend()), selected<CodeInstanceC>(&filter, SO_Descending));
        // The owner filter must give the same list when the extent is read in owner order, key 2,
        // as in the default order.
        EXPECT_EQ(c.codes, selected<CodeInstanceC>(&filter, SO_Ascending, 2));
    }
    // Every code instance in each order; by owner the point's come first.
    EXPECT_EQ(made, selected<CodeInstanceC>(nullptr, SO_Ascending));
    EXPECT_EQ((Ids{made[0], made[2], made[4], made[1], made[3], made[5]}),
              selected<CodeInstanceC>(nullptr, SO_Ascending, 2));
    // For key 1 only the number of instances is checked, not their sequence.
    EXPECT_EQ(made.size(), selected<CodeInstanceC>(nullptr, SO_Ascending, 1).size());
    EXPECT_EQ(made.size(), ODM::d_ExtentC<CodeInstanceC>(m_database.get(), false).cardinality());
    const CodeInstanceC* loaded = load<CodeInstanceC>(made[1]);
    EXPECT_EQ(CodeInstanceC::COT_FreeCode, loaded->getOwnerType());
    // The class of the owner reference has to be derived from the stored owner type, because the
    // record holds a bare number beside it.
    EXPECT_EQ(ODM::DCI_FreeCode, loaded->getOwner().get_object_id().get_class_id());
    EXPECT_EQ(descriptors[1], loaded->getDescriptor().get_object_id().get_unique_id());
}

TEST_F(ST4CodeInstanceMapperTest, ACodeInstanceOfARenumberedAbstractPointIsWrittenWithTheNewId)
{
    const Ids descriptors = commitCodes(3);
    // The point's old and new numbers are fixed by hand, which is why the records are added raw. A
    // free code also gets the old number, to show that an equal number of another class is left
    // alone.
    constexpr std::uint32_t kOld = 1005;
    constexpr std::uint32_t kNew = 1009;
    OdmTest::addRawAbstractPoint(handle(), kOld, "Old");
    OdmTest::addRawAbstractPoint(handle(), kNew, "New");
    OdmTest::addRawFreeCode(handle(), kOld);
    // Stored before the point was renumbered: rewritten by an update.
    const Ids before = commit([&] {
        // Uses descriptors[0], while the cases below use descriptors[1]. After renumbering, this
        // instance and the first case's instance both belong to point kNew, which may hold only
        // one instance of each code.
        return std::vector<ODM::d_ObjectC*>{
            newCodeInstance(descriptors[0], refTo<AbstractPointC>(kOld), CodeInstanceC::COT_AbstractPoint)};
    });
    // From here on a code instance written with abstract point 1005 as its owner must be stored
    // with 1009. The instance committed above still holds 1005.
    storage().getAbstractPointRenumbering()[kOld] = kNew;
    struct CaseT {
        const char* name;
        ODM::DomainClassIDEnumT ownerClass;
        std::int32_t ownerType;
        std::uint32_t stored;
    };
    const CaseT cases[] = {
        {"a point's code", ODM::DCI_AbstractPoint, CodeInstanceC::COT_AbstractPoint, kNew},
        // Only abstract points are renumbered.
        {"a free code's code", ODM::DCI_FreeCode, CodeInstanceC::COT_FreeCode, kOld},
    };
    for (const CaseT& c : cases) {
        SCOPED_TRACE(c.name);
        begin();
        // The object id is put together by hand because the owner's class changes from case to
        // case, whereas refTo needs it at compile time.
        CodeInstanceC* instance =
            newCodeInstance(descriptors[1], ODM::d_Ref_AnyC(ODM::ObjectIdC(m_database->get_database_ref(), c.ownerClass, kOld)),
                            c.ownerType);
        // A checkpoint writes the new instance but keeps the transaction open, so the same object
        // can still be asked for its owner afterwards.
        m_transaction->checkpoint();
        EXPECT_EQ(c.stored, storedCodeInstance(instance->get_unique_id()).ulOwnerNum);
        // The object in memory must follow the record: for the point's code its owner is now 1009,
        // for the free code's it stays 1005.
        EXPECT_EQ(ODM::ObjectIdC(m_database->get_database_ref(), c.ownerClass, c.stored),
                  instance->getOwner().get_object_id());
        EXPECT_EQ(c.ownerType, instance->getOwnerType());
        m_transaction->commit();
    }
    begin();
    // Only the edit time is changed. That is enough to have the record written again, and the
    // owner number must be translated on the way although nobody touched the owner.
    load<CodeInstanceC>(before[0])->setLastEditTime(7.0);
    m_transaction->commit();
    begin();
    EXPECT_EQ(kNew, storedCodeInstance(before[0]).ulOwnerNum);
    const CodeInstanceC* updated = load<CodeInstanceC>(before[0]);
    EXPECT_EQ(ODM::ObjectIdC(m_database->get_database_ref(), ODM::DCI_AbstractPoint, kNew),
              updated->getOwner().get_object_id());
    EXPECT_EQ(CodeInstanceC::COT_AbstractPoint, updated->getOwnerType());
    EXPECT_EQ(7.0, updated->getLastEditTime());
}

TEST_F(ST4CodeInstanceMapperTest, AStoredOwnerTypeOfNoClassReadsAsNoOwner)
{
    const std::uint32_t descriptor = commitCodes(1)[0];
    ST4_CODE_INSTANCE record{};
    // Fills in the unique number of the new record, which the load below uses to find it.
    ASSERT_EQ(ST4_OK, ST4_GetPrimaryKey(handle(), record));
    // Written through the record layer, since the point is a stored type for which there is no
    // owner class.
    record.ucOwnerType = 5;
    record.ulOwnerNum = 77;
    record.ulCodeDescrNum = descriptor;
    ASSERT_EQ(ST4_OK, ST4_Add(handle(), record));
    begin();
    const CodeInstanceC* loaded = load<CodeInstanceC>(record.ulCodeInstNum);
    // The instance must still load: its type becomes none, its owner a null reference, and the
    // stored number 77 does not show. The descriptor is read as usual.
    EXPECT_EQ(CodeInstanceC::COT_None, loaded->getOwnerType());
    EXPECT_TRUE(loaded->getOwner().is_null());
    EXPECT_EQ(descriptor, loaded->getDescriptor().get_object_id().get_unique_id());
}

TEST_F(ST4CodeInstanceMapperTest, AttributeValuesFollowTheirCodeInstanceWhichCannotGoWhileTheyAreThere)
{
    const Ids descriptors = commitCodes(2);
    const Ids attributeDescriptors = commitAttributeDescriptors(descriptors[0], 2);
    const std::uint32_t owner = commitFreeCodes({{0, 1.0}}).freeCodes[0];
    // Two code instances with one owner, so they need two different codes. The first will hold two
    // attribute values and the second one.
    const Ids codes = commit([&] {
        return std::vector<ODM::d_ObjectC*>{
            newCodeInstance(descriptors[0], refTo<FreeCodeC>(owner), CodeInstanceC::COT_FreeCode),
            newCodeInstance(descriptors[1], refTo<FreeCodeC>(owner), CodeInstanceC::COT_FreeCode)};
    });
    // An empty value, a number and a text, in the order of the attributes made below, so that
    // values[i] can be compared with attributes[i].
    const std::vector<ODM::VariantC> values = {ODM::VariantC(), ODM::VariantC(ODM::VariantC::VT_Double, 2.5),
                                               ODM::VariantC(u"Birch", ODM::VariantC::kUpToTerminator)};
    const Ids attributes = commit([&] {
        return std::vector<ODM::d_ObjectC*>{newAttribute(codes[0], attributeDescriptors[0], values[0]),
                                            newAttribute(codes[1], attributeDescriptors[0], values[1]),
                                            newAttribute(codes[0], attributeDescriptors[1], values[2])};
    });
    // Reopening before the checks makes the values come from the stored job and not from objects
    // left over from the commits.
    reopen();
    begin();
    const ODM::CodeAttributeInstanceParentFilterC ofFirst(refTo<CodeInstanceC>(codes[0]));
    // The first and third values belong to codes[0]; the second lies between them by id and must
    // be passed over.
    EXPECT_EQ((Ids{attributes[0], attributes[2]}), selected<CodeAttributeInstanceC>(&ofFirst, SO_Ascending));
    EXPECT_EQ((Ids{attributes[2], attributes[0]}), selected<CodeAttributeInstanceC>(&ofFirst, SO_Descending));
    const ODM::CodeAttributeInstanceParentFilterC ofSecond(refTo<CodeInstanceC>(codes[1]));
    EXPECT_EQ((Ids{attributes[1]}), selected<CodeAttributeInstanceC>(&ofSecond, SO_Descending));
    // Key 1 sorts by code instance first: both values of codes[0], then the one of codes[1],
    // although attributes[1] has a smaller id than attributes[2].
    EXPECT_EQ((Ids{attributes[0], attributes[2], attributes[1]}),
              selected<CodeAttributeInstanceC>(nullptr, SO_Ascending, 1));
    EXPECT_EQ(3u, ODM::d_ExtentC<CodeAttributeInstanceC>(m_database.get(), false).cardinality());
    for (std::size_t i = 0; i < values.size(); ++i) {
        SCOPED_TRACE(i);
        const CodeAttributeInstanceC* loaded = load<CodeAttributeInstanceC>(attributes[i]);
        // Empty values compare unequal: their types are compared instead.
        const ODM::VariantC value = loaded->getAttributeValue();
        EXPECT_EQ(values[i].getValueType(), value.getValueType());
        EXPECT_TRUE(values[i].getValueType() == ODM::VariantC::VT_None || value == values[i]);
        // The third value was made for the second attribute descriptor, the other two for the
        // first.
        EXPECT_EQ(attributeDescriptors[i == 2 ? 1 : 0],
                  loaded->getCodeAttributeDescriptor().get_object_id().get_unique_id());
    }
    // An empty value is stored without a part.
    ST4_ATTRIB_INSTANCE record{};
    record.ulAttrInstNum = attributes[0];
    ST4_ITERATORSTATE state{};
    ASSERT_EQ(ST4_OK, ST4_Find(handle(), record, state, ST4_KEY_ATTRINST_NUMBER, ST4_COMP_EQUAL, 0));
    // Checked in the record itself, because the object layer would show an empty value either way.
    EXPECT_EQ(0u, record.usBlobLen);
    EXPECT_EQ(nullptr, record.pBlob);
    m_transaction->commit();

    // The code instance with values stays; the one without goes.
    begin();
    // The deletion is accepted here and refused only when the transaction commits, so the error is
    // expected from the commit.
    refTo<CodeInstanceC>(codes[0]).delete_object();
    std::string text;
    // The commit reports 10005, while the reason, error 40005, is found only in the message text;
    // both are checked.
    EXPECT_EQ(10005u, OdmTest::dbErrorOf([&] { m_transaction->commit(); }, &text));
    EXPECT_TRUE(OdmTest::carriesTextOf(text, 40005u)) << text;
    // The transaction whose commit failed is discarded before another one begins. After that both
    // code instances must still be there.
    m_transaction.reset();
    begin();
    EXPECT_EQ(codes, selected<CodeInstanceC>(nullptr, SO_Ascending));
    // The value goes in the same transaction and ahead of its code instance, so nothing hangs on
    // codes[1] any more when the commit removes it.
    refTo<CodeAttributeInstanceC>(attributes[1]).delete_object();
    refTo<CodeInstanceC>(codes[1]).delete_object();
    m_transaction->commit();
    begin();
    EXPECT_EQ(Ids{codes[0]}, selected<CodeInstanceC>(nullptr, SO_Ascending));
}

TEST_F(ST4CodeInstanceMapperTest, PrintDbgTablesEqualTheirFormatsThroughPrintf)
{
    // One free code with an application and one without: the table shows the missing application
    // as 0. The fractions are exact in binary, so no rounding enters the comparison.
    const FreeCodesT made = commitFreeCodes({{1, 5.25}, {-1, -3.5}});
    const Ids& f = made.freeCodes;
    const std::uint32_t descriptor = commitCodes(1)[0];
    const std::uint32_t attributeDescriptor = commitAttributeDescriptors(descriptor, 1)[0];
    const Ids codes = commit([&] {
        CodeInstanceC* instance =
            newCodeInstance(descriptor, refTo<FreeCodeC>(f[0]), CodeInstanceC::COT_FreeCode, 12.125);
        // The status is printed in decimal, so 0x81 appears as 129 in the flag column.
        instance->modifyCodeInstStatus(0x81, 0);
        return std::vector<ODM::d_ObjectC*>{instance};
    });
    const Ids attributes = commit([&] {
        return std::vector<ODM::d_ObjectC*>{
            newAttribute(codes[0], attributeDescriptor, ODM::VariantC(ODM::VariantC::VT_Long, 4))};
    });
    // The formats use %lu, and an argument passed through printf must have exactly that type; a
    // 32-bit id is not an unsigned long on every platform.
    const auto id = [](std::uint32_t uniqueId) { return static_cast<unsigned long>(uniqueId); };
    const std::string dashes = std::string(74, '-') + "\n";
    struct CaseT {
        ODM::DomainClassIDEnumT classId;
        std::string table;
    };
    // Each table is a heading, a line of dashes, one row for each record and the dashes again.
    // With %4.4f the time 5.25 is printed as 5.2500, and with %5.5f the edit time 12.125 as
    // 12.12500. The owner type of a free code is printed as 2.
    const CaseT cases[] = {
        {ODM::DCI_FreeCode, ">>>>>> STORED FREE CODES >>>>>\n\n FCNum | AplNum  | Time \n" + dashes +
                                formatted("  %3lu  |  %2lu   | %4.4f  \n", id(f[0]), id(made.applications[1]), 5.25) +
                                formatted("  %3lu  |  %2lu   | %4.4f  \n", id(f[1]), 0ul, -3.5) + dashes},
        {ODM::DCI_CodeInstance,
         ">>>>>> STORED CODE INSTANCES >>>>>\n\nCInstNum | CInstOType | CInstONum | CInstDescrNum | CInstFlag | "
         "CIEditTime\n" +
             dashes +
             formatted("  %4lu   |  %7lu   |  %8lu |  %12lu | %9lu |%5.5f   \n", id(codes[0]), 2ul, id(f[0]),
                       id(descriptor), 0x81ul, 12.125) +
             dashes},
        {ODM::DCI_CodeAttributeInstance,
         ">>>>>> STORED CODE ATTRIBUTE INSTANCES >>>>>\n\nAInNum | ADeNum | CInNum | \n" + dashes +
             formatted("  %2lu   |   %2lu   |  %2lu   \n", id(attributes[0]), id(attributeDescriptor), id(codes[0])) +
             dashes},
        // Ellipsoids are not dumped.
        {ODM::DCI_Ellipsoid, ""},
    };
    for (const CaseT& c : cases) {
        SCOPED_TRACE(c.classId);
        // Capturing has to start before the mapper prints, and fetching the text ends it, so each
        // case captures only its own table.
        testing::internal::CaptureStdout();
        storage().createClassMapper(c.classId)->printDBG();
        EXPECT_EQ(c.table, testing::internal::GetCapturedStdout());
    }
}

// The writer: commits kKilledCodes free codes, one per transaction, each
// with a code instance of the code descriptor `code` (edit time n) and its
// value n of the attribute descriptor `attribute`; then closes the job.
constexpr int kKilledCodes = 4;
// The tag under which the writer notes each commit that returned; the check asks for the last
// number noted under it.
constexpr std::int32_t kCodesCommitted = 1;

// The two ids must come from the job that makeJob has just built, since the references are made
// from the numbers without looking the descriptors up first.
void writeKilledCodes(const std::string& work, std::uint32_t code, std::uint32_t attribute)
{
    OdmTest::ST4SweptJobC swept(work);
    swept.open();
    ODM::d_DatabaseC& database = swept.database();
    const ODM::DatabaseRefC job = database.get_database_ref();
    // The same n goes into the time stamp, the edit time and the value, so the check can tell from
    // any one record which commit it came from.
    for (int n = 1; n <= kKilledCodes; ++n) {
        ODM::d_TransactionC transaction;
        transaction.begin();
        auto* freeCode = new (&database, "FreeCodeC") FreeCodeC();
        freeCode->setTimeStamp(n);
        auto* instance = new (&database, "CodeInstanceC") CodeInstanceC();
        instance->setDescriptor(ODM::d_RefC<CodeDescriptorC>(ODM::ObjectIdC(job, ODM::DCI_CodeDescriptor, code)));
        // The free code is named through its object, since it was made in this same transaction;
        // the code instance is named by its value in the same way below.
        instance->setOwner(ODM::d_RefC<FreeCodeC>(freeCode));
        instance->setLastEditTime(n);
        auto* value = new (&database, "CodeAttributeInstanceC") CodeAttributeInstanceC();
        value->setCodeInstance(ODM::d_RefC<CodeInstanceC>(instance));
        value->setCodeAttributeDescriptor(
            ODM::d_RefC<CodeAttributeDescriptorC>(ODM::ObjectIdC(job, ODM::DCI_CodeAttributeDescriptor, attribute)));
        value->setAttributeValue(ODM::VariantC(ODM::VariantC::VT_Long, n));
        transaction.commit();
        // Noted only after the commit has returned. A commit cut short may have stored everything
        // and still not be noted, which is why the check allows one free code more than the last
        // number.
        TestSupport::KillSweep::note(kCodesCommitted, n);
    }
    database.close();
}

TEST(ST4CodeInstanceKilledWriterTest, EachFreeCodeReadsWithItsCodeAndValueOrIsAbsent)
{
    TestSupport::TempDir dir("st4codekill");
    const std::string work = (dir / "work").string();
    // makeJob fills both ids. The writer and the check capture them by reference, so makeJob has
    // to run before either.
    std::uint32_t code = 0;
    std::uint32_t attribute = 0;
    // A job with the code list the writer uses.
    const auto makeJob = [&] {
        // Clears what an earlier run left behind, so every run starts from a newly created job.
        std::filesystem::remove_all(work);
        OdmTest::ST4SweptJobC swept(work);
        swept.connection().createDatabase("Job");
        swept.open();
        ODM::d_DatabaseC& database = swept.database();
        ODM::d_TransactionC transaction;
        transaction.begin();
        auto* descriptor = new (&database, "CodeDescriptorC") CodeDescriptorC(u"Tree");
        auto* height = new (&database, "CodeAttributeDescriptorC") CodeAttributeDescriptorC(u"Height");
        height->setCodeDescriptor(ODM::d_RefC<CodeDescriptorC>(descriptor));
        // The checkpoint gives the two objects their unique ids while the transaction is still
        // open, so the ids can be read before the commit ends it.
        transaction.checkpoint();
        code = descriptor->get_unique_id();
        attribute = height->get_unique_id();
        transaction.commit();
        // The job is closed here because the writer opens it again for itself.
        database.close();
    };
    const auto check = [&](const TestSupport::KillSweep::Run& run) {
        return OdmTest::checkSweptJob(work, run, [&](ODM::d_DatabaseC& database) {
            const auto committed = static_cast<int>(run.last(kCodesCommitted));
            // A commit cut short may leave some of its records; each record
            // there reads whole, and a free code of a commit that returned has
            // its code instance and its value.
            std::vector<int> found;
            std::size_t codesFound = 0;
            std::size_t valuesFound = 0;
            for (FreeCodeC* freeCode : OdmTest::selectAll<FreeCodeC>(database, nullptr)) {
                // The time stamp is the number of the commit, which tells whether that commit had
                // returned before the kill.
                const int n = static_cast<int>(freeCode->getTimeStamp());
                found.push_back(n);
                const ODM::CodeInstParentFilterC ofFreeCode(ODM::d_Ref_AnyC(freeCode->get_object_id()),
                                                            CodeInstanceC::COT_FreeCode);
                const std::vector<CodeInstanceC*> codes = OdmTest::selectAll<CodeInstanceC>(database, &ofFreeCode);
                // For a commit that returned, exactly one code instance is required. For the one
                // cut short the size is compared with itself and passes, and the next line still
                // limits it to one. With 2 commits noted, free code 3 may have none or one.
                EXPECT_EQ(n <= committed ? 1u : codes.size(), codes.size()) << "free code " << n;
                EXPECT_GE(1u, codes.size()) << "free code " << n;
                codesFound += codes.size();
                for (const CodeInstanceC* instance : codes) {
                    EXPECT_EQ(double(n), instance->getLastEditTime());
                    EXPECT_EQ(code, instance->getDescriptor().get_object_id().get_unique_id());
                    const ODM::CodeAttributeInstanceParentFilterC ofCode(ODM::d_RefC<CodeInstanceC>(instance->get_object_id()));
                    const std::vector<CodeAttributeInstanceC*> values =
                        OdmTest::selectAll<CodeAttributeInstanceC>(database, &ofCode);
                    // The same rule for the value: exactly one when the commit returned, otherwise
                    // none or one.
                    EXPECT_EQ(n <= committed ? 1u : values.size(), values.size()) << "free code " << n;
                    EXPECT_GE(1u, values.size()) << "free code " << n;
                    valuesFound += values.size();
                    for (const CodeAttributeInstanceC* value : values) {
                        EXPECT_EQ(n, value->getAttributeValue().getLongVal());
                        EXPECT_EQ(attribute, value->getCodeAttributeDescriptor().get_object_id().get_unique_id());
                    }
                }
            }
            // No code instance or value without its free code.
            EXPECT_EQ(codesFound, OdmTest::selectAll<CodeInstanceC>(database, nullptr).size());
            // The totals counted through the owners must equal the whole extents. A record whose
            // owner is not there would be in the extent but in no owner's list.
            EXPECT_EQ(valuesFound, OdmTest::selectAll<CodeAttributeInstanceC>(database, nullptr).size());
            // Every commit that returned, and at most the one cut short.
            EXPECT_GE(int(found.size()), committed);
            // With 2 commits noted, 2 or 3 free codes may be there. With all 4 noted, as when the
            // kill falls in closing the job, the minimum keeps the limit at 4 instead of 5.
            EXPECT_LE(int(found.size()), std::min(committed + 1, kKilledCodes));
            // The free codes found must be 1, 2, 3 and so on without a gap, so a later commit
            // cannot be there while an earlier one is missing.
            for (std::size_t i = 0; i < found.size(); ++i) {
                EXPECT_EQ(int(i + 1), found[i]);
            }
        });
    };
    // The writer's lambda reads code and attribute when it is called, not when the sweep is set
    // up, and so gets the ids that makeJob stored.
    const TestSupport::KillSweep::Run whole = TestSupport::KillSweep(work)
                                                  .before(makeJob)
                                                  .budget(40)
                                                  .sweep([&] { writeKilledCodes(work, code, attribute); }, check);
    // The run that is returned must have noted all four commits. Otherwise the checks could pass
    // merely because the writer did little or nothing.
    EXPECT_EQ(kKilledCodes, whole.last(kCodesCommitted));
}

}  // namespace ST4CodeInstanceMapperTests
