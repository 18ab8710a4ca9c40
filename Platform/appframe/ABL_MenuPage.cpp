/*
 * Turns the choice of a menu line into a running command. Lines are added with AddLine; a choice
 * ends in OnSelectionDone, which F1 reaches through ChooseSelected, and goes on to the function
 * given to the page. StartFromMenu runs the command first and closes the menu after it, so a
 * refusal leaves the menu open.
 */
#include "appframe/ABL_MenuPage.h"

#include "appframe/ABL_CommandFactory.h"
#include "appframe/ABL_ConfigScreenKeys.h"
#include "appframe/ABL_FactoryContainer.h"
#include "uikit/GUI_AppBase.h"
#include "utilkit/UTL_TextTable.h"

namespace ABL {

namespace {

// The menu goes once what was chosen runs above it.
void closeBeneath(GUI::ApplicationC& menu)
{
    (void)menu.Close(GUI::EC_KEY_CONT, false); // refused only when closed already
}

} // namespace

bool IsMenuCommand(const CommandFactoryI& factory)
{
    const unsigned short token = factory.GetMenuTok();
    return factory.IsAvailable() && token != UTL::TextTableC::NO_TEXT && token != UTL::TextTableC::NO_MENU_TEXT;
}

void MenuPageC::AddLine(unsigned short textApp, unsigned short token)
{
    (void)AddItemTok(token, textApp, static_cast<long>(m_lines)); // a new id: never refused
    // The count doubles as the next item id: the first line gets 0, the second 1, so a selected id
    // is also the line index.
    ++m_lines;
}

void MenuPageC::ChooseSelected()
{
    if (GetSelected() < m_lines) {
        OnSelectionDone();
    }
}

void MenuPageC::OnSelectionDone()
{
    // On an empty page m_lines is 0, so no index passes and m_choose is not called.
    if (const std::size_t line = GetSelected(); line < m_lines) {
        m_choose(line);
    }
}

FKDef MenuContKey(GUI::FunctionKeyI* receiver)
{
    return FKDef(0, TOK_CONT, FKDef::FLAG_ENABLED, receiver);
}

bool StartFromMenu(GUI::ApplicationC& menu, long commandId)
{
    if (!CommandFactoryContainerC::Instance()->ExecuteCommand(commandId)) {
        return false;
    }
    closeBeneath(menu);
    return true;
}

bool StartFromMenu(GUI::ApplicationC& menu, UTL::CommandI& command)
{
    // Execute runs only after CanExecute agrees; a result other than EXECUTE_REFUSED counts as
    // having run.
    if (!command.CanExecute() || command.Execute() == EXECUTE_REFUSED) {
        return false;
    }
    closeBeneath(menu);
    return true;
}

} // namespace ABL
