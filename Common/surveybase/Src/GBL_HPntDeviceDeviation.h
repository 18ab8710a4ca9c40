#pragma once
// The deviation of a measuring device: the azimuth from job point A to job
// point B, recomputed whenever either point changes, taken by F1 as the
// model's angle offset (closing with 1).
#include "GBL_HiddenPtModel.h"

#include "appframe/ABL_JobHelper.h"
#include "obs/OBS_Command.h"
#include "obs/OBS_Observer.h"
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
    unsigned long m_message = 0;
};

class DeviceDeviationCtrlC : public OBS::CommandC, public GUI::ControllerC {
public:
    static constexpr long DLG_DEVIATION = 0;
    static constexpr unsigned short TOK_STORE = 6225;

    explicit DeviceDeviationCtrlC(HiddenPtModelC* model);

    DeviceDeviationDlgC* GetDeviationDialog() const { return m_dialog; }

    void OnInitController() override;
    void OnF1Pressed() override;

private:
    DeviceDeviationDlgC* m_dialog;
};

} // namespace GBL
