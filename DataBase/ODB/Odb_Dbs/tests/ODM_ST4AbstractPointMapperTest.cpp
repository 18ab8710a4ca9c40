// The abstract point mapper over a real job: a point written on its own is
// read back field by field after the job is reopened, from the cache when
// an image is there, and the mapper's checks refuse what they must.
#include "ODM_ST4JobFixture.h"

#include "Api/ODM_DbError.h"
#include "ODB/Odb_Dbs/ODM_ST4AbstractPointMapper.h"
#include "ODB/Odb_Dbs/ODM_ST4StorageCache.h"
#include "ODB/Odb_Dbs/St4/ST4_Interface.h"
#include "ODB/Odb_Ool/ODM_AbstractPoint.h"
#include "ODB/Odb_Ool/ODM_Job.h"
#include "ODB/Odb_Ool/ODM_TechnicalPoint.h"
#include "ODB/Odb_Ool/ODM_d_Extent.h"
#include "ODB/Odb_Ool/ODM_d_Transaction.h"
#include "ODB/Odb_Ool/tests/ODM_LockTestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace {

using ODM::AbstractPointC;
using ODM::DCI_AbstractPoint;
using ODM::ObjectIdC;

// Sixteen characters of three UTF-8 bytes each: the longest point id.
const std::u16string kLongestPointId(AbstractPointC::MAX_POINT_ID_SIZE, u'\u20AC');

class ST4AbstractPointMapperTest : public OdmTest::ST4JobFixture {
protected:
    ODM::ST4AbstractPointMapperI& mapper()
    {
        return dynamic_cast<ODM::ST4AbstractPointMapperI&>(*storage().createClassMapper(DCI_AbstractPoint));
    }

    // Writes a point of that id and status in a storage transaction of its
    // own; its object id.
    ObjectIdC storePoint(const std::u16string& pointId, std::uint16_t status)
    {
        storage().beginTransaction(false);
        const ObjectIdC id = mapper().newObjectId();
        AbstractPointC point(id, pointId.c_str(), status);
        mapper().insertPoint(&point);
        storage().commitTransaction();
        return id;
    }

    std::unique_ptr<AbstractPointC> load(const ObjectIdC& id)
    {
        return std::unique_ptr<AbstractPointC>(dynamic_cast<AbstractPointC*>(mapper().read(id)));
    }

    // Runs the write in a storage transaction of its own.
    void inTransaction(const std::function<void()>& write)
    {
        storage().beginTransaction(false);
        write();
        storage().commitTransaction();
    }
};

TEST_F(ST4AbstractPointMapperTest, APointWrittenOnItsOwnReadsBackAfterReopening)
{
    const ObjectIdC id = storePoint(kLongestPointId, 0x0246);
    reopen();

    const std::unique_ptr<AbstractPointC> point = load(ObjectIdC(m_database->get_database_ref(), DCI_AbstractPoint,
                                                                 id.get_unique_id()));
    EXPECT_EQ(kLongestPointId, std::u16string(point->getPointId()));
    EXPECT_EQ(0x0246, point->getStatus());
    EXPECT_EQ(id.get_unique_id(), point->get_unique_id());
    EXPECT_EQ(ODM::d_ObjectC::Stored, point->get_state());
}

TEST_F(ST4AbstractPointMapperTest, AnUpdateRewritesThePointOrMarksItDeletedWhenStatusBitZeroIsSet)
{
    const ObjectIdC id = storePoint(u"P1", 0);
    inTransaction([&] {
        AbstractPointC renamed(id, u"P2", 4);
        mapper().update(&renamed);
    });
    EXPECT_EQ(u"P2", std::u16string(load(id)->getPointId()));
    EXPECT_EQ(4, load(id)->getStatus());

    // The record layer keeps a deleted point's record, marked deleted, and
    // rewrites nothing else of it.
    inTransaction([&] {
        AbstractPointC deleted(id, u"P3", 5);
        mapper().update(&deleted);
    });
    EXPECT_EQ(u"P2", std::u16string(load(id)->getPointId()));
    EXPECT_EQ(5, load(id)->getStatus());
}

TEST_F(ST4AbstractPointMapperTest, ARemovedPointIsGone)
{
    const ObjectIdC id = storePoint(u"P1", 0);
    inTransaction([&] { EXPECT_EQ(0, mapper().remove(id)); });
    EXPECT_EQ(30002u, OdmTest::dbErrorOf([&] { (void)load(id); }));
}

TEST_F(ST4AbstractPointMapperTest, ACachedImageOfEitherPointRecordIsReadWithoutTheFile)
{
    const ObjectIdC id(m_database->get_database_ref(), DCI_AbstractPoint, 777);  // no such record
    ST4_PNTCOORD image{};
    image.stPntInfo.ulPntNum = 777;
    std::strcpy(image.stPntInfo.szPointId, "CACHED");
    image.stPntInfo.usInfFlags = 0xC003;  // the top two bits are the record layer's
    for (const std::uint16_t size : {std::uint16_t(sizeof(ST4_PNTCOORD)), std::uint16_t(sizeof(ST4_PNTINFO))}) {
        SCOPED_TRACE(size);
        storage().getCache()->put(id, &image, size, -1);
        const std::unique_ptr<AbstractPointC> point = load(id);
        EXPECT_EQ(u"CACHED", std::u16string(point->getPointId()));
        EXPECT_EQ(3, point->getStatus());
    }
    storage().getCache()->put(id, &image, 10, -1);
    EXPECT_EQ(20005u, OdmTest::dbErrorOf([&] { (void)load(id); }));
}

TEST_F(ST4AbstractPointMapperTest, StoredPointIdsThatDoNotDecodeAreRefused)
{
    struct CaseT {
        const char* storedId;
        unsigned long code;
    };
    const CaseT cases[] = {
        {"ABCDEFGHIJKLMNOPQ", 20027},  // 17 characters
        {"AB\xE2\x82", 30009},          // a character cut short
        {"A\x80", 30009},               // a stray continuation byte
    };
    std::uint32_t number = 500;
    for (const CaseT& c : cases) {
        SCOPED_TRACE(c.storedId);
        ST4_PNTINFO record{};
        record.ulPntNum = ++number;
        std::strcpy(record.szPointId, c.storedId);
        inTransaction([&] { ASSERT_EQ(0, ST4_Add(handle(), record)); });
        EXPECT_EQ(c.code, OdmTest::dbErrorOf([&] {
                      (void)load(ObjectIdC(m_database->get_database_ref(), DCI_AbstractPoint, number));
                  }));
    }
}

// What Python's UTF-8 codec (strict but for surrogates, which the 16-bit
// texts may hold alone) makes of each byte string: the UTF-16 units as hex,
// or "bad".
std::vector<std::string> pythonVerdicts(const std::vector<std::string>& texts)
{
    std::string hexTexts;
    for (const std::string& text : texts) {
        for (const unsigned char b : text) {
            char digits[3];
            std::snprintf(digits, sizeof digits, "%02x", b);
            hexTexts += digits;
        }
        hexTexts += ' ';
    }
    setenv("FS_UTF8_TEXTS", hexTexts.c_str(), 1);
    const char* command =
        "python3 -c \"import os\n"
        "for h in os.environ['FS_UTF8_TEXTS'].split():\n"
        "    try: print(bytes.fromhex(h).decode('utf-8', 'surrogatepass').encode('utf-16-le', 'surrogatepass').hex())\n"
        "    except UnicodeDecodeError: print('bad')\"";
    std::vector<std::string> verdicts;
    FILE* pipe = popen(command, "r");
    unsetenv("FS_UTF8_TEXTS");  // the child has its copy; later tests see none
    if (pipe == nullptr) {
        return verdicts;
    }
    char line[512];
    while (std::fgets(line, sizeof line, pipe) != nullptr) {
        verdicts.emplace_back(line, std::strcspn(line, "\n"));
    }
    (void)pclose(pipe);  // the count of verdicts tells whether it ran
    return verdicts;
}

std::string unitsAsHex(const char16_t* units)
{
    std::string hex;
    for (; *units != 0; ++units) {
        char digits[5];
        std::snprintf(digits, sizeof digits, "%02x%02x", *units & 0xFF, *units >> 8);
        hex += digits;
    }
    return hex;
}

// A stored point id is read as Python's codec reads it: refused (30009)
// where the codec refuses it, 20027 where it decodes to more than 16
// units, otherwise the same units.
TEST_F(ST4AbstractPointMapperTest, StoredPointIdsDecodeAsPythonsCodecDecodesThem)
{
    std::vector<std::string> texts = {
        "\xC3\xA4", "\xE2\x82\xAC", "\xEF\xBF\xBF", "\xEF\xBB\xBF", "\xF0\x9F\x98\x80", "\xF4\x8F\xBF\xBF",
        "\xC0\x80", "\xC1\xBF", "\xE0\x80\xAF", "\xE0\x9F\xBF", "\xF0\x80\x80\x80", "\xF0\x8F\xBF\xBF",
        "\xF4\x90\x80\x80", "\xF5\x80\x80\x80", "\xFF", "\xED\xA0\x80", "\xED\xBF\xBF", "\xED\xA0\x80\xED\xB0\x80",
        "A\x80", "AB\xE2\x82", "\xF0\x9F\x98", "\xC3", std::string(16, 'a'), std::string(17, 'a'),
    };
    std::string euros;
    std::string faces;
    for (int i = 0; i < 16; ++i) {
        euros += "\xE2\x82\xAC";
        faces += i < 8 ? "\xF0\x9F\x98\x80" : "";
    }
    texts.push_back(euros);                                  // 16 characters, 48 bytes
    texts.push_back(euros.substr(3) + "ab");                 // 17 characters, 47 bytes
    texts.push_back(faces);         // 8 characters of two units each
    texts.push_back(faces + "x");   // 17 units
    // Byte strings of UTF-8's building blocks, in random order.
    const unsigned char blocks[] = {'a', 0x7F, 0x80, 0x9F, 0xA0, 0xBF, 0xC0, 0xC2, 0xDF, 0xE0,
                                    0xED, 0xEF, 0xF0, 0xF4, 0xF5, 0xFF};
    std::mt19937 random(20261216);
    // Point ids are unique in a job: each text once.
    std::set<std::string> seen(texts.begin(), texts.end());
    while (texts.size() < 100) {
        std::string text;
        const int length = 1 + static_cast<int>(random() % 12);
        for (int k = 0; k < length; ++k) {
            text += static_cast<char>(blocks[random() % sizeof blocks]);
        }
        if (seen.insert(text).second) {
            texts.push_back(text);
        }
    }
    const std::vector<std::string> verdicts = pythonVerdicts(texts);
    ASSERT_EQ(verdicts.size(), texts.size()) << "python3 is needed";

    std::uint32_t number = 700;
    for (std::size_t i = 0; i < texts.size(); ++i) {
        const std::string& text = texts[i];
        SCOPED_TRACE(::testing::PrintToString(text) + " -> " + verdicts[i]);
        ST4_PNTINFO record{};
        record.ulPntNum = ++number;
        ASSERT_LT(text.size(), sizeof record.szPointId);
        std::memcpy(record.szPointId, text.data(), text.size());
        inTransaction([&] { ASSERT_EQ(0, ST4_Add(handle(), record)); });
        const ObjectIdC id(m_database->get_database_ref(), DCI_AbstractPoint, number);
        if (verdicts[i] == "bad") {
            EXPECT_EQ(30009u, OdmTest::dbErrorOf([&] { (void)load(id); }));
        } else if (verdicts[i].size() > 4 * AbstractPointC::MAX_POINT_ID_SIZE) {
            EXPECT_EQ(20027u, OdmTest::dbErrorOf([&] { (void)load(id); }));
        } else {
            const std::unique_ptr<AbstractPointC> point = load(id);
            ASSERT_NE(point, nullptr);
            EXPECT_EQ(unitsAsHex(point->getPointId()), verdicts[i]);
        }
    }
}

TEST_F(ST4AbstractPointMapperTest, ChecksRefuseInTheirOrder)
{
    const ODM::DatabaseRefC database = m_database->get_database_ref();
    const ObjectIdC ofOtherClass(database, ODM::DCI_TechnicalPoint, 5);
    const ObjectIdC nullId(database, DCI_AbstractPoint, 0);
    AbstractPointC point(ObjectIdC(database, DCI_AbstractPoint, 5), u"P", 0);
    AbstractPointC otherClass(ofOtherClass, u"P", 0);

    EXPECT_EQ(20005u, OdmTest::dbErrorOf([&] { (void)load(ofOtherClass); }));
    EXPECT_EQ(20014u, OdmTest::dbErrorOf([&] { (void)load(nullId); }));
    // Writing needs a storage transaction.
    EXPECT_EQ(20047u, OdmTest::dbErrorOf([&] { mapper().insertPoint(&point); }));
    EXPECT_EQ(20047u, OdmTest::dbErrorOf([&] { mapper().reservePrimaryKey(2); }));
    EXPECT_EQ(20047u, OdmTest::dbErrorOf([&] { (void)mapper().remove(point.get_object_id()); }));
    storage().beginTransaction(false);
    EXPECT_EQ(20005u, OdmTest::dbErrorOf([&] { mapper().insertPoint(&otherClass); }));
    EXPECT_EQ(20005u, OdmTest::dbErrorOf([&] { mapper().update(&otherClass); }));
    EXPECT_EQ(20014u, OdmTest::dbErrorOf([&] { (void)mapper().remove(nullId); }));
    storage().abortTransaction();

    m_database->close();
    m_database->open("Job", ODM::AS_Read_Only);
    EXPECT_EQ(20041u, OdmTest::dbErrorOf([&] { (void)mapper().newObjectId(); }));
}

TEST_F(ST4AbstractPointMapperTest, AFreedKeyOfAnotherClassOrOfUniqueIdZeroIsNotTakenBack)
{
    storage().beginTransaction(false);
    mapper().reservePrimaryKey(1);
    const ObjectIdC reserved = mapper().newObjectId();
    mapper().freePrimaryKey(ObjectIdC(m_database->get_database_ref(), ODM::DCI_TechnicalPoint, 99));
    mapper().freePrimaryKey(ObjectIdC(m_database->get_database_ref(), DCI_AbstractPoint, 0));
    mapper().freePrimaryKey(reserved);
    EXPECT_EQ(reserved.get_unique_id(), mapper().newObjectId().get_unique_id());
    storage().abortTransaction();
}

// Abstract points have no extent of their own (they are reached through
// the technical points), nor has the job: such an extent is refused as it
// is made, where it would otherwise fail at its first use; the job goes
// on serving the extents of other classes.
TEST_F(ST4AbstractPointMapperTest, NoExtentIsMadeOfAClassWithoutOne)
{
    const std::vector<std::pair<const char*, std::function<void()>>> cases = {
        {"abstract points", [&] { ODM::d_ExtentC<AbstractPointC> extent(m_database.get(), false); }},
        {"the job", [&] { ODM::d_ExtentC<ODM::JobC> extent(m_database.get(), false); }},
        {"abstract points by class id",
         [&] { ODM::d_Extent_BaseC extent(m_database.get(), false, DCI_AbstractPoint); }},
    };
    for (const auto& [what, make] : cases) {
        SCOPED_TRACE(what);
        std::string text;
        EXPECT_EQ(10003u, OdmTest::dbErrorOf(make, &text));
        EXPECT_NE(std::string::npos, text.find("The class has no extent.")) << text;
    }
    ODM::d_TransactionC transaction;
    transaction.begin();
    EXPECT_EQ(0u, ODM::d_ExtentC<ODM::TechnicalPointC>(m_database.get(), false).cardinality());
    transaction.abort();
}

}  // namespace
