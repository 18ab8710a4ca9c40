// A refused store of a point into an open job leaves the job as it was:
// nothing of the refused point is stored, the refusal carries its reason,
// and the next store in the same open job (no reopen in between) is
// written and reads back through a fresh connection.
#include "ODM_RawDataFiles.h"
#include "ODM_ST4MapperFixture.h"

#include "ODB/Odb_Ool/ODM_AbstractPoint.h"
#include "ODB/Odb_Ool/ODM_TechnicalPoint.h"
#include "ODB/Odb_Ool/tests/ODM_GPSMeasDataCheck.h"
#include "ODB/Odb_Ool/tests/ODM_LockTestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// Named: the tests are compiled in batches that share anonymous namespaces.
namespace ST4RefusedStoreTests {

using ODM::AbstractPointC;
using ODM::TechnicalPointC;
using CrsT = ODM::CoordinateReferenceSystemC;

constexpr const char16_t* kTooLongId = u"ABCDEFGHIJKLMNOPQ";  // 17 characters

ODM::PositionC plainPosition(double x)
{
    return ODM::PositionC(CrsT(CrsT::CoordSystemKindT(2), CrsT::GeodeticDatumKindT(1), CrsT::HeightKindT(3)),
                          ODM::CoordinatePointC(x, x + 1, x + 2), ODM::CoordinateQualityC(),
                          ODM::UndulationMementoC(), SDI::PositionC::CoordinateClassEnumT(35),
                          SDI::PositionC::InstrumentGroupKindT(5), SDI::PositionC::CoordinateSubClassEnumT(0),
                          SDI::PositionC::CoordinateSourceEnumT(0), SDI::PositionC::CoordinateSourceEnumT(0));
}

// How a store makes the abstract point of a new point id: from a transient
// point (the survey), persistent with its id, or persistent and then named
// (the point editor).
enum class Making { FromTransient, WithId, ThenNamed };

class ST4RefusedStoreTest : public OdmTest::ST4MapperFixture {
protected:
    // Points are stored with their GNSS data, as measured points are.
    OdmTest::RawDataFilesC m_rawData;

    // A new point of `pointId` in the running transaction, its abstract
    // point made as `making` says.
    TechnicalPointC* newPoint(const char16_t* pointId, Making making, double x)
    {
        AbstractPointC* abstractPoint = nullptr;
        switch (making) {
        case Making::FromTransient: {
            const AbstractPointC source(pointId);
            abstractPoint = new (m_database.get(), "AbstractPointC") AbstractPointC(source);
            break;
        }
        case Making::WithId:
            abstractPoint = new (m_database.get(), "AbstractPointC") AbstractPointC(pointId);
            break;
        case Making::ThenNamed:
            abstractPoint = new (m_database.get(), "AbstractPointC") AbstractPointC();
            abstractPoint->setPointId(pointId);
            break;
        }
        auto* point = new (m_database.get(), "TechnicalPointC") TechnicalPointC();
        point->setAbstractPoint(ODM::d_Ref_AnyC(abstractPoint));
        point->setPosition(plainPosition(x));
        point->setTimeStamp(100.0 + x);
        point->setGPSMeasData(OdmTest::occupationData(std::uint16_t(x * 100), 1.5f));
        return point;
    }

    // Stores the point of `pointId` in a transaction of its own; the
    // refusal's code (0 when stored) and its text. A refused store ends
    // its transaction unwritten, as the application does (a refused commit
    // has ended it already).
    unsigned long store(const char16_t* pointId, Making making, double x, std::string* text)
    {
        begin();
        const unsigned long code = OdmTest::dbErrorOf(
            [&] {
                (void)newPoint(pointId, making, x);
                m_transaction->commit();
            },
            text);
        if (m_transaction->is_active()) {
            m_transaction->abort();
        }
        m_transaction.reset();
        return code;
    }

    // The point ids and x of the technical points of the job, as a fresh
    // connection to the work directory reads them.
    std::vector<std::pair<std::u16string, double>> storedPoints()
    {
        ODM::ConnectionC connection;
        EXPECT_TRUE(connection.selectStorageType(nullptr));
        connection.connect(m_work.c_str());
        ODM::d_DatabaseC database("Job");
        database.use_connection(&connection);
        database.open("Job", ODM::AS_Read_Only);
        std::vector<std::pair<std::u16string, double>> points;
        {
            ODM::d_TransactionC reading;
            reading.begin();
            ODM::d_ExtentC<TechnicalPointC> extent(&database, false);
            ODM::d_IteratorC<ODM::d_RefC<TechnicalPointC>> iterator;
            static_cast<ODM::d_Extent_BaseC&>(extent).select(nullptr, nullptr, iterator, nullptr);
            for (; iterator.not_done(); iterator.advance()) {
                TechnicalPointC* point = iterator.get_element().get();
                const ODM::d_RefC<AbstractPointC> owner(point->getAbstractPoint());
                points.emplace_back(owner.get()->getPointId(), point->getPosition().getCoords().getOrd1());
            }
            reading.commit();
        }
        database.close();
        return points;
    }
};

struct RefusalCase {
    const char* name;
    const char16_t* refusedId;
    Making making;
    unsigned long code;
    const char* reason;  // a part of the refusal's text
};

// Each refusal is followed by a good store into the same open job; what is
// stored at the end is what the good stores wrote, read by a fresh
// connection, before and after the job is reopened.
TEST_F(ST4RefusedStoreTest, ARefusedPointLeavesTheOpenJobUsable)
{
    const RefusalCase cases[] = {
        {"id over 16 characters, from a transient point", kTooLongId, Making::FromTransient, 20027,
         "MAX_POINT_ID_SIZE"},
        {"id over 16 characters, made with it", kTooLongId, Making::WithId, 20027, "MAX_POINT_ID_SIZE"},
        {"id over 16 characters, named after", kTooLongId, Making::ThenNamed, 20027, "MAX_POINT_ID_SIZE"},
        {"id of a stored point, made anew", u"P1", Making::FromTransient, 10005, "returned 3340"},
        {"empty id", u"", Making::ThenNamed, 10005, "returned 3334"},
    };
    ASSERT_EQ(0u, store(u"P1", Making::FromTransient, 1.0, nullptr));
    std::vector<std::pair<std::u16string, double>> expected{{u"P1", 1.0}};
    double x = 10.0;
    for (const RefusalCase& refusal : cases) {
        SCOPED_TRACE(refusal.name);
        std::string text;
        EXPECT_EQ(refusal.code, store(refusal.refusedId, refusal.making, x, &text)) << text;
        EXPECT_NE(std::string::npos, text.find(refusal.reason)) << text;
        x += 1.0;
        const std::u16string good = u"G" + std::u16string(1, char16_t(u'0' + expected.size()));
        ASSERT_EQ(0u, store(good.c_str(), refusal.making, x, &text)) << text;
        expected.emplace_back(good, x);
        x += 1.0;
    }
    EXPECT_EQ(expected, storedPoints());
    reopen();
    EXPECT_EQ(expected, storedPoints());
}

}  // namespace ST4RefusedStoreTests
