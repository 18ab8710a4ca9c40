#include "GBL_BluetoothDevicesDialog.h"

namespace GBL {

namespace {

constexpr int COLUMN_CHARACTERS = 16;
constexpr int SORT_NONE = 0;

} // namespace

BluetoothDevicesDialogC::BluetoothDevicesDialogC()
{
    SetCaptionTok(TOK_CAPTION);
    SetTitleTok(TOK_TITLE);
    auto* list = new GUI::ListMultiColCtrlC();
    const auto width = static_cast<short>(GUI::TextCtrlC::GetMaxCharacterWidth(0) * COLUMN_CHARACTERS);
    GUI::ListConfigColsC columns;
    (void)columns.AddCol(width, GUI::ListConfigColsC::AL_LEFT, colName);       // a new column id
    (void)columns.AddCol(width, GUI::ListConfigColsC::AL_RIGHT, colIDAddress); // a new column id
    (void)list->AddColConfig(columns, true);                                    // the list's only configuration
    list->AddColTok(T_BLUETOOTH_NAME_TOK, 0, colName);
    list->AddColTok(T_BLUETOOTH_ID_ADDRESS_TOK, 0, colIDAddress);
    list->SetSortMode(SORT_NONE);
    (void)AddTable(list); // the dialog's first table
}

} // namespace GBL
