/*
 * Runs the determination as a chain of panels that all work on one model, created with the
 * application. Run puts up the begin panel; from then on each closing panel reaches
 * OnActiveControllerClosed, which works out the successor from the panel, the way it was closed,
 * the procedure and the system's kind, and has openPanel build it. The new panel is opened before
 * the old one is destroyed, so there is something to return to if opening fails. A separate tester
 * decides beforehand whether the application may start at all.
 */
#include "DET_DetCrdSysApplication.h"

#include "DET_BeginPanel.h"
#include "DET_CheckResidPanel.h"
#include "DET_CommonPntPanel.h"
#include "DET_ConfigPanelController.h"
#include "DET_CrdSysPanel.h"
#include "DET_Kinds.h"
#include "DET_MatchPntTablePanel.h"
#include "DET_ParameterPanel.h"
#include "DET_RotationPanel.h"
#include "DET_ScalePanel.h"
#include "DET_StorePanel.h"
#include "DET_Texts.h"
#include "DET_TrafoTypePanel.h"

#include "appframe/ABL_CommandListing.h"
#include "appframe/ABL_MsgDef.h"
#include "appframe/ABL_ShowMessage.h"
#include "uikit/GUI_AppMgnt.h"

#include <memory>

namespace DET {

// The configuration goes into the model, which takes its own reference to it. The panels are later
// handed this same model through GetDetModel.
DetCrdSysApplicationC::DetCrdSysApplicationC()
{
    SetTxtApplicationId(TXT::APP);
    SetApplicationNumber(APPLICATION_NUMBER);
    auto* config = new ConfigModelC;
    (void)SetModel(new DetCrdSysModelC(config)); // a plain holder takes any model
    SetCaptionTok(CAPTION_DETERMINE);
}

DetCrdSysApplicationC::~DetCrdSysApplicationC() = default;

void DetCrdSysApplicationC::Run(bool show)
{
    auto* begin = new BeginPanelControllerC(GetTxtApplicationId(), GetDetModel());
    // A refused controller still belongs to the caller and has to be deleted here.
    if (!AddController(PANEL_BEGIN, begin, true)) {
        delete begin;
    } else {
        (void)SetActiveController(PANEL_BEGIN, true); // added just above
    }
    {
        // Built for the run: its construction loads the stored settings.
        const ConfigPanelControllerC settings(nullptr, GetTxtApplicationId(), GetDetModel()->GetConfigModel());
    }
    GUI::ApplicationC::Run(show);
}

// Builds a fresh panel over the shared model on each call, so what must survive a change of panel
// has to be in the model. An unknown id gives false before anything is added.
bool DetCrdSysApplicationC::openPanel(long id)
{
    DetCrdSysModelC* model = GetDetModel();
    const long text = GetTxtApplicationId();
    std::unique_ptr<GUI::ControllerC> panel;
    switch (id) {
    case PANEL_BEGIN: panel = std::make_unique<BeginPanelControllerC>(text, model); break;
    case PANEL_TRAFO_TYPE: panel = std::make_unique<TrafoTypePanelControllerC>(text, model); break;
    case PANEL_PARAMETER: panel = std::make_unique<ParameterPanelControllerC>(text, model); break;
    case PANEL_MATCH_TABLE: panel = std::make_unique<MatchPntTablePanelControllerC>(text, model); break;
    case PANEL_CHECK_RESID: panel = std::make_unique<CheckResidPanelControllerC>(text, model); break;
    case PANEL_STORE: panel = std::make_unique<StorePanelControllerC>(text, model); break;
    case PANEL_COMMON_POINT:
        panel = std::make_unique<CommonPntPanelControllerC>(static_cast<unsigned long>(text), model, nullptr);
        break;
    case PANEL_ROTATION:
        panel = std::make_unique<DetRotationPanelControllerC>(static_cast<unsigned long>(text), model);
        break;
    case PANEL_SCALE: panel = std::make_unique<DetScalePanelControllerC>(static_cast<unsigned long>(text), model); break;
    case PANEL_CRD_SYS: panel = std::make_unique<CrdSysPanelControllerC>(static_cast<unsigned long>(text), model); break;
    default: return false;
    }
    // If the application refuses the panel, the unique pointer still owns it and frees it on
    // return.
    if (!AddController(id, panel.get(), false)) {
        return false;
    }
    panel.release(); // the application owns it now
    return SetActiveController(id, true);
}

// `next` stays -1 when no panel is to follow, and `keep` tells whether the closed panel stays in
// its slot. A close that is neither quit, forward nor back opens nothing; the closed panel is then
// destroyed, except for the store and coordinate system panels, which are kept.
void DetCrdSysApplicationC::OnActiveControllerClosed(long id, long kind)
{
    // Quit ends the application from whichever panel it comes, so it is dealt with before the
    // panel matters.
    if (kind == GUI::EC_KEY_QUIT) {
        (void)Close(GUI::EC_KEY_QUIT, false);
        return;
    }
    const DetCrdSysModelC* model = GetDetModel();
    const int procedure = model->GetConfigModel()->GetProcedure();
    const bool forward = kind == GUI::EC_KEY_CONT;
    const bool back = kind == GUI::EC_KEY_BACK;
    long next = -1;
    bool keep = false;
    switch (id) {
    case PANEL_BEGIN:
        if (forward) {
            // An existing system skips the type and parameter panels only in procedure 0. With any
            // other procedure it goes to the type panel like a new one.
            next = model->IsExistingCrdSys() && procedure == 0 ? PANEL_MATCH_TABLE : PANEL_TRAFO_TYPE;
            SetCaptionTok(procedure == 0 ? CAPTION_DETERMINE : CAPTION_UPDATE);
        } else if (back) {
            (void)Close(GUI::EC_KEY_BACK, false);
            return;
        }
        break;
    case PANEL_TRAFO_TYPE: next = forward ? PANEL_PARAMETER : back ? PANEL_BEGIN : -1; break;
    case PANEL_PARAMETER:
        next = forward ? (procedure == 0 ? PANEL_MATCH_TABLE : PANEL_COMMON_POINT) : back ? PANEL_TRAFO_TYPE : -1;
        break;
    // Back leads to the parameter panel even if the begin panel came straight here: an existing
    // system goes 0 -> 10, but back 10 -> 2 -> 1 -> 0.
    case PANEL_MATCH_TABLE: next = forward ? PANEL_CHECK_RESID : back ? PANEL_PARAMETER : -1; break;
    case PANEL_CHECK_RESID: next = forward ? PANEL_STORE : back ? PANEL_MATCH_TABLE : -1; break;
    case PANEL_STORE:
    case PANEL_CRD_SYS:
        // These two end the chain. Forward closes the whole application and returns, leaving the
        // panel in its slot; only back clears `keep` so that the panel is destroyed below.
        keep = true;
        if (forward) {
            (void)Close(GUI::EC_KEY_CONT, false);
            return;
        }
        if (back) {
            // Back retraces the way in: a classic system came to panel 23 straight from the common
            // point, the others through rotation and scale.
            next = id == PANEL_STORE ? PANEL_CHECK_RESID
                                     : (model->GetKind() == KIND_CLASSIC ? PANEL_COMMON_POINT : PANEL_SCALE);
            // Must run before openPanel builds the scale panel and before this panel is destroyed,
            // since the determined scale is held in its dialog. For the store panel, and for the
            // strict form of a classic system, the casts give null and nothing is restored.
            if (auto* crdSys = dynamic_cast<CrdSysPanelControllerC*>(GetController(id))) {
                if (CrdSystemDialogC* plain = crdSys->GetPlainDialog()) {
                    plain->RestoreDeterminedScale(); // the scale panel shows what it determined
                }
            }
            keep = false;
        }
        break;
    case PANEL_COMMON_POINT:
        next = forward ? (model->GetKind() == KIND_CLASSIC ? PANEL_CRD_SYS : PANEL_ROTATION)
                       : back ? PANEL_PARAMETER : -1;
        break;
    case PANEL_ROTATION: next = forward ? PANEL_SCALE : back ? PANEL_COMMON_POINT : -1; break;
    case PANEL_SCALE: next = forward ? PANEL_CRD_SYS : back ? PANEL_ROTATION : -1; break;
    default: return;
    }
    if (next >= 0 && !openPanel(next)) {
        // A panel this build does not have: the closed one is shown again.
        (void)SetActiveController(id, true);
        return;
    }
    if (!keep) {
        (void)DestroyController(id); // the closed panel is in its slot
    }
}

// The default tester is asked only when no blocking command runs. Otherwise the start is refused
// in any case, and disabling messages suppresses just the notice, not the refusal.
bool DetCrdSysExecTesterC::CanExecute()
{
    if (GUI::AppMgntC::Instance()->GetNumberOfRunningCmdTypes(BLOCKING_COMMAND_TYPES,
                                                              ABL::CommandListingC::Instance()) == 0) {
        return ABL::DefaultExecuteTesterC::CanExecute();
    }
    if (!MessagesDisabled()) {
        (void)ABL::ShowMessage(ABL::MsgDefC(MSG_BLOCKED, 0));
    }
    return false;
}

} // namespace DET
