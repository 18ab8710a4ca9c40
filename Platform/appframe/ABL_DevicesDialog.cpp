#include "appframe/ABL_DevicesDialog.h"

#include "uikit/GUI_Keys.h"

namespace ABL {

namespace {

constexpr unsigned short TOK_NAME = 5540;
constexpr unsigned short DEVICES_DIALOG_TOK_TYPE = 5388;
constexpr unsigned short TAB_TOKENS[DevicesDialogC::DL_COUNT] = {7725, 7726, 7727};
constexpr int DEVICES_DIALOG_NAME_CHARACTERS = 18;
constexpr int TYPE_CHARACTERS = 14;

} // namespace

DevicesDialogC::DevicesDialogC()
{
    const int character = GUI::TextCtrlC::GetMaxCharacterWidth(0);
    for (const unsigned short tab : TAB_TOKENS) {
        auto* list = new GUI::ListMultiColCtrlC();
        GUI::ListConfigColsC columns;
        (void)columns.AddCol(static_cast<short>(character * DEVICES_DIALOG_NAME_CHARACTERS), GUI::ListConfigColsC::AL_LEFT, COL_NAME); // the columns' ids differ: never refused
        (void)columns.AddCol(static_cast<short>(character * TYPE_CHARACTERS), GUI::ListConfigColsC::AL_LEFT, COL_TYPE); // the columns' ids differ: never refused
        list->AddColConfig(columns, true);
        list->AddColTok(TOK_NAME, 0, COL_NAME);
        list->AddColTok(DEVICES_DIALOG_TOK_TYPE, 0, COL_TYPE);
        auto* page = new GUI::TableDialogC;
        (void)page->AddTable(list); // a new page takes its one list
        (void)AddPage(page, tab);   // a new page with a widget id of its own
    }
}

GUI::TableDialogC* DevicesDialogC::GetListPage(DeviceListT list) const
{
    return static_cast<GUI::TableDialogC*>(GetDialogAtTabIndex(list));
}

bool DevicesDialogC::OnKeyPress(char16_t key, bool pressed)
{
    if (pressed && (key == GUI::KEY_CURSOR_LEFT || key == GUI::KEY_CURSOR_RIGHT)) {
        (void)SelectPage(GetActivePage() + (key == GUI::KEY_CURSOR_RIGHT ? 1 : -1)); // none beyond the ends
        return false;
    }
    return GUI::TabbedDialogC::OnKeyPress(key, pressed);
}

} // namespace ABL
