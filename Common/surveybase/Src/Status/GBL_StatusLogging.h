#pragma once
// The logging status screen (command 406, the desktop's logging icon): what
// the receiver records. A general page (raw data logged or not, static or
// moving, the interval's and the running observation counts, the points of
// the measurement job), a page of the first enabled ring buffer, and, on a
// rover, the logging rate the reference reports. The screen renews every
// page five times a second and closes when the receiver changes between
// static and moving.
#include "obs/OBS_Command.h"
#include "obs/OBS_Observer.h"
#include "uikit/GUI_AppBase.h"
#include "uikit/GUI_ComboLine.h"
#include "uikit/GUI_Dialog.h"
#include "uikit/GUI_Model.h"
#include "uikit/GUI_TabbedDialog.h"
#include "uikit/GUI_Timer.h"

namespace GBL {

class StatusLoggingGeneralDlgC : public GUI::StandardDialogC, public GUI::ModelHandlerC {
public:
    StatusLoggingGeneralDlgC();

    void RefreshControls() override;

    // The technical points of the measurement job: 0 without a job, -1 when
    // the job database failed while counting.
    static long CountJobPoints();

private:
    GUI::ComboLineCtrlC* m_logging;
    GUI::ComboLineCtrlC* m_mode;
    GUI::ComboLineCtrlC* m_intervalCount;
    GUI::ComboLineCtrlC* m_firstCount;
    GUI::ComboLineCtrlC* m_secondCount;
    GUI::ComboLineCtrlC* m_points;
};

class StatusLoggingRingBufferDlgC : public GUI::StandardDialogC, public GUI::ModelHandlerC {
public:
    explicit StatusLoggingRingBufferDlgC(int bufferNo);

    void RefreshControls() override;
    int GetBufferNo() const { return m_bufferNo; }

private:
    int m_bufferNo;
    GUI::ComboLineCtrlC* m_count;
    GUI::ComboLineCtrlC* m_mode;
    GUI::ComboLineCtrlC* m_rate;
    GUI::ComboLineCtrlC* m_first;
    GUI::ComboLineCtrlC* m_last;
};

class StatusLoggingReferenceDlgC : public GUI::StandardDialogC, public GUI::ModelHandlerC {
public:
    StatusLoggingReferenceDlgC();

    void RefreshControls() override;

private:
    GUI::ComboLineCtrlC* m_rate;
};

class StatusLoggingTabbedDlgC : public GUI::TabbedDialogC {
public:
    StatusLoggingTabbedDlgC();

    void RefreshControls() override;

    StatusLoggingGeneralDlgC* GetGeneralPage() const { return m_general; }
    // Null when absent.
    StatusLoggingRingBufferDlgC* GetRingBufferPage() const { return m_ringBuffer; }
    StatusLoggingReferenceDlgC* GetReferencePage() const { return m_reference; }

private:
    StatusLoggingGeneralDlgC* m_general = nullptr;
    StatusLoggingRingBufferDlgC* m_ringBuffer = nullptr;
    StatusLoggingReferenceDlgC* m_reference = nullptr;
};

class StatusLoggingControllerC : public OBS::CommandC, public GUI::ControllerC {
public:
    static constexpr long DIALOG_ID = 0;
    static constexpr long REFRESH_MS = 200;

    StatusLoggingControllerC();
    ~StatusLoggingControllerC() override;

    void OnInitController() override;
    void OnControllerActivated() override;
    void OnF1Pressed() override;
    void OnSHF6Pressed() override;

private:
    void OnRefreshDialog(unsigned short event, unsigned long param);
    void OnStateChange(unsigned short event, unsigned long param);

    GUI::TimerC m_timer;
    OBS::ObserverC m_refreshObserver;
    OBS::ObserverC m_stateObserver;
};

} // namespace GBL
