#pragma once
// The measuring layer every GNSS measuring screen mixes in beside its
// controller base. It owns the screen's firmware occupation (created,
// started, stopped and aborted here, of the kind the survey modifier
// selects), keeps the survey model filled with the newest position,
// measurement data, antenna heights and times, checks the coordinate
// quality before a point is stored and creates the application record the
// screen's points name. The screen writes the point itself, through the
// measurement results, after the base Store agreed.
//
// Calling order of a screen: construct → SetSurveyModel → CreateApplication
// and GetMeasResults()->SetApplication → ActivateMeasurement → user actions
// (StartOccupation, StopOccupation, AbortOccupation, the screen's Store) and
// the firmware's hooks → DeactivateMeasurement → destroy. Everything runs on
// the presentation task; the firmware's notifications reach the hooks there
// through the toolkit's observers.
//
// - States (kept in the model): SS_Inactive before activation and after
//   deactivation, SS_Ready without occupation, SS_Occupying while one runs,
//   SS_Stopped with a position not stored yet (no further positions are
//   taken then). Entering SS_Ready deletes the occupation.
// - An occupation the firmware does not take (no survey runs, or its
//   attach or start is refused, say while another occupation holds the
//   survey) is told to the user (message 1717) before the screen is shown
//   ready again: the measure key is never left without an answer.
// - A position whose coordinate quality cannot be computed while the check
//   is on is asked about like one over the limit, and only a yes (4) stores
//   it.
// - A lost position reaches the model once per outage of this mixin.
// - Without a measurement job the job steps (the application record) are
//   skipped and nobody is told.
// - Annotations whose ASCII-input pattern is active take the device's
//   matched texts (OnExtAsciiData); annotation 4 carries the seismic record
//   while seismic recording is on.
// - A reference receiver's occupation sends the point of the model's point
//   reference: its id (16 characters, the first 8 as short id) and the code
//   of its first code instance go into the CMR station information.
#include "GBL_ConnectGsmImpl.h"
#include "GBL_MeasResults.h"
#include "GBL_SurveyModel.h"

#include "Api/ODM_DbApplication.h"
#include "Api/ODM_DbApplicationRef.h"
#include "Bss/Bss_Tim/BSS_TIM_Rate.h"
#include "appframe/ABL_SensorManager.h"
#include "obs/OBS_Command.h"
#include "obs/OBS_Observer.h"
#include "uikit/GUI_Timer.h"

#include <memory>
#include <optional>

namespace QSC::SVY {
class OccupationC;
class RefOccupationC;
class SurveyControllerC;
}
namespace GUI {
class ControllerC;
class MessageDialogC;
}
namespace ABL {
class AverageHelperC;
class IdGeneratorC;
}
namespace ODM {
class DbDatabaseC;
}

namespace GBL {

class MeasurementC;

// Hands the firmware's and the toolkit's notifications to the mixin's hooks
// on the presentation task; the position-state hook hears changes only.
class MeasurementCommandC : public OBS::CommandC {
public:
    explicit MeasurementCommandC(MeasurementC& owner) : m_owner(owner) {}

    void OnMeasDataUpdate(unsigned short event, unsigned long param);
    void OnOccupationDone(unsigned short event, unsigned long param);
    void OnTimerTick(unsigned short event, unsigned long param);
    void OnConfigChanged(unsigned short event, unsigned long param);
    void OnRefStationData(unsigned short event, unsigned long param);
    void OnExtAsciiData(unsigned short event, unsigned long param);
    void OnPositionState(unsigned short event, unsigned long param);

private:
    MeasurementC& m_owner;
    bool m_positionAvailable = false;
};

class MeasurementDataC;

class MeasurementC {
public:
    static constexpr unsigned long POSITION_RATE = 200;      // ms between positions taken
    static constexpr long TICK_PERIOD = 200;                 // ms of the occupation display's tick
    static constexpr int RAW_DATA_SURVEY_SLOT = 10;
    static constexpr unsigned short EVENT_SEISMIC = 167;
    // Messages.
    static constexpr unsigned long MSG_CQ_EXCEEDED = 1652;
    static constexpr unsigned long MSG_TIMED_START_PASSED = 1711;
    static constexpr unsigned short TOK_TIMED_START_PASSED = 6074;
    static constexpr unsigned long MSG_NOT_STARTED = 1717;
    static constexpr unsigned short TOK_NOT_STARTED = 9953;
    static constexpr unsigned long MSG_TIMED_STOP_REFUSED = 1715;
    static constexpr unsigned short TOK_TIMED_STOP_REFUSED = 6075;
    static constexpr unsigned long MSG_NO_POSITION = 1714;
    static constexpr unsigned short TOK_NO_POSITION = 7419;
    static constexpr unsigned short TOK_STOP_QUESTION = 6113;
    static constexpr unsigned short TOK_STOP_QUESTION_TITLE = 1726;
    static constexpr unsigned short TOK_OCCUPATION_ENDED = 5078;
    static constexpr unsigned long MSG_APPLICATION_NOT_MADE = 7783;
    static constexpr unsigned long MSG_JOB_NOT_READ = 7782;
    static constexpr unsigned long MSG_NO_STATION_NAME = 1731;
    static constexpr unsigned long MSG_POINT_WITHOUT_RAW_DATA = 1716;
    static constexpr unsigned short TOK_RAW_DATA_NOT_LOGGED = 9951;
    static constexpr unsigned short TOK_RAW_DATA_OUTSIDE_JOB = 9952;
    static constexpr unsigned short TOK_POINT_ID = 6970;
    static constexpr unsigned long MSG_KNOWN_INIT_FAILED = 1655;
    static constexpr unsigned short TOK_KNOWN_INIT_FAILED = 6108;
    static constexpr long ID_CATEGORY_POINTS = 0;
    // What point averaging tells (common texts); 6000 and 6130 take the
    // number of points.
    static constexpr unsigned short TOK_TWO_POINTS_NEEDED = 6000;
    static constexpr unsigned short TOK_DIFFERENCE_OUT_OF_LIMIT = 6001;
    static constexpr unsigned short TOK_AVERAGE_OUT_OF_LIMIT = 6129;
    static constexpr unsigned short TOK_AVERAGED = 6130;

    // What follows an average, for every screen that stores points under
    // an id the job may hold: the message-line text (0: none), whether it
    // takes the number of points, and whether the averaging page opens for
    // the user to decide.
    struct AveragingReportT {
        unsigned short message = 0;
        bool withCount = false;
        bool page = false;
    };
    // By the averaging mode (the job's: 0 averages, 1 wants exactly two
    // positions, any other averages nothing), the number of points averaged
    // and whether one lies beyond the job's limits. Mode 0: beyond, 6129 and
    // the page; within, 6130 with the number. Mode 1, two points: beyond,
    // 6001 and the page; within, 6130 with the number; any other number,
    // 6000 with it. Fewer than two points (nothing averaged) and other
    // modes tell nothing; mode 0 beyond the limits tells whatever the number.
    [[nodiscard]] static AveragingReportT AveragingReport(long mode, unsigned long count, bool outOfLimit);
    // The report of the last average `averaging` made (in `mode`, beyond
    // the limits or not) told on the desktop's message line; returned.
    static AveragingReportT TellAveraging(const ABL::AverageHelperC& averaging, long mode, bool outOfLimit);
    // The averaging page (the point editor on the average point `averaging`
    // keeps in `database`) active as the child `id` of `screen`, the
    // screen's keys held off the bar while it shows; true when it shows.
    // Nothing when `averaging` keeps no average point. A page open already
    // goes first: it shows the average it was made on, and a store since
    // (the automatic one at the end of an occupation, while the page is
    // up) may have averaged another point in. A destroy, add or activation
    // refused is logged. The measuring screens show it on their results'
    // average through ShowPointAveragingPage.
    static bool ShowAveragingPage(GUI::ControllerC& screen, long id, ODM::DbDatabaseC* database,
                                  ABL::AverageHelperC& averaging);

    MeasurementC();
    virtual ~MeasurementC();
    MeasurementC(const MeasurementC&) = delete;
    MeasurementC& operator=(const MeasurementC&) = delete;

    // Screen hooks and steps.
    virtual void UpdateDisplay(SurveyStateT state) = 0;
    [[nodiscard]] virtual bool StartOccupation();
    [[nodiscard]] virtual bool StopOccupation();
    // Stops the occupation without asking anyone: the regular stop, and the
    // forced one when the regular stop is refused (what answering yes to
    // StopOccupation's question does). For runs nobody attends; true when
    // the occupation was stopped.
    [[nodiscard]] bool EndOccupation();
    [[nodiscard]] virtual bool AbortOccupation();
    // The base part of storing: antenna height and height reduction, then
    // the quality check; false (back to SS_Ready) when the point is not to
    // be written.
    [[nodiscard]] virtual bool Store();
    [[nodiscard]] virtual bool SaveCanceledPointToMdb();
    // The connection of the real-time link's phone, which the screen may
    // give a function key.
    virtual ConnectGsmC* GetGsmConnection();
    virtual void CloseSurvey(bool switchOff);
    [[nodiscard]] virtual bool HandleEndSurvey();
    [[nodiscard]] virtual bool CheckCQLimit(const SDI::PositionC& position);
    virtual void ShowMsgLine(unsigned short) {}
    virtual void OnMeasDataUpdate(unsigned short event, unsigned long param);
    virtual void OnOccupationDone(unsigned short event, unsigned long code);
    virtual void OnTimerTick(unsigned short event, unsigned long param);
    virtual void OnConfigChanged(unsigned short event, unsigned long itemId);
    // Records the reference station heard in the measurement job and tells
    // the status controller its record.
    virtual void OnRefStationData(unsigned short event, unsigned long param);
    // The ASCII input's newest matches into the annotations that take them.
    virtual void OnExtAsciiData(unsigned short event, unsigned long param);
    virtual void OnPosStateChanged(bool) {}
    virtual void HandlePointAveraging() {}
    virtual void InitAmbKinematic();
    // Starts a static ambiguity initialisation, or one on the known
    // `position` (the job point of unique id `uniqueId`, named by the
    // model's point id), unless an occupation exists; a refused start
    // changes nothing.
    virtual void InitAmbStatic();
    virtual void InitAmbKnownPnt(SDI::PositionC& position, unsigned long uniqueId);
    // The initialisation menu's answer, read while the menu (`closed`, the
    // child that closed) still exists: closed with EC_KEY_CONT, starts the
    // initialisation it chose (on a known point, whose id the model takes
    // first); closed otherwise, or a child that is no initialisation menu,
    // starts none and leaves the point id alone.
    void InitAmbChosen(const GUI::ControllerC* closed, long code);

    void SetSurveyModel(SurveyModelC* model);
    SurveyModelC* GetSurveyModel() const;
    // Gives the model a survey modifier of the caller's own (an unattended
    // run) and keeps it: neither the activation nor a change of the
    // occupation configuration reads the configured one again.
    void KeepSurveyModifier(unsigned long modifier);
    MeasResultsC* GetMeasResults() const;
    // The screen's point-id generator (category 0 over the survey model),
    // made on first use.
    ABL::IdGeneratorC* GetIdGenerator();
    // Running and individual point ids; false before the generator exists
    // or when it cannot toggle.
    [[nodiscard]] bool TogglePointIdMode();
    SurveyStateT GetSurveyState() const;
    // Stores the state in the model and lets the screen show it.
    void SetSurveyState(SurveyStateT state);
    void ActivateMeasurement();
    void DeactivateMeasurement();
    // Whether the current user set sends corrections (a reference receiver).
    static bool IsReference();
    // With a real-time input whose station sent no name, whether the user
    // answered yes to going on all the same (message 1731); true otherwise.
    [[nodiscard]] bool CheckCompleteReferenceData();
    // Whether the point has no id to be stored under (time-and-date ids
    // always have one); then message 66 has asked for it and the point-id
    // line is asked to take the focus.
    [[nodiscard]] bool IsPointIdEmpty();
    // The position rate of the current user set (its default when the item
    // does not read).
    [[nodiscard]] unsigned long GetPosUpdateRate() const;

protected:
    // A new application record of the measurement job, naming the job's
    // instrument information; null without job or after a database error
    // (shown).
    [[nodiscard]] ODM::DbApplicationRefC CreateApplication(const char16_t* name,
                                                           ODM::DbApplicationC::ApplDomainKindT kind,
                                                           unsigned long number, unsigned long version);
    // After a point was stored with averaging allowed: the measurement
    // results' average told (TellAveraging, by the results' averaging
    // state); true when the report asks for the averaging page, which the
    // screen then shows (ShowPointAveragingPage), opening its job only then.
    [[nodiscard]] bool ReportPointAveraging();
    // The averaging page on the measurement results' average as child `id`
    // of `screen` (ShowAveragingPage): the one way every measuring screen
    // shows it, on SHIFT F2 and after a store. A refusal is logged; while the
    // results keep no average point there is nothing to show.
    void ShowPointAveragingPage(GUI::ControllerC& screen, long id, ODM::DbDatabaseC* database);
    // What the measuring state decides about closing the screen: not asked,
    // a running occupation is aborted and closing is allowed; asked, an
    // occupation keeps the screen, and a point occupied but not stored is
    // first offered to be stored (message 1650: yes stores it, no cancels
    // it to the raw data) and keeps the screen either way. Nothing when
    // the screen's own checks decide.
    [[nodiscard]] std::optional<bool> ConfirmCloseWhileMeasuring(bool ask);

    MeasurementDataC& GetData() { return *m_data; }

private:
    friend class MeasurementCommandC;

    // The averaging page: the point editor on the average point `averaging`
    // keeps in `database`, on its averaging page; null when `averaging`
    // keeps no average point.
    static std::unique_ptr<GUI::ControllerC> CreatePntAverageController(ODM::DbDatabaseC* database,
                                                                        ABL::AverageHelperC& averaging);

    // Through SS_Inactive to SS_Ready, so that the screen redraws.
    void ForceReady();
    void DeleteOccupation();
    void ReadAntennaHeights();
    void HandJobToFirmware();
    // Tells the user, once each time it comes about, that the point about
    // to be stored goes without its raw data.
    void TellPointWithoutRawData();
    void SetNextFullMinute();
    void CancelRawDataPoint();
    // Sets and clears the annotations' external input by the ASCII-input
    // configuration and listens to the device while any takes it.
    void FollowAsciiInput();
    // Attaches and starts an ambiguity initialisation made here.
    void StartAmbInit(std::unique_ptr<QSC::SVY::OccupationC> occupation, bool known);
    // Puts the point of the model's point reference into a reference
    // occupation; false without one.
    [[nodiscard]] bool DescribeReferencePoint(QSC::SVY::RefOccupationC& occupation);

    std::unique_ptr<MeasurementDataC> m_data;
};

// The annotations of a measuring model as the ASCII-input and seismic
// settings want them, shared by every model that describes points to be
// stored (the screen's, the auto-log engine's):
// - ApplyAsciiInputConfig: the annotations whose pattern takes external
//   input are marked so (and active), the others no longer; annotation 4
//   follows the seismic switch. True when any annotation takes input.
// - ApplySeismicSwitch: annotation 4 carries the seismic record (emptied)
//   while seismic recording is on, else no longer.
// - ApplyExtAsciiData: the device's newest matches into the annotations.
[[nodiscard]] bool ApplyAsciiInputConfig(ABL::SurveyModelC& model);
void ApplySeismicSwitch(ABL::SurveyModelC& model);
void ApplyExtAsciiData(ABL::SurveyModelC& model);

} // namespace GBL
