/*
 * Computes where a stringline is to be staked and how far the user stands from that place.
 * CutLayer has to run first, because CalcSetoutValues starts from the cut offset and height that
 * the cut leaves on the stringline. Two further methods convert between a defined chainage with
 * stake offset and design coordinates. Values pass through the active set-out model under their
 * SV_ ids, and observers are told through its subject. The task, layer and stringline are fetched
 * afresh on each of these calls, so pointers are not kept between them.
 */
#include "WYM_StringlineSetoutMethod.h"

#include "WYM_ConfigContainer.h"
#include "WYM_Layer.h"
#include "WYM_ObjectWizardModel.h"
#include "WYM_RoadFunctions.h"
#include "WYM_SetoutData.h"
#include "WYM_SetoutValueIds.h"
#include "WYM_ShiftedLine.h"
#include "WYM_StringlineModel.h"
#include "WYM_Stringline.h"

#include <cmath>

namespace WYM {

namespace {

struct TaskT {
    SetoutModelC* model = nullptr;
    ObjectWizardModelC* wizard = nullptr;
    LayerC* layer = nullptr;
    StringlineC* stringline = nullptr;
};

// The active set-out model, the task, its layer and its set-out stringline.
TaskT activeTask()
{
    // Members stay null when there is no model, wizard, layer or line. Callers must test those
    // they use before going on.
    ConfigContainerC* configs = ConfigContainerC::Instance();
    TaskT task;
    task.model = configs->GetActiveSetoutModel();
    task.wizard = configs->GetActiveObjectWizardModel();
    task.layer = task.wizard != nullptr ? task.wizard->GetSelectedLayer() : nullptr;
    task.stringline = task.wizard != nullptr ? task.wizard->GetSelectedLine(1) : nullptr;
    return task;
}

// The plan point `offset` across the road (to the right) from the start of
// `line`, with the start's height; invalid when the offset is.
Pt3DC pointAcross(const GMP::LineC& line, const DoubleC& offset)
{
    GMP::Point3DC across;
    if (!offset.IsValid() || line.ComputePointAlongCurve(0, offset.GetDbl(), across, GMP::CurveC::eProjAlongCurve,
                                                         GMP::CurveC::eExtNone) != GMP::S_OK) {
        return Pt3DC();
    }
    Pt3DC point(across.GetX(), across.GetY(), nullptr);
    // The height comes from the line's start and not from the computed point, so moving across the
    // road leaves it unchanged. A NaN there marks a missing height and becomes an invalid value,
    // while the plan position stays usable.
    const double height = line.GetFromPoint()->GetZ();
    point.SetH(DoubleC(height, !std::isnan(height)));
    return point;
}

} // namespace

StringlineSetoutMethodC::StringlineSetoutMethodC(long setoutType)
    : SetoutMethodI(NewInfoPageConfig(setoutType), NewExtraMenuConfig(setoutType))
{
    // During construction this call reaches the Init of this class, even if a derived class
    // overrides it.
    Init();
}

void StringlineSetoutMethodC::Init()
{
    // An existing model is kept, so calling Init again does not lose its values.
    if (GetSetoutModel() == nullptr) {
        (void)SetModel(new StringlineModelC());
    }
}

bool StringlineSetoutMethodC::SetFixedModelData()
{
    const ObjectWizardModelC* wizard = ConfigContainerC::Instance()->GetActiveObjectWizardModel();
    SetoutModelC* model = GetSetoutModel();
    if (wizard == nullptr || model == nullptr) {
        return false;
    }
    // No selected stringline is not an error here: the name is then written as an empty but valid
    // text.
    const StringlineC* stringline = wizard->GetSelectedLine(1);
    model->SetStr(SV_SL_NAME, StrC(stringline != nullptr ? stringline->GetStringlineName() : StringC(), true));
    model->SetStr(SV_TASK_NAME, StrC(wizard->GetTaskName(), true));
    model->GetSubject()->Notify(EV_SETOUT_VALUES_CHANGED, 0);
    return true;
}

long StringlineSetoutMethodC::CutLayer()
{
    const TaskT task = activeTask();
    if (task.model == nullptr || task.layer == nullptr || task.stringline == nullptr) {
        return SR_OBJECT_MISSING;
    }
    task.layer->CutLayerStrings(task.model->GetLine(SV_CUT_LINE), task.model->GetChainage(SV_CUR_CHAINAGE),
                                task.stringline->GetUniqueId(), true, nullptr);
    // Only the centreline can fail for want of a height, and only in stake mode 0 with a valid cut
    // offset. Another stringline without a cut height still returns SR_OK.
    const bool centreline = task.layer->IsCenterlineValid() && task.layer->GetCenterlineId() == task.stringline->GetUniqueId();
    if (centreline && task.stringline->GetCutOff().IsValid() && !task.stringline->GetCutHgt().IsValid() &&
        task.wizard->GetStakeMode() == 0) {
        return SR_NO_CUT_HEIGHT;
    }
    return SR_OK;
}

long StringlineSetoutMethodC::LineAt(LayerC& layer, const StringlineC& stringline, ChainageC& chainage,
                                     GMP::LineC& line)
{
    const long code = layer.StringlineFromCentreline(chainage, stringline.GetUniqueId(), line, nullptr);
    if (code != SR_OK) {
        // The active model is used without a null test, so callers must have checked it through
        // activeTask first. The chainage is a non-const reference that the layer may change, which
        // is why callers pass a local copy.
        ConfigContainerC::Instance()->GetActiveSetoutModel()->SetStr(SV_ERR_NAME1,
                                                                     StrC(stringline.GetStringlineName(), true));
    }
    return code;
}

long StringlineSetoutMethodC::SetDefCoordsToDefChainage()
{
    const TaskT task = activeTask();
    if (task.model == nullptr || task.layer == nullptr || task.stringline == nullptr) {
        return SR_OBJECT_MISSING;
    }
    SetoutModelC& model = *task.model;
    ChainageC defined = model.GetChainage(SV_DEF_CHAINAGE);
    if (!defined.IsValid()) {
        return SR_DEF_CHAINAGE_INVALID;
    }
    GMP::LineC line;
    long code = LineAt(*task.layer, *task.stringline, defined, line);
    if (code != SR_OK) {
        return code;
    }
    // The shifts are worked out for the defined chainage before SV_SHIFT_HZ and SV_SHIFT_VT are
    // read below. HandleShiftResult decides whether a code other than success still lets the
    // calculation go on.
    code = CalcShifts(defined.GetChainage());
    if (!HandleShiftResult(code)) {
        return code;
    }
    const DoubleC shift = model.GetDouble(SV_SHIFT_HZ);
    const DoubleC stakeOffset = model.GetDouble(SV_STAKE_OFFSET);
    const bool subtract = task.wizard->IsZigZagUsed() && model.GetShort(SV_ZIGZAG_SIDE).GetSht() == 0;
    // With a shift of 0.5 and a stake offset of 2.0 the point lies 2.5 across from the stringline,
    // but -1.5 when zig-zag is on and the side is 0.
    const DoubleC across = subtract ? shift - stakeOffset : shift + stakeOffset;
    const Pt3DC point = pointAcross(line, across);
    model.SetDouble(SV_DESIGN_E, point.GetE());
    model.SetDouble(SV_DESIGN_N, point.GetN());
    model.SetDouble(SV_DESIGN_H, point.GetH() + (model.GetDouble(SV_SHIFT_VT) + model.GetDouble(SV_STAKE_HDIFF)));
    // The three coordinates are set before the first notification, so an observer never sees a new
    // easting beside an old northing.
    model.GetSubject()->Notify(SV_DESIGN_E, 0);
    model.GetSubject()->Notify(SV_DESIGN_N, 0);
    model.GetSubject()->Notify(SV_DESIGN_H, 0);
    return SR_OK;
}

long StringlineSetoutMethodC::SetDefChainageToDefCoords()
{
    const TaskT task = activeTask();
    if (task.model == nullptr || task.layer == nullptr) {
        return SR_OBJECT_MISSING;
    }
    SetoutModelC& model = *task.model;
    // The projection works on a local table, so a failure on the way leaves the defined chainage
    // and stake offset of the active model as they were.
    SetoutCentrelineDataC data;
    (void)data.SetPt3D(SV_PROJ_POINT, Pt3DC(model.GetDouble(SV_DESIGN_E), model.GetDouble(SV_DESIGN_N),
                                            model.GetDouble(SV_DESIGN_H)));
    (void)data.SetDouble(SV_HZ_CORRIDOR, GetHzWorkingCorridor());
    long code = task.layer->ProjectPointToCentreline(data, true, false, false);
    if (code != SR_OK) {
        return code;
    }
    // This test comes after the projection, so a projection error is reported ahead of a missing
    // stringline.
    if (task.stringline == nullptr) {
        return SR_OBJECT_MISSING;
    }
    ChainageC chainage;
    (void)data.GetChainage(SV_CUR_CHAINAGE, chainage);
    GMP::LineC line;
    double stringlineOffset = 0.0;
    code = task.layer->StringlineFromCentreline(chainage, task.stringline->GetUniqueId(), line, &stringlineOffset);
    (void)data.SetChainage(SV_CUR_CHAINAGE, chainage);
    if (code != SR_OK) {
        return code;
    }
    DoubleC offset;
    (void)data.GetDouble(SV_CTL_OFFSET, offset);
    model.SetChainage(SV_DEF_CHAINAGE, chainage);
    // Both offsets are measured from the centreline: a point at 7.5 with the stringline at 5.0
    // gives a stake offset of 2.5.
    model.SetDouble(SV_STAKE_OFFSET, offset - stringlineOffset);
    model.GetSubject()->Notify(EV_DEF_CHAINAGE_FROM_COORDS, 0);
    return SR_OK;
}

void StringlineSetoutMethodC::CalcSetoutValues()
{
    const TaskT task = activeTask();
    if (task.model == nullptr || task.layer == nullptr || task.stringline == nullptr) {
        return;
    }
    SetoutModelC& model = *task.model;
    StringlineC& stringline = *task.stringline;
    model.SetStr(SV_SL_NAME, StrC(stringline.GetStringlineName(), true));
    // Read before the calculations; it decides below whether heights relative to the centreline
    // can be given.
    const bool centreHasHeight = model.GetPt3D(SV_CTL_POINT).GetH().IsValid();

    const DoubleC cutOffset = stringline.GetCutOff() + model.GetDouble(SV_SHIFT_HZ);
    stringline.SetCutOffShf(cutOffset);
    model.SetDouble(SV_SL_CUT_OFFSET, cutOffset);
    const DoubleC cutHeight = stringline.GetCutHgt() + model.GetDouble(SV_SHIFT_VT);
    stringline.SetCutHgtShf(cutHeight);
    model.SetDouble(SV_SL_CUT_HEIGHT, cutHeight);

    const DoubleC stakeOffset = model.GetDouble(SV_STAKE_OFFSET);
    const DoubleC centreOffset = model.GetDouble(SV_CTL_OFFSET);
    DoubleC designOffset = cutOffset + stakeOffset;
    if (task.wizard->IsZigZagUsed()) {
        // Side 1 means the user is to the right of the shifted stringline, and standing exactly on
        // it counts as side 0. With the stringline at 5.0 and a stake offset of 1.0, a user at 7.0
        // gets the design offset 6.0 and a user at 3.0 gets 4.0.
        const short side = cutOffset.GetDbl() < centreOffset.GetDbl() ? 1 : 0;
        if (side == 0) {
            designOffset = cutOffset - stakeOffset;
        }
        const bool crossed = model.GetShort(SV_ZIGZAG_SIDE).GetSht() != side;
        // The new side must be stored before SetDefCoordsToDefChainage runs, because that method
        // reads it to choose the sign of the stake offset.
        model.SetShort(SV_ZIGZAG_SIDE, ShortC(side, true));
        if (crossed) {
            (void)SetDefCoordsToDefChainage();
        }
    }
    model.SetDouble(SV_DESIGN_OFFSET, designOffset);
    const DoubleC measuredHeight = model.GetDouble(SV_MEAS_H);
    const DoubleC designHeight = cutHeight + model.GetDouble(SV_STAKE_HDIFF);
    model.SetDouble(SV_CUR_DESIGN_H, designHeight);
    const DoubleC centreHeight = model.GetDouble(SV_CTL_HEIGHT);
    if (centreHasHeight && task.wizard->GetStakeMode() != 1) {
        model.SetDouble(SV_DESIGN_HEIGHT, designHeight - centreHeight);
        model.SetDouble(SV_SL_DESIGN_HEIGHT, cutHeight - centreHeight);
    } else {
        // Clearing removes the values of an earlier position, which would otherwise remain in the
        // model.
        model.InitValue(SV_DESIGN_HEIGHT);
        model.InitValue(SV_SL_DESIGN_HEIGHT);
    }
    // Deltas are design minus measured, so they tell how far to move: design 6.0 and user 7.0 give
    // -1.0, to the left. The stringline values SV_SL_OFFSET and SV_SL_HDIFF run the other way,
    // measured minus stringline.
    model.SetDouble(SV_DELTA_OFFSET, designOffset - centreOffset);
    model.SetDouble(SV_DELTA_HEIGHT, designHeight - measuredHeight);
    model.SetDouble(SV_CUT_FILL, designHeight - measuredHeight);
    model.SetDouble(SV_SL_OFFSET, centreOffset - cutOffset);
    model.SetDouble(SV_SL_HDIFF, measuredHeight - cutHeight);

    ChainageC current = model.GetChainage(SV_CUR_CHAINAGE);
    const DoubleC shift = model.GetDouble(SV_SHIFT_HZ);
    GMP::LineC line;
    if (current.IsValid() && LineAt(*task.layer, stringline, current, line) == SR_OK) {
        const Pt3DC point = pointAcross(line, shift);
        model.SetDouble(SV_CUR_DESIGN_E, point.GetE());
        model.SetDouble(SV_CUR_DESIGN_N, point.GetN());
        model.GetSubject()->Notify(SV_CUR_DESIGN_E, 0);
        model.GetSubject()->Notify(SV_CUR_DESIGN_N, 0);
    }

    const long heightType = model.GetDesignHeightType();
    if (heightType == SetoutModelC::DH_Entered) {
        // An entered height replaces the two differences set above, so this must follow them.
        // Entered 101.0 and measured 100.6 give 0.4.
        const DoubleC delta = model.GetDouble(SV_DESIGN_H_ENTERED) - measuredHeight;
        model.SetDouble(SV_DELTA_HEIGHT, delta);
        model.SetDouble(SV_CUT_FILL, delta);
    }
    // Stake mode 1 drops the heights only when they come from the design; differences from an
    // entered height are kept. It has to stay last, since the steps above fill these values.
    if (task.wizard->GetStakeMode() == 1 && heightType == SetoutModelC::DH_Design) {
        for (long id : {SV_CUT_FILL, SV_DELTA_HEIGHT, SV_CUR_DESIGN_H, SV_DESIGN_H}) {
            model.InitValue(id);
        }
    }
}

} // namespace WYM
