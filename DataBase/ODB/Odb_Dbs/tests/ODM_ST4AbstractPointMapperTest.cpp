// The abstract point mapper over a real job: a point written on its own is
// read back field by field after the job is reopened, from the cache when
// an image is there, and the mapper's checks refuse what they must.
#include "ODM_ST4JobFixture.h"

#include "Api/ODM_DbError.h"
#include "ODB/Odb_Dbs/ODM_ST4AbstractPointMapper.h"
#include "ODB/Odb_Dbs/ODM_ST4StorageCache.h"
#include "ODB/Odb_Dbs/St4/ST4_Interface.h"
#include "ODB/Odb_Ool/ODM_AbstractPoint.h"
#include "ODB/Odb_Ool/tests/ODM_LockTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>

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

}  // namespace
