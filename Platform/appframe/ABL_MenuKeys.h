#pragma once
// The framework's menu keys on the desktop: PROG opens the program menu
// (ABL_ProgramMenu.h), USER the main menu (ABL_MainMenu.h).
//
// Decisions of this stand-in:
// - The keys work over whatever is shown, the desktop or a running
//   application, unless a message box is open or the shown page takes the
//   key itself; ESC in the menu shows again what was there.
// - A menu key while one of the two menus is shown opens its menu afresh in
//   place of the shown one.
// - The presentation task installs the keys when its loop starts and takes
//   them away when it ends (ABL_PresentationMgrTask.h).
namespace ABL {

void InstallMenuKeys();
void RemoveMenuKeys();

} // namespace ABL
