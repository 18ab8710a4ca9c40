#pragma once
// The auto-points page of the survey configuration (GBL_SurveyConfig.h):
// auto points on or off, the condition with one or two value lines that
// follow it, where points go, the automatic start, the CQ monitoring with
// its limit, and the beep.
//
// Value lines by condition (first, second): 0 the interval (a list of
// intervals; the model's time difference is the interval id times 10 ms),
// 1 the distance, 2 the height difference, 3 distance and height
// difference, 4 the stationary limit and the stationary time (seconds), 5
// none. A condition change puts the lines of the new condition in place of
// the old ones.
#include "obs/OBS_Command.h"
#include "obs/OBS_Observer.h"
#include "uikit/GUI_ComboLine.h"
#include "uikit/GUI_Dialog.h"
#include "uikit/GUI_Model.h"

namespace GBL {

class AutoPntsConfigModelC;

class AutoPointsPageC : public OBS::CommandC, public GUI::StandardDialogC, public GUI::ModelHandlerC {
public:
    enum LineIdT : long {
        LINE_ON_OFF = 1,
        LINE_CONDITION,
        LINE_FIRST_VALUE,
        LINE_SECOND_VALUE,
        LINE_STORE_KIND,
        LINE_AUTO_START,
        LINE_CQ_MONITORING,
        LINE_CQ_LIMIT,
        LINE_BEEP
    };
    // Intervals under one second (ids below this) are refused for points
    // stored in the job.
    static constexpr long MIN_JOB_INTERVAL_ID = 100;

    explicit AutoPointsPageC(AutoPntsConfigModelC* model);
    ~AutoPointsPageC() override;

    AutoPntsConfigModelC* GetAutoPntsModel() const;

    void RefreshControls() override;
    // The lines' values into the model, which is marked modified.
    void UpdateData() override;
    // The line whose value cannot be used for points stored in the job;
    // null when all can.
    GUI::BaseCtrlC* CheckInput() const;

private:
    void OnOnOffChanged(unsigned short event, unsigned long id);
    void OnConditionChanged(unsigned short event, unsigned long id);
    void OnMonitoringChanged(unsigned short event, unsigned long id);
    // The value lines of `condition` in place of the shown ones.
    void BuildValueLines(long condition);
    void ShowValues(long condition);
    void ApplyStates();
    void ShowBeepChoice(bool monitoring);
    bool IsOn() const;
    bool IsMonitoring() const;

    GUI::ComboLineCtrlC* m_onOff;
    GUI::ComboLineCtrlC* m_condition;
    GUI::ComboLineCtrlC* m_first;
    GUI::ComboLineCtrlC* m_second;
    GUI::ComboLineCtrlC* m_storeKind;
    GUI::ComboLineCtrlC* m_autoStart;
    GUI::ComboLineCtrlC* m_monitoring;
    GUI::ComboLineCtrlC* m_cqLimit;
    GUI::ComboLineCtrlC* m_beep;
    long m_shownCondition = -1;
    OBS::ObserverC m_onOffObserver;
    OBS::ObserverC m_conditionObserver;
    OBS::ObserverC m_monitoringObserver;
};

} // namespace GBL
