/*
 * Gives typed access to the values of a task record, each of which lives in the block under a text
 * key. A getter and its setter share one key constant and one kind of helper from the base class
 * (Long, Byte, Flag, Number, ULong, UShort or WideText), and nothing is cached here, so what a
 * setter writes is what the next getter reads. The last defined chainage is the one value spread
 * over several keys and passes through GetDefSta and SetDefSta. The two free functions at the end
 * form the role name from the set-out type and a time stamp.
 */
#pragma once
// The road task record: one task of the task wizard (its set-out type,
// name, layer or terrain model and stringlines, shifts, chainage range,
// slope settings and the last values used), the block of a point result
// of the road project whose role name is the set-out type's three letters
// and the time stamp.
//
// Decisions:
// - Enumerations are kept as their numbers (8 bits); the wizard's model
//   gives them their meaning.
// - The time stamp of a role name is printed in the C locale, whatever the
//   user's locale, so that a task is found again under its name.
#include "WYM_DbRecordAccessors.h"
#include "WYM_RoadValues.h"

#include <string>

namespace WYM {

// A thin view on a block with no data members of its own. To add a value, add a key constant, a
// getter and a setter of the same kind, and a line in InitDefaults if new records need a starting
// value. The setters store what they are given without checking ranges or comparing related
// values, so keeping a task consistent is up to the caller.
class DbRoadTaskAccessorC : public DbRoadAccessorC {
public:
    // The text, not the constant's name, identifies a value in the block: once records have been
    // written, a changed text no longer finds their values. The texts shorten some words, as Horz
    // for HORIZ or Ov for OVER, so use the constants rather than spelling a key by hand. None is
    // longer than 16 characters.
    static constexpr const char* c_szKEY_SETOUT_TYPE = "_SetoutType";
    static constexpr const char* c_szKEY_TASK_NAME = "_TaskName";
    static constexpr const char* c_szKEY_USE_ZIG_ZAG = "_UseZigZag";
    static constexpr const char* c_szKEY_SHIFT_HORIZ = "_ShiftHorz";
    static constexpr const char* c_szKEY_SHIFT_VERT = "_ShiftVert";
    static constexpr const char* c_szKEY_STAKE_MODE = "_StakeMode";
    static constexpr const char* c_szKEY_REF_HINGE_LINE = "_RefHingeLine";
    static constexpr const char* c_szKEY_EXPAND_END_SLOPE = "_ExpandEndSlope";
    static constexpr const char* c_szKEY_SHIFT_VERT_DTM = "_ShiftVertDtm";
    static constexpr const char* c_szKEY_USE_MIN_MAX = "_UseMinMax";
    static constexpr const char* c_szKEY_CHAINAGE_MIN = "_ChainageMin";
    static constexpr const char* c_szKEY_CHAINAGE_MAX = "_ChainageMax";
    static constexpr const char* c_szKEY_SLOPE_METHOD = "_SlopeMethod";
    static constexpr const char* c_szKEY_RAIL_OVER_BATTER_CUT = "_RailOvBattCut";
    static constexpr const char* c_szKEY_RAIL_OVER_GROUND_CUT = "_RailOvGrndCut";
    static constexpr const char* c_szKEY_RAIL_OVER_BATTER_FILL = "_RailOvBattFill";
    static constexpr const char* c_szKEY_RAIL_OVER_GROUND_FILL = "_RailOvGrndFill";
    static constexpr const char* c_szKEY_REF_OFFSET = "_RefOffset";
    static constexpr const char* c_szKEY_TRAVELLER_HEIGHT = "_TravellerHeight";
    static constexpr const char* c_szKEY_BEFORE_AFTER_HORIZ = "_BeforeAfterHorz";
    static constexpr const char* c_szKEY_CHAINAGE_BEGIN_HORIZ = "_ChainageBegHorz";
    static constexpr const char* c_szKEY_CHAINAGE_BEGIN_VERT = "_ChainageBegVert";
    static constexpr const char* c_szKEY_CHAINAGE_END_HORIZ = "_ChainageEndHorz";
    static constexpr const char* c_szKEY_CHAINAGE_END_VERT = "_ChainageEndVert";
    static constexpr const char* c_szKEY_SHIFT_BEGIN_HORIZ = "_ShiftBeginHorz";
    static constexpr const char* c_szKEY_SHIFT_BEGIN_VERT = "_ShiftBeginVert";
    static constexpr const char* c_szKEY_SHIFT_END_HORIZ = "_ShiftEndHorz";
    static constexpr const char* c_szKEY_SHIFT_END_VERT = "_ShiftEndVert";
    static constexpr const char* c_szKEY_BEFORE_AFTER_VERT = "_BeforeAfterVert";
    static constexpr const char* c_szKEY_SELECTED_OBJECT = "_SelectedObject";
    static constexpr const char* c_szKEY_SELECTED_LINE_LEFT = "_SelectLineLeft";
    static constexpr const char* c_szKEY_SELECTED_LINE_MIDDLE = "_SelectLineMid";
    static constexpr const char* c_szKEY_SELECTED_LINE_RIGHT = "_SelectLineRight";
    static constexpr const char* c_szKEY_JOB_CREATION_TIME = "_JobCreationTime";
    // A chainage of the task is a plain number, so the scope id that goes with it has a key of its
    // own. These keys are the partners of the begin, end, minimum and maximum chainage keys above.
    static constexpr const char* c_szKEY_CHAINAGE_BEGIN_HORIZ_SCOPE_ID = "_ChngBegHzScope";
    static constexpr const char* c_szKEY_CHAINAGE_BEGIN_VERT_SCOPE_ID = "_ChngBegVtScope";
    static constexpr const char* c_szKEY_CHAINAGE_END_HORIZ_SCOPE_ID = "_ChngEndHzScope";
    static constexpr const char* c_szKEY_CHAINAGE_END_VERT_SCOPE_ID = "_ChngEndVtScope";
    static constexpr const char* c_szKEY_CHAINAGE_MIN_SCOPE_ID = "_ChngMinScopeId";
    static constexpr const char* c_szKEY_CHAINAGE_MAX_SCOPE_ID = "_ChngMaxScopeId";
    // From here on the constants say LAST where the texts say Def. The accessors follow the texts:
    // c_szKEY_LAST_STAKE_OFFSET is read by GetDefHosStkRef and c_szKEY_LAST_STAKE_HEIGHT_DIFF by
    // GetDefVosStkRef.
    static constexpr const char* c_szKEY_LAST_CHAINAGE_INCREMENT = "_DefStaInc";
    static constexpr const char* c_szKEY_LAST_STAKE_OFFSET = "_DefHosStkRef";
    static constexpr const char* c_szKEY_LAST_STAKE_HEIGHT_DIFF = "_DefVosStkRef";
    // One ChainageC takes five keys: a chainage and a distance, each with a validity flag, and one
    // scope id. The flags are needed because a stored number alone cannot tell an invalid value
    // from a real one, such as 0.
    static constexpr const char* c_szKEY_LAST_DEF_CHAINAGE_CHAINAGE = "_DefSta";
    static constexpr const char* c_szKEY_LAST_DEF_CHAINAGE_CHAINAGE_VALID = "_DefStaValid";
    static constexpr const char* c_szKEY_LAST_DEF_CHAINAGE_DISTANCE = "_DefStaDst";
    static constexpr const char* c_szKEY_LAST_DEF_CHAINAGE_DISTANCE_VALID = "_DefStaDstValid";
    static constexpr const char* c_szKEY_LAST_DEF_CHAINAGE_SCOPE_ID = "_DefStaScopeId";

    // The block may be left out, so an accessor can exist before it has a record to work on. The
    // constructor is explicit so that a bare block pointer does not turn into a task accessor
    // unnoticed, whatever kind of record it points to.
    explicit DbRoadTaskAccessorC(ODM::DbGenericResultC* block = nullptr) : DbRoadAccessorC(block) {}
    // The kind of the record (its block is made without a name).
    const char* GetResultType() const { return "RoadTask"; }
    // Overrides the base method, so a call through a base reference also gives the record its task
    // values. It overwrites the values it covers, so it is meant for a new record and not for one
    // already filled.
    void InitDefaults() override;

    // Kept as a long, unlike the byte-sized choices below: GetTaskRolePrefix knows types up to
    // 508, and a byte ends at 255. Code that passes the type on must not narrow it, or 501 would
    // become 245 and lose its prefix.
    long GetSetoutType() const { return Long(c_szKEY_SETOUT_TYPE); }
    void SetSetoutType(long value) { SetLong(c_szKEY_SETOUT_TYPE, value); }
    // The name comes back through the parameter, whose former content is replaced. It is stored as
    // wide text, so it is not limited to plain ASCII as the keys are.
    void GetTaskName(StringC& name) const { name = StringC(WideText(c_szKEY_TASK_NAME)); }
    void SetTaskName(const StringC& name) { SetWideText(c_szKEY_TASK_NAME, name.c_str()); }
    bool IsZigZagUsed() const { return Flag(c_szKEY_USE_ZIG_ZAG); }
    void SetUseZigZag(bool value) { SetFlag(c_szKEY_USE_ZIG_ZAG, value); }
    // This and GetShiftVert are small numbers that stand for a choice, not distances. The shift
    // lengths are doubles under the begin and end keys further down, so both groups have to be
    // read to know the whole shift.
    unsigned char GetShiftHoriz() const { return Byte(c_szKEY_SHIFT_HORIZ); }
    void SetShiftHoriz(unsigned char value) { SetByte(c_szKEY_SHIFT_HORIZ, value); }
    unsigned char GetShiftVert() const { return Byte(c_szKEY_SHIFT_VERT); }
    void SetShiftVert(unsigned char value) { SetByte(c_szKEY_SHIFT_VERT, value); }
    unsigned char GetStakeMode() const { return Byte(c_szKEY_STAKE_MODE); }
    void SetStakeMode(unsigned char value) { SetByte(c_szKEY_STAKE_MODE, value); }
    unsigned char GetRefHingeLine() const { return Byte(c_szKEY_REF_HINGE_LINE); }
    void SetRefHingeLine(unsigned char value) { SetByte(c_szKEY_REF_HINGE_LINE, value); }
    bool IsEndSlopeExpanded() const { return Flag(c_szKEY_EXPAND_END_SLOPE); }
    void SetExpandEndSlope(bool value) { SetFlag(c_szKEY_EXPAND_END_SLOPE, value); }
    // Unlike the two byte-sized shifts above, this one is itself a length and is written with
    // Q_LENGTH.
    double GetShiftVertDTM() const { return Number(c_szKEY_SHIFT_VERT_DTM); }
    void SetShiftVertDTM(double value) { SetNumber(c_szKEY_SHIFT_VERT_DTM, value, Q_LENGTH); }
    // The flag and the two limits are independent: setting a limit does not switch the flag on,
    // and clearing the flag leaves the limits in place. A new record has the flag off and both
    // limits at 0, so read the flag before relying on the limits.
    bool IsMinMaxUsed() const { return Flag(c_szKEY_USE_MIN_MAX); }
    void SetUseMinMax(bool value) { SetFlag(c_szKEY_USE_MIN_MAX, value); }
    // The limit is only the number; its scope id is read with GetChainageMinScopeId. The setters
    // do not compare the minimum with the maximum, so the caller has to keep them in order.
    double GetChainageMin() const { return Number(c_szKEY_CHAINAGE_MIN); }
    void SetChainageMin(double value) { SetNumber(c_szKEY_CHAINAGE_MIN, value, Q_LENGTH); }
    double GetChainageMax() const { return Number(c_szKEY_CHAINAGE_MAX); }
    void SetChainageMax(double value) { SetNumber(c_szKEY_CHAINAGE_MAX, value, Q_LENGTH); }
    unsigned char GetSlopeMethod() const { return Byte(c_szKEY_SLOPE_METHOD); }
    void SetSlopeMethod(unsigned char value) { SetByte(c_szKEY_SLOPE_METHOD, value); }
    // The four rail values cover each pairing of batter or ground with cut or fill, and each is a
    // separate length. Changing one leaves the other three as they were.
    double GetRailOverBatterCut() const { return Number(c_szKEY_RAIL_OVER_BATTER_CUT); }
    void SetRailOverBatterCut(double value) { SetNumber(c_szKEY_RAIL_OVER_BATTER_CUT, value, Q_LENGTH); }
    double GetRailOverGroundCut() const { return Number(c_szKEY_RAIL_OVER_GROUND_CUT); }
    void SetRailOverGroundCut(double value) { SetNumber(c_szKEY_RAIL_OVER_GROUND_CUT, value, Q_LENGTH); }
    double GetRailOverBatterFill() const { return Number(c_szKEY_RAIL_OVER_BATTER_FILL); }
    void SetRailOverBatterFill(double value) { SetNumber(c_szKEY_RAIL_OVER_BATTER_FILL, value, Q_LENGTH); }
    double GetRailOverGroundFill() const { return Number(c_szKEY_RAIL_OVER_GROUND_FILL); }
    void SetRailOverGroundFill(double value) { SetNumber(c_szKEY_RAIL_OVER_GROUND_FILL, value, Q_LENGTH); }
    double GetRefOffset() const { return Number(c_szKEY_REF_OFFSET); }
    void SetRefOffset(double value) { SetNumber(c_szKEY_REF_OFFSET, value, Q_LENGTH); }
    double GetTravellerHeight() const { return Number(c_szKEY_TRAVELLER_HEIGHT); }
    void SetTravellerHeight(double value) { SetNumber(c_szKEY_TRAVELLER_HEIGHT, value, Q_LENGTH); }
    // A choice kept as a byte for the horizontal shift. Its vertical twin, GetBeforeAfterVert,
    // stands after the shift lengths and has its own key, so the two can differ.
    unsigned char GetBeforeAfterHoriz() const { return Byte(c_szKEY_BEFORE_AFTER_HORIZ); }
    void SetBeforeAfterHoriz(unsigned char value) { SetByte(c_szKEY_BEFORE_AFTER_HORIZ, value); }
    // The horizontal and the vertical shift each have their own begin and end chainage, and a
    // shift length for either end. Nothing ties the two ranges together: moving the horizontal
    // begin leaves the vertical one where it was.
    double GetChainageBeginHoriz() const { return Number(c_szKEY_CHAINAGE_BEGIN_HORIZ); }
    void SetChainageBeginHoriz(double value) { SetNumber(c_szKEY_CHAINAGE_BEGIN_HORIZ, value, Q_LENGTH); }
    double GetChainageBeginVert() const { return Number(c_szKEY_CHAINAGE_BEGIN_VERT); }
    void SetChainageBeginVert(double value) { SetNumber(c_szKEY_CHAINAGE_BEGIN_VERT, value, Q_LENGTH); }
    double GetChainageEndHoriz() const { return Number(c_szKEY_CHAINAGE_END_HORIZ); }
    void SetChainageEndHoriz(double value) { SetNumber(c_szKEY_CHAINAGE_END_HORIZ, value, Q_LENGTH); }
    double GetChainageEndVert() const { return Number(c_szKEY_CHAINAGE_END_VERT); }
    void SetChainageEndVert(double value) { SetNumber(c_szKEY_CHAINAGE_END_VERT, value, Q_LENGTH); }
    double GetShiftBeginHoriz() const { return Number(c_szKEY_SHIFT_BEGIN_HORIZ); }
    void SetShiftBeginHoriz(double value) { SetNumber(c_szKEY_SHIFT_BEGIN_HORIZ, value, Q_LENGTH); }
    double GetShiftBeginVert() const { return Number(c_szKEY_SHIFT_BEGIN_VERT); }
    void SetShiftBeginVert(double value) { SetNumber(c_szKEY_SHIFT_BEGIN_VERT, value, Q_LENGTH); }
    double GetShiftEndHoriz() const { return Number(c_szKEY_SHIFT_END_HORIZ); }
    void SetShiftEndHoriz(double value) { SetNumber(c_szKEY_SHIFT_END_HORIZ, value, Q_LENGTH); }
    double GetShiftEndVert() const { return Number(c_szKEY_SHIFT_END_VERT); }
    void SetShiftEndVert(double value) { SetNumber(c_szKEY_SHIFT_END_VERT, value, Q_LENGTH); }
    unsigned char GetBeforeAfterVert() const { return Byte(c_szKEY_BEFORE_AFTER_VERT); }
    void SetBeforeAfterVert(unsigned char value) { SetByte(c_szKEY_BEFORE_AFTER_VERT, value); }
    // The selected object and the three lines are stored as unsigned numbers, not as names or
    // pointers. All four are 0 in a new record, and setting another object does not reset the
    // lines.
    unsigned long GetSelectedObject() const { return ULong(c_szKEY_SELECTED_OBJECT); }
    void SetSelectedObject(unsigned long value) { SetULong(c_szKEY_SELECTED_OBJECT, value); }
    unsigned long GetSelectedLineLeft() const { return ULong(c_szKEY_SELECTED_LINE_LEFT); }
    void SetSelectedLineLeft(unsigned long value) { SetULong(c_szKEY_SELECTED_LINE_LEFT, value); }
    unsigned long GetSelectedLineMiddle() const { return ULong(c_szKEY_SELECTED_LINE_MIDDLE); }
    void SetSelectedLineMiddle(unsigned long value) { SetULong(c_szKEY_SELECTED_LINE_MIDDLE, value); }
    unsigned long GetSelectedLineRight() const { return ULong(c_szKEY_SELECTED_LINE_RIGHT); }
    void SetSelectedLineRight(unsigned long value) { SetULong(c_szKEY_SELECTED_LINE_RIGHT, value); }
    // The only number here written as Q_TIME; the other doubles are lengths. The getter passes no
    // quantity, so the tag matters only when writing.
    double GetJobCreationTime() const { return Number(c_szKEY_JOB_CREATION_TIME); }
    void SetJobCreationTime(double value) { SetNumber(c_szKEY_JOB_CREATION_TIME, value, Q_TIME); }
    // SetChainageBeginHoriz does not touch this id, and the same holds for the other five pairs,
    // so a caller that moves a chainage to another scope must set both. InitDefaults sets the
    // chainages but not these ids.
    unsigned short GetChainageBeginHorizScopeId() const { return UShort(c_szKEY_CHAINAGE_BEGIN_HORIZ_SCOPE_ID); }
    void SetChainageBeginHorizScopeId(unsigned short value) { SetUShort(c_szKEY_CHAINAGE_BEGIN_HORIZ_SCOPE_ID, value); }
    unsigned short GetChainageBeginVertScopeId() const { return UShort(c_szKEY_CHAINAGE_BEGIN_VERT_SCOPE_ID); }
    void SetChainageBeginVertScopeId(unsigned short value) { SetUShort(c_szKEY_CHAINAGE_BEGIN_VERT_SCOPE_ID, value); }
    unsigned short GetChainageEndHorizScopeId() const { return UShort(c_szKEY_CHAINAGE_END_HORIZ_SCOPE_ID); }
    void SetChainageEndHorizScopeId(unsigned short value) { SetUShort(c_szKEY_CHAINAGE_END_HORIZ_SCOPE_ID, value); }
    unsigned short GetChainageEndVertScopeId() const { return UShort(c_szKEY_CHAINAGE_END_VERT_SCOPE_ID); }
    void SetChainageEndVertScopeId(unsigned short value) { SetUShort(c_szKEY_CHAINAGE_END_VERT_SCOPE_ID, value); }
    unsigned short GetChainageMinScopeId() const { return UShort(c_szKEY_CHAINAGE_MIN_SCOPE_ID); }
    void SetChainageMinScopeId(unsigned short value) { SetUShort(c_szKEY_CHAINAGE_MIN_SCOPE_ID, value); }
    unsigned short GetChainageMaxScopeId() const { return UShort(c_szKEY_CHAINAGE_MAX_SCOPE_ID); }
    void SetChainageMaxScopeId(unsigned short value) { SetUShort(c_szKEY_CHAINAGE_MAX_SCOPE_ID, value); }

    // The last defined chainage in its five keys.
    ChainageC GetDefSta() const;
    // Writes all five keys even when the chainage or the distance is invalid, so no part of an
    // earlier chainage is left behind.
    void SetDefSta(const ChainageC& chainage);
    // The increment and the two stake references below are single numbers without a validity flag,
    // unlike the chainage above, and InitDefaults does not write them.
    double GetDefStaInc() const { return Number(c_szKEY_LAST_CHAINAGE_INCREMENT); }
    void SetDefStaInc(double value) { SetNumber(c_szKEY_LAST_CHAINAGE_INCREMENT, value, Q_LENGTH); }
    double GetDefHosStkRef() const { return Number(c_szKEY_LAST_STAKE_OFFSET); }
    void SetDefHosStkRef(double value) { SetNumber(c_szKEY_LAST_STAKE_OFFSET, value, Q_LENGTH); }
    double GetDefVosStkRef() const { return Number(c_szKEY_LAST_STAKE_HEIGHT_DIFF); }
    void SetDefVosStkRef(double value) { SetNumber(c_szKEY_LAST_STAKE_HEIGHT_DIFF, value, Q_LENGTH); }
};

// The role-name prefix of a set-out type's tasks ("Stl", "Slp", ...; empty
// for another type) and a task's role name: the prefix and the time stamp.
const char* GetTaskRolePrefix(long setoutType);
// The same type and stamp give the same name, which is how a task is found again. Types that share
// a prefix, such as 1 and 501, also share the name for an equal stamp. A type without a prefix
// leaves the number alone: 0 with 2.5 gives 2.500000.
std::string GetTaskRoleName(long setoutType, double timeStamp);

} // namespace WYM
