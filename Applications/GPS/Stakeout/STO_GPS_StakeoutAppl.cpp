#include "STO_GPS_StakeoutAppl.h"

#include "STO_GPS_ConfigController.h"
#include "STO_GPS_StakeoutController.h"

#include "GBL_BeginPanel.h"
#include "GBL_Measurement.h"
#include "appframe/ABL_MsgDef.h"
#include "appframe/ABL_ShowMessage.h"
#include "appframe/ABL_SystemState.h"

namespace STO::GPS {

bool StakeoutExecTesterC::CanExecute()
{
    if (ABL::SystemStateC::Instance()->ShowBeginPanel(nullptr) || !GBL::MeasurementC::IsReference()) {
        return ABL::DefaultExecuteTesterC::CanExecute();
    }
    if (!MessagesDisabled()) {
        (void)ABL::ShowMessage(ABL::MsgDefC(MSG_REFERENCE_RECEIVER, 0)); // a notice: no answer to take
    }
    return false;
}

StakeoutApplC::StakeoutApplC()
{
    (void)LoadApplArchive(ARCHIVE_PART); // always true: a missing section gives empty names
    CreateControllers();
}

StakeoutApplC::~StakeoutApplC()
{
    if (IsChanged()) {
        // Closing goes on whatever the store answers: the names are only a
        // convenience for the next start.
        (void)StoreApplArchive(ARCHIVE_PART);
    }
}

void StakeoutApplC::OnActiveControllerClosed(long id, long result)
{
    if (id == BEGIN_PANEL_ID && result == GUI::EC_KEY_CONT && GBL::MeasurementC::IsReference()) {
        (void)ABL::ShowMessage(ABL::MsgDefC(MSG_CONTINUE_ON_REFERENCE, 0)); // a notice: no answer to take
        (void)SetActiveController(BEGIN_PANEL_ID, true); // the panel stays in its slot
        if (auto* panel = dynamic_cast<GBL::GPSBeginPanelControllerC*>(GetController(BEGIN_PANEL_ID))) {
            panel->SetStartFocus(BEGIN_PANEL_FOCUS_LINE);
        }
        return;
    }
    STO::StakeoutApplC::OnActiveControllerClosed(id, result);
}

void StakeoutApplC::OnPreviousAppClosed(long /*code*/)
{
    if (auto* stakeout = dynamic_cast<StakeoutControllerC*>(GetController(STAKEOUT_ID))) {
        (void)stakeout->RetrieveKnownPoint(); // a point it cannot find falls back to north
        (void)stakeout->RetrieveLastPoint(false); // a job without points leaves the last one as it was
    }
}

GUI::ControllerC* StakeoutApplC::CreateBeginPanelController()
{
    return new GBL::GPSBeginPanelControllerC(this);
}

GUI::ControllerC* StakeoutApplC::CreateConfigController()
{
    return new ConfigControllerC(nullptr, true); // before the stake-out: with its defaults
}

GUI::ControllerC* StakeoutApplC::CreateStakeoutController()
{
    return new StakeoutControllerC(this, dynamic_cast<ConfigModelC*>(GetConfigModel()), nullptr, true, true, true);
}

} // namespace STO::GPS
