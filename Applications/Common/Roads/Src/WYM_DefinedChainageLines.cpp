/*
 * Runs the input and display lines for the defined chainage, its increment and the stake offsets.
 * A typed chainage is stored in the setout model and announced; a check result then comes back
 * through the shared controller subject, and the setout method works out the point. On success the
 * chainage is kept as the last good one, otherwise the line shows the last good one again. The
 * lines share no data directly but meet in the active setout model. Models, layer and method may
 * be absent, so handlers test for null first.
 */
#include "WYM_DefinedChainageLines.h"

#include "WYM_ConfigContainer.h"
#include "WYM_Layer.h"
#include "WYM_ModelManager.h"
#include "WYM_ObjectWizardModel.h"
#include "WYM_ProjectConfigModel.h"
#include "WYM_RoadConfigModel.h"
#include "WYM_RoadFunctions.h"
#include "WYM_RoadModel.h"
#include "WYM_SetoutMethod.h"
#include "WYM_SetoutModel.h"
#include "WYM_SetoutValueIds.h"

#include "uikit/GUI_Desktop.h"
#include "uikit/GUI_EditCtrl.h"

namespace WYM {

namespace {

// Results of the defined point calculation the line treats apart.
constexpr long CALC_KEEP_LAST = 2, CALC_CORRIDOR_CHECK = 13;

// True for codes that bring back the last chainage without a message: 2 and 33 to 36, both ends
// included. Code 36 stays silent, while 37 leads to the layer range message.
bool keepsLast(long code) { return code == CALC_KEEP_LAST || (code >= 33 && code <= 36); }

void showLayerRangeMessage()
{
    const LayerC* layer = ConfigContainerC::Instance()->GetActiveLayer();
    double start = 0.0, end = 0.0, smallest = 0.0, largest = 0.0;
    // A failed call may have filled some of the values, so both limits are reset and the message
    // shows 0 and 0. The start and end values are needed for the call only.
    if (layer == nullptr || !layer->GetStationingInfo(start, end, smallest, largest)) {
        smallest = largest = 0.0; // the message still tells the chainage is outside
    }
    (void)ShowDistanceMessage(6603, 435, smallest, largest, 2);
}

} // namespace

// One subject for the whole program, created at the first call and never deleted by callers. It
// outlives the lines attached to it, so they have to detach.
OBS::SubjectC* GetMeasControllerSubject()
{
    static OBS::SubjectC subject;
    return &subject;
}

DefStaComboLineC::DefStaComboLineC()
    : RoadComboLineC(IC_Distance), m_controllerObserver(&DefStaComboLineC::OnMeasControllerEvent, this),
      m_roadModelObserver(&DefStaComboLineC::OnRoadModelEvent, this)
{
    m_controllerObserver.Attach(GetMeasControllerSubject());
    SetTextTok(5, ROADS_TEXT_APP);
    AttachInputObserver(GetSubject());
    // Empty is a valid entry: OnInputChanged takes it as the wish to clear the defined chainage.
    SetEmptyAllowed(true);
    GetInputCtrl()->SetEmpty();
    // Without a project configuration the line keeps the control's own display format. With one,
    // it takes the format now and follows later changes as an observer.
    if (auto* project = GetRegisteredModel<ProjectConfigModelC>(MODEL_PROJECT_CONFIG)) {
        AttachProjectConfigObserver(project->GetSubject());
        SetChainFormat(project->GetChainFormat());
    }
    if (auto* config = ConfigContainerC::Instance()->GetActiveRoadConfigModel()) {
        AttachRoadConfigObserver(config->GetSubject());
    }
    if (auto* road = GetRegisteredModel<RoadModelC>(MODEL_ROAD)) {
        m_roadModelObserver.Attach(road->GetSubject());
    }
}

DefStaComboLineC::~DefStaComboLineC()
{
    // Both observers call back into this object, so they must be detached before it goes.
    m_controllerObserver.Detach();
    m_roadModelObserver.Detach();
}

void DefStaComboLineC::SetChainFormat(long format)
{
    // Does nothing if the control is not a distance control. The number is cast as it is, so the
    // project's format values must match those of DisplayFormatT.
    if (auto* input = dynamic_cast<GUI::EditDistanceCtrlC*>(GetInputCtrl())) {
        input->SetDistanceDisplayFormat(static_cast<GUI::EditDistanceCtrlC::DisplayFormatT>(format));
        GUI::DesktopC::Instance()->Invalidate();
    }
}

// Copies one of the model's chainages into the line, the defined or the last good one depending on
// the id. It does not write to the model itself.
void DefStaComboLineC::ShowChainage(long valueId)
{
    if (const SetoutModelC* model = GetSetoutModel()) {
        SetDistanceValue(model->GetChainage(valueId).GetChainage());
    }
}

void DefStaComboLineC::OnSetoutModelChanged(unsigned short event, unsigned long)
{
    // Value events carry the value's id as the event number, so other changed values are passed
    // over here.
    if (event == SV_DEF_CHAINAGE) {
        ShowChainage(SV_DEF_CHAINAGE);
    }
}

void DefStaComboLineC::OnInputChanged(unsigned short event, unsigned long)
{
    SetoutModelC* model = GetSetoutModel();
    if (event != EV_CHANGED || model == nullptr) {
        return;
    }
    // Clears the chainage and the design position first and notifies afterwards, so that observers
    // such as DefStaOutComboLineC read the cleared values.
    if (GetInputCtrl() == nullptr || GetInputCtrl()->IsEmpty()) {
        model->InitValue(SV_DEF_CHAINAGE);
        model->InitValue(SV_DESIGN_E);
        model->InitValue(SV_DESIGN_N);
        model->GetSubject()->Notify(EV_SETOUT_VALUES_CHANGED, 0);
        model->GetSubject()->Notify(EV_DEF_CHAINAGE_SET, 0);
        return;
    }
    const ObjectWizardModelC* wizard = ConfigContainerC::Instance()->GetActiveObjectWizardModel();
    if (wizard == nullptr) {
        return;
    }
    const double entry = GetEnteredValue();
    // The limits only warn. With 100 to 500 allowed, an entry of 600 shows the message and is
    // still stored; 100 and 500 themselves pass without one.
    if (wizard->IsMinMaxUsed() && (entry < wizard->GetChainageMin()->GetChainage().GetDbl() ||
                                   entry > wizard->GetChainageMax()->GetChainage().GetDbl())) {
        (void)ShowDistanceMessage(6605, 418, wizard->GetChainageMin()->GetChainage().GetDbl(),
                                  wizard->GetChainageMax()->GetChainage().GetDbl(), 2);
    }
    model->SetChainage(SV_DEF_CHAINAGE, ChainageC(entry));
    // The old start chainage belongs to the previous entry. It is set again once the check reports
    // the new chainage as usable.
    model->InitValue(SV_START_CHAINAGE);
    // Comes last, so that whoever reacts finds the new chainage in the model.
    GetSubject()->Notify(EV_DEF_CHAINAGE_ENTERED, 0);
}

void DefStaComboLineC::OnProjectConfigModelChanged(unsigned short event, unsigned long param)
{
    if (event == EV_CHAIN_FORMAT_CHANGED) {
        SetChainFormat(static_cast<long>(param));
    }
}

void DefStaComboLineC::OnMeasControllerEvent(unsigned short event, unsigned long param)
{
    if (event != EV_DEF_CHAINAGE_CHECKED) {
        return;
    }
    (void)SetFocus(); // a line that cannot take the focus still shows the result
    SetoutModelC* model = GetSetoutModel();
    if (model == nullptr) {
        return;
    }
    // No section: back to the last good chainage, without a message. Usable: complete the chainage
    // and calculate the point. Any other result: back to the last good one, with the layer's range
    // shown.
    if (param == CC_NO_SECTION) {
        ShowChainage(SV_LAST_DEF_CHAINAGE);
    } else if (param == CC_USABLE) {
        const LayerC* layer = ConfigContainerC::Instance()->GetActiveLayer();
        if (layer == nullptr) {
            return;
        }
        // Works on a copy, so the result has to be written back. This must happen before
        // CheckDefinedChainage, which reads the chainage from the model.
        ChainageC chainage = model->GetChainage(SV_DEF_CHAINAGE);
        (void)layer->GetDistance(chainage, nullptr); // a chainage off the layer keeps its distance invalid
        model->SetChainage(SV_DEF_CHAINAGE, chainage);
        model->SetChainage(SV_START_CHAINAGE, chainage);
        CheckDefinedChainage(EV_DEF_CHAINAGE_CHECKED);
    } else {
        ShowChainage(SV_LAST_DEF_CHAINAGE);
        showLayerRangeMessage();
    }
    model->GetSubject()->Notify(EV_DEF_CHAINAGE_SET, 0);
}

void DefStaComboLineC::OnRoadModelEvent(unsigned short event, unsigned long)
{
    // Offset and height difference shift the defined point, so a new value of either calls for a
    // new calculation at the same chainage.
    if (event == SV_STAKE_OFFSET || event == SV_STAKE_HDIFF) {
        CheckDefinedChainage(event);
    }
}

void DefStaComboLineC::CheckDefinedChainage(unsigned short event)
{
    SetoutModelC* model = ConfigContainerC::Instance()->GetActiveSetoutModel();
    SetoutMethodI* method = ConfigContainerC::Instance()->GetActiveSetoutMethod();
    if (model == nullptr || !model->GetChainage(SV_DEF_CHAINAGE).IsChainageValid() || method == nullptr ||
        (event != SV_STAKE_OFFSET && event != SV_STAKE_HDIFF && event != EV_DEF_CHAINAGE_CHECKED)) {
        return;
    }
    // The method works out the defined point from the chainage in the model; the code decides
    // whether the chainage is kept or replaced in the line.
    const long code = method->SetDefCoordsToDefChainage();
    if (code == SR_OK) {
        const ObjectWizardModelC* wizard = ConfigContainerC::Instance()->GetActiveObjectWizardModel();
        if (wizard == nullptr) {
            return;
        }
        // The last good chainage is updated only after a successful calculation, which is what
        // makes it fit to fall back on.
        model->SetChainage(SV_LAST_DEF_CHAINAGE, model->GetChainage(SV_DEF_CHAINAGE));
        if (!model->GetDouble(SV_DESIGN_H).IsValid() &&
            ConfigContainerC::Instance()->GetActiveSetoutType() == ST_STAKE_STRINGLINE && wizard->GetStakeMode() == 0) {
            (void)ShowMessage(6611, 542, 2);
        }
        // A repeat of the set-out calculation makes sense only once there is a measured height to
        // compare with.
        if (model->GetDouble(SV_MEAS_H).IsValid()) {
            method->OnRoadModelChanged(5005, 0);
        }
        return;
    }
    // Code 13 has its own message, the codes of keepsLast have none, and the rest show the layer
    // range. All of them end with the last good chainage in the line.
    if (code == CALC_CORRIDOR_CHECK) {
        (void)ShowMessage(6604, 437, 2);
    } else if (!keepsLast(code)) {
        showLayerRangeMessage();
    }
    ShowChainage(SV_LAST_DEF_CHAINAGE);
}

DefStaIncComboLineC::DefStaIncComboLineC() : RoadComboLineC(IC_Distance)
{
    SetTextTok(6, ROADS_TEXT_APP);
    AttachInputObserver(GetSubject());
}

void DefStaIncComboLineC::OnInputChanged(unsigned short event, unsigned long)
{
    SetoutModelC* model = ConfigContainerC::Instance()->GetActiveSetoutModel();
    if (event != EV_CHANGED || model == nullptr) {
        return;
    }
    const GUI::EditValueCtrlC* input = GetValueInputCtrl();
    const bool emptied = input != nullptr && input->IsEmpty();
    // An entered 0 is stored as a value and so stays distinct from an emptied line.
    model->SetDouble(SV_CHAINAGE_INC, emptied ? DoubleC() : DoubleC(GetEnteredValue(), true)); // emptied: no increment
    // A changed increment puts the start back to the defined chainage.
    model->SetChainage(SV_START_CHAINAGE, model->GetChainage(SV_DEF_CHAINAGE));
}

DefStaOutComboLineC::DefStaOutComboLineC() : ChainageOutComboLineC(5, EV_DEF_CHAINAGE_SET)
{
    // Fills the line at once, without waiting for the next event. In a constructor the call
    // reaches this class's own version.
    OnSetoutModelChanged(EV_DEF_CHAINAGE_SET, 0);
}

void DefStaOutComboLineC::OnSetoutModelChanged(unsigned short event, unsigned long)
{
    const SetoutModelC* model = ConfigContainerC::Instance()->GetActiveSetoutModel();
    if ((event == EV_DEF_CHAINAGE_SET || event == EV_SETOUT_VALUES_CHANGED) && model != nullptr) {
        SetDistanceValue(model->GetChainage(SV_DEF_CHAINAGE).GetChainage());
    }
}

ActTypCtlComboLineC::ActTypCtlComboLineC() : RoadComboLineC(IC_String)
{
    SetTextTok(46, ROADS_TEXT_APP);
    (void)SetCtrlState(CS_FocusUnable); // a valid state: never refused
    SetEmptyAllowed(true);
    GetInputCtrl()->SetEmpty();
}

void ActTypCtlComboLineC::OnSetoutModelChanged(unsigned short event, unsigned long)
{
    const SetoutModelC* model = GetSetoutModel();
    GUI::EditStringCtrlC* input = GetStringInputCtrl();
    // Reacts to the element type itself and to the general change event, since a reset of several
    // values may send only the latter.
    if ((event != SV_CTL_ELEMENT_TYPE && event != EV_SETOUT_VALUES_CHANGED) || model == nullptr || input == nullptr) {
        return;
    }
    StringC text;
    LoadElementTypeText(model->GetShort(SV_CTL_ELEMENT_TYPE).GetSht(), text);
    input->SetValueStr(text);
    GUI::DesktopC::Instance()->Invalidate();
}

namespace {

// Picks the caption when the line is built, for example 565 in a check set-out and 14 in a
// stake-out. A later change of mode does not alter an existing line.
unsigned short stakeOffsetCaption(unsigned short check, unsigned short stake)
{
    return ConfigContainerC::Instance()->IsCheckSetoutActive() ? check : stake;
}

// Has the active method calculate again with the new offset or height difference; without a method
// nothing happens.
void recomputeForStakeOffset()
{
    if (SetoutMethodI* method = ConfigContainerC::Instance()->GetActiveSetoutMethod()) {
        method->OnRoadModelChanged(5005, 0);
    }
}

} // namespace

DefHosStkRefComboLineC::DefHosStkRefComboLineC()
    : DistanceInComboLineC(stakeOffsetCaption(565, 14), SV_STAKE_OFFSET)
{
}

void DefHosStkRefComboLineC::OnInputChanged(unsigned short event, unsigned long param)
{
    if (event != EV_CHANGED) {
        return;
    }
    // The base class handles the entry first; the warnings and the new calculation follow.
    DistanceInComboLineC::OnInputChanged(event, param);
    const long type = ConfigContainerC::Instance()->GetActiveSetoutType();
    const ObjectWizardModelC* wizard = ConfigContainerC::Instance()->GetActiveObjectWizardModel();
    if (wizard != nullptr && wizard->IsZigZagUsed()) {
        const double entry = GetEnteredValue();
        if (type == ST_STAKE_STRINGLINE && entry < 0.0) {
            (void)ShowMessage(6624, 574, 2);
        } else if ((type == ST_STAKE_XSLOPE || type == ST_STAKE_CROWN) && wizard->GetRefHingeLine() != 0 &&
                   entry < 0.0) {
            (void)ShowMessage(6619, 558, 2);
        } else if ((type == ST_STAKE_XSLOPE || type == ST_STAKE_CROWN) && wizard->GetRefHingeLine() == 0 &&
                   entry > 0.0) {
            (void)ShowMessage(6618, 557, 2);
        }
    }
    recomputeForStakeOffset();
}

DefVosStkRefComboLineC::DefVosStkRefComboLineC()
    : DistanceInComboLineC(stakeOffsetCaption(566, 15), SV_STAKE_HDIFF)
{
}

// Works like the offset line, but a height difference may have either sign, so there is no zigzag
// warning.
void DefVosStkRefComboLineC::OnInputChanged(unsigned short event, unsigned long param)
{
    if (event != EV_CHANGED) {
        return;
    }
    DistanceInComboLineC::OnInputChanged(event, param);
    recomputeForStakeOffset();
}

} // namespace WYM
