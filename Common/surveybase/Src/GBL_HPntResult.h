#pragma once
// The result page of a computed hidden point (a page of the tabbed results,
// GBL_HPntTabbedResult.h): the point id the survey screen proposes and the
// check values of the method.
#include "GBL_HiddenPtModel.h"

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

class HPntResultCtrlC : public GUI::ControllerC {
public:
    static constexpr long DLG_RESULT = 1;

    // With the check lines of the method when `withChecks`.
    HPntResultCtrlC(HiddenPtModelC* model, bool withChecks);

    void OnInitController() override;

    HPntResultDlgC* GetResultDialog() const { return m_dialog; }

private:
    HPntResultDlgC* m_dialog;
};

} // namespace GBL
