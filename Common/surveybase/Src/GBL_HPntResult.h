#pragma once
// The result page of a computed hidden point (a page of the tabbed results,
// GBL_HPntTabbedResult.h): the point id the survey screen proposes and the
// check values of the method. SHIFT F5 switches the survey screen's ids
// between the running and the individual id, its label naming the mode
// shown; the id line follows the survey screen's generator.
#include "GBL_HiddenPtModel.h"

#include "obs/OBS_Command.h"
#include "obs/OBS_Observer.h"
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
    // The survey screen's point id into its line.
    void ShowPointId();

private:
    void addCheck(long line, unsigned short label, double value, GUI::ComboLineCtrlC::InputControlT kind);

    std::vector<GUI::ComboLineCtrlC*> m_lines;
};

class HPntResultCtrlC : public OBS::CommandC, public GUI::ControllerC {
public:
    static constexpr long DLG_RESULT = 1;
    static constexpr unsigned short TOK_ID_MODE_1 = 6615;
    static constexpr unsigned short TOK_ID_MODE_OTHER = 6613;

    // With the check lines of the method when `withChecks`.
    HPntResultCtrlC(HiddenPtModelC* model, bool withChecks);
    ~HPntResultCtrlC() override;

    void OnInitController() override;
    void OnSHF5Pressed() override;

    HPntResultDlgC* GetResultDialog() const { return m_dialog; }

private:
    void OnPointIdChanged(unsigned short event, unsigned long param);
    // SHIFT F5 labelled by the survey screen's point-id mode.
    void labelIdModeKey();

    HPntResultDlgC* m_dialog;
    OBS::ObserverC m_idObserver;
};

} // namespace GBL
