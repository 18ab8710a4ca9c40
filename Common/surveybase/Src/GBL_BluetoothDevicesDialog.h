#pragma once
// The list of Bluetooth devices a bridge search found: one table with the
// device's name and its address.
#include "obs/OBS_Subject.h"
#include "uikit/GUI_Model.h"
#include "uikit/GUI_TableDialog.h"

namespace GBL {

class BluetoothDevicesDialogC : public GUI::TableDialogC, public GUI::ModelHandlerC {
public:
    enum ColumnT : long { colName = 0, colIDAddress = 1 };
    static constexpr unsigned short TOK_CAPTION = 7546;
    static constexpr unsigned short TOK_TITLE = 4793;
    static constexpr unsigned short T_BLUETOOTH_NAME_TOK = 4782;
    static constexpr unsigned short T_BLUETOOTH_ID_ADDRESS_TOK = 4781;

    BluetoothDevicesDialogC();

    GUI::ListMultiColCtrlC* GetListCtrl() const { return GetTable(); }
    OBS::SubjectC* GetSubject() { return &m_subject; }

private:
    OBS::SubjectC m_subject;
};

} // namespace GBL
