// Map projections stored through their mapper: the record bytes of a UTM
// and a rectified skew projection against bytes written out by hand, a
// stored rectify byte the projection cannot hold refused on loading, every
// projection kind with a name of 96 UTF-8 bytes read back from a reopened
// job bit for bit, and selections with the status filter (every tenth
// candidate asks the abort tester).
#include "ODM_ST4GoldenBytes.h"
#include "ODM_ST4JobFixture.h"

#include "Api/ODM_DbAbortTesterI.h"
#include "ODB/Odb_Dbs/ODM_ST4ProjectionMapper.h"
#include "ODB/Odb_Dbs/St4/ST4_Interface.h"
#include "ODB/Odb_Dbs/St4/ST4_Read.h"
#include "ODB/Odb_Ool/ODM_FilterList.h"
#include "ODB/Odb_Ool/ODM_Projection.h"
#include "ODB/Odb_Ool/ODM_ProjectionFilter.h"
#include "ODB/Odb_Ool/ODM_SortCriterion.h"
#include "ODB/Odb_Ool/ODM_d_Extent.h"
#include "ODB/Odb_Ool/ODM_d_Transaction.h"
#include "ODB/Odb_Ool/tests/ODM_LockTestSupport.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

// Named: the tests are compiled in batches that share anonymous namespaces.
namespace ST4ProjectionMapperTests {

using ODM::ObjectIdC;
using ODM::ProjectionC;
using ODM::ST4ProjectionMapperC;
using Bytes = std::vector<std::uint8_t>;

Bytes bytesOf(const ST4_MAPPRJ& record)
{
    Bytes bytes(sizeof record);
    std::memcpy(bytes.data(), &record, sizeof record);
    return bytes;
}

Bytes recordOf(ProjectionC& projection)
{
    ST4_MAPPRJ record;
    std::memset(&record, 0xA5, sizeof record);  // whatever was there before
    ST4ProjectionMapperC::BlobsT blobs;
    ST4ProjectionMapperC::objectToRecord(projection, record, blobs);
    return bytesOf(record);
}

// 176 bytes: the unique id, the time, kind, status and name, and the
// parameter area from offset 120 as given.
Bytes golden(std::uint32_t id, const std::array<std::uint8_t, 8>& time, std::uint8_t kind, std::uint8_t status,
             const char* name, const Bytes& parameters)
{
    Bytes bytes(176, 0);
    for (int i = 0; i < 4; ++i) {
        bytes[std::size_t(i)] = std::uint8_t(id >> (8 * i));
    }
    std::memcpy(&bytes[8], time.data(), 8);
    bytes[16] = kind;
    bytes[17] = status;
    std::memcpy(&bytes[18], name, std::strlen(name));
    std::memcpy(&bytes[120], parameters.data(), parameters.size());
    return bytes;
}

// A UTM projection of the southern hemisphere (the hemisphere value keeps
// its low byte) and a rectified skew projection whose angle choice keeps
// its low byte.
ProjectionC* newUtmSouth(ODM::d_DatabaseC* database)
{
    ODM::UtmPrjParamC utm;
    utm.setZoneNumber(33);
    utm.setHemisphere(ODM::UtmPrjParamC::HemisphereT(0x101));
    return new (database, "ProjectionC") ProjectionC(u"UTM 33 S", 1.5, 0x02, &utm);
}

ProjectionC* newRectifiedSkew(ODM::d_DatabaseC* database)
{
    ODM::RectifiedSkewedOrthoPrjParamC rso;
    rso.setFalseE(2.0);
    rso.setFalseN(-2.0);
    rso.setPhi0(0.5);
    rso.setLambda0(0.25);
    rso.setAngle(1.0);
    rso.setScale(0.75);
    rso.setAngleChoice(ODM::PrjSkewFieldsC::AngleChoiceT(0x102));
    rso.setRectify(true);
    return new (database, "ProjectionC") ProjectionC(u"RSO", -1.0, 0x81, &rso);
}

Bytes utmSouthGolden(std::uint32_t id)
{
    return golden(id, {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xF8, 0x3F}, 2, 0x02, "UTM 33 S",
                  {0x21, 0x00,  // zone 33
                   0x01, 0x00});
}

Bytes rectifiedSkewGolden(std::uint32_t id)
{
    return golden(id, {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xF0, 0xBF}, 10, 0x81, "RSO",
                  {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x40,   // false easting 2
                   0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xC0,   // false northing -2
                   0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xE0, 0x3F,   // phi0 0.5
                   0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xD0, 0x3F,   // lambda0 0.25
                   0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xF0, 0x3F,   // angle 1
                   0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xE8, 0x3F,   // scale 0.75
                   0x01,                                             // rectified
                   0x02});                                           // angle choice
}

// The record as the record layer gives it back, up to the end of the
// kind's `blockSize` bytes of parameters. The name field's bytes behind its
// terminator and the parameter area behind the kind's block are the record
// layer's (it copies the text and the kind's block only) and are cleared.
Bytes storedRecord(short handle, std::uint32_t id, std::size_t blockSize)
{
    ST4_MAPPRJ record{};
    record.ulPrjNum = id;
    ST4_ITERATORSTATE state{};
    EXPECT_EQ(ST4_OK, ST4_Find(handle, record, state, ST4_KEY_MAPPRJ_NUMBER, ST4_COMP_EQUAL, 0));
    const std::size_t length = strnlen(record.szName, sizeof record.szName);
    std::memset(record.szName + length, 0, sizeof record.szName - length);
    std::memset(record.abParams + blockSize, 0, sizeof record.abParams - blockSize);
    return bytesOf(record);
}

class ST4ProjectionMapperTest : public OdmTest::ST4JobFixture {
protected:
    // Commits the projections `make` makes; their unique ids.
    template <class MakeT>
    std::vector<std::uint32_t> commit(MakeT make)
    {
        ODM::d_TransactionC transaction;
        transaction.begin();
        const std::vector<ProjectionC*> made = make(m_database.get());
        transaction.checkpoint();
        std::vector<std::uint32_t> ids;
        for (const ProjectionC* projection : made) {
            ids.push_back(projection->get_unique_id());
        }
        transaction.commit();
        return ids;
    }
    ObjectIdC idOf(std::uint32_t uniqueId) const
    {
        return ObjectIdC(m_database->get_database_ref(), ODM::DCI_Projection, uniqueId);
    }
};

TEST_F(ST4ProjectionMapperTest, RecordsOfAUtmAndARectifiedSkewProjectionHoldTheBytesOfTheirLayout)
{
    const std::vector<std::uint32_t> ids =
        commit([](ODM::d_DatabaseC* database) -> std::vector<ProjectionC*> {
            return {newUtmSouth(database), newRectifiedSkew(database)};
        });
    storage().beginTransaction(false);
    EXPECT_EQ(utmSouthGolden(ids[0]), storedRecord(handle(), ids[0], sizeof(ST4_UTM)));
    EXPECT_EQ(rectifiedSkewGolden(ids[1]), storedRecord(handle(), ids[1], sizeof(ST4_RSO)));
    storage().commitTransaction();

    reopen();
    ODM::d_TransactionC transaction;
    transaction.begin();
    ProjectionC* utm = ODM::d_RefC<ProjectionC>(idOf(ids[0])).get();
    ProjectionC* rso = ODM::d_RefC<ProjectionC>(idOf(ids[1])).get();
    EXPECT_EQ(utmSouthGolden(ids[0]), recordOf(*utm));
    EXPECT_EQ(rectifiedSkewGolden(ids[1]), recordOf(*rso));
    const auto* utmBlock = static_cast<const ODM::UtmPrjParamC*>(utm->getProjectionParameters());
    EXPECT_EQ(ODM::PRJ_Utm, utm->getProjectionKind());
    EXPECT_EQ(33, utmBlock->getZoneNumber());
    EXPECT_EQ(1, utmBlock->getHemisphere()) << "the low byte";
    const auto* rsoBlock = static_cast<const ODM::RectifiedSkewedOrthoPrjParamC*>(rso->getProjectionParameters());
    EXPECT_TRUE(rsoBlock->getRectify());
    EXPECT_EQ(2, rsoBlock->getAngleChoice()) << "the low byte";
    transaction.commit();
}

TEST_F(ST4ProjectionMapperTest, AStoredRectifyByteOtherThanZeroOrOneIsRefusedOnLoading)
{
    ODM::RectifiedSkewedOrthoPrjParamC unrectified;
    unrectified.setRectify(false);
    ProjectionC source(u"R", 0.0, 0, &unrectified);
    ST4_MAPPRJ record{};
    ST4ProjectionMapperC::BlobsT blobs;
    ST4ProjectionMapperC::objectToRecord(source, record, blobs);
    EXPECT_EQ(0, record.abParams[48]) << "not rectified";

    const std::uint32_t stored[] = {201, 202};
    storage().beginTransaction(false);
    for (const std::uint32_t number : stored) {
        record.ulPrjNum = number;
        record.szName[1] = char('0' + number % 10);  // names are unique
        record.abParams[48] = std::uint8_t(number - 201 + 1);  // 1, then 2
        ASSERT_EQ(ST4_OK, ST4_Add(handle(), record));
    }
    storage().commitTransaction();

    ODM::d_TransactionC transaction;
    transaction.begin();
    const auto* rectified = static_cast<const ODM::RectifiedSkewedOrthoPrjParamC*>(
        ODM::d_RefC<ProjectionC>(idOf(201)).get()->getProjectionParameters());
    EXPECT_TRUE(rectified->getRectify());
    EXPECT_EQ(20006u, OdmTest::dbErrorOf([&] { (void)ODM::d_RefC<ProjectionC>(idOf(202)).get(); }));
    transaction.commit();
}

// A block of `kind` whose every parameter has a value of its own that no
// short sum of powers of two gives, so each bit of it counts.
std::unique_ptr<ODM::ProjectionParamC> filledBlock(ODM::ProjectionKindT kind)
{
    double next = 1.0 / 3.0 + double(kind);
    auto value = [&next] { return next *= -1.0000001; };
    auto origin = [&](ODM::PrjOriginFieldsC& block) {
        block.setFalseE(value() * 1e6);
        block.setFalseN(value() * 1e7);
        block.setPhi0(value());
        block.setLambda0(value());
    };
    auto skew = [&](ODM::PrjSkewFieldsC& block) {
        block.setAngle(value());
        block.setScale(value());
        block.setAngleChoice(ODM::PrjSkewFieldsC::AngleChoiceT(kind + 200));
    };
    switch (kind) {
    case ODM::PRJ_Undefined: return std::make_unique<ODM::UndefinedPrjParamC>();
    case ODM::PRJ_TransverseMercator: {
        auto block = std::make_unique<ODM::TransverseMercatorPrjParamC>();
        origin(*block);
        block->setScale0(value());
        block->setZoneWidth(value());
        return block;
    }
    case ODM::PRJ_Utm: {
        auto block = std::make_unique<ODM::UtmPrjParamC>();
        block->setZoneNumber(65535);
        block->setHemisphere(ODM::UtmPrjParamC::HemisphereT(255));
        return block;
    }
    case ODM::PRJ_Lambert: {
        auto block = std::make_unique<ODM::LambertPrjParamC>();
        origin(*block);
        block->setPhi(value());
        block->setScale(value());
        return block;
    }
    case ODM::PRJ_Customized:
        return std::make_unique<ODM::CustomizedPrjParamC>(ODM::CustomizedPrjParamC::CustomizedPrjKindT(65535));
    case ODM::PRJ_ObliqueMercator: {
        auto block = std::make_unique<ODM::ObliqueMercatorPrjParamC>();
        origin(*block);
        skew(*block);
        return block;
    }
    case ODM::PRJ_CassiniSoldner: {
        auto block = std::make_unique<ODM::CassiniSoldnerPrjParamC>();
        origin(*block);
        return block;
    }
    case ODM::PRJ_Mercator: {
        auto block = std::make_unique<ODM::MercatorPrjParamC>();
        block->setFalseE(value());
        block->setFalseN(value());
        block->setLambda0(value());
        return block;
    }
    case ODM::PRJ_Lambert2: {
        auto block = std::make_unique<ODM::Lambert2PrjParamC>();
        origin(*block);
        block->setPhi1(value());
        block->setPhi2(value());
        return block;
    }
    case ODM::PRJ_PolarStereographic: {
        auto block = std::make_unique<ODM::PolarStereographicPrjParamC>();
        origin(*block);
        block->setScale(value());
        return block;
    }
    case ODM::PRJ_RectifiedSkewedOrtho: {
        auto block = std::make_unique<ODM::RectifiedSkewedOrthoPrjParamC>();
        origin(*block);
        skew(*block);
        block->setRectify(false);
        return block;
    }
    case ODM::PRJ_DoubleStereographic: {
        auto block = std::make_unique<ODM::DoubleStereographicPrjParamC>();
        origin(*block);
        block->setScale(value());
        return block;
    }
    }
    return nullptr;
}

// The 56 bytes of a parameter area, zero but for the bytes given at their
// offsets.
Bytes parameterArea(const std::vector<std::pair<std::size_t, Bytes>>& fields)
{
    Bytes area(56, 0);
    for (const auto& [offset, bytes] : fields) {
        std::memcpy(&area[offset], bytes.data(), bytes.size());
    }
    return area;
}

// The natural origin of a block: false easting 1, false northing 2, phi0 3,
// lambda0 4.
template <class BlockT>
std::unique_ptr<ODM::ProjectionParamC> withOrigin(std::unique_ptr<BlockT> block)
{
    block->setFalseE(1.0);
    block->setFalseN(2.0);
    block->setPhi0(3.0);
    block->setLambda0(4.0);
    return block;
}

// The parameter area of every kind against bytes written out by hand: each
// field little-endian at its offset, an enumeration as its low byte (the
// customized kind as its two low bytes), the rectify flag as 0 or 1, the
// rest of the area zero.
TEST(ST4ProjectionParameterAreaTest, EveryKindHoldsItsFieldsAtTheirOffsets)
{
    using namespace OdmTest::GoldenBytes;
    const auto skewed = [](auto block, bool rectify) {
        block->setAngle(5.0);
        block->setScale(6.0);
        block->setAngleChoice(ODM::PrjSkewFieldsC::AngleChoiceT(0x103));
        if constexpr (requires { block->setRectify(rectify); }) {
            block->setRectify(rectify);
        }
        return withOrigin(std::move(block));
    };
    const auto withTwo = [](auto block, auto set5, auto set6) {
        ((*block).*set5)(5.0);
        ((*block).*set6)(6.0);
        return withOrigin(std::move(block));
    };
    const Bytes origin[] = {kOne, kTwo, kThree, kFour};
    // The origin at offsets 0 to 31, then the kind's own fields.
    const auto originAnd = [&](std::vector<std::pair<std::size_t, Bytes>> rest) {
        for (std::size_t i = 0; i < 4; ++i) {
            rest.emplace_back(8 * i, origin[i]);
        }
        return parameterArea(rest);
    };
    auto utm = std::make_unique<ODM::UtmPrjParamC>();
    utm->setZoneNumber(0x1234);
    utm->setHemisphere(ODM::UtmPrjParamC::HemisphereT(0x102));
    auto mercator = std::make_unique<ODM::MercatorPrjParamC>();
    mercator->setFalseE(1.0);
    mercator->setFalseN(2.0);
    mercator->setLambda0(3.0);
    auto polar = std::make_unique<ODM::PolarStereographicPrjParamC>();
    polar->setScale(5.0);
    auto doubleStereographic = std::make_unique<ODM::DoubleStereographicPrjParamC>();
    doubleStereographic->setScale(5.0);
    struct Case {
        std::unique_ptr<ODM::ProjectionParamC> block;
        Bytes area;
    };
    Case cases[] = {
        {std::make_unique<ODM::UndefinedPrjParamC>(), parameterArea({})},
        {withTwo(std::make_unique<ODM::TransverseMercatorPrjParamC>(), &ODM::TransverseMercatorPrjParamC::setScale0,
                 &ODM::TransverseMercatorPrjParamC::setZoneWidth),
         originAnd({{32, kFive}, {40, kSix}})},
        {std::move(utm), parameterArea({{0, {0x34, 0x12, 0x02}}})},
        {withTwo(std::make_unique<ODM::LambertPrjParamC>(), &ODM::LambertPrjParamC::setPhi,
                 &ODM::LambertPrjParamC::setScale),
         originAnd({{32, kFive}, {40, kSix}})},
        {std::make_unique<ODM::CustomizedPrjParamC>(ODM::CustomizedPrjParamC::CustomizedPrjKindT(0x1ABCD)),
         parameterArea({{0, {0xCD, 0xAB}}})},
        {skewed(std::make_unique<ODM::ObliqueMercatorPrjParamC>(), false),
         originAnd({{32, kFive}, {40, kSix}, {48, {0x03}}})},
        {withOrigin(std::make_unique<ODM::CassiniSoldnerPrjParamC>()), originAnd({})},
        {std::move(mercator), parameterArea({{0, kOne}, {8, kTwo}, {16, kThree}})},
        {withTwo(std::make_unique<ODM::Lambert2PrjParamC>(), &ODM::Lambert2PrjParamC::setPhi1,
                 &ODM::Lambert2PrjParamC::setPhi2),
         originAnd({{32, kFive}, {40, kSix}})},
        {withOrigin(std::move(polar)), originAnd({{32, kFive}})},
        {skewed(std::make_unique<ODM::RectifiedSkewedOrthoPrjParamC>(), true),
         originAnd({{32, kFive}, {40, kSix}, {48, {0x01, 0x03}}})},
        {skewed(std::make_unique<ODM::RectifiedSkewedOrthoPrjParamC>(), false),
         originAnd({{32, kFive}, {40, kSix}, {48, {0x00, 0x03}}})},
        {withOrigin(std::move(doubleStereographic)), originAnd({{32, kFive}})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.block->getProjectionKind());
        ProjectionC projection(u"P", 0.0, 0, c.block.get());
        const Bytes record = recordOf(projection);
        EXPECT_EQ(c.area, Bytes(record.begin() + 120, record.end()));
    }
}

TEST_F(ST4ProjectionMapperTest, EveryKindWithANameOfNinetySixUtf8BytesReadsBackBitForBit)
{
    constexpr int kKinds = 12;
    // 31 euro signs and a letter of three bytes of its own per kind.
    std::vector<std::u16string> names;
    for (int kind = 0; kind < kKinds; ++kind) {
        names.push_back(std::u16string(31, u'\u20AC') + char16_t(0x4E00 + kind));
    }
    std::vector<Bytes> written;
    const std::vector<std::uint32_t> ids = commit([&](ODM::d_DatabaseC* database) {
        std::vector<ProjectionC*> made;
        for (int kind = 0; kind < kKinds; ++kind) {
            const auto block = filledBlock(ODM::ProjectionKindT(kind));
            made.push_back(new (database, "ProjectionC")
                               ProjectionC(names[std::size_t(kind)].c_str(), 1000.0 / 7.0 + kind,
                                           std::uint8_t(0x80 | kind), block.get()));
            written.push_back(recordOf(*made.back()));
        }
        return made;
    });

    reopen();
    ODM::d_TransactionC transaction;
    transaction.begin();
    for (int kind = 0; kind < kKinds; ++kind) {
        SCOPED_TRACE(kind);
        ProjectionC* read = ODM::d_RefC<ProjectionC>(idOf(ids[std::size_t(kind)])).get();
        EXPECT_EQ(names[std::size_t(kind)], std::u16string(read->getName()));
        EXPECT_EQ(ODM::ProjectionKindT(kind), read->getProjectionKind());
        Bytes expected = written[std::size_t(kind)];
        std::memcpy(&expected[0], &ids[std::size_t(kind)], 4);  // the id given at the checkpoint
        const Bytes reread = recordOf(*read);
        EXPECT_EQ(expected, reread);
        EXPECT_EQ('\0', char(reread[18 + 96])) << "96 bytes and the terminator";
    }
    transaction.commit();
}

// Answers false and counts the questions.
class CountingTesterC : public ODM::DbAbortTesterI {
public:
    [[nodiscard]] bool AbortRequested() override
    {
        ++asked;
        return false;
    }
    int asked = 0;
};

TEST_F(ST4ProjectionMapperTest, TheStatusFilterSelectsOnTheLoadedProjectionsAndAsksTheAbortTesterEveryTenSteps)
{
    // Twelve projections; only the fifth and the last have flag 0x01, the
    // fifth also 0x02.
    const std::vector<std::uint32_t> ids = commit([](ODM::d_DatabaseC* database) {
        std::vector<ProjectionC*> made;
        for (int i = 0; i < 12; ++i) {
            const std::uint8_t status = i == 4 ? 0x03 : i == 11 ? 0x01 : 0x00;
            made.push_back(new (database, "ProjectionC")
                               ProjectionC(std::u16string(1, char16_t(u'a' + i)).c_str(), 0.0, status, nullptr));
        }
        return made;
    });
    auto select = [&](const ODM::AnyFilterC* filter, ODM::DbAbortTesterI* abort) {
        ODM::d_ExtentC<ProjectionC> extent(m_database.get(), false);
        const ODM::SortCriterionC<ProjectionC> sort(ODM::SO_Ascending, 0);
        ODM::d_IteratorC<ODM::d_RefC<ProjectionC>> iterator;
        static_cast<ODM::d_Extent_BaseC&>(extent).select(filter, &sort, iterator, abort);
        std::vector<std::uint32_t> found;
        for (; iterator.not_done(); iterator.advance()) {
            found.push_back(iterator.get_element().get()->get_unique_id());
        }
        return found;
    };
    ODM::d_TransactionC transaction;
    transaction.begin();
    const ODM::PrjStatusFilterC flagged(0x01, 0);
    ODM::PrjStatusFilterC flaggedNotSecond(0x01, 0x02);
    EXPECT_EQ((std::vector<std::uint32_t>{ids[4], ids[11]}), select(&flagged, nullptr));
    EXPECT_EQ(std::vector<std::uint32_t>{ids[11]}, select(&flaggedNotSecond, nullptr));
    ODM::FilterListC<ProjectionC, ODM::FT_ProjectionList> list(true);
    list.appendFilter(&flaggedNotSecond);
    EXPECT_EQ(std::vector<std::uint32_t>{ids[11]}, select(&list, nullptr));
    EXPECT_EQ(12u, select(nullptr, nullptr).size());

    // The first move takes five steps, the second seven (from the fifth
    // over six refused ones to the twelfth): neither reaches a ninth step.
    CountingTesterC tester;
    EXPECT_EQ((std::vector<std::uint32_t>{ids[4], ids[11]}), select(&flagged, &tester));
    EXPECT_EQ(0, tester.asked);
    // Only the last passes: the first move asks at its ninth step.
    CountingTesterC lastOnly;
    EXPECT_EQ(std::vector<std::uint32_t>{ids[11]}, select(&flaggedNotSecond, &lastOnly));
    EXPECT_EQ(1, lastOnly.asked);
    transaction.commit();
}

}  // namespace ST4ProjectionMapperTests
