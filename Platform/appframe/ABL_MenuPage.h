#pragma once
// What the framework's menus (the program menu and the main menu) share:
// the page of numbered lines and the start of a chosen command.
//
// Decisions of this stand-in:
// - A line is chosen with its digit (1 to 9; later lines by the cursor
//   keys only), or with ENTER or F1 (CONT) on the selected line; the cursor
//   keys move the selection. The page hands the chosen line's index (0 for
//   the first) to the screen that holds it.
// - A command without a menu text (token UTL::TextTableC::NO_TEXT or
//   NO_MENU_TEXT) has no line.
// - StartFromMenu asks the command's execute tester first: a refusal shows
//   the tester's message and the menu stays. A command that ran closes the
//   menu (EC_KEY_CONT) beneath what it opened, so that closing that returns
//   to what was shown before the menu (the desktop when nothing ran).
#include "uikit/GUI_FunctionKey.h"
#include "uikit/GUI_TableDialog.h"

#include <cstddef>
#include <functional>

namespace GUI {
class ApplicationC;
}
namespace UTL {
class CommandI;
}

namespace ABL {

class CommandFactoryI;

// Whether the menus offer the factory's command: available, with a menu
// text.
bool IsMenuCommand(const CommandFactoryI& factory);

class MenuPageC : public GUI::MenuDialogC {
public:
    using ChooseT = std::function<void(std::size_t line)>;

    explicit MenuPageC(ChooseT choose) : m_choose(std::move(choose)) {}

    // A line showing the text `token` of text application `textApp`.
    void AddLine(unsigned short textApp, unsigned short token);
    std::size_t GetLineCount() const { return m_lines; }
    // The selected line chosen (F1).
    void ChooseSelected();

    void OnSelectionDone() override;

private:
    ChooseT m_choose;
    std::size_t m_lines = 0;
};

// F1 (CONT) of a menu screen: chooses the selected line of its page.
FKDef MenuContKey(GUI::FunctionKeyI* receiver);

// Runs command `commandId` of the registry (or `command`) chosen in
// `menu`; true when it ran.
bool StartFromMenu(GUI::ApplicationC& menu, long commandId);
bool StartFromMenu(GUI::ApplicationC& menu, UTL::CommandI& command);

} // namespace ABL
