#pragma once
// The program menu (the PROG key): the applications present, one line
// each. First the survey (begin panel, then survey screen:
// ABL_SurveyApplication.h), when its screens are registered; then every
// command of the registry that starts an application
// (CommandFactoryI::StartsApplication) and that the menus offer
// (IsMenuCommand: available, with a menu text), showing that text: the applications numbered from 10000 up first, then the others,
// each in the order of their ids. A plug-in loaded later thus has its line
// the next time the menu opens.
//
// Keys: the digit of a line, or ENTER or F1 (CONT) on the selected line,
// starts it (ABL_MenuPage.h); ESC closes the menu. The lines are read when
// the menu opens.
//
// Decision of this stand-in: an application that runs already (an
// application of the line's command id as its type, below the menu) is not
// started a second time: choosing its line shows it again on top, as it was
// left, and the menu closes.
#include "appframe/ABL_MenuPage.h"
#include "uikit/GUI_AppBase.h"

#include <vector>

namespace ABL {

class ProgramMenuC : public GUI::ApplicationC {
public:
    // "Applications".
    static constexpr unsigned short TOK_TITLE = 5437;
    static constexpr long DLG_MENU = 0;
    // The survey's line among the command ids of the lines.
    static constexpr long LINE_SURVEY = 10000;

    ProgramMenuC();

    // The command id of each line, top to bottom; LINE_SURVEY for the
    // survey.
    const std::vector<long>& GetLineCommands() const { return m_commands; }

    void OnF1Pressed() override;

private:
    void Choose(std::size_t line);

    MenuPageC* m_page;
    std::vector<long> m_commands;
};

} // namespace ABL
