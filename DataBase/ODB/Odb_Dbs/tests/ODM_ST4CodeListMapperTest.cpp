// The code list stored through its mappers in a real job: code groups, code
// descriptors and code attribute descriptors committed by the object layer,
// read back field by field after reopening, selected through their extents
// in every order, code descriptors filtered by the record layer, attribute
// descriptors by tests of the loaded objects.
#include "ODM_ST4MapperFixture.h"

#include "Api/ODM_DbAbortTesterI.h"
#include "Api/ODM_DbError.h"
#include "ODB/Odb_Dbs/ODM_ExtentImplI.h"
#include "ODB/Odb_Dbs/ODM_ST4CodeAttributeDescriptorExtentImpl.h"
#include "ODB/Odb_Dbs/ODM_ST4CodeDescriptorExtentImpl.h"
#include "ODB/Odb_Dbs/ODM_ST4CodeDescriptorFilterMapper.h"
#include "ODB/Odb_Dbs/ODM_ST4CodeGroupExtentImpl.h"
#include "ODB/Odb_Dbs/St4/ST4_Filters.h"
#include "ODB/Odb_Dbs/St4/ST4_Interface.h"
#include "ODB/Odb_Dbs/St4/ST4_Read.h"
#include "ODB/Odb_Ool/ODM_Application.h"
#include "ODB/Odb_Ool/ODM_ApplicationFilter.h"
#include "ODB/Odb_Ool/ODM_CodeAttributeDescriptor.h"
#include "ODB/Odb_Ool/ODM_CodeAttributeParentFilters.h"
#include "ODB/Odb_Ool/ODM_CodeDescriptor.h"
#include "ODB/Odb_Ool/ODM_CodeDescriptorFilters.h"
#include "ODB/Odb_Ool/ODM_CodeGroup.h"
#include "ODB/Odb_Ool/ODM_FilterList.h"
#include "ODB/Odb_Ool/ODM_SortCriterion.h"
#include "ODB/Odb_Ool/ODM_Variant.h"
#include "ODB/Odb_Ool/ODM_d_Extent.h"
#include "ODB/Odb_Ool/ODM_d_Transaction.h"
#include "ODB/Odb_Ool/tests/ODM_LockTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// Named: the tests are compiled in batches that share anonymous namespaces.
namespace ST4CodeListMapperTests {

using ODM::CodeAttributeDescriptorC;
using ODM::CodeDescriptorC;
using ODM::CodeGroupC;
using ODM::ObjectIdC;

// Characters of three UTF-8 bytes each, as many as the attribute holds.
const std::u16string kLongestName(CodeGroupC::MAX_NAME_SIZE, u'\u20AC');
// Sixteen characters, 48 bytes in UTF-8: the longest code id the object accepts. One character
// more is refused with 20027, as TextsOverTheirLimitsAreRefusedBeforeAnythingIsWritten shows.
const std::u16string kLongestCodeId(CodeDescriptorC::MAX_CODE_ID_SIZE, u'\u20AC');

// Widens byte by byte without decoding, so each byte becomes one UTF-16 unit. That is right for
// ASCII only, which is all the generated names such as "G0" or "A2.1" contain.
std::u16string text(const std::string& narrow)
{
    return std::u16string(narrow.begin(), narrow.end());
}

// Builds the values for ranges, defaults and choice lists. The tests compare loaded values with a
// fresh longValue(), so the equality of VariantC decides whether a value survived storage.
ODM::VariantC longValue(std::int32_t value)
{
    return ODM::VariantC(ODM::VariantC::VT_Long, value);
}

// Attribute descriptors whose name begins with a prefix: a filter the
// storage can only test on the loaded objects.
class NamePrefixFilterC : public ODM::FilterC<CodeAttributeDescriptorC> {
public:
    // The type number is one past that of the parent filter, so the storage cannot take this
    // filter for the parent filter, by which it is able to position.
    explicit NamePrefixFilterC(std::u16string prefix)
        : FilterC(ODM::FilterTypeEnumT(ODM::FT_CodeAttributeDescriptorParent + 1), false), m_prefix(std::move(prefix))
    {
    }
    using FilterC::meets_condition;
    // Needs a loaded descriptor and dereferences it unchecked. The using-declaration above keeps
    // the other overloads of the base visible, which this override would otherwise hide.
    [[nodiscard]] bool meets_condition(const CodeAttributeDescriptorC* descriptor) const override
    {
        // rfind with position 0 can match only at the start, so this is a prefix test that does
        // not search the rest of the name. "A0.1" passes for "A0", "B2.0" does not; an empty
        // prefix passes every name.
        return std::u16string(descriptor->getAttrDescrName()).rfind(m_prefix, 0) == 0;
    }
    // The copy has its own m_prefix and so does not depend on the original's lifetime. It comes
    // back as a raw pointer from new, which the receiver has to delete.
    [[nodiscard]] ODM::AnyFilterC* clone() const override { return new NamePrefixFilterC(*this); }

private:
    std::u16string m_prefix;
};

// Answers true from its `stopAt`th question on and counts the questions.
class CountingAbortTesterC : public ODM::DbAbortTesterI {
public:
    // Questions count from 1: with 1 the very first question is answered with true, while a number
    // larger than the questions a scan asks lets it run to its end.
    explicit CountingAbortTesterC(int stopAt) : m_stopAt(stopAt) {}
    // Counts before comparing, so the question that stops the scan is included in asked(). With
    // stopAt 2 the answers are false, true, and true from then on.
    bool AbortRequested() override { return ++m_asked >= m_stopAt; }
    int asked() const { return m_asked; }

private:
    int m_stopAt;
    int m_asked = 0;
};

// Adds a generated code list to the database, transaction and helper functions inherited from the
// fixture. commit() runs a function that creates objects and returns their unique ids in the order
// the function listed them; the tests rely on that order when they index the ids.
class ST4CodeListMapperTest : public OdmTest::ST4MapperFixture {
protected:
    // Groups "G0", "G1", ...; descriptors "C0", "C1", ... (descriptor i in
    // group i % groups, intended use i % 7, usage time 100 - i, shortcut
    // 1000 + i, description "D<99 - i>"); `attributes` attribute
    // descriptors "A<d>.<k>" of each descriptor d. Their unique ids.
    struct CodeListT {
        // Each vector is in creation order. Attribute k of descriptor d stands at d * attributes +
        // k: with two per descriptor, attributes[9] is "A4.1".
        std::vector<std::uint32_t> groups, descriptors, attributes;
    };
    // Commits parents before children, in three steps, because each child refers to its parent by
    // the unique id the earlier commit returned. `groups` must not be zero when there are
    // descriptors, since it is the divisor that spreads them. Sorting by the generated texts
    // follows the numbers only while these have equal length: "C10" would sort before "C2", and
    // "D9" after "D10".
    CodeListT commitCodeList(int groups, int descriptors, int attributes)
    {
        CodeListT list;
        list.groups = commit([&] {
            std::vector<ODM::d_ObjectC*> made;
            for (int i = 0; i < groups; ++i) {
                // This form of new takes the database and the class name and creates a persistent
                // object in that database. The pointers are only handed to commit(), and nothing
                // here deletes them.
                made.push_back(new (m_database.get(), "CodeGroupC") CodeGroupC(text("G" + std::to_string(i)).c_str()));
            }
            return made;
        });
        list.descriptors = commit([&] {
            std::vector<ODM::d_ObjectC*> made;
            for (int i = 0; i < descriptors; ++i) {
                auto* descriptor =
                    new (m_database.get(), "CodeDescriptorC") CodeDescriptorC(text("C" + std::to_string(i)).c_str());
                // With three groups, descriptor 7 lands in group 7 % 3 = 1, together with
                // descriptors 1 and 4. Group members are therefore not neighbours by unique id,
                // which makes sorting and filtering by group differ from the plain order.
                descriptor->setCodeGroup(refTo<CodeGroupC>(list.groups[std::size_t(i % groups)]));
                descriptor->setIntendedUse(i % 7);
                // Falls as the number rises, 100 for descriptor 0 and 92 for descriptor 8, so that
                // an order by usage time is the reverse of the order by unique id and cannot be
                // mistaken for it.
                descriptor->setLastUsageTime(100.0 - i);
                descriptor->setShortCut(1000u + std::uint32_t(i));
                // Two digits for descriptors 0 to 89, so the texts fall in step with the number:
                // "D99" for descriptor 0, "D91" for descriptor 8.
                descriptor->setDescription(text("D" + std::to_string(99 - i)).c_str());
                made.push_back(descriptor);
            }
            return made;
        });
        list.attributes = commit([&] {
            std::vector<ODM::d_ObjectC*> made;
            // Attributes are made descriptor by descriptor, so their order by parent is the same
            // as their order of creation. The parent tests cut their expected ranges out of the
            // list on this ground.
            for (int d = 0; d < descriptors; ++d) {
                for (int k = 0; k < attributes; ++k) {
                    auto* attribute = new (m_database.get(), "CodeAttributeDescriptorC")
                        CodeAttributeDescriptorC(text("A" + std::to_string(d) + "." + std::to_string(k)).c_str());
                    attribute->setCodeDescriptor(refTo<CodeDescriptorC>(list.descriptors[std::size_t(d)]));
                    made.push_back(attribute);
                }
            }
            return made;
        });
        return list;
    }
};

TEST_F(ST4CodeListMapperTest, CommittedCodeListObjectsReadBackFieldByFieldAfterReopening)
{
    // Every field gets a value of its own, so two fields exchanged on the way to the record or
    // back would show in the comparison after loading.
    ODM::DisplayAttributesC display;
    display.setColour(0x00FF8040);
    display.setPointSize(3);
    display.setIconReference(17);
    display.setRotationAngle(270);
    display.setLineThickness(2);
    display.setLineStyle(5);
    display.setShadingStyle(6);
    display.setShadingColour(0x123456);
    // The three objects refer to one another by pointer and are committed together; none has been
    // stored before. The ids come back as group, descriptor, attribute in ids[0] to ids[2].
    const std::vector<std::uint32_t> ids = commit([&] {
        auto* group = new (m_database.get(), "CodeGroupC") CodeGroupC(kLongestName.c_str());
        group->modifyStatus(0x81, 0);
        auto* descriptor = new (m_database.get(), "CodeDescriptorC") CodeDescriptorC(kLongestCodeId.c_str());
        descriptor->setDescription(kLongestName.c_str());
        // The reference is made from the pointer of an object created in this same transaction.
        // After loading it must carry the unique id the group was committed under.
        descriptor->setCodeGroup(ODM::d_RefC<CodeGroupC>(group));
        descriptor->setShortCut(4711);
        descriptor->setLastModificationTime(61234.5);
        // Both times are exact binary fractions, so they can be compared for equality after
        // storage without a tolerance.
        descriptor->setLastUsageTime(61235.25);
        descriptor->setIntendedUse(6);
        descriptor->modifyStatus(0x8003, 0);
        descriptor->setDisplayAttributes(display);
        auto* attribute =
            new (m_database.get(), "CodeAttributeDescriptorC") CodeAttributeDescriptorC(kLongestName.c_str());
        attribute->setCodeDescriptor(ODM::d_RefC<CodeDescriptorC>(descriptor));
        // The three named bits make 0x43 together. 0x0400 comes on top to show that a bit outside
        // these three is stored as well, giving the 0x0443 expected below.
        attribute->modifyCodeAttrDescrStatus(CodeAttributeDescriptorC::SB_Range | CodeAttributeDescriptorC::SB_ChoiceList |
                                                 CodeAttributeDescriptorC::SB_DefaultRequired | 0x0400,
                                             0);
        // The values agree with one another: the default 4 lies in the range 1 to 10 and is one of
        // the choices 2 and 4. A descriptor whose status and values contradict each other can fail
        // the consistency check at commit, as AnInconsistentAttributeDescriptorIsNotWritten shows.
        attribute->setRangeFrom(longValue(1));
        attribute->setRangeTo(longValue(10));
        attribute->setDefault(longValue(4));
        attribute->append2ChoiceList(longValue(2));
        attribute->append2ChoiceList(longValue(4));
        return std::vector<ODM::d_ObjectC*>{group, descriptor, attribute};
    });
    // Without reopening, the loads below could be answered by objects still cached from the commit
    // and would prove nothing about the stored records.
    reopen();

    begin();
    const CodeGroupC* group = load<CodeGroupC>(ids[0]);
    // A fatal check, because the following lines dereference the pointer; the field comparisons
    // after it are non-fatal, so one run reports every field that differs.
    ASSERT_NE(nullptr, group);
    EXPECT_EQ(kLongestName, std::u16string(group->getName()));
    EXPECT_EQ(0x81, group->getStatus());

    CodeDescriptorC* descriptor = load<CodeDescriptorC>(ids[1]);
    ASSERT_NE(nullptr, descriptor);
    EXPECT_EQ(kLongestCodeId, std::u16string(descriptor->getCodeId()));
    EXPECT_EQ(kLongestName, std::u16string(descriptor->getDescription()));
    EXPECT_EQ(ids[0], descriptor->getCodeGroup().get_object_id().get_unique_id());
    // The reference has to name the class as well as the number, since an object id consists of
    // both.
    EXPECT_EQ(ODM::DCI_CodeGroup, descriptor->getCodeGroup().get_object_id().get_class_id());
    EXPECT_EQ(4711u, descriptor->getShortCut());
    EXPECT_EQ(61234.5, descriptor->getLastModificationTime());
    EXPECT_EQ(61235.25, descriptor->getLastUsageTime());
    EXPECT_EQ(6, descriptor->getIntendedUse());
    EXPECT_EQ(0x8003, descriptor->getStatus());
    const ODM::DisplayAttributesC loadedDisplay = descriptor->getDisplayAttributes();
    EXPECT_EQ(0x00FF8040u, loadedDisplay.getColour());
    EXPECT_EQ(3, loadedDisplay.getPointSize());
    EXPECT_EQ(17, loadedDisplay.getIconReference());
    EXPECT_EQ(270, loadedDisplay.getRotationAngle());
    EXPECT_EQ(2, loadedDisplay.getLineThickness());
    EXPECT_EQ(5, loadedDisplay.getLineStyle());
    EXPECT_EQ(6, loadedDisplay.getShadingStyle());
    EXPECT_EQ(0x123456u, loadedDisplay.getShadingColour());

    CodeAttributeDescriptorC* attribute = load<CodeAttributeDescriptorC>(ids[2]);
    ASSERT_NE(nullptr, attribute);
    EXPECT_EQ(kLongestName, std::u16string(attribute->getAttrDescrName()));
    EXPECT_EQ(ids[1], attribute->getCodeDescriptor().get_object_id().get_unique_id());
    EXPECT_EQ(0x0443, attribute->getCodeAttrDescrStatus());
    EXPECT_EQ(longValue(1), attribute->getRangeFrom());
    EXPECT_EQ(longValue(10), attribute->getRangeTo());
    EXPECT_EQ(longValue(4), attribute->getDefault());
    ODM::VariantC item;
    // getFirstChoiceListItem starts the walk and getNextChoiceListItem continues it, so the calls
    // depend on their order. The items return in the order they were appended, and a false result
    // marks the end.
    ASSERT_TRUE(attribute->getFirstChoiceListItem(item));
    EXPECT_EQ(longValue(2), item);
    ASSERT_TRUE(attribute->getNextChoiceListItem(item));
    EXPECT_EQ(longValue(4), item);
    EXPECT_FALSE(attribute->getNextChoiceListItem(item));
}

TEST_F(ST4CodeListMapperTest, EmptyDescriptionsAndMissingGroupsAndContainersStoreTheirStandIns)
{
    const std::vector<std::uint32_t> ids = commit([&] {
        auto* empty = new (m_database.get(), "CodeDescriptorC") CodeDescriptorC(u"EMPTY");
        auto* marker = new (m_database.get(), "CodeDescriptorC") CodeDescriptorC(u"MARKER");
        // U+FFFF is what an empty description is stored as. A description consisting of just this
        // character therefore cannot be told from an empty one and reads back empty.
        marker->setDescription(u"\uFFFF");
        auto* attribute = new (m_database.get(), "CodeAttributeDescriptorC") CodeAttributeDescriptorC(u"PLAIN");
        attribute->setCodeDescriptor(ODM::d_RefC<CodeDescriptorC>(empty));
        return std::vector<ODM::d_ObjectC*>{empty, marker, attribute};
    });
    ST4_CODE_DESCRIPTOR record{};
    ST4_ITERATORSTATE state{};
    // The search key is passed in the record itself, so the number must be set before ST4_Find,
    // which then fills in the other fields.
    record.ulCodeDescrNum = ids[0];
    begin();
    ASSERT_EQ(0, ST4_Find(handle(), record, state, ST4_KEY_CODEDESCR_NUMBER, ST4_COMP_EQUAL, 0));
    EXPECT_STREQ("\xEF\xBF\xBF", record.szDescription);
    // Group number 0 stands for no group; the object loaded below turns it into a null reference.
    EXPECT_EQ(0u, record.ulGroupNum);
    ST4_ATTRIB_DESCRIPTOR attributeRecord{};
    attributeRecord.ulAttrDescrNum = ids[2];
    ASSERT_EQ(0, ST4_Find(handle(), attributeRecord, state, ST4_KEY_ATTRDESCR_NUMBER, ST4_COMP_EQUAL, 0));
    // An attribute descriptor without range, default or choices has no value container, which the
    // record shows as length 0 and a null pointer.
    EXPECT_EQ(0, attributeRecord.usBlobLen);
    EXPECT_EQ(nullptr, attributeRecord.pBlob);
    // The transaction has to end before the database is closed and opened again.
    m_transaction.reset();
    reopen();

    begin();
    for (const std::uint32_t id : {ids[0], ids[1]}) {
        const CodeDescriptorC* descriptor = load<CodeDescriptorC>(id);
        ASSERT_NE(nullptr, descriptor);
        EXPECT_EQ(u"", std::u16string(descriptor->getDescription()));
        EXPECT_TRUE(descriptor->getCodeGroup().is_null());
    }
    CodeAttributeDescriptorC* attribute = load<CodeAttributeDescriptorC>(ids[2]);
    ASSERT_NE(nullptr, attribute);
    // Peeking shows that loading did not make an empty container in place of the missing one.
    EXPECT_EQ(nullptr, attribute->peekValueContainer());
}

// Writes records through the record layer, past the checks of the object setters, then loads each
// through the object layer and expects a given error. Too many characters give 20027, a broken
// character 30009.
TEST_F(ST4CodeListMapperTest, StoredTextsOverTheirAttributesAreRefusedOnReading)
{
    // One character over the attribute in bytes the field holds; a
    // three-byte character cut short.
    struct CaseT {
        const char* what;
        // Writes one record under the given number and returns the record layer's result, 0 for
        // success.
        std::function<short(std::uint32_t)> store;
        ODM::DomainClassIDEnumT classId;
        unsigned long code;
    };
    // ASCII letters, so 33 characters take only 33 bytes. The field has room for 32 characters of
    // three bytes, 96 bytes, so the strcpy calls below fit although the text has too many
    // characters for the attribute.
    const std::string overGroupName(CodeGroupC::MAX_NAME_SIZE + 1, 'N');
    const std::string overCodeId(CodeDescriptorC::MAX_CODE_ID_SIZE + 1, 'C');
    const std::string overDescription(CodeDescriptorC::MAX_DESCRIPTION_SIZE + 1, 'D');
    const CaseT cases[] = {
        {"group name of 33 characters",
         [&](std::uint32_t n) {
             // Value-initialised, so every field not set here is zero and the texts are empty; the
             // overlong name is the only thing to refuse.
             ST4_CODEGROUP r{};
             r.ulGroupNum = n;
             std::strcpy(r.szGroupName, overGroupName.c_str());
             return ST4_Add(handle(), r);
         },
         ODM::DCI_CodeGroup, 20027},
        {"code id of 17 characters",
         [&](std::uint32_t n) {
             ST4_CODE_DESCRIPTOR r{};
             r.ulCodeDescrNum = n;
             r.ulShortcut = 0x7FFFFFFF;
             std::strcpy(r.szCodeId, overCodeId.c_str());
             return ST4_Add(handle(), r);
         },
         ODM::DCI_CodeDescriptor, 20027},
        {"description of 33 characters",
         [&](std::uint32_t n) {
             ST4_CODE_DESCRIPTOR r{};
             r.ulCodeDescrNum = n;
             r.ulShortcut = 0x7FFFFFFF;
             // A short code id, so that the error can come only from the description.
             std::strcpy(r.szCodeId, "X");
             std::strcpy(r.szDescription, overDescription.c_str());
             return ST4_Add(handle(), r);
         },
         ODM::DCI_CodeDescriptor, 20027},
        {"attribute name cut in a character",
         [&](std::uint32_t n) {
             // The number here is 104 and n - 1 is 103, the record written by the description
             // case. Moving this row or inserting one before it changes which record it refers to.
             ST4_ATTRIB_DESCRIPTOR r{};
             r.ulAttrDescrNum = n;
             r.ulCodeDescrNum = n - 1;  // the descriptor of the case before
             // The last two bytes begin a three-byte character whose third byte is missing. The
             // name is far below the length limit, so it fails in the conversion and not in the
             // length check.
             std::strcpy(r.szAttrName, "AB\xE2\x82");
             return ST4_Add(handle(), r);
         },
         ODM::DCI_CodeAttributeDescriptor, 30009},
    };
    // Raised before use, so the four cases are stored under 101 to 104 and no record of one case
    // stands in the way of another.
    std::uint32_t number = 100;
    for (const CaseT& c : cases) {
        SCOPED_TRACE(c.what);
        ++number;
        // The record is committed in a storage transaction of its own before the object
        // transaction begins, which then reads it like any stored object.
        storage().beginTransaction(false);
        ASSERT_EQ(0, c.store(number));
        storage().commitTransaction();
        begin();
        // The reference is built from class and number alone; get_object() makes the load happen,
        // and with it the conversion that fails.
        EXPECT_EQ(c.code, OdmTest::dbErrorOf([&] {
                      (void)ODM::d_Ref_AnyC(ObjectIdC(m_database->get_database_ref(), c.classId, number)).get_object();
                  }));
        // Ends the object transaction so that the next round can open a storage transaction for
        // its record.
        m_transaction.reset();
    }
}

TEST_F(ST4CodeListMapperTest, TextsOverTheirLimitsAreRefusedBeforeAnythingIsWritten)
{
    // Seventeen three-byte characters (51 bytes) for a code id, 33 (99
    // bytes) for names and descriptions: the object refuses each.
    const std::u16string overCodeId(CodeDescriptorC::MAX_CODE_ID_SIZE + 1, u'\u20AC');
    const std::u16string overName(CodeGroupC::MAX_NAME_SIZE + 1, u'\u20AC');
    begin();
    // Plain local objects, not created in the database, so the refusals come from the setters and
    // no commit is involved.
    CodeDescriptorC descriptor(u"X");
    CodeGroupC group(u"G");
    CodeAttributeDescriptorC attribute(u"A");
    EXPECT_EQ(20027u, OdmTest::dbErrorOf([&] { descriptor.setCodeId(overCodeId.c_str()); }));
    EXPECT_EQ(20027u, OdmTest::dbErrorOf([&] { descriptor.setDescription(overName.c_str()); }));
    EXPECT_EQ(20027u, OdmTest::dbErrorOf([&] { group.setName(overName.c_str()); }));
    EXPECT_EQ(20027u, OdmTest::dbErrorOf([&] { attribute.setAttrDescrName(overName.c_str()); }));
    // The refused setter left the former code id in place instead of cutting the new one short.
    EXPECT_EQ(u"X", std::u16string(descriptor.getCodeId()));
}

// A failed consistency check must stop the commit: the error reaches the caller with the cause in
// its message, and no attribute descriptor is found afterwards.
TEST_F(ST4CodeListMapperTest, AnInconsistentAttributeDescriptorIsNotWritten)
{
    begin();
    auto* descriptor = new (m_database.get(), "CodeDescriptorC") CodeDescriptorC(u"C");
    auto* attribute = new (m_database.get(), "CodeAttributeDescriptorC") CodeAttributeDescriptorC(u"A");
    attribute->setCodeDescriptor(ODM::d_RefC<CodeDescriptorC>(descriptor));
    attribute->modifyCodeAttrDescrStatus(CodeAttributeDescriptorC::SB_DefaultRequired, 0);  // without a default
    std::string message;
    // 10005 is the error of the commit as a whole. The reason, 40008 with the class name and the
    // check's result, is carried only in the message, hence the two searches in it.
    EXPECT_EQ(10005u, OdmTest::dbErrorOf([&] { m_transaction->commit(); }, &message));
    EXPECT_TRUE(OdmTest::carriesTextOf(message, 40008u)) << message;
    EXPECT_NE(std::string::npos,
              message.find("Consistency check of 'CodeAttributeDescriptorC' object failed with result 5"));
    // The failed transaction is dropped and a new one begun, so the count reflects what is stored
    // and not the objects still held by the failed transaction.
    m_transaction.reset();
    begin();
    ODM::d_ExtentC<CodeAttributeDescriptorC> extent(m_database.get(), false);
    EXPECT_EQ(0u, extent.cardinality());
}

TEST_F(ST4CodeListMapperTest, ExtentsCountSelectAndIterateInEverySortOrder)
{
    // Nine descriptors keep all generated numbers to one digit, so "C0" to "C8" sort as texts just
    // as they do by number. There are 9 * 2 = 18 attribute descriptors.
    const CodeListT list = commitCodeList(3, 9, 2);
    begin();
    using ODM::SO_Ascending;
    using ODM::SO_Descending;
    // Takes its argument by value, so the expected list itself stays in ascending order for the
    // comparisons that follow.
    const auto reversed = [](std::vector<std::uint32_t> ids) {
        std::reverse(ids.begin(), ids.end());
        return ids;
    };
    // Code groups by unique id and by name.
    EXPECT_EQ(list.groups, selected<CodeGroupC>(nullptr, SO_Ascending));
    EXPECT_EQ(reversed(list.groups), selected<CodeGroupC>(nullptr, SO_Descending));
    // The third argument is the sort key number; without it the selection runs by unique id. The
    // names rise with the ids, so both keys must give the same list.
    EXPECT_EQ(list.groups, selected<CodeGroupC>(nullptr, SO_Ascending, 1));
    EXPECT_EQ(reversed(list.groups), selected<CodeGroupC>(nullptr, SO_Descending, 1));

    // Code descriptors: code id and shortcut ascend with the number; usage
    // time and description descend.
    const std::vector<std::uint32_t>& byNumber = list.descriptors;
    for (const std::int32_t key : {0, 1, 4}) {
        SCOPED_TRACE(key);
        EXPECT_EQ(byNumber, selected<CodeDescriptorC>(nullptr, SO_Ascending, key));
        EXPECT_EQ(reversed(byNumber), selected<CodeDescriptorC>(nullptr, SO_Descending, key));
    }
    // Here the values fall while the ids rise, so ascending by key means descending by id. A
    // mapper that ignored the key and used the unique id would fail on these two.
    for (const std::int32_t key : {2, 3}) {
        SCOPED_TRACE(key);
        EXPECT_EQ(reversed(byNumber), selected<CodeDescriptorC>(nullptr, SO_Ascending, key));
        EXPECT_EQ(byNumber, selected<CodeDescriptorC>(nullptr, SO_Descending, key));
    }
    // By code group: the descriptors of each group together, groups in order.
    std::vector<std::uint32_t> byGroup;
    for (std::size_t g = 0; g < 3; ++g) {
        for (std::size_t i = g; i < 9; i += 3) {
            byGroup.push_back(byNumber[i]);
        }
    }
    std::vector<std::uint32_t> groupsOfElements;
    // Only the groups are required to be in order; which descriptor comes first within one group
    // is left open. The ids are therefore turned into group numbers and these checked for order.
    for (const std::uint32_t id : selected<CodeDescriptorC>(nullptr, SO_Ascending, 5)) {
        groupsOfElements.push_back(load<CodeDescriptorC>(id)->getCodeGroup().get_object_id().get_unique_id());
    }
    EXPECT_TRUE(std::is_sorted(groupsOfElements.begin(), groupsOfElements.end()));
    // The order check alone would pass with descriptors missing or repeated. Sorting the ids and
    // comparing them with the full list shows that each appears exactly once.
    std::vector<std::uint32_t> sortedByGroup = selected<CodeDescriptorC>(nullptr, SO_Ascending, 5);
    std::sort(sortedByGroup.begin(), sortedByGroup.end());
    EXPECT_EQ(byNumber, sortedByGroup);
    // A key number beyond the 0 to 5 used above falls back on the index by unique number.
    EXPECT_EQ(ST4_KEY_CODEDESCR_NUMBER, ODM::ST4CodeDescriptorFamilyT::toKeyType(6));

    // Attribute descriptors by unique id and by code descriptor.
    EXPECT_EQ(list.attributes, selected<CodeAttributeDescriptorC>(nullptr, SO_Ascending));
    EXPECT_EQ(reversed(list.attributes), selected<CodeAttributeDescriptorC>(nullptr, SO_Descending));
    // The attributes were created parent by parent, so the order by code descriptor equals the
    // order by unique id, here also among the two of one parent.
    EXPECT_EQ(list.attributes, selected<CodeAttributeDescriptorC>(nullptr, SO_Ascending, 1));

    ODM::d_ExtentC<CodeGroupC> groups(m_database.get(), false);
    ODM::d_ExtentC<CodeDescriptorC> descriptors(m_database.get(), false);
    ODM::d_ExtentC<CodeAttributeDescriptorC> attributes(m_database.get(), false);
    EXPECT_EQ(3u, groups.cardinality());
    EXPECT_EQ(9u, descriptors.cardinality());
    EXPECT_EQ(18u, attributes.cardinality());
    // A code group extent given a filter walks every group.
    ODM::ApplTypeFilterC notForGroups(15000, false);
    EXPECT_EQ(list.groups, selected<CodeGroupC>(&notForGroups, SO_Ascending));
}

// Runs find() in all three extents on an iterator that a selection has already opened, and checks
// the element it then stands on.
TEST_F(ST4CodeListMapperTest, FindsStandOnTheSearchedObject)
{
    const CodeListT list = commitCodeList(3, 9, 2);
    begin();
    {
        ODM::d_ExtentC<CodeGroupC> extent(m_database.get(), false);
        // The same criterion is given to the selection and to the find, so the search runs in the
        // order the iterator walks.
        const ODM::SortCriterionC<CodeGroupC> byName(ODM::SO_Ascending, 1);
        ODM::d_IteratorC<ODM::d_RefC<CodeGroupC>> iterator;
        extent.select(nullptr, &byName, iterator, nullptr);
        ASSERT_TRUE(extent.find(iterator, load<CodeGroupC>(list.groups[2]), &byName, 1));
        EXPECT_EQ(list.groups[2], iterator.get_element().get_object_id().get_unique_id());
    }
    {
        ODM::d_ExtentC<CodeDescriptorC> extent(m_database.get(), false);
        const ODM::SortCriterionC<CodeDescriptorC> byGroup(ODM::SO_Ascending, 5);
        ODM::d_IteratorC<ODM::d_RefC<CodeDescriptorC>> iterator;
        // Descriptors 1, 4 and 7 share group 1. Searching for 7 by group alone could stop at
        // descriptor 1, so the find must also tell members of one group apart.
        extent.select(nullptr, &byGroup, iterator, nullptr);
        // The very descriptor among the three of its group.
        ASSERT_TRUE(extent.find(iterator, load<CodeDescriptorC>(list.descriptors[7]), &byGroup,
                                            6));
        EXPECT_EQ(list.descriptors[7], iterator.get_element().get_object_id().get_unique_id());
        const ODM::SortCriterionC<CodeDescriptorC> byCodeId(ODM::SO_Ascending, 1);
        // Exists only as a local object that carries the search value; no stored descriptor has
        // this code id. A failed find returns false and leaves the iterator at its end, not on its
        // former element.
        CodeDescriptorC missing(u"NONE");
        EXPECT_FALSE(extent.find(iterator, &missing, &byCodeId, 1));
        EXPECT_FALSE(iterator.not_done());
    }
    {
        ODM::d_ExtentC<CodeAttributeDescriptorC> extent(m_database.get(), false);
        const ODM::SortCriterionC<CodeAttributeDescriptorC> byDescriptor(ODM::SO_Ascending, 1);
        ODM::d_IteratorC<ODM::d_RefC<CodeAttributeDescriptorC>> iterator;
        extent.select(nullptr, &byDescriptor, iterator, nullptr);
        // Index 9 is "A4.1", the second of the two attributes of descriptor 4, so stopping at the
        // first match by parent would give index 8 and fail.
        ASSERT_TRUE(extent.find(iterator, load<CodeAttributeDescriptorC>(list.attributes[9]),
                                            &byDescriptor, 6));
        EXPECT_EQ(list.attributes[9], iterator.get_element().get_object_id().get_unique_id());
    }
}

// One row of the filter mapping test. The first fields after the name describe the two filters to
// build, and those from `error` on tell what the mapping must give.
struct CodeDescrFilterCaseT {
    const char* name;
    // Bit n stands for intended use n, so 0b0100010 means uses 1 and 5. Seven bits, 0 to 6, are
    // valid.
    std::uint32_t useMask;
    bool excludeUses;
    std::vector<std::uint32_t> groups;
    bool excludeGroups;
    unsigned long error;
    // False means that no record filter results, either because nothing needs filtering or because
    // the mapping failed; the fields after it are then not compared.
    bool mapped;
    // 0 for no condition, 1 for the uses listed, 2 for all but the uses listed; groupMode follows
    // the same scheme.
    std::int32_t useMode;
    std::vector<std::uint8_t> uses;
    std::int32_t groupMode;
};

TEST_F(ST4CodeListMapperTest, FiltersBecomeTheCodeDescriptorRecordFilterBytes)
{
    // Two rows are not literal translations. All seven uses allowed is no condition, so no filter
    // is made. All seven excluded must match nothing, which is expressed as mode 1 with the single
    // use 99, a value outside 0 to 6.
    const CodeDescrFilterCaseT cases[] = {
        {"no uses, no groups", 0, false, {}, false, 0, false, 0, {}, 0},
        {"two uses", 0b0100010, false, {}, false, 0, true, 1, {1, 5}, 0},
        {"a use excluded", 0b1, true, {}, false, 0, true, 2, {0}, 0},
        {"six uses", 0b0111111, false, {}, false, 0, true, 1, {0, 1, 2, 3, 4, 5}, 0},
        {"all seven uses", 0x7F, false, {}, false, 0, false, 0, {}, 0},
        {"all seven uses excluded", 0x7F, true, {}, false, 0, true, 1, {99}, 0},
        {"use bit 7", 0x80, false, {}, false, 20006, false, 0, {}, 0},
        {"groups listed", 0, false, {7, 9}, false, 0, true, 0, {}, 1},
        {"groups excluded", 0, false, {7}, true, 0, true, 0, {}, 2},
        {"uses and groups", 0b1000000, false, {3}, false, 0, true, 1, {6}, 1},
    };
    for (const CodeDescrFilterCaseT& c : cases) {
        SCOPED_TRACE(c.name);
        ODM::CodeDescrIntendedUseFilterC use(c.useMask, c.excludeUses);
        ODM::CodeDescrGroupFilterC group;
        group.setExclusionMode(c.excludeGroups);
        for (const std::uint32_t id : c.groups) {
            // The test commits no groups, so 7 and 9 are bare ids; the mapping has to work from
            // the reference without loading the group.
            group.appendCodeGroup(refTo<CodeGroupC>(id));
        }
        // Both filters are put into the list in every row, also when one of them sets no
        // condition; the mapper must leave such a filter out. They are declared before the list
        // and so outlive it.
        ODM::FilterListC<CodeDescriptorC, ODM::FT_CodeDescriptorList> list(false);
        list.appendFilter(&use);
        list.appendFilter(&group);
        std::unique_ptr<ODM::ST4CodeDescriptorFilterWrapperC> wrapper;
        // When the mapping throws, the assignment does not happen and the wrapper stays null,
        // which agrees with `mapped` being false in the row for bit 7.
        EXPECT_EQ(c.error, OdmTest::dbErrorOf([&] { wrapper = ODM::mapCodeDescriptorFilter(&list); }));
        ASSERT_EQ(c.mapped, wrapper != nullptr);
        if (!wrapper) {
            continue;
        }
        const ST4_CODEDESCRFILTER& filter = wrapper->getFilter();
        EXPECT_EQ(c.useMode, filter.lUseMode);
        ASSERT_EQ(c.uses.size(), filter.ulUseCount);
        // Goes over the whole array and not just the used part: slots behind the count must be
        // zero.
        for (std::size_t i = 0; i < sizeof filter.aucUses; ++i) {
            EXPECT_EQ(i < c.uses.size() ? c.uses[i] : 0, filter.aucUses[i]);
        }
        EXPECT_EQ(c.groupMode, filter.lGroupMode);
        // Fatal on purpose of the next line, which uses the count as the bound for reading through
        // the pointer.
        ASSERT_EQ(c.groups.size(), filter.ulGroupCount);
        EXPECT_EQ(c.groups, std::vector<std::uint32_t>(filter.pulGroupNums, filter.pulGroupNums + filter.ulGroupCount));
    }
    // A filter of another class cannot be mapped, nor tested on code
    // descriptors: refused, not dropped.
    ODM::ApplTypeFilterC other(15000, false);
    EXPECT_EQ(20005u, OdmTest::dbErrorOf([&] { (void)ODM::mapCodeDescriptorFilter(&other); }));
    EXPECT_EQ(20003u, OdmTest::dbErrorOf([&] { (void)ODM::mapCodeDescriptorFilter(nullptr); }));
}

TEST_F(ST4CodeListMapperTest, CodeDescriptorFiltersSelectThroughTheRecordLayer)
{
    // With 14 descriptors in three groups, group 1 holds those with i % 3 == 1, that is 1, 4, 7,
    // 10 and 13. No attribute descriptors are needed.
    const CodeListT list = commitCodeList(3, 14, 0);
    begin();
    ODM::CodeDescrGroupFilterC inGroup1(refTo<CodeGroupC>(list.groups[1]), false);
    const std::vector<std::uint32_t> group1{list.descriptors[1], list.descriptors[4], list.descriptors[7],
                                            list.descriptors[10], list.descriptors[13]};
    EXPECT_EQ(group1, selected<CodeDescriptorC>(&inGroup1, ODM::SO_Ascending));
    ODM::CodeDescrIntendedUseFilterC uses(0b0000011, true);  // neither 0 nor 1
    ODM::FilterListC<CodeDescriptorC, ODM::FT_CodeDescriptorList> both(false);
    // Both conditions have to hold: group 1 gives five descriptors, and excluding uses 0 and 1
    // removes 7 and 1, which leaves 4, 10 and 13.
    both.appendFilter(&inGroup1);
    both.appendFilter(&uses);
    // Descriptors 1, 4, 7, 10, 13 have uses 1, 4, 0, 3, 6.
    EXPECT_EQ((std::vector<std::uint32_t>{list.descriptors[13], list.descriptors[10], list.descriptors[4]}),
              selected<CodeDescriptorC>(&both, ODM::SO_Descending));
    // The two extremes select opposite results: excluding every use yields no descriptor, allowing
    // every use yields all of them, just as without a filter.
    ODM::CodeDescrIntendedUseFilterC none(0x7F, true);
    EXPECT_TRUE(selected<CodeDescriptorC>(&none, ODM::SO_Ascending).empty());
    ODM::CodeDescrIntendedUseFilterC all(0x7F, false);
    EXPECT_EQ(list.descriptors, selected<CodeDescriptorC>(&all, ODM::SO_Ascending));
    ODM::ApplTypeFilterC other(15000, false);
    EXPECT_EQ(20005u, OdmTest::dbErrorOf([&] { (void)selected<CodeDescriptorC>(&other, ODM::SO_Ascending); }));

    // Two filtered iterators and a plain one stepped in turn each see their
    // own descriptors; a descriptor outside both filters loads by id while
    // they are open (nothing of it cached after reopening).
    m_transaction.reset();
    reopen();
    begin();
    ODM::d_ExtentC<CodeDescriptorC> extent(m_database.get(), false);
    ODM::CodeDescrGroupFilterC inGroup2(refTo<CodeGroupC>(list.groups[2]), false);
    ODM::d_IteratorC<ODM::d_RefC<CodeDescriptorC>> first, second, plain;
    // The record layer's filter is switched on for the project handle, not for a single iterator.
    // Two open selections with different filters must therefore not disturb each other's steps.
    extent.select(&inGroup1, nullptr, first, nullptr);
    extent.select(&inGroup2, nullptr, second, nullptr);
    // Descriptor 0 belongs to group 0 and passes neither filter, so a filter left in force by one
    // of the selections would hide it from this load.
    const CodeDescriptorC* outside = load<CodeDescriptorC>(list.descriptors[0]);
    ASSERT_NE(nullptr, outside);
    EXPECT_EQ(u"C0", std::u16string(outside->getCodeId()));
    extent.select(nullptr, nullptr, plain, nullptr);
    std::vector<std::uint32_t> seenFirst, seenSecond, seenPlain;
    // Does nothing for an iterator at its end. The three sequences have 5, 4 and 14 elements, and
    // the loop runs on until the longest is finished.
    const auto step = [](ODM::d_IteratorC<ODM::d_RefC<CodeDescriptorC>>& iterator, std::vector<std::uint32_t>& seen) {
        if (iterator.not_done()) {
            seen.push_back(iterator.get_element().get_object_id().get_unique_id());
            iterator.advance();
        }
    };
    while (first.not_done() || second.not_done() || plain.not_done()) {
        step(first, seenFirst);
        step(second, seenSecond);
        step(plain, seenPlain);
    }
    EXPECT_EQ(group1, seenFirst);
    EXPECT_EQ((std::vector<std::uint32_t>{list.descriptors[2], list.descriptors[5], list.descriptors[8],
                                          list.descriptors[11]}),
              seenSecond);
    EXPECT_EQ(list.descriptors, seenPlain);
}

TEST_F(ST4CodeListMapperTest, TheProjectsFilterOutlivesTheSelectionThatSetIt)
{
    const CodeListT list = commitCodeList(3, 6, 0);
    begin();
    ODM::d_ExtentC<CodeDescriptorC> extent(m_database.get(), false);
    {
        // Filter and iterator live only in this block, so both are destroyed before the record
        // layer is used directly below.
        ODM::CodeDescrGroupFilterC inGroup0(refTo<CodeGroupC>(list.groups[0]), false);
        ODM::d_IteratorC<ODM::d_RefC<CodeDescriptorC>> iterator;
        extent.select(&inGroup0, nullptr, iterator, nullptr);
        ASSERT_TRUE(iterator.not_done());
    }
    // The selection and its filter are gone; the project still holds the
    // filter it set, which a reader switching it on again applies without
    // reading what the selection freed.
    ASSERT_EQ(0, ST4_SetCodeDescrFilterActive(handle(), 1));
    ST4_CODE_DESCRIPTOR record{};
    ST4_ITERATORSTATE state{};
    std::vector<std::uint32_t> found;
    (void)ST4_Find(handle(), record, state, ST4_KEY_CODEDESCR_NUMBER, ST4_COMP_EQUAL, 0);  // selects the index
    // Any result other than 0 ends the loop, be it the end of the records or an error; the
    // comparison with the expected ids catches a walk that stopped early.
    for (short result = ST4_Read(handle(), record, state, ST4_SEQ_FIRST, 0); result == 0;
         result = ST4_Read(handle(), record, state, ST4_SEQ_NEXT, 0)) {
        found.push_back(record.ulCodeDescrNum);
    }
    // Of six descriptors in three groups, 0 and 3 are in group 0: the stored filter still applied,
    // with its group number intact.
    EXPECT_EQ((std::vector<std::uint32_t>{list.descriptors[0], list.descriptors[3]}), found);
}

TEST_F(ST4CodeListMapperTest, AParentFilterYieldsExactlyTheAttributesOfItsDescriptorInBothDirections)
{
    const CodeListT list = commitCodeList(1, 4, 3);
    begin();
    // The three attributes of descriptor d are the half-open range from 3 * d to 3 * d + 3; for
    // descriptor 2 these are indices 6, 7 and 8.
    const auto attributesOf = [&](std::size_t d) {
        return std::vector<std::uint32_t>(list.attributes.begin() + std::ptrdiff_t(3 * d),
                                          list.attributes.begin() + std::ptrdiff_t(3 * d + 3));
    };
    // Covers the first, the middle and the last parent, so a walk that runs over into a
    // neighbour's attributes or misses one at the edge is seen in either direction.
    for (std::size_t d = 0; d < 4; ++d) {
        SCOPED_TRACE(d);
        ODM::CodeAttributeDescriptorParentFilterC parent(refTo<CodeDescriptorC>(list.descriptors[d]));
        std::vector<std::uint32_t> expected = attributesOf(d);
        EXPECT_EQ(expected, selected<CodeAttributeDescriptorC>(&parent, ODM::SO_Ascending));
        std::reverse(expected.begin(), expected.end());
        // From the last element, also for the descriptor with the greatest id.
        EXPECT_EQ(expected, selected<CodeAttributeDescriptorC>(&parent, ODM::SO_Descending));
    }
    // A descriptor without attribute descriptors.
    const std::vector<std::uint32_t> lone = commit([&] {
        return std::vector<ODM::d_ObjectC*>{new (m_database.get(), "CodeDescriptorC") CodeDescriptorC(u"LONE")};
    });
    begin();
    ODM::CodeAttributeDescriptorParentFilterC loneParent(refTo<CodeDescriptorC>(lone[0]));
    // A parent with no attributes must end at once in both directions and not continue with those
    // of another descriptor.
    EXPECT_TRUE(selected<CodeAttributeDescriptorC>(&loneParent, ODM::SO_Ascending).empty());
    EXPECT_TRUE(selected<CodeAttributeDescriptorC>(&loneParent, ODM::SO_Descending).empty());
    ODM::d_ExtentC<CodeAttributeDescriptorC> extent(m_database.get(), false);
    ODM::CodeAttributeDescriptorParentFilterC parent1(refTo<CodeDescriptorC>(list.descriptors[1]));
    // Counting has to respect the filter too: 3 for this parent, not the 12 attribute descriptors
    // of the first commit.
    EXPECT_EQ(3u, extent.count(&parent1, nullptr, nullptr));
}

TEST_F(ST4CodeListMapperTest, FiltersTheRecordLayerCannotApplyAreTestedOnTheLoadedAttributes)
{
    // Names "A<d>.<k>" and, for descriptor 2, also "B..." ones.
    const CodeListT list = commitCodeList(1, 3, 2);
    // These two are stored after all the "A" names, so they have descriptor 2 as parent like
    // attributes 4 and 5 and differ from them by prefix.
    const std::vector<std::uint32_t> others = commit([&] {
        std::vector<ODM::d_ObjectC*> made;
        for (int k = 0; k < 2; ++k) {
            auto* attribute = new (m_database.get(), "CodeAttributeDescriptorC")
                CodeAttributeDescriptorC(text("B2." + std::to_string(k)).c_str());
            attribute->setCodeDescriptor(refTo<CodeDescriptorC>(list.descriptors[2]));
            made.push_back(attribute);
        }
        return made;
    });
    begin();
    // No parent filter narrows the scan here, so every attribute descriptor is loaded and asked in
    // turn; only the two "B" names pass.
    NamePrefixFilterC named(u"B");
    EXPECT_EQ(others, selected<CodeAttributeDescriptorC>(&named, ODM::SO_Ascending));
    EXPECT_EQ((std::vector<std::uint32_t>{others[1], others[0]}),
              selected<CodeAttributeDescriptorC>(&named, ODM::SO_Descending));

    // The parent positions, both filters are tested on every candidate.
    NamePrefixFilterC firstOnes(u"A");
    ODM::FilterListC<CodeAttributeDescriptorC, ODM::FT_CodeAttributeDescriptorList> both(false);
    ODM::CodeAttributeDescriptorParentFilterC parent2(refTo<CodeDescriptorC>(list.descriptors[2]));
    // The parent filter goes in second, so the storage has to find it within the list and cannot
    // rely on it being the first.
    both.appendFilter(&firstOnes);
    both.appendFilter(&parent2);
    // Descriptor 2 has four attributes. The prefix removes the two "B" ones and leaves indices 4
    // and 5, which are 2 * 2 + 0 and 2 * 2 + 1.
    EXPECT_EQ((std::vector<std::uint32_t>{list.attributes[4], list.attributes[5]}),
              selected<CodeAttributeDescriptorC>(&both, ODM::SO_Ascending));
    EXPECT_EQ((std::vector<std::uint32_t>{list.attributes[5], list.attributes[4]}),
              selected<CodeAttributeDescriptorC>(&both, ODM::SO_Descending));

    // A find of the first attribute of descriptor 2 that passes both.
    ODM::d_ExtentC<CodeAttributeDescriptorC> extent(m_database.get(), false);
    const ODM::SortCriterionC<CodeAttributeDescriptorC> byDescriptor(ODM::SO_Ascending, 1);
    ODM::d_IteratorC<ODM::d_RefC<CodeAttributeDescriptorC>> iterator;
    extent.select(&both, &byDescriptor, iterator, nullptr);
    // The searched object fails the prefix filter itself and serves only for its parent. The find
    // goes by code descriptor and stops at the first element with that parent that passes both
    // filters.
    ASSERT_TRUE(extent.find(iterator, load<CodeAttributeDescriptorC>(others[0]), &byDescriptor,
                                        1));
    EXPECT_EQ(list.attributes[4], iterator.get_element().get_object_id().get_unique_id());

    // A filter of another class can be tested on no attribute descriptor.
    ODM::ApplTypeFilterC other(15000, false);
    // An unsuitable filter raises an error; returning all attributes or none would look like a
    // valid result.
    EXPECT_EQ(20005u, OdmTest::dbErrorOf([&] { (void)selected<CodeAttributeDescriptorC>(&other, ODM::SO_Ascending); }));
}

TEST_F(ST4CodeListMapperTest, AnAbortTesterStopsAFilteredStepAtTheNinthCandidate)
{
    // Twenty candidates, enough for the tester to be asked at the 9th and the 19th and for one
    // more to follow.
    const CodeListT list = commitCodeList(1, 1, 20);
    begin();
    // No candidate passes; the tester, asked at the ninth, says stop.
    NamePrefixFilterC nothing(u"Z");
    CountingAbortTesterC stop(1);
    EXPECT_TRUE(selected<CodeAttributeDescriptorC>(&nothing, ODM::SO_Ascending, 0, &stop).empty());
    // A single question: after the answer true the scan went no further.
    EXPECT_EQ(1, stop.asked());
    // Asked at the 9th and 19th candidate, it lets the scan run to the end.
    CountingAbortTesterC never(100);
    EXPECT_TRUE(selected<CodeAttributeDescriptorC>(&nothing, ODM::SO_Ascending, 0, &never).empty());
    EXPECT_EQ(2, never.asked());
    // Matches only the last of the twenty, "A0.19", which comes after the second question.
    NamePrefixFilterC last(u"A0.19");
    CountingAbortTesterC late(2);
    // The second question, at the 19th candidate, is answered with true, so the scan ends one
    // short of the match and the result is empty.
    EXPECT_TRUE(selected<CodeAttributeDescriptorC>(&last, ODM::SO_Ascending, 0, &late).empty());
    CountingAbortTesterC later(3);
    // The tester would stop at a third question, but only two are asked in twenty candidates, so
    // the match is reached.
    EXPECT_EQ(std::vector<std::uint32_t>{list.attributes[19]},
              selected<CodeAttributeDescriptorC>(&last, ODM::SO_Ascending, 0, &later));
}

TEST_F(ST4CodeListMapperTest, AnAttributeJustVisitedLoadsFromTheCacheWithItsContainer)
{
    const std::vector<std::uint32_t> ids = commit([&] {
        auto* descriptor = new (m_database.get(), "CodeDescriptorC") CodeDescriptorC(u"C");
        auto* attribute = new (m_database.get(), "CodeAttributeDescriptorC") CodeAttributeDescriptorC(u"A");
        attribute->setCodeDescriptor(ODM::d_RefC<CodeDescriptorC>(descriptor));
        // The default gives the attribute a value container, which is stored with it and must also
        // come from the cache.
        attribute->setDefault(longValue(12));
        return std::vector<ODM::d_ObjectC*>{descriptor, attribute};
    });
    begin();
    ODM::d_ExtentC<CodeAttributeDescriptorC> extent(m_database.get(), false);
    ODM::d_IteratorC<ODM::d_RefC<CodeAttributeDescriptorC>> iterator;
    NamePrefixFilterC all(u"A");
    // The filter is tested on the loaded object, so positioning on the first element has already
    // loaded this attribute once.
    extent.select(&all, nullptr, iterator, nullptr);
    ASSERT_TRUE(iterator.not_done());
    // The record is gone from the file; the element loads from the image
    // (and its part) its step left in the cache.
    ST4_ATTRIB_DESCRIPTOR record{};
    record.ulAttrDescrNum = ids[1];
    // Deletes through the record layer, past the object layer, so the cached image stays as it was
    // and any fresh read of the record would fail.
    ASSERT_EQ(0, ST4_DelByKey(handle(), record));
    EXPECT_EQ(longValue(12), iterator.get_element()->getDefault());
}

}  // namespace ST4CodeListMapperTests
