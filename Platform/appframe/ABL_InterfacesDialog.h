#pragma once
// The table of interfaces: one row per interface the system lists, with the
// interface's name, its port and the device on it.
//
// Decisions of this stand-in:
// - A table page (GUI::TableDialogC) with one list of three columns
//   (COL_NAME, COL_PORT, COL_DEVICE) under the headings "Interface",
//   "Port" and "Device"; rows are the interfaces' ids.
// - The list's subject (GetListCtrlSubject) notifies a new selection with
//   GUI::ListMultiColCtrlC::EV_SELECTED and ENTER on a row with EV_ACCEPTED,
//   the row id as parameter.
// - The constructor's kind is the table's kind; 1, the table of
//   interfaces, is the only one.
#include "obs/OBS_Subject.h"
#include "uikit/GUI_TableDialog.h"

namespace ABL {

class InterfacesDialogC : public GUI::TableDialogC {
public:
    enum ColumnT : long { COL_NAME = 0, COL_PORT = 1, COL_DEVICE = 2 };

    explicit InterfacesDialogC(long kind = 1);

    GUI::ListMultiColCtrlC* GetListCtrl() const { return GetTable(); }
    OBS::SubjectC* GetListCtrlSubject() const { return GetTable()->GetSubject(); }
    long GetKind() const { return m_kind; }

private:
    long m_kind;
};

} // namespace ABL
