#pragma once
// The bearing-point page of a hidden point: the bearing from the set's
// auxiliary point towards a point of the job, or reversed. F1 keeps it as
// bearing 1 or 2 of the model (bearing kind 1, or 3 reversed) with the
// chosen point as the bearing point, and closes with 1. F5 on the point
// line measures the point with the survey screen (GBL_HPntPointSurvey.h).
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

class ChooseAzimuthDlgC : public GUI::StandardDialogC, public GUI::ModelHandlerC {
public:
    enum LineT : long { LINE_POINT = 1, LINE_DIRECTION = 2 };
    static constexpr unsigned short TOK_TITLE = 5193;
    static constexpr unsigned short TOK_HELP = 5192;
    static constexpr long DIRECTION_TOWARDS = 0;
    static constexpr long DIRECTION_REVERSED = 1;
    static constexpr unsigned long MSG_POINT_MISSING = 463;
    static constexpr unsigned long MSG_NOT_COMPUTABLE = 464;

    // Bearing 1 (set 0) or 2 (set 1) of `model`.
    ChooseAzimuthDlgC(HiddenPtModelC* model, long set);

    ABL::DataManagementPointCtrlC* GetPointLine() const { return m_point; }
    GUI::ComboLineCtrlC* GetDirectionLine() const { return m_direction; }
    // The bearing into the model; false with the refusal shown and the
    // focus on the point line.
    [[nodiscard]] bool Store();
    // The message of the last refusal; 0 after a success.
    unsigned long GetMessage() const { return m_message; }
    // Whether the point line has the focus.
    bool IsPointLineFocused() const;
    // Announces the focused line (event = its number).
    OBS::SubjectC* GetFocusSubject() { return &m_focusSubject; }
    void OnChildFocusGot(unsigned short id) override;

private:
    [[nodiscard]] bool refuse(unsigned long message);

    long m_set;
    ABL::JobHelperC m_job;
    ABL::DataManagementPointCtrlC* m_point;
    GUI::ComboLineCtrlC* m_direction;
    OBS::SubjectC m_focusSubject;
    unsigned long m_message = 0;
};

class ChooseAzimuthCtrlC : public OBS::CommandC, public GUI::ControllerC {
public:
    static constexpr long DLG_AZIMUTH = 0;
    static constexpr long CTRL_SURVEY = 0;
    static constexpr unsigned short TOK_STORE = 6225;
    static constexpr unsigned short TOK_MEASURE_POINT = 5289;

    ChooseAzimuthCtrlC(HiddenPtModelC* model, long set);

    ChooseAzimuthDlgC* GetAzimuthDialog() const { return m_dialog; }

    void OnInitController() override;
    void OnF1Pressed() override;
    void OnF5Pressed() override;
    void OnActiveControllerClosed(long id, long code) override;

private:
    void OnFocusChanged(unsigned short event, unsigned long param);

    ChooseAzimuthDlgC* m_dialog;
    OBS::ObserverC m_focusObserver;
};

} // namespace GBL
