/*
 * Builds a tabbed dialog on a survey model and keeps lines, code page and model in step through
 * observers. Changes of the model's point id arrive by its subject and end in RefreshControls,
 * which copies point id and code into the lines. Entries go the other way, from an event of a line
 * or the code page to the model or one of its subjects. The constructor takes a model reference
 * and attaches the observers; the destructor undoes both.
 */
#include "appframe/ABL_SurveyTabbedDlg.h"

#include "appframe/ABL_FactoryContainer.h"
#include "appframe/ABL_TextLine.h"
#include "utilkit/UTL_LogManagement.h"

namespace ABL {

namespace {
constexpr long SURVEY_TABBED_DLG_MAX_POINT_ID = 16;
// The line's subject tells a confirmed entry with this event.
constexpr unsigned short SURVEY_TABBED_DLG_EV_ENTER = 6;
constexpr int SURVEY_TABBED_DLG_CODE_PAGE = 1;
} // namespace

SurveyTabbedDlgC::SurveyTabbedDlgC(SurveyModelC* model, GUI::ControllerC* screen)
    : m_model(model),
      m_screen(screen),
      m_page(new GUI::StandardDialogC),
      m_pointId(new GUI::ComboLineCtrlC(GUI::ComboLineCtrlC::IC_String)),
      m_codeLine(NewTextLine(LINE_CODE, CodesStoreC::TOK_CODE, 0)),
      m_quickCodes(model),
      m_pointIdObserver(&SurveyTabbedDlgC::OnPointIdChanged, this),
      m_typedObserver(&SurveyTabbedDlgC::OnPointIdTyped, this),
      m_codesObserver(&SurveyTabbedDlgC::OnCodesChanged, this),
      m_codeLineObserver(&SurveyTabbedDlgC::OnCodeLineEntered, this)
{
    if (m_model != nullptr) {
        m_model->AddRef();
    }
    m_pointId->SetId(LINE_POINT_ID);
    m_pointId->SetTextTok(TOK_POINT_ID);
    m_pointId->GetStringInputCtrl()->SetCharsCountMax(SURVEY_TABBED_DLG_MAX_POINT_ID);
    (void)m_pointId->SetCtrlState(GUI::BaseCtrlC::CS_ReadWrite); // a valid state
    (void)m_page->AddCtrl(m_pointId);                              // a new page takes its first line
    // A line that cannot be made leaves its slot null, so a slot keeps the index of its id:
    // without 209, slots 0 and 2 still hold 200 and 212, and GetInfoLine(209) gives null.
    for (std::size_t i = 0; i < INFO_LINES.size(); ++i) {
        GUI::ComboLineCtrlC* line =
            ComboLineFactoryContainerC::Instance()->CreateComboLineCtrl(INFO_LINES[i], m_model);
        if (line == nullptr) {
            UTL::LogManagementC::Log(__FILE__, __LINE__, UTL::LogManagementC::LEVEL_ASSERT,
                                     "combo line %ld is not registered for this model: left out\n", INFO_LINES[i]);
            continue;
        }
        line->SetId(INFO_LINES[i]);
        if (!m_page->AddCtrl(line)) {
            delete line; // an id of the page: never, the ids differ
            continue;
        }
        m_infoLines[i] = line;
    }
    (void)m_codeLine->SetCtrlState(GUI::BaseCtrlC::CS_Selectable); // a valid state
    (void)m_page->AddCtrl(m_codeLine);                              // a new id of the page
    m_codeLineObserver.Attach(m_codeLine->GetSubject());
    (void)AddPage(m_page, TOK_SURVEY_TAB); // a new dialog takes its first page
    // m_codePage stays null without a model, which is why the handlers test it before they use the
    // page.
    if (m_model != nullptr) {
        m_codePage = new CodePageDialogC(&m_model->GetCodes(), true);
        (void)AddPage(m_codePage, CodesStoreC::TOK_CODE); // and its second
        m_codesObserver.Attach(m_codePage->GetCodesChangedSubject());
    }
    if (m_model != nullptr) {
        m_pointIdObserver.Attach(m_model->GetPointIdSubject());
    }
    m_typedObserver.Attach(m_pointId->GetSubject());
    RefreshControls();
}

SurveyTabbedDlgC::~SurveyTabbedDlgC()
{
    // Detached while the model is still held: Release may end it, and its point-id subject with
    // it.
    m_pointIdObserver.Detach();
    m_typedObserver.Detach();
    m_codesObserver.Detach();
    m_codeLineObserver.Detach();
    if (m_model != nullptr) {
        m_model->Release();
    }
}

GUI::ComboLineCtrlC* SurveyTabbedDlgC::GetInfoLine(long comboLineId) const
{
    for (std::size_t i = 0; i < INFO_LINES.size(); ++i) {
        if (INFO_LINES[i] == comboLineId) {
            return m_infoLines[i];
        }
    }
    return nullptr;
}

void SurveyTabbedDlgC::RefreshControls()
{
    // The line is not overwritten while the user types in it; the model's id shows at the next
    // refresh after editing ends.
    if (m_model != nullptr && !m_pointId->IsEditing()) {
        m_pointId->GetStringInputCtrl()->SetValueStr(m_model->GetPointId());
    }
    if (m_model != nullptr) {
        ShowText(m_codeLine, m_model->GetCodes().GetCodeId());
    }
    GUI::TabbedDialogC::RefreshControls();
}

void SurveyTabbedDlgC::OnPointIdChanged(unsigned short, unsigned long) { RefreshControls(); }

void SurveyTabbedDlgC::OnCodesChanged(unsigned short event, unsigned long)
{
    // A free-code request changes no code, so it is only passed on and nothing is refreshed; any
    // other event counts as a change of codes.
    if (event == CodePageDialogC::FREE_CODE) {
        if (m_model != nullptr) {
            m_model->GetFreeCodeCtrlSubject()->Notify(event, 0);
        }
        return;
    }
    RefreshControls();
    if (m_model != nullptr) {
        m_model->GetCodeChangedSubject()->Notify(CodePageDialogC::CODES_CHANGED, 0);
    }
}

void SurveyTabbedDlgC::OnCodeLineEntered(unsigned short event, unsigned long)
{
    // Without a model there is no second page to select.
    if (event == SURVEY_TABBED_DLG_EV_ENTER && m_codePage != nullptr) {
        (void)SelectPage(SURVEY_TABBED_DLG_CODE_PAGE); // the page added second
    }
}

void SurveyTabbedDlgC::OnDialogActivated()
{
    m_quickCodes.InitQuickCoding();
    GUI::TabbedDialogC::OnDialogActivated();
}

bool SurveyTabbedDlgC::OnKeyPress(char16_t key, bool pressed)
{
    bool taken = false;
    // Two answers come back: taken says the handler used the key, passOn becomes this method's own
    // result.
    const bool passOn = m_quickCodes.TakeKey(GetShownPage(), key, pressed, taken);
    if (taken) {
        // Page and code line are brought up to date first, so observers of the quick-code subject
        // find the new code already shown.
        if (m_codePage != nullptr) {
            m_codePage->Reload();
        }
        RefreshControls();
        m_quickCodeSubject.Notify(QuickCodeHandlerC::EV_QUICK_CODE_TAKEN, 0);
    }
    return passOn;
}

void SurveyTabbedDlgC::OnPointIdTyped(unsigned short event, unsigned long)
{
    // Other events of the line are ignored, so the model keeps its id until the entry is
    // confirmed.
    if (event == SURVEY_TABBED_DLG_EV_ENTER && m_model != nullptr) {
        m_model->SetPointId(m_pointId->GetStringInputCtrl()->GetValueStr(), true);
    }
}

} // namespace ABL
