/*
 * Keeps the table's row ids in m_rows, in display order, and redraws the dialog's list from them.
 * Adding or removing a row changes m_rows first, then ShowRows empties the list and builds it
 * again, with Fill asking GetInterfaceInfo for the cells. The selection lives in the list alone,
 * so it is read before a rebuild and set again afterwards. Nothing can be added before
 * OnInitController has made the dialog.
 */
#include "appframe/ABL_InterfacesController.h"

#include "appframe/ABL_ConfigScreenKeys.h"
#include "appframe/ABL_InterfacesDialog.h"

#include <algorithm>

namespace ABL {

InterfacesControllerC::InterfacesControllerC() : m_listObserver(&InterfacesControllerC::OnListEvent, this) {}

void InterfacesControllerC::OnInitController()
{
    m_dialog = new InterfacesDialogC;
    // The subject belongs to the dialog's list, so the dialog must be made before the observer can
    // attach.
    m_listObserver.Attach(m_dialog->GetListCtrlSubject());
    (void)AddDialog(DIALOG_ID, m_dialog, true); // the controller's only page, added once: never refused
    (void)SetActiveDialog(DIALOG_ID, true); // added just above: never refused
}

bool InterfacesControllerC::AddInterface(short id)
{
    return InsertInterface(-1, id);
}

bool InterfacesControllerC::InsertInterface(short before, short id)
{
    // Refusing rows while there is no dialog means that a filled m_rows implies a dialog, which
    // Fill and ShowRows rely on.
    if (m_dialog == nullptr || std::find(m_rows.begin(), m_rows.end(), id) != m_rows.end()) {
        return false;
    }
    const long selected = GetSelectedInterface();
    // When before is not found, find gives end() and the id goes last: with rows 3, 5, inserting 4
    // before 5 gives 3, 4, 5, and before 9 gives 3, 5, 4.
    m_rows.insert(std::find(m_rows.begin(), m_rows.end(), before), id);
    ShowRows(selected);
    return true;
}

bool InterfacesControllerC::RemoveInterface(short id)
{
    const auto row = std::find(m_rows.begin(), m_rows.end(), id);
    if (m_dialog == nullptr || row == m_rows.end()) {
        return false;
    }
    const long selected = GetSelectedInterface();
    m_rows.erase(row);
    // With rows 3, 5, 7 and 5 selected, removing 5 selects 3; removing 7 keeps 5.
    ShowRows(selected == id ? (m_rows.empty() ? -1 : m_rows.front()) : selected);
    if (selected == id) {
        OnSelectionChanged();
    }
    return true;
}

bool InterfacesControllerC::RefreshInterface(short id)
{
    if (m_dialog == nullptr || std::find(m_rows.begin(), m_rows.end(), id) == m_rows.end()) {
        return false;
    }
    Fill(id);
    m_dialog->GetListCtrl()->Refresh();
    return true;
}

void InterfacesControllerC::RefreshAll()
{
    for (const short id : m_rows) {
        Fill(id);
    }
    if (m_dialog != nullptr) {
        m_dialog->GetListCtrl()->Refresh();
    }
}

long InterfacesControllerC::GetSelectedInterface() const
{
    return m_dialog != nullptr && !m_rows.empty() ? m_dialog->GetListCtrl()->GetSelectedId() : -1;
}

bool InterfacesControllerC::GetInterfaceInfo(short, StringC&, StringC&, StringC&)
{
    return false;
}

void InterfacesControllerC::OnSelectionChanged()
{
    UpdateFunctionKeys();
}

void InterfacesControllerC::UpdateFunctionKeys()
{
    SetFunctionKey(GUI::FK_F1, FKDef(0, TOK_CONT));
    SetFunctionKey(GUI::FK_SHF6, FKDef(0, TOK_QUIT));
}

void InterfacesControllerC::UnsetFunctionKeys()
{
    HideFunctionKey(GUI::FK_F1);
    HideFunctionKey(GUI::FK_SHF6);
}

void InterfacesControllerC::OnListEvent(unsigned short event, unsigned long)
{
    if (event == GUI::ListMultiColCtrlC::EV_SELECTED) {
        OnSelectionChanged();
    }
}

void InterfacesControllerC::Fill(short id)
{
    StringC name;
    StringC port;
    StringC device;
    // An override may have set some of the texts before it answered false, so all three are
    // cleared.
    if (!GetInterfaceInfo(id, name, port, device)) {
        name = port = device = StringC();
    }
    GUI::ListMultiColCtrlC* list = m_dialog->GetListCtrl();
    (void)list->SetCellStr(id, InterfacesDialogC::COL_NAME, name); // every id of m_rows has its row: never refused
    (void)list->SetCellStr(id, InterfacesDialogC::COL_PORT, port); // the row is in the list: never refused
    (void)list->SetCellStr(id, InterfacesDialogC::COL_DEVICE, device); // the row is in the list: never refused
}

void InterfacesControllerC::ShowRows(long selected)
{
    // The list only appends: it is laid out again in the table's order.
    GUI::ListMultiColCtrlC* list = m_dialog->GetListCtrl();
    list->RemoveAllRows();
    for (const short id : m_rows) {
        (void)list->AddRow(id); // the rows are distinct and the list was emptied: never refused
        Fill(id);
    }
    // A selection of -1 means there was none to restore.
    if (selected >= 0) {
        static_cast<void>(list->SetSelectedId(selected));
    }
    list->Refresh();
}

} // namespace ABL
