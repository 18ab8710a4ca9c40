/*
 * Turns survey positions into the active set-out model's measured position and sets the active
 * set-out method to work on it. The position observer calls PositionUpdate, which throttles,
 * matches the antenna heights, converts to the local grid, stores the point and sends
 * EV_NEW_POSITION. The set-out model is the shared state: UpdateCrossSection reads it back to
 * rebuild the section. Model and method are looked up in the configuration container at each use,
 * so a switch of configuration counts from the next call. SetSurveyModel has to come before
 * AttachPositionObserver, which otherwise attaches nothing.
 */
#include "WYM_RoadModel.h"

#include "WYM_BullsEye.h"
#include "WYM_ConfigContainer.h"
#include "WYM_Layer.h"
#include "WYM_ModelManager.h"
#include "WYM_ObjectWizardModel.h"
#include "WYM_ProjectConfigModel.h"
#include "WYM_RoadConfigModel.h"
#include "WYM_RoadFunctions.h"
#include "WYM_SetoutMethod.h"
#include "WYM_SetoutModel.h"
#include "WYM_SetoutValueIds.h"

#include "CVT_ActiveCoordSys.h"
#include "CVT_Error.h"
#include "GBL_SurveyModel.h"
#include "appframe/ABL_FactoryContainer.h"
#include "uikit/GUI_ComboLine.h"

#include <cmath>
#include <memory>

namespace WYM {

namespace {

constexpr long COMBO_LINE_MOVING_ANTENNA = 201;
constexpr unsigned short MESSAGE_ANTENNA_MATCHED = 611;

} // namespace

RoadModelC::RoadModelC()
    : m_roadConfigObserver(&RoadModelC::OnRoadConfigChanged, this),
      m_projectConfigObserver(&RoadModelC::OnProjectConfigChanged, this)
{
    // The lookup happens only here, so the project configuration model must be registered before
    // the road model is made; otherwise changes of the grade sign convention go unnoticed.
    if (auto* project = GetRegisteredModel<ProjectConfigModelC>(MODEL_PROJECT_CONFIG)) {
        m_projectConfigObserver.Attach(project->GetSubject());
    }
}

RoadModelC::~RoadModelC()
{
    // Members are destroyed in reverse order of declaration, so without this reset the observer,
    // declared first, would outlive the survey model handler.
    m_positionObserver.reset();
    m_activePage = 0;
}

bool RoadModelC::SetSurveyModel(GUI::ModelC* surveyModel)
{
    return surveyModel != nullptr && m_surveyModel.SetModel(surveyModel);
}

// Null when no model is set or the one held is of another type, so callers test the result.
GBL::SurveyModelC* RoadModelC::GetSurveyModel() const { return dynamic_cast<GBL::SurveyModelC*>(m_surveyModel.GetModel()); }

void RoadModelC::AttachPositionObserver()
{
    GBL::SurveyModelC* survey = GetSurveyModel();
    // The plain road model never creates an observer, so for it this does nothing; GpsRoadModelC
    // creates one and then comes through here.
    if (m_positionObserver != nullptr && survey != nullptr) {
        m_positionObserver->Attach(survey->GetPositionSubject());
    }
}

void RoadModelC::DetachPositionObserver()
{
    if (m_positionObserver != nullptr) {
        m_positionObserver->Detach();
    }
}

void RoadModelC::PositionUpdate(unsigned short, unsigned long) {}

BullsEyeC* RoadModelC::GetBullsEye() const
{
    // The display is only withheld during a check set-out, not forgotten: the stored pointer is
    // returned again once the check is no longer active.
    return ConfigContainerC::Instance()->IsCheckSetoutActive() ? nullptr : m_bullsEye;
}

bool RoadModelC::SetBullsEyeValid(bool valid)
{
    BullsEyeC* display = GetBullsEye();
    if (display == nullptr) {
        return false;
    }
    display->SetValid(valid);
    return true;
}

bool RoadModelC::AttachRoadConfigObserver()
{
    RoadConfigModelC* config = ConfigContainerC::Instance()->GetActiveRoadConfigModel();
    if (config == nullptr) {
        return false;
    }
    // Binds to the configuration active at this moment; a later switch of configuration does not
    // move the observer by itself.
    m_roadConfigObserver.Attach(config->GetSubject());
    return true;
}

void RoadModelC::OnRoadConfigChanged(unsigned short event, unsigned long)
{
    if (event != EV_TO_POINT_CHANGED) {
        return;
    }
    ConfigContainerC* configs = ConfigContainerC::Instance();
    SetoutModelC* model = configs->GetActiveSetoutModel();
    const RoadConfigModelC* config = configs->GetActiveRoadConfigModel();
    if (model == nullptr || config == nullptr) {
        return;
    }
    // An emptied to point must clear the orientation point too, or the old target would remain in
    // the set-out model.
    if (config->GetToPoint().IsEmpty()) {
        model->InitValue(SV_ORIENT_POINT_E);
        model->InitValue(SV_ORIENT_POINT_N);
        return;
    }
    double east = 0, north = 0;
    // If the conversion fails, the orientation point keeps its earlier coordinates.
    if (GetLocalGridCoords(config->GetToPoint(), &east, &north, nullptr)) {
        model->SetDouble(SV_ORIENT_POINT_E, DoubleC(east, true));
        model->SetDouble(SV_ORIENT_POINT_N, DoubleC(north, true));
    }
}

void RoadModelC::OnProjectConfigChanged(unsigned short event, unsigned long)
{
    if (event != EV_GRADE_SIGN_CONVENTION_CHANGED) {
        return;
    }
    if (SetoutMethodI* method = ConfigContainerC::Instance()->GetActiveSetoutMethod()) {
        // No new measurement has come in; the event makes the active method handle the stored
        // position again under the changed sign convention.
        method->OnRoadModelChanged(EV_NEW_POSITION, 0);
    }
}

// Rebuilds the section from the set-out values. Anything drawn before is destroyed first, so an
// early return (a plot type other than 0, or a model missing) leaves an empty section, not a stale
// one.
void RoadModelC::UpdateCrossSection(bool withPI)
{
    m_crossSection.Destroy();
    m_crossSection.SetDeltasString(true);
    ConfigContainerC* configs = ConfigContainerC::Instance();
    const RoadConfigModelC* config = configs->GetActiveRoadConfigModel();
    const ObjectWizardModelC* wizard = configs->GetActiveObjectWizardModel();
    const SetoutModelC* model = configs->GetActiveSetoutModel();
    if (config == nullptr || config->GetPlotType() != 0 || wizard == nullptr || model == nullptr) {
        return;
    }
    LayerC* layer = wizard->GetSelectedLayer();
    const DoubleC measuredHeight = model->GetDouble(SV_MEAS_H);
    const DoubleC centrelineOffset = model->GetDouble(SV_CTL_OFFSET);
    m_crossSection.SetPoleOff(centrelineOffset);
    m_crossSection.SetPoleLev(measuredHeight);
    DoubleC designHeight;
    if (model->GetDesignHeightType() == SetoutModelC::DH_Entered) {
        designHeight = model->GetDouble(SV_DESIGN_H_ENTERED);
    } else {
        // The sum is valid only if both parts are: centreline 100.00 and design height -0.05 give
        // 99.95, while a missing part leaves the height invalid and the stringline below is not
        // added.
        designHeight = model->GetDouble(SV_CTL_HEIGHT) + model->GetDouble(SV_DESIGN_HEIGHT);
    }
    if (layer != nullptr && designHeight.IsValid()) {
        layer->CrossSectionAddSetoutStringline(&m_crossSection, model->GetDouble(SV_DESIGN_OFFSET), designHeight);
    }
    if (layer != nullptr) {
        layer->CrossSectionFill(&m_crossSection);
    }
    const DoubleC cutOffset = model->GetDouble(SV_SL_CUT_OFFSET);
    const DoubleC centrelineHeight = model->GetDouble(SV_CTL_HEIGHT);
    const DoubleC stringlineHeight = model->GetDouble(SV_SL_DESIGN_HEIGHT);
    if (withPI) {
        const long type = configs->GetActiveSetoutType();
        DoubleC piOffset;
        DoubleC piHeight;
        // With a design height entered by the user the target is the design point.
        const bool entered = model->GetDesignHeightType() == SetoutModelC::DH_Entered;
        if (type == 6 || type == 506) {
            piOffset = centrelineOffset;
            const DoubleC layerDiff = model->GetDouble(SV_LAYER_HDIFF);
            // Measured 101.0 with a layer difference of 0.4 gives a target of 100.6, and the
            // averaging below puts the PI at 100.8. Without a valid difference the PI lies at the
            // measured height.
            piHeight = entered             ? model->GetDouble(SV_DESIGN_H)
                       : layerDiff.IsValid() ? measuredHeight - layerDiff
                                             : measuredHeight;
        } else {
            // Prepared for the halving below: pole offset 4.0 and cut offset 6.0 add up to 10.0,
            // so the PI lies at 5.0, midway. Without a cut offset the doubling cancels out and the
            // PI stays at the pole's 4.0.
            piOffset = cutOffset.IsValid() ? cutOffset + centrelineOffset : centrelineOffset * 2.0;
            piHeight = entered ? model->GetDouble(SV_DESIGN_H)
                       : IsValidValue(&centrelineHeight, &stringlineHeight) ? centrelineHeight + stringlineHeight
                                                                           : measuredHeight;
        }
        m_crossSection.SetPI(piOffset / 2.0, (piHeight + measuredHeight) / 2.0);
    }
    if (layer != nullptr && IsValidValue(&cutOffset, &centrelineHeight, &stringlineHeight)) {
        layer->CrossSectionAddReferencePoint(&m_crossSection, cutOffset, centrelineHeight + stringlineHeight);
    }
}

void GpsRoadModelC::AttachPositionObserver()
{
    // Created once and reused on later calls; it has to exist before the base method runs, which
    // skips a null observer.
    if (m_positionObserver == nullptr) {
        m_positionObserver = std::make_unique<OBS::ObserverC>(&GpsRoadModelC::PositionNotified, this);
    }
    RoadModelC::AttachPositionObserver();
}

// Copies the static antenna height to the moving antenna when the two differ by more than 0.001,
// so 2.000 against 2.005 is replaced and 2.0000 against 2.0005 is left alone.
void GpsRoadModelC::MatchAntennaHeights(GBL::SurveyModelC& survey)
{
    float moving = 0, fixed = 0;
    bool movingVertical = false, fixedVertical = false;
    survey.GetMovingAntHeight().GetHeight(moving, movingVertical);
    survey.GetStaticAntHeight().GetHeight(fixed, fixedVertical);
    if (std::fabs(static_cast<double>(moving) - static_cast<double>(fixed)) <= 0.001) {
        return;
    }
    survey.SetMovingAntHeight(survey.GetStaticAntHeight());
    std::unique_ptr<GUI::ComboLineCtrlC> line(
        ABL::ComboLineFactoryContainerC::Instance()->CreateComboLineCtrl(COMBO_LINE_MOVING_ANTENNA, &survey, 0));
    // The temporary line only serves to announce the new height as if the user had entered it; it
    // is destroyed on return, so the notification has to go out here.
    if (line != nullptr) {
        line->SetChangedByUser(true);
        line->GetSubject()->Notify(GUI::ComboLineCtrlC::EV_ENTERED, 0);
    }
    (void)ShowMessage(0, MESSAGE_ANTENNA_MATCHED, 2);
}

void GpsRoadModelC::PositionUpdate(unsigned short, unsigned long param)
{
    // Set ahead of the throttle and the null checks, so a position that is then dropped still
    // counts as received.
    m_positionReceived = true;
    const double now = GetClockSeconds();
    // After an update at 10.00 s, one at 10.10 s is dropped and one at 10.25 s runs. Dropped
    // updates do not move m_lastUpdate, so a fast stream cannot hold processing off for good.
    if (param == 0 && m_lastUpdate.has_value() && now - *m_lastUpdate < MIN_UPDATE_INTERVAL) {
        return;
    }
    m_lastUpdate = now;
    ConfigContainerC* configs = ConfigContainerC::Instance();
    SetoutMethodI* method = configs->GetActiveSetoutMethod();
    GBL::SurveyModelC* survey = GetSurveyModel();
    SetoutModelC* model = configs->GetActiveSetoutModel();
    if (method == nullptr || survey == nullptr || model == nullptr) {
        return;
    }
    MatchAntennaHeights(*survey);
    SDI::PositionC local;
    try {
        CVT::ActiveCoordSysC converter;
        converter.Convert2LocalGridPosition(survey->GetPosition(), local);
    } catch (const CVT::ErrorC&) {
        // The measured position is not touched yet, so after a failed conversion the model still
        // holds the last good one.
        method->OnRoadModelChanged(EV_CONVERSION_FAILED, 0);
        return;
    }
    // Must come before the new position is stored, or previous and current would be the same
    // point.
    model->SetPt3D(SV_PREV_MEAS_POS, model->GetPt3D(SV_MEAS_POS));
    const SDI::CoordinatePointC& c = local.GetCoords();
    const double height = c.GetOrd3();
    // The converted point has northing as its first ordinate and easting as its second, while
    // Pt3DC takes easting first, hence the swap.
    model->SetPt3D(SV_MEAS_POS, Pt3DC(c.GetOrd2(), c.GetOrd1(), &height));
    // An incomplete position is stored but not announced; the method gets the event only when
    // easting, northing and height all read back as valid.
    if (model->GetDouble(SV_MEAS_E).IsValid() && model->GetDouble(SV_MEAS_N).IsValid() &&
        model->GetDouble(SV_MEAS_H).IsValid()) {
        method->OnRoadModelChanged(EV_NEW_POSITION, 0);
    }
}

} // namespace WYM
