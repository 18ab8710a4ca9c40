#pragma once
// The device list's dialog: three tabs, each a table of devices with their
// name and kind: radios, phones, and the other devices.
//
// Decisions of this stand-in:
// - A tabbed dialog of three table pages (GUI::TableDialogC) in the order
//   of DeviceListT, tabs "Radios", "Phones", "Others"; each list has the
//   columns COL_NAME and COL_TYPE under "Name" and "Type".
// - Cursor left and right change the tab (the lists do not page with them);
//   up and down move on the shown list.
// - Each list's subject (GetListCtrlSubject) notifies a new selection with
//   GUI::ListMultiColCtrlC::EV_SELECTED and ENTER on a row with EV_ACCEPTED,
//   the row id as parameter.
#include "obs/OBS_Subject.h"
#include "uikit/GUI_TabbedDialog.h"
#include "uikit/GUI_TableDialog.h"

namespace ABL {

class DevicesDialogC : public GUI::TabbedDialogC {
public:
    enum DeviceListT : int { DL_RADIOS = 0, DL_PHONES = 1, DL_OTHERS = 2, DL_COUNT = 3 };
    enum ColumnT : long { COL_NAME = 0, COL_TYPE = 1 };

    DevicesDialogC();

    GUI::TableDialogC* GetListPage(DeviceListT list) const;
    GUI::ListMultiColCtrlC* GetListCtrl(DeviceListT list) const { return GetListPage(list)->GetTable(); }
    OBS::SubjectC* GetListCtrlSubject(DeviceListT list) const { return GetListCtrl(list)->GetSubject(); }

    bool OnKeyPress(char16_t key, bool pressed) override;
};

} // namespace ABL
