/*
 * Computes and stores setout values for a road crown formed by a left, a middle and a right
 * stringline. TakeLines fetches the lines from the active wizard, CutLayer gives them offsets and
 * heights at the current chainage, and CalcSetoutValues turns those and the measured position into
 * differences, so it depends on both having run. SetDefCoordsToDefChainage does similar work for
 * the defined chainage and yields target coordinates. Results pass through the active setout model
 * under SV_ ids, and the shifted cut values stay on the stringline objects, where AddPlotLines
 * picks them up. The store methods write what the model then holds.
 */
#include "WYM_CrownSetoutMethod.h"

#include "WYM_ConfigContainer.h"
#include "WYM_DbSetoutRecords.h"
#include "WYM_Layer.h"
#include "WYM_LineOffsetData.h"
#include "WYM_ModelManager.h"
#include "WYM_ObjectWizardModel.h"
#include "WYM_ProjectConfigModel.h"
#include "WYM_RoadFunctions.h"
#include "WYM_RoadModel.h"
#include "WYM_SetoutData.h"
#include "WYM_SetoutValueIds.h"
#include "WYM_Stringline.h"

#include "Api/ODM_DbApplication.h"
#include "Api/ODM_DbPointResult.h"
#include "GMP_Line.h"

#include <cmath>
#include <utility>

namespace WYM {

namespace {

StrC sideText(bool left) { return StrC(StringC(ROADS_TEXT_APP, left ? 316 : 242), true); }

} // namespace

// The data blocks are added during construction, so they are in place before
// CrownSetoutMethodC::Init passes the new model to SetModel.
CrownModelC::CrownModelC()
{
    AddSetoutData(new SetoutCentrelineDataC());
    AddSetoutData(new SetoutCoordinateDataC());
    AddSetoutData(new SetoutStringlineDataC());
    AddSetoutData(new SetoutXSlopeDataC());
    AddSetoutData(new SetoutCrownDataC());
    AddSetoutData(new SetoutBullseyeDataC());
    AddSetoutData(new SetoutErrorDataC());
    AddSetoutData(new Setout2ndDtmDataC());
    AddSetoutData(new SetoutManDtmDataC());
}

// Nothing is recalculated here: the values are those that SetFixedModelData and CalcSetoutValues
// last left in the model, so both should have run for this point. A null point returns false
// before a transaction is started.
bool CrownModelC::StorePointResult(const ODM::DbPointResultRefC& point)
{
    if (point.IsNull()) {
        return false;
    }
    return StoreInTransaction([&] {
        DbCrownPointsAccessorC r;
        r.AttachPointResult(point.operator->());
        putValid(GetStr(SV_CROWN_ACT_XSLOPE), [&r](const char16_t* t) { r.SetActiveCrossSlope(t); });
        putValid(GetGrade(SV_CROWN_ACT_RATIO), [&r](double v) { r.SetActiveCrossSlopeRatio(v); });
        putValid(GetDouble(SV_L_SL_HDIFF), [&r](double v) { r.SetHeightDiffLeftStringline(v); });
        putValid(GetDouble(SV_R_SL_HDIFF), [&r](double v) { r.SetHeightDiffRightStringline(v); });
        putValid(GetDouble(SV_CROWN_M_HDIFF), [&r](double v) { r.SetHeightDiffMiddleStringline(v); });
        putValid(GetDouble(SV_CROWN_HDIFF), [&r](double v) { r.SetHeightDiffCrown(v); });
        putValid(GetStr(SV_L_SL_NAME), [&r](const char16_t* t) { r.SetLeftStringlineName(t); });
        putValid(GetStr(SV_R_SL_NAME), [&r](const char16_t* t) { r.SetRightStringlineName(t); });
        putValid(GetStr(SV_CROWN_M_NAME), [&r](const char16_t* t) { r.SetMiddleStringlineName(t); });
        putValid(GetDouble(SV_CROWN_L_HDIFF), [&r](double v) { r.SetLeftCrossSlopeHeightDiff(v); });
        putValid(GetGrade(SV_CROWN_L_RATIO), [&r](double v) { r.SetLeftCrossSlopeRatio(v); });
        putValid(GetDouble(SV_CROWN_L_WIDTH), [&r](double v) { r.SetLeftCrossSlopeWidth(v); });
        putValid(GetDouble(SV_CROWN_R_HDIFF), [&r](double v) { r.SetRightCrossSlopeHeightDiff(v); });
        putValid(GetGrade(SV_CROWN_R_RATIO), [&r](double v) { r.SetRightCrossSlopeRatio(v); });
        putValid(GetDouble(SV_CROWN_R_WIDTH), [&r](double v) { r.SetRightCrossSlopeWidth(v); });
        putValid(GetDouble(SV_L_SL_OFFSET), [&r](double v) { r.SetOffsetLeftStringline(v); });
        putValid(GetDouble(SV_R_SL_OFFSET), [&r](double v) { r.SetOffsetRightStringline(v); });
        putValid(GetDouble(SV_CROWN_M_OFFSET), [&r](double v) { r.SetOffsetMiddleStringline(v); });
        putValid(GetDouble(SV_CROWN_DH_LEFT), [&r](double v) { r.SetDeltaHeightLeft(v); });
        putValid(GetDouble(SV_CROWN_DH_RIGHT), [&r](double v) { r.SetDeltaHeightRight(v); });
        StoreCommonPointResult(r);
        // The outcome of this last step is the lambda's result; the crown and common fields have
        // been set on the record by then.
        return Store2ndDtmPointResult(point);
    });
}

// The three names and the task come from SetFixedModelData, which therefore has to run before the
// settings are stored.
bool CrownModelC::StoreApplSettings()
{
    if (GetDbApplication().IsNull()) {
        return false;
    }
    return StoreInTransaction([&] {
        DbCrownHeaderAccessorC h;
        h.AttachApplSettings(GetDbApplication().operator->());
        putValid(GetStr(SV_L_SL_NAME), [&h](const char16_t* t) { h.SetLeftStringlineName(t); });
        putValid(GetStr(SV_R_SL_NAME), [&h](const char16_t* t) { h.SetRightStringlineName(t); });
        putValid(GetStr(SV_CROWN_M_NAME), [&h](const char16_t* t) { h.SetMiddleStringlineName(t); });
        putValid(GetStr(SV_CROWN_TASK), [&h](const char16_t* t) { h.SetCrownTask(t); });
        StoreCommonApplSettings(h);
        return true;
    });
}

void CrownModelC::SetSetoutTypeText(DbHeaderAccessorC& header) const
{
    header.SetSetoutType(ConfigContainerC::Instance()->IsCheckSetoutActive() ? "Check Crown" : "Stake Crown");
}

CrownSetoutMethodC::CrownSetoutMethodC(long setoutType)
    : SetoutMethodI(NewInfoPageConfig(setoutType), NewExtraMenuConfig(setoutType))
{
    Init();
}

// A model that is already set is kept with its values, while the cached lines are dropped in every
// case. Until TakeLines runs again, the calculating and plotting methods find null lines and
// return early.
void CrownSetoutMethodC::Init()
{
    if (GetSetoutModel() == nullptr) {
        (void)SetModel(new CrownModelC());
    }
    m_setout = m_second = m_left = m_middle = m_right = nullptr;
    m_isLeft = false;
}

// Caches borrowed pointers, so it must be repeated when the wizard's selection changes. Without a
// wizard all lines become null, which the other methods test before they use m_isLeft.
void CrownSetoutMethodC::TakeLines()
{
    const ObjectWizardModelC* wizard = ConfigContainerC::Instance()->GetActiveObjectWizardModel();
    if (wizard == nullptr) {
        m_setout = m_second = m_left = m_middle = m_right = nullptr;
        return;
    }
    m_setout = wizard->GetSetoutStringline(&m_isLeft);
    m_second = wizard->GetSecondStringline();
    m_left = wizard->GetLeftStringline();
    m_right = wizard->GetRightStringline();
    m_middle = wizard->GetMiddleStringline();
}

// Writes the values that depend on the selection and not on the measured position. All
// prerequisites are checked first, so a false result means the model was not touched. A line that
// is not set gets an empty name.
bool CrownSetoutMethodC::SetFixedModelData()
{
    ConfigContainerC* configs = ConfigContainerC::Instance();
    SetoutModelC* model = configs->GetActiveSetoutModel();
    const ObjectWizardModelC* wizard = configs->GetActiveObjectWizardModel();
    if (model == nullptr || GetRegisteredModel<RoadModelC>(MODEL_ROAD) == nullptr || wizard == nullptr) {
        return false;
    }
    TakeLines();
    const auto nameOf = [](const StringlineC* s) { return StrC(s != nullptr ? s->GetStringlineName() : StringC(), true); };
    model->SetStr(SV_XS_REF_SL_NAME, sideText(m_isLeft));
    model->SetStr(SV_L_SL_NAME, nameOf(m_left));
    model->SetStr(SV_CROWN_M_NAME, nameOf(m_middle));
    model->SetStr(SV_R_SL_NAME, nameOf(m_right));
    model->SetStr(SV_CROWN_TASK, StrC(wizard->GetTaskName(), true));
    model->GetSubject()->Notify(EV_SETOUT_VALUES_CHANGED, 0);
    return true;
}

// Provides the cut offsets and heights that CalcSetoutValues reads.
long CrownSetoutMethodC::CutLayer()
{
    ConfigContainerC* configs = ConfigContainerC::Instance();
    SetoutModelC* model = configs->GetActiveSetoutModel();
    LayerC* layer = configs->GetActiveLayer();
    if (m_setout == nullptr || m_second == nullptr || m_middle == nullptr || model == nullptr || layer == nullptr) {
        return SR_OBJECT_MISSING;
    }
    long code = SR_OK;
    // The loop goes on after a failure so that each line that could not be cut is reported in its
    // own slot. If the setout and middle lines fail, names 1 and 3 are filled and LR_NOT_CUT is
    // returned once for both.
    for (const auto& [stringline, errorName] : {std::pair{m_setout, SV_ERR_NAME1}, std::pair{m_second, SV_ERR_NAME2},
                                                std::pair{m_middle, SV_ERR_NAME3}}) {
        layer->CutLayerStrings(model->GetLine(SV_CUT_LINE), model->GetChainage(SV_CUR_CHAINAGE),
                               stringline->GetUniqueId(), false, nullptr);
        if (!stringline->GetCutOff().IsValid() || !stringline->GetCutHgt().IsValid()) {
            model->SetStr(errorName, StrC(stringline->GetStringlineName(), true));
            code = LR_NOT_CUT;
        }
    }
    return code;
}

// Works in two passes: slopes come from the unshifted cut, then the shifts are applied and the
// height and offset differences are taken from the shifted lines. It returns without changing the
// model if a line, the layer or another prerequisite is missing.
void CrownSetoutMethodC::CalcSetoutValues()
{
    ConfigContainerC* configs = ConfigContainerC::Instance();
    SetoutModelC* model = configs->GetActiveSetoutModel();
    const ObjectWizardModelC* wizard = configs->GetActiveObjectWizardModel();
    const ProjectConfigModelC* project = GetRegisteredModel<ProjectConfigModelC>(MODEL_PROJECT_CONFIG);
    if (m_setout == nullptr || m_second == nullptr || m_left == nullptr || m_middle == nullptr || m_right == nullptr ||
        model == nullptr || wizard == nullptr || wizard->GetSelectedLayer() == nullptr || project == nullptr) {
        return;
    }
    const DoubleC pO = model->GetDouble(SV_CTL_OFFSET);
    const DoubleC pH = model->GetDouble(SV_MEAS_H);
    // The middle line divides the sides, and a position exactly on it counts as right. With the
    // middle at 0.0, an offset of -3.0 is left and 0.0 is right.
    const bool leftSide = pO.GetDbl() < m_middle->GetCutOff().GetDbl();
    LineOffsetDataC calcL, calcR;
    calcL.Set(m_left->GetCutOff(), m_left->GetCutHgt(), m_middle->GetCutOff(), m_middle->GetCutHgt(), pO, pH);
    calcR.Set(m_middle->GetCutOff(), m_middle->GetCutHgt(), m_right->GetCutOff(), m_right->GetCutHgt(), pO, pH);
    // The sign convention is applied only to the grades put into the model. The height arithmetic
    // below uses the plain gradient, so a change of convention does not move the design.
    const GradeC left(AlignSign(calcL.GetRatioAngle(), pO, project->GetGradeSignConvention(), true));
    const GradeC right(AlignSign(calcR.GetRatioAngle(), pO, project->GetGradeSignConvention(), true));
    model->SetGrade(SV_CROWN_L_RATIO, left);
    model->SetGrade(SV_CROWN_R_RATIO, right);
    model->SetGrade(SV_CROWN_ACT_RATIO, leftSide ? left : right);

    const DoubleC h = model->GetDouble(SV_SHIFT_HZ);
    const DoubleC v = model->GetDouble(SV_SHIFT_VT);
    const DoubleC centreHeight = model->GetDouble(SV_CTL_HEIGHT);
    for (StringlineC* s : {m_second, m_middle, m_left, m_right}) {
        // The horizontal shift applies to the setout line alone, so the others take only the
        // vertical one. The comparison is needed because the setout line can also be among these
        // four pointers.
        if (s != m_setout) {
            s->SetCutOffShf(s->GetCutOff());
            s->SetCutHgtShf(s->GetCutHgt() + v);
        }
    }
    m_setout->SetCutOffShf(m_setout->GetCutOff() + h);
    // Moving the line sideways follows the slope of its own side. With h 0.5, v 0.1 and a gradient
    // of -0.02, a height of 100.00 becomes 100.09. This must happen before calcL and calcR are set
    // again below, since the gradient has to be that of the unshifted slope.
    m_setout->SetCutHgtShf(m_setout->GetCutHgt() + v + h * (m_isLeft ? calcL : calcR).GetGradient());
    model->SetDouble(SV_SL_CUT_OFFSET, m_setout->GetCutOffShf());
    model->SetDouble(SV_SL_DESIGN_HEIGHT, m_setout->GetCutHgtShf() - centreHeight);

    model->SetDouble(SV_CROWN_L_WIDTH, (m_left->GetCutOffShf() - m_middle->GetCutOffShf()).dfabs());
    model->SetDouble(SV_CROWN_R_WIDTH, (m_right->GetCutOffShf() - m_middle->GetCutOffShf()).dfabs());
    model->SetDouble(SV_XS_WIDTH, model->GetDouble(leftSide ? SV_CROWN_L_WIDTH : SV_CROWN_R_WIDTH));
    // These differences are measured minus design: at offset -3.0 with the left line at -5.0 the
    // result is 2.0, and a positive height difference means the position is above the line.
    model->SetDouble(SV_L_SL_OFFSET, pO - m_left->GetCutOffShf());
    model->SetDouble(SV_L_SL_HDIFF, pH - m_left->GetCutHgtShf());
    model->SetDouble(SV_R_SL_OFFSET, pO - m_right->GetCutOffShf());
    model->SetDouble(SV_R_SL_HDIFF, pH - m_right->GetCutHgtShf());
    model->SetDouble(SV_CROWN_M_OFFSET, pO - m_middle->GetCutOffShf());
    model->SetDouble(SV_CROWN_M_HDIFF, pH - m_middle->GetCutHgtShf());

    // The same two slopes are set again from the shifted lines, so the differences that follow
    // include the shifts.
    calcL.Set(m_left->GetCutOffShf(), m_left->GetCutHgtShf(), m_middle->GetCutOffShf(), m_middle->GetCutHgtShf(), pO, pH);
    calcR.Set(m_middle->GetCutOffShf(), m_middle->GetCutHgtShf(), m_right->GetCutOffShf(), m_right->GetCutHgtShf(), pO,
              pH);
    model->SetDouble(SV_CROWN_L_HDIFF, -calcL.GetVertDiff());
    model->SetDouble(SV_CROWN_R_HDIFF, -calcR.GetVertDiff());
    const LineOffsetDataC& active = leftSide ? calcL : calcR;
    model->SetDouble(SV_CROWN_HDIFF, -active.GetVertDiff());
    model->SetDouble(SV_XS_OFFSET, -active.GetHorzDiff());
    model->SetDouble(SV_SQUARE_OFFSET, active.GetSquareOffset());
    model->SetStr(SV_CROWN_ACT_XSLOPE, sideText(leftSide));

    const DoubleC stakeHeight = model->GetDouble(SV_STAKE_HDIFF);
    DoubleC designOffset, designHeight;
    if (wizard->IsZigZagUsed()) {
        DoubleC stakeOffset = model->GetDouble(SV_STAKE_OFFSET);
        // In zigzag mode the nearer outer line is the target, whichever side of the middle the
        // position is on. With lines at -3, 0 and 9 and a position at 1, the distances are 4 and
        // 8, so the left line is chosen although the position is right of the middle.
        const bool leftNearer = std::fabs(pO.GetDbl() - m_left->GetCutOff().GetDbl()) <
                                std::fabs(pO.GetDbl() - m_right->GetCutOff().GetDbl());
        if (leftNearer != m_isLeft) {
            // The stake offset is entered for the side of the setout line, so it is mirrored on
            // the other side. With the setout line on the right and an offset of 0.5, a left line
            // at -5.0 gives a design offset of -5.5, which is again outside the crown.
            stakeOffset.ChangeSign();
        }
        StringlineC* nearer = leftNearer ? m_left : m_right;
        designOffset = nearer->GetCutOffShf() + stakeOffset;
        designHeight = nearer->GetCutHgtShf() + stakeHeight;
        const short side = leftNearer ? 0 : 1;
        // The target coordinates are recalculated only when the nearer side changes. The new side
        // has to be in the model before the call, which reads it from there, and the design values
        // are taken earlier because the call rewrites the shifted cut values of the lines.
        const bool crossed = model->GetShort(SV_ZIGZAG_SIDE).GetSht() != side;
        model->SetShort(SV_ZIGZAG_SIDE, ShortC(side, true));
        if (crossed) {
            (void)SetDefCoordsToDefChainage();
        }
        model->SetStr(SV_CROWN_ACT_XSLOPE, sideText(leftNearer));
    } else {
        designOffset = m_setout->GetCutOffShf() + model->GetDouble(SV_STAKE_OFFSET);
        designHeight = m_setout->GetCutHgtShf() + stakeHeight;
    }
    model->SetDouble(SV_DESIGN_OFFSET, designOffset);
    model->SetDouble(SV_CUR_DESIGN_H, designHeight);
    if (centreHeight.IsValid()) {
        model->SetDouble(SV_DESIGN_HEIGHT, designHeight - centreHeight);
    }
    // The plan coordinates of the current design point are the measured ones; the design
    // contributes only the height at this place.
    model->SetDouble(SV_CUR_DESIGN_E, model->GetDouble(SV_MEAS_E));
    model->SetDouble(SV_CUR_DESIGN_N, model->GetDouble(SV_MEAS_N));
    // Here the vertical difference keeps its sign and gains the stake height, unlike the negated
    // values above. A difference of 0.05 with a stake height of 0.10 gives 0.15 here and -0.05
    // there.
    model->SetDouble(SV_CROWN_DH_LEFT, calcL.GetVertDiff() + stakeHeight);
    model->SetDouble(SV_CROWN_DH_RIGHT, calcR.GetVertDiff() + stakeHeight);
    // Design minus measured, the reverse of the reference offsets: a design offset of 5.5 and a
    // position at 5.2 give 0.3 to move.
    model->SetDouble(SV_DELTA_OFFSET, designOffset - pO);
    const DoubleC delta = model->GetDouble(SV_DESIGN_HEIGHT) - model->GetDouble(SV_CTL_HDIFF);
    model->SetDouble(SV_DELTA_HEIGHT, delta);
    model->SetDouble(SV_CUT_FILL, delta);
    model->SetDouble(SV_XS_REF_OFFSET, pO - m_setout->GetCutOffShf());
    model->SetDouble(SV_XS_REF_HDIFF, model->GetDouble(SV_CTL_HDIFF) - model->GetDouble(SV_SL_DESIGN_HEIGHT));
    // An entered design height replaces the calculated height difference and cut/fill, so this
    // step must stay after they are set. It is compared with the measured height directly: 101.20
    // entered and 101.05 measured give 0.15.
    if (model->GetDesignHeightType() == SetoutModelC::DH_Entered) {
        const DoubleC entered = model->GetDouble(SV_DESIGN_H_ENTERED) - pH;
        model->SetDouble(SV_DELTA_HEIGHT, entered);
        model->SetDouble(SV_CUT_FILL, entered);
    }
}

// Calculates the target point at the defined chainage. It fetches the lines itself, so it does not
// depend on SetFixedModelData having run, and it can work without a measured height.
long CrownSetoutMethodC::SetDefCoordsToDefChainage()
{
    ConfigContainerC* configs = ConfigContainerC::Instance();
    SetoutModelC* model = configs->GetActiveSetoutModel();
    const ObjectWizardModelC* wizard = configs->GetActiveObjectWizardModel();
    LayerC* layer = configs->GetActiveLayer();
    if (model == nullptr || layer == nullptr) {
        return SR_OBJECT_MISSING;
    }
    TakeLines();
    if (m_setout == nullptr || m_second == nullptr || m_left == nullptr || m_middle == nullptr || m_right == nullptr) {
        return SR_OBJECT_MISSING;
    }
    model->InitSetoutData(12);
    const bool sideRight = model->GetShort(SV_ZIGZAG_SIDE).GetSht() != 0;
    // The side to be staked comes last on purpose: all three calls fill the same line object, and
    // the code below needs the one belonging to that side. Side 0 is left and anything else right,
    // matching what CalcSetoutValues stores.
    StringlineC* order[] = {sideRight ? m_left : m_right, m_middle, sideRight ? m_right : m_left};
    const long errorNames[] = {0, SV_ERR_NAME1, SV_ERR_NAME2};
    GMP::LineC line;
    long code = SR_OK;
    for (int i = 0; i < 3; ++i) {
        ChainageC defined = model->GetChainage(SV_DEF_CHAINAGE);
        const long result = layer->StringlineFromCentreline(defined, order[i]->GetUniqueId(), line, nullptr);
        model->SetChainage(SV_DEF_CHAINAGE, defined);
        // A failure on the opposite side, at index 0, is neither named nor returned, which is why
        // its name slot is just 0. If both the middle and the staked side fail, both are named and
        // the code of the staked side is returned.
        if (i > 0 && result != SR_OK) {
            model->SetStr(errorNames[i], StrC(order[i]->GetStringlineName(), true));
            code = result;
        }
    }
    if (code != SR_OK) {
        return code;
    }
    LineOffsetDataC slope;
    // Only the gradient of this slope is used, so no position is needed and zeros stand in for it.
    const DoubleC zero(0.0, true);
    if (sideRight) {
        slope.Set(m_middle->GetCutOff(), m_middle->GetCutHgt(), m_right->GetCutOff(), m_right->GetCutHgt(), zero, zero);
    } else {
        slope.Set(m_left->GetCutOff(), m_left->GetCutHgt(), m_middle->GetCutOff(), m_middle->GetCutHgt(), zero, zero);
    }
    // The shifts are worked out for the defined chainage before they are read below. A code that
    // HandleShiftResult accepts does not stop the calculation, but it is still the return value at
    // the end.
    code = CalcShifts(model->GetChainage(SV_DEF_CHAINAGE).GetChainage());
    if (!HandleShiftResult(code)) {
        return code;
    }
    const DoubleC h = model->GetDouble(SV_SHIFT_HZ);
    const DoubleC v = model->GetDouble(SV_SHIFT_VT);
    for (StringlineC* s : {m_second, m_middle, m_left, m_right}) {
        if (s != m_setout) {
            s->SetCutOffShf(s->GetCutOff());
            s->SetCutHgtShf(s->GetCutHgt() + v);
        }
    }
    m_setout->SetCutOffShf(m_setout->GetCutOff() + h);
    // Same rule as in CalcSetoutValues, except that the gradient is that of the side being staked.
    m_setout->SetCutHgtShf(m_setout->GetCutHgt() + v + h * slope.GetGradient());
    model->SetDouble(SV_SL_CUT_OFFSET, m_setout->GetCutOffShf());
    // The centreline height is used only together with a measured height; without one the value is
    // reset so that an earlier result does not remain.
    if (model->GetDouble(SV_MEAS_H).IsValid()) {
        model->SetDouble(SV_SL_DESIGN_HEIGHT, m_setout->GetCutHgtShf() - model->GetDouble(SV_CTL_HEIGHT));
    } else {
        model->InitValue(SV_SL_DESIGN_HEIGHT);
    }
    DoubleC s = model->GetDouble(SV_STAKE_OFFSET);
    const DoubleC t = model->GetDouble(SV_STAKE_HDIFF);
    DoubleC height;
    if (wizard->IsZigZagUsed()) {
        // Both flags being equal means the staked side and the setout line are on opposite sides,
        // since one flag says right and the other left. Staking right with a left setout line
        // therefore reverses the offset, as in CalcSetoutValues.
        if (sideRight == m_isLeft) {
            s.ChangeSign();
        }
        height = (sideRight ? m_right : m_left)->GetCutHgtShf() + t;
    } else {
        // Outside zigzag mode the height comes from the start of the line found in the loop. A NaN
        // there becomes an invalid value instead of being passed on as a number.
        const double first = line.GetFromPoint()->GetZ();
        height = DoubleC(first, !std::isnan(first)) + t;
    }
    const DoubleC d = s + h;
    GMP::Point3DC point;
    // The distance runs along the line from its start: a stake offset of 0.5 and a shift of 0.2
    // give 0.7. An invalid distance skips the computation, and then, as when it fails, easting and
    // northing are marked invalid while the height is still set.
    const bool placed = d.IsValid() && line.ComputePointAlongCurve(0, d.GetDbl(), point, GMP::CurveC::eProjAlongCurve,
                                                                   GMP::CurveC::eExtNone) == GMP::S_OK;
    model->SetDouble(SV_DESIGN_E, DoubleC(point.GetX(), placed));
    model->SetDouble(SV_DESIGN_N, DoubleC(point.GetY(), placed));
    model->SetDouble(SV_DESIGN_H, height);
    // The notifications follow once all three values are written, so an observer of one coordinate
    // does not read old values for the others.
    model->GetSubject()->Notify(SV_DESIGN_E, 0);
    model->GetSubject()->Notify(SV_DESIGN_N, 0);
    model->GetSubject()->Notify(SV_DESIGN_H, 0);
    return code;
}

// Draws from the shifted cut values, so it has to follow CalcSetoutValues for the same position to
// show the current crown.
void CrownSetoutMethodC::AddPlotLines()
{
    const SetoutModelC* model = ConfigContainerC::Instance()->GetActiveSetoutModel();
    RoadModelC* road = GetRegisteredModel<RoadModelC>(MODEL_ROAD);
    if (model == nullptr || model->GetLine(SV_CUT_LINE).IsEmpty() || m_left == nullptr || m_middle == nullptr ||
        m_right == nullptr || road == nullptr) {
        return;
    }
    CrossSectionC* section = road->GetCrossSection();
    // Even this blank line appends four nodes to the section, which matters to anyone addressing
    // its points by index.
    section->AddLine(DoubleC(), DoubleC(), DoubleC(), DoubleC(), CrossSectionPointC::LW_NONE);
    for (const auto& [from, to] : {std::pair{m_left, m_middle}, std::pair{m_middle, m_right}}) {
        // Each half is judged on its own, so an invalid right line still leaves the left slope on
        // the plot, whereas an invalid middle line removes both.
        if (IsValidValue(&from->GetCutOffShf(), &from->GetCutHgtShf(), &to->GetCutOffShf(), &to->GetCutHgtShf())) {
            section->AddLine(from->GetCutOffShf(), from->GetCutHgtShf(), to->GetCutOffShf(), to->GetCutHgtShf(),
                             CrossSectionPointC::LW_THICK);
        }
    }
}

} // namespace WYM
