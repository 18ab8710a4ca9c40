// Technical points stored through their mapper in a real job: the combined
// point view laid out by hand and its dump, a point read from the view and
// from its coordinate record alone, a moved point whose abstract point
// takes a key of its own (and a later point naming the old key), and a
// point deleted through its status.
#include "ODM_ST4MapperFixture.h"
#include "ODM_ST4PrintDbg.h"

#include "ODB/Odb_Dbs/ODM_ST4TechPointMapper.h"
#include "ODB/Odb_Dbs/St4/ST4_Filters.h"
#include "ODB/Odb_Ool/ODM_AbstractPoint.h"
#include "ODB/Odb_Ool/ODM_Application.h"
#include "ODB/Odb_Ool/ODM_FilterList.h"
#include "ODB/Odb_Ool/ODM_GenericResult.h"
#include "ODB/Odb_Ool/ODM_InStream.h"
#include "ODB/Odb_Ool/ODM_TechnicalPoint.h"
#include "ODB/Odb_Ool/ODM_TechnicalPointFilters.h"
#include "ODB/Odb_Ool/ODM_Variant.h"
#include "ODB/Odb_Ool/tests/ODM_LockTestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

// Named: the tests are compiled in batches that share anonymous namespaces.
namespace ST4TechPointMapperTests {

using ODM::AbstractPointC;
using ODM::TechnicalPointC;
using CrsT = ODM::CoordinateReferenceSystemC;
using SDIPositionT = SDI::PositionC;
using ListT = ODM::FilterListC<TechnicalPointC, ODM::FT_TechPointList>;

// A position with every part set: class 35, sub-class 2, group 5, sources
// 3 and 4; datum 1, system 2, height 3; undulation 1.5 (datum 1, valid);
// quality flags 5, mean error 0.125 and the Q matrix 0.25 ... 1.75.
ODM::PositionC fullPosition(double x, double y, double z)
{
    ODM::QMatrixC q;
    q.setElem11(0.25f);
    q.setElem12(-0.5f);
    q.setElem13(0.75f);
    q.setElem22(1.25f);
    q.setElem23(-1.5f);
    q.setElem33(1.75f);
    return ODM::PositionC(CrsT(CrsT::CoordSystemKindT(2), CrsT::GeodeticDatumKindT(1), CrsT::HeightKindT(3)),
                          ODM::CoordinatePointC(x, y, z), ODM::CoordinateQualityC(0.125f, q, 0x05),
                          ODM::UndulationMementoC(1.5f, CrsT::GeodeticDatumKindT(1), true),
                          SDIPositionT::CoordinateClassEnumT(35), SDIPositionT::InstrumentGroupKindT(5),
                          SDIPositionT::CoordinateSubClassEnumT(2), SDIPositionT::CoordinateSourceEnumT(3),
                          SDIPositionT::CoordinateSourceEnumT(4));
}

class ST4TechPointMapperTest : public OdmTest::ST4MapperFixture {
protected:
    AbstractPointC* newAbstractPoint(const char16_t* pointId)
    {
        return new (m_database.get(), "AbstractPointC") AbstractPointC(pointId);
    }

    TechnicalPointC* newPoint(const ODM::d_Ref_AnyC& abstractPoint, const ODM::PositionC& position, double time)
    {
        auto* point = new (m_database.get(), "TechnicalPointC") TechnicalPointC();
        point->setAbstractPoint(abstractPoint);
        point->setPosition(position);
        point->setTimeStamp(time);
        return point;
    }

    // The row of the point view with the key, as the record layer reads it.
    ST4_PNTCOORD storedView(std::uint32_t key)
    {
        ST4_PNTCOORD view{};
        view.stPntInfo.ulPntNum = key;
        ST4_ITERATORSTATE state{};
        EXPECT_EQ(ST4_OK, ST4_SetPntFilterActive(handle(), 0));
        EXPECT_EQ(ST4_OK, ST4_Find(handle(), view, state, ST4_KEY_POINT_NUMBER, ST4_COMP_EQUAL, 0));
        return view;
    }

    // The key of the point info row of a point id.
    std::uint32_t abstractPointKeyOf(const char* pointId)
    {
        ST4_PNTINFO info{};
        std::snprintf(info.szPointId, sizeof info.szPointId, "%s", pointId);
        ST4_ITERATORSTATE state{};
        EXPECT_EQ(ST4_OK, ST4_Find(handle(), info, state, ST4_KEY_POINT_ID, ST4_COMP_EQUAL, 0));
        return info.ulPntNum;
    }

    ODM::ClassMapperI& mapper() { return *storage().createClassMapper(ODM::DCI_TechnicalPoint); }
};

TEST_F(ST4TechPointMapperTest, ANewPointIsOneCombinedViewLaidOutByHandAndItsDump)
{
    std::uint32_t application = 0;
    std::uint32_t key = 0;
    std::uint32_t abstractKey = 0;
    commit([&] {
        auto* creator = new (m_database.get(), "ApplicationC")
            ODM::ApplicationC(u"Survey", ODM::ApplicationC::ApplDomainKindT(1), 7);
        AbstractPointC* abstractPoint = newAbstractPoint(u"P1");
        TechnicalPointC* point = newPoint(ODM::d_Ref_AnyC(abstractPoint), fullPosition(1.0, -2.0, 0.5), 12345.5);
        point->setCreatorApplication(ODM::d_RefC<ODM::ApplicationC>(creator));
        point->modifyStatus(0x10, 0);
        point->modifyAveragingStatus(0x02, 0);
        auto* block = new ODM::GenericResultC("result", TechnicalPointC::c_blockCapacity);
        block->setVariant("n", ODM::VariantC(ODM::VariantC::VT_Long, std::int32_t(-77)));
        point->setGenericResult(block);
        m_transaction->checkpoint();
        application = creator->get_unique_id();
        key = point->get_unique_id();
        abstractKey = abstractPoint->get_unique_id();
        return std::vector<ODM::d_ObjectC*>{};
    });
    EXPECT_EQ(key, abstractKey) << "one key for both";
    // The abstract point's own key (1) went back: both have the point's.
    ASSERT_EQ(2u, key);
    ASSERT_EQ(1u, application);

    begin();
    ST4_PNTCOORD view = storedView(key);
    static_assert(sizeof(ST4_PNTCOORD) == 232);
    // 12345.5 = 0x40C81CC000000000; 1.0, -2.0, 0.5; floats 1.5, 0.125,
    // 0.25, -0.5, 0.75, 1.25, -1.5, 1.75.
    const std::uint8_t golden[220] = {
        0x02, 0x00, 0x00, 0x00,                          // 0 point number
        'P', '1', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  // 4 point id ...
        0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
        0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
        0, 0, 0, 0, 0, 0,                                // ... 54 bytes
        0x00, 0xC0,                                      // 58 info flags: abstract and technical point
        0, 0, 0, 0,                                      // 60 reserved
        0x02, 0x00, 0x00, 0x00,                          // 64 technical point key
        0x02, 0x00, 0x00, 0x00,                          // 68 abstract point key
        0x01, 0x00, 0x00, 0x00,                          // 72 application key
        0, 0, 0, 0,                                      // 76 reserved
        0, 0, 0, 0, 0, 0, 0, 0,                          // 80 raw-data record number: none
        0x10, 0x00, 0x00, 0x00,                          // 88 status
        0x02,                                            // 92 undulation valid
        35,                                              // 93 coordinate class
        2,                                               // 94 sub-class
        0,                                               // 95
        0x02, 0x00,                                      // 96 averaging status
        3, 4,                                            // 98 coordinate sources
        5,                                               // 100 instrument group
        0, 0, 0,                                         // 101
        1, 2, 3,                                         // 104 datum, system, height kind
        0, 0, 0, 0, 0,                                   // 107, 108 reserved
        0x00, 0x00, 0x00, 0x00, 0xC0, 0x1C, 0xC8, 0x40,  // 112 time stamp
        0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xF0, 0x3F,  // 120 coordinates
        0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xC0,
        0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xE0, 0x3F,
        0x00, 0x00, 0xC0, 0x3F,                          // 144 undulation
        1,                                               // 148 its datum
        0, 0, 0,                                         // 149
        0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  // 152
        0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  // 168
        0x05, 0, 0, 0,                                   // 184 quality flags
        0x00, 0x00, 0x00, 0x3E,                          // 188 mean error
        0x00, 0x00, 0x80, 0x3E, 0x00, 0x00, 0x00, 0xBF,  // 192 Q matrix
        0x00, 0x00, 0x40, 0x3F, 0x00, 0x00, 0xA0, 0x3F,
        0x00, 0x00, 0xC0, 0xBF, 0x00, 0x00, 0xE0, 0x3F,
        0, 0, 0, 0};                                     // 216 reserved
    std::uint8_t stored[232];
    std::memcpy(stored, &view, sizeof stored);
    for (std::size_t i = 0; i < sizeof golden; ++i) {
        EXPECT_EQ(int(golden[i]), int(stored[i])) << "byte " << i;
    }
    // 220: the length of the serialised block (16 bits of 32), 224 the
    // record layer's buffer holding it.
    ASSERT_NE(nullptr, view.stCoord.pBlob);
    EXPECT_EQ(std::uint16_t(stored[220] | stored[221] << 8), view.stCoord.usBlobLen);
    EXPECT_EQ(0, stored[222] | stored[223]);
    ODM::GenericResultC back("", TechnicalPointC::c_blockCapacity);
    ODM::InStreamC in(view.stCoord.pBlob, view.stCoord.usBlobLen);
    back.deserialize(in);
    ODM::VariantC value;
    ASSERT_TRUE(back.getVariant("n", value));
    EXPECT_EQ(-77, value.getLongVal());
    ASSERT_EQ(ST4_OK, ST4_FreeBlobMemory(handle(), view));

    EXPECT_EQ(">>>>>> STORED POINTS >>>>>\n\n"
              "PntNum | PointID | InfFlg | APntNum | MdbRecNum | BLB |AvgFlg| TPStat | CSysK | DatmK | HghtK | QuCls | "
              "ApNum | InstG |  Time    |    X     |    Y     |    Z      \n" +
                  std::string(173, '-') + "\n" +
                  "     2 | P1      | AT...  |       2 | o..+    0 |  B  |  .A  | R....  |   2   |   1   |   3   |  35  "
                  " |    1  |    5  |  12345.500 |    1.000 |   -2.000 |    0.500 \n" +
                  std::string(173, '-') + "\n",
              OdmTest::printDbgOutput(mapper()));
}

TEST_F(ST4TechPointMapperTest, APointReadsBackAlikeFromItsViewItsCoordinateRecordAndTheRecordLayer)
{
    std::uint32_t key = 0;
    commit([&] {
        TechnicalPointC* point =
            newPoint(ODM::d_Ref_AnyC(newAbstractPoint(u"R7")), fullPosition(10.25, 20.5, 30.75), 58000.125);
        point->modifyAveragingStatus(0x01, 0);
        m_transaction->checkpoint();
        key = point->get_unique_id();
        return std::vector<ODM::d_ObjectC*>{};
    });
    reopen();
    begin();
    const TechnicalPointC* loaded = load<TechnicalPointC>(key);
    ASSERT_NE(nullptr, loaded);
    EXPECT_EQ(58000.125, loaded->getTimeStamp());
    EXPECT_EQ(0u, loaded->getStatus());
    EXPECT_EQ(0x01, loaded->getAveragingStatus());
    EXPECT_EQ(0u, loaded->getCreatorApplication().get_object_id().get_unique_id());
    EXPECT_TRUE(loaded->getPosition().isEqual(fullPosition(10.25, 20.5, 30.75)));
    EXPECT_EQ(key, loaded->getAbstractPoint().get_object_id().get_unique_id());
    const auto* abstractPoint = dynamic_cast<const AbstractPointC*>(loaded->getAbstractPoint().get_object());
    ASSERT_NE(nullptr, abstractPoint);
    EXPECT_EQ(std::u16string(u"R7"), abstractPoint->getPointId());

    // The same point from a cached image of the view, and of the
    // coordinate record alone (under an id without record, so that nothing
    // but the cache can answer).
    const ST4_PNTCOORD view = storedView(key);
    ODM::ClassMapperI& points = mapper();
    const ODM::ObjectIdC id(m_database->get_database_ref(), ODM::DCI_TechnicalPoint, key + 1000);
    for (const std::uint16_t size : {std::uint16_t(sizeof(ST4_PNTCOORD)), std::uint16_t(sizeof(ST4_COORD))}) {
        SCOPED_TRACE(size);
        storage().getCache()->clear();
        const void* image = size == sizeof(ST4_PNTCOORD) ? static_cast<const void*>(&view)
                                                          : static_cast<const void*>(&view.stCoord);
        storage().getCache()->put(id, image, size, handle());
        std::unique_ptr<ODM::d_ObjectC> cached(points.read(id));
        const auto* fromCache = dynamic_cast<const TechnicalPointC*>(cached.get());
        ASSERT_NE(nullptr, fromCache);
        EXPECT_TRUE(fromCache->isEqual(*loaded, true));
        EXPECT_EQ(key, fromCache->getAbstractPoint().get_object_id().get_unique_id());
        EXPECT_TRUE(fromCache->getPosition().isEqual(loaded->getPosition()));
    }
    storage().getCache()->clear();
    const std::uint8_t other[12] = {};
    storage().getCache()->put(id, other, sizeof other, handle());
    EXPECT_EQ(20005u, OdmTest::dbErrorOf([&] { delete points.read(id); }));
    storage().getCache()->clear();
}

// A stored point moved to another abstract point leaves its first one a
// record and key of its own; a point made later that still names the old
// key is stored with the new one.
TEST_F(ST4TechPointMapperTest, AMovedPointThenANewPointOfTheOldIdStoresTheNewKey)
{
    const std::vector<std::uint32_t> keys = commit([&] {
        TechnicalPointC* first = newPoint(ODM::d_Ref_AnyC(newAbstractPoint(u"OLD")), fullPosition(1, 2, 3), 1.0);
        TechnicalPointC* second = newPoint(ODM::d_Ref_AnyC(newAbstractPoint(u"NEW")), fullPosition(4, 5, 6), 2.0);
        return std::vector<ODM::d_ObjectC*>{first, second};
    });
    const std::uint32_t moved = keys.at(0);
    const std::uint32_t target = keys.at(1);
    ASSERT_EQ(moved, abstractPointKeyOf("OLD"));

    commit([&] {
        TechnicalPointC* point = load<TechnicalPointC>(moved);
        point->setAbstractPoint(refTo<AbstractPointC>(target));
        return std::vector<ODM::d_ObjectC*>{point};
    });
    const std::uint32_t renumbered = abstractPointKeyOf("OLD");
    EXPECT_NE(moved, renumbered);
    EXPECT_EQ(renumbered, storage().getAbstractPointRenumbering().at(moved));
    begin();
    EXPECT_EQ(target, storedView(moved).stCoord.ulAPntNum) << "the moved point hangs on its new abstract point";
    // The row the abstract point left behind carries no technical point.
    for (const std::int32_t order : {0, 1, 2}) {
        EXPECT_EQ(keys, selected<TechnicalPointC>(nullptr, ODM::SO_Ascending, order)) << "sort key " << order;
    }
    m_transaction->commit();
    m_transaction.reset();

    const std::vector<std::uint32_t> later = commit([&] {
        return std::vector<ODM::d_ObjectC*>{
            newPoint(ODM::d_Ref_AnyC(refTo<AbstractPointC>(moved)), fullPosition(7, 8, 9), 3.0)};
    });
    begin();
    const ST4_PNTCOORD view = storedView(later.at(0));
    EXPECT_EQ(renumbered, view.stCoord.ulAPntNum);
    EXPECT_STREQ("OLD", view.stPntInfo.szPointId);
    EXPECT_EQ(renumbered, load<TechnicalPointC>(later.at(0))->getAbstractPoint().get_object_id().get_unique_id());
}

// A moved point, once stored, is changed again after a checkpoint: the
// change writes the point and leaves the abstract point it left with the
// record and key the move gave it (the move is not made a second time).
TEST_F(ST4TechPointMapperTest, AMovedPointChangedAgainLeavesItsOldAbstractPointWhereItWas)
{
    const std::vector<std::uint32_t> keys = commit([&] {
        return std::vector<ODM::d_ObjectC*>{
            newPoint(ODM::d_Ref_AnyC(newAbstractPoint(u"OLD")), fullPosition(1, 2, 3), 1.0),
            newPoint(ODM::d_Ref_AnyC(newAbstractPoint(u"NEW")), fullPosition(4, 5, 6), 2.0)};
    });
    begin();
    TechnicalPointC* point = load<TechnicalPointC>(keys[0]);
    point->setAbstractPoint(refTo<AbstractPointC>(keys[1]));
    m_transaction->checkpoint();
    const std::uint32_t renumbered = abstractPointKeyOf("OLD");
    ASSERT_NE(keys[0], renumbered);
    EXPECT_FALSE(point->isAbstractPointChanged()) << "the move is stored";
    point->setTimeStamp(5.5);
    m_transaction->checkpoint();
    m_transaction->commit();
    m_transaction.reset();

    begin();
    const ST4_PNTCOORD view = storedView(keys[0]);
    EXPECT_EQ(keys[1], view.stCoord.ulAPntNum);
    EXPECT_EQ(5.5, view.stCoord.dTime);
    EXPECT_EQ(renumbered, abstractPointKeyOf("OLD"));
    EXPECT_EQ(renumbered, storage().getAbstractPointRenumbering().at(keys[0]));
}

// A point moved off the abstract point it was stored with and deleted in
// the same commit is deleted: the update finds the abstract point it left
// (its own row) and then only marks the coordinate; no new key is noted.
TEST_F(ST4TechPointMapperTest, APointMovedAndDeletedInOneCommitIsDeleted)
{
    const std::vector<std::uint32_t> keys = commit([&] {
        return std::vector<ODM::d_ObjectC*>{
            newPoint(ODM::d_Ref_AnyC(newAbstractPoint(u"LEFT")), fullPosition(1, 1, 1), 1.0),
            newPoint(ODM::d_Ref_AnyC(newAbstractPoint(u"GOAL")), fullPosition(2, 2, 2), 2.0)};
    });
    commit([&] {
        TechnicalPointC* point = load<TechnicalPointC>(keys[0]);
        point->setAbstractPoint(refTo<AbstractPointC>(keys[1]));
        EXPECT_TRUE(point->isAbstractPointChanged());
        point->modifyStatus(TechnicalPointC::c_deleted, 0);
        return std::vector<ODM::d_ObjectC*>{};
    });
    begin();
    const ST4_PNTCOORD view = storedView(keys[0]);
    EXPECT_EQ(TechnicalPointC::c_deleted, view.stCoord.ulTPntStatus);
    EXPECT_EQ(keys[0], view.stCoord.ulAPntNum) << "the deleting update wrote nothing else";
    EXPECT_EQ(0u, storage().getAbstractPointRenumbering().count(keys[0]));
    EXPECT_EQ(keys[0], abstractPointKeyOf("LEFT"));
}

// The record layer keeps a deleted coordinate, marked: the update that
// deletes writes nothing else of the point.
TEST_F(ST4TechPointMapperTest, AnUpdateOfAPointWhoseStatusHasBitZeroDeletesItsCoordinateInstead)
{
    const std::vector<std::uint32_t> keys = commit([&] {
        return std::vector<ODM::d_ObjectC*>{
            newPoint(ODM::d_Ref_AnyC(newAbstractPoint(u"GONE")), fullPosition(1, 1, 1), 1.0),
            newPoint(ODM::d_Ref_AnyC(newAbstractPoint(u"KEPT")), fullPosition(2, 2, 2), 2.0)};
    });
    commit([&] {
        TechnicalPointC* point = load<TechnicalPointC>(keys[0]);
        point->setPosition(fullPosition(9, 9, 9));
        point->modifyStatus(TechnicalPointC::c_deleted, 0);
        return std::vector<ODM::d_ObjectC*>{};
    });
    begin();
    const ST4_PNTCOORD view = storedView(keys[0]);
    EXPECT_EQ(TechnicalPointC::c_deleted, view.stCoord.ulTPntStatus);
    EXPECT_EQ(1.0, view.stCoord.dX) << "the position was not rewritten";
    const ODM::TechPointStatusFilterC none(0, 0);
    const ListT filters(true);
    EXPECT_EQ(keys, selected<TechnicalPointC>(nullptr, ODM::SO_Ascending)) << "every point";
    EXPECT_EQ((std::vector<std::uint32_t>{keys[1]}), selected<TechnicalPointC>(&filters, ODM::SO_Ascending))
        << "a selection with filters leaves it out";
    EXPECT_EQ(keys, selected<TechnicalPointC>(&none, ODM::SO_Ascending)) << "unless it filters on status";
}

}  // namespace ST4TechPointMapperTests
