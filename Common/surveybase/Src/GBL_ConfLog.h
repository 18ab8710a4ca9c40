#pragma once
// The raw-data logging page (controller 405, command 219): whether and when
// the receiver logs its raw observations, at which rate, and (on the files
// sub-page behind F6) how the log files are split and deleted, in the
// raw-data logging item (2114) of the set the page's model names.
//
// The mode line offers what the set's real-time mode allows: a rover off,
// static only, always or while no reference data comes; a set without
// real-time off, static only or always; a reference yes or no (yes stores
// mode 1). The log-after (1 to 30000 s) and log-at-least (5 to 180 min)
// times show only with "no reference data". The rate is one of twenty
// from 0.05 s to 300 s; it is the static rate when the receiver is static,
// else the kinematic one, and storing sets both.
//
// Loading puts a stored value the lines cannot show in their range: a
// log-after time outside 1 to 30000 s and a rate outside 0.05 to 300 s
// become 5 s, a log-at-least time outside 5 to 180 min 5 min. Storing
// reads the item first so that the fields the page does not show keep
// their values; a set whose item does not read gets the page's values over
// the item's defaults. A store the set refuses keeps the page open, saying
// so.
#include "appframe/ABL_ConfigController.h"
#include "appframe/ABL_ConfigModel.h"
#include "Bss/Bss_Tim/BSS_TIM_Gps.h"
#include "obs/OBS_Command.h"
#include "obs/OBS_Observer.h"
#include "obs/OBS_Subject.h"
#include "uikit/GUI_AppBase.h"
#include "uikit/GUI_ComboLine.h"
#include "uikit/GUI_Dialog.h"

#include <cstdint>

namespace QCF {
class RawDataLogConfigC;
}

namespace GBL {

class ConfLogModelC : public ABL::ConfigModelC {
public:
    enum LogModeT : uint8_t { LM_Off = 0, LM_Static = 1, LM_Always = 2, LM_NoReference = 3 };

    uint8_t GetLogMode() const { return m_ucLogMode; }
    void SetLogMode(uint8_t mode) { m_ucLogMode = mode; }
    const BSS::TIM::GpsC& GetLogAfter() const { return m_oLogAfter; }
    void SetLogAfter(const BSS::TIM::GpsC& time) { m_oLogAfter = time; }
    const BSS::TIM::GpsC& GetLogForMinimum() const { return m_oLogForMinimum; }
    void SetLogForMinimum(const BSS::TIM::GpsC& time) { m_oLogForMinimum = time; }
    uint32_t GetLoggingRate() const { return m_ulRate; }
    void SetLoggingRate(uint32_t ms) { m_ulRate = ms; }
    bool GetSplitFiles() const { return m_bSplitFiles; }
    void SetSplitFiles(bool split) { m_bSplitFiles = split; }
    const BSS::TIM::GpsC& GetSplitTime() const { return m_oSplitTime; }
    void SetSplitTime(const BSS::TIM::GpsC& time) { m_oSplitTime = time; }
    bool GetSplitTracks() const { return m_bSplitTracks; }
    void SetSplitTracks(bool split) { m_bSplitTracks = split; }
    bool GetDeleteFiles() const { return m_bDeleteFiles; }
    void SetDeleteFiles(bool remove) { m_bDeleteFiles = remove; }
    const BSS::TIM::GpsC& GetDeleteAfter() const { return m_oDeleteAfter; }
    void SetDeleteAfter(const BSS::TIM::GpsC& time) { m_oDeleteAfter = time; }

    // Item to model (with the ranges of the header) and back.
    void ReadItem(const QCF::RawDataLogConfigC& item, bool receiverStatic);
    void WriteItem(QCF::RawDataLogConfigC& item) const;

private:
    uint8_t m_ucLogMode = LM_Off;
    BSS::TIM::GpsC m_oLogAfter;
    BSS::TIM::GpsC m_oLogForMinimum;
    uint32_t m_ulRate = 2000;
    bool m_bSplitFiles = false;
    BSS::TIM::GpsC m_oSplitTime;
    bool m_bSplitTracks = false;
    bool m_bDeleteFiles = false;
    BSS::TIM::GpsC m_oDeleteAfter;
};

class ConfLogDlgC : public OBS::CommandC, public GUI::StandardDialogC, public GUI::ModelHandlerC {
public:
    enum LineIdT : long { LINE_MODE = 11, LINE_LOG_AFTER = 12, LINE_LOG_FOR_MINIMUM = 13, LINE_RATE = 14 };
    // On the dialog's subject when the mode line changes.
    enum EventT : unsigned short { EV_LoggingOn = 0, EV_LoggingOff = 1 };

    explicit ConfLogDlgC(ConfLogModelC* model);
    ~ConfLogDlgC() override;

    void RefreshControls() override;
    // The lines into the model; a change marks it modified.
    void UpdateData() override;
    OBS::SubjectC* GetSubject() { return &m_subject; }
    GUI::ComboLineCtrlC* GetModeLine() const { return m_mode; }
    // Whether the mode line shows logging off.
    bool IsLoggingOff() const;

    // The milliseconds of a rate text ("2.0s": 2000); 5000 when it does not
    // read as a number.
    static uint32_t RateOfText(const StringC& text);

private:
    ConfLogModelC* Model() const { return dynamic_cast<ConfLogModelC*>(GetModel()); }
    void OnModeChanged(unsigned short event, unsigned long data);
    // The mode line's items for the set's real-time mode.
    void FillModes();
    void ApplyMode();

    GUI::ComboLineCtrlC* m_mode;
    GUI::ComboLineCtrlC* m_logAfter;
    GUI::ComboLineCtrlC* m_logForMinimum;
    GUI::ComboLineCtrlC* m_rate;
    long m_realTimeMode = -1;
    OBS::SubjectC m_subject;
    OBS::ObserverC m_modeObserver;
};

class ConfLogFilesDlgC : public OBS::CommandC, public GUI::StandardDialogC, public GUI::ModelHandlerC {
public:
    enum LineIdT : long { LINE_SPLIT = 21, LINE_INTERVAL = 22, LINE_TRACKS = 23, LINE_DELETE = 24, LINE_DELETE_AFTER = 25 };

    explicit ConfLogFilesDlgC(ConfLogModelC* model);
    ~ConfLogFilesDlgC() override;

    void RefreshControls() override;
    // The lines into the model; a change marks it modified.
    void UpdateData() override;

private:
    ConfLogModelC* Model() const { return dynamic_cast<ConfLogModelC*>(GetModel()); }
    void OnLineChanged(unsigned short event, unsigned long data);
    void ApplyStates();

    GUI::ComboLineCtrlC* m_split;
    GUI::ComboLineCtrlC* m_interval;
    GUI::ComboLineCtrlC* m_tracks;
    GUI::ComboLineCtrlC* m_delete;
    GUI::ComboLineCtrlC* m_deleteAfter;
    OBS::ObserverC m_splitObserver;
    OBS::ObserverC m_deleteObserver;
};

// The files sub-page: shares the page's model; CONT takes its lines into
// it, the page stores them.
class ConfLogFilesControllerC : public GUI::ControllerC {
public:
    static constexpr long DLG_FILES = 1;

    void OnInitController() override;
    void OnF1Pressed() override;

private:
    ConfLogFilesDlgC* m_poDialog = nullptr;
};

class ConfLogControllerC : public OBS::CommandC, public ABL::ConfigControllerC {
public:
    static constexpr long DLG_LOG = 1;
    static constexpr long SUB_FILES = 0;
    static constexpr unsigned short TOK_FILES = 8071;
    static constexpr unsigned long MSG_NO_REAL_TIME_NO_LOGGING = 958;

    ConfLogControllerC();
    ~ConfLogControllerC() override;

    // The item of the model's set; false, the model unchanged, when it does
    // not read.
    [[nodiscard]] bool LoadConfigData() override;
    // The model over the stored item, activated with its check; true when
    // the set took it.
    [[nodiscard]] bool StoreConfigData() override;
    // The dialog's lines into the model.
    void UpdateModel();

    void OnInitController() override;
    void OnF1Pressed() override;
    void OnF6Pressed() override;

private:
    ConfLogModelC* LogModel() const { return dynamic_cast<ConfLogModelC*>(GetConfigModelC()); }
    void OnLoggingSwitched(unsigned short event, unsigned long data);

    ConfLogDlgC* m_poDialog = nullptr;
    OBS::ObserverC m_dialogObserver;
};

} // namespace GBL
