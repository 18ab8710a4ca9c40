/*
 * Decides whether the GNSS reference line application may start and supplies the controllers for
 * its steps. The survey, offset, grid and stake-out steps need a reference and yield null without
 * one; CreateDefinitionController is where the reference comes from, so it has to run before them.
 * The offset, grid and stake-out steps work on one stake-out model, which GetStakeoutModel makes
 * on first demand. The application keeps its own count on that model until the destructor.
 */
#include "REF_GPS_RefLineAppl.h"

#include "REF_GPS_ConfigController.h"
#include "REF_GPS_ConfigModel.h"
#include "REF_GPS_StakeoutController.h"
#include "REF_GPS_StakeoutModel.h"
#include "REF_GPS_SurveyController.h"

#include "REF_DefRefTabController.h"
#include "REF_GridDefinition.h"
#include "REF_StakeOffset.h"

#include "GBL_BeginPanel.h"
#include "GBL_Measurement.h"
#include "appframe/ABL_MsgDef.h"
#include "appframe/ABL_ShowMessage.h"
#include "appframe/ABL_SystemState.h"

namespace REF::GPS {

bool RefLineExecTesterC::CanExecute()
{
    // The refusal below needs both conditions: no begin panel to show and a reference receiver. If
    // a panel will show, the default test decides, and the receiver is checked when the panel is
    // closed with CONT.
    if (ABL::SystemStateC::Instance()->ShowBeginPanel(nullptr) || !GBL::MeasurementC::IsReference()) {
        return ABL::DefaultExecuteTesterC::CanExecute();
    }
    // Disabled messages only silence the notice; the answer is still no.
    if (!MessagesDisabled()) {
        (void)ABL::ShowMessage(ABL::MsgDefC(MSG_REFERENCE_RECEIVER, 0)); // a notice: no answer to take
    }
    return false;
}

void RefLineApplC::OnActiveControllerClosed(long id, long code)
{
    // Only CONT is held back. Closing the panel with another code goes to the base class, so the
    // user can still leave on a reference receiver.
    if (id == STEP_BEGIN_PANEL && code == GUI::EC_KEY_CONT && GBL::MeasurementC::IsReference()) {
        (void)ABL::ShowMessage(ABL::MsgDefC(MSG_CONTINUE_ON_REFERENCE, 0)); // a notice: no answer to take
        (void)ActivateController(STEP_BEGIN_PANEL, true); // the panel stays in its slot
        if (auto* panel = dynamic_cast<GBL::GPSBeginPanelControllerC*>(GetController(STEP_BEGIN_PANEL))) {
            panel->SetStartFocus(BEGIN_PANEL_FOCUS_LINE);
        }
        return;
    }
    REF::RefLineApplC::OnActiveControllerClosed(id, code);
}

GUI::ControllerC* RefLineApplC::CreateConfigController(REF::ConfigModelC* configuration, bool withDefaults)
{
    // A null configuration, or one without the GNSS part, becomes null in the cast, and the
    // controller then makes a model of its own.
    return new ConfigControllerC(dynamic_cast<ConfigModelC*>(configuration), withDefaults);
}

GUI::ControllerC* RefLineApplC::CreateBeginPanelController()
{
    return new GBL::GPSBeginPanelControllerC(this);
}

RefLineApplC::~RefLineApplC()
{
    if (m_stakeoutModel != nullptr) {
        (void)m_stakeoutModel->Release(); // the steps that hold it still keep it
    }
}

void RefLineApplC::OnPreviousAppClosed(long /*code*/)
{
    if (auto* stakeout = dynamic_cast<StakeoutControllerC*>(GetController(STEP_STAKEOUT))) {
        (void)stakeout->RetrieveKnownPoint(); // a point it cannot find falls back to north
        (void)stakeout->RetrieveLastPoint(false); // a job without points leaves the last one as it was
    }
}

StakeoutModelC* RefLineApplC::GetStakeoutModel()
{
    RefLineModelC* reference = GetRefLineModel();
    // Without a reference nothing is stored, so a later call can still make the model. AddRef
    // takes the count that the destructor releases.
    if (m_stakeoutModel == nullptr && reference != nullptr) {
        m_stakeoutModel = new StakeoutModelC(reference);
        m_stakeoutModel->AddRef();
    }
    return m_stakeoutModel;
}

GUI::ControllerC* RefLineApplC::CreateSurveyController()
{
    RefLineModelC* reference = GetRefLineModel();
    return reference != nullptr ? new SurveyControllerC(this, reference) : nullptr;
}

GUI::ControllerC* RefLineApplC::CreateStakeOffsetController()
{
    StakeoutModelC* model = GetStakeoutModel();
    return model != nullptr ? new REF::StakeOffsetControllerC(this, model) : nullptr;
}

GUI::ControllerC* RefLineApplC::CreateGridDefinitionController()
{
    StakeoutModelC* model = GetStakeoutModel();
    return model != nullptr ? new REF::DefGridControllerC(this, model) : nullptr;
}

GUI::ControllerC* RefLineApplC::CreateStakeoutController()
{
    StakeoutModelC* model = GetStakeoutModel();
    RefLineModelC* reference = GetRefLineModel();
    // The reference hands out its settings as the reference line part only; the cast reaches the
    // whole GNSS settings model and gives null for any other kind.
    auto* configuration = reference != nullptr ? dynamic_cast<ConfigModelC*>(reference->GetConfiguration()) : nullptr;
    if (model == nullptr || configuration == nullptr) {
        return nullptr;
    }
    return new StakeoutControllerC(this, reference, configuration, model);
}

GUI::ControllerC* RefLineApplC::CreateDefinitionController()
{
    auto* configuration = dynamic_cast<ConfigModelC*>(GetConfigModel());
    if (configuration == nullptr) {
        // A model made here has no holder yet. The count taken next keeps it alive until the
        // definition has had the chance to take its own.
        configuration = new ConfigModelC;
    }
    configuration->AddRef(); // held while the screen is made
    auto* definition = new DefRefTabControllerC(this, GetRefLineModel(), configuration);
    (void)configuration->Release(); // the reference holds it now
    // A reference that already exists was passed to the definition and stays the application's, so
    // making this step again does not replace it.
    if (GetRefLineModel() == nullptr) {
        (void)SetModel(definition->GetModel()); // the new reference becomes the application's
    }
    return definition;
}

} // namespace REF::GPS
