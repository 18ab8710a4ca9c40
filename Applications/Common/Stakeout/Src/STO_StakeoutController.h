#pragma once
// The stake-out controller's part that does not depend on the sensor, on
// the stake-out map (STO_MapViewController.h): it reads the hand-over
// values at initialisation, keeps the results on the stake page and the
// map in step with new positions (at most every 0.2 s of the screen's
// clock; the position a stopped occupation holds at once), guards the
// function keys the opener hid, opens the survey screen on F5 and holds
// the grid converter every position is brought into. The
// sensor's controller derives from it, makes the model and computes the
// results (CalcResults).
//
// Quick coding: the stake-out dialog's quick-code subject, once enabled,
// runs OnValidQuickCode (ABL_QuickCodeHandler.h: a point code stores the
// point as F1 does, a line or an area code opens its line or area).
//
// Sub-controllers: 0 the settings, 2 the difference check, 4 the survey
// screen of F5, 6 a screen destroyed when it closes. Pages of the stake-out
// dialog (dialog 0): 1 the stake page, 2 the display page, 3 the map.
#include "STO_DisplayMaskPage.h"
#include "STO_MapViewController.h"

#include "Api/ODM_DbApplicationRef.h"
#include "STO_StakeoutModel.h"

#include "appframe/ABL_GridConverter.h"
#include "obs/OBS_MultipleObserver.h"
#include "obs/OBS_Observer.h"
#include "uikit/GUI_AppBase.h"
#include "uikit/GUI_Timer.h"

#include <memory>

namespace STO {

class StakePageDialogC;

struct StakeoutControllerDataC {
    bool searchAborted = false;
    bool manualStakeout = false;
    bool skipDiffCheck = false;
    bool outOfDtm = false;
    bool noneDtmJob = false;
    unsigned long posUpdateRate = 200;
    unsigned long displayUpdateRate = 200;
    HeightSourceT heightSource = HS_DTM_AT_POSITION;
    SDI::PositionC lastRecPtPos;
    // The application record the stake-out stores its points under.
    ODM::DbApplicationRefC storingApplication;
    ABL::GridConverterC grid;
    // The screen clock's tick of the last result refresh.
    long lastRefreshTick = 0;
    GUI::TimerC messageTimer;
    GUI::TimerC beepTimer;
    // Runs while a position that came too soon after the last refresh
    // waits to be shown: it expires when the refresh period is over.
    GUI::TimerC refreshTimer;
};

class StakeoutControllerC : public MapViewControllerC {
public:
    static constexpr long SURVEY_CONTROLLER_ID = 4;
    static constexpr long DESTROYED_ON_CLOSE_ID = 6;
    // Made with the stake-out, once: kept when they close, for the next time.
    static constexpr long CONFIG_CONTROLLER_ID = 0;
    static constexpr long DIFF_CHECK_CONTROLLER_ID = 2;
    static constexpr long STAKEOUT_DIALOG_ID = 0;
    static constexpr long SURVEY_SCREEN = 114;
    // Page ids of the stake-out dialog.
    static constexpr long PAGE_STAKE = DisplayMaskPageC::PAGE_MAIN;
    static constexpr long PAGE_DISPLAY = DisplayMaskPageC::PAGE_DISPLAY;
    static constexpr long PAGE_MAP = DisplayMaskPageC::PAGE_MAP;
    // Results are refreshed at most this often (ms).
    static constexpr long REFRESH_PERIOD = 200;
    // The near-point beep and the out-of-terrain message repeat this often (ms).
    static constexpr long BEEP_PERIOD = 333;
    static constexpr long OUT_OF_DTM_PERIOD = 20000;
    static constexpr unsigned short TOK_OUT_OF_DTM = 159;
    static constexpr unsigned long MSG_NO_DTM_JOB = 5204;
    // The role and flag of the stored points' results.
    static constexpr const char* POINT_RESULT_ROLE = "staked";
    static constexpr unsigned short POINT_RESULT_FLAG = 0x2;

    explicit StakeoutControllerC(GUI::ApplicationC* application);
    ~StakeoutControllerC() override;

    // Only a stake-out model is taken.
    [[nodiscard]] bool SetModel(GUI::ModelC* model) override;

    void SetManualStakeout(bool manual) { m_data->manualStakeout = manual; }
    bool GetManualStakeout() const { return m_data->manualStakeout; }
    void SetSkipDiffCheck(bool skip) { m_data->skipDiffCheck = skip; }
    bool GetSkipDiffCheck() const { return m_data->skipDiffCheck; }
    void SetOutOfDtm(bool out) { m_data->outOfDtm = out; }
    bool GetOutOfDtm() const { return m_data->outOfDtm; }
    bool IsNoneDtmJob() const { return m_data->noneDtmJob; }
    void SetPositionUpdateRate(unsigned long rate) { m_data->posUpdateRate = rate; }
    unsigned long GetPositionUpdateRate() const { return m_data->posUpdateRate; }
    void SetDisplayUpdateRate(unsigned long rate) { m_data->displayUpdateRate = rate; }
    unsigned long GetDisplayUpdateRate() const { return m_data->displayUpdateRate; }
    void SetHeightSource(HeightSourceT source) { m_data->heightSource = source; }
    HeightSourceT GetHeightSource() const { return m_data->heightSource; }
    void SetLastRecPtPos(const SDI::PositionC& position) { m_data->lastRecPtPos = position; }
    const SDI::PositionC& GetLastRecPtPos() const { return m_data->lastRecPtPos; }
    void SetGridConverter(const ABL::GridConverterC* grid);
    ABL::GridConverterC* GetGridConverter() { return &m_data->grid; }

    // The points stored from here carry point results of role "staked"
    // with flag 2: the survey model's point result template, set when it
    // has none yet.
    virtual void InitPointResult();
    // The results of the current position into the model.
    virtual void CalcResults() = 0;
    // Whether a limit the settings check is exceeded by the differences, as
    // the design position's dimensions allow.
    [[nodiscard]] virtual bool CheckDifferences() const;
    // The design point of the data job nearest to `position`
    // (STO_ClosestPointSearch.h); it notes whether the user stopped it.
    [[nodiscard]] virtual bool FindClosestStakePoint(const SDI::PositionC& position, bool skipStaked, bool byUniqueId,
                                                     StringC& id);
    // New results onto the stake page (when it is shown) and the map.
    virtual void RefreshResultControls();
    // Results are refreshed continuously, whichever page is shown.
    virtual bool IsContinuousAngleUpdate() const { return true; }
    // Whether the model's position is the one a stopped occupation holds
    // (the position to be stored), not one of the live stream: its results
    // are computed at once, past the refresh throttle, so that the
    // differences shown and stored are those of that position.
    virtual bool HoldsOccupiedPosition() const { return false; }
    // Whether the stake-out dialog shows its page `id`.
    [[nodiscard]] bool IsDlgPageActive(long id) const;
    // Shows page `id`; whether it is shown afterwards.
    bool SetDlgPageActive(long id);
    // The stake page of the stake-out dialog, or null.
    StakePageDialogC* GetStakeDlgPage() const;
    // After a point was stored: the next design point, the closest unstaked
    // one when the settings say so (the list's next when the search was
    // stopped), else the list's next; true when one is chosen.
    virtual bool SelectNextPoint();
    // The application record the stake-out stores its points under: the
    // closest-point search passes over its points in a data job that is
    // also the measurement job.
    void SetStoringApplication(const ODM::DbApplicationRefC& application) { m_data->storingApplication = application; }
    // The terrain model of the system's DTM layer (ABL_AppSystemInfo.h)
    // becomes the model's, null when there is none or after a job error
    // (shown).
    virtual void SetDtmModel();
    // The settings record "StakeOutApplSettings" of the application record:
    // the terrain job and layer in use. False after a job error (shown).
    bool CreateDbApplSettings(const ODM::DbApplicationRefC& application);
    // The design point of the stake page's list as the map's selection.
    bool SelectDesignPointInMap();
    // The stake-out dialog hears new positions once it is shown.
    void AttachToPositionSubject();
    // The last point recorded in the measurement job: its position, in the
    // grid, becomes the last recorded point and its id the model's; with
    // `asLastStaked` the position as stored also becomes the model's last
    // staked position. False when the job has none or could not be read.
    bool RetrieveLastPoint(bool asLastStaked);
    // Sets a key unless the opener hid it ("HideFK%ld", "HideSHFK%ld"),
    // with the opener's F1 and F4 texts.
    void SetFunctionKey(GUI::FncKeys key, FKDef definition);

    // The quick-code subject whose news runs OnValidQuickCode.
    void EnableQuickCode(OBS::SubjectC* subject) { m_quickCodeObserver.Attach(subject); }
    void DisableQuickCode() { m_quickCodeObserver.Detach(); }

    // Whether the user stands within the beep distance of the design point.
    [[nodiscard]] bool IsNearPoint() const;
    // The out-of-terrain message now and every 20 s while `show`.
    void ShowOutOfDtmWarnings(bool show);
    // A terrain height query found a height or not: the message follows.
    void NoteDtmHeightFound(bool found);

    void OnInitController() override;
    void OnControllerActivated() override;
    void OnControllerClosed(long code) override;
    // A closed child is destroyed, but for the settings and the difference
    // check, made once with the stake-out, which stay to open again.
    void OnActiveControllerClosed(long id, long code) override;
    [[nodiscard]] bool Close(long code, bool ask) override;
    void OnF5Pressed() override;
    void OnSHF2Pressed() override;
    void OnSHF6Pressed() override;

protected:
    // A new position of the survey model.
    virtual void OnMeasPosChanged(unsigned short event, unsigned long param);
    // A change of the stake-out settings (STO_Types.h) or the framework's.
    virtual void OnStakeoutConfigChanged(unsigned short event, unsigned long param);
    void OnDesignPointPicked() override;
    virtual void OnValidQuickCode(unsigned short event, unsigned long param);
    virtual void OnMsgTimer(unsigned short event, unsigned long param);
    virtual void OnBeep(unsigned short event, unsigned long param);
    // The deferred refresh of the newest position (refreshTimer).
    void OnRefreshTimer(unsigned short event, unsigned long param);
    StakeoutControllerDataC& Data() { return *m_data; }

private:
    std::unique_ptr<StakeoutControllerDataC> m_data;
    void StartBeepTimer();
    // Whether new positions are shown on the stake-out dialog as they come.
    bool ShowsPositionsContinuously() const;
    // The results of the newest position computed and shown now.
    void RefreshNow();

    OBS::ObserverC m_positionObserver;
    OBS::ObserverC m_quickCodeObserver;
    OBS::ObserverC m_messageTimerObserver;
    OBS::ObserverC m_beepTimerObserver;
    OBS::ObserverC m_refreshTimerObserver;
    OBS::MultipleObserverC m_configObserver;
};

} // namespace STO
