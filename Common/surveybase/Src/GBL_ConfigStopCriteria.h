#pragma once
// The five pages behind the point occupation page's F3: the values of the
// stop criterion chosen there. Two for real-time occupations (accuracy,
// number of positions), three for post-processed ones (time, number of
// observations, time by number of satellites).
//
// Each page edits only the point occupation model it is handed (shared with
// the point occupation page, which stores it) and marks it modified; values
// go to the criteria set that the model's auto stop selects, the two
// qualities into both sets (GBL_ConfigPointOccupationModel.h). CONT takes
// the page's values and returns to the point occupation page; an entry a
// line refuses keeps the page open.
#include "GBL_ConfigPointOccupationModel.h"
#include "appframe/ABL_ConfigController.h"
#include "uikit/GUI_ComboLine.h"
#include "uikit/GUI_Dialog.h"

#include <cstdint>

namespace GBL {

// What the five dialogs share: caption, title, help and the info text at the
// top, the model they edit.
class StopCriteriaDlgC : public GUI::StandardDialogC, public GUI::ModelHandlerC {
public:
    ConfigPointOccupationModelC* GetModel() const
    {
        return static_cast<ConfigPointOccupationModelC*>(GUI::ModelHandlerC::GetModel());
    }

    // Model to lines.
    virtual void UpdateControls() = 0;
    // Lines to model; whether the model is modified (false without one).
    virtual bool SaveChangedSettings() = 0;

protected:
    StopCriteriaDlgC(ConfigPointOccupationModelC* model, unsigned short title, unsigned short help,
                     unsigned short info);

    // A new line of the page; the page owns it.
    GUI::ComboLineCtrlC* AddValueLine(long id, unsigned short label, GUI::ComboLineCtrlC::InputControlT kind,
                                      double minimum, double maximum, long decimals, const char16_t* unit = nullptr);
};

// Real-time criteria: the info text says whether auto stop is on.
class ConfigRealTimeStopCriteriaAccuracyDlgC : public StopCriteriaDlgC {
public:
    enum LineIdT : long { LINE_POSITION_QUALITY = 1, LINE_HEIGHT_QUALITY, LINE_POSITIONS };
    explicit ConfigRealTimeStopCriteriaAccuracyDlgC(ConfigPointOccupationModelC* model);
    void UpdateControls() override;
    bool SaveChangedSettings() override;

private:
    GUI::ComboLineCtrlC* m_positionQuality;
    GUI::ComboLineCtrlC* m_heightQuality;
    GUI::ComboLineCtrlC* m_positions;
};

class ConfigRealTimeStopCriteriaPositionsDlgC : public StopCriteriaDlgC {
public:
    enum LineIdT : long { LINE_POSITIONS = 1 };
    explicit ConfigRealTimeStopCriteriaPositionsDlgC(ConfigPointOccupationModelC* model);
    void UpdateControls() override;
    bool SaveChangedSettings() override;

private:
    GUI::ComboLineCtrlC* m_positions;
};

class ConfigPostProcessCriteriaTimeDlgC : public StopCriteriaDlgC {
public:
    enum LineIdT : long { LINE_TIME = 1 };
    explicit ConfigPostProcessCriteriaTimeDlgC(ConfigPointOccupationModelC* model);
    void UpdateControls() override;
    bool SaveChangedSettings() override;

private:
    GUI::ComboLineCtrlC* m_time;
};

class ConfigPostProcessCriteriaPositionsDlgC : public StopCriteriaDlgC {
public:
    enum LineIdT : long { LINE_OBSERVATIONS = 1, LINE_LOGGING_RATE };
    explicit ConfigPostProcessCriteriaPositionsDlgC(ConfigPointOccupationModelC* model);
    void UpdateControls() override;
    // The logging rate is shown only, never read back.
    bool SaveChangedSettings() override;

private:
    GUI::ComboLineCtrlC* m_observations;
    GUI::ComboLineCtrlC* m_loggingRate;
};

class ConfigPostProcessCriteriaSatellitesDlgC : public StopCriteriaDlgC {
public:
    // From the top: the times for 8, 7, 6, 5 and 4 satellites (entries 4 to 0).
    enum LineIdT : long { LINE_ENTRY_4 = 1, LINE_ENTRY_3, LINE_ENTRY_2, LINE_ENTRY_1, LINE_ENTRY_0 };
    explicit ConfigPostProcessCriteriaSatellitesDlgC(ConfigPointOccupationModelC* model);
    void UpdateControls() override;
    bool SaveChangedSettings() override;

private:
    // Indexed by entry.
    GUI::ComboLineCtrlC* m_times[ConfigPointOccupationModelC::SAT_TIMES];
};

// The controller of one page: dialog 0 over the shared model, CONT only.
class StopCriteriaControllerC : public ABL::ConfigControllerC {
public:
    static constexpr long DIALOG_ID = 0;

    StopCriteriaDlgC* GetDialog() const { return m_dialog; }

    void OnControllerActivated() override;
    void OnF1Pressed() override;
    void SetFunctionKeys();

protected:
    // Takes the dialog as its dialog 0; the dialog's model becomes the
    // controller's.
    explicit StopCriteriaControllerC(StopCriteriaDlgC* dialog);
    // The shared model holds the point occupation page's edits: nothing is
    // loaded here.
    void OnFirstShow() override { GUI::ControllerC::OnFirstShow(); }

private:
    StopCriteriaDlgC* m_dialog;
};

template <class Dialog>
class StopCriteriaPageC : public StopCriteriaControllerC {
public:
    explicit StopCriteriaPageC(ConfigPointOccupationModelC* model) : StopCriteriaControllerC(new Dialog(model)) {}
};

class ConfigRealTimeStopCriteriaAccuracyControllerC
    : public StopCriteriaPageC<ConfigRealTimeStopCriteriaAccuracyDlgC> {
public:
    using StopCriteriaPageC::StopCriteriaPageC;
};
class ConfigRealTimeStopCriteriaPositionsControllerC
    : public StopCriteriaPageC<ConfigRealTimeStopCriteriaPositionsDlgC> {
public:
    using StopCriteriaPageC::StopCriteriaPageC;
};
class ConfigPostProcessCriteriaTimeControllerC : public StopCriteriaPageC<ConfigPostProcessCriteriaTimeDlgC> {
public:
    using StopCriteriaPageC::StopCriteriaPageC;
};
class ConfigPostProcessCriteriaPositionsControllerC
    : public StopCriteriaPageC<ConfigPostProcessCriteriaPositionsDlgC> {
public:
    using StopCriteriaPageC::StopCriteriaPageC;
};
class ConfigPostProcessCriteriaSatellitesControllerC
    : public StopCriteriaPageC<ConfigPostProcessCriteriaSatellitesDlgC> {
public:
    using StopCriteriaPageC::StopCriteriaPageC;
};

} // namespace GBL
