/*
 * Turns each value of a staked point into a typed variant and writes it under its fixed key in the
 * bound result block. The public setters choose key, value type and quantity kind, and all of them
 * end in put, the one place that touches the block. Setters are independent of each other, so a
 * caller may write just the values it has.
 */
#include "STO_DbStakeOutPointResultAccessor.h"

namespace STO {

namespace {

constexpr auto QK_COORDINATE = ODM::VariantC::PQ_None;
constexpr auto QK_DIFFERENCE = ODM::VariantC::PQ_Length;

} // namespace

const char* DbStakeOutPointResultAccessorC::GetAccessorName() const
{
    return "StakeOutPointResult";
}

// Goes through the public setters, so defaults get the same types and kinds as real values.
// Afterwards each difference is present as 0.0, which a reader cannot tell from a measured zero; a
// difference meant to be absent must not be given this default.
void DbStakeOutPointResultAccessorC::InitDefaults()
{
    SetDtmHeight(false);
    SetDesignPtId(u"");
    SetDesignPtEast(0.0);
    SetDesignPtNorth(0.0);
    SetDesignPtOrthoHt(0.0);
    SetDesignPtEllHt(0.0);
    SetCoordDiff1D(0.0);
    SetCoordDiff2D(0.0);
    SetCoordDiff3D(0.0);
    SetStakeDiffEast(0.0);
    SetStakeDiffNorth(0.0);
    SetStakeDiffHeight(0.0);
    SetDiffAzimuth(0.0);
    SetDiffInOut(0.0);
    SetDiffLeftRight(0.0);
    SetCutFill(nullptr);
    SetHeightOffset(0.0);
}

// Needs a bound block. The key doubles as the text handed to AssertPointer, so the check is tied
// to the value being written.
void DbStakeOutPointResultAccessorC::put(const char* key, const ODM::DbVariantC& value)
{
    AssertPointer(key);
    GetGenericResult()->FW_setVariantIntern(key, value);
}

// Gives the numeric values one variant type, VT_Double, leaving the quantity kind as the only
// choice for the caller.
void DbStakeOutPointResultAccessorC::putDouble(const char* key, double value,
                                               ODM::VariantC::PhysicalQuantityKindT quantity)
{
    put(key, ODM::DbVariantC(ODM::VariantC::VT_Double, value, quantity));
}

void DbStakeOutPointResultAccessorC::SetDtmHeight(bool fromDtm)
{
    put(KEY_DTM_HEIGHT, ODM::DbVariantC(ODM::VariantC::VT_Boolean, fromDtm));
}

void DbStakeOutPointResultAccessorC::SetDesignPtId(const char16_t* id)
{
    put(KEY_DESIGN_ID, ODM::DbVariantC(ODM::VariantC::VT_WString, id, ODM::VariantC::kUpToTerminator));
}

void DbStakeOutPointResultAccessorC::SetCutFill(const char* text)
{
    put(KEY_CUT_FILL, ODM::DbVariantC(ODM::VariantC::VT_ASCIIString, text, ODM::VariantC::kUpToTerminator));
}

// These setters differ only in key and kind: SetDesignPtNorth(5.0) writes the double 5.0 under
// "_DesignPtNorh" with QK_COORDINATE, while SetStakeDiffNorth(0.02) writes 0.02 under
// "_StakeDiffNorth" with QK_DIFFERENCE. Swapping a kind changes the stored record even though the
// number stays the same.
void DbStakeOutPointResultAccessorC::SetDesignPtEast(double v) { putDouble(KEY_DESIGN_EAST, v, QK_COORDINATE); }
void DbStakeOutPointResultAccessorC::SetDesignPtNorth(double v) { putDouble(KEY_DESIGN_NORTH, v, QK_COORDINATE); }
void DbStakeOutPointResultAccessorC::SetDesignPtOrthoHt(double v) { putDouble(KEY_DESIGN_ORTHO_HEIGHT, v, QK_COORDINATE); }
void DbStakeOutPointResultAccessorC::SetDesignPtEllHt(double v) { putDouble(KEY_DESIGN_ELL_HEIGHT, v, QK_COORDINATE); }
void DbStakeOutPointResultAccessorC::SetCoordDiff1D(double v) { putDouble(KEY_DIFF_1D, v, QK_DIFFERENCE); }
void DbStakeOutPointResultAccessorC::SetCoordDiff2D(double v) { putDouble(KEY_DIFF_2D, v, QK_DIFFERENCE); }
void DbStakeOutPointResultAccessorC::SetCoordDiff3D(double v) { putDouble(KEY_DIFF_3D, v, QK_DIFFERENCE); }
void DbStakeOutPointResultAccessorC::SetStakeDiffEast(double v) { putDouble(KEY_DIFF_EAST, v, QK_DIFFERENCE); }
void DbStakeOutPointResultAccessorC::SetStakeDiffNorth(double v) { putDouble(KEY_DIFF_NORTH, v, QK_DIFFERENCE); }
void DbStakeOutPointResultAccessorC::SetStakeDiffHeight(double v) { putDouble(KEY_DIFF_HEIGHT, v, QK_DIFFERENCE); }
void DbStakeOutPointResultAccessorC::SetDiffAzimuth(double v) { putDouble(KEY_DIFF_AZIMUTH, v, QK_DIFFERENCE); }
void DbStakeOutPointResultAccessorC::SetDiffInOut(double v) { putDouble(KEY_DIFF_IN_OUT, v, QK_DIFFERENCE); }
void DbStakeOutPointResultAccessorC::SetDiffLeftRight(double v) { putDouble(KEY_DIFF_LEFT_RIGHT, v, QK_DIFFERENCE); }
void DbStakeOutPointResultAccessorC::SetHeightOffset(double v) { putDouble(KEY_HEIGHT_OFFSET, v, QK_DIFFERENCE); }

} // namespace STO
