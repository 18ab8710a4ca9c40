// The record a staked point keeps: which keys are written from which values
// of the model, and the design point's coordinates from the data job in the
// local grid (PROJ's on the independent side).
#include "STO_ConfigModel.h"
#include "STO_DbStakeOutPointResultAccessor.h"
#include "STO_PointResultRecord.h"
#include "STO_StakeoutModel.h"

#include "Api/ODM_DbGenericResult.h"
#include "CVT_ActiveCoordSys.h"
#include "GblConfigSetFixture.h"
#include "StoCoordinateSystems.h"

#include <gtest/gtest.h>

#include <map>
#include <numbers>
#include <optional>
#include <string>

namespace {

using CrsT = SDI::CoordinateReferenceSystemC;
using STO::ValueC;

// The record's doubles by key, absent keys left out.
std::map<std::string, double> stoRecordDoubles(const ODM::DbGenericResultC& block)
{
    static const char* const keys[] = {
        "_DesignPtEast", "_DesignPtNorh",   "_DesignPtOrthoHt", "_DesignPtEllHt", "_1dCoordDiff",
        "_2dCoordDiff",  "_3dCoordDiff",    "_StakeDiffEast",   "_StakeDiffNorth", "_StakeDiffHeight",
        "_DiffAzimuth",  "_DiffInOut",      "_DiffLeftRight",   "_HeightOffset"};
    std::map<std::string, double> values;
    for (const char* key : keys) {
        ODM::DbVariantC value;
        if (block.GetVariant(key, value)) {
            values[key] = value.GetDoubleVal();
        }
    }
    return values;
}

std::optional<std::string> stoRecordText(const ODM::DbGenericResultC& block, const char* key)
{
    ODM::DbVariantC value;
    if (!block.GetVariant(key, value)) {
        return std::nullopt;
    }
    if (value.GetValueType() == ODM::VariantC::VT_WString) {
        const std::u16string wide(value.GetWStringVal(nullptr));
        return std::string(wide.begin(), wide.end());
    }
    char text[8] = {};
    unsigned count = sizeof text;
    value.CopyASCIIStringVal(text, count);
    return std::string(text);
}

class PointResultRecordTest : public GBL::TEST::ConfigSetFixture {
protected:
    void TearDown() override
    {
        CVT::ActiveCoordSysC().Uninitialize();
        ConfigSetFixture::TearDown();
    }
};

// Every difference of the model under its key (the first-ordinate
// difference under the east key), the cut, the offset and the terrain flag;
// a typed-in design point with its own coordinates and height.
TEST_F(PointResultRecordTest, AllDifferencesAndATypedDesignPoint)
{
    auto* config = new STO::ConfigModelC;
    STO::StakeoutModelC model(config);
    config->SetHtOffset(0.1);
    model.SetDeltaNorthing(ValueC::Of(3.0));
    model.SetDeltaEasting(ValueC::Of(-4.0));
    model.SetDeltaHt(ValueC::Of(-1.2));
    model.SetDeltaHz(ValueC::Of(2.5));
    model.SetDeltaLength(ValueC::Of(-4.0));
    model.SetDeltaCross(ValueC::Of(3.0));
    SDI::PositionC typed;
    typed.SetCRS(CrsT(CrsT::CoordSystemKindT{3}, CrsT::GeodeticDatumKindT{1}, CrsT::HeightKindT{2}));
    typed.SetCoords(SDI::CoordinatePointC(5012.5, 1993.25, 101.75));

    ODM::DbGenericResultC block("StakeOutPointResult");
    STO::DbStakeOutPointResultAccessorC record(&block);
    STO::PointResultRecordC::Write(record, model, {StringC(u"P17"), typed, false}, true);

    const std::map<std::string, double> expected = {
        {"_DesignPtEast", 5012.5}, {"_DesignPtNorh", 1993.25}, {"_DesignPtOrthoHt", 101.75},
        {"_1dCoordDiff", -1.2},    {"_2dCoordDiff", 5.0},      {"_3dCoordDiff", std::hypot(5.0, 1.2)},
        {"_StakeDiffEast", 3.0},   {"_StakeDiffNorth", -4.0},  {"_StakeDiffHeight", -1.2},
        {"_DiffAzimuth", 2.5},     {"_DiffInOut", -4.0},       {"_DiffLeftRight", 3.0},
        {"_HeightOffset", 0.1}};
    const std::map<std::string, double> got = stoRecordDoubles(block);
    ASSERT_EQ(got.size(), expected.size() + (got.count("_DesignPtEllHt") != 0 ? 1 : 0));
    for (const auto& [key, value] : expected) {
        SCOPED_TRACE(key);
        ASSERT_EQ(got.count(key), 1u);
        EXPECT_DOUBLE_EQ(got.at(key), value);
    }
    EXPECT_EQ(stoRecordText(block, "_DesignPtID"), "P17");
    EXPECT_EQ(stoRecordText(block, "_CutFill"), "Cut");
    ODM::DbVariantC dtm;
    ASSERT_TRUE(block.GetVariant("_DTMHgt", dtm));
    EXPECT_TRUE(dtm.GetBooleanVal());
    config->SetHtOffset(0.0);
}

// A height-only stake-out: no plane difference is written; a height
// difference of exactly 0 fills; a design point that could not be read
// writes no design value.
TEST_F(PointResultRecordTest, InvalidDifferencesAreAbsent)
{
    STO::StakeoutModelC model(new STO::ConfigModelC);
    model.SetDeltaHt(ValueC::Of(0.0));
    ODM::DbGenericResultC block("StakeOutPointResult");
    STO::DbStakeOutPointResultAccessorC record(&block);
    STO::PointResultRecordC::Write(record, model, {StringC(u"D4"), std::nullopt, true}, false);
    const std::map<std::string, double> expected = {
        {"_1dCoordDiff", 0.0}, {"_StakeDiffHeight", 0.0}, {"_HeightOffset", 0.0}};
    EXPECT_EQ(stoRecordDoubles(block), expected);
    EXPECT_EQ(stoRecordText(block, "_CutFill"), "Fill");
    EXPECT_EQ(stoRecordText(block, "_DesignPtID"), std::nullopt);
    ODM::DbVariantC dtm;
    ASSERT_TRUE(block.GetVariant("_DTMHgt", dtm));
    EXPECT_FALSE(dtm.GetBooleanVal());
}

// The height difference is computed with the process's one height offset,
// and the record names that offset also for a model made without a
// configuration.
TEST_F(PointResultRecordTest, TheHeightOffsetIsTheProcessWideOneWithOrWithoutConfiguration)
{
    STO::ConfigModelC::SetHtOffset(0.25);
    STO::StakeoutModelC withConfig(new STO::ConfigModelC);
    STO::StakeoutModelC withoutConfig(nullptr);
    for (const STO::StakeoutModelC* model : {&withConfig, &withoutConfig}) {
        SCOPED_TRACE(model->GetConfigModel() != nullptr ? "with configuration" : "without configuration");
        ODM::DbGenericResultC block("StakeOutPointResult");
        STO::DbStakeOutPointResultAccessorC record(&block);
        STO::PointResultRecordC::Write(record, *model, {StringC(u"D5"), std::nullopt, true}, false);
        const std::map<std::string, double> got = stoRecordDoubles(block);
        ASSERT_EQ(got.count("_HeightOffset"), 1u);
        EXPECT_DOUBLE_EQ(got.at("_HeightOffset"), 0.25);
    }
    STO::ConfigModelC::SetHtOffset(0.0);
}

// A WGS84 design point of the data job lands in the local grid of the
// active system; without a system it keeps its id and height, but no
// coordinates.
TEST_F(PointResultRecordTest, DataJobPointInTheLocalGrid)
{
    constexpr double deg = std::numbers::pi / 180.0;
    const double latitude = 47.3977 * deg, longitude = 8.5456 * deg;
    SDI::PositionC wgs;
    wgs.SetCRS(CrsT(CrsT::CoordSystemKindT{2}, CrsT::GeodeticDatumKindT{0}, CrsT::HeightKindT{1}));
    wgs.SetCoords(SDI::CoordinatePointC(latitude, longitude, 480.5));
    STO::StakeoutModelC model(new STO::ConfigModelC);

    for (const bool active : {true, false}) {
        SCOPED_TRACE(active ? "UTM 32 active" : "no active system");
        if (active) {
            CVT::ActiveCoordSysC().SetActiveCoordinateSystem(ABL::TEST::Utm32OnHayford());
        } else {
            CVT::ActiveCoordSysC().Uninitialize();
        }
        ODM::DbGenericResultC block("StakeOutPointResult");
        STO::DbStakeOutPointResultAccessorC record(&block);
        STO::PointResultRecordC::Write(record, model, {StringC(u"D9"), wgs, true}, false);
        const std::map<std::string, double> got = stoRecordDoubles(block);
        EXPECT_EQ(stoRecordText(block, "_DesignPtID"), "D9");
        EXPECT_EQ(got.count("_DesignPtEast"), active ? 1u : 0u);
        EXPECT_EQ(got.count("_DesignPtNorh"), active ? 1u : 0u);
        ASSERT_EQ(got.count("_DesignPtEllHt"), 1u);
        if (active) {
            // The height on the local ellipsoid, as the grid position carries it.
            const PJ_COORD grid = ABL::TEST::ProjUtm32OnHayford(latitude, longitude, 480.5);
            EXPECT_NEAR(got.at("_DesignPtEast"), grid.enu.n, 1e-3);
            EXPECT_NEAR(got.at("_DesignPtNorh"), grid.enu.e, 1e-3);
            EXPECT_NEAR(got.at("_DesignPtEllHt"), grid.enu.u, 1e-3);
        } else {
            EXPECT_DOUBLE_EQ(got.at("_DesignPtEllHt"), 480.5);
        }
    }
}

} // namespace
