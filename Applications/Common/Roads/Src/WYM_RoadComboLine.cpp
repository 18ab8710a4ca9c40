/*
 * Binds dialog lines to values of the set-out model. A line keeps a value id; when the model
 * reports that id or a general change, the line's Refresh reads the value and passes it to the
 * base class setters, which choose the decimals, apply the size limit where there is one and empty
 * the field for an invalid value. The grade and slope lines also follow the project
 * configuration's display format. The distance input line works the other way: it stores what was
 * typed in the set-out model and then notifies through the road model.
 */
#include "WYM_RoadComboLine.h"

#include "WYM_ConfigContainer.h"
#include "WYM_ModelManager.h"
#include "WYM_ProjectConfigModel.h"
#include "WYM_RoadFunctions.h"
#include "WYM_RoadModel.h"
#include "WYM_SetoutModel.h"

#include "uikit/GUI_Config.h"
#include "uikit/GUI_Desktop.h"
#include "uikit/GUI_EditCtrl.h"

#include <cmath>

namespace WYM {

namespace {

ProjectConfigModelC* lineProjectConfig() { return GetRegisteredModel<ProjectConfigModelC>(MODEL_PROJECT_CONFIG); }

void attachLineObserver(std::unique_ptr<OBS::ObserverC>& observer, OBS::MethodT method, OBS::CommandC* line,
                OBS::SubjectC* subject)
{
    // An observer is made once per line: a second call keeps the first subject, even when it names
    // another one. This lets SetModel run repeatedly without attaching twice.
    if (observer != nullptr) {
        return;
    }
    observer = std::make_unique<OBS::ObserverC>(method, line);
    observer->Attach(subject);
}

} // namespace

// The SetModel called here is this class's own even while a derived line is being built, so what
// the grade and slope lines add in theirs does not run at this point.
RoadComboLineC::RoadComboLineC(InputControlT kind)
    : GUI::ExtendedComboLineCtrlC(kind), m_mainObserver(&RoadComboLineC::OnSetoutModelChanged, this)
{
    (void)SetModel(ConfigContainerC::Instance()->GetActiveSetoutModel()); // none yet leaves the line without a model
}

// The observers call back into this line, so they are released before any part of it is gone.
RoadComboLineC::~RoadComboLineC()
{
    m_inputObserver.reset();
    m_roadConfigObserver.reset();
    m_projectConfigObserver.reset();
    m_mainObserver.Detach();
}

// Takes set-out models only. Null or another type of model returns false before anything changes,
// and the observer is attached only once the base handler has accepted the model.
bool RoadComboLineC::SetModel(GUI::ModelC* model)
{
    auto* setout = dynamic_cast<SetoutModelC*>(model);
    if (setout == nullptr || !GUI::ModelHandlerC::SetModel(model)) {
        return false;
    }
    m_mainObserver.Attach(setout->GetSubject());
    return true;
}

SetoutModelC* RoadComboLineC::GetSetoutModel() const { return dynamic_cast<SetoutModelC*>(GetModel()); }

void RoadComboLineC::AttachInputObserver(OBS::SubjectC* subject)
{
    attachLineObserver(m_inputObserver, &RoadComboLineC::OnInputChanged, this, subject);
}

void RoadComboLineC::AttachRoadConfigObserver(OBS::SubjectC* subject)
{
    attachLineObserver(m_roadConfigObserver, &RoadComboLineC::OnRoadConfigModelChanged, this, subject);
}

void RoadComboLineC::AttachProjectConfigObserver(OBS::SubjectC* subject)
{
    attachLineObserver(m_projectConfigObserver, &RoadComboLineC::OnProjectConfigModelChanged, this, subject);
}

void RoadComboLineC::SetLimitedValue(const DoubleC& value, long decimals)
{
    // The comparison is negated so that NaN, which fails every comparison, is refused as well. The
    // limit itself is excluded: were it 1000, -999.9 would be shown, but 1000 and -1000 would
    // leave the field empty.
    if (!value.IsValid() || !(std::fabs(value.GetDbl()) < m_maxValue)) {
        SetUnlimitedValue(DoubleC(), decimals);
        return;
    }
    SetUnlimitedValue(value, decimals);
}

void RoadComboLineC::SetUnlimitedValue(const DoubleC& value, long decimals)
{
    GUI::EditValueCtrlC* input = GetValueInputCtrl();
    if (input == nullptr) {
        return;
    }
    input->SetDecimalPlaces(decimals);
    // An invalid value empties the field, so it cannot be mistaken for a real zero.
    if (value.IsValid()) {
        input->SetValueStd(value.GetDbl());
    } else {
        input->SetEmpty();
    }
    GUI::DesktopC::Instance()->Invalidate();
}

void RoadComboLineC::SetDistanceValue(const DoubleC& value)
{
    SetLimitedValue(value, GUI::ConfigC::GetDecimalPlacesDistance());
}

// Floats share the limit and the decimals of distances; angles, grades and generic values are
// shown without a limit.
void RoadComboLineC::SetFloatValue(const DoubleC& value)
{
    SetLimitedValue(value, GUI::ConfigC::GetDecimalPlacesDistance());
}

void RoadComboLineC::SetAngleHzValue(const DoubleC& value)
{
    SetUnlimitedValue(value, GUI::ConfigC::GetDecimalPlacesAngle());
}

void RoadComboLineC::SetAngleValue(const DoubleC& value)
{
    SetUnlimitedValue(value, GUI::ConfigC::GetDecimalPlacesAngle());
}

void RoadComboLineC::SetGradeValue(const GradeC& value)
{
    // An invalid grade is passed on as an empty DoubleC, so its number is not read.
    SetUnlimitedValue(value.IsValid() ? value.GetGrade() : DoubleC(), GUI::ConfigC::GetDecimalPlacesDistance());
}

void RoadComboLineC::SetGenericValue(const DoubleC& value)
{
    SetUnlimitedValue(value, GUI::ConfigC::GetDecimalPlacesDistance());
}

// Chooses the setter by the kind given at construction, so a Refresh need not know the format. A
// kind not listed, such as IC_String, leaves the field as it is.
void RoadComboLineC::SetValueByControlType(const DoubleC& value)
{
    switch (GetInputKind()) {
    case IC_Float: SetFloatValue(value); break;
    case IC_Value: SetGenericValue(value); break;
    case IC_Distance: SetDistanceValue(value); break;
    case IC_Angle: SetAngleValue(value); break;
    case IC_HzAngle: SetAngleHzValue(value); break;
    case IC_Grade: SetGradeValue(GradeC(value)); break;
    default: break;
    }
}

// Returns false and changes nothing unless the line is a distance or angle line that may be empty.
// A distance line set up by MakeOutput can therefore be cleared, while DistanceInComboLineC, which
// forbids an empty field, cannot.
bool RoadComboLineC::ClearValue()
{
    const InputControlT kind = GetInputKind();
    if ((kind != IC_Distance && kind != IC_Angle && kind != IC_HzAngle) || !GetEmptyAllowed() ||
        GetInputCtrl() == nullptr) {
        return false;
    }
    GetInputCtrl()->SetEmpty();
    GUI::DesktopC::Instance()->Invalidate();
    return true;
}

// By default a line ignores these events; derived lines supply handlers for the ones they need.
void RoadComboLineC::OnSetoutModelChanged(unsigned short, unsigned long) {}
void RoadComboLineC::OnInputChanged(unsigned short, unsigned long) {}
void RoadComboLineC::OnRoadConfigModelChanged(unsigned short, unsigned long) {}
void RoadComboLineC::OnProjectConfigModelChanged(unsigned short, unsigned long) {}

// Output lines must allow an empty field, because that is how an invalid or too large value is
// shown. They also start empty, until the first Refresh.
void RoadComboLineC::MakeOutput()
{
    (void)SetCtrlState(CS_FocusUnable); // a valid state: never refused
    SetEmptyAllowed(true);
    if (GetInputCtrl() != nullptr) {
        GetInputCtrl()->SetEmpty();
    }
}

double RoadComboLineC::GetEnteredValue() const
{
    const GUI::EditValueCtrlC* input = GetValueInputCtrl();
    // A line without a value control yields 0.0, the same as an entered zero.
    return input != nullptr ? input->GetValueStd() : 0.0;
}

SetoutValueComboLineC::SetoutValueComboLineC(InputControlT kind, unsigned short captionToken, unsigned short valueId)
    : RoadComboLineC(kind), m_valueId(valueId)
{
    SetTextTok(captionToken, ROADS_TEXT_APP);
    // The line observes its own subject, which brings the user's edits to OnInputChanged.
    AttachInputObserver(GetSubject());
}

void SetoutValueComboLineC::OnSetoutModelChanged(unsigned short event, unsigned long)
{
    // Value ids double as event numbers: a line with value id 12 refreshes on event 12 and on the
    // general change, but not on event 13.
    if (event == m_valueId || event == EV_SETOUT_VALUES_CHANGED) {
        Refresh();
    }
}

DistanceOutComboLineC::DistanceOutComboLineC(unsigned short captionToken, unsigned short valueId)
    : SetoutValueComboLineC(IC_Distance, captionToken, valueId)
{
    MakeOutput();
}

void DistanceOutComboLineC::Refresh()
{
    if (const SetoutModelC* model = GetSetoutModel()) {
        SetValueByControlType(model->GetDouble(GetValueId()));
    }
}

ChainageOutComboLineC::ChainageOutComboLineC(unsigned short captionToken, unsigned short valueId)
    : SetoutValueComboLineC(IC_Distance, captionToken, valueId)
{
    MakeOutput();
    auto* input = dynamic_cast<GUI::EditDistanceCtrlC*>(GetInputCtrl());
    // The chainage format is read once, here; Refresh sets only the value.
    if (const ProjectConfigModelC* project = lineProjectConfig(); project != nullptr && input != nullptr) {
        input->SetDistanceDisplayFormat(project->GetChainFormat());
    }
}

void ChainageOutComboLineC::Refresh()
{
    // Asks the container for the model active now, not the one given to SetModel.
    if (const SetoutModelC* model = ConfigContainerC::Instance()->GetActiveSetoutModel()) {
        SetDistanceValue(model->GetChainage(GetValueId()).GetChainage());
    }
}

DoubleOutComboLineC::DoubleOutComboLineC(unsigned short captionToken, unsigned short valueId)
    : SetoutValueComboLineC(IC_Float, captionToken, valueId)
{
    MakeOutput();
}

void DoubleOutComboLineC::Refresh()
{
    if (const SetoutModelC* model = GetSetoutModel()) {
        SetValueByControlType(model->GetDouble(GetValueId()));
    }
}

AngleHzOutComboLineC::AngleHzOutComboLineC(unsigned short captionToken, unsigned short valueId)
    : SetoutValueComboLineC(IC_HzAngle, captionToken, valueId)
{
    MakeOutput();
}

void AngleHzOutComboLineC::Refresh()
{
    if (const SetoutModelC* model = GetSetoutModel()) {
        // Calls the angle setter directly, so the value gets the angle decimals and no size limit.
        SetAngleHzValue(model->GetDouble(GetValueId()));
    }
}

namespace {

void setGradeFormat(RoadComboLineC& line, GUI::ConfigC::FormatGradeT format)
{
    // A line whose control is not a grade control is left alone.
    if (auto* input = dynamic_cast<GUI::EditGradeCtrlC*>(line.GetInputCtrl())) {
        input->SetFormatGrade(format);
        GUI::DesktopC::Instance()->Invalidate();
    }
}

} // namespace

GradeOutComboLineC::GradeOutComboLineC(unsigned short captionToken, unsigned short valueId)
    : SetoutValueComboLineC(IC_Grade, captionToken, valueId)
{
    MakeOutput();
    // Ratio is only the starting format; SetModel and Refresh replace it with the project's.
    setGradeFormat(*this, GUI::ConfigC::FG_Ratio);
}

bool GradeOutComboLineC::SetModel(GUI::ModelC* model)
{
    // The result is kept while the project part runs, so the format is followed even when the
    // model was refused. Without a project configuration the answer is false, although the set-out
    // model may have been taken.
    const bool taken = RoadComboLineC::SetModel(model);
    ProjectConfigModelC* project = lineProjectConfig();
    if (project == nullptr) {
        return false;
    }
    AttachProjectConfigObserver(project->GetSubject());
    setGradeFormat(*this, project->GetGradeFormat());
    return taken;
}

void GradeOutComboLineC::OnProjectConfigModelChanged(unsigned short event, unsigned long param)
{
    if (event == EV_GRADE_FORMAT_CHANGED) {
        // The event carries the new format in its parameter, so the configuration need not be read
        // again.
        setGradeFormat(*this, static_cast<GUI::ConfigC::FormatGradeT>(param));
    }
}

void GradeOutComboLineC::Refresh()
{
    const SetoutModelC* model = GetSetoutModel();
    const ProjectConfigModelC* project = lineProjectConfig();
    if (model == nullptr || project == nullptr) {
        return;
    }
    // The format is set before the value and read afresh each time, so the number appears in the
    // project's current form.
    setGradeFormat(*this, project->GetGradeFormat());
    SetGradeValue(model->GetGrade(GetValueId()));
}

SlopeOutComboLineC::SlopeOutComboLineC(unsigned short captionToken, unsigned short valueId)
    : SetoutValueComboLineC(IC_Grade, captionToken, valueId)
{
    MakeOutput();
    setGradeFormat(*this, GUI::ConfigC::FG_Ratio);
}

bool SlopeOutComboLineC::SetModel(GUI::ModelC* model)
{
    // Unlike the grade line, a refused model ends the call here, before the project configuration
    // is touched.
    if (!RoadComboLineC::SetModel(model)) {
        return false;
    }
    ProjectConfigModelC* project = lineProjectConfig();
    if (project == nullptr) {
        return false;
    }
    AttachProjectConfigObserver(project->GetSubject());
    setGradeFormat(*this, project->GetSlopeFormat());
    return true;
}

void SlopeOutComboLineC::OnProjectConfigModelChanged(unsigned short event, unsigned long param)
{
    // Slopes use the same control kind as grades but have their own format and event, so a change
    // of the grade format does not reach this line.
    if (event == EV_SLOPE_FORMAT_CHANGED) {
        setGradeFormat(*this, static_cast<GUI::ConfigC::FormatGradeT>(param));
    }
}

void SlopeOutComboLineC::Refresh()
{
    const SetoutModelC* model = ConfigContainerC::Instance()->GetActiveSetoutModel();
    const ProjectConfigModelC* project = lineProjectConfig();
    if (model == nullptr || project == nullptr) {
        return;
    }
    setGradeFormat(*this, project->GetSlopeFormat());
    SetGradeValue(model->GetGrade(GetValueId()));
}

StringOutComboLineC::StringOutComboLineC(unsigned short captionToken, unsigned short valueId)
    : SetoutValueComboLineC(IC_String, captionToken, valueId)
{
    MakeOutput();
}

void StringOutComboLineC::SetStringValue(const StrC& value)
{
    GUI::EditStringCtrlC* input = GetStringInputCtrl();
    // Only a string line has a control that can take the text; for another kind the call does
    // nothing.
    if (GetInputKind() != IC_String || input == nullptr) {
        return;
    }
    if (value.IsValid()) {
        input->SetValueStr(value);
    } else {
        input->SetEmpty();
    }
    GUI::DesktopC::Instance()->Invalidate();
}

void StringOutComboLineC::Refresh()
{
    if (const SetoutModelC* model = GetSetoutModel()) {
        SetStringValue(model->GetStr(GetValueId()));
    }
}

DistanceInComboLineC::DistanceInComboLineC(unsigned short captionToken, unsigned short valueId)
    : SetoutValueComboLineC(IC_Distance, captionToken, valueId)
{
    (void)SetCtrlState(CS_ReadWrite); // a valid state: never refused
    // The field may not be left empty, since its content is stored as a number.
    SetEmptyAllowed(false);
}

void DistanceInComboLineC::OnInputChanged(unsigned short event, unsigned long)
{
    SetoutModelC* model = GetSetoutModel();
    auto* road = GetRegisteredModel<RoadModelC>(MODEL_ROAD);
    // Both models are needed before anything is stored, so a value is not saved without its
    // notification.
    if (event != EV_CHANGED || model == nullptr || road == nullptr) {
        return;
    }
    // The value is stored before the notification, so observers that read it back get the new one.
    // With value id 12 and 3.5 entered, the set-out model stores 3.5 under 12 and the road model's
    // observers then receive event 12 with parameter 0.
    model->SetDouble(GetValueId(), DoubleC(GetEnteredValue(), true));
    road->GetSubject()->Notify(GetValueId(), 0);
}

} // namespace WYM
