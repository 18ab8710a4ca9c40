#pragma once
// The point occupation page (controller 413, command 222): edits how a point
// is occupied (GBL_ConfigPointOccupationModel.h) in the occupation item of
// the configuration set handed to it. F3 opens the page of the chosen stop
// criterion (GBL_ConfigStopCriteria.h) on the same model; CONT stores the
// model when it changed. The status screens also make one without showing
// it, to ask the loaded model which stop criteria are in force.
//
// The stop criterion line offers the criteria of the set's mode: real-time
// ones for a rover, post-processing ones without real time; a reference
// occupies without stop criteria, and there every line shows fixed values
// and nothing is stored.
//
// A store the set refuses is shown on the message line and the page stays
// open with what was entered.
#include "GBL_ConfigPointOccupationModel.h"
#include "appframe/ABL_ConfigController.h"
#include "obs/OBS_Command.h"
#include "obs/OBS_Observer.h"
#include "obs/OBS_Subject.h"
#include "uikit/GUI_ComboLine.h"
#include "uikit/GUI_Dialog.h"

#include <cstdint>

namespace GBL {

class ConfigPointOccupationDlgC : public OBS::CommandC, public GUI::StandardDialogC, public GUI::ModelHandlerC {
public:
    enum LineIdT : long {
        LINE_PNT_OCCUPATION = 1,
        LINE_AUTO_OCCUPY = 2,
        LINE_AUTO_STOP = 3,
        LINE_STOP_CRITERIA = 4,
        LINE_AUTO_STORE = 5,
        LINE_END_SURVEY = 6,
        LINE_BEEP_ON_STOP = 7,
        LINE_BEEP_ON_STORE = 8
    };

    explicit ConfigPointOccupationDlgC(ConfigPointOccupationModelC* model);
    ~ConfigPointOccupationDlgC() override;

    ConfigPointOccupationModelC* GetModel() const
    {
        return static_cast<ConfigPointOccupationModelC*>(GUI::ModelHandlerC::GetModel());
    }

    // Fills the stop criterion line for the mode and the auto stop chosen,
    // standing on the criterion of the set in force.
    void RefreshControls() override;
    // Model to lines.
    void UpdateControls();
    // Lines to model; whether the model is modified.
    bool SaveChangedSettings();
    void OnDialogActivated() override;

    // The selected ids; 0 without the line.
    long GetPntOccupation() const;
    long GetStopCriteria() const;
    OBS::SubjectC* GetPointOccupationSubject() { return m_pntOccupation->GetSubject(); }
    OBS::SubjectC* GetStopCriteriaSubject() { return m_stopCriteria->GetSubject(); }

private:
    void OnPointOccupationModeChanged(unsigned short event, unsigned long param);
    void OnAutoStopModeChanged(unsigned short event, unsigned long param);
    void OnStateChange(unsigned short event, unsigned long param);
    bool IsReference() const;
    // The criterion of the mode (real-time for a rover, post-processing
    // without real time) in the set in force.
    uint8_t ModeCriterion() const;
    void SetModeCriterion(uint8_t criterion);

    GUI::ComboLineCtrlC* m_pntOccupation;
    GUI::ComboLineCtrlC* m_autoOccupy;
    GUI::ComboLineCtrlC* m_autoStop;
    GUI::ComboLineCtrlC* m_stopCriteria;
    GUI::ComboLineCtrlC* m_beepOnStop;
    GUI::ComboLineCtrlC* m_autoStore;
    GUI::ComboLineCtrlC* m_beepOnStore;
    GUI::ComboLineCtrlC* m_endSurvey;
    OBS::ObserverC m_pntOccupationObserver;
    OBS::ObserverC m_autoStopObserver;
    OBS::ObserverC m_staticFlagObserver;
};

class ConfigPointOccupationControllerC : public OBS::CommandC, public ABL::ConfigControllerC {
public:
    static constexpr long POD_PointOccupation = 0;
    enum SubControllerT : long {
        RTSC_Accuracy = 0,
        RTSC_Positions = 1,
        PPSC_Time = 2,
        PPSC_Positions = 3,
        PPSC_Satellites = 4
    };

    // With a model of its own, holding the model's initial values.
    ConfigPointOccupationControllerC();
    ~ConfigPointOccupationControllerC() override;

    ConfigPointOccupationModelC* GetModel() const
    {
        return static_cast<ConfigPointOccupationModelC*>(GUI::ControllerC::GetModel());
    }
    ConfigPointOccupationDlgC* GetDialog() const { return m_dialog; }

    // Fills the model from its configuration set: the raw-data logging
    // rate, the real-time mode and the occupation item. An item that cannot
    // be read is logged and its defaults are taken. False only without a
    // model.
    [[nodiscard]] bool LoadConfigData() override;
    // Writes the model into the set's occupation item (instantaneous
    // occupation without automatic occupy and stop; a reference keeps its
    // stored criteria) and activates it; false when the set refuses it or
    // there is no model.
    [[nodiscard]] bool StoreConfigData() override;

    void OnInitController() override;
    void OnControllerActivated() override;
    void OnActiveControllerClosed(long id, long code) override;
    void OnF1Pressed() override;
    void OnF3Pressed() override;
    void SetFunctionKeys();

private:
    void OnPointOccupationModeChanged(unsigned short event, unsigned long param);
    void OnStopCriteriaModeChanged(unsigned short event, unsigned long param);

    ConfigPointOccupationDlgC* m_dialog = nullptr;
    OBS::ObserverC m_pntOccupationObserver;
    OBS::ObserverC m_stopCriteriaObserver;
};

} // namespace GBL
