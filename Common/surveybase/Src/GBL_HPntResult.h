#pragma once
// The results of a computed hidden point: the point id the survey screen
// proposes and the check values of the method. F1 stores the point
// (GBL_HPntResultStore.h) and closes with 1, F5 stores it and closes with
// 1001 for the next point; a refused store keeps the screen open. SHIFT F6
// goes back to the measurement with 2.
#include "GBL_HPntResultStore.h"

#include "obs/OBS_Command.h"
#include "uikit/GUI_AppBase.h"
#include "uikit/GUI_ComboLine.h"
#include "uikit/GUI_Dialog.h"

#include <vector>

namespace GBL {

class HPntResultDlgC : public GUI::StandardDialogC, public GUI::ModelHandlerC {
public:
    enum LineT : long {
        LINE_POINT_ID = 1, LINE_CHECK_DIST_AB, LINE_CHECK_ANGLE, LINE_CHECK_DIST_A, LINE_CHECK_DIST_B,
        LINE_CHECK_CHAINAGE_A, LINE_CHECK_CHAINAGE_B, LINE_CHECK_OFFSET
    };
    static constexpr unsigned short TOK_TITLE = 5164;
    static constexpr unsigned short TOK_HELP = 5165;

    // The check lines of the method (only with real-time input, whose
    // points are checked against each other on the spot).
    HPntResultDlgC(HiddenPtModelC* model, bool withChecks);

    GUI::ComboLineCtrlC* GetLine(long line) const;

private:
    void addCheck(long line, unsigned short label, double value, GUI::ComboLineCtrlC::InputControlT kind);

    std::vector<GUI::ComboLineCtrlC*> m_lines;
};

class HPntResultCtrlC : public OBS::CommandC, public GUI::ControllerC {
public:
    static constexpr long DLG_RESULT = 1;
    static constexpr long RESULT_NEXT_POINT = 1001;
    static constexpr unsigned short TOK_STORE = 6497;
    static constexpr unsigned short TOK_NEXT_POINT = 6246;
    static constexpr unsigned short TOK_TITLE = 5167;

    explicit HPntResultCtrlC(HiddenPtModelC* model);

    void OnInitController() override;
    void OnF1Pressed() override;
    void OnF5Pressed() override;
    void OnSHF6Pressed() override;

    HPntResultDlgC* GetResultDialog() const { return m_dialog; }
    HPntResultStoreC& GetStore() { return m_store; }

private:
    void storeAndClose(long result);

    HPntResultDlgC* m_dialog;
    HPntResultStoreC m_store;
};

} // namespace GBL
