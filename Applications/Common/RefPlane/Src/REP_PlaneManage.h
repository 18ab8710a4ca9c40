#pragma once
// The stored reference planes of the job (features of type 6): their list
// (name with creation date, time or number of enabled points), the
// management screen that lists, creates, edits and deletes them, and the
// plane line that dialogs put on a page to choose one.
//
// Decisions:
// - The plane line's box shows the management screen as its chooser (a
//   whole screen of its own, GUI_ComboBoxDyn.h). The management list works
//   on a copy of the box's iterator; when the screen closes with a choice
//   (F1, ENTER) or after a plane was stored, deleted or renamed, the box
//   reads the planes again and stands on the list's current plane; leaving
//   it with ESC (2) restores the plane chosen before.
// - F4 deletes after message 67 unless the answer is 8 (no).
#include "appframe/ABL_GenericFeatureList.h"
#include "obs/OBS_Command.h"
#include "obs/OBS_Observer.h"
#include "uikit/GUI_AppBase.h"
#include "uikit/GUI_ComboBoxDyn.h"
#include "uikit/GUI_ComboLine.h"
#include "uikit/GUI_TableDialog.h"
#include "utilkit/String.h"

namespace ODM {
class DbDatabaseC;
}

namespace REP {

class PlaneListCtrlC : public ABL::GenericFeatureListCtrlC {
public:
    enum ColumnT : long { COL_NAME = 0, COL_DATE = 1, COL_TIME = 2, COL_POINTS = 3 };

    // On `iterator` (taken over), or a new one on `database`.
    PlaneListCtrlC(ODM::DbDatabaseC* database, ABL::GenericFeatureListIteratorC* iterator);

    bool GetRow(GUI::ListIteratorC* iterator, GUI::RowC* row) override;
};

class PlaneManageControllerC : public OBS::CommandC, public GUI::ControllerC {
public:
    static constexpr long DLG_LIST = 1;
    static constexpr long SUB_NEW = 1;
    static constexpr long SUB_EDIT = 2;

    // The list starts on a copy of `iterator` (the caller's current plane).
    explicit PlaneManageControllerC(const ABL::GenericFeatureListIteratorC& iterator);

    PlaneListCtrlC* GetList() const { return m_list; }
    // The plane the list stands on; empty for none.
    StringC GetCurrentName() const;

    void OnF1Pressed() override;
    void OnF2Pressed() override;
    void OnF3Pressed() override;
    void OnF4Pressed() override;
    void OnActiveControllerClosed(long id, long code) override;

private:
    void UpdateKeys();
    void OnListEvent(unsigned short event, unsigned long row);

    PlaneListCtrlC* m_list;
    OBS::ObserverC m_listObserver;
};

class PlaneComboBoxCtrlC : public GUI::ComboBoxDynCtrlC, public GUI::ActivateSelectionI {
public:
    explicit PlaneComboBoxCtrlC(ODM::DbDatabaseC* database);

    GUI::ListIteratorC* CreateIterator() override;
    // The management screen, on the box's planes.
    GUI::TableDialogC* OpenList() override { return nullptr; }
    GUI::ControllerC* OpenChooser() override;
    void ChooserClosed(long code) override;
    void ActivateSelection() override {}

private:
    ODM::DbDatabaseC* m_database;
    StringC m_selected;
    // The management screen while it is open.
    PlaneManageControllerC* m_chooser = nullptr;
};

class PlaneComboLineCtrlC : public GUI::ComboLineCtrlC {
public:
    explicit PlaneComboLineCtrlC(ODM::DbDatabaseC* database);

    // The box's iterator; null when it has none.
    ABL::GenericFeatureListIteratorC* GetIterator() const;
    PlaneComboBoxCtrlC* GetBox() const;
};

} // namespace REP
