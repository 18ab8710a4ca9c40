#pragma once
// The short lists of what the user worked with last: the last-used tasks
// (2010, after a set-out method was chosen) and the last-used projects
// (2011, the application's first screen), both on one list dialog of a
// header and at most seven lines.
//
// Decisions:
// - ENTER on a list, or a click released on a line, does what F1 does:
//   the definition F1 shows on the key bar runs (its command, else its
//   receiver's F1). The toolkit never delivers clicks (GUI_Window.h):
//   OnMouseClick is there for a screen that does.
// - The projects of device 2, then device 1, are merged newest first by
//   their last use; a project never used (last use 0 or less) is not
//   listed.
#include "Api/ODM_DbDatabaseInfo.h"
#include "WYM_ProjectManagement.h"

#include "appframe/ABL_AppSystemInfo.h"
#include "uikit/GUI_AppBase.h"
#include "uikit/GUI_Control.h"
#include "uikit/GUI_Dialog.h"
#include "utilkit/String.h"

#include <vector>

namespace WYM {

class LastUsedDlgC : public GUI::StandardDialogC {
public:
    static constexpr long ID_TASKS = 32;
    static constexpr long ID_PROJECTS = 33;
    static constexpr unsigned short MAX_LINES = 7;
    static constexpr unsigned short NO_LINE = 0xFFFF;

    explicit LastUsedDlgC(long id);

    unsigned short GetLineCount() const { return static_cast<unsigned short>(m_lines.size()); }
    [[nodiscard]] bool SetLine(unsigned short index, const StringC& text);
    [[nodiscard]] bool AddLine(const StringC& text);
    [[nodiscard]] bool RemoveLine(unsigned short index);
    // The focused line, NO_LINE without lines or focus.
    unsigned short GetSelectedLine() const;
    // Shows `texts` from line 0 on; with `removeSurplus` the lines past
    // them go.
    void Fill(const std::vector<StringC>& texts, bool removeSurplus);

    bool OnMouseClick(bool left, bool pressed, const GUI::PointT& point) override;
    bool OnKeyPress(char16_t key, bool pressed) override;

private:
    // Runs what F1 shows; false when F1 does nothing.
    static bool RunF1();
    // Where line `index` is on the screen: its own rectangle, or where the
    // page lays it out (below the header, one line each) when the toolkit
    // gave it none.
    GUI::RectT LineRect(unsigned short index) const;

    GUI::TextCtrlC* m_header = nullptr;
    std::vector<GUI::BaseCtrlC*> m_lines;
};

class LastUsedTasksControllerC : public GUI::ControllerC {
public:
    static constexpr long ID_WIZARD = 2024;
    // "The task could not be loaded", under "Task".
    static constexpr unsigned short MSG_TASK_NOT_LOADED = 529;
    static constexpr unsigned short TITLE_TASK = 6712;

    LastUsedTasksControllerC();

    void OnInitController() override;
    void OnControllerActivated() override;
    void OnActiveControllerClosed(long id, long code) override;
    void OnF1Pressed() override;
    void OnF2Pressed() override;
    void OnF4Pressed() override;

private:
    LastUsedDlgC* Dialog() const;
    void FillTasks(bool removeSurplus);
    void StartWizard(bool temporary);
};

class LastUsedProjectsControllerC : public GUI::ControllerC, public LogHeaderC {
public:
    static constexpr long DLG_LIST = 0;
    // The project screens below the list.
    static constexpr long ID_NEW_PROJECT = 0;
    static constexpr long ID_MANAGE_PROJECTS = 1;
    static constexpr long ID_EDIT_PROJECT = 2;
    // What opening a project answers when one of its jobs is missing.
    static constexpr long ANSWER_EDIT = 4;

    struct EntryT {
        StringC name;
        double lastUse = 0.0;
        ABL::AppSystemInfoC::eDevicesT device = ABL::AppSystemInfoC::DEVICE_CF_CARD;
        ODM::DbDatabaseInfoC info;
    };

    LastUsedProjectsControllerC();

    const std::vector<EntryT>& GetEntries() const { return m_entries; }
    // The line a project shows: its name and device.
    static StringC LineText(const EntryT& entry);

    void OnControllerActivated() override;
    void OnActiveControllerClosed(long id, long code) override;
    void OnF1Pressed() override;
    void OnF2Pressed() override;
    void OnF3Pressed() override;
    void OnF4Pressed() override;

private:
    void BuildList();
    void ShowList();
    // Shows the project screen `id` over the list, with its keys alone.
    void ShowScreen(long id);
    // Opens the project of `model`; a missing job (answer 4) moves to the
    // edit screen with it.
    bool Open(ProjectModelC& model);
    // Opens the selected project and, when it opened, closes the list with `code`.
    void OpenSelected(long code);
    LastUsedDlgC* Dialog() const;
    const EntryT* SelectedEntry() const;

    std::vector<EntryT> m_entries;
    bool m_startedEmpty = false;
};

} // namespace WYM
