#pragma once
// The first screen of an application: the job the application measures
// into, a second (data) job it works from, and the configuration set it
// runs with. CONT (F1) takes them over and closes the panel with
// EC_KEY_CONT; the application then opens its own screens.
//
// Decisions of this stand-in (the callers leave them to the framework):
// - ModifyConfig(off, on): the panel's configuration items are bits; those
//   of `off` are switched off, then those of `on` switched on (so
//   ModifyConfig(item, 0) switches an item off and ModifyConfig(0, item)
//   on). Items: CI_DATA_JOB the data-job line, CI_COORD_SYSTEM,
//   CI_CODES, CI_DTM_JOB; all are on at first. The items are read when
//   the panel's page is made (its first activation). Only the data-job
//   line is a line of this page yet: the others, and any other bit, are
//   kept and answered by IsConfigOn but show nothing.
// - Lines: measurement job (widget W_MEAS_JOB), data job (W_DATA_JOB), an
//   empty line, configuration set (W_CONFIG_SET, a ConfigSetComboBoxCtrlC).
//   The job lines offer the jobs of kind 0 on the device of the system's
//   measurement (data) job and first stand on the system's job of that
//   usage; the data-job line stands on the stake-out job last used when
//   one was given (its job name).
// - Activate (virtual, so that a derived panel adds its own checks and
//   take-overs around it): a measurement job must be chosen (framework
//   message 66 naming the line otherwise) and becomes the system's
//   measurement job; a shown data-job line's job becomes the system's data
//   job and the stake-out job last used; the chosen configuration set
//   becomes the active user set. The first that fails shows why (66, 7848
//   a job that cannot be opened, 7849 a set that cannot be activated),
//   puts the focus on its line and answers false; what was taken before it
//   stays taken.
// - F1 (CONT) closes the panel with EC_KEY_CONT when Activate agrees;
//   otherwise the panel stays. A derived panel that runs this F1 and then
//   its own Activate and Close meets a panel closed already: its Close
//   answers false (the toolkit closes a child once).
// - AddConfigPanelController: the application's configuration screen
//   becomes child CONFIG_PANEL_ID, opened by F2 (CONF) with the panel's
//   keys and those above it held off the bar; when it closes, with any
//   code, the panel shows its page again and keeps the child for the next
//   F2. Without one the key is not offered.
// - The constructors take the text application of the application (or of
//   the parent controller); the factory's panel, made without either, has
//   text application 0 until SetTxtApplicationId.
// - GetMeasJobDbInfo and GetStakeoutJobDbInfo answer what the lines show
//   while the page exists (a configuration screen opened from the panel
//   reads them), else the system's measurement job and the stake-out job
//   last used (its job name).
// - SetStartFocus(widget) puts the focus on that line whenever the panel
//   is activated again.
// - The page is made by CreatePage on the first activation; a derived panel
//   that shows more lines makes its own page (derived from
//   BeginPanelDialogC) there.
#include "Api/ODM_DbDatabaseInfo.h"
#include "appframe/ABL_AppSystemInfo.h"
#include "uikit/GUI_AppBase.h"
#include "utilkit/String.h"

namespace ABL {

class BeginPanelDialogC;

class BeginPanelControllerC : public GUI::ControllerC {
public:
    enum ConfigItemT : unsigned long { CI_DATA_JOB = 1, CI_COORD_SYSTEM = 2, CI_CODES = 4, CI_DTM_JOB = 8 };
    static constexpr long DLG_MAIN = 0;
    static constexpr long CONFIG_PANEL_ID = 1;

    BeginPanelControllerC();
    explicit BeginPanelControllerC(GUI::ApplicationC* application);
    explicit BeginPanelControllerC(GUI::ControllerC* parent);

    void ModifyConfig(unsigned long off, unsigned long on);
    [[nodiscard]] bool IsConfigOn(unsigned long item) const { return (m_items & item) == item; }
    // False for null or when a configuration screen was added before.
    bool AddConfigPanelController(GUI::ControllerC* controller);

    void SetStakeoutJobLastUsed(const StringC& jobName) { m_stakeoutJobLastUsed = jobName; }
    [[nodiscard]] const StringC& GetStakeoutJobLastUsed() const { return m_stakeoutJobLastUsed; }
    void SetDtmJobLastUsed(const StringC& jobName) { m_dtmJobLastUsed = jobName; }
    [[nodiscard]] const StringC& GetDtmJobLastUsed() const { return m_dtmJobLastUsed; }
    [[nodiscard]] ODM::DbDatabaseInfoC GetMeasJobDbInfo() const;
    [[nodiscard]] ODM::DbDatabaseInfoC GetStakeoutJobDbInfo() const;
    void SetStartFocus(long widgetId) { m_startFocus = widgetId; }

    [[nodiscard]] virtual bool Activate();

    void OnControllerActivated() override;
    void OnActiveControllerClosed(long id, long code) override;
    void OnF1Pressed() override;
    void OnF2Pressed() override;

protected:
    // The panel's page, with the lines as BeginPanelDialogC takes them.
    virtual BeginPanelDialogC* CreatePage(const ODM::DbDatabaseInfoC& measJob, bool withDataJob,
                                          const ODM::DbDatabaseInfoC& dataJob);

private:
    BeginPanelDialogC* Page() const;
    using eDevicesT = AppSystemInfoC::eDevicesT;
    // Makes the line's job the system's job of its usage, or refuses.
    bool takeJob(BeginPanelDialogC& page, long widgetId, const ODM::DbDatabaseInfoC& job,
                 bool (AppSystemInfoC::*activate)(const ODM::DbDatabaseInfoC&, eDevicesT), eDevicesT device);
    // Shows `message`, puts the focus on the line and answers false.
    bool refuse(BeginPanelDialogC& page, long widgetId, unsigned long message, const StringC& insert);

    unsigned long m_items = CI_DATA_JOB | CI_COORD_SYSTEM | CI_CODES | CI_DTM_JOB;
    StringC m_stakeoutJobLastUsed;
    StringC m_dtmJobLastUsed;
    long m_startFocus = -1;
};

} // namespace ABL
