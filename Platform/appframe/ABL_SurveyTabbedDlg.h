#pragma once
// The rover's page of a measuring screen: a tabbed dialog whose page
// "Survey" shows the survey model's point id and the info lines of the
// survey display.
//
// Decisions of this stand-in:
// - One page (tab 6414): the point id line (6970, at most 16 characters),
//   then the info lines of the survey display, made by their combo-line ids
//   through the framework on the survey model: 200 (static antenna height),
//   209 (static observations), 212 (time at point). A line whose factory is
//   not registered or which refuses the model is left out, and the log says
//   which. Display masks are not offered.
// - The point id line edits the model's point id: ENTER hands the typed id
//   to the model, which notifies; the line follows the model's point-id
//   subject.
// - The survey page's last line (LINE_CODE, "Code", selectable, not edited)
//   shows the model's point code; ENTER on it shows the second page (tab
//   "Code"), the code page over the model's codes (ABL_CodePageDialog.h). A
//   change made there shows on the code line and is told on the model's
//   code-changed subject (CodePageDialogC::CODES_CHANGED). The code page
//   offers free codes: its request is told on the model's free-code subject
//   (CodePageDialogC::FREE_CODE).
// - Quick codes (ABL_QuickCodeHandler.h): the table is read each time the
//   dialog is activated. A key reaches the handler while quick coding is
//   enabled, no line is being edited and the focused line would not take
//   the key as typing (the point id and the antenna height take digits; the
//   code line takes none); a key the handler takes is used up, the code
//   page shows the new code and the quick-code subject is told
//   (QuickCodeHandlerC::EV_QUICK_CODE_TAKEN).
// - The screen given is kept for its owner's use (GetScreen) and changes
//   nothing here.
#include "appframe/ABL_CodePageDialog.h"
#include "appframe/ABL_QuickCodeHandler.h"
#include "appframe/ABL_SurveyModel.h"
#include "obs/OBS_Command.h"
#include "obs/OBS_Observer.h"
#include "obs/OBS_Subject.h"
#include "uikit/GUI_ComboLine.h"
#include "uikit/GUI_Dialog.h"
#include "uikit/GUI_TabbedDialog.h"

#include <array>

namespace ABL {

class SurveyTabbedDlgC : public OBS::CommandC, public GUI::TabbedDialogC {
public:
    static constexpr unsigned short TOK_SURVEY_TAB = 6414;
    static constexpr unsigned short TOK_POINT_ID = 6970;
    static constexpr long LINE_POINT_ID = 1;
    static constexpr long LINE_CODE = 2;
    // The info lines of the survey display, by combo-line id.
    static constexpr std::array<long, 3> INFO_LINES = {200, 209, 212};

    SurveyTabbedDlgC(SurveyModelC* model, GUI::ControllerC* screen);
    ~SurveyTabbedDlgC() override;

    [[nodiscard]] SurveyModelC* GetModel() const { return m_model; }
    [[nodiscard]] GUI::ControllerC* GetScreen() const { return m_screen; }
    [[nodiscard]] OBS::SubjectC* GetQuickCodeSubject() { return &m_quickCodeSubject; }
    // The page's line of the combo-line id; null when it is left out.
    [[nodiscard]] GUI::ComboLineCtrlC* GetInfoLine(long comboLineId) const;
    [[nodiscard]] CodePageDialogC* GetCodePage() const { return m_codePage; }

    void RefreshControls() override;
    void OnDialogActivated() override;
    bool OnKeyPress(char16_t key, bool pressed) override;

private:
    void OnPointIdChanged(unsigned short event, unsigned long param);
    void OnPointIdTyped(unsigned short event, unsigned long param);
    void OnCodesChanged(unsigned short event, unsigned long param);
    void OnCodeLineEntered(unsigned short event, unsigned long param);

    SurveyModelC* m_model;
    GUI::ControllerC* m_screen;
    GUI::StandardDialogC* m_page;
    GUI::ComboLineCtrlC* m_pointId;
    GUI::ComboLineCtrlC* m_codeLine;
    CodePageDialogC* m_codePage = nullptr;
    std::array<GUI::ComboLineCtrlC*, INFO_LINES.size()> m_infoLines{};
    QuickCodeHandlerC m_quickCodes;
    OBS::SubjectC m_quickCodeSubject;
    OBS::ObserverC m_pointIdObserver;
    OBS::ObserverC m_typedObserver;
    OBS::ObserverC m_codesObserver;
    OBS::ObserverC m_codeLineObserver;
};

} // namespace ABL
