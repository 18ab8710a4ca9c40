#pragma once
// The main menu (the USER key): the registered commands that do not start
// an application (those are the program menu's), grouped as a surveyor
// looks for them: Configuration (the receiver's settings pages and
// switches), Status (the status screens), Jobs (the framework's job
// screens), and Other for a command the grouping places nowhere. The lines come from the registry when the menu
// opens (id, menu text, IsAvailable: ABL_MenuPage.h), so a command
// registered later has its line without a change here; only which group a
// command belongs to, and its place there, is the table of this file's
// source.
//
// Keys: the main menu lists the groups that have a line; choosing one
// opens its page of commands (the digit, or ENTER or F1 on the selected
// line), choosing a command there runs it and closes the menu. ESC on a
// group's page goes back to the groups, ESC on the groups closes the menu.
// Commands placed nowhere come after the groups' own, in Other, by id.
#include "appframe/ABL_MenuPage.h"
#include "uikit/GUI_AppBase.h"

#include <vector>

namespace ABL {

class MainMenuC : public GUI::ApplicationC {
public:
    // "Main menu".
    static constexpr unsigned short TOK_TITLE = 4827;
    static constexpr long DLG_GROUPS = 0;
    static constexpr long CTRL_GROUP = 1;

    struct GroupT {
        unsigned short titleTok;
        std::vector<long> commands; // top to bottom
    };

    MainMenuC();

    // The groups shown, with the commands of their pages.
    const std::vector<GroupT>& GetGroups() const { return m_groups; }

    void OnF1Pressed() override;

private:
    void OpenGroup(std::size_t line);

    MenuPageC* m_page;
    std::vector<GroupT> m_groups;
};

} // namespace ABL
