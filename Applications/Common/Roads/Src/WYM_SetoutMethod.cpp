/*
 * Turns each new measured position into set-out values. CalculateLevel projects the point to the
 * centreline, cuts the layer, finds the shifts, and then runs the method's own calculation and the
 * DTM heights. The steps pass their results on through the active set-out model, and each of the
 * first three returns a code that a matching Handle method checks, clearing stale values and
 * reporting a failure once. A container owns the methods and keeps at most one set-out type
 * active.
 */
#include "WYM_SetoutMethod.h"

#include "WYM_BullsEye.h"
#include "WYM_ConfigContainer.h"
#include "WYM_Layer.h"
#include "WYM_ModelManager.h"
#include "WYM_ObjectWizardModel.h"
#include "WYM_RoadFunctions.h"
#include "WYM_RoadModel.h"
#include "WYM_SetoutData.h"
#include "WYM_SetoutModel.h"
#include "WYM_SetoutValueIds.h"
#include "WYM_ShiftedLine.h"
#include "WYM_Stringline.h"

#include "Api/ODM_DbError.h"
#include "Api/ODM_DbFeature.h"
#include "Api/ODM_DbFeatureExtent.h"
#include "GMP_TerrainModel.h"
#include "GMP_Vector.h"
#include "appframe/ABL_AppSystemInfo.h"
#include "appframe/ABL_TransactionManager.h"
#include "mathkit/MAT_Survey.h"
#include "uikit/GUI_Services.h"

#include <cmath>
#include <numbers>

namespace WYM {

namespace {

ObjectWizardModelC* activeWizard() { return ConfigContainerC::Instance()->GetActiveObjectWizardModel(); }
RoadModelC* roadModel() { return GetRegisteredModel<RoadModelC>(MODEL_ROAD); }

// The value tables a failed cut or shift resets, in this order.
constexpr long STEP_TABLES[] = {1, 10, 11, 9, 8, 4};

} // namespace

SetoutMethodI::SetoutMethodI(InfoPageConfigC* infoPage, MenuConfigC* extrasMenu)
    : m_infoPage(infoPage), m_extrasMenu(extrasMenu), m_roadModelObserver(&SetoutMethodI::RoadModelNotified, this)
{
}

SetoutMethodI::~SetoutMethodI() = default;

// Null when the attached model is missing or of another class. The conversion failure branch below
// uses this model, while the calculation steps take the active one from the configuration
// container.
SetoutModelC* SetoutMethodI::GetSetoutModel() const { return dynamic_cast<SetoutModelC*>(GetModel()); }

// A method without an info page has type 0, the number the container uses for no active method.
long SetoutMethodI::GetSetoutType() const { return m_infoPage != nullptr ? m_infoPage->GetSetoutType() : 0; }

// The configuration container must already name this method's type as active. Otherwise nothing is
// attached and no road model event arrives through this observer.
bool SetoutMethodI::Activate()
{
    RoadModelC* road = GetRegisteredModel<RoadModelC>(MODEL_ROAD);
    if (ConfigContainerC::Instance()->GetActiveSetoutType() != GetSetoutType() || road == nullptr) {
        return false;
    }
    m_roadModelObserver.Attach(road->GetSubject());
    return true;
}

void SetoutMethodI::Deactivate() { m_roadModelObserver.Detach(); }

// A failed conversion clears the method's own model and tells its observers. A new position runs
// the whole calculation, provided that the measured position is valid. Other events are ignored.
void SetoutMethodI::OnRoadModelChanged(unsigned short event, unsigned long)
{
    if (event == EV_CONVERSION_FAILED) {
        if (SetoutModelC* own = GetSetoutModel()) {
            own->InitSetoutData(0);
            own->GetSubject()->Notify(EV_SETOUT_VALUES_CHANGED, 0);
        }
        return;
    }
    if (event != EV_NEW_POSITION) {
        return;
    }
    SetoutModelC* model = ConfigContainerC::Instance()->GetActiveSetoutModel();
    RoadModelC* road = roadModel();
    if (model == nullptr || road == nullptr || !model->GetPt3D(SV_MEAS_POS).IsValid()) {
        return;
    }
    const unsigned short page = road->GetActiveMeasuringPage();
    // The position observer stays detached while the values are being written, so that a further
    // position cannot start a nested run on half-finished data. Code added before
    // AttachPositionObserver must not return early, or positions would stop arriving.
    road->DetachPositionObserver();
    (void)CalculateLevel(nullptr);
    // Runs even when CalculateLevel has failed, because the guidance must follow the values that
    // the failed step has just reset.
    model->CalcGuidanceValues();
    if (page == PAGE_BULLSEYE) {
        BullsEyeC* display = road->GetBullsEye();
        if (UsesGuidanceMode2Or3() && display != nullptr) {
            display->Redraw(*model);
        }
    } else if (page == PAGE_CROSS_SECTION) {
        PlotCalculations();
    }
    road->AttachPositionObserver();
    // Observers are told last, when values and drawings belong to the same position.
    model->GetSubject()->Notify(EV_SETOUT_VALUES_CHANGED, 0);
}

// A missing cut height does not stop the run: HandleCutLayerResult returns false, yet the shifts
// are still calculated. The shift code then replaces SR_NO_CUT_HEIGHT as the result, so a caller
// sees that code only for ST_CHECK_DTM, which skips the shifts. designHeight is written only if
// the run gets to its end.
long SetoutMethodI::CalculateLevel(DoubleC* designHeight)
{
    long code = ProjectPointToCentreline();
    if (!HandleProjToCtlResult(code)) {
        return code;
    }
    code = CutLayer();
    if (!HandleCutLayerResult(code) && code != SR_NO_CUT_HEIGHT) {
        return code;
    }
    ConfigContainerC* configs = ConfigContainerC::Instance();
    SetoutModelC* model = configs->GetActiveSetoutModel();
    if (model == nullptr) {
        return SR_OBJECT_MISSING;
    }
    // A DTM check projects nothing to a centreline, so there is no fresh chainage to find shifts
    // for.
    if (configs->GetActiveSetoutType() != ST_CHECK_DTM) {
        code = CalcShifts(model->GetChainage(SV_CUR_CHAINAGE).GetChainage());
        if (!HandleShiftResult(code)) {
            return code;
        }
    }
    // The manual DTM overwrites the current design height, the height difference and the cut or
    // fill value. It therefore has to follow the method's own calculation, and designHeight is
    // read after both.
    CalcSetoutValues();
    (void)CalcHeightOnManualDtm(true, nullptr);
    (void)CalcHeightOn2ndDtm();
    if (designHeight != nullptr) {
        *designHeight = model->GetDouble(SV_CUR_DESIGN_H);
    }
    return code;
}

long SetoutMethodI::ProjectPointToCentreline()
{
    ConfigContainerC* configs = ConfigContainerC::Instance();
    // Reports success without touching the model, so that CalculateLevel goes straight on to
    // cutting the layer.
    if (configs->GetActiveSetoutType() == ST_CHECK_DTM) {
        return SR_OK;
    }
    SetoutModelC* model = configs->GetActiveSetoutModel();
    ObjectWizardModelC* wizard = activeWizard();
    LayerC* layer = configs->GetActiveLayer();
    if (roadModel() == nullptr || model == nullptr || layer == nullptr || !layer->IsCenterlineValid()) {
        return SR_OBJECT_MISSING;
    }
    // The layer works on a temporary table holding just the corridor and the measured point. The
    // results are copied to the model afterwards.
    SetoutCentrelineDataC data;
    (void)data.SetDouble(SV_HZ_CORRIDOR, GetHzWorkingCorridor());
    (void)data.SetPt3D(SV_PROJ_POINT, model->GetPt3D(SV_MEAS_POS));
    const long code = layer->ProjectPointToCentreline(data, true, false, false);

    Pt3DC centrePoint;
    (void)data.GetPt3D(SV_CTL_POINT, centrePoint);
    ChainageC current;
    (void)data.GetChainage(SV_CUR_CHAINAGE, current);
    DoubleC offset, tangent;
    (void)data.GetDouble(SV_CTL_OFFSET, offset);
    (void)data.GetDouble(SV_CTL_TANGENT, tangent);
    GradeC grade;
    (void)data.GetGrade(SV_CTL_GRADE, grade);

    // The results are copied whatever the code says, because HandleProjToCtlResult reads the
    // chainage and offset back from the model and keeps them for some failures.
    model->SetPt3D(SV_CTL_POINT, centrePoint);
    model->SetDouble(SV_CTL_HEIGHT, centrePoint.GetH());
    model->SetDouble(SV_CTL_OFFSET, offset);
    model->SetChainage(SV_CUR_CHAINAGE, current);
    const ChainageC defined = model->GetChainage(SV_DEF_CHAINAGE);
    if (defined.IsDistanceValid() && current.IsDistanceValid()) {
        // Defined minus current: a defined distance of 1250 and a current one of 1200 give 50. If
        // either distance is invalid, the old difference is cleared.
        model->SetDouble(SV_DELTA_CHAINAGE, defined.GetDistance() - current.GetDistance());
    } else {
        model->InitValue(SV_DELTA_CHAINAGE);
    }
    // The stored angle is switched between the mathematical and the surveying sense. The cut line
    // further down needs the tangent as the layer returned it.
    model->SetDouble(SV_CTL_TANGENT, DoubleC(MAT::SwitchMathSurveyAngle(tangent.GetDbl()), true));
    const DoubleC measuredHeight = model->GetDouble(SV_MEAS_H);
    // In stake mode 1, or without a centreline height, no height difference exists; otherwise it
    // is the measured height minus the centreline height.
    if (wizard->GetStakeMode() == 1 || !centrePoint.GetH().IsValid()) {
        model->InitValue(SV_CTL_HDIFF);
    } else {
        model->SetDouble(SV_CTL_HDIFF, measuredHeight - centrePoint.GetH());
    }
    const double g = grade.GetDbl();
    GradeC angle;
    // Stores the angle whose tangent is 1/g: a grade of 1 gives pi/4 and one of 0.5 about 1.107. A
    // grade of 0 would divide by zero, so 1e10 stands in for the quotient and the angle comes out
    // just under pi/2.
    angle = std::atan(g == 0.0 ? 1e10 : 1.0 / g);
    model->SetGrade(SV_CTL_GRADE, angle);

    StringlineC* centreline = layer->GetCenterline();
    const double distance = current.GetDistance().GetDbl();
    DoubleC radius;
    CentrelineT type = CT_NONE;
    centreline->GetRadiusAndType(distance, radius, type);
    model->SetDouble(SV_CTL_RADIUS, radius);
    model->SetShort(SV_CTL_ELEMENT_TYPE, ShortC(static_cast<short>(type), true));
    model->SetDouble(SV_CTL_TANGENT_DIST, centreline->GetDistToTangent(StringlineC::DT_NEARER, distance));
    if (code == SR_OK) {
        model->SetLine(SV_CUT_LINE, LayerC::CutLineAt(centrePoint, tangent.GetDbl()));
    }
    return code;
}

// Decides whether a failure is reported, so that a run of failing positions shows one message. If
// three positions in a row fail while the position counts as received, the answers are true,
// false, false. A success in the same step arms the latch again, and so does a time without a
// received position. Without a road model the latch stays as it is.
bool SetoutMethodI::TakeLatch(bool& armed) const
{
    RoadModelC* road = roadModel();
    if (road == nullptr) {
        return false;
    }
    if (!road->IsPositionReceived()) {
        armed = true;
    }
    if (!armed) {
        return false;
    }
    armed = false;
    return true;
}

bool SetoutMethodI::HandleProjToCtlResult(long code)
{
    if (code == SR_OK) {
        m_projectionArmed = true;
        return true;
    }
    // Each step has a latch of its own, so a reported projection failure does not silence a later
    // cut or shift failure.
    const bool report = TakeLatch(m_projectionArmed);
    SetoutModelC* model = ConfigContainerC::Instance()->GetActiveSetoutModel();
    if (model == nullptr) {
        return false;
    }
    // The user's entries survive; 14 keeps the chainage, 15 the offset too.
    const ChainageC defined = model->GetChainage(SV_DEF_CHAINAGE);
    // These values have to be read before InitSetoutData clears the model. The current chainage
    // and the offset are saved as well but put back only for the codes tested below.
    const DoubleC stakeOffset = model->GetDouble(SV_STAKE_OFFSET);
    const DoubleC stakeHeight = model->GetDouble(SV_STAKE_HDIFF);
    const DoubleC increment = model->GetDouble(SV_CHAINAGE_INC);
    const ChainageC current = model->GetChainage(SV_CUR_CHAINAGE);
    const DoubleC offset = model->GetDouble(SV_CTL_OFFSET);
    model->InitSetoutData(0);
    model->SetChainage(SV_DEF_CHAINAGE, defined);
    model->SetDouble(SV_STAKE_OFFSET, stakeOffset);
    model->SetDouble(SV_STAKE_HDIFF, stakeHeight);
    model->SetDouble(SV_CHAINAGE_INC, increment);
    if (code == SR_OUTSIDE_CORRIDOR || code == SR_OUTSIDE_TASK_RANGE) {
        model->SetChainage(SV_CUR_CHAINAGE, current);
    }
    if (code == SR_OUTSIDE_TASK_RANGE) {
        model->SetDouble(SV_CTL_OFFSET, offset);
    }
    if (RoadModelC* road = roadModel()) {
        (void)road->SetBullsEyeValid(false);
        road->ClearCrossSection();
    }
    // Clearing has been done by now for each failure; only the message depends on the latch.
    if (!report) {
        return false;
    }
    if (code == SR_OUTSIDE_CORRIDOR) {
        (void)ShowMessage(6615, 553, 2);
    } else if (code == SR_OUTSIDE_TASK_RANGE) {
        const ObjectWizardModelC* wizard = activeWizard();
        // The limits are shown as 0 when no object wizard is active.
        const double min = wizard != nullptr ? wizard->GetChainageMin()->GetChainage().GetDbl() : 0.0;
        const double max = wizard != nullptr ? wizard->GetChainageMax()->GetChainage().GetDbl() : 0.0;
        (void)ShowDistanceMessage(6605, 544, min, max, 2);
    } else if (code == SR_NO_CUT_HEIGHT) {
        (void)ShowMessage(6611, 542, 2);
    }
    return false;
}

// The active model must not be null; both callers test it first. The projection results in the
// centreline table stay, as do the measured coordinates, because those tables are not in the list.
// The bull's eye and the cross section are invalidated so that they do not show the previous
// position.
void SetoutMethodI::ResetStepValues()
{
    SetoutModelC* model = ConfigContainerC::Instance()->GetActiveSetoutModel();
    for (long table : STEP_TABLES) {
        model->InitSetoutData(table);
    }
    if (RoadModelC* road = roadModel()) {
        (void)road->SetBullsEyeValid(false);
        road->ClearCrossSection();
    }
}

bool SetoutMethodI::HandleCutLayerResult(long code)
{
    if (code == SR_OK) {
        m_cutArmed = true;
        return true;
    }
    const bool report = TakeLatch(m_cutArmed);
    SetoutModelC* model = ConfigContainerC::Instance()->GetActiveSetoutModel();
    if (model == nullptr) {
        return false;
    }
    // Saved before the reset because a missing height leaves the horizontal offset usable. It is
    // put back for SR_NO_CUT_HEIGHT only.
    const DoubleC deltaOffset = model->GetDouble(SV_DELTA_OFFSET);
    ResetStepValues();
    if (code == SR_NO_CUT_HEIGHT) {
        model->SetDouble(SV_DELTA_OFFSET, deltaOffset);
        if (report) {
            (void)ShowMessage(6611, 542, 2);
        }
    } else if (report) {
        // The names come from the error table, which ResetStepValues does not touch, so they can
        // still be read after the reset.
        ShowTextMessage3(6602, 436, model->GetStr(SV_ERR_NAME1), model->GetStr(SV_ERR_NAME2),
                         model->GetStr(SV_ERR_NAME3), 2);
    }
    return false;
}

// Works like the cut handler, but no value is saved across the reset.
bool SetoutMethodI::HandleShiftResult(long code)
{
    if (code == SR_OK) {
        m_shiftArmed = true;
        return true;
    }
    const bool report = TakeLatch(m_shiftArmed);
    if (ConfigContainerC::Instance()->GetActiveSetoutModel() == nullptr) {
        return false;
    }
    ResetStepValues();
    if (report) {
        (void)ShowMessage(6616, 89, 2);
    }
    return false;
}

long SetoutMethodI::CalcShifts(const DoubleC& chainage)
{
    SetoutModelC* model = ConfigContainerC::Instance()->GetActiveSetoutModel();
    const ObjectWizardModelC* wizard = activeWizard();
    if (model == nullptr || wizard == nullptr) {
        return SR_OBJECT_MISSING;
    }
    const WYM_ShiftedLine3DC shifts(*wizard);
    DoubleC horizontal, vertical;
    const long code = shifts.GetShifts(chainage, &horizontal, &vertical);
    if (code == SHIFT_OK) {
        model->SetDouble(SV_SHIFT_HZ, horizontal);
        model->SetDouble(SV_SHIFT_VT, vertical);
    } else {
        // Old shifts must not be applied to a chainage for which none were found.
        model->InitValue(SV_SHIFT_HZ);
        model->InitValue(SV_SHIFT_VT);
    }
    // HandleShiftResult compares this code with SR_OK, so SHIFT_OK and SR_OK must have the same
    // value.
    return code;
}

// Finds the height, flow direction and flow ratio of a DTM at a plan position. The triangle goes
// in as a cache and comes out as the one used: the database is read only when it is empty or no
// longer contains the point. A failed search leaves the caller's triangle unchanged.
bool SetoutMethodI::CalcHeightOnDtm(const GMP::Point3DC& position, GMP::TriangleC& triangle, DoubleC& height,
                                    DoubleC& flowDirection, GradeC& flowRatio, unsigned short dtmIndex)
{
    // The height of 0 is a placeholder, as DropPoint determines z from the triangle.
    const GMP::VertexC vertex(position.GetX(), position.GetY(), 0.0);
    if (triangle.IsEmpty() || !triangle.Contains(vertex)) {
        const ObjectWizardModelC* wizard = activeWizard();
        ODM::DbDatabaseC* database = ABL::AppSystemInfoC::Instance()->GetDTMJobDatabase(false);
        const DtmT* dtm = wizard != nullptr ? wizard->GetDTM(dtmIndex) : nullptr;
        if (database == nullptr || dtm == nullptr) {
            return false;
        }
        ABL::TransactionManagerC transaction;
        try {
            transaction.Begin(true, false);
            const ODM::DbFeatureExtentC features(database, true);
            const ODM::DbFeatureRefC feature = features.CreateRefForUniqueId(dtm->uniqueId);
            if (feature.IsNull()) {
                return false;
            }
            const auto* terrain = dynamic_cast<const GMP::TerrainModelC*>(feature->GetGeometry().Get());
            // The search fills a local triangle, which replaces the caller's only after the
            // commit.
            GMP::TriangleC found;
            if (terrain == nullptr || terrain->GetTriangleByPos(position, found, true) < 0) {
                return false;
            }
            transaction.Commit();
            triangle = found;
        } catch (const ODM::DbErrorC& error) {
            transaction.HandleError(error, true);
            return false;
        }
    }
    double z = 0.0;
    if (triangle.DropPoint(vertex, z, false, nullptr) < 0) {
        return false;
    }
    // Set before the normal is queried, so a false result can still come with a valid height.
    height = DoubleC(z, true);
    GMP::VectorC normal;
    if (triangle.QueryNormal(normal) < 0) {
        return false;
    }
    flowDirection = DoubleC(normal.GetAzimuth(), true);
    // The complement of the normal's inclination: pi/2 gives 0, the ratio of a level surface, and
    // pi/4 gives pi/4.
    flowRatio = std::numbers::pi / 2 - normal.GetInclination();
    return true;
}

// With the measured position the results go into the model; with the design position the model
// stays untouched and only out receives the height. True does not mean that a height was found: it
// is also returned when the design height does not come from a DTM, and then out is not written.
bool SetoutMethodI::CalcHeightOnManualDtm(bool useMeasuredPosition, double* out)
{
    SetoutModelC* model = ConfigContainerC::Instance()->GetActiveSetoutModel();
    if (model == nullptr) {
        return false;
    }
    if (model->GetDesignHeightType() != SetoutModelC::DH_Dtm) {
        return true;
    }
    const DoubleC e = model->GetDouble(useMeasuredPosition ? SV_MEAS_E : SV_DESIGN_E);
    const DoubleC n = model->GetDouble(useMeasuredPosition ? SV_MEAS_N : SV_DESIGN_N);
    GMP::TriangleC triangle = model->GetTriangle(SV_MANDTM_TRIANGLE);
    DoubleC height, flowDirection;
    GradeC flowRatio;
    (void)CalcHeightOnDtm(GMP::Point3DC(e.GetDbl(), n.GetDbl(), 0.0), triangle, height, flowDirection, flowRatio,
                          static_cast<unsigned short>(model->GetShort(SV_MANDTM_INDEX).GetSht()));
    // The values are written even after a failed lookup, so that results of the previous position
    // do not remain.
    if (useMeasuredPosition) {
        model->SetDouble(SV_DESIGN_H_ENTERED, height);
        model->SetDouble(SV_CUR_DESIGN_H, height);
        // Design minus measured: a DTM height of 101.5 and a measured 100.0 give 1.5.
        const DoubleC delta = height - model->GetDouble(SV_MEAS_H);
        model->SetDouble(SV_DELTA_HEIGHT, delta);
        model->SetDouble(SV_CUT_FILL, delta);
        // Stored so that the next position tries this triangle before the database is searched.
        model->SetTriangle(SV_MANDTM_TRIANGLE, triangle);
        model->SetDouble(SV_MANDTM_HEIGHT, height);
        model->SetDouble(SV_MANDTM_FLOW_DIR, flowDirection);
        model->SetGrade(SV_MANDTM_FLOW_RATIO, flowRatio);
    }
    if (out != nullptr) {
        *out = height.GetDbl();
    }
    return true;
}

bool SetoutMethodI::CalcHeightOn2ndDtm()
{
    SetoutModelC* model = ConfigContainerC::Instance()->GetActiveSetoutModel();
    if (model == nullptr) {
        return false;
    }
    // An inactive second DTM counts as success with nothing to do.
    if (!model->Get2ndDtmActive()) {
        return true;
    }
    GMP::TriangleC triangle = model->GetTriangle(SV_DTM2_TRIANGLE);
    DoubleC height, flowDirection;
    GradeC flowRatio;
    (void)CalcHeightOnDtm(GMP::Point3DC(model->GetDouble(SV_MEAS_E).GetDbl(), model->GetDouble(SV_MEAS_N).GetDbl(), 0.0),
                          triangle, height, flowDirection, flowRatio,
                          static_cast<unsigned short>(model->GetShort(SV_DTM2_INDEX).GetSht()));
    // Measured minus DTM height, the opposite sign to the manual DTM: 100.0 measured over a
    // surface at 101.5 gives -1.5.
    model->SetDouble(SV_DTM2_HDIFF, model->GetDouble(SV_MEAS_H) - height);
    model->SetTriangle(SV_DTM2_TRIANGLE, triangle);
    model->SetDouble(SV_DTM2_HEIGHT, height);
    model->SetDouble(SV_DTM2_FLOW_DIR, flowDirection);
    model->SetGrade(SV_DTM2_FLOW_RATIO, flowRatio);
    return true;
}

bool SetoutMethodI::IncDefChainage()
{
    // The three chainage commands share this pattern: false without an active layer, otherwise
    // true only when the layer returns SR_OK.
    LayerC* layer = ConfigContainerC::Instance()->GetActiveLayer();
    return layer != nullptr && layer->IncrementDefinedStation() == SR_OK;
}

bool SetoutMethodI::DecDefChainage()
{
    LayerC* layer = ConfigContainerC::Instance()->GetActiveLayer();
    return layer != nullptr && layer->DecrementDefinedStation() == SR_OK;
}

bool SetoutMethodI::SetDefChainageToCurrent()
{
    LayerC* layer = ConfigContainerC::Instance()->GetActiveLayer();
    return layer != nullptr && layer->EqualiseDefinedStation() == SR_OK;
}

void SetoutMethodI::PlotCalculations()
{
    SetoutModelC* model = ConfigContainerC::Instance()->GetActiveSetoutModel();
    if (model == nullptr) {
        return;
    }
    const GMP::LineC cutLine = model->GetLine(SV_CUT_LINE);
    LayerC* layer = ConfigContainerC::Instance()->GetActiveLayer();
    RoadModelC* road = roadModel();
    if (cutLine.IsEmpty() || layer == nullptr || road == nullptr) {
        return;
    }
    const GUI::HourGlasC hourglass;
    // A method that sets out an individual stringline skips this cut through the layer's strings
    // but still has its section updated and its own lines added.
    if (!IsIndivStringlineSetout()) {
        layer->CutLayerStrings(cutLine, model->GetChainage(SV_CUR_CHAINAGE), 0, false, nullptr);
    }
    road->UpdateCrossSection(true);
    AddPlotLines();
}

unsigned short SetoutMethodContainerC::GetSetoutMethodCount() const
{
    unsigned short count = 0;
    for (const std::unique_ptr<SetoutMethodI>& method : m_methods) {
        count += method != nullptr ? 1 : 0;
    }
    return count;
}

SetoutMethodI* SetoutMethodContainerC::GetSetoutMethodByIndex(unsigned short index) const
{
    for (const std::unique_ptr<SetoutMethodI>& method : m_methods) {
        // Empty slots are passed over without using up the index, since the decrement runs only
        // for a filled slot. With A, an empty slot and B, index 1 gives B.
        if (method != nullptr && index-- == 0) {
            return method.get();
        }
    }
    return nullptr;
}

SetoutMethodI* SetoutMethodContainerC::GetSetoutMethodById(long setoutType) const
{
    for (const std::unique_ptr<SetoutMethodI>& method : m_methods) {
        if (method != nullptr && method->GetSetoutType() == setoutType) {
            return method.get();
        }
    }
    return nullptr;
}

// Asking for the active type again changes nothing. Any other request first deactivates the
// current method and sets the type to 0, so an unknown type returns false and leaves no method
// active. The new method is not activated here; its Activate is a separate call.
bool SetoutMethodContainerC::SetActiveSetoutMethod(long setoutType)
{
    if (m_activeType != 0 && m_activeType == setoutType) {
        return true;
    }
    if (m_activeType != 0) {
        if (SetoutMethodI* active = GetActiveSetoutMethod()) {
            active->Deactivate();
        }
        m_activeType = 0;
    }
    if (GetSetoutMethodById(setoutType) == nullptr) {
        return false;
    }
    m_activeType = setoutType;
    return true;
}

// Takes ownership only when it returns true. For null, a set-out type already present or no free
// slot it returns false, and the caller still has to delete the method.
bool SetoutMethodContainerC::AddSetoutMethod(SetoutMethodI* method)
{
    if (method == nullptr || GetSetoutMethodById(method->GetSetoutType()) != nullptr) {
        return false;
    }
    for (std::unique_ptr<SetoutMethodI>& slot : m_methods) {
        if (slot == nullptr) {
            slot.reset(method);
            return true;
        }
    }
    return false;
}

} // namespace WYM
