#include "appframe/ABL_AppConfigLogPage.h"

#include "appframe/ABL_AppConfigController.h"

namespace ABL {

namespace {

constexpr unsigned short TOK_LOG_FILE = 7488;
constexpr unsigned short TOK_LOG_NAME = 7489;
constexpr unsigned short TOK_FORMAT_NAME = 7490;
constexpr unsigned short TOK_NO = 6030;
constexpr unsigned short TOK_YES = 6031;

GUI::ComboLineCtrlC* newLine(GUI::ComboLineCtrlC::InputControlT kind, long id, unsigned short label)
{
    auto* line = new GUI::ComboLineCtrlC(kind);
    line->SetId(id);
    line->SetTextTok(label);
    line->SetCtrlState(GUI::BaseCtrlC::CS_ReadWrite);
    if (GUI::EditStringCtrlC* input = line->GetStringInputCtrl()) {
        input->SetCharsCountMax(static_cast<long>(AppConfigControllerC::MAX_NAME));
    }
    return line;
}

} // namespace

AppConfigLogPageC::AppConfigLogPageC(AppConfigModelC* model)
    : m_logFile(newLine(GUI::ComboLineCtrlC::IC_ComboBox, LINE_LOG_FILE, TOK_LOG_FILE)),
      m_logName(newLine(GUI::ComboLineCtrlC::IC_String, LINE_LOG_NAME, TOK_LOG_NAME)),
      m_formatName(newLine(GUI::ComboLineCtrlC::IC_String, LINE_FORMAT_NAME, TOK_FORMAT_NAME))
{
    m_logFile->GetComboBoxCtrl()->AddItemTok(TOK_NO, 0, 0);
    m_logFile->GetComboBoxCtrl()->AddItemTok(TOK_YES, 0, 1);
    AddCtrl(m_logFile);
    AddCtrl(m_logName);
    AddCtrl(m_formatName);
    SetModel(model);
    RefreshControls();
}

void AppConfigLogPageC::RefreshControls()
{
    if (const AppConfigModelC* model = Model()) {
        m_logFile->GetComboBoxCtrl()->SetSelectedId(model->IsLogFileGeneration() ? 1 : 0);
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
