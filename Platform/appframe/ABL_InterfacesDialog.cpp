#include "appframe/ABL_InterfacesDialog.h"

namespace ABL {

namespace {

constexpr unsigned short INTERFACES_DIALOG_TOK_INTERFACE = 7705;
constexpr unsigned short INTERFACES_DIALOG_TOK_PORT = 4220;
constexpr unsigned short INTERFACES_DIALOG_TOK_DEVICE = 7704;
constexpr int INTERFACES_DIALOG_NAME_CHARACTERS = 12;
constexpr int PORT_CHARACTERS = 6;
constexpr int DEVICE_CHARACTERS = 14;

} // namespace

InterfacesDialogC::InterfacesDialogC(long kind) : m_kind(kind)
{
    auto* list = new GUI::ListMultiColCtrlC();
    const int character = GUI::TextCtrlC::GetMaxCharacterWidth(0);
    GUI::ListConfigColsC columns;
    (void)columns.AddCol(static_cast<short>(character * INTERFACES_DIALOG_NAME_CHARACTERS), GUI::ListConfigColsC::AL_LEFT, COL_NAME); // the columns' ids differ: never refused
    (void)columns.AddCol(static_cast<short>(character * PORT_CHARACTERS), GUI::ListConfigColsC::AL_LEFT, COL_PORT); // the columns' ids differ: never refused
    (void)columns.AddCol(static_cast<short>(character * DEVICE_CHARACTERS), GUI::ListConfigColsC::AL_LEFT, COL_DEVICE); // the columns' ids differ: never refused
    list->AddColConfig(columns, true);
    list->AddColTok(INTERFACES_DIALOG_TOK_INTERFACE, 0, COL_NAME);
    list->AddColTok(INTERFACES_DIALOG_TOK_PORT, 0, COL_PORT);
    list->AddColTok(INTERFACES_DIALOG_TOK_DEVICE, 0, COL_DEVICE);
    (void)AddTable(list); // a new list in a new table: never refused
}

} // namespace ABL
