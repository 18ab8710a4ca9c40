#include "appframe/ABL_AppConfigLogPage.h"

#include "appframe/ABL_AppConfigController.h"

namespace ABL {

namespace {

constexpr unsigned short TOK_LOG_FILE = 7488;
constexpr unsigned short TOK_LOG_NAME = 7489;
constexpr unsigned short TOK_FORMAT_NAME = 7490;
constexpr unsigned short TOK_NO = 6030;
constexpr unsigned short TOK_YES = 6031;

GUI::ComboLineCtrlC* newLogPageLine(GUI::ComboLineCtrlC::InputControlT kind, long id, unsigned short label)
{
    auto* line = new GUI::ComboLineCtrlC(kind);
    line->SetId(id);
    line->SetTextTok(label);
    (void)line->SetCtrlState(GUI::BaseCtrlC::CS_ReadWrite); // a valid state: never refused
    if (GUI::EditStringCtrlC* input = line->GetStringInputCtrl()) {
        input->SetCharsCountMax(static_cast<long>(AppConfigControllerC::MAX_NAME));
    }
    return line;
}

} // namespace

AppConfigLogPageC::AppConfigLogPageC(AppConfigModelC* model)
    : m_logFile(newLogPageLine(GUI::ComboLineCtrlC::IC_ComboBox, LINE_LOG_FILE, TOK_LOG_FILE)),
      m_logName(newLogPageLine(GUI::ComboLineCtrlC::IC_String, LINE_LOG_NAME, TOK_LOG_NAME)),
      m_formatName(newLogPageLine(GUI::ComboLineCtrlC::IC_String, LINE_FORMAT_NAME, TOK_FORMAT_NAME))
{
    (void)m_logFile->GetComboBoxCtrl()->AddItemTok(TOK_NO, 0, 0); // the items' values differ: never refused
    (void)m_logFile->GetComboBoxCtrl()->AddItemTok(TOK_YES, 0, 1); // the items' values differ: never refused
    (void)AddCtrl(m_logFile); // a new line with an id of its own: never refused
    (void)AddCtrl(m_logName); // a new line with an id of its own: never refused
    (void)AddCtrl(m_formatName); // a new line with an id of its own: never refused
    (void)SetModel(model); // a page takes any model
    RefreshControls();
}

void AppConfigLogPageC::RefreshControls()
{
    if (const AppConfigModelC* model = Model()) {
        (void)m_logFile->GetComboBoxCtrl()->SetSelectedId(model->IsLogFileGeneration() ? 1 : 0); // both values are listed: never refused
        m_logName->GetStringInputCtrl()->SetValueStr(model->GetLogFileName());
        m_formatName->GetStringInputCtrl()->SetValueStr(model->GetFormatFileName());
    }
    GUI::StandardDialogC::RefreshControls();
}

void AppConfigLogPageC::UpdateData()
{
    AppConfigModelC* model = Model();
    if (model == nullptr) {
        return;
    }
    const bool logFile = m_logFile->GetComboBoxCtrl()->GetSelectedId() == 1;
    const StringC& logName = m_logName->GetStringInputCtrl()->GetValueStr();
    const StringC& formatName = m_formatName->GetStringInputCtrl()->GetValueStr();
    if (logFile != model->IsLogFileGeneration() || logName != model->GetLogFileName() ||
        formatName != model->GetFormatFileName()) {
        model->SetLogFileGeneration(logFile);
        model->SetLogFileName(logName);
        model->SetFormatFileName(formatName);
        model->Modified(true);
    }
}

} // namespace ABL
