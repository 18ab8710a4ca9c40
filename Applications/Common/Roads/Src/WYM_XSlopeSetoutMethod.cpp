/*
 * Stakes or checks points against the cross slope between two stringlines, the setout line and the
 * second line. The wizard supplies the stringlines, CutLayer cuts them at the current chainage,
 * and CalcSetoutValues turns the cut offsets and heights into differences for the measured point.
 * SetDefCoordsToDefChainage does similar work at the defined chainage and yields design
 * coordinates. Results pass through the setout model, from which the store methods fill the job
 * records. The stringline pointers are shared by all steps, so they must be taken from the wizard
 * before cutting or calculating.
 */
#include "WYM_XSlopeSetoutMethod.h"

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
#include "WYM_ShiftedLine.h"
#include "WYM_Stringline.h"

#include "Api/ODM_DbApplication.h"
#include "Api/ODM_DbPointResult.h"
#include "GMP_Line.h"

#include <cmath>

namespace WYM {

// Assembles the model from separate groups of setout values. The pointers are not kept here; the
// values are reached by their SV_ ids through the base model.
XSlopeModelC::XSlopeModelC()
{
    AddSetoutData(new SetoutCentrelineDataC());
    AddSetoutData(new SetoutCoordinateDataC());
    AddSetoutData(new SetoutStringlineDataC());
    AddSetoutData(new SetoutXSlopeDataC());
    AddSetoutData(new SetoutBullseyeDataC());
    AddSetoutData(new SetoutErrorDataC());
    AddSetoutData(new Setout2ndDtmDataC());
    AddSetoutData(new SetoutManDtmDataC());
}

// Writes the cross slope values of one measured point. The record is attached to the point before
// a field is set, and the result of the second DTM part, which comes last, is the result of the
// whole transaction body.
bool XSlopeModelC::StorePointResult(const ODM::DbPointResultRefC& point)
{
    if (point.IsNull()) {
        return false;
    }
    return StoreInTransaction([&] {
        DbXSlopePointsAccessorC r;
        r.AttachPointResult(point.operator->());
        // The setters take plain numbers or text without a valid flag, so each model value goes
        // through putValid together with its setter instead of being passed directly.
        putValid(GetDouble(SV_XS_REF_HDIFF), [&r](double v) { r.SetHeightDiffRefStringline(v); });
        putValid(GetDouble(SV_R_SL_HDIFF), [&r](double v) { r.SetHeightDiffRightStringline(v); });
        putValid(GetDouble(SV_L_SL_HDIFF), [&r](double v) { r.SetHeightDiffLeftStringline(v); });
        putValid(GetDouble(SV_XS_HDIFF), [&r](double v) { r.SetHeightDiffCrossSlope(v); });
        putValid(GetDouble(SV_XS_OFFSET), [&r](double v) { r.SetOffsetCrossSlope(v); });
        putValid(GetStr(SV_XS_REF_SL_NAME), [&r](const char16_t* t) { r.SetRefStringlineName(t); });
        putValid(GetStr(SV_XS_TASK), [&r](const char16_t* t) { r.SetCrossSlopeTask(t); });
        putValid(GetDouble(SV_XS_RATIO), [&r](double v) { r.SetCrossSlopeRatio(v); });
        putValid(GetDouble(SV_XS_WIDTH), [&r](double v) { r.SetCrossSlopeWidth(v); });
        putValid(GetStr(SV_L_SL_NAME), [&r](const char16_t* t) { r.SetLeftStringlineName(t); });
        putValid(GetStr(SV_R_SL_NAME), [&r](const char16_t* t) { r.SetRightStringlineName(t); });
        putValid(GetDouble(SV_L_SL_OFFSET), [&r](double v) { r.SetOffsetLeftStringline(v); });
        putValid(GetDouble(SV_R_SL_OFFSET), [&r](double v) { r.SetOffsetRightStringline(v); });
        putValid(GetDouble(SV_XS_REF_OFFSET), [&r](double v) { r.SetOffsetRefStringline(v); });
        putValid(GetDouble(SV_SQUARE_OFFSET), [&r](double v) { r.SetSquareOffset(v); });
        StoreCommonPointResult(r);
        return Store2ndDtmPointResult(point);
    });
}

// Stores what stays the same from point to point: the two stringline names and the task. The
// measured differences go with the point result instead. Without an application record nothing is
// started and the answer is false.
bool XSlopeModelC::StoreApplSettings()
{
    if (GetDbApplication().IsNull()) {
        return false;
    }
    return StoreInTransaction([&] {
        DbXSlopeHeaderAccessorC h;
        h.AttachApplSettings(GetDbApplication().operator->());
        putValid(GetStr(SV_L_SL_NAME), [&h](const char16_t* t) { h.SetLeftStringlineName(t); });
        putValid(GetStr(SV_R_SL_NAME), [&h](const char16_t* t) { h.SetRightStringlineName(t); });
        putValid(GetStr(SV_XS_TASK), [&h](const char16_t* t) { h.SetCrossSlopeTask(t); });
        StoreCommonApplSettings(h);
        return true;
    });
}

// The same model serves checking and staking; only the active configuration tells which text the
// header gets.
void XSlopeModelC::SetSetoutTypeText(DbHeaderAccessorC& header) const
{
    header.SetSetoutType(ConfigContainerC::Instance()->IsCheckSetoutActive() ? "Check X-slope" : "Stake X-slope");
}

XSlopeSetoutMethodC::XSlopeSetoutMethodC(long setoutType)
    : SetoutMethodI(NewInfoPageConfig(setoutType), NewExtraMenuConfig(setoutType))
{
    Init();
}

// Brings the method to its starting state. A model that is already set is kept, while the
// stringline pointers are cleared and must be taken again before the next cut or calculation.
void XSlopeSetoutMethodC::Init()
{
    if (GetSetoutModel() == nullptr) {
        (void)SetModel(new XSlopeModelC());
    }
    m_setout = m_second = m_left = m_right = nullptr;
    m_isLeft = false;
}

// Refreshes the stringline pointers and the side flag from the active wizard. True promises only
// the setout and second line; left and right may still be null, so callers that need them check
// for themselves. Without a wizard the old pointers stay as they were.
bool XSlopeSetoutMethodC::TakeLines()
{
    const ObjectWizardModelC* wizard = ConfigContainerC::Instance()->GetActiveObjectWizardModel();
    if (wizard == nullptr) {
        return false;
    }
    // Also fills m_isLeft, which later decides the text of the reference line and whether the
    // stake offset changes sign.
    m_setout = wizard->GetSetoutStringline(&m_isLeft);
    m_second = wizard->GetSecondStringline();
    m_left = wizard->GetLeftStringline();
    m_right = wizard->GetRightStringline();
    return m_setout != nullptr && m_second != nullptr;
}

// Sets the names that do not depend on a measurement. The result of TakeLines is ignored on
// purpose: a missing left or right stringline gives an empty name that is still marked valid, and
// the rest is set all the same.
bool XSlopeSetoutMethodC::SetFixedModelData()
{
    SetoutModelC* model = GetSetoutModel();
    const ObjectWizardModelC* wizard = ConfigContainerC::Instance()->GetActiveObjectWizardModel();
    if (model == nullptr || wizard == nullptr) {
        return false;
    }
    (void)TakeLines();
    // Token 316 is used for the left side and 242 for the right; CalcSetoutValues uses the same
    // pair when zigzag changes the side.
    model->SetStr(SV_XS_REF_SL_NAME, StrC(StringC(ROADS_TEXT_APP, m_isLeft ? 316 : 242), true));
    model->SetStr(SV_L_SL_NAME, StrC(m_left != nullptr ? m_left->GetStringlineName() : StringC(), true));
    model->SetStr(SV_R_SL_NAME, StrC(m_right != nullptr ? m_right->GetStringlineName() : StringC(), true));
    model->SetStr(SV_XS_TASK, StrC(wizard->GetTaskName(), true));
    // Sent once after all names are set, so an observer never sees a mix of old and new ones.
    model->GetSubject()->Notify(EV_SETOUT_VALUES_CHANGED, 0);
    return true;
}

// Cuts both lines at the current chainage and leaves the result in the stringlines, where
// CalcSetoutValues reads it. Answers SR_OBJECT_MISSING if there is nothing to cut, and LR_NOT_CUT
// if at least one line has no valid offset or height.
long XSlopeSetoutMethodC::CutLayer()
{
    ConfigContainerC* configs = ConfigContainerC::Instance();
    SetoutModelC* model = configs->GetActiveSetoutModel();
    LayerC* layer = configs->GetActiveLayer();
    if (model == nullptr || layer == nullptr || m_setout == nullptr || m_second == nullptr) {
        return SR_OBJECT_MISSING;
    }
    long code = SR_OK;
    const std::pair<StringlineC*, long> lines[] = {{m_setout, SV_ERR_NAME1}, {m_second, SV_ERR_NAME2}};
    // The loop goes on after a failure so that both names can be reported, each in its own error
    // value.
    for (const auto& [stringline, errorName] : lines) {
        layer->CutLayerStrings(model->GetLine(SV_CUT_LINE), model->GetChainage(SV_CUR_CHAINAGE),
                               stringline->GetUniqueId(), false, nullptr);
        if (!stringline->GetCutOff().IsValid() || !stringline->GetCutHgt().IsValid()) {
            code = LR_NOT_CUT;
            model->SetStr(errorName, StrC(stringline->GetStringlineName(), true));
        }
    }
    return code;
}

// Needs valid cuts from CutLayer and the shifts already in the model. If an object is missing or
// the centreline is invalid, it returns without changing a value.
void XSlopeSetoutMethodC::CalcSetoutValues()
{
    ConfigContainerC* configs = ConfigContainerC::Instance();
    SetoutModelC* model = configs->GetActiveSetoutModel();
    const ObjectWizardModelC* wizard = configs->GetActiveObjectWizardModel();
    const LayerC* layer = configs->GetActiveLayer();
    const ProjectConfigModelC* project = GetRegisteredModel<ProjectConfigModelC>(MODEL_PROJECT_CONFIG);
    if (model == nullptr || layer == nullptr || !layer->IsCenterlineValid() || project == nullptr || m_setout == nullptr ||
        m_second == nullptr || m_left == nullptr || m_right == nullptr) {
        return;
    }
    const DoubleC pO = model->GetDouble(SV_CTL_OFFSET);
    const DoubleC pH = model->GetDouble(SV_MEAS_H);
    // An entered height replaces the cross slope as design. With 102.50 entered and 102.10
    // measured, both the height difference and cut/fill become 0.40; the cross slope values are
    // not touched.
    if (model->GetDesignHeightType() == SetoutModelC::DH_Entered) {
        const DoubleC entered = model->GetDouble(SV_DESIGN_H_ENTERED);
        model->SetDouble(SV_CUR_DESIGN_H, entered);
        model->SetDouble(SV_DELTA_HEIGHT, entered - pH);
        model->SetDouble(SV_CUT_FILL, entered - pH);
        return;
    }
    const DoubleC shiftH = model->GetDouble(SV_SHIFT_HZ);
    const DoubleC shiftV = model->GetDouble(SV_SHIFT_VT);
    const DoubleC centreHeight = model->GetDouble(SV_CTL_HEIGHT);
    LineOffsetDataC slope;
    // This first slope uses the unshifted cuts, because its gradient is needed to work out the
    // shifted height of the setout line.
    slope.Set(m_setout->GetCutOff(), m_setout->GetCutHgt(), m_second->GetCutOff(), m_second->GetCutHgt(), pO, pH);
    model->SetDouble(SV_XS_RATIO, AlignSign(slope.GetRatioAngle(), pO, project->GetGradeSignConvention(), true));
    m_setout->SetCutOffShf(m_setout->GetCutOff() + shiftH);
    // A horizontal shift moves the point along the slope, so the height changes by shift times
    // gradient as well. With a gradient of 0.02, a horizontal shift of 0.5 and a vertical shift of
    // 0.1, the height rises by 0.1 + 0.01 = 0.11.
    m_setout->SetCutHgtShf(m_setout->GetCutHgt() + shiftV + shiftH * slope.GetGradient());
    model->SetDouble(SV_SL_CUT_OFFSET, m_setout->GetCutOffShf());
    if (centreHeight.IsValid()) {
        model->SetDouble(SV_SL_DESIGN_HEIGHT, m_setout->GetCutHgtShf() - centreHeight);
    } else {
        // Without a centre height the difference is reset, so that none from an earlier position
        // remains.
        model->InitValue(SV_SL_DESIGN_HEIGHT);
    }
    // The second line takes only the vertical shift. Together with the setout height above, the
    // shifted slope keeps its gradient and is merely raised or lowered.
    m_second->SetCutOffShf(m_second->GetCutOff());
    m_second->SetCutHgtShf(m_second->GetCutHgt() + shiftV);
    model->SetDouble(SV_XS_WIDTH, (m_setout->GetCutOffShf() - m_second->GetCutOffShf()).dfabs());
    // These differences read shifted values, which this method writes only through m_setout and
    // m_second, so they have to come after the assignments above.
    model->SetDouble(SV_L_SL_OFFSET, pO - m_left->GetCutOffShf());
    model->SetDouble(SV_L_SL_HDIFF, pH - m_left->GetCutHgtShf());
    model->SetDouble(SV_R_SL_OFFSET, pO - m_right->GetCutOffShf());
    model->SetDouble(SV_R_SL_HDIFF, pH - m_right->GetCutHgtShf());
    LineOffsetDataC shifted;
    shifted.Set(m_setout->GetCutOffShf(), m_setout->GetCutHgtShf(), m_second->GetCutOffShf(), m_second->GetCutHgtShf(),
                pO, pH);
    model->SetDouble(SV_SQUARE_OFFSET, shifted.GetSquareOffset());
    model->SetDouble(SV_XS_OFFSET, -shifted.GetHorzDiff());
    model->SetDouble(SV_XS_HDIFF, -shifted.GetVertDiff());

    DoubleC designOffset, designHeight;
    const DoubleC stakeHeight = model->GetDouble(SV_STAKE_HDIFF);
    if (wizard->IsZigZagUsed()) {
        DoubleC stakeOffset = model->GetDouble(SV_STAKE_OFFSET);
        // Zigzag works on whichever line is nearer to the measured point. At offset -3.2 with
        // lines at -3.5 and 3.5, the distances are 0.3 and 6.7, so left is taken; equal distances
        // give right.
        const bool leftNearer = std::fabs(pO.GetDbl() - m_left->GetCutOffShf().GetDbl()) <
                                std::fabs(pO.GetDbl() - m_right->GetCutOffShf().GetDbl());
        // The stake offset belongs to the side of the setout line and is mirrored for the other
        // side. With a left setout line, -0.5 becomes 0.5 when the right line is nearer.
        if (leftNearer != m_isLeft) {
            stakeOffset.ChangeSign();
        }
        StringlineC* nearer = leftNearer ? m_left : m_right;
        designOffset = nearer->GetCutOffShf() + stakeOffset;
        designHeight = nearer->GetCutHgtShf() + stakeHeight;
        const short side = leftNearer ? 0 : 1;
        // Compared before the new side is stored. The side must be stored before the call below,
        // because SetDefCoordsToDefChainage reads it from the model to pick its stringline.
        const bool crossed = model->GetShort(SV_ZIGZAG_SIDE).GetSht() != side;
        model->SetShort(SV_ZIGZAG_SIDE, ShortC(side, true));
        if (crossed) {
            (void)SetDefCoordsToDefChainage();
        }
        model->SetStr(SV_XS_REF_SL_NAME, StrC(StringC(ROADS_TEXT_APP, leftNearer ? 316 : 242), true));
    } else {
        designOffset = m_setout->GetCutOffShf() + model->GetDouble(SV_STAKE_OFFSET);
        // Without zigzag the height comes from the shifted slope line evaluated for the measured
        // offset, not from the setout stringline itself.
        designHeight = shifted.GetLineHeight() + stakeHeight;
    }
    model->SetDouble(SV_DESIGN_OFFSET, designOffset);
    model->SetDouble(SV_CUR_DESIGN_H, designHeight);
    if (centreHeight.IsValid()) {
        model->SetDouble(SV_DESIGN_HEIGHT, designHeight - centreHeight);
    }
    // The current design position in plan is the measured one, so design and measured point differ
    // in height only.
    model->SetDouble(SV_CUR_DESIGN_E, model->GetDouble(SV_MEAS_E));
    model->SetDouble(SV_CUR_DESIGN_N, model->GetDouble(SV_MEAS_N));
    // Differences to the design are design minus measured: a design height of 100.25 over a
    // measured 100.00 gives 0.25. The reference differences further down run the other way,
    // measured minus stringline.
    model->SetDouble(SV_DELTA_OFFSET, designOffset - pO);
    model->SetDouble(SV_DELTA_HEIGHT, designHeight - pH);
    model->SetDouble(SV_CUT_FILL, designHeight - pH);
    model->SetDouble(SV_XS_REF_OFFSET, pO - m_setout->GetCutOffShf());
    model->SetDouble(SV_XS_REF_HDIFF, model->GetDouble(SV_CTL_HDIFF) - model->GetDouble(SV_SL_DESIGN_HEIGHT));
}

// Works out easting, northing and height of the point to stake at the defined chainage. Early
// exits leave the design coordinates as they were. The value returned at the end is the code of
// CalcShifts, which may differ from SR_OK even though HandleShiftResult let the work go on.
long XSlopeSetoutMethodC::SetDefCoordsToDefChainage()
{
    ConfigContainerC* configs = ConfigContainerC::Instance();
    SetoutModelC* model = configs->GetActiveSetoutModel();
    const ObjectWizardModelC* wizard = configs->GetActiveObjectWizardModel();
    LayerC* layer = configs->GetActiveLayer();
    if (model == nullptr || layer == nullptr) {
        return SR_OBJECT_MISSING;
    }
    ChainageC defined = model->GetChainage(SV_DEF_CHAINAGE);
    if (!defined.IsValid()) {
        return SR_DEF_CHAINAGE_INVALID;
    }
    // A successful TakeLines also proves that the wizard is not null, which the zigzag query below
    // relies on.
    if (!TakeLines() || m_left == nullptr || m_right == nullptr) {
        return SR_OBJECT_MISSING;
    }
    const bool zigZag = wizard->IsZigZagUsed();
    const bool sideRight = model->GetShort(SV_ZIGZAG_SIDE).GetSht() != 0;
    // Both calls in the loop share one line object, so the stringline to stake goes last and its
    // geometry is the one left for placing the point. With zigzag on the right side the order is
    // left, then right.
    StringlineC* first = zigZag ? (sideRight ? m_left : m_right) : m_second;
    StringlineC* last = zigZag ? (sideRight ? m_right : m_left) : m_setout;
    GMP::LineC line;
    long code = SR_OK;
    for (const auto& [stringline, errorName] : {std::pair{first, SV_ERR_NAME1}, std::pair{last, SV_ERR_NAME2}}) {
        const long result = layer->StringlineFromCentreline(defined, stringline->GetUniqueId(), line, nullptr);
        if (result != SR_OK) {
            // Both stringlines are tried even if the first fails, so each can have its name
            // reported; if both fail, the code of the second is returned.
            model->SetStr(errorName, StrC(stringline->GetStringlineName(), true));
            code = result;
        }
    }
    if (code != SR_OK) {
        return code;
    }
    // Only the gradient is wanted here, so zero stands in for the measured offset and height.
    LineOffsetDataC slope;
    slope.Set(m_setout->GetCutOff(), m_setout->GetCutHgt(), m_second->GetCutOff(), m_second->GetCutHgt(),
              DoubleC(0.0, true), DoubleC(0.0, true));
    // The shifts depend on chainage, so they are calculated for the defined one before SV_SHIFT_HZ
    // and SV_SHIFT_VT are read.
    code = CalcShifts(defined.GetChainage());
    if (!HandleShiftResult(code)) {
        return code;
    }
    const DoubleC h = model->GetDouble(SV_SHIFT_HZ);
    const DoubleC v = model->GetDouble(SV_SHIFT_VT);
    m_setout->SetCutOffShf(m_setout->GetCutOff() + h);
    m_setout->SetCutHgtShf(m_setout->GetCutHgt() + v + h * slope.GetGradient());
    model->SetDouble(SV_SL_CUT_OFFSET, m_setout->GetCutOffShf());
    const DoubleC centreHeight = model->GetDouble(SV_CTL_HEIGHT);
    if (centreHeight.IsValid()) {
        model->SetDouble(SV_SL_DESIGN_HEIGHT, m_setout->GetCutHgtShf() - centreHeight);
    } else {
        model->InitValue(SV_SL_DESIGN_HEIGHT);
    }
    m_second->SetCutOffShf(m_second->GetCutOff());
    m_second->SetCutHgtShf(m_second->GetCutHgt() + v);

    DoubleC s = model->GetDouble(SV_STAKE_OFFSET);
    const DoubleC t = model->GetDouble(SV_STAKE_HDIFF);
    DoubleC height;
    if (zigZag) {
        // Equal flags mean opposite sides, since one says right and the other left. If the right
        // side is staked and the setout line is left, both are true and the offset changes sign.
        if (sideRight == m_isLeft) {
            s.ChangeSign();
        }
        height = (sideRight ? m_right : m_left)->GetCutHgtShf() + t;
    } else {
        height = m_setout->GetCutHgtShf() + t;
    }
    // Distance along the line: a stake offset of 0.5 and a horizontal shift of 0.1 place the point
    // at 0.6.
    const DoubleC d = s + h;
    GMP::Point3DC point;
    // An invalid distance skips the geometry call. In that case, or if the call fails, easting and
    // northing are written as invalid, so the coordinates of the unset point do not count.
    const bool placed = d.IsValid() && line.ComputePointAlongCurve(0, d.GetDbl(), point, GMP::CurveC::eProjAlongCurve,
                                                                   GMP::CurveC::eExtNone) == GMP::S_OK;
    model->SetDouble(SV_DESIGN_E, DoubleC(point.GetX(), placed));
    model->SetDouble(SV_DESIGN_N, DoubleC(point.GetY(), placed));
    model->SetDouble(SV_DESIGN_H, height);
    // Notified only after all three values are written, so an observer of one can read the other
    // two as well.
    model->GetSubject()->Notify(SV_DESIGN_E, 0);
    model->GetSubject()->Notify(SV_DESIGN_N, 0);
    model->GetSubject()->Notify(SV_DESIGN_H, 0);
    return code;
}

// Draws the cross slope from the shifted offsets and heights, so a calculation must have set these
// first. If one of the four is invalid, nothing is added to the cross section.
void XSlopeSetoutMethodC::AddPlotLines()
{
    RoadModelC* road = GetRegisteredModel<RoadModelC>(MODEL_ROAD);
    if (road == nullptr || m_setout == nullptr || m_second == nullptr ||
        !IsValidValue(&m_setout->GetCutOffShf(), &m_setout->GetCutHgtShf(), &m_second->GetCutOffShf(),
                      &m_second->GetCutHgtShf())) {
        return;
    }
    CrossSectionC* section = road->GetCrossSection();
    section->AddLine(DoubleC(), DoubleC(), DoubleC(), DoubleC(), CrossSectionPointC::LW_NONE);
    section->AddLine(m_setout->GetCutOffShf(), m_setout->GetCutHgtShf(), m_second->GetCutOffShf(),
                     m_second->GetCutHgtShf(), CrossSectionPointC::LW_THICK);
}

} // namespace WYM
