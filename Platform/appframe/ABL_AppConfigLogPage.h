#pragma once
// The settings page every application shows for its log file: whether the
// log file is written, its name and the format file it is written with.
// Applications add it to their settings screen's tabbed dialog (tab text
// TAB_TOKEN), which then owns it.
//
// Decisions of this stand-in:
// - The page holds the settings model (a reference) for as long as it
//   exists.
// - Its lines show the model's values when the page is made and whenever
//   it is refreshed; UpdateData takes the lines' values into the model and
//   marks the model modified when one of them changed.
// - Names are at most AppConfigControllerC::MAX_NAME characters, what the
//   settings record keeps.
#include "appframe/ABL_AppConfigModel.h"
#include "uikit/GUI_ComboLine.h"
#include "uikit/GUI_Dialog.h"

namespace ABL {

class AppConfigLogPageC : public GUI::StandardDialogC, public GUI::ModelHandlerC {
public:
    static constexpr unsigned short TAB_TOKEN = 7487;
    enum LineIdT : long { LINE_LOG_FILE = 1, LINE_LOG_NAME = 2, LINE_FORMAT_NAME = 3 };

    explicit AppConfigLogPageC(AppConfigModelC* model);

    void RefreshControls() override;
    void UpdateData() override;

private:
    AppConfigModelC* Model() const { return static_cast<AppConfigModelC*>(GetModel()); }

    GUI::ComboLineCtrlC* m_logFile;
    GUI::ComboLineCtrlC* m_logName;
    GUI::ComboLineCtrlC* m_formatName;
};

} // namespace ABL
