/*
 * Leads the user from the begin panel in slot 0 to the stake-out controller in slot 1 and back, or
 * starts straight in slot 1 when no panel is shown. CreateControllers picks the start, and
 * OnActiveControllerClosed makes each later switch from the id and result of the controller that
 * closed. The two remembered job names go from the archive into the members and on to the panel,
 * so they must be loaded before CreateControllers runs. When the application closes, they are
 * taken back from the panel, and m_changed records whether either differs.
 */
#include "STO_StakeoutAppl.h"

#include "STO_StakeoutController.h"
#include "STO_StakeoutModel.h"

#include "Cpi/CPI_Archive.h"
#include "appframe/ABL_ConfigSetRecord.h"
#include "appframe/ABL_BeginPanelController.h"
#include "appframe/ABL_JobHelper.h"
#include "appframe/ABL_SystemState.h"
#include "utilkit/UTL_LogManagement.h"

namespace STO {

namespace {

// Archive strings are read into a buffer of the archive's limit (512 bytes).
StringC readWide(CPI::ArchiveC& archive)
{
    // The zero fill makes a read that puts nothing into the buffer come out as an empty name.
    char16_t text[256] = {};
    archive >> text;
    return StringC(text);
}

} // namespace

StakeoutApplC::StakeoutApplC()
{
    SetTxtApplicationId(APPLICATION_NUMBER);
    SetApplicationNumber(APPLICATION_NUMBER);
    SetCaptionTok(CAPTION_TOKEN);
}

bool StakeoutApplC::LoadApplArchive(unsigned long part)
{
    // Cleared before the archive is opened, so that both early returns leave no name from an
    // earlier load.
    m_stakeoutJobLastUsed = StringC();
    m_dtmJobLastUsed = StringC();
    CPI::ConfigSetArchiveC archive(APPLICATION_NUMBER, part);
    if (!ABL::LoadArchive(archive, "Stake-out jobs")) {
        return true;
    }
    unsigned long version = 0;
    if (!archive.GetVersionNumber(&version) || version != ARCHIVE_VERSION) {
        // Another layout: its values are not the two names in this order.
        UTL::LogManagementC::Log(__FILE__, __LINE__, UTL::LogManagementC::LEVEL_ASSERT,
                                 "Stake-out archive (%ld, %lu) of version %lu not read: only version %lu is known\n",
                                 APPLICATION_NUMBER, part, version, ARCHIVE_VERSION);
        return true;
    }
    // The order must match StoreApplArchive, stake-out job first: the archive holds two plain
    // strings, and a swap would exchange the jobs without an error.
    m_stakeoutJobLastUsed = readWide(archive);
    m_dtmJobLastUsed = readWide(archive);
    return true;
}

bool StakeoutApplC::StoreApplArchive(unsigned long part)
{
    CPI::ConfigSetArchiveC archive(APPLICATION_NUMBER, part);
    // The version goes in ahead of the names because LoadApplArchive checks it before it reads
    // them.
    if (!archive.SetVersionNumber(ARCHIVE_VERSION)) {
        return false;
    }
    archive << m_stakeoutJobLastUsed.c_str() << m_dtmJobLastUsed.c_str();
    return archive.Store();
}

void StakeoutApplC::CreateControllers()
{
    if (!ABL::SystemStateC::Instance()->ShowBeginPanel(this)) {
        if (addStakeoutController()) {
            // The job is handed over before the activation, so the stake-out model already names
            // its data job when the controller starts.
            handOverMeasurementJob();
            (void)SetActiveController(STAKEOUT_ID, true); // a shown chain cannot refuse its own child
        }
        return;
    }
    GUI::ControllerC* panelController = CreateBeginPanelController();
    auto* panel = dynamic_cast<ABL::BeginPanelControllerC*>(panelController);
    if (panel == nullptr) {
        // Nobody owns the controller yet, so one of another type is deleted here; for null the
        // delete does nothing.
        delete panelController;
        return;
    }
    panel->SetTxtApplicationId(APPLICATION_NUMBER);
    panel->SetTitleTok(APPLICATION_NUMBER, BEGIN_PANEL_TITLE_TOKEN);
    panel->ModifyConfig(ABL::BeginPanelControllerC::CI_COORD_SYSTEM, 0);
    panel->ModifyConfig(ABL::BeginPanelControllerC::CI_DTM_JOB, 0);
    panel->ModifyConfig(ABL::BeginPanelControllerC::CI_CODES, 0);
    if (!m_stakeoutJobLastUsed.IsEmpty()) {
        panel->SetStakeoutJobLastUsed(m_stakeoutJobLastUsed);
    }
    if (!m_dtmJobLastUsed.IsEmpty()) {
        panel->SetDtmJobLastUsed(m_dtmJobLastUsed);
    }
    // The panel owns the configuration controller once it accepts it. A refused one is deleted and
    // set to null, so that the model lookup at the end does not touch a deleted object.
    GUI::ControllerC* config = CreateConfigController();
    if (config != nullptr && !panel->AddConfigPanelController(config)) {
        delete config;
        config = nullptr;
    }
    if (!AddController(BEGIN_PANEL_ID, panel, true)) {
        delete panel;
        return;
    }
    m_configModel = config != nullptr ? dynamic_cast<ConfigModelC*>(config->GetModel()) : nullptr;
}

bool StakeoutApplC::addStakeoutController()
{
    GUI::ControllerC* controller = CreateStakeoutController();
    if (controller == nullptr) {
        return false;
    }
    // Ownership passes with a successful add; after a refusal the controller is still ours to
    // delete.
    if (!AddController(STAKEOUT_ID, controller, false)) {
        delete controller;
        return false;
    }
    return true;
}

void StakeoutApplC::handOverMeasurementJob()
{
    auto* stakeout = dynamic_cast<StakeoutControllerC*>(GetController(STAKEOUT_ID));
    if (stakeout == nullptr || stakeout->GetModel() == nullptr) {
        return;
    }
    // The measurement job serves as the data job too.
    ABL::JobHelperC job;
    // The job helper lives just for this function, so the model gets the job's name and device
    // instead of the helper.
    if (job.Open(1) != nullptr) {
        stakeout->GetModel()->SetString(HandOver::DATA_JOB, StringC(job.GetDatabaseInfo().GetJobName()));
        stakeout->GetModel()->SetValue(HandOver::DATA_DEVICE, static_cast<long>(job.GetDatabaseDevice()));
    }
}

// Continue on the panel leads to stake-out, Back from stake-out leads to the panel, and other
// results close the application. Back on the panel itself fails both tests and ends in the last
// Close.
void StakeoutApplC::OnActiveControllerClosed(long id, long result)
{
    if (id == BEGIN_PANEL_ID && result == GUI::EC_KEY_CONT) {
        if (GetController(STAKEOUT_ID) == nullptr && !addStakeoutController()) {
            return;
        }
        (void)SetActiveController(STAKEOUT_ID, true); // added just above or kept from before
        return;
    }
    // The stake-out controller is destroyed on the way back, so the next Continue builds a new one
    // for the jobs then chosen.
    if (id != BEGIN_PANEL_ID && result == GUI::EC_KEY_BACK) {
        (void)DestroyController(STAKEOUT_ID); // absent only when it was never made
        if (GetController(BEGIN_PANEL_ID) != nullptr) {
            (void)SetActiveController(BEGIN_PANEL_ID, true); // the panel stays in its slot
        } else {
            (void)Close(result, false); // an application closes unasked
        }
        return;
    }
    (void)Close(result, false); // an application closes unasked
}

void StakeoutApplC::OnApplicationClosed(long /*result*/)
{
    const auto* panel = dynamic_cast<const ABL::BeginPanelControllerC*>(GetController(BEGIN_PANEL_ID));
    if (panel == nullptr) {
        return;
    }
    // Compared before it is taken, so that m_changed stays false when the panel returns the names
    // it was given.
    if (panel->GetStakeoutJobLastUsed() != m_stakeoutJobLastUsed) {
        m_stakeoutJobLastUsed = panel->GetStakeoutJobLastUsed();
        m_changed = true;
    }
    if (panel->GetDtmJobLastUsed() != m_dtmJobLastUsed) {
        m_dtmJobLastUsed = panel->GetDtmJobLastUsed();
        m_changed = true;
    }
}

} // namespace STO
