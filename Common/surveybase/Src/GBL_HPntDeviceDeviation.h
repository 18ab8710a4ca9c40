#pragma once
// The deviation of a measuring device: the azimuth from job point A to job
// point B, recomputed whenever either point changes, taken by F1 as the
// model's angle offset (closing with 1). F5 on a point line measures that
// point with the survey screen (GBL_HPntPointSurvey.h).
#include "GBL_HiddenPtModel.h"

#include "appframe/ABL_JobHelper.h"
#include "obs/OBS_Command.h"
#include "obs/OBS_Observer.h"
#include "obs/OBS_Subject.h"
#include "uikit/GUI_AppBase.h"
#include "uikit/GUI_Dialog.h"

namespace ABL {
class DataManagementPointCtrlC;
}

namespace GBL {

class DeviceDeviationDlgC : public OBS::CommandC, public GUI::StandardDialogC, public GUI::ModelHandlerC {
public:
    enum LineT : long { LINE_POINT_A = 1, LINE_POINT_B = 2, LINE_AZIMUTH = 3 };
    static constexpr unsigned short TOK_TITLE = 5176;
    static constexpr unsigned short TOK_HELP = 5175;
    static constexpr unsigned long MSG_POINT_MISSING = 463;
    static constexpr unsigned long MSG_NOT_COMPUTABLE = 464;
    static constexpr unsigned long MSG_NO_AZIMUTH = 465;

    explicit DeviceDeviationDlgC(HiddenPtModelC* model);
    ~DeviceDeviationDlgC() override;

    ABL::DataManagementPointCtrlC* GetPointLine(long line) const;
    GUI::ComboLineCtrlC* GetAzimuthLine() const { return m_azimuth; }
    // The azimuth from A to B on the hidden-point plane into its line; the
    // line is emptied when a point is missing or the azimuth cannot be
    // computed (with message 464 when no plane holds the points).
    void Recompute();
    // The azimuth as the model's angle offset; false with the refusal
    // shown and the focus on the line to mend.
    [[nodiscard]] bool Store();
    // The message of the last refusal; 0 after a success.
    unsigned long GetMessage() const { return m_message; }
    // The number of the focused line; 0 when none is.
    long GetFocusedLine() const;
    // Announces the focused line (event = its number).
    OBS::SubjectC* GetFocusSubject() { return &m_focusSubject; }
    void OnChildFocusGot(unsigned short id) override;

private:
    void OnPointChanged(unsigned short event, unsigned long param);
    [[nodiscard]] bool refuse(unsigned long message, GUI::BaseCtrlC* focus);
    ABL::DataManagementPointCtrlC* newPointLine(long line, unsigned short label);

    ABL::JobHelperC m_job;
    ABL::DataManagementPointCtrlC* m_pointA;
    ABL::DataManagementPointCtrlC* m_pointB;
    GUI::ComboLineCtrlC* m_azimuth;
    OBS::ObserverC m_pointAObserver;
    OBS::ObserverC m_pointBObserver;
    OBS::SubjectC m_focusSubject;
    unsigned long m_message = 0;
};

class DeviceDeviationCtrlC : public OBS::CommandC, public GUI::ControllerC {
public:
    static constexpr long DLG_DEVIATION = 0;
    static constexpr long CTRL_SURVEY_A = 1;
    static constexpr long CTRL_SURVEY_B = 2;
    static constexpr unsigned short TOK_STORE = 6225;
    static constexpr unsigned short TOK_MEASURE_POINT = 5289;

    explicit DeviceDeviationCtrlC(HiddenPtModelC* model);

    DeviceDeviationDlgC* GetDeviationDialog() const { return m_dialog; }

    void OnInitController() override;
    void OnF1Pressed() override;
    void OnF5Pressed() override;
    void OnActiveControllerClosed(long id, long code) override;

private:
    void OnFocusChanged(unsigned short event, unsigned long param);

    DeviceDeviationDlgC* m_dialog;
    OBS::ObserverC m_focusObserver;
};

} // namespace GBL
