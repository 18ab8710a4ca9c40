#pragma once
// The stake-out's record on a stored point ("StakeOutPointResult", in the
// generic result of the point result): the design point staked, its
// coordinates and heights, the differences design minus measured at the
// moment of storing, the height offset used and whether the design height
// came from a terrain model. Log files and export formats read the keys by
// name: names, value types and quantity kinds are fixed. The first
// ordinate pairs with the keys ending in "East", the second with those
// ending in "North"/"Norh" (spelled so), for coordinates and differences
// alike. A difference that was not computed is not written: readers take
// an absent key as an absent value.
#include "Api/ODM_DbGenericResultAccessor.h"

namespace STO {

class DbStakeOutPointResultAccessorC : public ODM::DbGenericResultAccessorC {
public:
    static constexpr const char* KEY_DTM_HEIGHT = "_DTMHgt";
    static constexpr const char* KEY_DESIGN_ID = "_DesignPtID";
    static constexpr const char* KEY_DESIGN_EAST = "_DesignPtEast";
    static constexpr const char* KEY_DESIGN_NORTH = "_DesignPtNorh";
    static constexpr const char* KEY_DESIGN_ORTHO_HEIGHT = "_DesignPtOrthoHt";
    static constexpr const char* KEY_DESIGN_ELL_HEIGHT = "_DesignPtEllHt";
    static constexpr const char* KEY_DIFF_1D = "_1dCoordDiff";
    static constexpr const char* KEY_DIFF_2D = "_2dCoordDiff";
    static constexpr const char* KEY_DIFF_3D = "_3dCoordDiff";
    static constexpr const char* KEY_DIFF_EAST = "_StakeDiffEast";
    static constexpr const char* KEY_DIFF_NORTH = "_StakeDiffNorth";
    static constexpr const char* KEY_DIFF_HEIGHT = "_StakeDiffHeight";
    static constexpr const char* KEY_DIFF_AZIMUTH = "_DiffAzimuth";
    static constexpr const char* KEY_DIFF_IN_OUT = "_DiffInOut";
    static constexpr const char* KEY_DIFF_LEFT_RIGHT = "_DiffLeftRight";
    static constexpr const char* KEY_CUT_FILL = "_CutFill";
    static constexpr const char* KEY_HEIGHT_OFFSET = "_HeightOffset";

    explicit DbStakeOutPointResultAccessorC(ODM::DbGenericResultC* block = nullptr)
        : ODM::DbGenericResultAccessorC(block)
    {
    }

    // "StakeOutPointResult".
    const char* GetAccessorName() const override;
    // Every key with its default, in the record's order.
    void InitDefaults() override;

    void SetDtmHeight(bool fromDtm);
    void SetDesignPtId(const char16_t* id);
    // Design coordinates and heights: quantity kind 0.
    void SetDesignPtEast(double ord1);
    void SetDesignPtNorth(double ord2);
    void SetDesignPtOrthoHt(double height);
    void SetDesignPtEllHt(double height);
    // Differences, metres and radians: quantity kind 1.
    void SetCoordDiff1D(double value);
    void SetCoordDiff2D(double value);
    void SetCoordDiff3D(double value);
    void SetStakeDiffEast(double ord1Diff);
    void SetStakeDiffNorth(double ord2Diff);
    void SetStakeDiffHeight(double value);
    void SetDiffAzimuth(double value);
    void SetDiffInOut(double value);
    void SetDiffLeftRight(double value);
    // "Cut" or "Fill"; null writes an empty text.
    void SetCutFill(const char* text);
    void SetHeightOffset(double offset);

private:
    void putDouble(const char* key, double value, ODM::VariantC::PhysicalQuantityKindT quantity);
    void put(const char* key, const ODM::DbVariantC& value);
};

} // namespace STO
