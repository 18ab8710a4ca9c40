#pragma once
// The interfaces screen: the table of interfaces (ABL_InterfacesDialog.h)
// whose rows the system chooses (AddInterface, InsertInterface,
// RemoveInterface) and fills (GetInterfaceInfo), with keys the system sets
// for the selected row.
//
// Decisions of this stand-in:
// - The table is made and shown when the screen first opens, as dialog
//   DIALOG_ID; the system adds its rows from OnInitController on (after the
//   base's).
// - A row shows what GetInterfaceInfo(id, name, port, device) gives when it
//   is added and whenever it is refreshed (RefreshInterface, RefreshAll); a
//   row for which it answers false shows empty cells. The base answers
//   false for every id.
// - Rows keep the order they were added in; InsertInterface puts one before
//   another (at the end when that one is not there). An id is in the table
//   once: adding it again is refused (false), as is removing or refreshing
//   an id that is not there. The selection stays on its row while others
//   come and go; a removed selected row passes it to the first row.
// - A new selection runs OnSelectionChanged, whose base runs
//   UpdateFunctionKeys; the system sets its keys there and takes them away
//   in UnsetFunctionKeys. The base's own keys are F1 CONT (TOK_CONT) and
//   SHIFT+F6 QUIT (TOK_QUIT), set by its UpdateFunctionKeys and taken away
//   by its UnsetFunctionKeys; a variant calls them from its own.
#include "appframe/ABL_ConfigController.h"
#include "obs/OBS_Command.h"
#include "obs/OBS_Observer.h"
#include "utilkit/String.h"

#include <vector>

namespace ABL {

class InterfacesDialogC;

class InterfacesControllerC : public OBS::CommandC, public ConfigControllerC {
public:
    static constexpr long DIALOG_ID = 1;

    InterfacesControllerC();

    [[nodiscard]] bool AddInterface(short id);
    [[nodiscard]] bool InsertInterface(short before, short id);
    [[nodiscard]] bool RemoveInterface(short id);
    [[nodiscard]] bool RefreshInterface(short id);
    virtual void RefreshAll();
    // The selected interface's id, or -1 when the table is empty.
    long GetSelectedInterface() const;
    InterfacesDialogC* GetInterfacesDialog() const { return m_dialog; }

protected:
    virtual bool GetInterfaceInfo(short id, StringC& name, StringC& port, StringC& device);
    virtual void OnSelectionChanged();
    virtual void UpdateFunctionKeys();
    virtual void UnsetFunctionKeys();

    void OnInitController() override;

private:
    void OnListEvent(unsigned short event, unsigned long rowId);
    void Fill(short id);
    void ShowRows(long selected);

    InterfacesDialogC* m_dialog = nullptr;
    std::vector<short> m_rows;
    OBS::ObserverC m_listObserver;
};

} // namespace ABL
