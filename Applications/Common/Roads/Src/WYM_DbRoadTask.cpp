/*
 * Gives a new task record its starting values, carries the last defined chainage between a
 * ChainageC and its five keys, and builds the role name of a task. SetDefSta and GetDefSta mirror
 * each other, so a key added to one belongs in the other too. GetTaskRoleName puts the letters
 * from GetTaskRolePrefix before the printed time stamp.
 */
#include "WYM_DbRoadTask.h"

#include <clocale>
#include <cstdio>
#include <locale.h>

namespace WYM {

// The scope ids and the last used values are not written here, so GetDefSta asks Has before it
// reads its keys.
void DbRoadTaskAccessorC::InitDefaults()
{
    AssertPointer("InitDefaults");
    SetSetoutType(0);
    SetTaskName(StringC());
    SetUseZigZag(false);
    SetShiftHoriz(0);
    SetShiftVert(0);
    SetStakeMode(0);
    SetRefHingeLine(0);
    SetExpandEndSlope(false);
    SetShiftVertDTM(0);
    SetUseMinMax(false);
    SetChainageMin(0);
    SetChainageMax(0);
    SetSlopeMethod(0);
    SetRailOverBatterCut(0);
    SetRailOverGroundCut(0);
    SetRailOverBatterFill(0);
    SetRailOverGroundFill(0);
    SetRefOffset(0);
    SetTravellerHeight(0);
    SetBeforeAfterHoriz(0);
    SetChainageBeginHoriz(0);
    SetChainageBeginVert(0);
    SetChainageEndHoriz(0);
    SetChainageEndVert(0);
    SetShiftBeginHoriz(0);
    SetShiftBeginVert(0);
    SetShiftEndHoriz(0);
    SetShiftEndVert(0);
    SetBeforeAfterVert(0);
    SetSelectedObject(0);
    SetSelectedLineLeft(0);
    SetSelectedLineMiddle(0);
    SetSelectedLineRight(0);
    SetJobCreationTime(0);
}

ChainageC DbRoadTaskAccessorC::GetDefSta() const
{
    ChainageC chainage;
    if (Has(c_szKEY_LAST_DEF_CHAINAGE_SCOPE_ID)) {
        chainage.SetScopeId(UShort(c_szKEY_LAST_DEF_CHAINAGE_SCOPE_ID));
    }
    // A number counts only together with its validity flag: if either key is missing, this part
    // stays as the ChainageC constructor left it.
    if (Has(c_szKEY_LAST_DEF_CHAINAGE_CHAINAGE) && Has(c_szKEY_LAST_DEF_CHAINAGE_CHAINAGE_VALID)) {
        chainage.SetChainage(DoubleC(Number(c_szKEY_LAST_DEF_CHAINAGE_CHAINAGE), Flag(c_szKEY_LAST_DEF_CHAINAGE_CHAINAGE_VALID)));
    }
    if (Has(c_szKEY_LAST_DEF_CHAINAGE_DISTANCE) && Has(c_szKEY_LAST_DEF_CHAINAGE_DISTANCE_VALID)) {
        chainage.SetDistance(DoubleC(Number(c_szKEY_LAST_DEF_CHAINAGE_DISTANCE), Flag(c_szKEY_LAST_DEF_CHAINAGE_DISTANCE_VALID)));
    }
    return chainage;
}

void DbRoadTaskAccessorC::SetDefSta(const ChainageC& chainage)
{
    SetNumber(c_szKEY_LAST_DEF_CHAINAGE_CHAINAGE, chainage.GetChainage().GetDbl(), Q_LENGTH);
    SetFlag(c_szKEY_LAST_DEF_CHAINAGE_CHAINAGE_VALID, chainage.GetChainage().IsValid());
    SetNumber(c_szKEY_LAST_DEF_CHAINAGE_DISTANCE, chainage.GetDistance().GetDbl(), Q_LENGTH);
    SetFlag(c_szKEY_LAST_DEF_CHAINAGE_DISTANCE_VALID, chainage.GetDistance().IsValid());
    SetUShort(c_szKEY_LAST_DEF_CHAINAGE_SCOPE_ID, chainage.GetScopeId());
}

// The high numbers are not simply the low ones plus 500: 7 goes with 508, while 507 is the terrain
// model and has no low partner.
const char* GetTaskRolePrefix(long setoutType)
{
    switch (setoutType) {
    case 1: case 501: return "Stl";
    case 2: case 502: return "Slp";
    case 3: case 503: return "XSl";
    case 4: case 504: return "MSl";
    case 5: case 505: return "Cro";
    case 6: case 506: return "Lay";
    case 7: case 508: return "ISt";
    case 507: return "DTM";
    default: return "";
    }
}

std::string GetTaskRoleName(long setoutType, double timeStamp)
{
    // "%s%lf" in the C locale: a decimal point whatever the user's locale.
    // A role name holds 16 characters: the text is cut to 15 and its end.
    const locale_t c = newlocale(LC_NUMERIC_MASK, "C", static_cast<locale_t>(nullptr));
    const locale_t previous = uselocale(c);
    char text[16] = {};
    // Type 1 with the stamp 1234567890.5 prints as Stl1234567890.500000 and is kept as
    // Stl1234567890.5; the tail is cut, not rounded.
    std::snprintf(text, sizeof text, "%s%lf", GetTaskRolePrefix(setoutType), timeStamp);
    // The thread's former locale must be back in force before c is freed, since freeing a locale
    // still in use is undefined.
    uselocale(previous);
    freelocale(c);
    return text;
}

} // namespace WYM
